/*
 * Shows a list of service intervals as laid-out command-string text and copies prepared estimate
 * lines into the current estimate as rows are checked. OnCreate sorts the nodes into row records
 * and prepares one estimate line per row, then relayout turns the records into text and parses it,
 * which makes a SiCtrl figure for a row through makeFigure. The records in rows_ are the shared
 * state: figures write their box id, checked state and own address into them, and the command
 * handlers and printing read them back. A row and its estimate line are tied together by the node
 * id, used as the line's lookup key. Records must therefore exist before a layout is made and
 * outlive its figures.
 */
#include "pages/views/ServiceIntervalWnd.h"

#include <algorithm>
#include <cctype>

#include "data/AtoZList.h"
#include "data/BlockType.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateSetup.h"
#include "estimates/NodeAttributes.h"
#include "html/print/PrinterManager.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "pages/views/PromWnd.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "settings/ProfileFunctions.h"
#include "resources/kez/PagePrintingResources.h"
#include "resources/kez/ServiceIntervalResources.h"
#include "resources/kez/PartsLaborResources.h"
#include "shell/features/GuiView.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/frame/MainFrame.h"
#include "shell/owncontrols/AButton.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr int kDeviceSize = 0xFFFFFF;
constexpr std::int32_t kPartsItId = 12;
// Compared byte for byte with the information type's name from the database, so only this exact
// spelling makes prepareLines look for part lines.
constexpr char kReplace[] = "Replace";
constexpr char kPartsLetter = 'A';

// Builds one layout command: the 0x9b byte, the value in decimal and the final letter. code(47,
// 'm') gives that byte followed by "47m".
std::string code(int value, char final) { return "\x9b" + std::to_string(value) + final; }

// OnCreate reads the setting once into estimating_, so a change takes effect only in a window
// created afterwards.
bool estimatingOff() { return getProfileInt("Options", "NoEWS", 0) == 1; }

Estimate* estimateToChange() { return currentEstimate().estimate(true); }

std::string itNameOf(const DbNode& node) { return node.kezDb().itName(node.myItId(), &node); }

// The warranty code as the listing and the lines show it: "S", "E" or "B" ("v" and "V" are
// "S"); empty for a blank or NUL.
std::string warrantyCode(std::uint8_t warranty)
{
    if (warranty == ' ' || warranty == '\0')
        return {};
    // The parameter is unsigned, which keeps the argument in the range toupper accepts even for
    // bytes above 0x7F. Letters other than V are just upper-cased, so 'e' gives "E".
    char c = static_cast<char>(std::toupper(warranty));
    return std::string(1, c == 'V' ? 'S' : c);
}

