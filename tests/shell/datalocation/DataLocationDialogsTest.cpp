// The data-location windows and the folders dialog, driven by the robot over Kez's resource
// library: what lands in the settings after OK, that Cancel writes nothing, and the checks of
// typed folders and of failed settings writes.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/ConnectionManager.h"
#include "data/DataFolders.h"
#include "data/DataLocationList.h"
#include "data/DataPathList.h"
#include "data/Device.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/FolderBrowser.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/resources/Modules.h"
#include "resources/kez/DataLocationResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/dialogs/datalocation/DataLocationCommands.h"
#include "shell/dialogs/datalocation/DeviceListWindow.h"
#include "shell/dialogs/datalocation/DirectoryPath.h"
#include "shell/services/AppCommandSeams.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"

namespace kez {
namespace {

using platform::Robot;

// Runs the data-location and folders dialogs for real and checks the settings, the device list and
// the message-box log afterwards. A test first queues one step for each window it expects, then
// calls the function that opens the first window and blocks until that closes. The robot calls
// back for each modal window, and the handler takes the next step from the queue, checks the
// caption and acts on the window. Clicks in a step can open further windows, which use up later
// steps before the click returns, so steps are listed in opening order. Settings, devices, drives
// and message logs are global, and the fixture sets and clears them around each test.
std::string windowText(HWND hwnd)
{
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The entries of an owner-drawn device list box, by their Data Path column.
std::vector<std::string> listedColumns(HWND dialog, int id)
{
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> columns;
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The list box holds a pointer to the item, not its text, so LB_GETTEXT would not serve
        // here. The column is copied because the item belongs to the dialog.
        auto* item = reinterpret_cast<DeviceListItem*>(SendMessageA(list, LB_GETITEMDATA, i, 0));
        columns.push_back(item->pathColumn);
    }
    return columns;
}

// Compares the whole column, case included. A missing entry is recorded as a test failure here,
// where its name is known, and -1 is returned.
int indexOf(HWND dialog, int id, const std::string& column)
{
    const auto columns = listedColumns(dialog, id);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] == column)
            return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << column;
    return -1;
}

