/*
 * Shows a data base table as a read-only grid, with its headings, its rules and a box for notes
 * drawn or held in separate child windows. TablePage::setNode reads the table and puts a
 * TableWindow into the view, which computes the children's rectangles and then creates them.
 * TableGrid works out the column widths from the font's digit width, and the heading and rule
 * windows read those same widths so that their lines meet. The grid's notifications drive the
 * rest: entering a cell fills the notes box, and scrolling repaints the headings and rules. Grid
 * record 0 is the table row after the last heading row, and code passing between the two has to
 * apply that shift.
 */
#include "pages/views/TablePage.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "data/Vocabulary.h"
#include "shell/controls/WindowFont.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/owncontrols/ColorView.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ProgramSession.h"

namespace kez {

using namespace platform::grid;

namespace {

constexpr int kTablePoints = 10;
constexpr int kGridStyleBits = 0x400B;
constexpr DWORD kFieldStyle = 0x800201;
// Sets both the height of the notes box and the number of lines above which its scroll bar
// appears.
constexpr int kNotesLines = 4;

// The table's font, plain: the style current before (a page of links leaves its links' bold
// underlined style current) would dress every cell and note as a link.
WindowFont* tableFont()
{
    ProgramSession* session = programSession();
    WindowFont* fonts = session ? session->windowFont() : nullptr;
    // The selection is shared through the session, so callers measure or create the font directly
    // after this call.
    if (fonts)
        fonts->select(kTablePoints, kFixedFont, 0);
    return fonts;
}

// The line height of the table's font; a fixed guess when the program has no font table.
int tableLineHeight()
{
    WindowFont* fonts = tableFont();
    return fonts ? fonts->textHeight() : 16;
}

// The caller owns the font and must delete it; the result is null when the program has no font
// table.
HFONT createTableFont()
{
    WindowFont* fonts = tableFont();
    return fonts ? fonts->createFont() : nullptr;
}

std::int32_t formatAt(const Table& table, int row, int column)
{
    const TableCell* cell = table.cell(row, column);
    // A missing cell suppresses the rule at its right but not the one below it, since the
    // bottom-rule bit is not set.
    return cell ? cell->format() : kNoRightRule;
}

}  // namespace

int tableDigitWidth()
{
    WindowFont* fonts = tableFont();
    // Column widths are stored in characters and multiplied by this width; 8 stands in when there
    // is no font table.
    return fonts ? fonts->textWidth("0") : 8;
}

// A star marks a cell that has notes: "12.5" becomes "12.5*", and an empty cell shows a lone "*"
// so that its note can still be noticed.
std::string shownCellText(const TableCell& cell)
{
    if (cell.noteCount() == 0)
        return cell.text();
    return cell.text().empty() ? "*" : cell.formatText("%s*");
}

// ---- TableGrid ----

BEGIN_MESSAGE_MAP(TableGrid, CHGrid)
    ON_WM_CREATE()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

TableGrid::TableGrid(const Table& table)
    : widths_(static_cast<size_t>(std::max(0, table.columnCount()))), table_(table)
{
}

TableGrid::~TableGrid()
{
    // The grid gets its former font back before font_ is deleted, so that it does not go on using
    // a deleted object.
    if (m_hWnd && font_)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(previousFont_), FALSE);
    if (font_)
        DeleteObject(font_);
    DestroyWindow();
}

int TableGrid::OnCreate(CREATESTRUCTA* cs)
{
    if (CHGrid::OnCreate(cs) == -1)
        return -1;
    makeFont();
    return 0;
}

void TableGrid::makeFont()
{
    font_ = createTableFont();
    // The value returned is kept to be put back before font_ is deleted. FALSE asks for no
    // repaint; applyFont invalidates once at its end.
    if (font_)
        previousFont_ = reinterpret_cast<HGDIOBJ>(
            SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE));
}

void TableGrid::measureColumns()
{
    int digit = tableDigitWidth();
    // Starts from zero because a font change measures again. A column of 12 characters with
    // 8-pixel digits becomes 96 pixels wide.
    totalWidth_ = 0;
    for (size_t i = 0; i < widths_.size(); ++i) {
        widths_[i] = digit * table_.columnWidth(static_cast<std::int32_t>(i));
        totalWidth_ += widths_[i];
    }
}

