// The table page in a running Kez over a small data base: the grid's fields and records, the
// asterisks of noted cells, the fixed columns, the notes box and its scroll bar, the header's
// columns under a click, the field widths after a font change, the table printed from the
// offset an article hands over, and File > Print on the page going through the print choices.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "pages/views/TablePage.h"
#include "platform/gdi/Print.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/features/GuiView.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/ownfeatures/Features.h"
#include "shell/services/ShellCommands.h"
#include "shell/services/ShellServices.h"
#include "tests/pages/views/FontOffset.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleArticles.h"

namespace kez {
namespace {

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// "Tables": "Noted" (one heading row, one fixed column: a plain cell, a noted cell, a noted
// cell without text, cells with three and four notes) and "Loose" (two heading rows, no fixed
// columns, an absent cell, a cell naming a note the table does not hold).
class TablePageTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        writeDataBase();
        platform::PrinterInfo pdf;
        pdf.name = "Table Test PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        registerTablePage();
        view().SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    }

    void TearDown() override
    {
        platform::Robot::onModal({});
        test::stopKezApp(app_);
        shellServices() = ShellServices{};
        platform::Printers::remove("Table Test PDF");
        test::GuiTest::TearDown();
    }

    void writeDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        BlockRef root = w.reserve(1);
        TableRecordWriter noted;
        noted.cell(1, 1, 0x1000, "Part");
        noted.cell(2, 1, 0x2000, "Size", {1});
        noted.cell(3, 1, 0, "Limit");
        noted.cell(1, 2, 0, "Front");
        noted.cell(2, 2, 0, "12.5", {1});
        noted.cell(3, 2, 0, "", {2});
        noted.cell(1, 3, 0, "Rear");
        noted.cell(2, 3, 0, "10.0", {1, 2, 3});
        noted.cell(3, 3, 0, "9.0", {1, 2, 3, 4});
        noted.note(1, {"Measured cold."});
        noted.note(2, {"Replace in pairs."});
        noted.note(3, {"Check the drum."});
        noted.note(4, {"Torque by hand."});
        TableRecordWriter loose;
        loose.cell(1, 1, 0, "Upper");
        loose.cell(1, 2, 0, "Lower");
        loose.cell(2, 2, 0, "Right");
        loose.cell(1, 3, 0, "LOOSECELL");
        loose.cell(2, 3, 0, "Lost", {5});
        notedTable_ = addTableRecord(w, addTableData(w, "Noted", noted.tableData(1, 2)));
        BlockRef looseTable = addTableRecord(w, addTableData(w, "Loose", loose.tableData(2, 1)));
        // A heading over the whole table standing in the first column, the others empty.
        TableRecordWriter wide;
        wide.cell(1, 1, 0x0C02, "BRAKE LINING SPECIFICATIONS");
        wide.cell(1, 2, 0, "Lining");
        wide.cell(2, 2, 0, "New");
        wide.cell(3, 2, 0, "Limit");
        wide.cell(1, 3, 0, "Pads");
        wide.cell(2, 3, 0, "10.0");
        wide.cell(3, 3, 0, "2.0");
        BlockRef wideTable = addTableRecord(w, addTableData(w, "Wide", wide.tableData(2, 1)));
        BlockRef tables =
            addToc(w, "Tables", w.childListForAll({notedTable_, looseTable, wideTable}));
        w.set(root, tocRecord(w.nextId(), "Manual", w.childListForAll({tables})));
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
        header.roots = {{0, root}};
        w.setHeader(header);
        dir_.write("table.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("table.adb"));
        db_->setCarId(1);
        notedOffset_ = w.offsetOf(notedTable_);
        contentsOffset_ = w.offsetOf(tables);
    }

    // "Noted", "Loose" or "Wide", by their order in "Tables".
    DbNode table(const std::string& name)
    {
        DbNode n = db_->rootNode(0).firstChild().firstChild();
        for (const char* next : {"Loose", "Wide"})
            if (name != "Noted" && !n.empty()) {
                n = n.sibling(0);
                if (name == next)
                    break;
            }
        return n;
    }

    GuiView& view() { return *app_->panes().currentView(); }

    TableWindow& show(const std::string& name)
    {
        // As the feature shows it: in the second pane, which takes the whole frame.
        page_ = dynamic_cast<TablePage*>(feature_.showPage(kTablePageType));
        EXPECT_NE(page_, nullptr);
        page_->setNode(table(name));
        EXPECT_NE(page_->window(), nullptr);
        return *page_->window();
    }

    std::string cellText(TableGrid& grid, int field, int record)
    {
        char buffer[64] = {};
        grid.getCellText(field, record, buffer, sizeof buffer);
        return buffer;
    }

    std::string notesText(TableWindow& window)
    {
        CString text;
        window.notes().GetWindowText(text);
        return std::string(text);
    }

    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    std::unique_ptr<TestApp> app_;
    DnRFeature feature_;
    TablePage* page_ = nullptr;
    sample::BlockRef notedTable_ = 0;
    std::int32_t notedOffset_ = 0;
    std::int32_t contentsOffset_ = 0;  // a contents record, no table
};

