/*
 * Lists the parts and labor of a node as a command string, with a box, quantity edit and spin per
 * row while estimates are on. buildText walks the trees and writes the text plus one record per
 * control; layout parses that text, and its figure factory turns each record into a PnlCtrl, so
 * the two run in this order and rebuild repeats both. The layout then gives the places of the
 * controls, the note marks and the keyboard links. Clicks, typing and spin moves come in as
 * messages and end in applyQuantity or the PnlCtrl, which change the current estimate.
 */
#include "estimates/partslabor/PnlWnd.h"

#include <algorithm>
#include <cstdlib>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateQuantity.h"
#include "estimates/EstimateSetup.h"
#include "estimates/partslabor/PnlNode.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "pages/PrintMarkup.h"
#include "pages/gdi/GdiFont.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/controls/UpDown.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/PartsLaborResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/AEdit.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

// The window is not made narrower than this: a list laid out 300 pixels wide beside a 17-pixel
// scroll bar would give 317, and gets 400.
constexpr int kSmallestWidth = 400;

void append(std::string& text, char letter, int value) { appendCommandStringCode(text, letter, value); }

}  // namespace

BEGIN_MESSAGE_MAP(PnlWnd, MarkupWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

PnlWnd::PnlWnd(DbNode node, const PnlNode* parts, const PnlNode* third, const PnlNode* labor)
    : MarkupWnd(RECT{0, 0, 100, 100}, kNoControlId, WindowId::None),
      node_(std::move(node)),
      parts_(parts),
      third_(third),
      labor_(labor),
      estimating_(getProfileInt("Options", "NoEWS", 0) != 1)
{
}

PnlWnd::~PnlWnd()
{
    keyboardLinks_.clear();
    layout_.reset();
    context_.reset();
    records_.clear();
}

int PnlWnd::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    // The fonts come first, because buildText measures the columns with screen_.font and layout
    // returns at once without fonts_.
    fonts_ = makeFonts();
    screen_.font = fonts_.get();
    if (CWnd* parent = GetParent()) {
        CRect client;
        parent->GetClientRect(&client);
        width_ = client.Width();
        height_ = client.Height();
    }
    screen_.width = width_;
    // A data-base failure while the rows are read makes OnCreate return -1, and Windows then gives
    // up creating the window.
    try {
        buildText(text_, screen_);
        layout();
    } catch (const KezException& e) {
        e.report();
        return -1;
    }
    if (auto* view = dynamic_cast<GuiView*>(GetParent()))
        view->ScrollToPosition(POINT{0, 0});
    return 0;
}

// A figure's key is a position in records_, so controls and records are dropped together. layout_
// stays null until the next layout succeeds; OnPaint and resize test for that.
void PnlWnd::clearControls()
{
    // The controls of the old layout point at the records.
    layout_.reset();
    records_.clear();
}

// ---- The list text ----

void PnlWnd::cellAt(std::string& text, const std::string& value, int start, int width,
                    unsigned flags)
{
    std::string piece;
    // Callers take indents off the width, and a deep level may leave zero or less; the cell then
    // gets one column.
    commandStringCell(piece, value, start, std::max(width, 1), flags);
    text += piece;
}

void PnlWnd::cell(std::string& text, const std::string& value, PnlColumns::Pair pair,
                  unsigned flags)
{
    cellAt(text, value, columns_->start(pair), columns_->width(pair), flags);
}

// Writes the figure code for one control and keeps the record that makeFigure reads later. The
// settings button is written with the estimates off too.
void PnlWnd::controlFigure(std::string& text, PnlColumns::Pair pair, int kind, const DbNode& node)
{
    // Rows take nothing into an estimate while the estimates are switched off.
    if (built_.mode == PnlDevice::Printer || (kind == PnlCtrlInfo::Row && !estimating_))
        return;
    auto record = std::make_unique<PnlCtrlInfo>();
    record->kind = kind;
    record->node = node;
    record->checkStart = columns_->start(PnlColumns::CheckBox);
    record->checkWidth = columns_->width(PnlColumns::CheckBox);
    record->quantityStart = columns_->start(PnlColumns::Quantity);
    record->quantityWidth = columns_->width(PnlColumns::Quantity);
    records_.push_back(std::move(record));
    append(text, 'G', columns_->start(pair));
    append(text, 'R', columns_->start(pair) + columns_->width(pair));
    // The key is the record's position counted from 1: the first record is written as 1, and
    // makeFigure takes records_[0] for it.
    append(text, '@', static_cast<int>(records_.size()));
}

