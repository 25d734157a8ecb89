/*
 * Turns a list of parts into a command string, parses that into a layout and paints it, with a
 * select button on each row of the full list. The steps run in a fixed order: build the text, lay
 * it out, size the window. Creation, a font change, a selection and its clearing all go through
 * them. Building drops the old layout, so nothing is painted until a new parse succeeds. A
 * selection ranks the parts along their superseding links, and the ranks decide which rows appear
 * and in what order.
 */
#include "pages/views/PromWnd.h"

#include <algorithm>

#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "resources/kez/PagePrintingResources.h"
#include "shell/features/GuiView.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/owncontrols/AButton.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

// Wide enough that no row wraps; positions stay within the engine's bounds.
constexpr int kDeviceSize = 32000;
constexpr int kCentred = 6;
constexpr int kHideOnScreen = 47;
constexpr int kShow = 40;
// The selected part gets rank 1000, which leaves 999 ranks below it for older parts and 999 above
// it, up to this one, for newer parts.
constexpr int kLastRank = 1999;
// Buttons start hidden because they are created at the window's corner; PromCtrl::place shows them
// once the layout has given them a position.
constexpr std::uint32_t kSelectButtonStyle = AButton::kLatching | AButton::kHidden;
constexpr char kLatest[] = "Latest";

// Puts the number between the introducer byte and a final letter: command(50, 'R') gives the byte
// 0x9B followed by "50R".
std::string command(int value, char final) { return "\x9b" + std::to_string(value) + final; }
std::string style(int value) { return command(value, 'm'); }
std::string sizeCommand(int size) { return command(size, 'C'); }

}  // namespace

// ---- The select button ----

PromCtrl::PromCtrl(PromCtrlInfo* info, int controlId, CWnd* parent) : info_(info)
{
    number = info->node.empty() ? 0 : info->node.id();
    width = kSize;
    height = kSize;
    button_ = std::make_unique<AButton>(RECT{0, 0, kSize, kSize}, std::string(), controlId, this,
                                        kSelectButtonStyle);
    // Without a parent window the button stays a plain object, and place then only records its
    // rectangle.
    if (parent && parent->m_hWnd)
        button_->create(parent, POINT{0, 0});
}

PromCtrl::~PromCtrl() = default;

void PromCtrl::place(int x, int y, const std::string& selectedPart)
{
    button_->setRect(RECT{x, y, x + kSize, y + kSize});
    if (button_->m_hWnd)
        button_->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    if (!info_->node.empty() && info_->node.number() == selectedPart)
        button_->setPressed(1);
}

// ---- The window ----

BEGIN_MESSAGE_MAP(PromWnd, MarkupWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

PromWnd::PromWnd(std::vector<DbNode> nodes)
    : MarkupWnd(RECT{0, 0, 100, 100}, kNoControlId), nodes_(std::move(nodes)), order_(nodes_.size())
{
    fonts_ = makeFonts();
}

PromWnd::~PromWnd()
{
    keyboardLinks_.clear();
    layout_.reset();  // the figures take their buttons with them
    // The layout was made on this device, so the device goes after it.
    device_.reset();
    // Each PromCtrl keeps a bare pointer to its record, so the records go only after the layout
    // that owns the figures.
    infoRecords_.clear();
}

int PromWnd::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    // This waits for WM_CREATE because the select buttons need the handle of this window as their
    // parent.
    buildText();
    layoutText();
    sizeToText();
    if (auto* view = dynamic_cast<GuiView*>(GetParent()))
        view->ScrollToPosition(POINT{0, 0});
    return 0;
}

// Leaves layout_ null; the caller must run layoutText and then sizeToText before the window can
// show the new text.
void PromWnd::buildText()
{
    text_.clear();
    columns_ = PromColumns{};
    // The figures of the old layout point at the records: they go first.
    keyboardLinks_.clear();
    layout_.reset();
    infoRecords_.clear();
    text_ += style(kHideOnScreen) + sizeCommand(16) + style(1) + "\n" + command(0, 'G') +
             command(50, 'R') + command(0, 'w') + "Prom Information";
    appendLines(2);
    text_ += style(0) + sizeCommand(10);
    appendHeading();
    // Ends the hidden state that the title and heading were written in; without it the rows would
    // be hidden on screen too.
    text_ += style(kShow) + style(0);
    // Must precede shownNodes, which reads the ranks set here.
    assignOrder();
    for (const DbNode& node : shownNodes())
        appendRow(node);
}

