#pragma once
// The table page (page type 8): a data-base table as a grid. Its TableWindow fills the view and
// holds the heading rows (HeaderWindow, scrolled sideways with the grid), the grid of the data
// rows (TableGrid), the rule lines drawn over the grid (GridWindow) and a read-only notes box
// that shows the notes of the cell last chosen (a cell with notes shows an asterisk).

#include <cstdint>
#include <string>
#include <vector>

#include "data/Table.h"
#include "platform/framework/Controls.h"
#include "resources/kez/PageViewResources.h"
#include "shell/features/Page.h"
#include "shell/grid/CHGrid.h"
#include "shell/owncontrols/GuiControl.h"

namespace kez {

class TableWindow;

// Format-word bits of a table cell that the table window reads.
enum TableCellFormat : std::int32_t {
    kNoLeftRule = 0x0002,
    kLeftRule = 0x0400,
    kNoRightRule = 0x0800,  // also the format of an absent cell
    kAlignLeft = 0x1000,
    kAlignRight = 0x2000,
    kNoBottomRule = 0x4000,
};

// A cell's text as shown: an asterisk follows it when the cell has notes.
std::string shownCellText(const TableCell& cell);
// The width of "0" in the table's font (10 points, fixed pitch, current style); a column is as
// many of them wide as the table's column width in characters.
int tableDigitWidth();

class TableGrid : public CHGrid {
public:
    explicit TableGrid(const Table& table);
    ~TableGrid() override;

    void initGrid() override;
    // A new font after a font change; the fields and the widths follow it.
    void applyFont();

    int totalWidth() const { return totalWidth_; }
    const std::vector<int>& columnWidths() const { return widths_; }

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    void makeFont();
    void measureColumns();

    int totalWidth_ = 0;
    std::vector<int> widths_;
    Table table_;
    HFONT font_ = nullptr;
    HGDIOBJ previousFont_ = nullptr;
};

class HeaderWindow : public CWnd {
public:
    HeaderWindow(const Table& table, TableGrid& grid, TableWindow& owner);

    BOOL create(const RECT& rect, CWnd* parent, UINT id);
    // The column under x (header coordinates) as the header paints them; -1 right of the last.
    int columnAt(int x);
    // Draws the heading rows with the columns laid out from x = 0 (line height given).
    void drawCells(CDC& dc, int lineHeight);

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    // The grid's columns in paint order: the fixed ones, then those from the first visible
    // field on.
    std::vector<int> visibleColumns();

    Table table_;
    TableGrid& grid_;
    TableWindow& owner_;
};

class GridWindow : public CWnd {
public:
    explicit GridWindow(TableWindow& owner) : owner_(owner) {}
    void drawRules(CDC& dc);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    TableWindow& owner_;
};

class NoteEdit : public CEdit {
protected:
    void OnRButtonDown(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()
};

class TableWindow : public GuiControl {
public:
    static constexpr int kControlId = IDC_TABLE_WINDOW;
    static constexpr int kGridId = IDC_TABLE_GRID;
    static constexpr int kNotesId = IDC_TABLE_NOTES;
    static constexpr int kRulesId = IDC_TABLE_RULES;
    static constexpr int kHeaderId = IDC_TABLE_HEADER;
    static constexpr const char* kNoNotesText = "Click on an asterisk (*) for notes";

    TableWindow(const RECT& rect, const Table& table);
    ~TableWindow() override;

    // The notes of the cell at the grid row and column into the notes box.
    void showNotes(int gridRow, int column);
    void layout(CWnd* parent);
    // Line height of the table's font.
    int lineHeight();

    const Table& table() const { return table_; }
    TableGrid& grid() { return grid_; }
    HeaderWindow& header() { return header_; }
    GridWindow& rules() { return rules_; }
    NoteEdit& notes() { return notes_; }
    const RECT& headerRect() const { return headerRect_; }
    const RECT& gridRect() const { return gridRect_; }
    const RECT& notesRect() const { return notesRect_; }

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    void OnCellChanged();
    void OnGridScrolled();
    void OnGridLayout();
    void OnFontChange();
    DECLARE_MESSAGE_MAP()

private:
    void showNotesScrollBar();
    void setNotesFont();

    Table table_;
    NoteEdit notes_;
    TableGrid grid_;
    HeaderWindow header_;
    GridWindow rules_;
    RECT parentRect_{};
    RECT headerRect_{};
    RECT notesRect_{};
    RECT gridRect_{};
    HFONT notesFont_ = nullptr;
};

class TablePage : public DbPage {
public:
    TablePage(GuiView* view, Feature* feature, FeatureCommands* navigation);

    void setNode(const DbNode& node) override;
    void reset() override;
    int helpId() const override { return 2007; }
    // Prints the table shown (the node's own, or the one at the article's table offset) at
    // once. File > Print on the page itself goes through the print choices of DbPage::print.
    void printTable(PrinterManager* printer, const std::string& title) override;
    void setTableOffset(std::int32_t offset) override { tableOffset_ = offset; }

    std::int32_t tableOffset() const { return tableOffset_; }
    TableWindow* window() const { return window_; }

private:
    std::int32_t tableOffset_ = 0;
    TableWindow* window_ = nullptr;  // owned by the view
};

// Makes the factory build table pages.
void registerTablePage();

}  // namespace kez