// The text depends on the device: its font and width give the number of columns, its mode decides
// whether controls are written. setup_ and columns_ exist only during this call, so the row and
// header methods must not be called outside it.
void PnlWnd::buildText(std::string& text, const PnlDevice& device)
{
    built_ = device;
    if (device.mode == PnlDevice::Screen)
        clearControls();
    text.clear();
    text.reserve(kReservedText);
    setup_ = std::make_unique<EstimateSetup>();
    int columns = device.font ? PnlColumns::columnsOf(*device.font, device.width)
                              : PnlColumns::kFewestColumns;
    // A page without a parts group measures its numbers and prices in the tree it lists.
    columns_ = std::make_unique<PnlColumns>(*setup_, columns, parts_ ? parts_ : labor_,
                                            estimating_);

    append(text, 'm', 47);
    append(text, 'C', 16);
    append(text, 'm', 1);
    cellAt(text, node_.qualifiedName(), 0, 50, 0);
    appendCommandStringNewLines(text, 3);
    append(text, 'm', 0);
    append(text, 'C', 10);
    append(text, 'm', 40);
    appendCommandStringNewLines(text, 1);
    controlFigure(text, PnlColumns::PartDescription, PnlCtrlInfo::DisplaySettings, {});
    appendCommandStringNewLines(text, 1);
    for (const PnlNode* tree : {parts_, labor_}) {
        if (!tree)
            continue;
        groupHeader(text, *tree);
        listRows(text, *tree, 0);
        appendCommandStringNewLines(text, 2);
    }
    columns_.reset();
    setup_.reset();
}

// Writes the titles of a group over two lines. Column titles appear only if a part, labor or
// aftermarket node lies somewhere in the tree; a group of mere text gets its heading alone.
void PnlWnd::groupHeader(std::string& text, const PnlNode& tree)
{
    bool rows = tree.containsType(PartBlock) || tree.containsType(LaborBlock) ||
                tree.containsType(AmPartBlock);
    DbNode root = tree.node();
    // A table-of-contents root is the tree of a page whose node is no component; it is titled as
    // labor, the place readPnlTrees gives it.
    if (root.type() == TableOfContentsBlock) {
        laborHeader(text, rows);
    } else {
        std::int32_t itId = root.type() == InformationTypeBlock ? root.IT_ID() : 0;
        if (itId == kItParts || itId == kItPartsInformation) {
            if (rows) {
                append(text, 'm', 1);
                if (estimating_)
                    cell(text, "Estimate", PnlColumns::EstimateHeading,
                         CellNoWrap | CellScreenOnly | CellCentre);
            }
            appendCommandStringNewLines(text, 1);
            append(text, 'm', 1);
            cell(text, "Parts", PnlColumns::PartDescription, 0);
            if (rows) {
                if (setup_->printPartNumbers())
                    cell(text, "OEM Part", PnlColumns::PartNumber, 0);
                cell(text, "Price", PnlColumns::Price, CellRight);
                if (estimating_) {
                    cell(text, "Add", PnlColumns::AddHeading, CellScreenOnly | CellCentre);
                    cell(text, "Qty", PnlColumns::QtyHeading, CellScreenOnly | CellCentre);
                }
            }
            appendCommandStringNewLines(text, 1);
        } else if (itId == kItLabor) {
            laborHeader(text, rows);
        }
    }
    append(text, 'm', 0);
}