// Rank 0 means not shown. The full list keeps the order of nodes_, while a chain is read out by
// rising rank, with equal ranks in the order of nodes_. Ranks 0, 1000, 999, 1001 for parts A, B,
// C, D give C, B, D.
std::vector<DbNode> PromWnd::shownNodes() const
{
    std::vector<DbNode> shown;
    if (selectedPart_.empty()) {
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (order_[i] != 0)
                shown.push_back(nodes_[i]);
        return shown;
    }
    for (int rank = 1; rank <= kLastRank; ++rank)
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (order_[i] == rank)
                shown.push_back(nodes_[i]);
    return shown;
}

// The first newline ends the current line and each further line holds a single blank, so n = 2
// appends "\n \n". One newline is written even for n below 1.
void PromWnd::appendLines(int n)
{
    text_ += "\n";
    for (int i = 1; i < n; ++i)
        text_ += " \n";
}

// Sets the left edge to x and the right edge to x + width, so the scan column runs from 10 to 15.
// An empty text writes no commands at all; the next column sets its own edges and does not depend
// on this one.
void PromWnd::appendColumn(const std::string& text, const PromColumns::Column& column, bool centred)
{
    if (text.empty())
        return;
    text_ += command(column.x, 'G') + command(column.x + column.width, 'R') + command(0, 'w');
    if (centred)
        text_ += command(kCentred, 'F');
    text_ += text;
}

void PromWnd::appendHeading()
{
    const PromColumns& c = columns_;
    text_ += style(1) + style(kHideOnScreen);
    appendColumn("Scan", c.scan, true);
    appendColumn("Prom", c.code, true);
    appendColumn("Prom", c.bcc, true);
    appendColumn("Prom", c.part, true);
    // This column spans the two below it: it runs from 43 to 60, over the ID column (43 to 48) and
    // the part column (50 to 60).
    appendColumn("Superseding", c.superseding, true);
    appendLines(1);
    text_ += style(1) + style(kHideOnScreen);
    appendColumn("ID", c.scan, true);
    appendColumn("Code", c.code, true);
    appendColumn("Bcc", c.bcc, true);
    appendColumn("Part #", c.part, true);
    appendColumn("ID", c.supersedingId, true);
    appendColumn("Part #", c.supersedingPart, true);
    appendColumn("TSB Reference #", c.bulletins, true);
    appendLines(2);
}

// Without a selection every part gets rank 1. Otherwise only the selected node and the parts
// linked to it get a rank. If part A is superseded by B and B by C, selecting B gives A 999, B
// 1000 and C 1001.
void PromWnd::assignOrder()
{
    if (selectedPart_.empty()) {
        std::fill(order_.begin(), order_.end(), 1);
        return;
    }
    std::fill(order_.begin(), order_.end(), 0);
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (!selectedNode_.empty() && nodes_[i] == selectedNode_) {
            order_[i] = 1000;
            // Newer parts are marked first, and both walks skip parts that already have a rank, so
            // a part reachable both ways keeps its place among the newer ones.
            markSuperseding(nodes_[i], 1001);
            markSuperseded(nodes_[i], 999);
            return;
        }
}

// Follows the link to newer parts, one rank higher per step. It stops at a part with no successor,
// without a superseding scan id, or naming itself, and past the last rank.
void PromWnd::markSuperseding(const DbNode& part, int rank)
{
    std::string next = part.superPartNum();
    if (next.empty() || part.superScanId().empty() || next == part.number() || rank > kLastRank)
        return;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (order_[i] == 0 && nodes_[i].number() == next) {
            // The rank is set before the recursion; as only parts of rank 0 are visited, a
            // circular chain ends. Parts that share a number also share the rank.
            order_[i] = rank;
            markSuperseding(nodes_[i], rank + 1);
        }
}

