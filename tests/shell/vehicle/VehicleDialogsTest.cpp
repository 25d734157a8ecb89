// The vehicle dialogs over the sample installation's vehicle file, history and engine-analyzer
// files, driven by the robot as a user would.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/CarDb.h"
#include "data/CarHistory.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/EngineAnalyzer.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/resources/Modules.h"
#include "shell/dialogs/vehicle/DataDialogs.h"
#include "shell/dialogs/vehicle/VehicleDialogs.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/shell/vehicle/DialogRobot.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleVehicles.h"

namespace kez {
namespace {

using platform::Robot;
using test::doubleClickLine;
using test::visible;

// Opens the new-vehicle, previous-vehicles and analyzer dialogs on a generated installation and
// compares what they choose with the car ids the sample was written from. The fixture writes the
// files, then points the data folder, drive C and the vehicle chooser at them. A test hands
// Robot::onModal a handler before the call that opens a dialog; the handler picks lines through
// the list helpers and has to close the dialog, or the call would not return. When one dialog
// opens another, the same handler runs again for the second and tells them apart by their
// controls.
int findLine(HWND dialog, int list, const std::string& text)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_FINDSTRINGEXACT,
                                                static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(text.c_str())));
}

// Gives an empty string when nothing is selected, because LB_GETCURSEL then answers a negative
// value. LB_GETTEXT takes no buffer size, so the lines asked for must stay shorter than 256
// characters.
std::string selectedLine(HWND dialog, int list)
{
    auto index = SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0);
    if (index < 0)
        return {};
    char text[256] = "";
    SendDlgItemMessageA(dialog, list, LB_GETTEXT, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(text));
    return text;
}

int lineCount(HWND dialog, int list)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0));
}

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }

// Whether two colours differ by little in each channel (text edges are blended).
bool near(COLORREF a, COLORREF b)
{
    // The channels lie at bits 0, 8 and 16 and are compared one by one. Both sides become int
    // before the subtraction, as unsigned values would wrap when the second is larger. A
    // difference of 48 still counts as near: 200 and 152 match, 200 and 151 do not.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 48)
            return false;
    return true;
}

// How many pixels of a list line have about the colour (the line scrolled into view first).
int pixelsOfLine(HWND dialog, int list, int index, COLORREF colour)
{
    HWND box = GetDlgItem(dialog, list);
    // Scrolling comes first because the item rectangle is relative to the client area and depends
    // on the top line. UpdateWindow then paints at once, so that the pixels read below belong to
    // the scrolled list.
    SendMessageA(box, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    UpdateWindow(box);
    RECT r{};
    SendMessageA(box, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += near(test::clientPixel(box, x, y), colour);
    return count;
}

// A single near pixel is enough, so this tells whether a colour occurs in the line at all, not
// whether it fills the text.
bool lineShows(HWND dialog, int list, int index, COLORREF colour)
{
    return pixelsOfLine(dialog, list, index, colour) > 0;
}

// Each test gets a freshly written installation, so one that clears the history or removes a file
// does not affect the next. The chooser set in SetUp is a member of the fixture, and TearDown must
// unset it before the object goes away.
class VehicleDialogsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/TELSVGA.DLL");
        sample::writeVehicleSample(installation_);
        setDataBaseFolder(installation_.root);
        // Drive C is mapped to a folder inside the installation. The engine analyzer's file
        // vid.dat lies there, and the analyzer's line in the history dialog depends on it.
        platform::Drives::define({'C', installation_.file("drive_c"), DRIVE_FIXED, "SYSTEM", 1});
        setVehicleChooser(&chooser_);
        platform::MessageBoxes::clearLog();
        std::filesystem::create_directories(KEZ_SCREENSHOTS);
    }
    void TearDown() override
    {
        setVehicleChooser(nullptr);
        platform::Drives::remove('C');
        setDataBaseFolder("");
        test::GuiTest::TearDown();
    }

    // Answers the first vehicle matching year, model and engine; the make is not compared. Without
    // a match it gives 0, which is also the dialogs' value for no vehicle, so a misspelt name
    // could pass as a dialog that chose nothing.
    std::int32_t sampleCar(int year, const std::string& model, const std::string& engine) const
    {
        for (const auto& v : sample_.vehicles())
            if (v.year == year && v.model == model && v.engine == engine)
                return v.carId;
        return 0;
    }
    static void screenshot(HWND dialog, const std::string& name)
    {
        EXPECT_TRUE(Robot::screenshot(dialog, std::string(KEZ_SCREENSHOTS) + "/" + name));
    }
    std::string carFile() const { return installation_.file("brimolt.car"); }
    std::string historyFile() const { return installation_.file("carhist.dat"); }

    test::TempDir dir_;
    // Built from dir_, so it has to be declared after it: members are initialized in the order of
    // declaration.
    sample::SampleInstallation installation_{dir_.file("install")};
    sample::VehicleFileWriter sample_ = sample::sampleVehicleFile();
    WindowVehicleChooser chooser_;
};