// The two lines are read together: Skill stands over Level and Mfg. over Warr., in the same
// columns. With one time shown its column is titled Time, the standard column for mode 1 and the
// warranty column for mode 2.
void PnlWnd::laborHeader(std::string& text, bool rows)
{
    int totalType = setup_->laborTotalType();
    int timeMode = setup_->showTimeMode();
    if (rows) {
        append(text, 'm', 1);
        cell(text, "Skill", PnlColumns::Skill, CellCentre);
        if (totalType == 0 && timeMode == 0)
            cell(text, "Mfg.", PnlColumns::WarrantyTime, CellCentre);
        if (estimating_)
            cell(text, "Estimate", PnlColumns::EstimateHeading,
                 CellNoWrap | CellScreenOnly | CellCentre);
    }
    appendCommandStringNewLines(text, 1);
    append(text, 'm', 1);
    cell(text, "Labor", PnlColumns::LaborDescription, 0);
    if (rows) {
        cell(text, "Level", PnlColumns::Skill, CellCentre);
        if (totalType == 0) {
            if (timeMode == 0) {
                cell(text, "Warr.", PnlColumns::WarrantyTime, CellCentre);
                cell(text, "Std.", PnlColumns::StandardTime, CellCentre);
            } else if (timeMode == 1) {
                cell(text, "Time", PnlColumns::StandardTime, CellCentre);
            } else if (timeMode == 2) {
                cell(text, "Time", PnlColumns::WarrantyTime, CellCentre);
            }
        }
        if (estimating_) {
            cell(text, "Add", PnlColumns::AddHeading, CellScreenOnly | CellCentre);
            cell(text, "Qty", PnlColumns::QtyHeading, CellScreenOnly | CellCentre);
        }
    }
    appendCommandStringNewLines(text, 1);
}

// Rows are chosen by node type. A node of another type without a direct part or labor child
// becomes a heading and its children move one level in; one with such children gets no heading,
// and its children stay at this level.
void PnlWnd::listRows(std::string& text, const PnlNode& tree, int level)
{
    for (int i = 0; i < tree.childCount(); ++i) {
        const PnlNode& child = *tree.child(i);
        DbNode node = child.node();
        switch (node.type()) {
        case PartBlock: partRow(text, node, level); break;
        case LaborBlock: laborRow(text, node, level); break;
        case ArticleBlock: textRow(text, node, level); break;
        case AmPartBlock: aftermarketRow(text, node, level); break;
        default:
            // Take a heading at level 0 whose only child directly holds parts: that child writes
            // nothing itself, and the parts come out at level 1.
            if (child.hasRows() == 0) {
                headingRow(text, node, level);
                listRows(text, child, level + 1);
            } else {
                listRows(text, child, level);
            }
            break;
        }
    }
}

void PnlWnd::partRow(std::string& text, const DbNode& node, int level)
{
    int indent = level * PnlColumns::kIndentStep;
    std::string name = node.spot();
    if (!name.empty())
        name += " - ";
    DbNode parent = node.parent();
    // Under a table-of-contents node the part gives its own name; elsewhere the name of the page's
    // node stands in. With the spot 3 and the name Bolt the row reads "3 - Bolt".
    name += !parent.empty() && parent.type() == TableOfContentsBlock ? node.name(true)
                                                                     : node_.qualifiedName();
    // The indent is added to the start and taken off the width, so the cell ends at the same
    // column at each level.
    cellAt(text, name, columns_->start(PnlColumns::PartDescription) + indent,
           columns_->width(PnlColumns::PartDescription) - indent, CellLeader);
    if (setup_->printPartNumbers())
        cell(text, node.number(), PnlColumns::PartNumber, 0);
    cell(text, node.price(), PnlColumns::Price, CellRight);
    controlFigure(text, PnlColumns::CheckBox, PnlCtrlInfo::Row, node);
    appendCommandStringNewLines(text, 1);
    // The limit is the column where the description must end: with a part number 14 wide and a
    // part description 40 wide it is 7 + 40 + 1 = 48.
    detailRow(text, node, level,
              columns_->width(PnlColumns::PartNumber) / 2 +
                  columns_->width(PnlColumns::PartDescription) + 1);
}

