// The worksheet: the estimate tab's grid driven by the robot (cell commits, buttons, adding and
// removing lines), the totals box, the row texts and title captions, the customer tab's pick
// lists, the small dialogs' checks and Kez's estimate host.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateService.h"
#include "estimates/EstimateServiceRecords.h"
#include "platform/os/ByteCodec.h"
#include "estimates/EstimateSetup.h"
#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateFiles.h"
#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "estimates/worksheet/EstimateLoadDlg.h"
#include "estimates/worksheet/EstimateTable.h"
#include "estimates/worksheet/KezEstimateHost.h"
#include "estimates/worksheet/Worksheet.h"
#include "estimates/worksheet/WorksheetDialogs.h"
#include "estimates/worksheet/WorksheetGridPage.h"
#include "platform/gui/Input.h"
#include "platform/gui/Robot.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "resources/kez/WorksheetResources.h"
#include "settings/ProfileFunctions.h"
#include "tests/estimates/EstimateStorageFixture.h"
#include "tests/platform/GuiTestSupport.h"

namespace kez {
namespace {

using platform::Robot;
using platform::grid::cellField;
using platform::grid::cellRecord;

// Builds a line that belongs to no estimate yet. The caller owns it, sets whatever else the case
// needs and then moves it in with addNode or addChild. Kinds used in these tests are 0 for a note,
// 1 for a part, 2 for labor and 3 to 5 for percentage charges.
std::unique_ptr<EstimateNode> lineOf(int kind, int taxClass, const std::string& description)
{
    auto line = std::make_unique<EstimateNode>();
    line->setDescription(description);
    line->setKind(kind);
    line->setTaxClass(taxClass);
    return line;
}

// Pure texts --------------------------------------------------------------------------------------

TEST(WorksheetTexts, CaptionNamesTheNumberOrANewEstimate)
{
    // Number 0 stands for an estimate without a number: the title passed in is then dropped for
    // "New Estimate". An empty name reads "Untitled" with or without a number.
    EXPECT_EQ(worksheetCaption("Worksheet", 0, ""), "New Estimate: Untitled");
    EXPECT_EQ(worksheetCaption("Worksheet", 0, "Smith"), "New Estimate: Smith");
    EXPECT_EQ(worksheetCaption("Worksheet", 12, "Smith"), "Worksheet # 12: Smith");
    EXPECT_EQ(worksheetCaption("Worksheet", 7, ""), "Worksheet # 7: Untitled");
}

// Formats single lines without a window. estimateRowCells gives back the texts of a row and, per
// column, whether the cell is written at all, so a cell left alone can be told from one written
// with an empty text.
TEST(WorksheetTexts, RowsShowEachKindOfLine)
{
    struct Case {
        const char* name;
        int kind, taxClass;
        const char* partNumber;
        char rate;
        int flags;
        std::vector<std::string> cells;  // columns 1 to 4, "-" not written, "?" any text
    };
    // For kind 1 the tax class picks the type text: 0 "Non-Taxable", 1 "Part", 2 "Flat Rate". A
    // part number replaces "Part" when kShowPartNumbers is set, but it does not replace "Flat
    // Rate". For labor, kLaborAsHours decides whether the hours and the rate name appear.
    const Case cases[] = {
        {"taxed part", 1, 1, "", 'A', 0, {"Part", "1", "12.50", "12.50"}},
        {"part number shown", 1, 1, "Aftermarket", 'A', kShowPartNumbers, {"Aftermarket", "1", "12.50", "12.50"}},
        {"part number hidden", 1, 1, "Aftermarket", 'A', 0, {"Part", "1", "12.50", "12.50"}},
        {"flat rate", 1, 2, "PN-1", 'A', kShowPartNumbers, {"Flat Rate", "1", "12.50", "12.50"}},
        {"non-taxable", 1, 0, "", 'A', 0, {"Non-Taxable", "1", "12.50", "12.50"}},
        {"labor in hours", 2, 2, "", 'B', kLaborAsHours, {"Rate 2", "1", "1.50", "?"}},
        {"labor as price", 2, 2, "", 'B', 0, {"-", "1", "", "?"}},
        {"percentage", 4, 1, "", 'A', 0, {"Percentage", "1", "10%", "?"}},
        {"note", 0, 0, "", 'A', kShowPartNumbers | kLaborAsHours, {"-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        auto line = lineOf(c.kind, c.taxClass, "Line");
        line->setQuantity("1");
        // Price and total go on parts alone, while quantity, hours, percentage and part number are
        // set on lines of every kind here. A row that took its price column from the wrong field
        // would therefore show up, for example "1.50" on a part.
        if (c.kind == 1) {
            line->setPrice("12.50", EstimateNode::Marking::Quiet);
            line->setTotal(Decimal::parse("12.50"));
        }
        // Rounded to hundredths, "1.5" becomes the "1.50" that the labor case expects in column 3.
        line->setHours("1.5", EstimateNode::Marking::Quiet, EstimateNode::Places::Hundredths);
        line->setPercent("10");
        line->setPartNumber(c.partNumber);
        line->setRateLetter(c.rate);
        const EstimateRowCells row = estimateRowCells(*line, c.flags);
        for (int column = 1; column <= 4; ++column) {
            // The expected texts start at index 0 for column 1, hence the shift by one. Column 0,
            // the description, is not compared.
            const std::string& expected = c.cells[static_cast<std::size_t>(column - 1)];
            // "-" checks the write flag alone. An empty expected text compares the cell's text and
            // says nothing about the flag, and "?" checks nothing.
            if (expected == "-") {
                EXPECT_FALSE(row.writes[column]) << c.name << " column " << column;
            } else if (expected != "?") {
                EXPECT_EQ(row.cells[column], expected) << c.name << " column " << column;
            }
        }
    }
}

// The limit on decimals counts digits that matter: with 2 places "12.500" passes because the third
// is a zero, while "12.345" fails. With 0 places "2.0" passes and "2.5" fails. Empty text and
// surrounding blanks are accepted; a sign, a thousands comma or letters are not.
TEST(WorksheetTexts, PlainDecimalTexts)
{
    const struct {
        const char* text;
        int decimals;
        bool plain;
    } cases[] = {
        {"12.50", 2, true}, {"12.500", 2, true}, {"12.", 2, true},   {".5", 2, true},
        {"", 2, true},      {" 7 ", 0, true},    {"2.0", 0, true},    {"12.345", 2, false},
        {"-1", 2, false},   {"1,000", 2, false}, {"2.5", 0, false},   {"abc", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlainDecimalText(c.text, c.decimals), c.plain) << '"' << c.text << '"';
}

// The second argument, 5, is the highest position. A whole number outside the range is pulled in,
// so "0" becomes 1 and "99" becomes 5, and empty text counts as 1. Positions start at 1, which
// leaves 0 free to mean that the text was refused.
TEST(WorksheetTexts, NewItemPositions)
{
    const struct {
        const char* text;
        int position;  // 0: refused
    } cases[] = {{"0", 1}, {"", 1}, {"3", 3}, {"99", 5}, {"2.0", 2}, {"2.5", 0}, {"-1", 0}, {"x", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NewItem::positionOf(c.text, 5), c.position) << '"' << c.text << '"';
}

// A pick list is one string in which a bar ends each entry, the last one included. A match must
// begin at an entry's start and end at its bar: "lem" fails at the front and "Bost" at the back,
// though both occur in the string.
TEST(WorksheetTexts, PickListEntriesStandOnlyWhole)
{
    EXPECT_TRUE(standsInList("Salem", "Boston|Salem|"));
    EXPECT_TRUE(standsInList("Boston", "Boston|Salem|"));
    EXPECT_FALSE(standsInList("lem", "Boston|Salem|"));
    EXPECT_FALSE(standsInList("Bost", "Boston|Salem|"));
    std::string list = "Boston|";
    // The entry is stored without its surrounding blanks, so the second "Lynn" counts as a
    // duplicate. A duplicate or a blank text returns false and leaves the list as it was.
    EXPECT_TRUE(appendListEntry("  Lynn ", list));
    EXPECT_FALSE(appendListEntry("Lynn", list));
    EXPECT_FALSE(appendListEntry("   ", list));
    EXPECT_EQ(list, "Boston|Lynn|");
}

// Windows ----------------------------------------------------------------------------------------

class WorksheetTest : public test::EstimateStorageFixture {
protected:
    // The screen size, the message box mode and the current estimate are shared by the whole
    // process, so they are set again before each test. The car with id 1068 is the host's current
    // vehicle, which a later test expects to find on the estimate.
    void SetUp() override
    {
        EstimateStorageFixture::SetUp();
        platform::Screen::setSize(1024, 768);
        platform::ResourceModules::setProgramPack(std::string(KEZ_WORKSHEET_PAGES));
        platform::MessageBoxes::setQuiet(true);
        host_.current = test::sampleCar(1068, "Cherokee");
        currentEstimate().discard();
    }
    void TearDown() override
    {
        // The owner window goes first and takes the worksheet's window with it as its child. The
        // EstimateWks object itself stays with wksOwner_ until the fixture is destroyed.
        owner_.reset();
        for (HWND hwnd : platform::topLevelWindows())
            DestroyWindow(hwnd);
        // Lets messages still queued by the closing windows run before the estimate they may refer
        // to is discarded.
        Robot::pump();
        currentEstimate().discard();
        platform::MessageBoxes::setQuiet(false);
        EstimateStorageFixture::TearDown();
    }

    // The worksheet's control in a window of its own, the estimate tab shown.
    void openWorksheet()
    {
        // The owner is a bare window that handles none of the worksheet's notifications. Its size
        // leaves room for the 880 by 660 control.
        owner_ = std::make_unique<CWnd>();
        ASSERT_TRUE(owner_->CreateEx(0, CWnd::RegisterClass(0, nullptr, nullptr, nullptr), "Worksheet",
                                     WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700), nullptr, 0));
        wks_ = new EstimateWks(CRect(0, 0, 880, 660));
        ASSERT_TRUE(wks_->create(owner_.get(), POINT{0, 0}));
        // From here wksOwner_ owns the control and wks_ is a plain pointer for use in the tests.
        // It dangles once wksOwner_ is reset, until openWorksheet is called again.
        wksOwner_.reset(wks_);
        Robot::pump();
    }
    WorksheetGridPage& page() { return wks_->estimatePage(); }
    EstimateTable& grid() { return page().grid(); }
    // Tests call this straight after discard(), so the call has to yield an estimate even when
    // none is open. A reference kept from before a discard() must not be used afterwards.
    Estimate& estimate() { return *currentEstimate().estimate(true); }

    // Enters text as a user would. Tab is what commits the cell, so checks and changes to the line
    // happen inside this call. After a refused commit the same cell is still current.
    void typeCell(int column, int row, const std::string& text)
    {
        grid().SetFocus();
        grid().setCurrentCell(0, column, row);
        Robot::type(text);
        Robot::key(VK_TAB);
        Robot::pump();
    }
    // F2 opens the cell's pick list and the arrow keys walk to the wanted item. One of the two
    // loops runs, depending on the side the list starts from. The guards end the walk after 20
    // keys, so a list that does not move cannot hang the test.
    void chooseItem(int row, int item)
    {
        grid().SetFocus();
        grid().setCurrentCell(0, EstimateTable::kType, row);
        Robot::key(VK_F2);
        CHGrid* list = grid().cellControl(EstimateTable::kType);
        for (int guard = 0; list->message1234() < item && guard < 20; ++guard)
            Robot::key(VK_DOWN);
        for (int guard = 0; list->message1234() > item && guard < 20; ++guard)
            Robot::key(VK_UP);
        Robot::key(VK_TAB);
        Robot::pump();
    }
    // The buffer starts zeroed, so a cell for which the grid writes nothing reads as empty text.
    std::string cell(int column, int row)
    {
        char text[256] = {};
        grid().getCellText(column, row, text, sizeof text);
        return text;
    }
    // An empty result means that nothing has been logged since the last clearLog(). Tests that
    // expect no message have to clear the log first.
    std::string lastMessage() const
    {
        const auto& log = platform::MessageBoxes::log();
        return log.empty() ? "" : log.back().text;
    }
    bool enabled(int id) { return page().button(id).IsWindowEnabled() != FALSE; }

    std::unique_ptr<CWnd> owner_;
    EstimateWks* wks_ = nullptr;
    // A worksheet whose parent window was destroyed before it has no handle left, as happens in
    // TearDown, so its window is destroyed here just when one remains. The object must be deleted
    // either way.
    struct Deleter {
        void operator()(EstimateWks* w) const
        {
            if (w->m_hWnd)
                w->DestroyWindow();
            delete w;
        }
    };
    std::unique_ptr<EstimateWks, Deleter> wksOwner_;
};

// An empty estimate still shows one row, the new-line row. Text committed in its description
// column turns it into a note and puts a fresh empty row below it.
TEST_F(WorksheetTest, TypingInTheNewLineRowAddsANoteBoundToTheVehicle)
{
    openWorksheet();
    EXPECT_EQ(grid().rowCount(), 1);
    typeCell(0, 0, "Check brakes");
    ASSERT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().message1341(), 2) << "a new empty row under the line";
    EstimateNode* line = grid().lineAt(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->description(), "Check brakes");
    EXPECT_EQ(line->kind(), 0);
    // The first line also ties the estimate to the host's current vehicle, whose id SetUp chose.
    EXPECT_EQ(estimate().info().carId(), 1068);
    EXPECT_FALSE(page().editRefused());

    // Typing a quantity into the new-line row makes no line.
    typeCell(2, 1, "3");
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(cell(2, 1), "");
}

TEST_F(WorksheetTest, CellCommitsSetTheLineOrRefuse)
{
    // The rates are read from the settings when fromSettings is called, so the settings have to be
    // written before it. Rate 2 is the one that letter B selects.
    writeProfileString("Estimate Rates", "Labor Rate 2", "50.00");
    writeProfileString(EstimateSetup::kSection, "Labor Total Type", "1");
    estimate().rates().assign(EstimateRateValues::fromSettings());
    openWorksheet();

    // Row 0 is the new-line row of an empty grid. Choosing a type there creates the line and moves
    // the new-line row to 1, which is why the part is chosen in row 1 next.
    chooseItem(0, kTsbSearchItem);
    EstimateNode* tsb = grid().lineAt(0);
    ASSERT_NE(tsb, nullptr);
    EXPECT_EQ(tsb->kind(), 2);
    EXPECT_EQ(tsb->description(), "Search for applicable TSB's");
    EXPECT_EQ(tsb->quantityText(), "1");
    EXPECT_EQ(tsb->hoursValue().fixedText(2), "0.50");

    chooseItem(1, kPartItem);
    EstimateNode* part = grid().lineAt(1);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->kind(), 1);
    EXPECT_EQ(part->taxClass(), 1);

    struct Commit {
        const char* name;
        int column, row;
        const char* text;
        const char* message;  // empty: accepted
        const char* shown;    // the cell afterwards
    };
    // The commits run in this order on the same part line. A refused one must leave the value
    // accepted before it: "12.345" has a third decimal that is not zero, so the quantity stays
    // "2", and "1.005" leaves the price at "10.25".
    const Commit commits[] = {
        {"quantity", 2, 1, "2", "", "2"},
        {"quantity with three places", 2, 1, "12.345", "(ERROR #3083)", "2"},
        {"price", 3, 1, "10.25", "", "10.25"},
        {"price with three places", 3, 1, "1.005", "(ERROR #3085)", "10.25"},
        {"blank description", 0, 1, " ", "(ERROR #3079)", ""},
    };
    for (const Commit& c : commits) {
        platform::MessageBoxes::clearLog();
        typeCell(c.column, c.row, c.text);
        // A refusal shows in three ways: the numbered message, the page's refused flag and the
        // current cell, which stays on the rejected entry instead of moving on with Tab.
        if (*c.message) {
            EXPECT_NE(lastMessage().find(c.message), std::string::npos) << c.name << ": " << lastMessage();
            EXPECT_TRUE(page().editRefused()) << c.name;
            EXPECT_EQ(grid().currentCell(), platform::grid::packCell(c.column, c.row)) << c.name;
            // Puts the accepted text back and leaves the cell with Escape. Otherwise the rejected
            // text would still be open and the next case would commit it again.
            grid().setCellString(c.column, c.row, c.shown);
            Robot::key(VK_ESCAPE);
        } else {
            EXPECT_TRUE(platform::MessageBoxes::log().empty()) << c.name << ": " << lastMessage();
            EXPECT_FALSE(page().editRefused()) << c.name;
            EXPECT_EQ(cell(c.column, c.row), c.shown) << c.name;
        }
    }
    // The grid's text could be right while the line is wrong, so the line's own values are checked
    // too.
    EXPECT_EQ(part->quantityText(), "2");
    EXPECT_EQ(part->priceText(), "10.25");

    // Labor shown as a price: 75 at rate B (50.00) is 1.5 hours to eight places; at a rate of
    // 0 it is refused.
    tsb->setRateLetter('B');
    platform::MessageBoxes::clearLog();
    typeCell(3, 0, "75");
    EXPECT_EQ(lastMessage(), "");
    // The typed price is divided by the rate: 75 / 50.00 = 1.5. Hours typed as a price are kept to
    // eight places rather than two, so that multiplying by the rate leads back to the price.
    EXPECT_EQ(tsb->hoursText(), "1.50000000");
    // No rate was written for letter C, so there is nothing to divide 80 by.
    tsb->setRateLetter('C');
    platform::MessageBoxes::clearLog();
    typeCell(3, 0, "80");
    EXPECT_NE(lastMessage().find("(ERROR #3087)"), std::string::npos) << lastMessage();
    EXPECT_TRUE(page().editRefused());
    // An edit still open when the tab is left is committed first; refused, it keeps the tab.
    grid().setCurrentCell(0, 2, 0);
    // No Tab follows, so the edit is still open when allowsChange() is asked. The call commits it,
    // the third decimal gets it refused, and the quantity stays "1". The hours show that the
    // refused 80 left no trace either.
    Robot::type("1.234");
    EXPECT_FALSE(page().allowsChange());
    EXPECT_EQ(tsb->quantityText(), "1");
    EXPECT_EQ(tsb->hoursText(), "1.50000000");
}

// The line is added before the flag is set, so the grid opens with row 0 for "Kept" and row 1 for
// new lines. Both ways of editing are tried: changing a line and starting a new one.
TEST_F(WorksheetTest, AReadOnlyEstimateTakesNoEdits)
{
    estimate().addNode(lineOf(0, 0, "Kept"));
    estimate().info().setReadOnly(true);
    openWorksheet();
    EXPECT_FALSE(enabled(IDC_ESTIMATE_SAVE));
    EXPECT_FALSE(enabled(IDC_ESTIMATE_ADD));
    typeCell(0, 0, "Changed");
    EXPECT_EQ(grid().lineAt(0)->description(), "Kept");
    // The typed text must also be gone from the cell, or the grid would show something the
    // estimate does not hold.
    EXPECT_EQ(cell(0, 0), "Kept");
    EXPECT_EQ(grid().currentCell(), platform::grid::packCell(0, 0));
    typeCell(0, 1, "New line");
    EXPECT_EQ(grid().rowCount(), 2) << "no line added";
}

// The steps build on one another and cannot be reordered: a line is typed, the cursor leaves it,
// the estimate is saved, and a hand-over then opens on the saved estimate. The three flags are the
// expected states of Save, Clear and Remove after each step.
TEST_F(WorksheetTest, ButtonsFollowTheEstimate)
{
    openWorksheet();
    struct Step {
        const char* name;
        std::function<void()> action;
        bool save, clear, remove;
    };
    // Tab moves the cursor on after typing, so it is set back to the line: Remove is enabled with
    // the cursor on a line, not on the new-line row. Saving needs a name, which the scripted
    // answer "Smith" supplies. An open hand-over enables the save button although nothing has
    // changed since saving.
    const Step steps[] = {
        {"new", [] {}, false, false, false},
        {"a line", [&] { typeCell(0, 0, "Oil change"); grid().setCurrentCell(0, 0, 0); Robot::pump(); },
         true, true, true},
        {"on the new-line row", [&] { grid().setCurrentCell(0, 0, 1); Robot::pump(); }, true, true, false},
        {"saved", [&] { dialogs_.names = {"Smith"}; page().OnSave(); }, false, true, false},
        {"hand-over pending", [&] { estimateServiceState().handOverOpen = true; page().refreshSaveButton(); },
         true, true, false},
    };
    for (const Step& step : steps) {
        step.action();
        page().updateButtons();
        EXPECT_EQ(enabled(IDC_ESTIMATE_SAVE), step.save) << step.name;
        EXPECT_EQ(enabled(IDC_ESTIMATE_CLEAR), step.clear) << step.name;
        EXPECT_EQ(enabled(IDC_ESTIMATE_REMOVE), step.remove) << step.name;
    }
    // During a hand-over the same button carries another caption, because pressing it sends the
    // estimate instead of saving it.
    CString caption;
    page().button(IDC_ESTIMATE_SAVE).GetWindowText(caption);
    EXPECT_EQ(caption.str(), "&Send...");
    // The service state outlives the fixture, so an open hand-over would carry over into later
    // tests.
    estimateServiceState().handOverOpen = false;
}

// "Brakes" is a heading whose one child is "Pads". The grid shows "Pads", "Note" and the new-line
// row, which makes three.
TEST_F(WorksheetTest, RemovingTheLastLineOfAGroupRemovesTheGroup)
{
    auto group = lineOf(0, 0, "Brakes");
    group->setHeading(1);
    group->addChild(lineOf(1, 1, "Pads"));
    estimate().addNode(std::move(group));
    estimate().addNode(lineOf(0, 0, "Note"));
    openWorksheet();
    ASSERT_EQ(grid().rowCount(), 3) << "the group line with a child is not shown";
    grid().setCurrentCell(0, 0, 0);
    // The Yes has to be scripted before the call, since the confirmation is asked inside
    // OnRemoveItem.
    platform::MessageBoxes::script({IDYES});
    page().OnRemoveItem();
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(grid().lineAt(0)->description(), "Note");
    // Without its child the heading goes too. If it stayed, the root would still have two
    // children.
    EXPECT_EQ(estimate().root().childCount(), 1);
}

// A line that is the only child of a group stands for the whole group here. Adding above it must
// put the new line beside the group, not inside it.
TEST_F(WorksheetTest, AddPlacesTheLineAboveTheChosenRowsTopSingleChildGroup)
{
    auto group = lineOf(0, 0, "Brakes");
    group->setHeading(1);
    group->addChild(lineOf(1, 1, "Pads"));
    estimate().addNode(lineOf(0, 0, "First"));
    estimate().addNode(std::move(group));
    openWorksheet();
    // The rows are "First", "Pads" and the new-line row; the heading "Brakes" has a child and is
    // not shown.
    ASSERT_EQ(grid().rowCount(), 3);
    // Row 1 shows "Pads", alone in "Brakes": the new line goes before the group.
    grid().setCurrentCell(0, 0, 0);
    // OnAddItem does not return until its dialog is closed, so the handler that works the dialog
    // must be in place beforehand. Positions in the dialog count from 1: "2" means grid row 1,
    // "Pads".
    Robot::onModal([](HWND dialog) {
        Robot::typeInto(dialog, IDC_NEW_ITEM_POSITION, "2");
        Robot::click(dialog, IDOK);
    });
    page().OnAddItem();
    Robot::onModal({});
    // Had the line been put inside "Brakes", the root would still have two children.
    ASSERT_EQ(estimate().root().childCount(), 3);
    EXPECT_EQ(estimate().root().child(0)->description(), "First");
    EXPECT_EQ(estimate().root().child(1)->description(), "");
    EXPECT_EQ(estimate().root().child(2)->description(), "Brakes");
}

// The taxes are given as settings first and copied into the estimate's rates afterwards, as the
// rates do not follow later changes made to the settings by this test.
TEST_F(WorksheetTest, TotalsBoxAddsTheServiceTaxToTheTaxExactly)
{
    writeProfileString("Estimate Rates", "Parts Tax", "6.25");
    writeProfileString("Estimate Rates", "Service Tax", "1.5");
    estimate().rates().assign(EstimateRateValues::fromSettings());
    auto part = lineOf(1, 1, "Pads");
    part->setQuantity("1");
    part->setPrice("33.33", EstimateNode::Marking::Quiet);
    estimate().addNode(std::move(part));
    estimate().totals().compute();
    const std::vector<EstimateTotalRow> rows = estimateTotalRows(estimate());
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_STREQ(rows[7].label, "Tax:  ");
    // The two amounts are added as Decimal values and turned into two places once. Cutting each to
    // cents before adding could give a sum that is a cent off.
    const Decimal expected = estimate().totals().value(EstimateTotals::TaxTotal) +
                             estimate().totals().value(EstimateTotals::ServiceTaxSum);
    EXPECT_EQ(rows[7].value, expected.fixedText(2));
    EXPECT_EQ(rows[1].value, "33.33");
    // Each label ends in two blanks, which keep it apart from the value beside it.
    for (const EstimateTotalRow& row : rows)
        EXPECT_EQ(std::string(row.label).substr(std::string(row.label).size() - 2), "  ");

    // An empty estimate: all nine are 0.00, and the grid shows the new-line row only.
    currentEstimate().discard();
    for (const EstimateTotalRow& row : estimateTotalRows(estimate()))
        EXPECT_EQ(row.value, "0.00") << row.label;
}

// Drives the pick-list functions directly on a combo box of its own. Two copies of the list are
// followed: the stored string and the box's entries. They may differ until Enter is pressed.
TEST_F(WorksheetTest, PickListsAreKeptByChoosingTypingAndEnter)
{
    openWorksheet();
    CComboBox box;
    ASSERT_TRUE(box.Create(CBS_DROPDOWN | WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 100), owner_.get(), 77));
    struct Case {
        const char* name;
        int choose;           // -1: none
        const char* typed;    // null: not typed
        bool enter;
        const char* list;
        std::vector<std::string> entries;
    };
    // In the first case choosing "Salem" and typing over it cuts the string to "Boston|", and
    // Enter appends "Lynn". Without Enter the string has already lost "Salem" while the box still
    // lists it. With nothing chosen, no entry is dropped, and a text already in the list is not
    // added twice.
    const Case cases[] = {
        {"Salem typed over with Lynn", 1, "Lynn", true, "Boston|Lynn|", {"Boston", "Lynn"}},
        {"Salem deleted", 1, "", true, "Boston|", {"Boston"}},
        {"typed over, no Enter", 1, "Lynn", false, "Boston|", {"Boston", "Salem"}},
        {"a new entry", -1, "Lynn", true, "Boston|Salem|Lynn|", {"Boston", "Salem", "Lynn"}},
        {"an entry already there", -1, "Boston", true, "Boston|Salem|", {"Boston", "Salem"}},
    };
    for (const Case& c : cases) {
        std::string list = "Boston|Salem|";
        std::string entry;
        fillComboFromList(box, list);
        // -1 means that no entry is chosen. The selection and the remembered text belong together
        // and are set together, as the later calls use both to know which entry was edited.
        int selection = -1;
        if (c.choose >= 0) {
            box.SetCurSel(c.choose);
            selection = c.choose;
            copySelectedComboText(box, entry);
        }
        if (c.typed) {
            box.SetWindowText(c.typed);
            // The box's parent is a bare window that does not react to edits, so the step that
            // follows a change of text is called by hand.
            dropEditedListEntry(box, entry, list, selection);
        }
        if (c.enter)
            commitComboListEntry(box, entry, list, selection);
        EXPECT_EQ(list, c.list) << c.name;
        std::vector<std::string> entries;
        for (int i = 0; i < box.GetCount(); ++i) {
            CString text;
            box.GetLBText(i, text);
            entries.push_back(text.str());
        }
        EXPECT_EQ(entries, c.entries) << c.name;
        // Enter leaves the edit field empty, ready for the next entry, even when the text was a
        // duplicate.
        if (c.enter) {
            CString shown;
            box.GetWindowText(shown);
            EXPECT_EQ(shown.str(), "") << c.name;
        }
    }
}

// The fields reach the estimate through allowsChange(), which is called before leaving the tab.
// The estimate is therefore read after that call.
TEST_F(WorksheetTest, CustomerTabStoresItsFieldsOnLeaving)
{
    writeProfileString(EstimateSetup::kSection, "Cities", "Boston|Salem|");
    openWorksheet();
    wks_->tabs().selectPage(EstimateWks::CustomerTab);
    Robot::pump();
    EstimateCustomerDlg& customer = wks_->customerPage();
    ASSERT_TRUE(customer.m_hWnd);
    Robot::typeInto(customer.m_hWnd, IDC_CUSTOMER_NAME, "Ann Smith");
    customer.SetDlgItemText(IDC_CUSTOMER_STATE, "ma");
    customer.SetDlgItemText(IDC_CUSTOMER_CITY, "Salem");
    Robot::setCheck(customer.m_hWnd, IDC_CUSTOMER_TAX_EXEMPT, true);
    // The rate box counts from 0, so item 1 is rate B.
    Robot::chooseComboItem(customer.m_hWnd, IDC_CUSTOMER_LABOR_RATE, 1);
    EXPECT_TRUE(customer.allowsChange());
    const EstimateInfo& info = estimate().info();
    EXPECT_EQ(info.customerName(), "Ann Smith");
    // The state was entered as "ma" and is stored in capitals.
    EXPECT_EQ(info.state(), "MA");
    EXPECT_EQ(info.city(), "Salem");
    // The box says tax exempt while the estimate stores taxable, so a set check must arrive as
    // false.
    EXPECT_FALSE(info.isTaxable());
    EXPECT_EQ(info.rateLetter(), 'B');
}

// The selected page's template id doubles as its help number, which is why templateId() is
// compared with it. Of the three tabs, the estimate tab alone can print.
TEST_F(WorksheetTest, HelpAndPrintFollowTheSelectedTab)
{
    openWorksheet();
    struct Case {
        int tab;
        UINT help;
        bool print;
    } cases[] = {{EstimateWks::EstimateTab, 4450, true}, {EstimateWks::CustomerTab, 4210, false},
                 {EstimateWks::SetupTab, 4610, false}};
    for (const Case& c : cases) {
        wks_->tabs().selectPage(c.tab);
        TabPage* selected = wks_->selectedPage();
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->templateId(), c.help) << c.tab;
        EXPECT_EQ(selected->canPrint(), c.print) << c.tab;
    }
}

// The order inside OnSave matters: the state is set, the advise is posted while the hand-over is
// still open, and the hand-over fields are cleared last. Clearing them earlier would leave the
// receiver of the advise without an open hand-over to answer from.
TEST_F(WorksheetTest, SendSetsTheStatePostsTheAdviseThenEndsTheHandOver)
{
    EstimateServiceState& state = estimateServiceState();
    state.handOverOpen = true;
    state.handOverPending = true;
    state.storedRequestId = 8;
    bool openWhilePosting = false;
    // Starts at -1 so that the expected 0 can come from nowhere but the callback. If the advise
    // were not posted, both values would keep their starting contents and fail.
    std::int32_t stateWhilePosting = -1;
    // What holds during the posting has to be recorded in the callback, because OnSave has changed
    // the state again by the time it returns.
    state.postAdvise = [&] {
        openWhilePosting = state.handOverOpen;
        stateWhilePosting = state.state;
    };
    estimate().addNode(lineOf(0, 0, "Brakes"));
    openWorksheet();
    page().refreshSaveButton();
    page().OnSave();
    EXPECT_TRUE(openWhilePosting) << "the answer is built from the open hand-over";
    EXPECT_EQ(stateWhilePosting, 0);
    // Sending clears the open and pending flags and the request id together, and the button goes
    // back to its Save caption.
    EXPECT_FALSE(state.handOverOpen);
    EXPECT_FALSE(state.handOverPending);
    EXPECT_EQ(state.storedRequestId, 0);
    CString caption;
    page().button(IDC_ESTIMATE_SAVE).GetWindowText(caption);
    EXPECT_EQ(caption.str(), "&Save...");
    // Resets the shared state for later tests and drops the callback, which refers to local
    // variables of this test.
    state = EstimateServiceState{};
}

// The layouts are fixed by offset. The block is 12 texts of 256 bytes, a 4-byte number at 3072 and
// a last text at 3076: 3076 + 256 = 3332. The record puts 4 bytes in front, so its number is at
// 3076, followed by two floats and a text at 3088: 3088 + 256 = 3344.
TEST_F(WorksheetTest, CustomerRecordsAreLaidOutByteForByte)
{
    writeProfileString("Estimate Rates", "Labor Rate 2", "72.5");
    writeProfileString("Estimate Rates", "Parts Tax", "6.25");
    writeProfileString("Estimate Rates", "Labor Tax", "5");
    estimate().rates().assign(EstimateRateValues::fromSettings());
    EstimateInfo& info = estimate().info();
    info.setCustomerName("Ann Smith");
    info.setCity("Salem");
    info.setState("MA");
    info.setServiceTech("Luis");
    info.setRateLetter('B');
    info.setTaxable(false);

    // The expected bytes, written independently: texts at 256-byte steps, then the numbers.
    std::vector<unsigned char> block(3332, 0), record(3344, 0);
    // Copies the characters without a terminator. The vectors start as zeros, so the rest of each
    // text field is expected to be zero.
    auto text = [](std::vector<unsigned char>& bytes, std::size_t at, const std::string& t) {
        std::copy(t.begin(), t.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    };
    for (auto* bytes : {&block, &record}) {
        // The record's texts start 4 bytes later, behind its two 16-bit header numbers.
        const std::size_t base = bytes == &block ? 0 : 4;
        text(*bytes, base + 0 * 256, "Ann Smith");
        text(*bytes, base + 2 * 256, "Salem");
        text(*bytes, base + 3 * 256, "MA");
        text(*bytes, base + 11 * 256, "Luis");
    }
    platform::putLE32(&block[3072], 0);
    // Both structures end with the rate the estimate's letter selects, written as text with two
    // places: letter B gives 72.5 as "72.50".
    text(block, 3076, "72.50");
    platform::putLE16(&record[0], 2);
    // The second header number is the record's own size, so it has to change along with the
    // layout.
    platform::putLE16(&record[2], 3344);
    platform::putLE32(&record[3076], 0);
    const float partsTax = 6.25f, laborTax = 5.0f;
    // Copied byte by byte because the offsets lie in a plain byte vector. 6.25 and 5 are exact as
    // floats, so the comparison does not depend on rounding.
    std::memcpy(&record[3080], &partsTax, 4);
    std::memcpy(&record[3084], &laborTax, 4);
    text(record, 3088, "72.50");

    // Start from garbage: every byte must be written.
    EstimateCustomerBlock filledBlock;
    EstimateCustomerRecord filledRecord;
    // The fill value differs from zero, so unwritten padding after a short text would show up as a
    // difference.
    std::memset(&filledBlock, 0x5A, sizeof filledBlock);
    std::memset(&filledRecord, 0x5A, sizeof filledRecord);
    fillCustomerBlock(estimate(), filledBlock);
    fillCustomerRecord(estimate(), filledRecord);
    const auto* blockBytes = reinterpret_cast<const unsigned char*>(&filledBlock);
    const auto* recordBytes = reinterpret_cast<const unsigned char*>(&filledRecord);
    // The vectors are built from the structures' sizeof, so a structure of the wrong size fails
    // here too.
    EXPECT_EQ(std::vector<unsigned char>(blockBytes, blockBytes + sizeof filledBlock), block);
    EXPECT_EQ(std::vector<unsigned char>(recordBytes, recordBytes + sizeof filledRecord), record);
}

// edit() changes the line when its dialog ends with OK and leaves it alone after Cancel. The cases
// with a message have OK refused, so the dialog has to be cancelled and the kind must stay what it
// was.
TEST_F(WorksheetTest, PercentageChargeDialogOpensOnTheLineAndChecksItsAmounts)
{
    openWorksheet();
    struct Case {
        const char* name;
        int kind;
        const char* minimum;
        const char* maximum;
        INT_PTR result;
        const char* message;  // empty: none
        int kindAfter;
    };
    // A maximum of "0" is an amount like any other and not "no limit", so a minimum of 5.00 lies
    // above it and is refused. "1.005" fails for its third decimal, before a charge is made of it.
    const Case cases[] = {
        {"a note becomes a sub-total charge", 0, "0.00", "9.00", IDOK, "", 5},
        {"a parts charge stays one", 3, "1.00", "9.00", IDOK, "", 3},
        {"no open maximum", 5, "5.00", "0", IDCANCEL, "below the minimum", 5},
        {"a minimum with three places", 4, "1.005", "9.00", IDCANCEL, "(ERROR #3105)", 4},
    };
    for (const Case& c : cases) {
        auto line = lineOf(c.kind, 1, "Shop supplies");
        std::string shownOf;
        platform::MessageBoxes::clearLog();
        Robot::onModal([&](HWND dialog) {
            char text[32] = {};
            // Read before anything is typed, so the text is what the dialog opened with.
            GetDlgItemTextA(dialog, IDC_PERCENT_OF, text, sizeof text);
            shownOf = text;
            Robot::typeInto(dialog, IDC_PERCENT_VALUE, "10");
            Robot::typeInto(dialog, IDC_PERCENT_MINIMUM, c.minimum);
            Robot::typeInto(dialog, IDC_PERCENT_MAXIMUM, c.maximum);
            Robot::click(dialog, IDOK);
            // An accepted OK destroys the dialog. A refused one leaves it open, and without the
            // Cancel the modal loop would not end.
            if (IsWindow(dialog))
                Robot::click(dialog, IDCANCEL);
        });
        PercentageCharge dialog(owner_.get());
        EXPECT_EQ(dialog.edit(*line), c.result) << c.name;
        Robot::onModal({});
        // Notes and sub-total charges both open on "Sub Total", which is also why a note comes out
        // as kind 5.
        if (c.kind == 0 || c.kind == 5) {
            EXPECT_EQ(shownOf, "Sub Total") << c.name;
        }
        EXPECT_EQ(line->kind(), c.kindAfter) << c.name;
        if (*c.message) {
            EXPECT_NE(lastMessage().find(c.message), std::string::npos) << c.name << ": " << lastMessage();
        } else {
            EXPECT_EQ(lastMessage(), "") << c.name;
        }
    }
}

// Entry is refused in two cases: the NoEWS setting is on, even with a line present, or a hand-over
// has given a vehicle while the estimate is still empty. One line, or a hand-over without a
// vehicle, lets it open.
TEST_F(WorksheetTest, TheWorksheetOpensUnlessSwitchedOffOrAnEmptyEstimateAwaitsAVehicle)
{
    struct Case {
        const char* name;
        int noEws;
        bool handOver, vehicleGiven, withLine;
        bool enters;
    };
    const Case cases[] = {
        {"plain", 0, false, false, false, true},
        {"switched off", 1, false, false, true, false},
        {"hand-over with a vehicle, empty estimate", 0, true, true, false, false},
        {"hand-over with a vehicle, a line", 0, true, true, true, true},
        {"hand-over without a vehicle", 0, true, false, false, true},
    };
    for (const Case& c : cases) {
        // A line added by the case before would otherwise count as this case's content.
        currentEstimate().discard();
        writeProfileInt("Options", "NoEWS", c.noEws);
        EstimateServiceState& state = estimateServiceState();
        state.handOverOpen = c.handOver;
        state.vehicleGiven = c.vehicleGiven;
        if (c.withLine)
            estimate().addNode(lineOf(0, 0, "Line"));
        WorksheetFeature feature;
        EXPECT_EQ(feature.canEnter(), c.enters) << c.name;
        EXPECT_TRUE(feature.canLeave()) << c.name << ": no page yet";
        state = EstimateServiceState{};
    }
}

// The dialog starts at position 2 of 4. Nine clicks up would reach 11 and stop at 4, nine down
// stop at 1. The answers 1 and 2 are the values of IDOK and IDCANCEL.
TEST_F(WorksheetTest, NewItemDialogKeepsThePositionInRange)
{
    openWorksheet();
    struct Case {
        const char* name;
        int clicks;         // spin clicks, up when positive
        const char* typed;  // null: not typed
        int answer;
        int position;
    };
    const Case cases[] = {
        {"spun past the end", 9, nullptr, 1, 4},
        {"spun below 1", -9, nullptr, 1, 1},
        {"typed", 0, "3", 1, 3},
        {"refused, then cancelled", 0, "2.5", 2, 2},
    };
    for (const Case& c : cases) {
        platform::MessageBoxes::clearLog();
        Robot::onModal([&](HWND dialog) {
            if (c.clicks)
                Robot::spin(dialog, IDC_NEW_ITEM_SPIN, c.clicks);
            if (c.typed)
                Robot::typeInto(dialog, IDC_NEW_ITEM_POSITION, c.typed);
            Robot::click(dialog, IDOK);
            if (IsWindow(dialog))
                Robot::click(dialog, IDCANCEL);
        });
        // Passed in as the starting position and written back on OK. After "2.5" is refused and
        // the dialog cancelled, it must still be 2.
        int position = 2;
        NewItem dialog(owner_.get());
        EXPECT_EQ(dialog.askPosition(position, 4), c.answer) << c.name;
        Robot::onModal({});
        EXPECT_EQ(position, c.position) << c.name;
        if (c.answer == 2) {
            EXPECT_FALSE(platform::MessageBoxes::log().empty()) << c.name << ": message 40168";
        }
    }
}

// Value 0 is "Labor Rate 1" and differs between the two sets. Value 3 is equal in both and must
// not get a row, which leaves a single one.
TEST_F(WorksheetTest, RateCompareShowsTheDifferingRatesAndEndsWithTheChosenButton)
{
    openWorksheet();
    EstimateRateValues estimateRates, defaults;
    estimateRates.setValueText(0, "65.00");
    defaults.setValueText(0, "70.00");
    estimateRates.setValueText(3, "6");
    defaults.setValueText(3, "6");
    std::vector<std::string> rows;
    // The list box exists just while the dialog is open, so its rows are copied out before the
    // button ends it.
    Robot::onModal([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_RATE_COMPARE_LIST);
        const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[128] = {};
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.push_back(text);
        }
        Robot::click(dialog, IDC_RATE_USE_DEFAULTS);
    });
    RateCompareDlg dialog(estimateRates, defaults, owner_.get());
    // The return value tells the caller which button was pressed. The dialog's test ends here,
    // without the rates being applied.
    EXPECT_EQ(dialog.DoModal(), RateCompareDialog::kUseDefaults);
    Robot::onModal({});
    EXPECT_EQ(rows, RateCompareDialog::rows(estimateRates, defaults));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("Labor Rate 1"), std::string::npos) << rows[0];
}