TEST_F(TablePageTest, DataRowsBecomeRecordsAndNotedCellsShowAnAsterisk)
{
    TableWindow& window = show("Noted");
    ASSERT_NE(window.m_hWnd, nullptr);
    TableGrid& grid = window.grid();
    ASSERT_NE(grid.m_hWnd, nullptr);
    // Heading row 0 alone: the grid's first record is row 1.
    EXPECT_EQ(grid.message1341(), 2);
    struct Case {
        int field, record;
        const char* text;
    };
    for (Case c : {Case{0, 0, "Front"}, Case{1, 0, "12.5*"}, Case{2, 0, "*"}, Case{0, 1, "Rear"},
                   Case{1, 1, "10.0*"}, Case{2, 1, "9.0*"}})
        EXPECT_EQ(cellText(grid, c.field, c.record), c.text) << c.field << "," << c.record;
    EXPECT_EQ(grid.totalWidth(), grid.columnWidths()[0] + grid.columnWidths()[1] +
                                     grid.columnWidths()[2]);
    RECT header = window.headerRect();
    int h = window.lineHeight();
    EXPECT_EQ(header.bottom - header.top, h + 4);
    EXPECT_EQ(window.gridRect().top, header.bottom);
    EXPECT_EQ(window.notesRect().bottom - window.notesRect().top, 4 * h + 16);
    EXPECT_EQ(page_->helpId(), 2007);
}

TEST_F(TablePageTest, TheNotesBoxShowsTheChosenCellsNotes)
{
    TableWindow& window = show("Noted");
    ASSERT_NE(window.notes().m_hWnd, nullptr);
    EXPECT_EQ(notesText(window), TableWindow::kNoNotesText);
    struct Case {
        int row, column;
        std::string text;
        bool scrollBar;
    };
    // The data layer joins a note's lines with blanks, so each note ends in one.
    const std::string cold = "Note 1 Measured cold. \r\n", pairs = "Note 2 Replace in pairs. \r\n",
                      drum = "Note 3 Check the drum. \r\n", hand = "Note 4 Torque by hand. \r\n";
    const std::vector<Case> cases = {
        {0, 0, TableWindow::kNoNotesText, false},
        {0, 2, "NOTES:\r\n" + pairs, false},
        // Four lines fit; a fifth brings the scroll bar.
        {1, 1, "NOTES:\r\n" + cold + pairs + drum, false},
        {1, 2, "NOTES:\r\n" + cold + pairs + drum + hand, true},
        // A heading cell, as a click in the header finds it.
        {-1, 1, "NOTES:\r\n" + cold, false},
    };
    for (const Case& c : cases) {
        window.showNotes(c.row, c.column);
        EXPECT_EQ(notesText(window), c.text) << c.row << "," << c.column;
        EXPECT_EQ(hasScrollBar(window.notes().m_hWnd, SB_VERT), c.scrollBar) << c.row << "," << c.column;
    }
    window.showNotes(1, 1);
    EXPECT_TRUE(test::photograph(window.m_hWnd, dir_, "table-with-notes"));
}

TEST_F(TablePageTest, HeaderClicksFindTheColumnUnderThePointer)
{
    for (const char* name : {"Noted", "Loose"}) {
        TableWindow& window = show(name);
        const std::vector<int>& widths = window.grid().columnWidths();
        int total = window.grid().totalWidth();
        EXPECT_EQ(window.header().columnAt(1), 0) << name;
        EXPECT_EQ(window.header().columnAt(widths[0] + 1), 1) << name;
        // Right of the last column: nothing.
        EXPECT_EQ(window.header().columnAt(total + 1), -1) << name;
        page_->reset();
    }
    // Two heading rows and an absent cell: the grid starts at row 2.
    TableWindow& loose = show("Loose");
    EXPECT_EQ(loose.grid().message1341(), 1);
    EXPECT_EQ(cellText(loose.grid(), 0, 0), "LOOSECELL");
    EXPECT_EQ(loose.headerRect().bottom, 2 * (loose.lineHeight() + 4));
    // A note named by a cell of a table that holds no notes.
    loose.showNotes(0, 1);
    EXPECT_EQ(notesText(loose), "NOTES:\r\nNote 5 Note information is not available\r\n");
}

// A heading wider than its column starts at its column's left edge, its first letter whole, and
// runs on over the empty columns beside it.
TEST_F(TablePageTest, AHeadingWiderThanItsColumnStartsInItAndRunsOn)
{
    TableWindow& window = show("Wide");
    HeaderWindow& header = window.header();
    header.Invalidate();
    header.UpdateWindow();
    const int total = window.grid().totalWidth();
    const int first = window.grid().columnWidths()[0];
    // The ink of the heading's line (the header bitmap stands 2 pixels down).
    HDC dc = GetDC(header.m_hWnd);
    int left = -1, right = -1;
    for (int x = 0; x < total; ++x)
        for (int y = 4; y < window.lineHeight(); ++y)
            if (GetPixel(dc, x, y) == RGB(0, 0, 0)) {
                if (left < 0)
                    left = x;
                right = x;
            }
    ReleaseDC(header.m_hWnd, dc);
    ASSERT_GE(left, 0);
    EXPECT_GT(right - left, first);  // wider than its column: not cut at either side
    EXPECT_GT(left, 1);
    EXPECT_LE(left, 6);  // from the column's edge (x + 1), not centred anywhere
}

