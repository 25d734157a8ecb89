/*
 * Gives the program's controls their window class, placement, font, link focus and keyboard
 * handling. Fonts go from setFont through the virtual setLogFont, where a derived class can alter
 * them, and the size and flags are kept so that reapplyFont can repeat the request. Link focus is
 * a number into the JumpStore that a derived class supplies; showLinkFocus widens it to a group
 * and markLink draws each member straight onto the window, outside the paint cycle. A map shared
 * by all controls ties control ids to figures.
 */
#include "shell/owncontrols/GuiControl.h"

#include <algorithm>
#include <map>

#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gdi/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/WindowFont.h"
#include "shell/owncontrols/AButton.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr char kControlClass[] = "BR:GuiControl";
// How far an arrow key moves the pointer, or scrolls the view when the pointer cannot move.
constexpr int kPointerStep = 10;

// Registered on first use; a failed registration is tried again at the next creation.
void registerControlClass()
{
    WNDCLASSA existing{};
    if (GetClassInfoA(AfxGetInstanceHandle(), kControlClass, &existing))
        return;
    WNDCLASSA wc{};
    // Without CS_DBLCLKS the window would get no double-click messages.
    wc.style = CS_PARENTDC | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kControlClass;
    RegisterClassA(&wc);
}

// The figure of each control id, with the control that registered it.
struct FigureEntry {
    CommandStringFigure* figure;
    // Compared by address in the destructor to tell whose entry it is; never followed.
    const GuiControl* control;
};

std::map<int, FigureEntry>& figureMap()
{
    static std::map<int, FigureEntry> map;
    return map;
}

// Moves a view's (or any window's) scroll position by a number of pixels.
void scrollBy(CWnd* window, int dx, int dy)
{
    if (auto* view = dynamic_cast<CScrollView*>(window)) {
        view->OnScrollBy(CSize(dx, dy));
        return;
    }
    // One direction per call: a dx other than 0 wins and dy is dropped. handleKey sets just one of
    // them.
    int bar = dx != 0 ? SB_HORZ : SB_VERT;
    window->SetScrollPos(bar, window->GetScrollPos(bar) + (dx != 0 ? dx : dy));
}

}  // namespace

void registerFigure(int controlId, CommandStringFigure* figure, const GuiControl* control)
{
    // The map holds a plain pointer; erasing or replacing an entry does not delete the figure.
    figureMap()[controlId] = FigureEntry{figure, control};
}