void PnlWnd::laborRow(std::string& text, const DbNode& node, int level)
{
    int indent = level * PnlColumns::kIndentStep;
    cellAt(text, node.name(true), columns_->start(PnlColumns::LaborDescription) + indent,
           columns_->width(PnlColumns::LaborDescription) - indent,
           level == 0 ? CellEmphasis | CellLeader : CellLeader);
    std::uint8_t skill = node.skillLevel();
    // A zero byte gives an empty cell; turned into a character it would put a NUL into the text.
    cell(text, skill ? std::string(1, static_cast<char>(skill)) : std::string(), PnlColumns::Skill,
         CellCentre);
    switch (setup_->showTimeMode()) {
    case 0:
        cell(text, node.warrantyTime(), PnlColumns::WarrantyTime, CellCentre);
        cell(text, node.regularTime(), PnlColumns::StandardTime, CellCentre);
        break;
    case 1: cell(text, node.regularTime(), PnlColumns::StandardTime, CellCentre); break;
    case 2: cell(text, node.warrantyTime(), PnlColumns::WarrantyTime, CellCentre); break;
    default: break;
    }
    controlFigure(text, PnlColumns::CheckBox, PnlCtrlInfo::Row, node);
    appendCommandStringNewLines(text, 1);
    detailRow(text, node, level, columns_->width(PnlColumns::LaborDescription) + 3);
}

void PnlWnd::aftermarketRow(std::string& text, const DbNode& node, int level)
{
    int indent = level * PnlColumns::kIndentStep;
    std::string name = "Aftermarket";
    if (std::string uom = node.uom(); !uom.empty())
        name += ", " + uom;
    cellAt(text, name, columns_->start(PnlColumns::PartDescription) + indent,
           columns_->width(PnlColumns::PartDescription) - indent, CellLeader);
    if (setup_->printPartNumbers())
        cell(text, "n/a", PnlColumns::PartNumber, 0);
    cell(text, aftermarketPriceText(node.loPrice(), node.hiPrice()), PnlColumns::Price, CellRight);
    controlFigure(text, PnlColumns::CheckBox, PnlCtrlInfo::Row, node);
    appendCommandStringNewLines(text, 1);
}

void PnlWnd::textRow(std::string& text, const DbNode& node, int level)
{
    int indent = level * PnlColumns::kIndentStep;
    cellAt(text, node.text(), columns_->start(PnlColumns::LaborDescription) + indent,
           columns_->width(PnlColumns::LaborDescription) - indent, 0);
    appendCommandStringNewLines(text, 1);
}

void PnlWnd::headingRow(std::string& text, const DbNode& node, int level)
{
    int indent = level * PnlColumns::kIndentStep;
    cellAt(text, node.name(true), columns_->start(PnlColumns::PartDescription) + indent,
           columns_->width(PnlColumns::PartDescription), level == 0 ? unsigned{CellEmphasis} : 0u);
    appendCommandStringNewLines(text, 1);
}

void PnlWnd::detailRow(std::string& text, const DbNode& node, int level, int limit)
{
    // A limit below 20 is not used; the text may then run up to 3 columns before the check box.
    // With the box at column 62 it ends at 59.
    if (limit < 20)
        limit = columns_->start(PnlColumns::CheckBox) - 3;
    std::string description = node.description();
    if (description.empty())
        return;
    int start = columns_->start(PnlColumns::PartDescription) + (level + 1) * PnlColumns::kIndentStep;
    cellAt(text, description, start, limit - start, 0);
    appendCommandStringNewLines(text, 1);
}

// ---- Layout and painting ----

std::unique_ptr<CommandStringFigure> PnlWnd::makeFigure(int key)
{
    if (key < 1 || key > static_cast<int>(records_.size()))
        return nullptr;
    const PnlCtrlInfo& info = *records_[static_cast<size_t>(key - 1)];
    int id = 0;
    // Only rows use up an id, so box ids follow the order of the rows in the text; the settings
    // button is passed 0.
    if (info.kind == PnlCtrlInfo::Row)
        id = nextControlId_++;
    return std::make_unique<PnlCtrl>(info, this, id);
}