// The boxes need both the setting and a wide enough screen. The screen size and the setting are
// put in place before the worksheet is opened.
TEST_F(WorksheetTest, CustomerBoxesShowOnWideScreensAsTheSettingSays)
{
    struct Case {
        const char* name;
        int screenWidth;
        int setting;
        bool shown, shownAfterToggle;
    };
    const Case cases[] = {
        {"wide, on", 1024, 1, true, false},
        {"wide, off", 1024, 0, false, true},
        {"640 wide, on", 640, 1, false, false},
    };
    for (const Case& c : cases) {
        platform::Screen::setSize(c.screenWidth, 768);
        writeProfileInt(EstimateSetup::kSection, "ShowCustomerFields", c.setting);
        openWorksheet();
        EXPECT_EQ(page().showsCustomerFields(), c.shown) << c.name;
        EXPECT_EQ(page().infoBox(3).IsWindowVisible() != FALSE, c.shown) << c.name;
        page().toggleCustomerFields();
        EXPECT_EQ(page().showsCustomerFields(), c.shownAfterToggle) << c.name;
        // The toggle flips the stored setting even on the 640 screen, where the boxes stay hidden:
        // 1 becomes 0 although nothing visible changes.
        EXPECT_EQ(getProfileInt(EstimateSetup::kSection, "ShowCustomerFields", -1), c.setting ? 0 : 1)
            << c.name;
        // The control is destroyed before its parent window, so that the next case can open both
        // afresh.
        wksOwner_.reset();
        owner_.reset();
    }
}

