// The copy worker over the sample installation: the import disc in the DVD drive D:, the domestic
// disc's copy installed on C:, a fresh target drive F:. Each run ends with the settings update,
// whose result is compared with a golden file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "copywizard/ActionLog.h"
#include "copywizard/ActionThread.h"
#include "copywizard/WizardState.h"
#include "platform/os/Profile.h"
#include "tests/copywizard/WizardFixture.h"
#include "tests/support/DiscEntries.h"
#include "tools/sample/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;
using kez::ActionLog;
using kez::ActionThread;
using kez::WizardState;

// Far above the 3 GB at which the plan gives a drive nothing, and enough for both sample discs.
constexpr unsigned long long kTargetFree = 10'000'000'000;

// The progress page of the tests: the worker's calls land in the log; a test may act on progress.
class TestPage : public ActionLog {
public:
    using ActionLog::ActionLog;
    // Called on each progress change while the worker runs, which lets a test request a cancel in
    // the middle of a disc.
    std::function<void(int position)> onProgress;
    // Keeps the peak, so that a smaller range set later in the run does not hide the one used for
    // copying.
    int largestRange = 0;

protected:
    void progressChanged() override
    {
        largestRange = std::max(largestRange, progressRange());
        if (onProgress)
            onProgress(progressPos());
    }
};