// Gives each test an empty settings file, a base folder for data and a drive K: that stands for
// the temporary folder, so "k:\discA" in a dialog is the folder discA in dir_.
class DataLocationDialogsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        AfxSetResourceHandle(library_);
        dir_.write("kez.ini", "");
        setProfileFile(dir_.file("kez.ini"));
        setDataBaseFolder(dir_.file("local"));
        // Writing a file is enough to make the base folder exist.
        dir_.write("local/.keep", "");
        // The path list is a global object and could still hold entries from an earlier test, so
        // it is replaced with a fresh one.
        dataPathList() = DataPathList();
        resetDiscChangeTest();
        defineDrive('K', DRIVE_FIXED, dir_.path());
        platform::MessageBoxes::clearLog();
        std::filesystem::create_directories(KEZ_SCREENSHOTS);
    }
    void TearDown() override
    {
        // The handler set by script() holds a pointer to this fixture, so it must be gone before
        // the fixture is.
        Robot::onModal({});
        // Devices refer to paths on the test's drives, so they are cleared before the drives are
        // removed.
        connectionManager().clearDevices();
        for (char letter : drives_)
            platform::Drives::remove(letter);
        clearProfileFile();
        setDataBaseFolder("");
        platform::MessageBoxes::clearScript();
        test::GuiTest::TearDown();
        AfxSetResourceHandle(nullptr);
        FreeLibrary(library_);
    }

    void defineDrive(char letter, UINT type, const std::string& hostFolder)
    {
        // An empty host folder defines a drive with nothing in it, and so without a volume label.
        // The letter is remembered for TearDown; a letter may be defined again, as the search test
        // does to put a disc into a drive.
        platform::Drives::define({letter, hostFolder, type, hostFolder.empty() ? "" : "DATA", 0});
        drives_.push_back(letter);
    }
    // A data location: a folder holding a vehicle index (in "\data" or at its root), or none.
    std::string location(const std::string& folder, const char* index = "data/main.car")
    {
        // With a null index a .keep file is written instead, so the folder exists but holds no
        // vehicle index.
        dir_.write(folder + "/" + (index ? index : ".keep"), "index");
        return dir_.file(folder);
    }

    // The robot's answers to the modal windows, in the order they open; each is checked to be
    // the window with the caption named.
    void script(std::vector<std::pair<std::string, std::function<void(HWND)>>> steps)
    {
        // Replaces whatever is queued, so a step that calls script() again sets the windows
        // expected from then on.
        steps_.assign(steps.begin(), steps.end());
        Robot::onModal([this](HWND window) {
            ASSERT_FALSE(steps_.empty()) << "unexpected window " << windowText(window);
            auto [caption, action] = steps_.front();
            // The step is copied and removed before its action runs. The action may open another
            // window, which calls this handler again from inside the click and must find its own
            // step at the front.
            steps_.pop_front();
            ASSERT_EQ(windowText(window), caption);
            action(window);
        });
    }
    bool scriptDone() const { return steps_.empty(); }

    // Returns a whole settings section as a map, so one comparison also catches extra or left-over
    // keys, whatever their order in the file.
    std::map<std::string, std::string> section(const std::string& name)
    {
        std::map<std::string, std::string> values;
        for (const std::string& key : getProfileKeys(name))
            values[key] = getProfileString(name, key, "");
        return values;
    }
    // Reads the locations in use by the running program, as opposed to section(), which reads the
    // stored ones. The two can differ, for example after a failed write.
    std::vector<std::string> listedPaths()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < connectionManager().deviceCount(); ++i)
            paths.push_back(connectionManager().device(i).path());
        return paths;
    }
    std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& record : platform::MessageBoxes::log())
            texts.push_back(record.text);
        return texts;
    }
    void screenshot(HWND window, const std::string& name)
    {
        EXPECT_TRUE(Robot::screenshot(window, std::string(KEZ_SCREENSHOTS) + "/" + name));
    }
    // Makes every later settings write fail: the settings file now lies below a plain file.
    void breakSettings()
    {
        dir_.write("plain", "");
        setProfileFile(dir_.file("plain") + "/kez.ini");
    }

    test::TempDir dir_;
    HMODULE library_ = nullptr;
    // Letters to remove in TearDown, in the order they were defined.
    std::vector<char> drives_;
    // Windows still expected. A test that ends with steps left over did not open all of them,
    // which scriptDone() reveals.
    std::deque<std::pair<std::string, std::function<void(HWND)>>> steps_;
};

