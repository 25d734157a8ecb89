// The robot's hands on the common controls and the print setup dialog.

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Modal.h"
#include "platform/gui/PrintDialog.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/gui/internal/TreeItems.h"

namespace platform {

namespace {

HWND controlIn(HWND window, int controlId)
{
    return controlId ? GetDlgItem(window, controlId) : window;
}

POINT middle(const RECT& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool treeExpanded(HWND tree, HTREEITEM item)
{
    TVITEMA get{};
    get.mask = TVIF_STATE;
    get.hItem = item;
    get.stateMask = TVIS_EXPANDED;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get));
    return get.state & TVIS_EXPANDED;
}

// Scrolls the item into view before asking for its rectangle, as scrolling moves it. TRUE asks for
// the text's rectangle, whose left edge pickTreeItem counts from.
RECT treeLabel(HWND tree, HTREEITEM item)
{
    SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
    RECT r{};
    std::memcpy(&r, &item, sizeof item);  // the item goes in where the rectangle comes out
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return r;
}

// A child whose text is `text`, without regard to the '&' of mnemonics.
HWND childByText(HWND window, std::string_view text)
{
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::string caption = windowText(c);
        std::erase(caption, '&');
        if (caption == text)
            return c;
    }
    return nullptr;
}

}  // namespace

bool Robot::pickTab(HWND window, int controlId, int index)
{
    HWND tabs = controlIn(window, controlId);
    RECT r{};
    if (!tabs || !SendMessageA(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(&r)))
        return false;
    clickAt(tabs, middle(r));
    return true;
}

bool Robot::pickListViewRow(HWND window, int controlId, int row)
{
    HWND list = controlIn(window, controlId);
    if (!list || row < 0 || row >= SendMessageA(list, LVM_GETITEMCOUNT, 0, 0))
        return false;
    // FALSE asks for the whole row, not a part of it, and scrolling comes first because it changes
    // the rectangle read below.
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RECT r{};
    // The left field carries the wanted part of the row in; the message overwrites it with the
    // rectangle's edge.
    r.left = LVIR_LABEL;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    clickAt(list, {r.left + 4, (r.top + r.bottom) / 2});
    return true;
}

bool Robot::clickListViewCheckBox(HWND window, int controlId, int row)
{
    HWND list = controlIn(window, controlId);
    if (!list || row < 0 || row >= SendMessageA(list, LVM_GETITEMCOUNT, 0, 0))
        return false;
    SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    RECT r{};
    r.left = LVIR_ICON;
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    // The check box is clicked through the icon part; a row where that is empty has nothing to
    // click.
    if (IsRectEmpty(&r))
        return false;
    clickAt(list, middle(r));
    return true;
}

// Walks one level of the tree per name. For "Brakes/Pads" it finds "Brakes" among the roots,
// expands it, cuts the path to "Pads" and finds that among the children; with no slash left, it
// clicks the label. Of siblings with the same text the first is taken. A missing name gives false,
// and branches opened until then stay open.
bool Robot::pickTreeItem(HWND window, int controlId, std::string_view path)
{
    HWND tree = controlIn(window, controlId);
    if (!tree)
        return false;
    HTREEITEM item = gui::treeItem(tree, TVGN_ROOT, nullptr);
    while (true) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        while (item && gui::treeItemText(tree, item) != name)
            item = gui::treeItem(tree, TVGN_NEXT, item);
        if (!item)
            return false;
        RECT label = treeLabel(tree, item);
        if (slash == std::string_view::npos) {
            clickAt(tree, {label.left + 2, (label.top + label.bottom) / 2});
            return true;
        }
        // An expanded branch is left alone, since a click on its button would close it.
        if (!treeExpanded(tree, item)) {
            // The button sits in the indent left of the label: with the label at 40 and an indent
            // of 19 the click goes to 31.
            int indent = static_cast<int>(SendMessageA(tree, TVM_GETINDENT, 0, 0));
            clickAt(tree, {label.left - indent / 2, (label.top + label.bottom) / 2});
            stepClock(GetDoubleClickTime());  // the next click is a click of its own
        }
        item = gui::treeItem(tree, TVGN_CHILD, item);
        path.remove_prefix(slash + 1);
    }
}

bool Robot::clickToolBarButton(HWND window, int controlId, int command)
{
    HWND bar = controlIn(window, controlId);
    if (!bar)
        return false;
    auto index = SendMessageA(bar, TB_COMMANDTOINDEX, static_cast<WPARAM>(command), 0);
    RECT r{};
    // An unknown command gives a negative index, and a hidden button an empty rectangle.
    if (index < 0 || !SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                                   reinterpret_cast<LPARAM>(&r)) ||
        IsRectEmpty(&r))
        return false;
    clickAt(bar, middle(r));
    return true;
}

bool Robot::spin(HWND window, int controlId, int clicks)
{
    HWND spinner = controlIn(window, controlId);
    if (!spinner)
        return false;
    RECT r;
    GetClientRect(spinner, &r);
    bool up = clicks > 0;
    // The up arrow is the upper half, or the right half of a horizontal control.
    POINT p = middle(r);
    // The client area starts at 0, so halving gives the near half's middle: at a height of 30 the
    // middle is 15, up clicks at 7 and down at 22.
    if (GetWindowLongA(spinner, GWL_STYLE) & UDS_HORZ)
        p.x = up ? (p.x + r.right) / 2 : p.x / 2;
    else
        p.y = up ? p.y / 2 : (p.y + r.bottom) / 2;
    for (int i = 0; i < std::abs(clicks); ++i)
        clickAt(spinner, p);
    return true;
}

// Only sets the handler and returns, so it must be called before the dialog opens; the arguments
// are copied into it because it runs later.
void Robot::answerPrintSetup(std::string printer, int paperSize, bool landscape, bool ok)
{
    onModal([=](HWND dialog) {
        if (windowText(dialog) != "Print Setup")
            return;
        // The handler is taken out before the clicks, so that it answers one dialog only.
        onModal({});
        // A printer name that no button carries is passed over, and the choice stays as it is.
        if (!printer.empty())
            if (HWND button = childByText(dialog, printer))
                click(dialog, GetDlgCtrlID(button));
        const std::pair<int, int> papers[] = {{DMPAPER_LETTER, print_setup::kLetter},
                                              {DMPAPER_LEGAL, print_setup::kLegal},
                                              {DMPAPER_A4, print_setup::kA4}};
        // A size outside the table, such as 0, clicks nothing.
        for (auto [paper, id] : papers)
            if (paper == paperSize)
                click(dialog, id);
        // The orientation has no "as it stands": one of the two is clicked even when Cancel
        // follows.
        click(dialog, landscape ? print_setup::kLandscape : print_setup::kPortrait);
        click(dialog, ok ? IDOK : IDCANCEL);
    });
}

}  // namespace platform