std::string withoutLineFeeds(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Builds the listing text.
class ListingText {
public:
    // Keeps a reference, so the listing, and the rows, context and fonts it points to, must
    // outlive this object.
    explicit ListingText(const ServiceIntervalListing& listing) : in_(listing) {}

    // Good for one call per object, because the finished text is moved out of the member at the
    // end.
    std::string make()
    {
        text_.reserve(10240);
        text_ += code(47, 'm') + code(16, 'C') + code(1, 'm');
        newLines(1);
        if (!in_.title.empty())
            text_ += code(0, 'G') + code(50, 'R') + code(0, 'w') + in_.title;
        // The screen listing leaves allRows at its default of true, so this mark appears only on a
        // printout limited to the checked rows.
        if (!in_.allRows) {
            newLines(1);
            text_ += code(10, 'C');
            cell("(Customized)", 0, 50, 0);
        }
        newLines(2);
        text_ += code(0, 'm') + code(10, 'C') + code(40, 'm') + code(0, 'm');
        const auto& rows = *in_.rows;
        // The index passed on counts all rows, also those left out of a printout, so on the screen
        // it is the row's position in rows_, where makeFigure looks it up.
        for (size_t i = 0; i < rows.size(); ++i)
            if (!in_.printing || in_.allRows || rows[i]->checked)
                row(*rows[i], static_cast<int>(i));
        text_ += code(0, 'm') + "\n";
        for (const char* line : {"--------------------------------------------------------",
                                 "(S) = Service Warranty Requirement",
                                 "(E) = Emission Warranty Requirement",
                                 "(B) = Both Service and Emission Warranty Requirement"}) {
            cell(line, 5, 60, 0);
            text_ += "\n";
        }
        return std::move(text_);
    }

private:
    // The first feed ends the current line and each further line holds one blank: newLines(2)
    // writes a feed, a blank and a feed.
    void newLines(int n)
    {
        text_ += "\n";
        for (int i = 1; i < n; ++i)
            text_ += " \n";
    }

    // Writes text between a left column and a right limit of column plus width: cell(line, 5, 60,
    // 0) sets 5 and 65. The codes that flags 0x40 and 0x20 switch on before the text are undone
    // after it in reverse order. Empty text writes nothing, not even the position.
    void cell(const std::string& text, int column, int width, int flags)
    {
        if (text.empty())
            return;
        if (flags & 0x20)
            text_ += code(37, 'm');
        if (flags & 0x40)
            text_ += code(47, 'm');
        text_ += code(column, 'G') + code(column + width, 'R') + code(0, 'w');
        if (flags & 0x04)
            text_ += code(6, 'F');
        else if (flags & 0x08)
            text_ += code(7, 'F');
        text_ += text;
        if (flags & 0x01)
            text_ += code(column + width, 'y');
        if (flags & 0x40)
            text_ += code(40, 'm');
        if (flags & 0x20)
            text_ += code(30, 'm');
    }

    void row(const SiCtrlInfo& row, int index)
    {
        const DbNode& node = row.node;
        KezFont& window = *in_.windowFont;
        // The note width is measured in the window's fonts even when printing, so the printout
        // breaks the notes where the screen does as long as the fonts are the same.
        window.selectFont(10, kKeepFamily, kItalic);
        int w75 = window.textWidth(std::string(75, '0'));
        std::int32_t itId = node.myItId();
        // A heading is written when the type changes from the row before, so the rows must arrive
        // sorted. headed_ covers the first row, whose id could equal the initial 0. Because rows
        // left out of a printout never get here, a type with no printed row gets no heading.
        if (!headed_ || itId != headingItId_) {
            newLines(1);
            text_ += code(1, 'm');
            cell(itNameOf(node), 5, 40, 2);
            newLines(1);
            text_ += code(0, 'm');
            headed_ = true;
            headingItId_ = itId;
        }
        if (std::string warranty = warrantyCode(node.myWarranty()); !warranty.empty())
            text_ += code(6, 'G') + code(16, 'R') + code(0, 'w') + "(" + warranty + ")";
        std::string name = node.myCompName();
        if (std::string qualifier = node.myQualifier(); !qualifier.empty())
            name += "  (" + qualifier + ")";
        KezFont& surface = in_.layout->font();
        surface.setCurrentFont(surface.defaultFont());
        // Widths are turned into columns by dividing by the width of one digit; the lower limit of
        // 1 prevents a division by zero.
        int unit = std::max(1, surface.textWidth("2"));
        if (in_.printing) {
            // With a page width of 800 and a unit of 8, k is 100: the name may run to column 93
            // and the blank to fill in by hand starts at column 95.
            int k = in_.layout->width() / unit;
            if (!name.empty())
                text_ += code(10, 'G') + code(k - 7, 'R') + code(0, 'w') + name + code(k - 7, 'y');
            text_ += code(4, 'm');
            cell("____", k - 5, k, 2);
            text_ += code(0, 'm');
        } else {
            // Leaves 13 digit widths free beside the name, but never goes below 58. A view of 800
            // with a unit of 8 gives (800 - 104) / 8 = 87 and a right limit of 97; a view of 400
            // would give 37, so 58 is used and the limit is 68.
            int d = std::max(58, (in_.viewWidth - 13 * unit) / unit);
            if (!name.empty())
                text_ += code(10, 'G') + code(d + 10, 'R') + code(0, 'w') + name +
                         code(d + 10, 'y');
            text_ += code(3, 'G') + code(8, 'R') + code(index, '@');
        }
        newLines(1);
        // Each note is copied because the loop uses it up: fitNoteLine has to take its piece off
        // rest, and the loop ends only when rest is empty.
        for (std::string rest : {node.myLubeNote(), node.myNotes()}) {
            // On the screen the surface shares the window's font set, so choosing the default font
            // above changed the selection. The italic font is chosen again so that pieces are
            // measured in the font w75 was measured in.
            window.selectFont(10, kKeepFamily, kItalic);
            while (!rest.empty()) {
                std::string piece = PromWnd::fitNoteLine(rest, w75, window);
                text_ += code(3, 'm');
                // The feed that ended the piece goes, since one is added below, and the first feed
                // left inside becomes a blank: "Use SAE\noil\n" is written as "Use SAE oil". A
                // piece that is only a feed still gives an empty line.
                if (!piece.empty() && piece.back() == '\n')
                    piece.pop_back();
                if (piece.size() > 1)
                    if (size_t feed = piece.find('\n'); feed != std::string::npos)
                        piece[feed] = ' ';
                if (!piece.empty())
                    text_ += code(15, 'G') + code(100, 'R') + code(0, 'w') + piece;
                text_ += "\n";
            }
        }
        text_ += code(0, 'm');
    }

    const ServiceIntervalListing& in_;
    std::string text_;
    bool headed_ = false;
    std::int32_t headingItId_ = 0;
};

}  // namespace