TEST_F(DataLocationDialogsTest, EditRemoveAndAddLandInTheSettingsOnOkOnly)
{
    location("discA");
    location("discB");
    location("discC");
    location("discD", "main.car");
    // The number after the comma is the cached flag: 1 for discB, 0 for discA. Device_1 is left
    // free on purpose, so that it can be seen which number a new location takes.
    const std::map<std::string, std::string> before = {{"Device_0", "k:\\discA,0"},
                                                       {"Device_2", "k:\\discB,1"}};
    // Runs the same edits twice, ended once by Cancel and once by OK, so the closing button is
    // what makes the difference in the results.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        // Starts each round from the same two entries. Device_0 and Device_1 are deleted; Device_2
        // needs no deletion, because the loop below writes it again.
        deleteProfileEntry("DeviceWindow", "Device_0");
        deleteProfileEntry("DeviceWindow", "Device_1");
        for (const auto& [key, value] : before)
            writeProfileString("DeviceWindow", key, value);
        // The devices in memory are dropped as well, so the reload builds the list from the
        // settings alone.
        connectionManager().clearDevices();
        reloadDevices();

        script({
            {"Data Locations",
             [&](HWND window) {
                 EXPECT_EQ(listedColumns(window, IDC_DEVICE_LIST),
                           (std::vector<std::string>{"k:\\discA", "k:\\discB"}));
                 // Nothing is selected yet, so there is no location to edit.
                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_DEVICE_EDIT)));
                 EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, IDC_UPDATE_CACHE)));
                 Robot::chooseListItem(window, IDC_DEVICE_LIST, 0);
                 Robot::click(window, IDC_DEVICE_EDIT);
                 // The edit changed entry 0 in place, so discB is still entry 1.
                 Robot::chooseListItem(window, IDC_DEVICE_LIST, 1);
                 Robot::click(window, IDC_DEVICE_REMOVE);
                 // The only cached entry has gone.
                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_UPDATE_CACHE)));
                 // The Add window opens and closes within this click, so the list can be checked
                 // directly after it. The edited path appears as typed, while the added one has
                 // gained a closing backslash.
                 Robot::click(window, IDC_DEVICE_ADD);
                 EXPECT_EQ(listedColumns(window, IDC_DEVICE_LIST),
                           (std::vector<std::string>{"k:\\discC", "k:\\discD\\"}));
                 if (button == IDOK)
                     screenshot(window, "data-locations.png");
                 Robot::click(window, button);
             }},
            {"Edit Data Location",
             [&](HWND edit) {
                 // The Edit window shows the folder without its drive, which is why the text typed
                 // next has no drive letter either.
                 EXPECT_EQ(windowText(GetDlgItem(edit, IDC_EDIT_FOLDER)), "\\discA");
                 Robot::typeInto(edit, IDC_EDIT_FOLDER, "\\discC");
                 Robot::click(edit, IDOK);
             }},
            {"Add Data Location",
             [&](HWND add) {
                 // A location needs a drive, so OK stays disabled until one is chosen.
                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(add, IDOK)));
                 Robot::chooseListItem(add, IDC_NEW_DRIVES, indexOf(add, IDC_NEW_DRIVES, "k:\\"));
                 EXPECT_TRUE(IsWindowEnabled(GetDlgItem(add, IDOK)));
                 Robot::typeInto(add, IDC_NEW_FOLDER, "\\discD");
                 Robot::setCheck(add, IDC_CACHED, true);
                 if (button == IDOK)
                     screenshot(add, "add-data-location.png");
                 Robot::click(add, IDOK);
             }},
        });
        // Blocks until the script has closed the main window, and returns the button that closed
        // it.
        const INT_PTR result = showDeviceListWindow(1);
        EXPECT_EQ(result, button);
        EXPECT_TRUE(scriptDone());
        if (button == IDCANCEL) {
            // After Cancel, neither the stored entries nor the devices in use may show any of the
            // edits made in the window.
            EXPECT_EQ(section("DeviceWindow"), before);
            EXPECT_EQ(listedPaths(), (std::vector<std::string>{"k:\\discA", "k:\\discB"}));
        } else {
            // Removals first, then additions in the first free numbers.
            EXPECT_EQ(section("DeviceWindow"),
                      (std::map<std::string, std::string>{{"Device_0", "k:\\discC,0"},
                                                          {"Device_1", "k:\\discD\\,1"}}));
            EXPECT_EQ(listedPaths(), (std::vector<std::string>{"k:\\discC", "k:\\discD\\"}));
        }
    }
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(DataLocationDialogsTest, LocationsInUseDuplicatesAndFoldersWithoutAnIndex)
{
    location("discA");
    location("discD");
    location("empty", nullptr);
    writeProfileString("DeviceWindow", "Device_0", "k:\\discA,0");
    reloadDevices();
    DOSDevice& busy = connectionManager().device(0);
    // An open file makes the location count as in use. It has to stay open while the window is
    // shown and is closed only at the end of the test.
    DeviceFile open = busy.open("\\data\\main.car");
    ASSERT_TRUE(open);

    // Makes the step that answers one Add window. The inner lambda captures by value, because it
    // runs later, when the folder argument no longer exists.
    auto addFolder = [&](const std::string& folder) {
        return std::make_pair(std::string("Add Data Location"), std::function<void(HWND)>([=](HWND add) {
                                  Robot::chooseListItem(add, IDC_NEW_DRIVES,
                                                        indexOf(add, IDC_NEW_DRIVES, "k:\\"));
                                  Robot::typeInto(add, IDC_NEW_FOLDER, folder);
                                  Robot::click(add, IDOK);
                              }));
    };
    // One answer for the one message expected, the report of the duplicate. The question about a
    // missing index is a dialog of its own and is answered by a script step.
    platform::MessageBoxes::script({IDOK});
    script({
        {"Data Locations",
         [&](HWND window) {
             // A location in use is shown but can be neither removed nor edited.
             Robot::chooseListItem(window, IDC_DEVICE_LIST, 0);
             // The entry has just been selected, so it is the open file, and not the lack of a
             // selection, that disables both buttons.
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_DEVICE_REMOVE)));
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_DEVICE_EDIT)));
             Robot::click(window, IDC_DEVICE_ADD);  // discD: added
             Robot::click(window, IDC_DEVICE_ADD);  // discD again: reported, not added
             Robot::click(window, IDC_DEVICE_ADD);  // empty: confirmation cancelled
             Robot::click(window, IDC_DEVICE_ADD);  // empty: confirmed
             EXPECT_EQ(listedColumns(window, IDC_DEVICE_LIST),
                       (std::vector<std::string>{"k:\\discA", "k:\\discD\\", "k:\\empty\\"}));
             Robot::click(window, IDOK);
         }},
        addFolder("discD"),
        addFolder("discD"),
        addFolder("empty"),
        {"Add Data Location",
         [&](HWND confirm) {
             // The confirmation has the same caption as the Add window, so the path it shows tells
             // that it is the right one.
             EXPECT_EQ(windowText(GetDlgItem(confirm, IDC_CONFIRM_PATH)), "k:\\empty\\");
             screenshot(confirm, "confirm-data-location.png");
             Robot::click(confirm, IDCANCEL);
         }},
        addFolder("empty"),
        {"Add Data Location", [](HWND confirm) { Robot::click(confirm, IDOK); }},
    });
    EXPECT_EQ(showDeviceListWindow(1), IDOK);
    EXPECT_TRUE(scriptDone());
    // A single message across four additions: neither the cancelled nor the confirmed empty folder
    // produces one.
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 3036u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].text, fw::loadResourceString(IDS_DUPLICATE_LOCATION));
    EXPECT_EQ(listedPaths(),
              (std::vector<std::string>{"k:\\discA", "k:\\discD\\", "k:\\empty\\"}));
    busy.close(std::move(open));
}