// The estimate grid's columns 1 to 4 keep the widths their fields define, unless a heading's
// title and the frame of its band would not fit: that column is widened to show the title. The
// description column takes the rest of the page, at least 200, and each heading spans its column.
TEST_F(WorksheetTest, ColumnsKeepTheirFieldWidthsUnlessAHeadingWouldBeCut)
{
    // The setting changes a heading, "Price/Hours" against "Unit Price", and with it the width the
    // title needs, so both values are tried.
    for (int laborTotalType : {0, 1}) {
        SCOPED_TRACE("Labor Total Type " + std::to_string(laborTotalType));
        writeProfileInt(EstimateSetup::kSection, "Labor Total Type", laborTotalType);
        openWorksheet();
        const char* titles[5] = {"Description", "Part / Rate", "Qty",
                                 laborTotalType == 0 ? "Price/Hours" : "Unit Price", "Extended"};
        // The widths the fields define: a grid of the same setup that no page lays out.
        EstimateTable fields;
        // A child of the same owner with its own id. Its widths are the ones to compare with,
        // since the page's own grid may already have been widened.
        ASSERT_TRUE(fields.create("", WS_CHILD, CRect(0, 0, 400, 100), owner_.get(), 999));
        int others = 0;
        for (int column = 0; column < 5; ++column) {
            SCOPED_TRACE(titles[column]);
            CWnd* heading = page().GetDlgItem(IDC_ESTIMATE_HEADING_FIRST + column);
            ASSERT_NE(heading, nullptr);
            CRect place;
            heading->GetWindowRect(&place);
            const int width = grid().message1438(column);
            EXPECT_EQ(place.Width(), width) << "the heading spans its column";
            // Column 0 takes what the others leave, so it is checked after the loop, when their
            // sum is known.
            if (column == 0)
                continue;
            others += width;
            CClientDC dc(heading);
            // The title must be measured in the heading's own font. A fresh device context has
            // another font selected and would give a different width.
            auto font = reinterpret_cast<HGDIOBJ>(heading->SendMessage(WM_GETFONT));
            HGDIOBJ old = dc.SelectObject(font);
            const std::string text = titles[column];
            const int title = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx;
            dc.SelectObject(old);
            const int defined = fields.message1438(column);
            // The 2 pixels are the frame. With a title of 50, a defined width of 60 is kept as it
            // is, while one of 45 has to grow to at least 52.
            if (defined >= title + 2)
                EXPECT_EQ(width, defined);
            else
                EXPECT_GE(width, title + 2) << "the title is cut";
        }
        CRect client;
        page().GetClientRect(&client);
        // The rest is the page's width less the other columns, message1336(), the scroll bar and a
        // margin of 12. On a narrow page the 200 wins, and the grid is then wider than the space
        // left for it.
        EXPECT_EQ(grid().message1438(0),
                  std::max(200, client.Width() - (grid().message1336() + others +
                                                  GetSystemMetrics(SM_CXVSCROLL) + 12)));
        // The comparison grid is a local object that outlives the owner window in this pass, so
        // its window is closed while its parent still exists.
        fields.DestroyWindow();
        wksOwner_.reset();
        owner_.reset();
    }
}