std::string serviceIntervalText(const ServiceIntervalListing& listing)
{
    return ListingText(listing).make();
}

std::vector<DbNode> sortServiceIntervals(const std::vector<DbNode>& nodes)
{
    // Keys are made once per node, so the sort does not look names up again for every comparison.
    // Having the type's name first brings rows of one type together, which the headings here and
    // the groups in prepareLines count on.
    std::vector<std::pair<std::string, DbNode>> keyed;
    keyed.reserve(nodes.size());
    for (const DbNode& node : nodes)
        keyed.emplace_back(itNameOf(node) + node.myCompName(), node);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DbNode> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, node] : keyed)
        sorted.push_back(std::move(node));
    return sorted;
}

// ---- The row figure ----

SiCtrl::SiCtrl(ServiceIntervalWnd* owner, SiCtrlInfo* info, int checkBoxId, bool estimating)
    : info_(info)
{
    width = kSize;
    height = kSize;
    // The state comes from the estimate and not from an earlier box, so a new layout shows what
    // the estimate holds. It is recorded even when estimating is off and no box follows, because
    // printing the checked rows reads it.
    bool checked = false;
    if (Estimate* estimate = estimateToChange(); estimate && !info->node.empty())
        checked = estimate->findNode(info->node.id(), EstimateNode::ByLookupKey) != nullptr;
    info->checked = checked ? 1 : 0;
    info->checkBoxId = checkBoxId;
    // During a relayout the figure of the layout still shown has its address here; the new figure
    // overwrites it, and relayout puts it back if the layout fails.
    info->figure = this;
    if (!estimating)
        return;
    std::uint32_t flags = AButton::kCheckBox | (checked ? AButton::kChecked : 0u);
    checkBox_ = std::make_unique<AButton>(RECT{0, 0, kSize, kSize}, "", checkBoxId, this, flags);
    // The position is only a start; OnPaint moves the box beside its row and shows it.
    if (owner && owner->m_hWnd)
        checkBox_->create(owner, POINT{0, 0});
}

SiCtrl::~SiCtrl()
{
    if (checkBox_ && checkBox_->m_hWnd)
        checkBox_->DestroyWindow();
    // By the time an old layout is destroyed, the record may already point to the figure of its
    // successor, so the pointer is cleared only if it is still this one. This reads the record,
    // which must therefore outlive the figure.
    if (info_ && info_->figure == this)
        info_->figure = nullptr;
}

// ---- The window ----