TEST_F(VehicleDialogsTest, ChoosingLevelByLevelGivesTheVehicle)
{
    // One path through the four lists. The test clicks the levels below firstAutomatic and only
    // reads the others: for the 1995 Jeep, with 2, it clicks year and make and expects model and
    // engine to be selected already.
    struct Case {
        int year;
        const char* make;
        const char* model;
        const char* engine;
        int firstAutomatic;  // the first level the dialog selects by itself (4: none)
    };
    const Case cases[] = {
        {1990, "Ford", "Mustang", "5.0L V8 VIN F", 4},
        {1991, "Chevrolet", "Camaro", "3.1L V6 VIN T", 4},
        {1996, "Honda", "Civic", "1.6L L4 VIN 8", 3},   // one engine
        {1995, "Jeep", "Cherokee", "4.0L L6 VIN S", 2},  // one model, one engine
        {1980, "Chevrolet", "Malibu", "3.8L V6 VIN A", 1},  // one make in that year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        CurrentVehicle vehicle(carFile(), historyFile());
        std::vector<std::string> automatic;
        Robot::onModal([&](HWND dialog) {
            const std::string texts[] = {std::to_string(c.year), c.make, c.model, c.engine};
            for (int level = 0; level < 4; ++level) {
                // The ids of the year, make, model and engine lists follow one another in this
                // order, so adding the level to the first gives the list.
                const int list = NewCarDialog::YearList + level;
                if (level >= c.firstAutomatic)
                    automatic.push_back(selectedLine(dialog, list));
                else
                    ASSERT_TRUE(Robot::chooseListItem(dialog, list, findLine(dialog, list, texts[level])));
            }
            EXPECT_TRUE(enabled(dialog, IDOK));
            if (c.year == 1990)
                screenshot(dialog, "new-vehicle.png");
            Robot::click(dialog, IDOK);
        });
        const std::int32_t expected = sampleCar(c.year, c.model, c.engine);
        // Guards the comparison below: with 0 on both sides a dialog that chose nothing would
        // pass.
        ASSERT_NE(expected, 0);
        EXPECT_EQ(vehicle.chooseNew(), expected);
        // The year is left out as it is always clicked, so level n stands at index n - 1. A
        // firstAutomatic of 3 leaves just the engine, 1 leaves all three texts, and 4 gives an
        // empty range.
        const std::vector<std::string> texts = {c.make, c.model, c.engine};
        EXPECT_EQ(automatic, std::vector<std::string>(texts.begin() + (c.firstAutomatic - 1),
                                                      c.firstAutomatic == 4 ? texts.begin() + 3 : texts.end()));
        // Reads the history file anew, which shows that the choice was saved and not just kept in
        // memory. The latest vehicle is record 0, even after the earlier rounds have added theirs.
        EXPECT_EQ(CarHistory(historyFile()).get(0).carId, expected);
    }
}