void TableGrid::initGrid()
{
    // The fields below are created with these widths, so measuring has to come first.
    measureColumns();
    for (int width : widths_)
        addField(createField("", HGF_READONLY, width, 0, 115, 115, 0, 0, width, HGK_EDIT,
                             kFieldStyle, ""));
    // Records count from 0 while table rows start after the headings: with lastHeaderRow() 1,
    // table row 2 becomes record 0.
    int record = 0;
    for (int row = table_.lastHeaderRow() + 1; row < table_.rowCount(); ++row, ++record) {
        addRecord();
        for (int column = 0; column < table_.columnCount(); ++column) {
            const TableCell* cell = table_.cell(row, column);
            // The record exists already, so a missing cell simply stays blank.
            if (!cell)
                continue;
            // Cells with notes need a newly built text with the star; the others go in as the
            // table holds them.
            if (cell->noteCount() > 0)
                HGSetCellText(m_hWnd, column, record, shownCellText(*cell).c_str());
            else
                setCellString(column, record, cell->text().c_str());
        }
    }
    // The same count of leading columns is treated as fixed by visibleColumns and drawRules.
    message1347(table_.headerColumnCount());
    message1329(TRUE);
}

void TableGrid::applyFont()
{
    // Put back, delete, create, measure: the new widths depend on the new font, and the old font
    // may go only once the grid has let go of it.
    if (m_hWnd && font_)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(previousFont_), FALSE);
    if (font_)
        DeleteObject(font_);
    font_ = nullptr;
    makeFont();
    measureColumns();
    // The fields take the new widths, so the cells stay under the headings and the rules.
    for (size_t i = 0; i < widths_.size(); ++i)
        message1439(static_cast<int>(i), std::clamp(widths_[i], kMinFieldWidth, kMaxFieldWidth));
    Invalidate();
}

void TableGrid::OnRButtonDown(UINT flags, CPoint point) { passRightPressToParent(*this, flags, point); }

// ---- HeaderWindow ----