// Parses the text into a new layout and sizes the window to it. Afterwards the controls are placed
// before the links are rebuilt, since a link copies the rectangle of its button or edit.
void PnlWnd::layout()
{
    if (!fonts_)
        return;
    fonts_->setCurrentFont(fonts_->defaultFont());
    int columns = PnlColumns::columnsOf(*fonts_, screen_.width);
    int columnWidth = std::max(1, fonts_->textWidth("2"));
    // The width is a whole number of columns: 80 columns of a 7-pixel digit give 560 pixels.
    int width = columns * columnWidth;
    auto context = std::make_unique<LayoutContext>(LayoutSurface::Window, *fonts_, width,
                                                   std::max(height_, 1));
    auto made = std::make_unique<CommandString>(*context);
    made->setFigureFactory([this](int key) { return makeFigure(key); });
    made->setMetalinkFactory([](int) { return std::make_unique<CommandStringMetalink>(); });
    nextControlId_ = PnlRowIds::kFirstRowId;
    try {
        made->parse(text_);
    } catch (const CommandStringException& e) {
        // buildText has already dropped the old layout, so after a text that cannot be parsed
        // layout_ is null and OnPaint draws nothing.
        platform::showMessageBox(m_hWnd, e.what(), "", MB_OK | MB_ICONERROR, 0);
        return;
    }
    // The old layout was built on the old context and must be gone before context_ is replaced.
    layout_.reset();
    layout_ = std::move(made);
    context_ = std::move(context);
    CommandStringCursor cursor(*layout_);
    // The window leaves room for the view's scroll bars; the view scrolls over the laid-out text
    // only, so that a list that fits shows no scroll bar.
    int right = std::max(kSmallestWidth, width + GetSystemMetrics(SM_CXVSCROLL));
    int bottom = cursor.end() + GetSystemMetrics(SM_CYHSCROLL);
    laidOut_ = SIZE{width, cursor.end()};
    fitToLayout(RECT{0, 0, right, bottom}, {RECT{0, 0, width, laidOut_.cy}, laidOut_});
    placeControls();
    computeMarks();
    rebuildJumpLinks();
    Invalidate();
}

void PnlWnd::resize(int width, int height)
{
    // Only the width changes the column count, so a change of height alone is ignored. Without a
    // layout there is nothing to rebuild.
    if (!layout_ || width < 1 || width > 32766 || width == width_)
        return;
    width_ = width;
    height_ = height;
    screen_.width = width;
    CWaitCursor wait;
    rebuild();
}

// Destroys the controls and makes them again: a PnlCtrl or child window pointer from before the
// call is invalid after it.
void PnlWnd::rebuild()
{
    buildText(text_, screen_);
    layout();
    Invalidate();
}

void PnlWnd::reapplyFont()
{
    GuiControl::reapplyFont();
    // The column count comes from the font, so the text itself is made again, not only its layout.
    if (layout_)
        rebuild();
}

std::vector<PnlCtrl*> PnlWnd::controls() const { return figuresOf<PnlCtrl>(layout_.get()); }

PnlCtrl* PnlWnd::controlOf(std::int32_t nodeId) const
{
    for (PnlCtrl* control : controls())
        if (control->info().kind == PnlCtrlInfo::Row && control->node().id() == nodeId)
            return control;
    return nullptr;
}

void PnlWnd::placeControls()
{
    forEachFigure<PnlCtrl>(layout_.get(), [](PnlCtrl& control, int x, int y) { control.place(x, y); });
}

void PnlWnd::computeMarks() { marks_ = noteMarks(node_, layout_.get()); }