bool hasScrollBar(HWND hwnd, int bar)
{
    return hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

CommandStringFigure* figureForControl(int controlId)
{
    auto it = figureMap().find(controlId);
    return it == figureMap().end() ? nullptr : it->second.figure;
}

RECT windowRectAt(const RECT& content, POINT origin)
{
    // Content at top 500 in a view scrolled down by 300 lands at 200 in the window.
    return RECT{content.left - origin.x, content.top - origin.y, content.right - origin.x,
                content.bottom - origin.y};
}

BEGIN_MESSAGE_MAP(GuiControl, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(kFontsChangedCommand, OnFontsChanged)
END_MESSAGE_MAP()

GuiControl::GuiControl(const RECT& rect, int controlId) : rect_(rect), controlId_(controlId) {}

GuiControl::~GuiControl()
{
    if (font_)
        DeleteObject(font_);
    // The derived parts are already gone here, so messages sent during the destruction no longer
    // reach a derived class's overrides.
    if (m_hWnd)
        DestroyWindow();
    // A newer control of the id may have registered since; its figure stays.
    auto it = figureMap().find(controlId_);
    if (it != figureMap().end() && it->second.control == this)
        figureMap().erase(it);
}

bool GuiControl::create(CWnd* parent, POINT origin)
{
    registerControlClass();
    return CreateEx(WS_EX_LEFT, kControlClass, "", style_, windowRectAt(rect_, origin), parent,
                    static_cast<UINT>(controlId_)) != FALSE;
}

int GuiControl::setLogFont(const LOGFONTA& logFont, bool redraw)
{
    if (font_)
        DeleteObject(font_);
    // The control owns this font until the next call or its destruction. If the creation fails,
    // font_ is null and the result is 0, with the former font already gone.
    font_ = CreateFontIndirectA(&logFont);
    if (redraw)
        refresh();
    return font_ != nullptr;
}

int GuiControl::setFont(int pointSize, int flags, bool redraw)
{
    // Recorded before the table is looked up, so that a request made while there is none can still
    // be met by a later reapplyFont.
    fontSize_ = pointSize;
    fontFlags_ = flags;
    ProgramSession* session = programSession();
    WindowFont* table = session ? session->windowFont() : nullptr;
    if (!table)
        return 0;
    // Selecting changes the table's current entry, which the next line reads, so the two belong
    // together.
    table->select(pointSize, kProportionalFont, flags);
    return setLogFont(table->current().logFont, redraw);
}

void GuiControl::reapplyFont()
{
    // A size of 0 means setFont was not used; a font given through setLogFont alone is left as it
    // is.
    if (fontSize_ != 0)
        setFont(fontSize_, fontFlags_, true);
}

void GuiControl::showFocus()
{
    if (m_hWnd)
        InvalidateRect(nullptr, TRUE);
}

void GuiControl::selectLink(int key, int kind)
{
    JumpStore* store = jumpStore();
    if (!store)
        return;
    for (int n = 1; n <= store->count(); ++n) {
        const AJumplink* link = store->linkAt(n);
        if (link->key == key && link->kind == kind) {
            keyboardFocus_ = n;
            return;
        }
    }
    // No match: a focus past the end is pulled back, so 7 with 5 links becomes 5, and with no
    // links it becomes 0, no focus.
    if (keyboardFocus_ > store->count())
        keyboardFocus_ = store->count();
}

std::pair<int, int> GuiControl::linkRange(int n)
{
    int first = n, last = n;
    JumpStore* store = jumpStore();
    const AJumplink* link = store && n >= 1 ? store->linkAt(n) : nullptr;
    if (!link)
        return {first, last};
    // Grows the range both ways while the neighbours share the key. With keys 7, 4, 4, 4, 9, link
    // 3 gives 2 to 4; an equal key further off, past a different one, is not included.
    while (last + 1 <= store->count() && store->linkAt(last + 1)->key == link->key)
        ++last;
    while (first - 1 >= 1 && store->linkAt(first - 1)->key == link->key)
        --first;
    return {first, last};
}

void GuiControl::showLinkFocus(bool on)
{
    JumpStore* store = jumpStore();
    if (keyboardFocus_ == 0 || !store)
        return;
    auto [first, last] = linkRange(keyboardFocus_);
    for (int n = first; n <= last; ++n)
        if (auto* link = dynamic_cast<KbJumpLink*>(store->linkAt(n)))
            markLink(*link, on);
}

void GuiControl::markLink(const KbJumpLink& link, bool on)
{
    if (!m_hWnd)
        return;
    switch (link.kind) {
    case kChildButtonLink:
    case kCheckBoxLink: {
        // For the two button kinds the link's key is the child window's control id.
        CWnd* child = CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, link.key));
        if (!child)
            return;
        if (auto* button = dynamic_cast<AButton*>(child))
            button->setHighlight(on ? 1 : 0);
        child->Invalidate();
        if (link.kind == kChildButtonLink)
            return;
        // Makes the child paint now, ahead of the frame drawn below, instead of at some later
        // paint message.
        child->UpdateWindow();
        if (on) {
            CClientDC dc(this);
            RECT around = link.rect;
            InflateRect(&around, 1, 1);
            // R2_NOT inverts the pixels under the outline, so it shows on any background, and the
            // null brush leaves the inside untouched.
            int oldRop = dc.SetROP2(R2_NOT);
            HGDIOBJ oldBrush = dc.SelectObject(GetStockObject(NULL_BRUSH));
            dc.Rectangle(&around);
            dc.SelectObject(oldBrush);
            dc.SetROP2(oldRop);
        }
        return;
    }
    case kTextLink:
    case kMetaTextLink: {
        CClientDC dc(this);
        FeatureStack* features = featureStack();
        COLORREF text =
            features && features->isVisited(link.key) ? colors().visitedLink : colors().jump;
        HFONT font = nullptr;
        // Without a table or with an entry outside it, font stays null and the text is drawn in
        // the DC's own font.
        if (linkFonts_ && link.fontEntry >= 0 && link.fontEntry < linkFonts_->entryCount()) {
            linkFonts_->setCurrent(link.fontEntry);
            font = linkFonts_->createFont();
        }
        HGDIOBJ oldFont = font ? dc.SelectObject(font) : nullptr;
        COLORREF fill = GetSysColor(on ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        // The highlight colour replaces both the visited and the unvisited colour while the mark
        // is on.
        if (on)
            text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        dc.FillSolidRect(&link.rect, fill);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(text);
        dc.TextOut(link.rect.left, link.rect.top, link.text.c_str(),
                   static_cast<int>(link.text.size()));
        // Put out of the DC before it is deleted, since a font still selected must not be.
        if (font) {
            dc.SelectObject(oldFont);
            DeleteObject(font);
        }
        return;
    }
    case kAnnotationMark: {
        CClientDC dc(this);
        // The bitmap is drawn afresh each time, so the inversion starts from the plain picture,
        // and leaving it out removes the mark.
        if (HBITMAP mark = findBitmap("ANNOTATE"))
            platform::gui::drawBitmap(dc, mark, link.rect.left, link.rect.top);
        if (on)
            dc.InvertRect(&link.rect);
        return;
    }
    default:
        return;
    }
}

// Enter becomes a left press at the pointer, if that is over this control. Arrows move the pointer
// within the parent's client area or, at its edge, scroll the parent. The paging keys scroll by a
// page if the parent has a vertical bar.
void GuiControl::handleKey(UINT key)
{
    POINT pointer{};
    GetCursorPos(&pointer);
    if (key == VK_RETURN) {
        POINT client = pointer;
        ScreenToClient(&client);
        CRect area;
        GetClientRect(&area);
        if (area.PtInRect(client))
            SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
        return;
    }
    CWnd* parent = GetParent();
    if (!parent)
        return;
    POINT at = pointer;
    parent->ScreenToClient(&at);
    CRect bounds;
    parent->GetClientRect(&bounds);
    // Unlike PtInRect, this counts the right and bottom edges as inside.
    auto inside = [&](POINT p) {
        return p.x >= bounds.left && p.x <= bounds.right && p.y >= bounds.top && p.y <= bounds.bottom;
    };
    int dx = 0, dy = 0;
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        if (hasScrollBar(*parent, SB_VERT))
            parent->SendMessage(WM_VSCROLL, key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
        break;
    case VK_UP: dy = -kPointerStep; break;
    case VK_DOWN: dy = kPointerStep; break;
    case VK_LEFT: dx = -kPointerStep; break;
    case VK_RIGHT: dx = kPointerStep; break;
    default: break;
    }
    if (dx != 0 || dy != 0) {
        POINT moved{at.x + dx, at.y + dy};
        // In a parent 200 high, Down at 185 moves the pointer to 195; a second Down would reach
        // 205, so the parent scrolls by 10 instead and the pointer stays.
        if (inside(moved)) {
            at = moved;
        } else {
            if (hasScrollBar(*parent, dx != 0 ? SB_HORZ : SB_VERT))
                scrollBy(parent, dx, dy);
            return;
        }
    }
    // Also reached after paging, with the position unchanged: the control still gets a mouse move,
    // as its content may now lie elsewhere under the pointer.
    POINT screen = at;
    parent->ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
}

void GuiControl::addJumpLink(std::unique_ptr<KbJumpLink> link)
{
    JumpStore* store = jumpStore();
    if (!store || !link)
        return;
    auto& links = store->links();
    // Links stay sorted by top, and a new one goes after those of equal top: adding 20 to 10, 20,
    // 30 puts it third. The links behind it move up one number, so numbers taken earlier may no
    // longer fit.
    auto at = std::find_if(links.begin(), links.end(),
                           [&](const auto& l) { return l->rect.top > link->rect.top; });
    links.insert(at, std::move(link));
}

BOOL GuiControl::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, colors().window);
    // Tells Windows that the background is done, so it does no erasing of its own.
    return TRUE;
}

void GuiControl::OnRButtonDown(UINT flags, CPoint point) { passRightPressToParent(*this, flags, point); }

void passRightPressToParent(CWnd& window, UINT flags, CPoint point)
{
    CWnd* parent = window.GetParent();
    if (!parent)
        return;
    // The two windows have different origins, so the point goes through screen coordinates.
    window.ClientToScreen(&point);
    parent->ScreenToClient(&point);
    parent->SendMessage(WM_RBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

}  // namespace kez