BEGIN_MESSAGE_MAP(ServiceIntervalWnd, MarkupWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

ServiceIntervalWnd::ServiceIntervalWnd(std::vector<DbNode> nodes, std::string title)
    : MarkupWnd(RECT{0, 0, 0, 0}, 0), nodes_(std::move(nodes)), title_(std::move(title))
{
    // Must be set before the window is created: OnCreate calls relayout without fonts of its own,
    // and that uses these.
    fonts_ = makeFonts();
}

// The layout goes before rows_, because the destructors of its figures write to the records. The
// two buttons are children of the main frame and do not go with this window, so they are destroyed
// here.
ServiceIntervalWnd::~ServiceIntervalWnd()
{
    layout_.reset();  // the figures take their check boxes with them
    device_.reset();
    atoz_.reset();
    groups_.clear();
    rows_.clear();
    if (selectAll_ && selectAll_->m_hWnd)
        selectAll_->DestroyWindow();
    if (clearAll_ && clearAll_->m_hWnd)
        clearAll_->DestroyWindow();
}

int ServiceIntervalWnd::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    // Under any other kind of parent the window is created, but without rows, layout or buttons.
    auto* view = dynamic_cast<GuiView*>(GetParent());
    if (!view)
        return 0;
    CRect client;
    view->GetClientRect(&client);
    viewWidth_ = client.Width();
    viewHeight_ = client.Height();
    // Set before relayout, because makeFigure passes it on to decide whether rows get check boxes.
    estimating_ = !estimatingOff();
    // A database error is reported and the window still opens, with the rows made before the
    // error.
    try {
        buildRows();
    } catch (const KezException& e) {
        e.report();
    }
    relayout();
    view->ScrollToPosition(POINT{0, 0});
    MainWindowBars* bars = mainWindowBars();
    CMainFrame* main = bars ? bars->mainFrame() : nullptr;
    if (main) {
        // Without WS_VISIBLE the buttons stay hidden until placeButtons has given them their real
        // position; the rectangles below are only placeholders.
        const DWORD style = WS_CHILD | WS_TABSTOP | BS_NOTIFY;
        selectAll_ = std::make_unique<CButton>();
        selectAll_->Create("Select All", style, RECT{10, 10, 80, 60}, main, kSelectAllCommand);
        clearAll_ = std::make_unique<CButton>();
        clearAll_->Create("Clear All", style, RECT{10, 10, 80, 60}, main, kClearAllCommand);
    }
    placeButtons();
    return 0;
}

std::string ServiceIntervalWnd::screenText(LayoutContext& device, KezFont& fonts)
{
    // printing and allRows keep their defaults, so the screen lists every row whether checked or
    // not.
    ServiceIntervalListing listing;
    listing.title = title_;
    listing.rows = &rows_;
    listing.layout = &device;
    listing.windowFont = &fonts;
    listing.viewWidth = viewWidth_;
    return serviceIntervalText(listing);
}

std::string ServiceIntervalWnd::printText(PrinterManager& printer, bool allRows)
{
    // A local copy of the page's measurements; the listing points to it, and the text is finished
    // before it goes out of scope.
    LayoutContext page = printer.pageInfo();
    ServiceIntervalListing listing;
    listing.title = title_;
    listing.rows = &rows_;
    listing.printing = true;
    listing.allRows = allRows;
    listing.layout = &page;
    listing.windowFont = fonts_.get();
    listing.viewWidth = viewWidth_;
    return serviceIntervalText(listing);
}

void ServiceIntervalWnd::placeButtons()
{
    // Also called on resizing, when the buttons may not exist, as when there was no main frame at
    // creation.
    if (!selectAll_ || !clearAll_ || !selectAll_->m_hWnd || !clearAll_->m_hWnd)
        return;
    MainWindowBars* bars = mainWindowBars();
    CMainFrame* main = bars ? bars->mainFrame() : nullptr;
    if (!estimating_ || !main || !main->titleBar().m_hWnd) {
        selectAll_->ShowWindow(SW_HIDE);
        clearAll_->ShowWindow(SW_HIDE);
        return;
    }
    CRect bar;
    main->titleBar().GetWindowRect(&bar);
    // The buttons are children of the main frame, so the bar's screen rectangle is converted to
    // the frame's client coordinates before they are placed.
    main->ScreenToClient(&bar);
    // A bar from (0, 60) to (1000, 100) gives top 70 and height 20, with Select All from 815 to
    // 900 and Clear All from 905 to 990.
    int top = bar.top + 10;
    int height = bar.bottom - 10 - top;
    // The bar's left edge counts twice, as the buttons have always been placed.
    int right = bar.left + bar.right;
    // Above the title bar they stand on: a child made later lies below its siblings.
    selectAll_->SetWindowPos(&CWnd::wndTop, right - 185, top, 85, height, SWP_SHOWWINDOW);
    clearAll_->SetWindowPos(&CWnd::wndTop, right - 95, top, 85, height, SWP_SHOWWINDOW);
    main->titleBar().Invalidate();
    selectAll_->Invalidate();
    clearAll_->Invalidate();
}