BEGIN_MESSAGE_MAP(HeaderWindow, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

HeaderWindow::HeaderWindow(const Table& table, TableGrid& grid, TableWindow& owner)
    : table_(table), grid_(grid), owner_(owner)
{
}

BOOL HeaderWindow::create(const RECT& rect, CWnd* parent, UINT id)
{
    return Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

// Lists the columns in the order they appear on screen: the fixed ones, then those from the grid's
// first scrolled column on. With 6 columns, 2 of them fixed and a first column of 4, the result is
// 0, 1, 4, 5. Without a grid window all columns are listed.
std::vector<int> HeaderWindow::visibleColumns()
{
    std::vector<int> columns;
    int fixed = std::min(table_.headerColumnCount(), table_.columnCount());
    for (int j = 0; j < fixed; ++j)
        columns.push_back(j);
    int first = grid_.m_hWnd ? (grid_.message1342() & 0xFFFF) : fixed;
    // The maximum keeps a fixed column from being listed twice when the grid is not scrolled.
    for (int j = std::max(first, fixed); j < table_.columnCount(); ++j)
        columns.push_back(j);
    return columns;
}

void HeaderWindow::drawCells(CDC& dc, int lineHeight)
{
    const std::vector<int>& widths = grid_.columnWidths();
    std::vector<int> columns = visibleColumns();
    int last = table_.columnCount() - 1;
    for (int i = 0; i <= table_.lastHeaderRow(); ++i) {
        int top = i * lineHeight;
        int bottom = top + lineHeight;
        int x = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            int j = columns[c];
            int w = widths[static_cast<size_t>(j)];
            const TableCell* cell = table_.cell(i, j);
            std::int32_t format = cell ? cell->format() : kNoRightRule;
            if (cell) {
                std::string text = shownCellText(*cell);
                UINT align = TA_CENTER;
                int tx = x + w / 2;
                // Right alignment wins over left, and a heading with neither is centred. A leading
                // blank in a cell with a left rule also counts as left-aligned.
                if (format & kAlignRight) {
                    align = TA_RIGHT;
                    tx = x + w - 1;
                } else if ((format & kAlignLeft) ||
                           ((format & kLeftRule) && !cell->text().empty() && cell->text()[0] == ' ')) {
                    align = TA_LEFT;
                    tx = x + 1;
                }
                // A heading wider than its column never starts left of it (the header's bitmap
                // begins at the first column): it runs on to the right, over the columns beside.
                const int textWidth =
                    dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx;
                // Finds where the text would really begin. In a 40-pixel column at x 0, a centred
                // text 60 pixels wide would start at 20 - 30 = -10, so it is drawn from x 1
                // instead.
                const int left = align == TA_RIGHT ? tx - textWidth
                                 : align == TA_CENTER ? tx - textWidth / 2
                                                      : tx;
                if (left < x + 1) {
                    align = TA_LEFT;
                    tx = x + 1;
                }
                dc.SetTextAlign(align | TA_TOP);
                dc.TextOut(tx, top, text.c_str(), static_cast<int>(text.size()));
            }
            // Upright rules stop at the bottom rule if the cell has one. Without it they run the
            // full height and meet those of the row below, so the two cells look like one.
            int ruleBottom = bottom;
            if (!(format & kNoBottomRule)) {
                dc.MoveTo(x, bottom - 2);
                dc.LineTo(x + w, bottom - 2);
                ruleBottom = bottom - 2;
            }
            // The table's last column is closed at the right whatever its format says.
            if (!(format & kNoRightRule) || j == last) {
                dc.MoveTo(x + w, top);
                dc.LineTo(x + w, ruleBottom);
            }
            // The first column gets a left rule by default, and kNoLeftRule overrides both that
            // and kLeftRule.
            if (((format & kLeftRule) || j == 0) && !(format & kNoLeftRule)) {
                dc.MoveTo(x, top);
                dc.LineTo(x, ruleBottom);
            }
            x += w;
        }
    }
}

void HeaderWindow::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    HFONT font = createTableFont();
    HGDIOBJ previous = font ? dc.SelectObject(font) : nullptr;
    dc.SetViewportOrg(0, 2);
    // The row height of line height plus 4 is also used by TableWindow::layout for the header's
    // height and by OnLButtonDown to find the row; the three must change together.
    drawCells(dc, tableLineHeight() + 4);
    dc.SetViewportOrg(0, 0);
    if (font) {
        // A font must not be deleted while it is selected into a device context.
        dc.SelectObject(previous);
        DeleteObject(font);
    }
}

// Walks the same column list as drawCells, so a press finds the column drawn at that place even
// when the grid is scrolled. A column includes its left edge but not its right; -1 means right of
// the last one.
int HeaderWindow::columnAt(int x)
{
    const std::vector<int>& widths = grid_.columnWidths();
    int left = 0;
    for (int j : visibleColumns()) {
        int w = widths[static_cast<size_t>(j)];
        if (x >= left && x < left + w)
            return j;
        left += w;
    }
    return -1;
}

void HeaderWindow::OnLButtonDown(UINT, CPoint point)
{
    int column = columnAt(point.x);
    if (column < 0)
        return;
    int row = point.y / (tableLineHeight() + 4);
    // showNotes counts from the first row below the headings, so heading rows are negative. With
    // lastHeaderRow() 1, a press on the top row passes -2, and showNotes adds 2 to reach table row
    // 0.
    owner_.showNotes(row - table_.lastHeaderRow() - 1, column);
}

void HeaderWindow::OnRButtonDown(UINT flags, CPoint point) { passRightPressToParent(*this, flags, point); }

// ---- GridWindow ----