// Read-only disables the input boxes but not the button that leads back to the estimate tab.
// Leaving the tab that way must not lose or blank the stored name.
TEST_F(WorksheetTest, AReadOnlyEstimatesCustomerFieldsAreDisabledButStillStored)
{
    estimate().info().setCustomerName("Kept");
    estimate().info().setReadOnly(true);
    openWorksheet();
    wks_->tabs().selectPage(EstimateWks::CustomerTab);
    EstimateCustomerDlg& customer = wks_->customerPage();
    EXPECT_FALSE(customer.GetDlgItem(IDC_CUSTOMER_NAME)->IsWindowEnabled());
    EXPECT_FALSE(customer.GetDlgItem(IDC_CUSTOMER_CITY)->IsWindowEnabled());
    EXPECT_TRUE(customer.GetDlgItem(IDC_CUSTOMER_RETURN)->IsWindowEnabled());
    Robot::click(customer.m_hWnd, IDC_CUSTOMER_RETURN);
    Robot::pump();
    EXPECT_EQ(wks_->tabs().selectedIndex(), EstimateWks::EstimateTab);
    EXPECT_EQ(estimate().info().customerName(), "Kept");
}

// A folder of 20 saved estimates: names "Estimate 00" to "Estimate 19", vehicle ids counting
// down, saved a day apart (the first the oldest), serial numbers 100 + i.
class EstimateLoadTest : public WorksheetTest {
protected:
    void SetUp() override
    {
        WorksheetTest::SetUp();
        EstimateDirectory directory(folder());
        for (int i = 0; i < 20; ++i) {
            EstimateDirectory::Update update;
            char name[32];
            std::snprintf(name, sizeof name, "Estimate %02d", i);
            update.name = name;
            // The ids run from V100 down to V81, so their order is opposite to the names and
            // numbers. Entry 7 has none, to show where an empty id is sorted.
            update.vid = i == 7 ? "" : "V" + std::to_string(100 - i);
            update.serialNumber = 100 + i;
            // Year and month, a two-digit day, then noon. The zero is added for i below 9: i = 8
            // gives day "09" and i = 9 gives "10".
            update.savedText = "202612" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "120000";
            // The directory makes up the file name and hands it to the callback, which writes the
            // file. AsGiven keeps the times set above, which the sort by date depends on.
            directory.update(update, [&](const EstimateDirectory::Update& u) {
                dir_.write("estimate/" + u.fileName, "estimate");
            }, EstimateDirectory::SaveTime::AsGiven);
        }
    }
    // The names of the list, top to bottom.
    static std::vector<std::string> names(EstimateLoadDlg& dialog)
    {
        // A list row is tab-separated columns with the name first, so the text is cut at the first
        // tab.
        std::vector<std::string> shown;
        for (int i = 0; i < dialog.list().GetCount(); ++i) {
            CString text;
            dialog.list().GetText(i, text);
            shown.push_back(text.str().substr(0, text.str().find('\t')));
        }
        return shown;
    }
};