std::unique_ptr<CommandStringFigure> ServiceIntervalWnd::makeFigure(int number)
{
    // An index outside the rows, or a row after the box ids have run out, gets an empty figure of
    // the same size, so the text is laid out as if a box were there.
    if (number < 0 || static_cast<size_t>(number) >= rows_.size() ||
        nextCheckBoxId_ > kLastCheckBoxId) {
        auto none = std::make_unique<CommandStringFigure>();
        none->width = SiCtrl::kSize;
        none->height = SiCtrl::kSize;
        return none;
    }
    return std::make_unique<SiCtrl>(this, rows_[static_cast<size_t>(number)].get(),
                                    nextCheckBoxId_++, estimating_);
}

void ServiceIntervalWnd::fitToText()
{
    if (!layout_ || !m_hWnd)
        return;
    CommandStringCursor cursor(*layout_);
    fitAroundText(cursor.width(), cursor.lastLine());
}

// The row records keep what the figures of the layout shown set in them while a new layout is
// made: a layout that fails gives them back.
bool ServiceIntervalWnd::relayout(std::unique_ptr<GdiFont> newFonts)
{
    CWaitCursor wait;
    GdiFont& fonts = newFonts ? *newFonts : *fonts_;
    auto device =
        std::make_unique<LayoutContext>(LayoutSurface::Window, fonts, viewWidth_, kDeviceSize);
    // Parsing the new text makes new figures, and each overwrites the checked state, box id and
    // figure pointer of its record. These copies allow the old values to be put back.
    std::vector<SiCtrlInfo> kept;
    for (const auto& row : rows_)
        kept.push_back(*row);
    const int keptNextId = nextCheckBoxId_;
    try {
        std::string text = screenText(*device, fonts);
        // Building the text has left another font selected in this set, so the font the parse
        // starts from is chosen here.
        fonts.selectFont(10, kProportionalFamily, kBold);
        // Each layout numbers its boxes from the first id; those of the layout shown go with it.
        nextCheckBoxId_ = kFirstCheckBoxId;
        auto made = std::make_unique<CommandString>(*device);
        made->setFigureFactory([this](int n) { return makeFigure(n); });
        made->parse(text);
        // The old layout is destroyed before the context and fonts it was made with. Moving the
        // unique_ptrs leaves the new objects at their addresses, so references between them stay
        // good.
        layout_ = std::move(made);
        device_ = std::move(device);
        if (newFonts)
            fonts_ = std::move(newFonts);
        text_ = std::move(text);
    } catch (const KezException& e) {
        // The unfinished layout is already destroyed here, and its figures have cleared their
        // pointers in the records. Copying back afterwards links the records to the figures still
        // shown.
        for (size_t i = 0; i < rows_.size() && i < kept.size(); ++i)
            *rows_[i] = kept[i];
        nextCheckBoxId_ = keptNextId;
        e.report();
        return false;
    }
    fitToText();
    Invalidate();
    return true;
}

void ServiceIntervalWnd::parentResized(int width, int height)
{
    if (!layout_ || width < 1 || width > 32766)
        return;
    // The text depends on the view's width, so a change of height alone needs no new layout. The
    // buttons are placed either way, since the title bar may have moved.
    if (width != viewWidth_) {
        viewWidth_ = width;
        viewHeight_ = height;
        relayout();
    }
    placeButtons();
}

void ServiceIntervalWnd::reapplyFont() { relayout(makeFonts()); }

void ServiceIntervalWnd::OnPaint()
{
    CPaintDC dc(this);
    // Every box is placed, also those below the painted band.
    paintLayout(dc, layout_.get(), [this](CommandStringFigure* figure, int, int y) {
        // Empty figures from makeFigure fail the cast and are passed over.
        if (auto* row = dynamic_cast<SiCtrl*>(figure))
            if (AButton* box = row->checkBox(); box && box->m_hWnd) {
                // The box stands at a fixed distance from the view's right edge, and only its
                // height comes from the layout: a view 800 wide puts it from 785 back to 770.
                int x = viewWidth_ - 30;
                box->setRect(RECT{x, y, x + SiCtrl::kSize, y + SiCtrl::kSize});
                box->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
            }
    });
}