// Walks the links backwards: it looks for parts that name this one as their successor and ranks
// them one lower. Several predecessors share a rank. Rank 1 is the lowest used, since 0 would hide
// the part.
void PromWnd::markSuperseded(const DbNode& part, int rank)
{
    std::string number = part.number();
    if (number.empty() || part.scanId().empty() || part.superPartNum() == number || rank < 1)
        return;
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (order_[i] == 0 && nodes_[i].superPartNum() == number) {
            order_[i] = rank;
            markSuperseded(nodes_[i], rank - 1);
        }
}

// Takes one line off the front of rest. An empty result means that rest was empty, which appendRow
// uses to end its loop.
std::string PromWnd::fitNoteLine(std::string& rest, int width, KezFont& font)
{
    std::string line;
    if (font.textWidth(rest) <= width) {
        line.swap(rest);
        return line;
    }
    // Tries the blanks from last to first, so the longest fitting line wins. The blank stays on
    // the line and counts in its width. A blank at position 0 is no cut point, which also keeps
    // blank - 1 from wrapping around.
    for (size_t blank = rest.rfind(' '); blank != std::string::npos && blank > 0;
         blank = rest.rfind(' ', blank - 1)) {
        if (font.textWidth(std::string_view(rest).substr(0, blank + 1)) <= width) {
            line = rest.substr(0, blank + 1);
            rest.erase(0, blank + 1);
            return line;
        }
    }
    size_t fits = 0;
    while (fits < rest.size() && font.textWidth(std::string_view(rest).substr(0, fits + 1)) <= width)
        ++fits;
    // If 8 characters fit, 7 are taken and the hyphen follows. If none or one fits, one is still
    // taken, so rest shrinks on every call and the caller's loop ends.
    size_t cut = std::max<size_t>(fits, 2) - 1;  // room for the hyphen; at least one character
    line = rest.substr(0, cut) + "-";
    rest.erase(0, cut);
    return line;
}

void PromWnd::appendTsbReference(const DbNode& node, int index)
{
    std::string reference = node.PROMtsbMake(static_cast<std::int16_t>(index)) + " " +
                            node.PROMtsbNumber(static_cast<std::int16_t>(index));
    // The lone blank is the separator between an empty make and an empty number, so there is
    // nothing to show.
    if (reference == " ")
        return;
    text_ += command(columns_.bulletins.x, 'G') +
             command(columns_.bulletins.x + columns_.bulletins.width, 'R') + command(0, 'w') +
             reference;
}

// Writes one part as a line of columns, then the note lines with the remaining bulletin references
// beside them, then an empty line.
void PromWnd::appendRow(const DbNode& node)
{
    // The note is measured in italics, and this font must stay selected until the last fitNoteLine
    // call below. The limit is the width of 50 zeros, the note column's width.
    fonts_->selectFont(10, kKeepFamily, kItalic);
    int noteWidth = fonts_->textWidth(std::string(static_cast<size_t>(columns_.note.width), '0'));
    const PromColumns& c = columns_;
    if (selectedPart_.empty()) {
        text_ += command(c.select.x + 1, 'G') + command(c.select.x + c.select.width, 'R');
        infoRecords_.push_back(std::make_unique<PromCtrlInfo>(PromCtrlInfo{node}));
        // The number written is the record's index, which makePromFigure gets back when the text
        // is parsed: 0 for the first row.
        text_ += command(static_cast<int>(infoRecords_.size()) - 1, '@');
    } else if (node.superPartNum().empty()) {
        text_ += style(1);
        appendColumn(kLatest, c.select, true);
        text_ += style(0);
    }
    // clearSelection empties selectedPart_ but keeps selectedNode_, so the part chosen last is
    // still set off in the full list.
    if (node.number() == selectedPart_ || (!selectedNode_.empty() && node == selectedNode_))
        text_ += style(4);
    appendColumn(node.scanId(), c.scan, true);
    appendColumn(node.extId(), c.code, true);
    appendColumn(node.bcc(), c.bcc, true);
    appendColumn(node.number(), c.part, true);
    appendColumn(node.superScanId(), c.supersedingId, true);
    appendColumn(node.superPartNum(), c.supersedingPart, true);
    text_ += style(0);
    int references = node.nTSB();
    std::string rest = node.note();
    if (references > 0)
        appendTsbReference(node, 0);
    appendLines(1);
    // Reference 0 is already on the row's own line, so counting starts at 1. The loop runs until
    // note and references are both used up: one note line and three references give a line with
    // the note and reference 1, then a line with reference 2 alone.
    for (int i = 1;; ) {
        std::string line = fitNoteLine(rest, noteWidth, *fonts_);
        if (line.empty() && i >= references)
            break;
        if (!line.empty())
            text_ += style(3) + command(c.note.x, 'G') + command(60, 'R') + command(0, 'w') +
                     line + style(0);
        if (i < references)
            appendTsbReference(node, i++);
        text_ += "\n";
    }
    appendLines(1);
}