void PnlWnd::rebuildJumpLinks()
{
    // The links are made again from nothing, and a row's edit comes or goes with its tick, so the
    // focused link is remembered by key and kind and not by position. Both are copied before
    // clear() deletes the link.
    int focusedKey = 0, focusedKind = -1;
    if (const AJumplink* focused = keyboardLinks_.linkAt(keyboardFocus_)) {
        focusedKey = focused->key;
        focusedKind = focused->kind;
    }
    keyboardLinks_.clear();
    for (PnlCtrl* control : controls()) {
        if (AButton* button = control->button()) {
            auto link = std::make_unique<KbJumpLink>();
            link->kind = control->quantityEdit() ? kCheckBoxLink : kChildButtonLink;
            link->rect = *button->rect();
            link->key = button->controlId();
            keyboardLinks_.add(std::move(link));
        }
        if (AEdit* edit = control->quantityEdit(); edit && control->inEstimate()) {
            auto link = std::make_unique<KbJumpLink>();
            link->kind = kChildButtonLink;
            link->rect = *edit->rect();
            link->key = edit->controlId();
            keyboardLinks_.add(std::move(link));
        }
    }
    addNoteLinks(marks_, [](const NoteMark& mark) { return mark.index; });
    if (focusedKind >= 0)
        selectLink(focusedKey, focusedKind);
}

void PnlWnd::OnPaint()
{
    // Made before the test for a layout: CPaintDC validates the area, and without that Windows
    // would go on sending WM_PAINT.
    CPaintDC dc(this);
    if (!layout_)
        return;
    RECT band = visibleBand(0);
    BandPainter painter;
    // The controls are windows of their own and are not drawn here; each is moved to where the
    // walk finds its figure.
    painter.figure = [](CDC&, CommandStringFigure& figure, const LayoutWalk& walk) {
        if (auto* control = dynamic_cast<PnlCtrl*>(&figure))
            control->place(walk.x, walk.y);
    };
    paintBand(dc, *layout_, band, painter);
    computeMarks();
    drawNoteMarks(dc, marks_, band, nullptr);
    rebuildJumpLinks();
    showLinkFocus(true);
}

BOOL PnlWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(&p);
    bool overMark = false;
    for (const NoteMark& mark : marks_)
        if (PtInRect(&mark.rect, p))
            overMark = true;
    // Placing a note comes before a mark under the pointer. TRUE at the end keeps the default
    // handling from setting the cursor again.
    if (isPlacingNote())
        SetCursor(LoadCursorA(nullptr, IDC_CROSS));
    else if (overMark)
        SetCursor(linkCursor());
    else
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void PnlWnd::OnLButtonDown(UINT, CPoint point)
{
    const AppCommandSeams& seams = appCommandSeams();
    if (isPlacingNote()) {
        placeNote(node_, layout_.get(), point.y);
        if (!layout_)
            return;
        computeMarks();
        rebuildJumpLinks();
        Invalidate();
        return;
    }
    for (const NoteMark& mark : marks_)
        if (PtInRect(&mark.rect, POINT{point.x, point.y})) {
            if (seams.editNodeAnnotation)
                seams.editNodeAnnotation(node_, mark.index);
            // computeMarks replaces marks_, so mark and the loop's iterator must not be used from
            // here on; the return has to stay.
            computeMarks();
            rebuildJumpLinks();
            Invalidate();
            return;
        }
}

// ---- Row controls ----

PnlCtrl* PnlWnd::controlOfEdit(int editId) const
{
    return dynamic_cast<PnlCtrl*>(figureForControl(editId));
}

void PnlWnd::checkBoxClicked(int id)
{
    auto* control = dynamic_cast<PnlCtrl*>(figureForControl(id));
    if (!control || !control->button())
        return;
    if (control->button()->SendMessage(BM_GETCHECK) == BST_CHECKED) {
        if (!control->check())
            return;  // this window may be gone: nothing follows
    } else {
        control->uncheck();
    }
    rebuildJumpLinks();
    if (CWnd* parent = GetParent())
        parent->SetFocus();
}