BOOL ServiceIntervalWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    if (id >= kFirstCheckBoxId && id <= kLastCheckBoxId) {
        rowCheckBox(static_cast<int>(id));
        return TRUE;
    }
    if (id == kSelectAllCommand) {
        selectAll();
        return TRUE;
    }
    if (id == kClearAllCommand) {
        clearAll();
        return TRUE;
    }
    return GuiControl::OnCommand(wParam, lParam);
}

void ServiceIntervalWnd::setBox(SiCtrlInfo& row, bool checked)
{
    // The record is updated even when the row has no box, so that it stays right for printing.
    row.checked = checked ? 1 : 0;
    if (row.figure && row.figure->checkBox() && row.figure->checkBox()->m_hWnd)
        row.figure->checkBox()->SendMessage(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

void ServiceIntervalWnd::rowCheckBox(int id)
{
    for (auto& row : rows_) {
        if (row->checkBoxId != id || !row->figure || !row->figure->checkBox())
            continue;
        AButton* box = row->figure->checkBox();
        // The box already shows its new state when the command arrives, so it is read here rather
        // than toggled.
        row->checked = box->m_hWnd && box->SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0;
        if (row->checked) {
            addRowToEstimate(row->node);
            // addRowToEstimate returns no result, so the estimate is fetched again, as saving may
            // have changed it. If there is none or it is still read-only, nothing was added and
            // the mark is taken back.
            Estimate* estimate = estimateToChange();
            if (!estimate || estimate->info().isReadOnly())
                setBox(*row, false);
        } else if (!removeRowFromEstimate(row->node)) {
            setBox(*row, true);
        }
        return;
    }
}

void ServiceIntervalWnd::selectAll()
{
    if (!estimating_)
        return;
    for (auto& row : rows_) {
        if (!row->figure || !row->figure->checkBox())
            continue;
        setBox(*row, true);
        // Rows whose line is already in the estimate are not added twice; addRowToEstimate checks
        // the lookup key.
        addRowToEstimate(row->node);
        Estimate* estimate = estimateToChange();
        // A read-only estimate refuses the first row with its message; the rest are not asked.
        if (!estimate || estimate->info().isReadOnly()) {
            setBox(*row, false);
            return;
        }
    }
}

void ServiceIntervalWnd::clearAll()
{
    if (!estimating_)
        return;
    for (auto& row : rows_) {
        if (!row->figure || !row->figure->checkBox())
            continue;
        // A read-only estimate keeps its lines, and the boxes keep showing them.
        if (!removeRowFromEstimate(row->node))
            return;
        setBox(*row, false);
    }
}

bool ServiceIntervalWnd::removeRowFromEstimate(const DbNode& node)
{
    Estimate* estimate = currentEstimate().estimate(false);
    EstimateNode* line = estimate && !node.empty()
                             ? estimate->findNode(node.id(), EstimateNode::ByLookupKey)
                             : nullptr;
    // No estimate, or no line for this row, counts as done, so takesChanges is asked only when
    // there is something to remove.
    if (!line)
        return true;
    if (!takesChanges(*estimate))
        return false;
    estimate->removeNode(line);
    return true;
}

// ---- Estimate lines ----

void ServiceIntervalWnd::buildRows()
{
    // Figures hold plain pointers to these records, so this must run before a layout is made from
    // them, as in OnCreate.
    rows_.clear();
    groups_.clear();
    currentGroup_ = nullptr;
    std::int32_t lastItId = -1;
    for (DbNode& node : sortServiceIntervals(nodes_)) {
        auto row = std::make_unique<SiCtrlInfo>();
        row->node = node;
        row->owner = this;
        rows_.push_back(std::move(row));
        prepareLines(node, lastItId);
    }
}

void ServiceIntervalWnd::prepareLines(const DbNode& node, std::int32_t& lastItId)
{
    std::string itName = itNameOf(node);
    std::int32_t itId = node.myItId();
    // Testing currentGroup_ as well starts a group for the first row whatever its id. The group's
    // description is the type's name, by which addRowToEstimate finds it.
    if (itId != lastItId || !currentGroup_) {
        auto group = std::make_unique<EstimateNode>();
        group->setDescription(itName);
        currentGroup_ = group.get();
        groups_.push_back(std::move(group));
        lastItId = itId;
    }
    std::unique_ptr<EstimateNode> line;
    if (itName == kReplace) {
        line = findReplacementLines(node);
        if (line)
            line->setDescription(itName + ": " + line->description());
    }
    if (!line) {
        // For type "Inspect", component "Belt", qualifier "Front" and warranty 's' the line ends
        // up as "(S) Inspect: Belt  (Front)".
        std::string description = itName + ": " + node.myCompName();
        if (std::string qualifier = node.myQualifier(); !qualifier.empty())
            description += "  (" + qualifier + ")";
        line = std::make_unique<EstimateNode>();
        line->setDescription(description);
    }
    // The key goes on the outermost line, however it was made. The check state, adding and
    // removing all find the row's line by it.
    line->setLookupKey(node.id());
    if (std::string warranty = warrantyCode(node.myWarranty()); !warranty.empty())
        line->setDescription("(" + warranty + ") " + line->description());
    for (const std::string& note : {node.myLubeNote(), node.myNotes()}) {
        if (note.empty())
            continue;
        auto child = std::make_unique<EstimateNode>();
        child->setDescription(withoutLineFeeds(note));
        line->addChild(std::move(child));
    }
    currentGroup_->addChild(std::move(line));
}

std::unique_ptr<EstimateNode> ServiceIntervalWnd::findReplacementLines(const DbNode& node)
{
    OpenData* data = openData();
    // The index is loaded for the first "Replace" row and kept for the others. Missing data leaves
    // db null and returns early, so data is not null when the vehicle is asked for.
    if (!atoz_) {
        KezDb* db = data ? data->currentDb() : nullptr;
        if (!db)
            return nullptr;
        atoz_ = std::make_unique<AtoZList>(*db, AtoZList::EstimateIndex);
        atoz_->loadMap(data->ensureVehicle(false));
    }
    std::string component = node.myCompName();
    std::vector<DbNodePtr> found;
    atoz_->findByPrefix(component, found, nullptr);
    // A prefix search for "Oil Filter" may also find "Oil Filter Adapter", so several hits are cut
    // down to those with exactly this name, one per id. A single hit is taken without comparing
    // names.
    if (found.size() > 1) {
        std::vector<DbNodePtr> kept;
        for (size_t i = found.size(); i-- > 0;) {
            const DbNodePtr& entry = found[i];
            if (!entry || entry->qualifiedName() != component)
                continue;
            bool later = std::any_of(kept.begin(), kept.end(), [&](const DbNodePtr& k) {
                return k->id() == entry->id();
            });
            if (!later)
                kept.push_back(entry);
        }
        found = std::move(kept);
    }
    // Without exactly one entry the choice is unclear, and prepareLines falls back to an ordinary
    // line.
    if (found.size() != 1 || !found.front())
        return nullptr;
    // Every parts group of the entry, each with all its lines.
    std::vector<std::unique_ptr<EstimateNode>> lines;
    const DbNode& entry = *found.front();
    for (DbNode child = entry.firstChildOfType(InformationTypeBlock); !child.empty();
         child = child.siblingOfType(InformationTypeBlock, 0)) {
        if (child.IT_ID() != kPartsItId)
            continue;
        for (auto& line : buildPartLines(child))
            lines.push_back(std::move(line));
    }
    if (lines.empty())
        return nullptr;
    if (lines.size() == 1)
        return std::move(lines.front());
    // Several lines are put under one title, because the caller needs a single line to carry the
    // row's key.
    auto title = std::make_unique<EstimateNode>();
    title->setDescription(component);
    for (auto& line : lines)
        title->addChild(std::move(line));
    return title;
}

std::vector<std::unique_ptr<EstimateNode>> ServiceIntervalWnd::buildPartLines(const DbNode& node)
{
    std::vector<std::unique_ptr<EstimateNode>> lines;
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0)) {
        int type = child.type();
        if (type == TableOfContentsBlock || type == InformationTypeBlock || type == ArticleBlock) {
            // Goes down through nested blocks and drops those without parts. The lines of a block
            // holding parts directly move up to the caller's level, while a block holding only
            // further blocks becomes a title: if B contains A and A contains two parts, the result
            // is a title B with the two parts under it.
            std::vector<std::unique_ptr<EstimateNode>> below = buildPartLines(child);
            if (below.empty())
                continue;
            if (child.hasChildrenOfType(PartBlock)) {
                for (auto& line : below)
                    lines.push_back(std::move(line));
            } else {
                auto title = std::make_unique<EstimateNode>();
                title->setDescription(child.qualifiedName());
                for (auto& line : below)
                    title->addChild(std::move(line));
                lines.push_back(std::move(title));
            }
        } else if (type == PartBlock) {
            lines.push_back(std::make_unique<EstimateNode>(NodeAttributes(child), kPartsLetter));
        }
    }
    return lines;
}

