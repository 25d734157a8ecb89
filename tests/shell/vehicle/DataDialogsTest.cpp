// The coverage dialog over data folders, the disc wait window on a stepped clock (a disc put
// in from another process closes it), and the remapping dialog.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/ConnectionManager.h"
#include "data/DataHost.h"
#include "data/FindDlg.h"
#include "data/VehicleIndex.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/resources/Modules.h"
#include "shell/dialogs/vehicle/DataDialogs.h"
#include "shell/dialogs/vehicle/VehicleDialogs.h"
#include "shell/services/ShellServices.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/shell/vehicle/DialogRobot.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleDataLocations.h"

namespace kez {
namespace {

using platform::Robot;
using test::doubleClickLine;
using test::visible;

// Drives the coverage, disc wait and remapping dialogs through the robot and checks what they show
// and answer. A test sets up data folders or simulated drives, gives Robot::onModal a handler, and
// then makes the call that opens the dialog. The handler has to be in place first, because a modal
// call returns only once its dialog has ended. Inside the handler controls are read and clicked by
// id; results are checked after the call. Devices, drives and shell services outlive a single
// test, so the fixture's TearDown takes them out again.
std::string controlText(HWND dialog, int id)
{
    char text[512] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}


class DataDialogsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/TELSVGA.DLL");
        // Puts in place the showCoverage service and the vehicle chooser that the tests call;
        // TearDown sets both back to null.
        registerVehicleDialogs();
        // The coverage test expects exactly one message and reads entry 0, so entries from an
        // earlier test would break it.
        platform::MessageBoxes::clearLog();
        std::filesystem::create_directories(KEZ_SCREENSHOTS);
    }
    void TearDown() override
    {
        connectionManager().clearDevices();
        setVehicleChooser(nullptr);
        setDiscDialogWindow(nullptr);
        shellServices().showCoverage = nullptr;
        // Both letters are removed whichever of them the test defined, so that no simulated drive
        // reaches the next test.
        platform::Drives::remove('D');
        platform::Drives::remove('E');
        test::GuiTest::TearDown();
    }

    // A data folder with its marker and, unless empty, its coverage text.
    std::string disc(const std::string& name, const std::string& coverage)
    {
        // The name serves twice, as the folder's name and as the disc name inside the marker,
        // which is why the tests can expect a dialog to show the folder's name.
        std::string folder = dir_.file(name);
        std::filesystem::create_directories(folder);
        dir_.write(name + "/brimolt.ver", sample::discMarker({name}));
        if (!coverage.empty())
            dir_.write(name + "/coverage.txt", coverage);
        return folder;
    }
    static void screenshot(HWND dialog, const std::string& name)
    {
        EXPECT_TRUE(Robot::screenshot(dialog, std::string(KEZ_SCREENSHOTS) + "/" + name));
    }

    test::TempDir dir_;
};

TEST_F(DataDialogsTest, CoverageShowsTheChosenDiscsText)
{
    // The order of adding is the order in the combo box: BRDOM2611 is item 0 and shows on opening,
    // BRIMP2611 is item 1 and BROLD, which has no coverage file, is item 2.
    connectionManager().addDevice(disc("BRDOM2611", "1990 Ford\n1991 Ford\n"), false);
    connectionManager().addDevice(disc("BRIMP2611", "1994 Honda\r\n1995 Honda\r\n"), false);
    connectionManager().addDevice(disc("BROLD", ""), false);
    Robot::onModal([&](HWND dialog) {
        EXPECT_TRUE(visible(dialog, CoverageDlg::Discs));
        EXPECT_FALSE(visible(dialog, CoverageDlg::SingleDisc));
        // The file has bare line feeds, while a multi-line edit control breaks lines at CR LF. The
        // dialog converts them, and the next disc's text, which already has CR LF, must not get a
        // second CR.
        EXPECT_EQ(controlText(dialog, CoverageDlg::Text), "1990 Ford\r\n1991 Ford\r\n");
        screenshot(dialog, "coverage.png");
        ASSERT_TRUE(Robot::chooseComboItem(dialog, CoverageDlg::Discs, 1));
        EXPECT_EQ(controlText(dialog, CoverageDlg::Text), "1994 Honda\r\n1995 Honda\r\n");
        // A disc without the list: the message, and the dialog ends.
        ASSERT_TRUE(Robot::chooseComboItem(dialog, CoverageDlg::Discs, 2));
    });
    shellServices().showCoverage();
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, CoverageDlg::kNoCoverageHelp);
    EXPECT_NE(platform::MessageBoxes::log()[0].text.find("coverage"), std::string::npos);
}

TEST_F(DataDialogsTest, CoverageOfASingleDiscNamesItAndSizesTheFont)
{
    // The explicit length of 13 (3 + 1 + 3 + 1 + 5) keeps the zero byte and the word after it;
    // without it the string would stop at "two". The dialog is then expected to end its text at
    // that zero byte.
    connectionManager().addDevice(disc("BRDOM2611", std::string("one\ntwo\0three", 13)), false);
    CoverageDlg dialog;
    Robot::onModal([&](HWND hwnd) {
        EXPECT_FALSE(visible(hwnd, CoverageDlg::Discs));
        EXPECT_FALSE(visible(hwnd, CoverageDlg::DiscsLabel));
        EXPECT_TRUE(visible(hwnd, CoverageDlg::SingleDisc));
        EXPECT_EQ(controlText(hwnd, CoverageDlg::SingleDisc), "BRDOM2611");
        EXPECT_EQ(controlText(hwnd, CoverageDlg::Text), "one\r\ntwo");
        RECT client{};
        GetClientRect(GetDlgItem(hwnd, CoverageDlg::Text), &client);
        LOGFONTA lf{};
        GetObjectA(dialog.textFont(), sizeof lf, &lf);
        // A negative lfHeight asks for a character height rather than a cell height. The client
        // area's top is 0, so bottom is its full height, and 1/29 of it becomes the font size; 290
        // pixels give -10.
        EXPECT_EQ(lf.lfHeight, -(client.bottom / 29));
        Robot::click(hwnd, IDOK);
    });
    dialog.DoModal();
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
    EXPECT_EQ(CoverageDlg::fontHeight(290), -10);
}