// Takes an edit's text to its line in the estimate. Each keystroke comes with both flags off: the
// line follows the text, and valid_ turns false to mark an unchecked entry. Enter, leaving the
// edit and isValid come with both on: the text is tested, a refused one puts the line back and
// holds the focus, and a 0 takes the row out.
void PnlWnd::applyQuantity(int editId, bool validate, bool uncheckAtZero)
{
    PnlCtrl* control = controlOfEdit(editId);
    if (!control || !control->quantityEdit())
        return;
    AEdit* edit = control->quantityEdit();
    CString typed;
    edit->GetWindowText(typed);
    std::string text = static_cast<const char*>(typed);
    // Each keystroke reaches the line; the line's quantity before the typing began is what a
    // refused quantity leaves on it.
    Estimate* held = currentEstimate().estimate(false);
    EstimateNode* heldLine =
        held ? held->findNode(control->node().id(), EstimateNode::ById) : nullptr;
    // Stored at the first change of an entry only. With 2 on the line, typing 1 stores 2 and makes
    // valid_ false; typing x after it does not store again, so if 1x is refused the line goes back
    // to 2.
    if (!validate && (valid_ || lastValidated_ != editId))
        checkedQuantity_ = heldLine ? heldLine->quantityText() : std::string();
    lastValidated_ = editId;
    valid_ = validate ? isQuantityText(text) : false;
    if (validate && !valid_) {
        if (heldLine && !held->info().isReadOnly() && !checkedQuantity_.empty() &&
            heldLine->quantityText() != checkedQuantity_)
            heldLine->setQuantity(checkedQuantity_);
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_PNL_BAD_QUANTITY), "",
                                 MB_OK | MB_HELP, IDH_PNL_BAD_QUANTITY);
        edit->SetFocus();
        setEditSelection(edit, 0, -1);
        return;
    }
    // An emptied edit counts as 0 while typing: the line gets 0, but the row stays ticked until
    // the entry is confirmed.
    if (text.empty())
        text = "0";
    // The spin takes whole numbers from 0 to 100: typing 250 sets it to 100 while the line still
    // gets 250, and 2.5 sets it to 2.
    if (!validate && control->spin())
        control->spin()->SendMessage(
            UDM_SETPOS, 0, MAKELPARAM(std::clamp(std::atoi(text.c_str()), 0, 100), 0));
    Estimate* estimate = currentEstimate().estimate(true);
    if (!estimate)
        return;
    EstimateNode* line = estimate->findNode(control->node().id(), EstimateNode::ById);
    double value = std::strtod(text.c_str(), nullptr);
    if (line && estimate->info().isReadOnly()) {
        // A read-only estimate keeps its quantity: the edit shows it again.
        std::string kept = line->quantityText();
        if (value != std::strtod(kept.c_str(), nullptr)) {
            // Setting the text sends EN_CHANGE and enters this method again; the text then equals
            // the kept quantity, so the message is not shown twice.
            edit->SetWindowText(kept.c_str());
            showReadOnlyEstimateMessage(this);
        }
        valid_ = true;
        return;
    }
    if (value == 0 && uncheckAtZero) {
        // BM_SETCHECK sends no BN_CLICKED, so uncheck() has to be called here.
        control->button()->SendMessage(BM_SETCHECK, BST_UNCHECKED);
        control->uncheck();
        rebuildJumpLinks();
        return;
    }
    if (line)
        line->setQuantity(text);
}

bool PnlWnd::isValid()
{
    if (valid_)
        return true;
    // An entry not yet checked is tested now, with the same message and return of the focus as on
    // leaving the edit.
    applyQuantity(lastValidated_, true, true);
    return valid_;
}

void PnlWnd::quantityLeft(int editId)
{
    HWND focus = ::GetFocus();
    // Focus outside the list does not start a check: valid_ stays false, and isValid tests the
    // entry later.
    if (!focus || ::GetParent(focus) != m_hWnd)
        return;
    // From edit n + 2000 the row's box is n and its spin n + 4000. Moving to either stays within
    // the row, so the entry is not checked yet.
    int rowId = editId - PnlRowIds::kEditOffset;
    int focusId = ::GetDlgCtrlID(focus);
    if (focusId == rowId || focusId == rowId + PnlRowIds::kSpinOffset)
        return;
    applyQuantity(editId, true, true);
}

void PnlWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Acts once, at the end of the spin's scrolling; a null bar stands for the window's own scroll
    // bar.
    if (code != SB_ENDSCROLL || !bar)
        return;
    int spinId = ::GetDlgCtrlID(reinterpret_cast<CWnd*>(bar)->m_hWnd);
    int editId = spinId - (PnlRowIds::kSpinOffset - PnlRowIds::kEditOffset);
    PnlCtrl* control = controlOfEdit(editId);
    if (!control || !control->quantityEdit())
        return;
    int position = LOWORD(control->spin()->SendMessage(UDM_GETPOS));
    (void)pos;
    CString typed;
    control->quantityEdit()->GetWindowText(typed);
    std::string result = spinQuantity(static_cast<const char*>(typed), position);
    // The new text reaches the estimate through EN_CHANGE and applyQuantity, as typing does.
    control->quantityEdit()->SetWindowText(result.c_str());
    control->quantityEdit()->SetFocus();
    setEditSelection(control->quantityEdit(), 0, -1);
    control->spin()->SendMessage(UDM_SETPOS, 0, MAKELPARAM(std::atoi(result.c_str()), 0));
}

BOOL PnlWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    // Boxes and edits are told apart by id range alone, and their other notification codes end
    // here too.
    if (id >= PnlRowIds::kFirstRowId && id <= PnlRowIds::kLastRowId) {
        if (code == BN_CLICKED)
            checkBoxClicked(id);
        return TRUE;
    }
    int firstEdit = PnlRowIds::kFirstRowId + PnlRowIds::kEditOffset;
    if (id >= firstEdit && id <= PnlRowIds::kLastRowId + PnlRowIds::kEditOffset) {
        if (code == EN_CHANGE)
            applyQuantity(id, false, false);
        else if (code == EN_KILLFOCUS)
            quantityLeft(id);
        return TRUE;
    }
    switch (id) {
    case PnlRowIds::kDisplaySettingsCommand:
        // Posted, not sent: changed options can rebuild the list, which destroys the button whose
        // click is still being handled.
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, kDisplayOptionsCommand);
        return TRUE;
    case kSettingsChangedCommand: rebuild(); return TRUE;
    case kStartAnnotatingCommand: startPlacingNote(); return TRUE;
    case kEndAnnotatingCommand: endPlacingNote(); return TRUE;
    default: break;
    }
    return GuiControl::OnCommand(wParam, lParam);
}

BOOL PnlWnd::PreTranslateMessage(MSG* msg)
{
    // Enter confirms a quantity without leaving the edit. It is taken here, before dispatch, and
    // not passed on.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        HWND focus = ::GetFocus();
        if (focus && ::GetParent(focus) == m_hWnd) {
            int id = ::GetDlgCtrlID(focus);
            if (id >= PnlRowIds::kFirstRowId + PnlRowIds::kEditOffset &&
                id <= PnlRowIds::kLastRowId + PnlRowIds::kEditOffset) {
                applyQuantity(id, true, true);
                return TRUE;
            }
        }
    }
    return GuiControl::PreTranslateMessage(msg);
}

std::string PnlWnd::debugText()
{
    std::string out = "\r\nISO Text String:\r\n----------------\r\n" + text_ +
                      "\r\n\r\nCommand String:\r\n---------------\r\n";
    // Without a layout, as after a failed parse, only the raw text is given.
    if (!layout_)
        return out;
    CommandStringCursor cursor(*layout_);
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        const CommandStringItem* item = cursor.item();
        switch (cursor.kind()) {
        case XItem: out += "X\t" + std::to_string(cursor.value()); break;
        case LineItem: out += "Y\t" + std::to_string(cursor.value()); break;
        case FontItem: out += "Font\t" + std::to_string(cursor.value()); break;
        case TextItem: out += "Text\t" + item->text(); break;
        case MetalinkItem: out += "[metalink ignored]"; break;
        case FigureItem:
            out += "Figure\t" + std::to_string(item->figure() ? item->figure()->number : 0);
            break;
        default: out += "Unknown"; break;
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace kez