// Binary mode keeps the "\r\n" line ends, so comparisons are exact to the byte. A file that cannot
// be opened reads as an empty string, which makes a missing golden file fail the comparison
// instead of throwing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every file below a folder, "relative path=size", sorted.
std::string tree(const std::string& folder)
{
    // A missing folder gives an empty string; without the exists() test the iterator would throw.
    std::vector<std::string> lines;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            lines.push_back(fs::relative(entry.path(), folder).string() +
                            (entry.is_directory() ? "/" : "=" + std::to_string(entry.file_size())));
    // Directory iteration has no fixed order, so two equal trees compare equal only once sorted.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// Runs the worker against a sample installation written anew for each test. A test normally calls
// choose() to make the selections and build the plan, changes plan or state if it needs to, calls
// run(), and then compares the log, the message boxes, the files and the resulting settings. Tests
// with several cases replace state_ and page_ for each case, in that order, because the page is
// built on the state.
class CopyWorkerTest : public kez::test::WizardFixture {
protected:
    // The base SetUp() runs first. The sample must be written before its settings file can become
    // the profile and its folders can stand for drives. C and D are defined directly on the
    // platform, with folders of the sample, so their letters are added to drives_ by hand.
    void SetUp() override
    {
        WizardFixture::SetUp();
        kez::sample::writeSampleInstallation(dir_.file("install"));
        installation_ = std::make_unique<kez::sample::SampleInstallation>(dir_.file("install"));
        kez::setProfileFile(installation_->settingsPath());
        platform::Drives::define({'C', installation_->file("drive_c"), DRIVE_FIXED, "SYSTEM", 1});
        platform::Drives::define({'D', importDisc(), DRIVE_CDROM, "BRIMP2611", 2});
        drives_.insert(drives_.end(), {'C', 'D'});
        defineDrive('F', DRIVE_FIXED, kTargetFree);
        // A known starting value: the configuration compared after a run includes the catalog
        // location, so the golden files show whether the run replaced it.
        setCatalogLocation("c:\\Former\\QSCatalog");
        state_ = std::make_unique<WizardState>(installation_->file("SubsetListP4.xml"));
        page_ = std::make_unique<TestPage>(*state_);
    }

    std::string importDisc() const { return installation_->file("discs/BRIMP2611"); }
    std::string domesticCopy() const { return installation_->file("drive_c/BRIMOLTData/BRDOM2611"); }
    std::string target(const std::string& disc) const { return onDrive('F', "BRIMOLTData/" + disc); }

    // The pages' choices: the discs to copy from the source drive, the drives to copy to, the
    // installed copies to remove (measured as the installed-data page does).
    void choose(const std::vector<std::string>& discs, const std::vector<std::string>& removals = {},
                const std::string& sourceDrive = "d:\\")
    {
        // A failed ASSERT here returns from choose() only, and the test would go on without a
        // built plan.
        auto& available = state_->getAvailableDiscs();
        ASSERT_TRUE(available.loadDiscList()) << available.loadError();
        for (int i = 0; i < available.count(); ++i)
            available.disc(i).selected =
                std::find(discs.begin(), discs.end(), available.disc(i).name) != discs.end();
        available.setSourceDrive(sourceDrive);
        auto& installed = state_->getInstalledDiscs();
        installed.findInstalled(false);
        for (int i = 0; i < installed.count(); ++i) {
            auto& copy = installed.disc(i);
            // The folder must match the recorded text exactly, including case: the sample's
            // domestic copy is listed under "C:\\", while the drive roots used here are in lower
            // case.
            copy.remove = std::find(removals.begin(), removals.end(), copy.folder) != removals.end();
            // Measuring also fills entryCount, which the worker's progress range for a removal is
            // later compared with.
            if (copy.remove)
                copy.size = kez::measureFolder(copy.folder, copy.entryCount);
        }
        auto& devices = state_->getAvailableDevices();
        devices.findDevices(false);
        for (int i = 0; i < devices.count(); ++i)
            devices.device(i).selected = devices.device(i).root == "f:\\";
        // Built last, since the plan takes up the disc and drive selections made above. A test
        // that changes free space or folders after this point changes them for a finished plan.
        state_->getCopyPlan().build();
    }

    // Without an argument a worker is created for this run. A test that must reach the worker
    // during the run, for example to cancel it, passes its own. wait() returns before anything is
    // checked, so the log and the files are final by then.
    void run(ActionThread* worker = nullptr)
    {
        std::unique_ptr<ActionThread> own;
        if (!worker) {
            own = std::make_unique<ActionThread>(*page_);
            worker = own.get();
        }
        worker->start();
        worker->wait();
        EXPECT_TRUE(page_->finished());
    }

    // The data locations and the catalog folder as the run left them.
    std::string configuration() const
    {
        // The settings are read through a new ProfileFile on the sample's path, so the text shows
        // what the run left there. An absent catalog location appears as "(none)" and so differs
        // from an empty one.
        platform::ProfileFile settings(installation_->settingsPath());
        std::string out = "[DeviceWindow]\n";
        for (const auto& key : settings.keys("DeviceWindow"))
            out += key + "=" + settings.readString("DeviceWindow", key, "") + "\n";
        out += "[Directories]\n";
        for (const auto& key : settings.keys("Directories"))
            out += key + "=" + settings.readString("Directories", key, "") + "\n";
        out += "[registry]\nDataLocation=" + catalogLocation().value_or("(none)") + "\n";
        return out;
    }

    void expectConfiguration(const char* golden) const
    {
        // The golden directory macro must expand to a string literal, as it is joined with "/" at
        // compile time.
        EXPECT_EQ(configuration(), readFile(std::string(KEZ_COPYWIZARD_GOLDEN_DIR "/") + golden))
            << golden;
    }

    // Each shown box becomes its help id, a blank and its text. In these tests 2000 goes with a
    // folder that was not removed, 2002 with a request to insert a disc and 2004 with a file that
    // was not copied.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& box : platform::MessageBoxes::log())
            out.push_back(std::to_string(box.helpId) + " " + box.text);
        return out;
    }

    // Destruction runs in reverse order, so page_ goes before the state_ it was built on.
    std::unique_ptr<kez::sample::SampleInstallation> installation_;
    std::unique_ptr<WizardState> state_;
    std::unique_ptr<TestPage> page_;
};

TEST_F(CopyWorkerTest, CopiesTheSampleDiscWholeAndRecordsIt)
{
    choose({"BRIMP2611"});
    int lastPosition = 0;
    page_->onProgress = [&](int position) { lastPosition = position; };
    run();

    EXPECT_EQ(page_->log(), "Copying BRIMP2611 to f:\\BRIMOLTData\\BRIMP2611... Done.\r\n"
                            "Updating Brimolt Configuration file... Done.\r\n");
    // Equal trees mean that no file is missing and that nothing extra, such as a partial file, is
    // left in the target. The loop below then compares the contents, which the tree reduces to
    // sizes.
    EXPECT_EQ(tree(target("BRIMP2611")), tree(importDisc()));
    for (const auto& entry : fs::recursive_directory_iterator(importDisc())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(readFile(target("BRIMP2611") + "/" +
                               fs::relative(entry.path(), importDisc()).string()),
                      readFile(entry.path()))
                << entry.path();
        }
    }
    EXPECT_TRUE(state_->getCopyPlan().entry(0).disc.copied);
    // The range is the disc's size divided by 1000.
    EXPECT_EQ(page_->largestRange, state_->getCopyPlan().entry(0).disc.size / 1000);
    EXPECT_GT(lastPosition, 0);
    EXPECT_TRUE(messages().empty());
    expectConfiguration("whole-copy.txt");
}