void ServiceIntervalWnd::addRowToEstimate(const DbNode& node)
{
    Estimate* estimate = estimateToChange();
    if (!estimate)
        return;
    if (estimate->info().isReadOnly()) {
        int answer = platform::showMessageBox(
            AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr,
            fw::loadResourceString(IDS_PNL_READ_ONLY), "",
            MB_OKCANCEL | MB_ICONINFORMATION | MB_HELP, IDH_PNL_READ_ONLY);
        // Only Cancel goes on to the save; any other answer leaves the estimate alone. Saving may
        // put another estimate in place, so the pointer is fetched again afterwards.
        if (answer != IDCANCEL)
            return;
        currentEstimate().confirmSave();
        estimate = estimateToChange();
        // Still the read-only estimate (the save was cancelled or failed): nothing goes in.
        if (!estimate || estimate->info().isReadOnly())
            return;
    }
    std::string itName = itNameOf(node);
    try {
        for (const auto& group : groups_) {
            if (group->description() != itName)
                continue;
            for (int i = 0; i < group->childCount(); ++i) {
                EstimateNode* line = group->child(i);
                if (line->lookupKey() != node.id() ||
                    estimate->findNode(node.id(), EstimateNode::ByLookupKey))
                    continue;
                // The estimate gets a copy and the prepared line stays in its group, so the row
                // can be checked again after it was cleared.
                estimate->addNode(std::make_unique<EstimateNode>(*line, true));
            }
        }
    } catch (const std::exception&) {
        platform::showMessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr,
                                 "Failure to add to estimate", "", MB_OK, 0);
    }
}