BEGIN_MESSAGE_MAP(GridWindow, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

BOOL GridWindow::OnEraseBkgnd(CDC*) { return TRUE; }

// Draws nothing but lines, and OnEraseBkgnd paints no background, so the cells in the same area
// stay visible between them.
void GridWindow::OnPaint()
{
    CPaintDC dc(this);
    drawRules(dc);
}

void GridWindow::drawRules(CDC& dc)
{
    TableGrid& grid = owner_.grid();
    const Table& table = owner_.table();
    if (!grid.m_hWnd)
        return;
    CRect client;
    grid.GetClientRect(&client);
    // Used as a divisor below, so it must not be zero.
    int rowHeight = std::max(1, grid.message1338());
    int n = grid.message1341();
    // When the records do not all fit, the count is rounded up so that a partly visible row gets
    // its rules too: a height of 105 with rows of 20 gives 6. It is capped at the table's row
    // count.
    if (n * rowHeight > client.Height())
        n = std::min((client.Height() + rowHeight - 1) / rowHeight, table.rowCount());
    const std::vector<int>& widths = grid.columnWidths();
    std::vector<int> columns;
    int fixed = std::min(table.headerColumnCount(), table.columnCount());
    for (int j = 0; j < fixed; ++j)
        columns.push_back(j);
    // Must choose the same columns as HeaderWindow::visibleColumns, or the rules would not line up
    // with those of the headings.
    for (int j = std::max(grid.message1342() & 0xFFFF, fixed); j < table.columnCount(); ++j)
        columns.push_back(j);
    // Horizontal rules end with the last column when the columns are narrower than the window.
    int visibleWidth = 0;
    for (int j : columns)
        visibleWidth += widths[static_cast<size_t>(j)];
    int last = table.columnCount() - 1;
    int first = grid.message1344();
    int top = 0;
    for (int record = first; record < first + n; ++record, top += rowHeight) {
        // Turns the grid's record into a table row by stepping over the headings.
        int row = table.lastHeaderRow() + 1 + record;
        if (row >= table.rowCount())
            break;
        int y = top + rowHeight - 2;
        // The first column's format alone decides on the bottom rule of the whole row, unlike in
        // the headings, where each cell has its own.
        if (!(formatAt(table, row, 0) & kNoBottomRule) && y < client.Height()) {
            dc.MoveTo(0, y);
            dc.LineTo(std::min(static_cast<int>(client.Width()), visibleWidth), y);
        }
        int x = 0;
        for (int j : columns) {
            x += widths[static_cast<size_t>(j)];
            // Columns run left to right, so once one ends beyond the window the rest do too.
            if (x > client.Width())
                break;
            if ((formatAt(table, row, j) & kNoRightRule) && j != last)
                continue;
            dc.MoveTo(x, top);
            dc.LineTo(x, top + rowHeight);
        }
    }
}

void GridWindow::OnRButtonDown(UINT flags, CPoint point) { passRightPressToParent(*this, flags, point); }

// ---- NoteEdit ----

BEGIN_MESSAGE_MAP(NoteEdit, CEdit)
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void NoteEdit::OnRButtonDown(UINT flags, CPoint point) { passRightPressToParent(*this, flags, point); }

// ---- TableWindow ----

BEGIN_MESSAGE_MAP(TableWindow, GuiControl)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_CONTROL(HGN_CELLENTERED, TableWindow::kGridId, OnCellChanged)
    ON_CONTROL(HGN_SCROLLED, TableWindow::kGridId, OnGridScrolled)
    ON_CONTROL(HGN_LAYOUT, TableWindow::kGridId, OnGridLayout)
    ON_COMMAND(kFontsChangedCommand, OnFontChange)
END_MESSAGE_MAP()

TableWindow::TableWindow(const RECT& rect, const Table& table)
    : GuiControl(rect, kControlId), table_(table), grid_(table), header_(table, grid_, *this),
      rules_(*this)
{
}

TableWindow::~TableWindow()
{
    table_.release();
    // The children are destroyed while the members they refer to still exist, and the notes font
    // is deleted after the edit box that uses it.
    if (rules_.m_hWnd)
        rules_.DestroyWindow();
    if (header_.m_hWnd)
        header_.DestroyWindow();
    if (grid_.m_hWnd)
        grid_.DestroyWindow();
    if (notes_.m_hWnd)
        notes_.DestroyWindow();
    if (notesFont_)
        DeleteObject(notesFont_);
}

int TableWindow::lineHeight() { return tableLineHeight(); }

void TableWindow::layout(CWnd* parent)
{
    if (!parent || !m_hWnd)
        return;
    CRect client;
    parent->GetClientRect(&client);
    // Kept so that OnPaint can tell when the parent has changed size.
    parentRect_ = client;
    CRect own;
    GetWindowRect(&own);
    parent->ScreenToClient(&own);
    // SWP_NOMOVE keeps the position, so the window widens from its present left edge to the
    // parent's right edge.
    SetWindowPos(nullptr, own.left, own.top, client.right - own.left, client.Height(),
                 SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER);
    int h = lineHeight();
    int headerHeight = (table_.lastHeaderRow() + 1) * (h + 4);
    CRect mine;
    GetClientRect(&mine);
    int w = mine.right;
    int b = mine.bottom;
    // With a line height of 16, one heading row and a height of 400, the headings take 0 to 20,
    // the notes 320 to 400 and the grid 20 to 316, which leaves a gap of 4 above the notes.
    headerRect_ = RECT{0, 0, w, headerHeight};
    notesRect_ = RECT{0, b - (kNotesLines * h + 16), w, b};
    gridRect_ = RECT{0, headerHeight, w, notesRect_.top - 4};
    // A content size of one pixel keeps the surrounding view from showing scroll bars; the grid
    // scrolls by itself.
    if (auto* view = dynamic_cast<CScrollView*>(parent))
        view->SetScrollSizes(MM_TEXT, CSize(1, 1));
    // The first call comes from OnCreate before any child exists, and then just the rectangles are
    // worked out.
    if (grid_.m_hWnd)
        grid_.MoveWindow(&gridRect_, TRUE);
    if (notes_.m_hWnd)
        notes_.MoveWindow(&notesRect_, TRUE);
    if (header_.m_hWnd)
        header_.MoveWindow(&headerRect_, TRUE);
    if (rules_.m_hWnd)
        rules_.MoveWindow(&gridRect_, TRUE);
    // A new width can wrap the notes differently and so change their line count.
    showNotesScrollBar();
}

void TableWindow::showNotesScrollBar()
{
    // The count includes the empty line after the last line break. A heading and two unwrapped
    // notes make 4 lines and no bar; a third note brings it up.
    if (notes_.m_hWnd)
        notes_.ShowScrollBar(SB_VERT, notes_.GetLineCount() > kNotesLines);
}

void TableWindow::setNotesFont()
{
    HFONT font = createTableFont();
    // The box takes the new font before the old one is deleted, so it is never left with a deleted
    // font.
    notes_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (notesFont_)
        DeleteObject(notesFont_);
    notesFont_ = font;
}

int TableWindow::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    // The children are created at the rectangles this call computes, so it has to come first.
    layout(GetParent());
    if (!grid_.create("Grid Caption", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | kGridStyleBits,
                      gridRect_, this, kGridId))
        return 0;
    // If a child cannot be created the window stays with those made so far, which is why the other
    // methods test m_hWnd before using one.
    if (!notes_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_MULTILINE, notesRect_,
                       this, kNotesId))
        return 0;
    setNotesFont();
    notes_.SetWindowText(kNoNotesText);
    notes_.ShowScrollBar(SB_VERT, FALSE);
    if (!header_.create(headerRect_, this, kHeaderId))
        return 0;
    rules_.Create(nullptr, "", WS_CHILD | WS_VISIBLE, gridRect_, this, kRulesId);
    return 0;
}