TEST_F(TablePageTest, AFontChangeGivesTheFieldsTheNewWidths)
{
    TableWindow& window = show("Noted");
    TableGrid& grid = window.grid();
    int before = tableDigitWidth();
    ASSERT_TRUE(test::enlargeFixedFont(*app_, 8));
    window.SendMessage(WM_COMMAND, kFontsChangedCommand, 0);
    int digit = tableDigitWidth();
    EXPECT_GT(digit, before);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(grid.columnWidths()[static_cast<size_t>(i)],
                  digit * window.table().columnWidth(i)) << i;
        EXPECT_EQ(grid.message1438(i), grid.columnWidths()[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(window.headerRect().bottom, window.lineHeight() + 4);
}

TEST_F(TablePageTest, TheTableOfAnArticlePrintsFromItsOffset)
{
    ASSERT_NE(app_->printer(), nullptr);
    page_ = dynamic_cast<TablePage*>(feature_.showPage(kTablePageType));
    ASSERT_NE(page_, nullptr);
    page_->setTableOffset(notedOffset_);
    page_->setNode(table("Loose"));
    ASSERT_NE(page_->window(), nullptr);
    EXPECT_EQ(page_->window()->grid().message1341(), 2);
    page_->printTable(app_->printer(), "Tables");
    while (app_->printer()->processQueue() == 1) {
    }
    std::string spool = dir_.file("spool");
    std::vector<std::string> documents = test::filesIn(spool);
    ASSERT_EQ(documents.size(), 1u);
    std::string text = test::run("pdftotext -layout " + test::shellQuoted(spool + "/" + documents[0]) + " -");
    for (const char* expected : {"Front", "12.5", "Rear"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// File > Print on the table page asks first, with the table's one print choice: Cancel prints
// nothing, OK prints the table.
TEST_F(TablePageTest, FilePrintOnTheTableAsksAndCancelPrintsNothing)
{
    ASSERT_NE(app_->printer(), nullptr);
    show("Noted");
    struct Shown {
        std::string caption;
        std::vector<std::string> choices;
    };
    std::vector<Shown> dialogs;
    int answer = IDCANCEL;
    platform::Robot::onModal([&](HWND box) {
        char text[256]{};
        GetWindowTextA(box, text, sizeof text);
        Shown seen{text, {}};
        for (int id = PrintAllDlg::kFirstChoice; id < PrintAllDlg::kFirstChoice + 6; ++id)
            if (HWND item = GetDlgItem(box, id); item && IsWindowVisible(item)) {
                GetWindowTextA(item, text, sizeof text);
                seen.choices.push_back(text);
            }
        dialogs.push_back(seen);
        platform::Robot::click(box, answer);
    });
    const std::string spool = dir_.file("spool");
    auto documents = [&] {
        while (app_->printer()->processQueue() == 1) {
        }
        return std::filesystem::exists(spool) ? test::filesIn(spool).size() : 0u;
    };

    app_->mainWindow()->SendMessage(WM_COMMAND, kPrintCommand);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].caption, "Print");
    EXPECT_EQ(dialogs[0].choices, std::vector<std::string>{"Print the table"});
    EXPECT_EQ(documents(), 0u);

    answer = IDOK;
    app_->mainWindow()->SendMessage(WM_COMMAND, kPrintCommand);
    EXPECT_EQ(dialogs.size(), 2u);
    ASSERT_EQ(documents(), 1u);
    std::string text = test::onlyDocumentText(spool);
    for (const char* expected : {"Front", "12.5", "Rear"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// A table that cannot be read (an article's reference to a record that holds none) reaches the
// caller as the read's error, and the pane is out of its update: it draws again, and the next
// table shows in it.
TEST_F(TablePageTest, RelayoutThrowsOnAnUnreadableTableAndThePaneStillDraws)
{
    page_ = dynamic_cast<TablePage*>(feature_.showPage(kTablePageType));
    ASSERT_NE(page_, nullptr);
    GuiView* pane = page_->view();
    ASSERT_NE(pane, nullptr);
    page_->setTableOffset(contentsOffset_);
    EXPECT_THROW(page_->setNode(table("Noted")), KezException);
    EXPECT_FALSE(pane->isUpdating());
    EXPECT_EQ(page_->window(), nullptr);

    page_->setTableOffset(0);
    page_->setNode(table("Loose"));
    EXPECT_FALSE(pane->isUpdating());
    ASSERT_NE(page_->window(), nullptr);
    EXPECT_TRUE(page_->window()->IsWindowVisible());
}

}  // namespace
}  // namespace kez