std::unique_ptr<CommandStringFigure> PromWnd::makePromFigure(int value)
{
    // An index without a record, or a list with more rows than button ids, yields a figure marked
    // to be skipped, so the parse still gets an object.
    if (value < 0 || static_cast<size_t>(value) >= infoRecords_.size() || nextButtonId_ > kLastButtonId) {
        auto none = std::make_unique<CommandStringFigure>();
        none->skip = true;
        return none;
    }
    return std::make_unique<PromCtrl>(infoRecords_[static_cast<size_t>(value)].get(),
                                      nextButtonId_++, this);
}

void PromWnd::layoutText()
{
    CWaitCursor wait;
    // appendRow leaves the italic font selected, so the base font is chosen again before the
    // layout takes over fonts_.
    fonts_->selectFont(10, kProportionalFamily, kBold);
    nextButtonId_ = kFirstButtonId;
    try {
        // Device and layout are built in locals and handed over only after the parse. If it
        // throws, layout_ stays null after buildText, and sizeToText and OnPaint do nothing.
        auto device = std::make_unique<LayoutContext>(LayoutSurface::Window, *fonts_, kDeviceSize,
                                                      kDeviceSize);
        auto made = std::make_unique<CommandString>(*device);
        made->setFigureFactory([this](int n) { return makePromFigure(n); });
        made->parse(text_);
        keyboardLinks_.clear();
        layout_ = std::move(made);
        device_ = std::move(device);
    } catch (const KezException& e) {
        e.report();
    }
    placeButtons();
}

void PromWnd::changeFont()
{
    fonts_->setCurrentFont(fonts_->defaultFont());
    // A new layout alone would not do: the note's line breaks are part of the text and were
    // measured in the old font.
    buildText();
    layoutText();
    sizeToText();
    Invalidate();
}

void PromWnd::placeButtons()
{
    int focusedKey = 0;
    if (const AJumplink* focused = keyboardLinks_.linkAt(keyboardFocus_))
        focusedKey = focused->key;
    keyboardLinks_.clear();
    // Button and keyboard link get the same rectangle, and the link's key is the button's control
    // id.
    forEachFigure<PromCtrl>(layout_.get(), [this](PromCtrl& row, int x, int y) {
        row.place(x, y, selectedPart_);
        auto link = std::make_unique<KbJumpLink>();
        link->kind = kCheckBoxLink;
        link->rect = RECT{x, y, x + PromCtrl::kSize, y + PromCtrl::kSize};
        link->key = row.button()->controlId();
        keyboardLinks_.add(std::move(link));
    });
    if (focusedKey != 0)
        selectLink(focusedKey, kCheckBoxLink);
}

std::vector<AButton*> PromWnd::buttons() const
{
    std::vector<AButton*> out;
    for (PromCtrl* row : figuresOf<PromCtrl>(layout_.get()))
        out.push_back(row->button());
    return out;
}

void PromWnd::sizeToText()
{
    if (!layout_ || !m_hWnd)
        return;
    CommandStringCursor cursor(*layout_);
    int width = 0;
    for (cursor.next(); !cursor.atEnd(); cursor.next())
        if (cursor.kind() == TextItem || cursor.kind() == XItem)
            width = std::max(width, cursor.kind() == XItem ? cursor.value() : 0);
    fonts_->selectFont(10, kProportionalFamily, kBold);
    // The window is at least as wide as the columns: the last one ends at 62 + 18 = 80, counted in
    // widths of "0".
    width = std::max(width, (columns_.bulletins.x + columns_.bulletins.width) * fonts_->textWidth("0"));
    fitAroundText(width, CommandStringCursor(*layout_).lastLine());
}