// A typed folder is not checked for existing: Edit takes it as typed; Add asks, for a location
// without a vehicle index, whether to add it, and the user decides.
TEST_F(DataLocationDialogsTest, TypedFoldersAreTakenAsTypedOrConfirmedByTheUser)
{
    location("discA");
    writeProfileString("DeviceWindow", "Device_0", "k:\\discA,0");
    reloadDevices();
    auto addFolder = [](const std::string& folder) {
        return std::make_pair(std::string("Add Data Location"), std::function<void(HWND)>([=](HWND add) {
                                  Robot::chooseListItem(add, IDC_NEW_DRIVES,
                                                        indexOf(add, IDC_NEW_DRIVES, "k:\\"));
                                  Robot::typeInto(add, IDC_NEW_FOLDER, folder);
                                  Robot::click(add, IDOK);
                              }));
    };
    // Makes the step for the question asked after the Add window's OK when the location has no
    // index.
    auto confirm = [](int button) {
        return std::make_pair(std::string("Add Data Location"),
                              std::function<void(HWND)>([=](HWND dialog) { Robot::click(dialog, button); }));
    };
    // None of the three folders exists. "missing" is accepted from the Edit window without a
    // question, "gone" is dropped when its confirmation is cancelled, and "later" is added when it
    // is confirmed.
    script({
        {"Data Locations",
         [&](HWND window) {
             Robot::chooseListItem(window, IDC_DEVICE_LIST, 0);
             Robot::click(window, IDC_DEVICE_EDIT);
             Robot::click(window, IDC_DEVICE_ADD);
             Robot::click(window, IDC_DEVICE_ADD);
             EXPECT_EQ(listedColumns(window, IDC_DEVICE_LIST),
                       (std::vector<std::string>{"k:\\missing", "k:\\later\\"}));
             Robot::click(window, IDOK);
         }},
        {"Edit Data Location",
         [&](HWND edit) {
             Robot::typeInto(edit, IDC_EDIT_FOLDER, "\\missing");
             Robot::click(edit, IDOK);
         }},
        addFolder("gone"),
        confirm(IDCANCEL),
        addFolder("later"),
        confirm(IDOK),
    });
    EXPECT_EQ(showDeviceListWindow(1), IDOK);
    EXPECT_TRUE(scriptDone());
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
    // The edited entry keeps its number and its flag of 0, and the added one is stored uncached
    // because its check box was not ticked.
    EXPECT_EQ(section("DeviceWindow"),
              (std::map<std::string, std::string>{{"Device_0", "k:\\missing,0"},
                                                  {"Device_1", "k:\\later\\,0"}}));
}