TEST_F(VehicleDialogsTest, OpeningOnAVehicleSelectsWhatTheFileStillOffers)
{
    CarDb db(carFile());
    CarHistory history(historyFile());
    Car mustang = db.find(sampleCar(1990, "Mustang", "5.0L V8 VIN F"), true);

    // The current vehicle: every level selected, OK ready. Another year that offers the same
    // ids keeps them.
    NewCarDialog onMustang(history, db, {}, mustang, true, false);
    Robot::onModal([&](HWND dialog) {
        EXPECT_EQ(selectedLine(dialog, NewCarDialog::EngineList), "5.0L V8 VIN F");
        EXPECT_TRUE(enabled(dialog, IDOK));
        EXPECT_TRUE(enabled(dialog, NewCarDialog::ClearVehicle));
        EXPECT_FALSE(visible(dialog, NewCarDialog::CoverageButton));  // no coverage callback
        ASSERT_TRUE(Robot::chooseListItem(dialog, NewCarDialog::YearList,
                                          findLine(dialog, NewCarDialog::YearList, "1992")));
        EXPECT_EQ(selectedLine(dialog, NewCarDialog::ModelList), "Mustang");
        EXPECT_EQ(selectedLine(dialog, NewCarDialog::EngineList), "5.0L V8 VIN F");
        Robot::click(dialog, IDOK);
    });
    ASSERT_EQ(onMustang.DoModal(), IDOK);
    // Keeping the model and engine does not keep the car: the id is that of the 1992 vehicle,
    // found from the new year together with the kept selections.
    EXPECT_EQ(onMustang.chosen().carId, sampleCar(1992, "Mustang", "5.0L V8 VIN F"));
    EXPECT_EQ(onMustang.chosen().description, "1992 Ford Mustang 5.0L V8 VIN F");

    // A make the year no longer offers: the year is selected and nothing below the make list.
    Car honda = db.find(sampleCar(1995, "Accord", "2.2L L4 VIN 6"), true);
    // Id and text are changed together so that the car agrees with itself. The result is a vehicle
    // the file does not have: its year is offered, but its make is not offered for that year.
    honda.yearId = 1990;
    honda.yearText = "1990";
    // The empty lambda still counts as a coverage callback, which makes the button visible; the
    // empty braces used for the Mustang dialog hide it.
    NewCarDialog onHonda(history, db, [] {}, honda, false, false);
    Robot::onModal([&](HWND dialog) {
        EXPECT_EQ(selectedLine(dialog, NewCarDialog::YearList), "1990");
        // More than one make is needed here, since a single one would be selected automatically
        // and the lists below it would fill.
        EXPECT_GT(lineCount(dialog, NewCarDialog::MakeList), 1);
        EXPECT_EQ(selectedLine(dialog, NewCarDialog::MakeList), "");
        EXPECT_EQ(lineCount(dialog, NewCarDialog::ModelList), 0);
        EXPECT_FALSE(enabled(dialog, IDOK));
        EXPECT_TRUE(visible(dialog, NewCarDialog::CoverageButton));
        Robot::click(dialog, IDCANCEL);
    });
    EXPECT_EQ(onHonda.DoModal(), IDCANCEL);
    EXPECT_EQ(onHonda.chosen().carId, 0);
}