// The mapping dialog takes an empty folder: the copy goes to the drive's root and the disc's name.
TEST_F(CopyWorkerTest, WithoutAFolderTheCopyGoesToTheDrivesRoot)
{
    choose({"BRIMP2611"});
    // The folder is cleared after choose(), because choose() builds the plan whose devices are
    // changed here.
    auto& plan = state_->getCopyPlan();
    for (int d = 0; d < plan.deviceCount(); ++d)
        plan.device(d).folder.clear();
    run();

    // The root "f:\\" already ends in a backslash and the separator after the empty folder adds
    // another. The same doubled form is expected in the settings below, while the files land in
    // BRIMP2611 directly under the root.
    EXPECT_EQ(page_->log(), "Copying BRIMP2611 to f:\\\\BRIMP2611... Done.\r\n"
                            "Updating Brimolt Configuration file... Done.\r\n");
    EXPECT_EQ(tree(onDrive('F', "BRIMP2611")), tree(importDisc()));
    EXPECT_TRUE(messages().empty());
    EXPECT_NE(configuration().find("f:\\\\BRIMP2611"), std::string::npos) << configuration();
}

TEST_F(CopyWorkerTest, CancelAbandonsTheDiscBeingCopiedAndTheNextDiscFollows)
{
    // D: holds the import disc: the domestic disc is asked for first and inserted at the prompt,
    // then the import disc again.
    platform::MessageBoxes::setPresenter([&](HWND, const std::string& text, const std::string&,
                                             UINT, DWORD helpId) {
        // The prompt's text names the wanted disc, so the presenter puts the matching folder into
        // D: before it answers OK, as a user changing discs would.
        bool domestic = text.find("BRDOM2611") != std::string::npos;
        platform::Drives::insertDisc('D', domestic ? domesticCopy() : importDisc(), "");
        return IDOK;
    });
    choose({"BRIMP2611", "BRDOM2611"});
    // Created here instead of inside run(), so that the progress callback can call requestCancel()
    // on it.
    ActionThread worker(*page_);
    page_->onProgress = [&](int position) {
        // Cancels only while the first disc is being copied: a position above 0 shows that copying
        // has begun, and the missing "BRIMP2611 to" shows that the second disc's log line is not
        // yet written. Without that last test, progress on the second disc would cancel it as
        // well.
        if (position > 0 && page_->log().find("Copying BRDOM2611") != std::string::npos &&
            page_->log().find("BRIMP2611 to") == std::string::npos)
            worker.requestCancel();
    };
    run(&worker);

    // The cancel ends one disc, not the run: the second disc is copied and the settings are still
    // updated.
    EXPECT_EQ(page_->log(),
              "Copying BRDOM2611 to f:\\BRIMOLTData\\BRDOM2611... Cancelled.\r\n"
              "Copying BRIMP2611 to f:\\BRIMOLTData\\BRIMP2611... Done.\r\n"
              "Updating Brimolt Configuration file... Done.\r\n");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{
                  "2002 Please insert the BRDOM2611 disc into the d:\\ DVD drive and press 'OK' "
                  "when ready.  To skip this disc, press 'Cancel'",
                  "2002 Please insert the BRIMP2611 disc into the d:\\ DVD drive and press 'OK' "
                  "when ready.  To skip this disc, press 'Cancel'"}));
    // Only folders are left of the cancelled disc: no file begun, no partial file, no marker.
    for (const auto& entry : fs::recursive_directory_iterator(target("BRDOM2611")))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    EXPECT_EQ(tree(target("BRIMP2611")), tree(importDisc()));
    expectConfiguration("cancelled-then-copied.txt");
}