TEST_F(DataLocationDialogsTest, SearchAddsDrivesWithAnIndexCachedWhenThereAreManyCdRoms)
{
    // Six CD-ROM drives, two of them holding an index; a fixed disk with one at its root.
    for (char letter = 'd'; letter <= 'i'; ++letter)
        defineDrive(letter, DRIVE_CDROM, "");
    // Two of the six empty drives are defined again with a disc, one with the index in "data" and
    // one with it at the root, so the search has to look in both places.
    defineDrive('e', DRIVE_CDROM, location("cdE"));
    defineDrive('g', DRIVE_CDROM, location("cdG", "main.car"));
    defineDrive('m', DRIVE_FIXED, location("fixedM", "main.car"));
    // e: is listed before the search and not cached. The search must leave that flag alone,
    // although it stores the locations it finds as cached.
    writeProfileString("DeviceWindow", "Device_0", "e:\\,0");
    reloadDevices();
    platform::MessageBoxes::script({IDOK});
    script({{"Data Locations", [&](HWND window) {
                 Robot::click(window, IDC_DEVICE_SEARCH);
                 Robot::click(window, IDOK);
             }}});
    EXPECT_EQ(showDeviceListWindow(1), IDOK);
    // e:\ was listed already: skipped without a message.
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    // The one message logged is recognised by its help number, so its wording may change without
    // affecting the test.
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 3107u);
    // K: is a fixed disk too, but has no index at its root or in "data", so it is not added. The
    // fixed disk m: is cached like the CD-ROM g:.
    EXPECT_EQ(section("DeviceWindow"),
              (std::map<std::string, std::string>{
                  {"Device_0", "e:\\,0"}, {"Device_1", "g:\\,1"}, {"Device_2", "m:\\,1"}}));
}

TEST_F(DataLocationDialogsTest, AFailedSettingsWriteIsReportedAndTheLocationIsStillUsed)
{
    location("discD");
    platform::MessageBoxes::script({IDOK});
    script({
        {"Data Locations",
         [&](HWND window) {
             Robot::click(window, IDC_DEVICE_ADD);
             // Broken only after the location has been added in the window, because the write
             // takes place on the OK that follows.
             breakSettings();
             Robot::click(window, IDOK);
         }},
        {"Add Data Location",
         [&](HWND add) {
             Robot::chooseListItem(add, IDC_NEW_DRIVES, indexOf(add, IDC_NEW_DRIVES, "k:\\"));
             // Typed without the leading backslash that other tests use; the location still comes
             // out as k:\discD\.
             Robot::typeInto(add, IDC_NEW_FOLDER, "discD");
             Robot::click(add, IDOK);
         }},
    });
    // The window closes with IDOK although the write fails: the failure is reported, but doesn't
    // keep the dialog open.
    EXPECT_EQ(showDeviceListWindow(1), IDOK);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("k:\\discD\\"), std::string::npos) << boxTexts()[0];
    // Not saved, but used in this run.
    EXPECT_EQ(listedPaths(), std::vector<std::string>{"k:\\discD\\"});
}