void TableWindow::OnPaint()
{
    CPaintDC dc(this);
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect client;
    parent->GetClientRect(&client);
    CRect own;
    GetClientRect(&own);
    dc.FillSolidRect(&own, GetSysColor(COLOR_BTNFACE));
    // The window follows its parent's size from here, when it is painted. layout stores the new
    // size, so the next paint does not lay out again.
    if (client.Width() != parentRect_.right - parentRect_.left ||
        client.Height() != parentRect_.bottom - parentRect_.top) {
        CWaitCursor wait;
        layout(parent);
    }
}

void TableWindow::showNotes(int gridRow, int column)
{
    // Heading cells come in with a negative gridRow. A missing cell is treated like one without
    // notes and shows the standard text.
    const TableCell* cell = table_.cell(table_.lastHeaderRow() + 1 + gridRow, column);
    if (rules_.m_hWnd)
        rules_.Invalidate();
    std::string text = kNoNotesText;
    if (cell && cell->noteCount() > 0) {
        text = "NOTES:\r\n";
        for (int j = 0; j < TableCell::kNoteReferences; ++j) {
            // A cell has a fixed number of note slots, and a negative number marks an unused one.
            int number = cell->noteNumber(j);
            if (number < 0)
                continue;
            std::string note;
            try {
                note = cell->noteText(j);
            } catch (const std::invalid_argument&) {
                // The cell names a note but the table holds none.
                note = TableData::kNoNoteText;
            }
            // The edit box breaks lines at a carriage return with a line feed; a bare line feed
            // would not do.
            text += "Note " + std::to_string(number) + " " + note + "\r\n";
        }
    }
    if (!notes_.m_hWnd)
        return;
    notes_.SetWindowText(text.c_str());
    showNotesScrollBar();
}