TEST_F(CopyWorkerTest, AFailingFileIsRetriedUntilTheUserCancels)
{
    // A folder where the file should go: the copy cannot put the file in place.
    fs::create_directories(target("BRIMP2611") + "/main.adb");
    // The order of the cases matters. The blocking folder is made once, and the first case must
    // leave it in place for the second, whose presenter removes it. In the other order the first
    // run would clear the obstacle and nothing would fail afterwards.
    struct Case {
        const char* what;
        bool fixOnRetry;
        std::vector<int> answers;
        const char* log;
        const char* golden;
    } cases[] = {
        {"retried and cancelled", false, {IDOK, IDCANCEL},
         "Copying BRIMP2611 to f:\\BRIMOLTData\\BRIMP2611... Cancelled.\r\n", "not-copied.txt"},
        {"retried after the cause was removed", true, {IDOK},
         "Copying BRIMP2611 to f:\\BRIMOLTData\\BRIMP2611... Done.\r\n", "whole-copy.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MessageBoxes::clearLog();
        // Put back for each case, so that a location left by the previous run cannot affect the
        // comparison.
        setCatalogLocation("c:\\Former\\QSCatalog");
        size_t answered = 0;
        platform::MessageBoxes::setPresenter([&](HWND, const std::string&, const std::string&,
                                                 UINT, DWORD) {
            // Happens before the answer is returned, so the retry already finds the path free. The
            // blocking folder is empty, and fs::remove() deletes an empty directory.
            if (c.fixOnRetry)
                fs::remove(target("BRIMP2611") + "/main.adb");
            // at() throws when the worker asks more often than there are answers, so a retry that
            // does not end shows up as a failure.
            return c.answers.at(answered++);
        });
        state_ = std::make_unique<WizardState>(installation_->file("SubsetListP4.xml"));
        page_ = std::make_unique<TestPage>(*state_);
        choose({"BRIMP2611"});
        run();

        EXPECT_EQ(page_->log(), std::string(c.log) + "Updating Brimolt Configuration file... Done.\r\n");
        // One prompt for each failed attempt: OK then Cancel means two failures, while a single OK
        // means that the second attempt succeeded.
        EXPECT_EQ(messages().size(), c.answers.size());
        for (const auto& message : messages())
            EXPECT_EQ(message, "2004 Error copying \\main.adb to f:\\BRIMOLTData\\BRIMP2611.  "
                               "Please check that the disc is OK, and that the destination "
                               "directory is not full.  Press OK to retry, or 'Cancel' to quit.");
        // brimolt.ver is in the target only after a complete copy; a cancelled disc must not have
        // it.
        EXPECT_EQ(fs::exists(target("BRIMP2611") + "/brimolt.ver"), c.fixOnRetry);
        expectConfiguration(c.golden);
    }
}

TEST_F(CopyWorkerTest, RemovesAnInstalledCopyAndDropsItFromTheSettings)
{
    const std::string copy = "C:\\BRIMOLTData\\BRDOM2611";
    // Taken before the run, as the folder is gone afterwards; it is printed if the removal did not
    // happen.
    const std::string before = tree(domesticCopy());
    choose({}, {copy});
    auto& installed = state_->getInstalledDiscs();
    ASSERT_EQ(installed.disc(0).folder, copy);
    // Counted before the run for the same reason, and compared with the final progress position.
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(domesticCopy()))
        files += entry.is_regular_file();
    run();

    EXPECT_EQ(page_->log(), "Removing Brimolt Domestic 11/2026 from " + copy + "... Done.\r\n"
                            "Updating Brimolt Configuration file... Done.\r\n");
    EXPECT_FALSE(fs::exists(domesticCopy())) << before;
    EXPECT_TRUE(installed.disc(0).removed);
    // The range is the entryCount that choose() measured, whereas the position is checked against
    // the regular files alone.
    EXPECT_EQ(page_->progressRange(), installed.disc(0).entryCount);
    EXPECT_EQ(page_->progressPos(), files);
    expectConfiguration("removed.txt");
}

TEST_F(CopyWorkerTest, ADriveRootIsNeverRemoved)
{
    // Adds a data location that is a bare drive root. It turns up as the installed copy with index
    // 2, behind those of the sample settings.
    kez::writeProfileString("DeviceWindow", "Device_5", "c:\\,0");
    choose({}, {"c:\\"});
    run();
    // The two blanks after "Removing" surround an empty name. The line ends in "Done." for a
    // refused removal too, so the outcome is read from the message and the removed flag.
    EXPECT_EQ(page_->log(), "Removing  from c:\\... Done.\r\n"
                            "Updating Brimolt Configuration file... Done.\r\n");
    EXPECT_EQ(messages(), (std::vector<std::string>{"2000 ERROR: Unable to remove c:\\.  You will "
                                                    "need to remove this directory manually!"}));
    EXPECT_TRUE(fs::exists(domesticCopy()));
    ASSERT_EQ(state_->getInstalledDiscs().disc(2).folder, "c:\\");
    EXPECT_FALSE(state_->getInstalledDiscs().disc(2).removed);
}