// ---- Printing and the dump ----

void ServiceIntervalWnd::print(PrinterManager* printer, const std::string& title)
{
    const UINT choices[PrintAllDlg::kChoices] = {IDS_PRINT_ALL_INTERVALS,
                                                 IDS_PRINT_CHECKED_INTERVALS, 0, 0, 0, 0};
    PrintAllDlg dialog(IDS_PRINT_CHOICE_CAPTION, choices, AfxGetMainWnd());
    size_t checked = static_cast<size_t>(
        std::count_if(rows_.begin(), rows_.end(), [](const auto& row) { return row->checked; }));
    // With no row checked the second choice would print an empty listing, and with all checked it
    // would repeat the first, so it is offered only in between.
    if (checked == 0 || checked == rows_.size())
        dialog.disableChoice(IDS_PRINT_CHECKED_INTERVALS);
    int choice = static_cast<int>(dialog.DoModal());
    if ((choice != PrintAllDlg::kFirstChoice && choice != PrintAllDlg::kFirstChoice + 1) ||
        !printer)
        return;
    try {
        std::string text = printText(*printer, choice == PrintAllDlg::kFirstChoice);
        std::string subheader;
        EstimateSetup().formatSubheader(subheader, 0, 0);
        printer->printTitledText(subheader + text, title, 2);
    } catch (const KezException& e) {
        e.report();
    }
}

std::string ServiceIntervalWnd::dumpText() const
{
    std::string out = "\r\nISO Text String:----------------------------------------\r\n" + text_ +
                      "\r\n\r\nCommand String:--------------------------------------------------\r\n";
    if (!layout_)
        return out;
    CommandStringCursor cursor(*layout_);
    // The cursor starts before the first item, so next is called once before the first read.
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        switch (cursor.kind()) {
        case XItem: out += "X\t" + std::to_string(cursor.value()) + "\r\n"; break;
        case LineItem: out += "Y\t" + std::to_string(cursor.value()) + "\r\n"; break;
        case FontItem: out += "Font\t" + std::to_string(cursor.value()) + "\r\n"; break;
        case TextItem: out += "Text\t" + cursor.item()->text() + "\r\n"; break;
        case MetalinkItem: out += "[metalink ignored]\r\n"; break;
        default: out += "Unknown\r\n"; break;
        }
    }
    return out;
}

}  // namespace kez