void TableWindow::OnCellChanged()
{
    DWORD cell = grid_.currentCell();
    // The record can be passed on unchanged, because record 0 is row 0 as showNotes counts.
    showNotes(cellRecord(cell), cellField(cell));
}

void TableWindow::OnGridScrolled()
{
    Invalidate();
    // The headings and rules are windows of their own and do not move with the grid's contents, so
    // they have to be drawn again for the new first row and column.
    if (header_.m_hWnd)
        header_.Invalidate();
    if (rules_.m_hWnd)
        rules_.Invalidate();
}

void TableWindow::OnGridLayout() { Invalidate(); }

void TableWindow::OnFontChange()
{
    if (!m_hWnd)
        return;
    // Layout comes first because the rectangles depend on the new line height. applyFont then
    // renews the column widths, which the headings and rules read when they are next painted.
    layout(GetParent());
    grid_.applyFont();
    if (rules_.m_hWnd)
        rules_.Invalidate();
    if (header_.m_hWnd)
        header_.Invalidate();
    if (notes_.m_hWnd)
        setNotesFont();
}

// ---- TablePage ----

TablePage::TablePage(GuiView* view, Feature* feature, FeatureCommands* navigation)
    : DbPage(view, feature, navigation, kTablePageType)
{
}

void TablePage::setNode(const DbNode& node)
{
    GuiView* v = view();
    if (v)
        v->beginUpdate();
    Table table;
    try {
        // A tableOffset_ of zero means the node's own table; any other value picks the table at
        // that offset.
        table = tableOffset_ ? node.tableAt(tableOffset_) : node.table();
    } catch (...) {
        // The pane draws again, as it was, for the error the caller shows.
        if (v)
            v->endUpdate();
        throw;
    }
    // Done after the table has been read, so a failed read leaves the page on its former node.
    DbPage::setNode(node);
    FeatureStack* features = featureStack();
    PaneViews* panes = paneViews();
    MainWindowBars* bars = mainWindowBars();
    Feature* current = features ? features->currentFeature() : nullptr;
    // The page takes the whole window and locks the pane commands just for a node's own table, and
    // not within the estimate feature, where the panes stay as they are.
    if (panes && bars && tableOffset_ == 0 && (!current || current->type() != kEstimateFeature)) {
        panes->OnMaximizeSecondPane();
        panes->setSplitterMovable(false);
        bars->enableCommand(kTilePanesCommand, FALSE);
        bars->enableCommand(kMaximizeFirstPaneCommand, FALSE);
        bars->enableCommand(kMaximizeSecondPaneCommand, FALSE);
    }
    if (!v)
        return;
    // The size is a placeholder: layout fits the window to its parent when it is created.
    window_ = new TableWindow(RECT{0, 0, 1, 1}, table);
    v->addControl(window_);
    v->addControl(new ColorView(RECT{10, 10, 100, 100}, RGB(0xC0, 0xC0, 0xC0)));
    v->endUpdate();
    focusList()->add(window_);
    focusList()->setView(v);
}

void TablePage::reset()
{
    if (GuiView* v = view()) {
        v->beginUpdate();
        // Deletes the table window with the view's other controls, so window_ is cleared below and
        // the focus list, which was given the same pointer, is reset.
        v->deleteAllControls();
    }
    if (MainWindowBars* bars = mainWindowBars())
        bars->setTitleLine(1, "");
    window_ = nullptr;
    focusList()->reset(true);
}

void registerTablePage()
{
    // Must run before a table page is asked for; the factory's integer argument is not used.
    PageFactory::instance().registerPage(
        kTablePageType,
        [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new TablePage(view, feature, navigation);
        });
}

}  // namespace kez