TEST_F(DataDialogsTest, DiscPutInFromAnotherProcessClosesTheWaitDialog)
{
    // An empty CD-ROM drive listed as a bare drive, and a folder that always reads.
    platform::Drives::define({'D', "", DRIVE_CDROM, "", 0});
    connectionManager().addDevice("d:", false);
    connectionManager().addDevice(disc("BRDOM2611", "x"), false);
    // This folder is written but not added as a device, so the wait can only find it through drive
    // D.
    const std::string inserted = disc("BRIMP2611", "y");

    FindDlg rules(0, 0, FindDlg::StandardHelp);
    rules.setPromptAndDisc("Please Insert the Disc ", "BRIMP2611");
    Robot::onModal([&](HWND dialog) {
        EXPECT_EQ(controlText(dialog, FindDlg::PromptText), "Please Insert the Disc ");
        EXPECT_EQ(controlText(dialog, FindDlg::DiscNameText), "BRIMP2611");
        EXPECT_EQ(controlText(dialog, FindDlg::CurrentDisc), "");
        EXPECT_NE(GetDlgItem(dialog, FindDlg::StandardHelp), nullptr);
        screenshot(dialog, "insert-disc.png");
        // A second request while it waits shows nothing.
        FindDlg second;
        // Only one wait window can be up at a time: the second DoModal returns 0 at once instead
        // of nesting inside this handler.
        EXPECT_EQ(second.DoModal(), 0);

        // The dialog ends once the current message is handled: the answer shows when.
        Robot::stepClock(3000, 1000);
        ASSERT_EQ(rules.answer(), 0);
        // The folder is in single quotes so that the shell passes it as one argument. std::system
        // waits for the command to finish, so the disc is in the drive before the clock moves
        // again.
        const std::string command = std::string(KEZ_BIN) + "/kezdrive insert D '" + inserted +
                                    "' BRIMP2611";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The drive is looked at once every 1000. The clock stood at 3000 after opening, so at
        // 3999 the new disc is still unnoticed and the step to 4000 finds it.
        Robot::stepClock(999);
        EXPECT_EQ(rules.answer(), 0);
        Robot::stepClock(1);
        EXPECT_EQ(rules.answer(), 1);
    });
    EXPECT_EQ(rules.DoModal(), IDOK);
    EXPECT_EQ(rules.answer(), 1);
    // The running state has to be dropped when the window closes, or later requests would be
    // turned away like the second one above.
    EXPECT_FALSE(FindDlg::isRunning());
}

TEST_F(DataDialogsTest, WaitDialogCommandsAndTheOnlyDrivesDisc)
{
    // The only CD-ROM drive holds a disc: its name shows. A second drive hides it.
    const std::string folder = disc("BRDOM2611", "x");
    platform::Drives::define({'D', folder, DRIVE_CDROM, "BRDOM2611", 7});
    connectionManager().addDevice("d:", false);
    struct Case {
        int command;
        INT_PTR result;
        int answer;
        bool secondDrive;
    };
    // The order matters: drive E stays defined once added, so the case that needs a single CD-ROM
    // drive has to come first.
    for (const Case& c : {Case{FindDlg::DiscPresent, IDOK, 1, false},
                          Case{IDCANCEL, IDCANCEL, 0, true}}) {
        SCOPED_TRACE(c.command);
        if (c.secondDrive) {
            platform::Drives::define({'E', "", DRIVE_CDROM, "", 0});
            connectionManager().addDevice("e:", false);
        }
        // A help id other than StandardHelp gives the dialog its own help button in place of the
        // standard one.
        FindDlg rules(0, 0, 1234);
        Robot::onModal([&](HWND dialog) {
            // Drive E is empty, yet its presence alone blanks the name, since with two drives
            // there is no single current disc.
            EXPECT_EQ(controlText(dialog, FindDlg::CurrentDisc),
                      c.secondDrive ? "" : "Current Disc: BRDOM2611");
            EXPECT_EQ(GetDlgItem(dialog, FindDlg::StandardHelp), nullptr);
            EXPECT_NE(GetDlgItem(dialog, FindDlg::OwnHelp), nullptr);
            Robot::click(dialog, c.command);
        });
        EXPECT_EQ(rules.DoModal(), c.result);
        EXPECT_EQ(rules.answer(), c.answer);
    }
}

TEST_F(DataDialogsTest, RemapDialogAnswersTheChosenLineOrMinusOne)
{
    const std::vector<std::string> cars = {"1994 Honda Accord 2.2L L4 VIN 6",
                                           "1995 Honda Accord 2.2L L4 VIN 6"};
    struct Case {
        int line;  // -1: cancel
        int answer;
    };
    for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{-1, -1}}) {
        Robot::onModal([&](HWND dialog) {
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
            if (c.line == 1)
                screenshot(dialog, "remap.png");
            // A negative line stands for cancelling and cannot be double-clicked, so the handler
            // leaves early; the chooser then answers -1, which no list index can be.
            if (c.line < 0) {
                Robot::click(dialog, IDCANCEL);
                return;
            }
            doubleClickLine(dialog, RemapDialog::kList, c.line);
        });
        EXPECT_EQ(vehicleChooser().chooseRemapped(cars), c.answer);
    }
}

}  // namespace
}  // namespace kez