void PromWnd::OnPaint()
{
    // Constructed before the early return, because it validates the update region; otherwise
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!layout_)
        return;
    paintLayout(dc, layout_.get());
    showLinkFocus(true);
}

BOOL PromWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    if (id >= kFirstButtonId && id <= kLastButtonId) {
        selectPart(static_cast<int>(id));
        return TRUE;
    }
    return GuiControl::OnCommand(wParam, lParam);
}

void PromWnd::selectPart(int buttonId)
{
    auto* row = dynamic_cast<PromCtrl*>(figureForControl(buttonId));
    if (!row || row->node().empty())
        return;
    DbNode chosen = row->node();  // the row goes with the old layout
    selectedPart_ = chosen.number();
    selectedNode_ = chosen;
    auto* view = dynamic_cast<GuiView*>(GetParent());
    if (view) {
        view->beginUpdate();
        // Read before the scroll to the top, so that clearSelection can return to the place where
        // the part was chosen.
        savedScroll_ = view->GetScrollPosition();
        view->ScrollToPosition(POINT{0, 0});
    }
    {
        CWaitCursor wait;
        buildText();
        layoutText();
        sizeToText();
    }
    if (view)
        view->endUpdate();
    Invalidate();
}

// False tells the caller that the full list was already showing; the view is then just scrolled to
// the top.
bool PromWnd::clearSelection()
{
    auto* view = dynamic_cast<GuiView*>(GetParent());
    if (selectedPart_.empty()) {
        if (view)
            view->ScrollToPosition(POINT{0, 0});
        return false;
    }
    selectedPart_.clear();
    if (view)
        view->beginUpdate();
    {
        CWaitCursor wait;
        buildText();
    }
    layoutText();
    sizeToText();
    if (view) {
        // Comes after sizeToText, since the saved position belongs to the full list and may lie
        // beyond the end of the shorter chain.
        view->ScrollToPosition(savedScroll_);
        view->endUpdate();
    }
    Invalidate();
    return true;
}

void PromWnd::print(PrinterManager* printer, const std::string& title)
{
    const UINT choices[PrintAllDlg::kChoices] = {IDS_PRINT_ARTICLE, IDS_PRINT_TEXT_ONLY,
                                                 IDS_PRINT_IMAGE, 0, 0, 0};
    PrintAllDlg dialog(IDS_PRINT_CHOICE_CAPTION, choices, AfxGetMainWnd());
    dialog.disableChoice(IDS_PRINT_TEXT_ONLY);
    dialog.disableChoice(IDS_PRINT_IMAGE);
    if (dialog.DoModal() != PrintAllDlg::kFirstChoice || !printer)
        return;
    try {
        // Prints the current text, so with a part selected only its chain goes to the printer.
        printer->printTitledText(text_, title, 2);
    } catch (const KezException& e) {
        e.report();
    }
}

// Gives the raw text and then one line per layout item; without a layout the second section has
// only its caption.
std::string PromWnd::dumpText()
{
    std::string out = "\r\nISO Text String:----------------------------------------\r\n" + text_ +
                      "\r\n\r\nCommand String:--------------------------------------------------\r\n";
    if (!layout_)
        return out;
    CommandStringCursor cursor(*layout_);
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        switch (cursor.kind()) {
        case XItem: out += "X\t" + std::to_string(cursor.value()); break;
        case LineItem: out += "Y\t" + std::to_string(cursor.value()); break;
        case FontItem: out += "Font\t" + std::to_string(cursor.value()); break;
        case TextItem: out += "Text\t" + cursor.item()->text(); break;
        case FigureItem: {
            CommandStringFigure* figure = cursor.item()->figure();
            out += "Figure\t" + std::to_string(figure ? figure->number : 0);
            break;
        }
        case MetalinkItem: out += "[metalink ignored]"; break;
        default: out += "Unknown"; break;
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace kez