TEST_F(DataLocationDialogsTest, TheApplicationCommandsOpenTheWindows)
{
    // Fills in the callbacks through which the application opens these windows, so the calls below
    // go the same way as a menu command.
    registerDataLocationCommands();
    script({{"Data Locations", [](HWND window) { Robot::click(window, IDCANCEL); }},
            {"Folders", [](HWND dialog) { Robot::click(dialog, IDCANCEL); }}});
    appCommandSeams().showDeviceList();
    appCommandSeams().showFolders();
    EXPECT_TRUE(scriptDone());
    // The callbacks are global; they are emptied so that later tests don't find them set.
    appCommandSeams().showDeviceList = {};
    appCommandSeams().showFolders = {};
}

// --- The folders dialog ------------------------------------------------------------------------

class FoldersDialogTest : public DataLocationDialogsTest {
protected:
    void SetUp() override
    {
        DataLocationDialogsTest::SetUp();
        // Provides two folders that exist, and a plain file to be refused as a folder.
        std::filesystem::create_directories(dir_.file("shop/estimates"));
        std::filesystem::create_directories(dir_.file("shop/notes"));
        dir_.write("shop/file.txt", "");
    }
    // Replaces a field's text (null: leaves it).
    static void type(HWND dialog, int id, const char* text)
    {
        // Null and "" differ: null leaves the field as the dialog filled it, while "" empties it.
        if (!text)
            return;
        Robot::typeInto(dialog, id, text);
        // With an empty text there is no typed character to replace the old content, so a key
        // press has to delete it.
        if (!*text)
            Robot::key(VK_DELETE);
    }
    // Types the folders (null: as shown) and presses the button; Cancel when the dialog stays.
    INT_PTR run(const char* estimates, const char* annotations, int button,
                std::function<void(HWND)> more = {})
    {
        // Types into both fields, runs the optional extra action and only then presses the button,
        // so that action sees the typed folders and can still change conditions before OK.
        script({{"Folders", [=](HWND dialog) {
                     type(dialog, IDC_ESTIMATE_FOLDER, estimates);
                     type(dialog, IDC_ANNOTATION_FOLDER, annotations);
                     if (more)
                         more(dialog);
                     Robot::click(dialog, button);
                     // A refused OK leaves the dialog open, and the modal call would never return.
                     // Cancel ends it, so callers recognise a refusal by IDCANCEL coming back from
                     // a run with IDOK.
                     if (IsWindowVisible(dialog))
                         Robot::click(dialog, IDCANCEL);
                 }}});
        return showDataFolders();
    }
};