// The listing is read four times in one dialog: as opened and after each of the three sort
// buttons. The texts are checked after the dialog has closed.
TEST_F(EstimateLoadTest, SortsNewestFirstThenAsClickedAndStoresTheSortOnChange)
{
    std::vector<std::string> bySaved, byName, byVid, byNumber;
    std::string chosen;
    Robot::onModal([&](HWND window) {
        // Gets the running dialog's C++ object from its window handle, as chooseFile() holds it
        // and the test needs its list.
        auto* dialog = static_cast<EstimateLoadDlg*>(CWnd::FromHandlePermanent(window));
        bySaved = names(*dialog);
        Robot::click(window, IDC_LOAD_BY_NAME);
        byName = names(*dialog);
        // The sort is stored at the click, not on closing: 0 for the name is there while the
        // dialog is still open. The sort by number stores 3.
        EXPECT_EQ(getProfileInt(EstimateSetup::kSection, "Default Load Sort", -1), 0);
        Robot::click(window, IDC_LOAD_BY_VID);
        byVid = names(*dialog);
        Robot::click(window, IDC_LOAD_BY_NUMBER);
        byNumber = names(*dialog);
        // Row 4 is picked in number order, so it holds serial number 104, "Estimate 04".
        Robot::chooseListItem(window, IDC_LOAD_LIST, 4);
        Robot::click(window, IDOK);
    });
    EstimateLoadDlg dialog;
    chosen = dialog.chooseFile();
    Robot::onModal({});
    ASSERT_EQ(bySaved.size(), 20u);
    EXPECT_EQ(bySaved.front(), "Estimate 19");
    EXPECT_EQ(bySaved.back(), "Estimate 00");
    EXPECT_EQ(byName.front(), "Estimate 00");
    EXPECT_EQ(byVid.front(), "Estimate 07") << "an empty vehicle id sorts first";
    // Ids are compared as text: "V100" comes before "V81" because "1" is less than "8".
    EXPECT_EQ(byVid[1], "Estimate 00") << "V100 before V81";
    EXPECT_EQ(byNumber[4], "Estimate 04");
    // chooseFile() returns a file name, so the entry is looked up in the directory to learn which
    // estimate was chosen.
    EstimateDirectory directory(folder());
    directory.load();
    const auto it = std::find_if(directory.entries().begin(), directory.entries().end(),
                                 [&](const EstimateDirEntry& e) { return e.fileName == chosen; });
    ASSERT_NE(it, directory.entries().end());
    EXPECT_EQ(it->name, "Estimate 04");
    EXPECT_EQ(getProfileInt(EstimateSetup::kSection, "Default Load Sort", -1), 3);
}