TEST_F(VehicleDialogsTest, EarlyYearsAreMarkedAndDecadesBold)
{
    CarDb db(carFile());
    CarHistory history(historyFile());
    NewCarDialog dialog(history, db, {}, Car{}, true, false);
    Robot::onModal([&](HWND hwnd) {
        EXPECT_FALSE(enabled(hwnd, NewCarDialog::ClearVehicle));  // no vehicle to clear
        const int y1979 = findLine(hwnd, NewCarDialog::YearList, "1979");
        const int y1990 = findLine(hwnd, NewCarDialog::YearList, "1990");
        EXPECT_TRUE(lineShows(hwnd, NewCarDialog::YearList, y1979, kMarkedText));
        EXPECT_FALSE(lineShows(hwnd, NewCarDialog::YearList, y1990, kMarkedText));
        // The decade in bold: more ink than the year after it.
        const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        // Counts pixels near the normal text colour. Both lines hold four digits, so the thicker
        // strokes of bold type should give the larger count.
        EXPECT_GT(pixelsOfLine(hwnd, NewCarDialog::YearList, y1990, ink),
                  pixelsOfLine(hwnd, NewCarDialog::YearList, y1990 - 1, ink));
        ASSERT_TRUE(Robot::chooseListItem(hwnd, NewCarDialog::YearList, y1979));
        EXPECT_TRUE(dialog.emissionsOnly());
        // The selected year in the marked selected colour, the lines below it all marked.
        EXPECT_TRUE(lineShows(hwnd, NewCarDialog::YearList, y1979, kMarkedSelectedText));
        // No make, model or engine was clicked: 1979 leads to a single engine, and the automatic
        // choice runs down to it. That is why its line is expected in the selected variant of the
        // marked colour.
        ASSERT_EQ(lineCount(hwnd, NewCarDialog::EngineList), 1);
        EXPECT_TRUE(lineShows(hwnd, NewCarDialog::EngineList, 0, kMarkedSelectedText));
        ASSERT_TRUE(Robot::chooseListItem(hwnd, NewCarDialog::YearList, y1990));
        // The flag follows the selected year and is not kept once an early year has been chosen.
        EXPECT_FALSE(dialog.emissionsOnly());
        screenshot(hwnd, "new-vehicle-marked.png");
        // Cancelling after an engine was chosen chooses nothing.
        ASSERT_TRUE(Robot::chooseListItem(hwnd, NewCarDialog::MakeList,
                                          findLine(hwnd, NewCarDialog::MakeList, "Ford")));
        ASSERT_TRUE(Robot::chooseListItem(hwnd, NewCarDialog::ModelList,
                                          findLine(hwnd, NewCarDialog::ModelList, "F-150")));
        ASSERT_TRUE(Robot::chooseListItem(hwnd, NewCarDialog::EngineList, 0));
        // The choice is filled in as soon as an engine is selected, before OK. Checking it here
        // gives the 0 after cancelling its meaning: Cancel has to empty it again.
        EXPECT_NE(dialog.chosen().carId, 0);
        Robot::click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.chosen().carId, 0);
}

TEST_F(VehicleDialogsTest, HistoryListsTheAnalyzerVehicleFirstAndChoosesFromIt)
{
    CurrentVehicle vehicle(carFile(), historyFile());
    const std::int32_t f150 = sampleCar(1990, "F-150", "5.0L V8 VIN N");
    const std::int32_t malibu = sampleCar(1980, "Malibu", "3.8L V6 VIN A");

    // The third history record (the analyzer's line comes first).
    Robot::onModal([&](HWND dialog) {
        ASSERT_EQ(lineCount(dialog, PrevCarDialog::HistoryList), 4);
        EXPECT_EQ(selectedLine(dialog, PrevCarDialog::HistoryList), "1990\tFORD \t \t5.0L ");
        EXPECT_TRUE(enabled(dialog, IDOK));
        EXPECT_TRUE(lineShows(dialog, PrevCarDialog::HistoryList, 3, kMarkedText));
        screenshot(dialog, "previous-vehicles.png");
        doubleClickLine(dialog, PrevCarDialog::HistoryList, 3);
    });
    EXPECT_EQ(vehicle.choosePrevious(), malibu);

    // The analyzer's line: its wizard asks for the model (two match), then finishes.
    std::vector<int> pages;
    Robot::onModal([&](HWND dialog) {
        // The handler runs first for the history dialog and again for the wizard that OK on the
        // analyzer's line opens. Only the former has this list, and the return keeps the wizard
        // steps from being tried on it.
        if (GetDlgItem(dialog, PrevCarDialog::HistoryList)) {
            ASSERT_TRUE(Robot::chooseListItem(dialog, PrevCarDialog::HistoryList, 0));
            Robot::click(dialog, IDOK);
            return;
        }
        // One make: the wizard opens on the models.
        ASSERT_TRUE(visible(dialog, 2502));
        EXPECT_TRUE(enabled(dialog, 2504));
        screenshot(dialog, "analyzer-models.png");
        // The analyzer gives year, make and engine size but no model. In the sample both the
        // Mustang and the F-150 are 1990 Fords with a 5.0L engine, so the wizard cannot settle it
        // alone.
        ASSERT_TRUE(Robot::chooseListItem(dialog, 2502, findLine(dialog, 2502, "F-150")));
        // The same button moves on and finishes. After this click its text is "Finish >", and the
        // second click further down ends the wizard.
        Robot::click(dialog, 2503);
        char next[32] = "";
        GetDlgItemTextA(dialog, 2503, next, sizeof next);
        EXPECT_STREQ(next, "Finish >");
        screenshot(dialog, "analyzer-finish.png");
        Robot::click(dialog, 2503);
    });
    EXPECT_EQ(vehicle.choosePrevious(), f150);
}

TEST_F(VehicleDialogsTest, AnalyzerWizardPassesOverSingleChoicesBothWays)
{
    auto analyzerVehicle = [](const char* year, const char* make, const char* model,
                              const char* engine) {
        auto vehicle = std::make_unique<SunCarInfo>();
        vehicle->s[SunCarInfo::Year] = year;
        vehicle->s[SunCarInfo::Make] = make;
        vehicle->s[SunCarInfo::Model] = model;
        vehicle->s[SunCarInfo::Engine] = engine;
        return vehicle;
    };
    // One make, model and engine: straight to the finish page; back goes to the introduction.
    // Each page shows its own texts: the finish page names both vehicles without the
    // instruction.
    SunVehicleMatch camaro(analyzerVehicle("1992", "CHEVROLET", "CAMARO", "5.7L"));
    std::vector<std::pair<int, std::vector<int>>> pages;
    // Notes the current page with the ids visible on it. The cast relies on the open window being
    // the SunCarSelect wizard, the only dialog this handler is used for.
    auto record = [&](HWND dialog) {
        std::vector<int> shown;
        for (int id : {2501, 2502, 2505, 2506, 2507, 2508, 2509})
            if (visible(dialog, id))
                shown.push_back(id);
        pages.emplace_back(static_cast<SunCarSelect*>(CWnd::FromHandle(dialog))->page(), shown);
    };
    Robot::onModal([&](HWND dialog) {
        record(dialog);
        Robot::click(dialog, SunCarSelect::Back);
        record(dialog);
        // Going back past the single make also drops it, leaving -1 for none; Next has to pick it
        // again on the way to the finish page.
        EXPECT_EQ(static_cast<SunCarSelect*>(CWnd::FromHandle(dialog))->makeIndex(), -1);
        Robot::click(dialog, SunCarSelect::Next);
        record(dialog);
        Robot::click(dialog, SunCarSelect::Next);
    });
    EXPECT_EQ(chooser_.chooseAnalyzerVehicle(camaro), sampleCar(1992, "Camaro", "5.7L V8 VIN 8"));
    // Controls 2506 and 2507 show on both pages, 2505 only on the introduction, 2508 and 2509 only
    // on the finish page. Neither page shows 2501 or 2502, so a list left visible after passing
    // over its page would be caught.
    const std::vector<int> finish = {2506, 2507, 2508, 2509};
    const std::vector<int> introduction = {2505, 2506, 2507};
    EXPECT_EQ(pages, (std::vector<std::pair<int, std::vector<int>>>{
                         {SunCarSelect::Finish, finish},
                         {SunCarSelect::Introduction, introduction},
                         {SunCarSelect::Finish, finish}}));

    // Nothing in the map: the message, and no vehicle.
    SunVehicleMatch unknown(analyzerVehicle("1975", "AMC", "", "4.2L"));
    // Takes the place of the handler above, so that its recording and clicks are not run for this
    // vehicle.
    Robot::onModal({});
    EXPECT_EQ(chooser_.chooseAnalyzerVehicle(unknown), 0);
    ASSERT_FALSE(platform::MessageBoxes::log().empty());
    EXPECT_NE(platform::MessageBoxes::log().back().text.find("No matching vehicle"),
              std::string::npos);
}

TEST_F(VehicleDialogsTest, EmptyHistoryLeavesOkAndClearingOff)
{
    // Has to happen before the dialog is built. With the analyzer's file present its line would
    // remain even with a cleared history, and the list would not be empty.
    std::filesystem::remove(installation_.file("drive_c/vid.dat"));
    CarDb db(carFile());
    CarHistory history(historyFile());
    history.clear();
    PrevCarDialog dialog(history, db, {}, false, false);
    Robot::onModal([&](HWND hwnd) {
        EXPECT_EQ(lineCount(hwnd, PrevCarDialog::HistoryList), 0);
        EXPECT_FALSE(enabled(hwnd, IDOK));
        EXPECT_FALSE(enabled(hwnd, PrevCarDialog::ClearHistory));
        Robot::click(hwnd, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(dialog.hasAnalyzerLine());
}

TEST_F(VehicleDialogsTest, ClearingTheHistoryAsksFirst)
{
    CarDb db(carFile());
    CarHistory history(historyFile());
    PrevCarDialog dialog(history, db, {}, true, false);
    Robot::onModal([&](HWND hwnd) {
        // The message box opens and is answered during the click, so its answer has to be scripted
        // beforehand. The first round cancels and must leave all four lines.
        platform::MessageBoxes::script({IDCANCEL});
        Robot::click(hwnd, PrevCarDialog::ClearHistory);
        EXPECT_EQ(lineCount(hwnd, PrevCarDialog::HistoryList), 4);
        platform::MessageBoxes::script({IDOK});
        Robot::click(hwnd, PrevCarDialog::ClearHistory);
        EXPECT_EQ(lineCount(hwnd, PrevCarDialog::HistoryList), 1);  // the analyzer's line stays
        // The remaining line does not enable OK by itself, and with no history records left there
        // is nothing more to clear.
        EXPECT_FALSE(enabled(hwnd, IDOK));
        EXPECT_FALSE(enabled(hwnd, PrevCarDialog::ClearHistory));
        Robot::click(hwnd, IDCANCEL);
    });
    dialog.DoModal();
    // The dialog was closed with Cancel, yet the file read anew is empty: clearing takes effect
    // when confirmed and is not undone by how the dialog ends.
    EXPECT_EQ(CarHistory(historyFile()).count(), 0);
}

TEST_F(VehicleDialogsTest, EachDialogOpensTheOtherButNotItsOpener)
{
    CarDb db(carFile());
    CarHistory history(historyFile());
    const std::int32_t cherokee = sampleCar(1995, "Cherokee", "4.0L L6 VIN S");
    const std::int32_t accord = sampleCar(1994, "Accord", "2.2L L4 VIN 6");

    // New vehicle -> previous vehicles: the history's vehicle ends both with OK.
    NewCarDialog newCar(history, db, {}, Car{}, true, false);
    Robot::onModal([&](HWND dialog) {
        if (GetDlgItem(dialog, NewCarDialog::YearList)) {
            Robot::click(dialog, NewCarDialog::PreviousVehicles);
            return;
        }
        // The opened dialog cannot open its opener again, which keeps the two from nesting without
        // end.
        EXPECT_FALSE(enabled(dialog, PrevCarDialog::NewVehicle));
        ASSERT_TRUE(Robot::chooseListItem(dialog, PrevCarDialog::HistoryList, 1));
        Robot::click(dialog, IDOK);
    });
    EXPECT_EQ(newCar.DoModal(), IDOK);
    EXPECT_EQ(newCar.chosen().carId, cherokee);
    // The whole car record reaches the outer dialog, not just its id.
    EXPECT_EQ(newCar.chosen().model, "Cherokee");

    // Previous vehicles -> new vehicle: the new dialog's choice ends both.
    PrevCarDialog previous(history, db, {}, true, false);
    Robot::onModal([&](HWND dialog) {
        if (GetDlgItem(dialog, PrevCarDialog::HistoryList)) {
            Robot::click(dialog, PrevCarDialog::NewVehicle);
            return;
        }
        EXPECT_FALSE(enabled(dialog, NewCarDialog::PreviousVehicles));
        // Only year and make are chosen. The Accord is the one model for them and selects itself,
        // which fills the engine list for the double-click below; that acts as choosing the line
        // and pressing OK.
        for (auto [list, text] : {std::pair{NewCarDialog::YearList, "1994"},
                                  std::pair{NewCarDialog::MakeList, "Honda"}})
            ASSERT_TRUE(Robot::chooseListItem(dialog, list, findLine(dialog, list, text)));
        doubleClickLine(dialog, NewCarDialog::EngineList, 0);
    });
    EXPECT_EQ(previous.DoModal(), IDOK);
    EXPECT_EQ(previous.chosen().carId, accord);
}

TEST_F(VehicleDialogsTest, ClearingTheVehicleAsksAndEndsCancelled)
{
    CarDb db(carFile());
    CarHistory history(historyFile());
    Car mustang = db.find(sampleCar(1990, "Mustang", "5.0L V8 VIN F"), true);
    for (int answer : {IDCANCEL, IDOK}) {
        NewCarDialog dialog(history, db, {}, mustang, true, false);
        Robot::onModal([&](HWND hwnd) {
            platform::MessageBoxes::script({answer});
            Robot::click(hwnd, NewCarDialog::ClearVehicle);
            // After a confirmed clearing the dialog has ended by itself and must not be clicked
            // again. After a refusal it is still up, and without this Cancel DoModal would not
            // return.
            if (IsWindow(hwnd) && IsWindowVisible(hwnd))
                Robot::click(hwnd, IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(dialog.cleared(), answer == IDOK);
        ASSERT_FALSE(platform::MessageBoxes::log().empty());
        // The log keeps the first round's message, so the last entry is the one that belongs to
        // this round.
        EXPECT_EQ(platform::MessageBoxes::log().back().helpId, 3031u);
    }
}

}  // namespace
}  // namespace kez