TEST_F(FoldersDialogTest, ShowsTheFoldersAndStoresThemOnOk)
{
    const std::string estimates = dir_.file("shop/estimates");
    const std::string notes = dir_.file("shop/notes");
    script({{"Folders", [&](HWND dialog) {
                 // The defaults below the base folder, made on the way.
                 EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_ESTIMATE_FOLDER)),
                           dataDirectory(EstimateFolder));
                 EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_ANNOTATION_FOLDER)),
                           dataDirectory(AnnotationFolder));
                 Robot::typeInto(dialog, IDC_ESTIMATE_FOLDER, estimates);
                 screenshot(dialog, "folders.png");
                 Robot::click(dialog, IDCANCEL);
             }}});
    EXPECT_EQ(showDataFolders(), IDCANCEL);
    // A folder was typed before Cancel, so an empty section shows that the text was thrown away.
    EXPECT_TRUE(section("Directories").empty());

    EXPECT_EQ(run(estimates.c_str(), notes.c_str(), IDOK), IDOK);
    EXPECT_EQ(section("Directories"),
              (std::map<std::string, std::string>{{"Annotation", notes}, {"Estimate", estimates}}));

    // An empty field stores an empty value: the kind falls back to its default.
    EXPECT_EQ(run("", nullptr, IDOK), IDOK);
    // The fallback "?" tells an entry stored as empty from one that is absent, which would give
    // "?" back.
    EXPECT_EQ(getProfileString("Directories", "Estimate", "?"), "");
    EXPECT_EQ(dataDirectory(EstimateFolder), dataDirectoryName(EstimateFolder, dataBaseFolder()));
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(FoldersDialogTest, RefusesWhatIsNotAnExistingFolder)
{
    struct Case {
        const char* estimates;
        const char* annotations;
        std::vector<std::string> listed;
    };
    // The cases below hold only pointers into these strings, so the strings must stay alive until
    // the loop has ended.
    const std::string missing = dir_.file("shop/missing");
    const std::string file = dir_.file("shop/file.txt");
    const std::string good = dir_.file("shop/notes");
    // Covers a bad folder in either field and in both, and a path that exists but is a file, which
    // gets the same text as a missing one.
    const Case cases[] = {
        {missing.c_str(), good.c_str(), {"Estimates folder"}},
        {good.c_str(), file.c_str(), {"Annotations folder"}},
        {file.c_str(), missing.c_str(), {"Estimates folder", "Annotations folder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.estimates) + " | " + c.annotations);
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::script({IDOK});
        EXPECT_EQ(run(c.estimates, c.annotations, IDOK), IDCANCEL);
        ASSERT_EQ(boxTexts().size(), 1u);
        // A single message lists the refused fields, estimates first, with one line for each.
        std::string expected = "The following directory paths are invalid:\n\n";
        for (const std::string& name : c.listed)
            expected += name + ": The folder does not exist.\n";
        EXPECT_EQ(boxTexts()[0], expected);
        // One bad field stops the whole save: the valid folder beside it isn't stored either.
        EXPECT_TRUE(section("Directories").empty());
    }
}

TEST_F(FoldersDialogTest, BrowsingFillsTheFieldAndAFailedWriteIsReported)
{
    platform::MessageBoxes::script({IDOK});
    // The picker opens at the field's folder and a folder chosen there replaces it.
    const INT_PTR result = run(nullptr, "k:\\shop\\estimates", IDOK, [&](HWND dialog) {
        // The picker's step is queued from within the Folders step, which has already left the
        // queue, so the picker is the next window expected.
        script({{"Browse for Folder", [](HWND browser) {
                     EXPECT_EQ(windowText(GetDlgItem(browser, kFolderBrowserTitle)),
                               "Select Folder for Annotations");
                     // The field was given an existing folder, so the picker has a valid selection
                     // from the start.
                     EXPECT_TRUE(IsWindowEnabled(GetDlgItem(browser, IDOK)));
                     Robot::typeInto(browser, kFolderBrowserEdit, "k:\\shop\\notes");
                     Robot::click(browser, IDOK);
                 }}});
        Robot::click(dialog, IDC_BROWSE_ANNOTATIONS);
        // The drive letter was typed in lower case and comes back as a capital; the message
        // checked below carries that form too.
        EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_ANNOTATION_FOLDER)), "K:\\shop\\notes");
        // Called after browsing and before run() presses OK, so only the final write fails.
        breakSettings();
    });
    // As with the locations, a failed write is reported and the dialog still closes with IDOK.
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("Annotation = K:\\shop\\notes"), std::string::npos)
        << boxTexts()[0];
}

}  // namespace
}  // namespace kez