TEST_F(EstimateLoadTest, DeletingRemovesTheEstimateAndItsCompanionButNothingOutsideTheFolder)
{
    EstimateDirectory directory(folder());
    directory.load();
    const std::string first = directory.entries().front().fileName;  // "Estimate 00"
    std::string companion = first;
    // The companion has the same file name with "EST" in place of "KEZ". It is deleted along with
    // the estimate.
    companion.replace(companion.find("KEZ"), 3, "EST");
    dir_.write("estimate/" + companion, "older");
    // Lies beside the estimate folder, where the crafted entry's "../" leads.
    dir_.write("outside.KEZ", "keep");
    EstimateDirEntry crafted = directory.entries().front();
    // Sorted by name, this comes before the "Estimate" entries, so the crafted entry is row 0 and
    // "Estimate 00" is row 1.
    crafted.name = "AAA crafted";
    crafted.fileName = "../outside.KEZ";
    directory.entries().push_back(crafted);
    directory.save();

    writeProfileInt(EstimateSetup::kSection, "Default Load Sort", 0);
    platform::MessageBoxes::script({IDYES});
    Robot::onModal([&](HWND window) {
        auto* dialog = static_cast<EstimateLoadDlg*>(CWnd::FromHandlePermanent(window));
        dialog->list().SetSel(0, TRUE);  // the crafted entry
        dialog->list().SetSel(1, TRUE);  // "Estimate 00"
        // Selecting rows from code does not notify the parent, unlike a click. The notification is
        // sent by hand so that the dialog takes note of the selection.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LOAD_LIST, 1 /*LBN_SELCHANGE*/),
                            reinterpret_cast<LPARAM>(dialog->list().m_hWnd));
        Robot::click(window, IDC_LOAD_DELETE);
        // There were 21 entries, the 20 of the folder and the crafted one, and two are gone. The
        // crafted entry leaves the list although its file is kept.
        EXPECT_EQ(dialog->list().GetCount(), 19);
        Robot::click(window, IDCANCEL);
    });
    EstimateLoadDlg dialog;
    // Cancel gives an empty file name, even after a deletion.
    EXPECT_EQ(dialog.chooseFile(), "");
    Robot::onModal({});
    EXPECT_NE(lastMessage().find("2"), std::string::npos) << lastMessage();
    EXPECT_FALSE(inFolder(first));
    EXPECT_FALSE(inFolder(companion));
    EXPECT_TRUE(dir_.exists("outside.KEZ"));
    // Read again from disk to show that the deletion was saved and does not exist in the open
    // dialog alone.
    directory.load();
    EXPECT_EQ(directory.entries().size(), 19u);
}