// The worker removes only a data copy's own folder, whatever the settings name.
TEST_F(CopyWorkerTest, FoldersThatAreNoDataCopiesStay)
{
    struct Case {
        const char* what;
        const char* folder;
    };
    // Each folder is refused for a different reason. Plain has nothing that identifies a data
    // copy. Install does have a brimolt.ver, so only its being the installation folder keeps it.
    // The drive root contains that folder.
    const Case cases[] = {
        {"a folder without a marker or an identifying file", "c:\\Plain"},
        {"the installation folder", "c:\\Install"},
        {"a folder that holds the installation", "c:\\"},
    };
    dir_.write("install/drive_c/Plain/notes.txt", "");
    dir_.write("install/drive_c/Install/brimolt.ver", "installation\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MessageBoxes::clearLog();
        state_ = std::make_unique<WizardState>(installation_->file("SubsetListP4.xml"));
        // Set on the new state before the run, because the second and third cases depend on the
        // worker knowing the installation folder.
        state_->setInstallFolder("c:\\Install");
        page_ = std::make_unique<TestPage>(*state_);
        // Each case writes the same key, so its folder replaces the previous one. It must be
        // written before choose(), which looks up the installed copies and marks the one with this
        // folder.
        kez::writeProfileString("DeviceWindow", "Device_5", std::string(c.folder) + ",0");
        choose({}, {c.folder});
        run();
        EXPECT_EQ(messages(), (std::vector<std::string>{"2000 ERROR: Unable to remove " +
                                                        std::string(c.folder) +
                                                        ".  You will need to remove this "
                                                        "directory manually!"}));
    }
    // Checked after the loop, so the files must have outlasted all three runs, including the one
    // aimed at the whole drive.
    EXPECT_TRUE(fs::exists(installation_->file("drive_c/Plain/notes.txt")));
    EXPECT_TRUE(fs::exists(installation_->file("drive_c/Install/brimolt.ver")));
}

TEST_F(CopyWorkerTest, NetworkModeOnlyRecordsTheNetworkFolders)
{
    defineDrive('N', DRIVE_REMOTE);
    // Two of the folders hold a brimolt.ver, one of them together with a QSCatalog folder, and the
    // third has neither. The golden file fixes what is recorded for each.
    writeOnDrive('N', "Data/Disc/brimolt.ver", "Network disc\r\n");
    writeOnDrive('N', "Data/Parts/QSCatalog/version.br", "1");
    writeOnDrive('N', "Data/Parts/brimolt.ver", "Parts\r\n");
    writeOnDrive('N', "Data/Empty/readme.txt", "no marker");
    state_ = std::make_unique<WizardState>(installation_->file("SubsetListP4.xml"));
    page_ = std::make_unique<TestPage>(*state_);
    // A disc to copy and a copy to remove are chosen on purpose: with network folders set, the run
    // must carry out neither, as the log and the two checks on the folders show.
    choose({"BRIMP2611"}, {"C:\\BRIMOLTData\\BRDOM2611"});
    state_->setNetworkDataFolders({"n:\\Data\\Disc", "n:\\Data\\Parts", "n:\\Data\\Empty"});
    run();

    EXPECT_EQ(page_->log(), "Adding network drives... Done.\r\n"
                            "Updating Brimolt Configuration file... Done.\r\n");
    EXPECT_TRUE(fs::exists(domesticCopy()));
    EXPECT_FALSE(fs::exists(target("BRIMP2611")));
    expectConfiguration("network.txt");
}