// With 7 units per character a width of 70 holds ten characters. Seven of the long name and the
// three dots make exactly ten; "Smith" needs 35 and stays whole.
TEST(EstimateLoadTexts, LongTextsAreCutWithDots)
{
    auto measure = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    EXPECT_EQ(fitColumnText("Smith", 70, measure), "Smith");
    EXPECT_EQ(fitColumnText("A rather long estimate name", 70, measure), "A rathe...");
}

// Kez's estimate host --------------------------------------------------------------------------

TEST(KezEstimateHostTest, WithoutKezTheAnswersAreHeadlessAndTimersTick)
{
    // With no program behind it the host still answers: car id 0, no vehicle record, and a
    // broadcast that goes nowhere.
    KezEstimateHost host;
    EXPECT_EQ(host.currentCarId(), 0);
    Car car;
    EXPECT_FALSE(host.loadCurrentVehicleRecord(car));
    host.broadcast(218);  // no main window: nothing

    int ticks = 0;
    // The clock is set to manual before the timer starts, so the ticks depend on stepClock and not
    // on how fast the test runs.
    platform::Clock::setManual(1'000'000, 1'000'000'000);
    const int timer = host.startTimer(1000, [&] { ++ticks; });
    ASSERT_NE(timer, 0);
    // 3500 ms in steps of 100 pass the marks at 1000, 2000 and 3000, so a 1000 ms timer ticks
    // three times.
    Robot::stepClock(3500, 100);
    EXPECT_EQ(ticks, 3);
    host.killTimer(timer);
    // A timer still running would tick at least once more in these 2000 ms.
    Robot::stepClock(2000, 100);
    EXPECT_EQ(ticks, 3);
    // The clock is shared by the process, so it goes back to real time for later tests.
    platform::Clock::setReal();
}

}  // namespace
}  // namespace kez