// What stands in the disc's folder for one of its files: a FIFO or a device is refused by its
// name without being opened (the user then cancels the disc); a link is copied as nothing; a
// plain file is copied. Devices take root to make: without it their rows are left out.
TEST_F(CopyWorkerTest, WhatStandsForADiscsFileIsCopiedOnlyAsAPlainFile)
{
    const std::string outside = dir_.file("outside.txt");
    dir_.write("outside.txt", "not the disc's");
    const std::string file = importDisc() + "/coverage.txt";
    // Read before anything replaces the file, to restore it for the plain row and to compare the
    // copy with.
    const std::string plain = readFile(file);
    for (const kez::test::DiscEntry& c : kez::test::discEntries(outside)) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left, both the copy in the target and the entry on the
        // disc, so that each row starts without either.
        fs::remove_all(target("BRIMP2611"));
        fs::remove(file);
        if (!c.make) {
            dir_.write("install/discs/BRIMP2611/coverage.txt", plain);
        } else if (int error = c.make(file); error != 0) {
            // Where the right to make a device is lacking, the row is skipped; a different error
            // is a failure of the test itself.
            EXPECT_EQ(error, EPERM) << "only a device takes a right";
            continue;
        }
        // Started after the entry is made, so that writing it does not count as an opening. It
        // also watches the outside file, which would show a link being followed.
        const kez::test::OpenWatch watch({file, outside});
        ASSERT_TRUE(watch.valid());
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::clearScript();
        // One Cancel for each row. A row that is not refused leaves its answer unused, which is
        // why the script is cleared first.
        platform::MessageBoxes::script({IDCANCEL});
        state_ = std::make_unique<WizardState>(installation_->file("SubsetListP4.xml"));
        page_ = std::make_unique<TestPage>(*state_);
        choose({"BRIMP2611"});
        run();

        // Only the plain file may be opened. The result is taken before the checks below read any
        // file.
        EXPECT_EQ(watch.opened(), c.copied) << "opened";
        EXPECT_EQ(page_->log(), std::string("Copying BRIMP2611 to f:\\BRIMOLTData\\BRIMP2611... ") +
                                    (c.refused ? "Cancelled." : "Done.") +
                                    "\r\nUpdating Brimolt Configuration file... Done.\r\n");
        EXPECT_EQ(messages(), c.refused ? std::vector<std::string>{
                                              "2004 Error copying \\coverage.txt to "
                                              "f:\\BRIMOLTData\\BRIMP2611.  Please check that the "
                                              "disc is OK, and that the destination directory "
                                              "is not full.  Press OK to retry, or 'Cancel' to "
                                              "quit."}
                                        : std::vector<std::string>{});
        const std::string copy = target("BRIMP2611") + "/coverage.txt";
        // symlink_status() does not follow links, so a link made in the target would count as
        // present even if it pointed nowhere. For a link on the disc the run ends in "Done." with
        // nothing at this path.
        EXPECT_EQ(fs::exists(fs::symlink_status(copy)), c.copied);
        if (c.copied) {
            EXPECT_EQ(readFile(copy), plain);
        }
    }
    platform::MessageBoxes::clearScript();
    fs::remove(file);
    dir_.write("install/discs/BRIMP2611/coverage.txt", plain);
}

// Free space is judged once, by the plan: a disc it found no room for is passed over without a
// word, and a disc it placed is copied whatever the drive reports by then (a drive that really
// filled fails a file, and the copy error lets the user make room and retry).
TEST_F(CopyWorkerTest, OnlyThePlanDecidesWhetherADiscHasRoom)
{
    // The first case plans with 1000 bytes free, so the disc gets no drive and the log holds only
    // the settings line. The second plans with kTargetFree and copies the disc, although the drive
    // reports 1000 bytes during the run.
    struct Case {
        const char* what;
        unsigned long long freeWhenPlanned;
        const char* log;
        const char* golden;
    } cases[] = {
        {"a disc the plan found no room for", 1000, "", "not-copied.txt"},
        {"a drive that filled since the plan", kTargetFree,
         "Copying BRIMP2611 to f:\\BRIMOLTData\\BRIMP2611... Done.\r\n", "whole-copy.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCatalogLocation("c:\\Former\\QSCatalog");
        platform::MessageBoxes::clearLog();
        // Must come before choose(), which reads the drive's free space and builds the plan.
        platform::Drives::setFreeSpace('F', c.freeWhenPlanned);
        state_ = std::make_unique<WizardState>(installation_->file("SubsetListP4.xml"));
        page_ = std::make_unique<TestPage>(*state_);
        choose({"BRIMP2611"});
        // Changed between planning and running: a worker that checked the space again would now
        // skip the disc or show a message.
        platform::Drives::setFreeSpace('F', 1000);
        run();
        EXPECT_EQ(page_->log(), std::string(c.log) + "Updating Brimolt Configuration file... Done.\r\n");
        EXPECT_TRUE(messages().empty());
        expectConfiguration(c.golden);
    }
}

}  // namespace
