// The utility's backups, restores and cache clearing: the messages of each command, a failure
// at any file or at any step of the swap keeping the previous backup or the current files whole
// and nothing piling up beside the backup, links beside the backup (also swapped in while a
// backup runs) and another user's link for the estimates folder never followed, the settings
// file restored only from a plain file of the user's or root's and never beside one in another
// case, restores refused while an estimate is open elsewhere, and the cache cleared without
// following links.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "estimates/EstimateTime.h"
#include "platform/os/Clock.h"
#include "tests/utility/UtilityFixture.h"

namespace kez {

// A step of the swap by its name in a failure's message.
void PrintTo(DataBackup::SwapStep step, std::ostream* out)
{
    const char* const names[] = {"Exchange", "StepAside", "PutInPlace", "PutBack"};
    *out << names[static_cast<int>(step)];
}

}  // namespace kez

namespace kez::test {
namespace {

using BrutilBackupTest = UtilityFixture;

struct CommandCase {
    const char* name;
    std::function<void(UtilityFixture&)> setup;
    void (DataBackup::*command)();
    std::vector<int> answers;
    const char* message;
};

class BrutilCommandMessages : public UtilityFixture,
                              public ::testing::WithParamInterface<CommandCase> {};

TEST_P(BrutilCommandMessages, EndsWithItsMessage)
{
    const auto& c = GetParam();
    if (c.setup)
        c.setup(*this);
    platform::MessageBoxes::script(c.answers);
    (DataBackup(folders_, nullptr).*c.command)();
    EXPECT_EQ(lastMessage(), c.message) << c.name;
}

void annotations(UtilityFixture& f) { f.write("install/annotate/a1.ano", "one"); }
void backedUpAnnotations(UtilityFixture& f) { f.write("KIVBackup/annotate/a1.ano", "one"); }
void estimates(UtilityFixture& f)
{
    f.write("install/estimate/00000000.KEZ", "estimate");
    f.write("install/estimate/DIR.KEZ", "index");
}
void backedUpEstimates(UtilityFixture& f) { f.write("KIVBackup/estimate/00000000.kez", "old"); }

const CommandCase kCommandCases[] = {
    {"NoAnnotations", nullptr, &DataBackup::backupAnnotations, {},
     "There are no Annotation files to backup."},
    {"AnnotationsBackedUp", annotations, &DataBackup::backupAnnotations, {},
     "The Annotation files have been backed up."},
    {"OnlyIndexFiles",
     [](UtilityFixture& f) {
         f.write("install/estimate/old.est", "x");
         f.write("install/estimate/estimate.dir", "x");
     },
     &DataBackup::backupEstimates, {}, "There are no Estimates files to backup."},
    {"EstimatesBackedUp", estimates, &DataBackup::backupEstimates, {},
     "The Estimate files have been backed up."},
    {"NoAnnotationsToRestore", nullptr, &DataBackup::restoreAnnotations, {},
     "There are no Annotation files to restore."},
    {"AnnotationsRestored", backedUpAnnotations, &DataBackup::restoreAnnotations, {IDOK},
     "The Annotation files have been restored."},
    {"RestoreCancelled", backedUpEstimates, &DataBackup::restoreEstimates, {IDCANCEL},
     "Are you sure you want to replace any existing Estimate files to restore the backed up "
     "Estimate files?"},
    {"EstimatesRestored", backedUpEstimates, &DataBackup::restoreEstimates, {IDOK},
     "The Estimate files have been restored."},
    {"SettingsBackedUp", nullptr, &DataBackup::backupSettings, {},
     "The KEZ.INI file has been backed up."},
    {"SettingsBackupKept",
     [](UtilityFixture& f) { f.write("KIVBackup/kez.ini", "first"); },
     &DataBackup::backupSettings, {}, "The KEZ.INI file was not backed up."},
    {"NoSettingsToRestore", nullptr, &DataBackup::restoreSettings, {},
     "There is no KEZ.INI file to restore."},
    {"SettingsNotOverwritten",
     [](UtilityFixture& f) { f.write("KIVBackup/kez.ini", "backup"); },
     &DataBackup::restoreSettings, {IDOK}, "The KEZ.INI file was not restored."},
    {"NoCacheLocations", nullptr, &DataBackup::clearCache, {},
     "The Cache directory cannot be located."},
};

INSTANTIATE_TEST_SUITE_P(Commands, BrutilCommandMessages,
                         ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrutilBackupTest, BackupIntoItselfDeletesNothing)
{
    write("KIVBackup/annotate/a1.ano", "one");
    // The backup itself (named in another case), and the folders a backup makes beside it.
    const char* const folders[][2] = {{"KIVBackup/annotate", "KIVBackup/ANNOTATE"},
                                      {"KIVBackup/annotate.new", "KIVBackup/annotate.new"},
                                      {"KIVBackup/annotate.old", "KIVBackup/annotate.old"}};
    for (const auto& [folder, setting] : folders) {
        write(std::string(folder) + "/a1.ano", "one");
        writeProfileString("Directories", "Annotation", file(setting));
        DataBackup(folders_, nullptr).backupAnnotations();
        EXPECT_NE(lastMessage().find("were not backed up"), std::string::npos) << folder;
        EXPECT_EQ(read(std::string(folder) + "/a1.ano"), "one") << folder;
    }
    writeProfileString("Directories", "Annotation", file("KIVBackup/ANNOTATE"));

    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).restoreAnnotations();
    EXPECT_NE(lastMessage().find("were not restored"), std::string::npos);
    EXPECT_EQ(read("KIVBackup/annotate/a1.ano"), "one");
}

TEST_F(BrutilBackupTest, TwoBackupsAndARestoreLeaveOneBackup)
{
    write("install/annotate/a1.ano", "one");
    write("install/annotate/a2.ano", "two");
    DataBackup(folders_, nullptr).backupAnnotations();
    std::filesystem::remove(file("install/annotate/a1.ano"));
    write("install/annotate/a2.ano", "two, changed");
    write("install/annotate/a3.ano", "three");
    write("KIVBackup/annotate/readme.txt", "no annotation, kept");
    DataBackup(folders_, nullptr).backupAnnotations();
    EXPECT_EQ(lastMessage(), "The Annotation files have been backed up.");
    EXPECT_EQ(filesOf("KIVBackup/annotate"),
              (std::vector<std::string>{"a2.ano", "a3.ano", "readme.txt"}));
    EXPECT_EQ(read("KIVBackup/annotate/a2.ano"), "two, changed");

    write("install/annotate/a2.ano", "two, changed again");
    write("install/annotate/a4.ano", "four");
    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).restoreAnnotations();
    EXPECT_EQ(lastMessage(), "The Annotation files have been restored.");
    EXPECT_EQ(filesOf("install/annotate"), (std::vector<std::string>{"a2.ano", "a3.ano"}));
    EXPECT_EQ(read("install/annotate/a2.ano"), "two, changed");
    EXPECT_EQ(filesOf("KIVBackup"), std::vector<std::string>{"annotate"});
}

// Links where a backup puts its new copy, keeps the one it replaces, or finds the backup itself
// are removed as links: what they lead to is neither written nor removed.
TEST_F(BrutilBackupTest, LinksBesideTheBackupAreNeverFollowed)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* link;
        bool earlierBackup;
    };
    const Case cases[] = {
        {"annotate.new", true},
        {"annotate.old", true},
        {"annotate.old", false},
        {"annotate", false},
    };
    write("install/annotate/a1.ano", "one");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + (c.earlierBackup ? " beside a backup" : " alone"));
        fs::remove_all(file("KIVBackup"));
        fs::remove_all(file("elsewhere"));
        write("elsewhere/a1.ano", "not a backup");
        write("elsewhere/keep.txt", "kept");
        if (c.earlierBackup)
            write("KIVBackup/annotate/a0.ano", "the earlier backup");
        fs::create_directories(file("KIVBackup"));
        fs::create_directory_symlink(file("elsewhere"), file(std::string("KIVBackup/") + c.link));
        DataBackup(folders_, nullptr).backupAnnotations();
        EXPECT_EQ(lastMessage(), "The Annotation files have been backed up.");
        EXPECT_EQ(filesOf("elsewhere"), (std::vector<std::string>{"a1.ano", "keep.txt"}));
        EXPECT_EQ(read("elsewhere/a1.ano"), "not a backup");
        EXPECT_FALSE(fs::is_symlink(file("KIVBackup/annotate")));
        EXPECT_EQ(filesOf("KIVBackup/annotate"), std::vector<std::string>{"a1.ano"});
        EXPECT_EQ(read("KIVBackup/annotate/a1.ano"), "one");
        EXPECT_EQ(filesOf("KIVBackup"), std::vector<std::string>{"annotate"});
    }
}

TEST_F(BrutilBackupTest, BackupAndRestoreCopyOnlyTheFoldersOwnFilesAndNameTheRest)
{
    // The estimates folder is open to the users' group; one of them plants links to a file and
    // a folder only root may read, and a second name of that file.
    namespace fs = std::filesystem;
    write("install/estimate/00000000.KEZ", "estimate");
    write("install/estimate/00000001.KEZ", "private estimate");
    fs::permissions(file("install/estimate/00000001.KEZ"), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(file("install/estimate"), fs::perms::all & ~fs::perms::others_write);
    write("secret/root-only.dat", "the root's secret");
    fs::permissions(file("secret/root-only.dat"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(file("secret/root-only.dat"), file("install/estimate/zz_secret.dat"));
    fs::create_symlink(file("secret/root-only.dat"), file("install/estimate/00000009.KEZ"));
    fs::create_directory_symlink(file("secret"), file("install/estimate/zdir.dat"));
    fs::create_hard_link(file("secret/root-only.dat"), file("install/estimate/hard.dat"));

    DataBackup(folders_, nullptr).backupEstimates();
    std::string message = lastMessage();
    EXPECT_EQ(message.rfind("The Estimate files have been backed up.", 0), 0u) << message;
    for (const char* skipped : {"zz_secret.dat", "00000009.KEZ", "zdir.dat", "hard.dat"})
        EXPECT_NE(message.find("\n    " + std::string(skipped)), std::string::npos) << message;
    EXPECT_EQ(filesOf("KIVBackup/estimate"),
              (std::vector<std::string>{"00000000.KEZ", "00000001.KEZ"}));
    EXPECT_EQ(fs::status(file("KIVBackup/estimate/00000001.KEZ")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "the copy is no easier to read than the estimate";

    // The backup folder is no different: a link planted there is not restored.
    fs::create_symlink(file("secret/root-only.dat"), file("KIVBackup/estimate/00000005.KEZ"));
    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).restoreEstimates();
    message = lastMessage();
    EXPECT_EQ(message.rfind("The Estimate files have been restored.", 0), 0u) << message;
    EXPECT_NE(message.find("\n    00000005.KEZ"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(fs::symlink_status(file("install/estimate/00000005.KEZ"))));
    EXPECT_EQ(read("install/estimate/00000000.KEZ"), "estimate");
    EXPECT_EQ(read("secret/root-only.dat"), "the root's secret");
}

// Another user who may write the folder holding the estimates puts a link to a folder of root's
// in place of the folder, or of a folder above it: root's backup and restore refuse it, say so
// and touch nothing there.
TEST_F(BrutilBackupTest, AnotherUsersLinkForTheEstimatesFolderIsRefused)
{
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user takes root to make";
    constexpr uid_t kOtherUser = 65534;
    struct Case {
        const char* setting;  // the estimates folder the settings name
        const char* link;     // where the other user's link stands
    };
    const Case cases[] = {
        {"shared/est", "shared/est"},
        {"shared/above/est", "shared/above"},
    };
    for (const Case& c : cases) {
        for (bool restoring : {false, true}) {
            SCOPED_TRACE(std::string(c.link) + (restoring ? ", restoring" : ", backing up"));
            fs::remove_all(file("shared"));
            fs::remove_all(file("KIVBackup"));
            write("secret/est/00000000.KEZ", "root's estimate");
            write("KIVBackup/estimate/00000000.KEZ", "the backup");
            fs::create_directories(file("shared"));
            fs::permissions(file("shared"), fs::perms::all);
            fs::create_directory_symlink(
                file(std::string(c.link) == c.setting ? "secret/est" : "secret"), file(c.link));
            ASSERT_EQ(::lchown(file(c.link).c_str(), kOtherUser, kOtherUser), 0);
            writeProfileString("Directories", "Estimate", file(c.setting));
            platform::MessageBoxes::script({IDOK});
            DataBackup backup(folders_, nullptr);
            restoring ? backup.restoreEstimates() : backup.backupEstimates();
            std::string message = lastMessage();
            EXPECT_NE(message.find(restoring ? "were not restored" : "were not backed up"),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find("the link " + file(c.link) + ", which belongs to another user"),
                      std::string::npos)
                << message;
            EXPECT_EQ(filesOf("secret/est"), std::vector<std::string>{"00000000.KEZ"});
            EXPECT_EQ(read("secret/est/00000000.KEZ"), "root's estimate");
            EXPECT_EQ(read("KIVBackup/estimate/00000000.KEZ"), "the backup");
        }
    }
}

const char* const kEstimateFiles[] = {"00000000.KEZ", "00000001.KEZ", "DIR.KEZ", "ENF.DAT"};

TEST_F(BrutilBackupTest, FailedBackupKeepsThePreviousOne)
{
    for (const char* name : kEstimateFiles)
        write(std::string("KIVBackup/estimate/") + name, std::string("old ") + name);
    for (const char* name : kEstimateFiles)
        write(std::string("install/estimate/") + name, std::string("new ") + name);
    for (const char* failing : kEstimateFiles) {
        DataBackup::setCopyFailureHook([&](const std::string& name) { return name == failing; });
        DataBackup(folders_, nullptr).backupEstimates();
        std::string message = lastMessage();
        EXPECT_NE(message.find("were not backed up"), std::string::npos) << failing;
        EXPECT_NE(message.find(failing), std::string::npos) << failing;
        for (const char* name : kEstimateFiles)
            EXPECT_EQ(read(std::string("KIVBackup/estimate/") + name), std::string("old ") + name)
                << "failing at " << failing;
        EXPECT_EQ(filesOf("KIVBackup"), std::vector<std::string>{"estimate"}) << failing;
    }
}

TEST_F(BrutilBackupTest, FailedRestoreKeepsTheCurrentEstimates)
{
    for (const char* name : kEstimateFiles)
        write(std::string("KIVBackup/estimate/") + name, std::string("backup ") + name);
    write("install/estimate/00000000.KEZ", "current 0");
    write("install/estimate/00000005.KEZ", "current 5, not in the backup");
    for (const char* failing : kEstimateFiles) {
        DataBackup::setCopyFailureHook([&](const std::string& name) { return name == failing; });
        platform::MessageBoxes::script({IDOK});
        DataBackup(folders_, nullptr).restoreEstimates();
        std::string message = lastMessage();
        EXPECT_NE(message.find("1 of 4 files could not be copied"), std::string::npos) << message;
        EXPECT_EQ(filesOf("install/estimate"),
                  (std::vector<std::string>{"00000000.KEZ", "00000005.KEZ"}))
            << failing;
        EXPECT_EQ(read("install/estimate/00000000.KEZ"), "current 0");
        EXPECT_EQ(filesOf("KIVBackup"), std::vector<std::string>{"estimate"}) << failing;
    }
    DataBackup::setCopyFailureHook({});
    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).restoreEstimates();
    EXPECT_EQ(lastMessage(), "The Estimate files have been restored.");
    EXPECT_EQ(read("install/estimate/DIR.KEZ"), "backup DIR.KEZ");
    EXPECT_FALSE(exists("install/estimate/00000005.KEZ"));
    // What the restore replaced is gone, and nothing is left beside the backup.
    EXPECT_EQ(filesOf("KIVBackup"), std::vector<std::string>{"estimate"});
}

// The swap of a new backup for the previous one, step by step: where the file system cannot
// exchange the two, the previous one steps aside, and when the new one then cannot take its
// place the previous one comes back whole. A previous backup that a run cut short left aside,
// with no backup beside it, takes the backup's name again before anything else.
TEST_F(BrutilBackupTest, ASwapThatFailsHalfWayPutsThePreviousBackupBack)
{
    using Step = DataBackup::SwapStep;
    struct Case {
        const char* name;
        std::map<Step, int> failures;  // the errno each failing step fails with
        std::vector<Step> steps;       // the steps tried
        bool placed;
        bool leftAside;  // the previous backup stands as "estimate.old", no "estimate"
    };
    const Case cases[] = {
        {"exchanged", {}, {Step::Exchange}, true, false},
        {"exchange failing", {{Step::Exchange, EIO}}, {Step::Exchange}, false, false},
        {"stepped aside and put in place",
         {{Step::Exchange, EINVAL}},
         {Step::Exchange, Step::StepAside, Step::PutInPlace},
         true,
         false},
        {"put in place failing after the step aside",
         {{Step::Exchange, EINVAL}, {Step::PutInPlace, EIO}},
         {Step::Exchange, Step::StepAside, Step::PutInPlace, Step::PutBack},
         false,
         false},
        {"left aside by a run cut short, exchange failing",
         {{Step::Exchange, EIO}},
         {Step::Exchange},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file("KIVBackup"));
        for (const char* name : kEstimateFiles) {
            write(std::string("KIVBackup/estimate/") + name, std::string("old ") + name);
            write(std::string("install/estimate/") + name, std::string("new ") + name);
        }
        write("KIVBackup/estimate/readme.txt", "no estimate, kept");
        if (c.leftAside)
            std::filesystem::rename(file("KIVBackup/estimate"), file("KIVBackup/estimate.old"));
        std::vector<Step> steps;
        DataBackup::setSwapFailureHook([&](Step step) {
            steps.push_back(step);
            auto failure = c.failures.find(step);
            return failure == c.failures.end() ? 0 : failure->second;
        });
        DataBackup(folders_, nullptr).backupEstimates();
        EXPECT_EQ(steps, c.steps);
        std::string message = lastMessage();
        EXPECT_NE(message.find(c.placed ? "have been backed up" : "The previous backup has been kept."),
                  std::string::npos)
            << message;
        EXPECT_EQ(filesOf("KIVBackup"), std::vector<std::string>{"estimate"});
        EXPECT_EQ(filesOf("KIVBackup/estimate"), (std::vector<std::string>{
                                                     "00000000.KEZ", "00000001.KEZ", "DIR.KEZ",
                                                     "ENF.DAT", "readme.txt"}));
        for (const char* name : kEstimateFiles)
            EXPECT_EQ(read(std::string("KIVBackup/estimate/") + name),
                      std::string(c.placed ? "new " : "old ") + name);
        EXPECT_EQ(read("KIVBackup/estimate/readme.txt"), "no estimate, kept");
    }
}

// A user who may write the backup folder swaps the name of the new copy, or of the previous
// backup stepping aside, for a link to a folder only root may read, at each moment a backup run
// by root works with that name: nothing is written into that folder or removed from it, the
// backup is never that link, and the previous backup or the new one stands whole.
TEST_F(BrutilBackupTest, NamesSwappedForLinksWhileABackupRunsLeadNowhere)
{
    namespace fs = std::filesystem;
    using Step = DataBackup::SwapStep;
    struct Case {
        const char* name;
        const char* swapped;       // the name put aside and replaced by the link
        bool duringCopies;         // swapped at the copy of the second file, else at `step`
        Step step;
        std::map<Step, int> failures;
        bool placed;
    };
    const Case cases[] = {
        {"the new copy's name while the files are copied", "estimate.new", true, Step::Exchange,
         {}, false},
        {"the new copy's name before the exchange", "estimate.new", false, Step::Exchange, {},
         false},
        {"the new copy's name before it is put in place", "estimate.new", false,
         Step::PutInPlace, {{Step::Exchange, EINVAL}}, false},
        {"the previous backup's name after it stepped aside", "estimate.old", false,
         Step::PutInPlace, {{Step::Exchange, EINVAL}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file("KIVBackup"));
        fs::remove_all(file("secret"));
        for (const char* name : {"a.dat", "b.kez", "c.kez"})
            write(std::string("secret/") + name, std::string("root's ") + name);
        fs::permissions(file("secret"), fs::perms::owner_all);
        for (const char* name : kEstimateFiles) {
            write(std::string("KIVBackup/estimate/") + name, std::string("old ") + name);
            write(std::string("install/estimate/") + name, std::string("new ") + name);
        }
        int swaps = 0;
        auto swap = [&] {
            if (swaps++ > 0)
                return;
            fs::rename(file(std::string("KIVBackup/") + c.swapped), file("KIVBackup/hidden"));
            fs::create_directory_symlink(file("secret"),
                                         file(std::string("KIVBackup/") + c.swapped));
        };
        int copies = 0;
        DataBackup::setCopyFailureHook([&](const std::string&) {
            if (c.duringCopies && ++copies == 2)
                swap();
            return false;
        });
        DataBackup::setSwapFailureHook([&](Step step) {
            if (!c.duringCopies && step == c.step)
                swap();
            auto failure = c.failures.find(step);
            return failure == c.failures.end() ? 0 : failure->second;
        });
        DataBackup(folders_, nullptr).backupEstimates();
        EXPECT_EQ(swaps, 1);
        std::string message = lastMessage();
        EXPECT_NE(message.find(c.placed ? "have been backed up" : "were not backed up"),
                  std::string::npos)
            << message;
        EXPECT_EQ(filesOf("secret"), (std::vector<std::string>{"a.dat", "b.kez", "c.kez"}));
        for (const char* name : {"a.dat", "b.kez", "c.kez"})
            EXPECT_EQ(read(std::string("secret/") + name), std::string("root's ") + name);
        EXPECT_FALSE(fs::is_symlink(file("KIVBackup/estimate")));
        for (const char* name : kEstimateFiles)
            EXPECT_EQ(read(std::string("KIVBackup/estimate/") + name),
                      std::string(c.placed ? "new " : "old ") + name);
        // The folder made and swapped away is emptied wherever it went.
        EXPECT_TRUE(filesOf("KIVBackup/hidden").empty());
    }
}

// Restore KEZ.INI copies only a plain file of one name that belongs to the running user or to
// root, never what a link leads to: root restoring over a link planted in a backup folder open
// to the users would put a file only root may read into the installation's settings.
TEST_F(BrutilBackupTest, SettingsAreRestoredOnlyFromAPlainFileOfTheUsersOwn)
{
    namespace fs = std::filesystem;
    constexpr uid_t kOtherUser = 65534;
    struct Case {
        const char* name;
        std::function<void(BrutilBackupTest&)> plant;  // puts KIVBackup/kez.ini in place
        const char* refusal;  // nullptr: restored
        bool needsRoot;
    };
    const Case cases[] = {
        {"a plain file", [](BrutilBackupTest& t) { t.write("KIVBackup/kez.ini", "[Backup]\n"); },
         nullptr, false},
        {"a link to a file only root may read",
         [](BrutilBackupTest& t) {
             fs::create_symlink(t.file("secret/root-only"), t.file("KIVBackup/kez.ini"));
         },
         "is a link", false},
        {"a second name of that file",
         [](BrutilBackupTest& t) {
             fs::create_hard_link(t.file("secret/root-only"), t.file("KIVBackup/kez.ini"));
         },
         "has a second name", false},
        {"another user's file",
         [](BrutilBackupTest& t) {
             t.write("KIVBackup/kez.ini", "[Theirs]\n");
             ASSERT_EQ(::chown(t.file("KIVBackup/kez.ini").c_str(), kOtherUser, kOtherUser), 0);
         },
         "belongs to another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        fs::remove(file("KIVBackup/kez.ini"));
        fs::remove(file("install/kez.ini"));
        write("secret/root-only", "root's secret");
        fs::permissions(file("secret/root-only"), fs::perms::owner_read | fs::perms::owner_write);
        c.plant(*this);
        platform::MessageBoxes::script({IDOK});
        DataBackup(folders_, nullptr).restoreSettings();
        std::string message = lastMessage();
        if (!c.refusal) {
            EXPECT_EQ(message, "The KEZ.INI file has been restored.");
            EXPECT_EQ(read("install/kez.ini"), "[Backup]\n");
            EXPECT_EQ(fs::status(file("install/kez.ini")).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::others_read);
            continue;
        }
        EXPECT_EQ(message, "The KEZ.INI file was not restored.\n\nThe file " +
                               platform::joinPath(folders_.backup, "kez.ini") + " " + c.refusal +
                               " and was not used.");
        EXPECT_FALSE(fs::exists(fs::symlink_status(file("install/kez.ini"))));
        EXPECT_EQ(read("secret/root-only"), "root's secret");
    }
}

// The settings file's name is matched without regard to case on both sides: a backup's
// "KEZ.INI" is restored as the installation's "kez.ini", and an installation that holds
// "KEZ.INI" keeps it and gets no second settings file beside it (Kez would read that one).
TEST_F(BrutilBackupTest, SettingsNamesMatchWithoutRegardToCase)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* backup;        // the backup's settings files, by name
        const char* installation;  // the installation's settings file; "" none
        const char* message;
        std::vector<std::string> installed;  // the installation's settings files afterwards
    };
    const Case cases[] = {
        {"a backup's KEZ.INI", "KEZ.INI", "", "The KEZ.INI file has been restored.", {"kez.ini"}},
        {"an installation's KEZ.INI", "kez.ini", "KEZ.INI", "The KEZ.INI file was not restored.",
         {"KEZ.INI"}},
        {"an installation's Kez.Ini", "KEZ.INI", "Kez.Ini", "The KEZ.INI file was not restored.",
         {"Kez.Ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file("KIVBackup"));
        fs::remove_all(file("install"));
        write(std::string("KIVBackup/") + c.backup, "[Backup]\n");
        fs::create_directories(file("install"));
        if (*c.installation)
            write(std::string("install/") + c.installation, "[Mine]\n");
        platform::MessageBoxes::script({IDOK});
        DataBackup(folders_, nullptr).restoreSettings();
        const std::vector<std::string> shown{"Are you sure you want to restore the KEZ.INI file?",
                                             c.message};
        EXPECT_EQ(messages(), shown);
        EXPECT_EQ(filesOf("install"), c.installed);
        const std::string kept = *c.installation ? "[Mine]\n" : "[Backup]\n";
        EXPECT_EQ(read("install/" + c.installed.front()), kept);
        EXPECT_EQ(read(std::string("KIVBackup/") + c.backup), "[Backup]\n");
    }
    // Two settings files in the backup, one in each case: there is no one file to restore.
    write("KIVBackup/kez.ini", "[Backup]\n");
    write("KIVBackup/KEZ.INI", "[Other]\n");
    fs::remove(file("install/Kez.Ini"));
    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).restoreSettings();
    EXPECT_EQ(messages(), std::vector<std::string>{"There is no KEZ.INI file to restore."});
    EXPECT_TRUE(filesOf("install").empty());
}

// The ACL entry an installation opened to its users' group gives a file of it, as getfacl
// prints it ("group:users:rwx\t#effective:r--"); empty when there is none.
std::string usersEntry(const std::string& path)
{
    std::string command = "getfacl --omit-header --absolute-names '" + path + "' 2>/dev/null";
    std::string entry;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe))
            if (std::string(line).rfind("group:users:", 0) == 0)
                entry = line;
        ::pclose(pipe);
    }
    return entry;
}

// What a member of the users' group may do with a file: the entry's rights, limited by the mask.
std::string usersRights(const std::string& entry)
{
    const std::string effective = "#effective:";
    auto at = entry.find(effective);
    return at != std::string::npos ? entry.substr(at + effective.size(), 3)
                                   : entry.substr(std::string("group:users:").size(), 3);
}

// In an installation opened to its users (the group's entry inherited by every new file), a
// restored settings file stays readable to the other members, as one Kez writes anew does.
TEST_F(BrutilBackupTest, RestoredSettingsStayReadableToTheInstallationsUsers)
{
    std::filesystem::remove(file("install/kez.ini"));
    const std::string open = "setfacl -m g:users:rwx,d:g:users:rwx '" + file("install") +
                             "' 2>/dev/null";
    if (std::system(open.c_str()) != 0)
        GTEST_SKIP() << "no ACLs here";
    write("KIVBackup/kez.ini", "[Backup]\n");
    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).restoreSettings();
    ASSERT_EQ(lastMessage(), "The KEZ.INI file has been restored.");
    const std::string entry = usersEntry(file("install/kez.ini"));
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(usersRights(entry).front(), 'r') << entry;
}

struct LockCase {
    const char* name;
    const char* machine;
    std::time_t age;
    bool refused;
};

class BrutilRestoreLocks : public UtilityFixture, public ::testing::WithParamInterface<LockCase> {};

TEST_P(BrutilRestoreLocks, RefusesWhileAnotherComputerHasAnEstimateOpen)
{
    const auto& c = GetParam();
    write("KIVBackup/estimate/00000003.KEZ", "backup");
    write("install/estimate/00000003.KEZ", "current");
    std::string machine = *c.machine ? c.machine : computerName();
    write("install/estimate/00000003.LOC", machine + "\r\n12/14/2026 08:00:00\r\n");
    std::time_t now = folderNow(file("install/estimate"));
    platform::setFileModifiedTime(file("install/estimate/00000003.LOC"), now - c.age);
    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).restoreEstimates();
    std::string message = lastMessage();
    if (c.refused) {
        EXPECT_NE(message.find(machine), std::string::npos) << message;
        EXPECT_EQ(read("install/estimate/00000003.KEZ"), "current");
    } else {
        EXPECT_EQ(message, "The Estimate files have been restored.");
        EXPECT_EQ(read("install/estimate/00000003.KEZ"), "backup");
    }
}

const LockCase kLockCases[] = {
    {"FreshLockOfAnotherComputer", "SHOP-PC2", 60, true},
    {"StaleLock", "SHOP-PC2", 901, false},
    {"LockOfThisComputer", "", 60, false},  // "": this computer's name
};

INSTANTIATE_TEST_SUITE_P(Locks, BrutilRestoreLocks, ::testing::ValuesIn(kLockCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrutilBackupTest, CacheClearingRemovesLinksWithoutFollowingThem)
{
    write("install/estimate/00000000.KEZ", "estimate");
    write("install/cache/D/vehicles/index.dat", "cached");
    write("install/cache/D/readonly.dat", "cached");
    std::filesystem::permissions(file("install/cache/D/readonly.dat"),
                                 std::filesystem::perms::owner_read);
    std::filesystem::create_directory_symlink(file("install/estimate"),
                                              file("install/cache/D/vehicles/estimates"));
    std::filesystem::create_symlink(file("install/estimate/00000000.KEZ"),
                                    file("install/cache/D/estimate.kez"));
    write("install/cache/E/keep.dat", "another drive's cache");
    // More locations than 1024 bytes of the section hold: the last one is still cleared.
    std::string settings = "[DeviceWindow]\n";
    for (int i = 0; i < 40; ++i)
        settings += "Location" + std::to_string(i) + "=F:\\some\\long\\folder\\name\\" +
                    std::to_string(i) + ",1\n";
    settings += "Last=D:\\data,0\n";
    write("install/kez.ini", settings);
    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).clearCache();
    EXPECT_EQ(lastMessage(), "The Cache directory has been cleared.");
    EXPECT_FALSE(exists("install/cache/D"));
    EXPECT_EQ(read("install/estimate/00000000.KEZ"), "estimate");
    EXPECT_EQ(read("install/cache/E/keep.dat"), "another drive's cache");
}

TEST_F(BrutilBackupTest, LocationWithoutDriveClearsTheWholeCache)
{
    write("install/cache/D/a.dat", "a");
    write("install/cache/E/b.dat", "b");
    write("install/kez.ini", "[DeviceWindow]\nNet=\\\\server\\share,1\nNoComma=D:\\x\n");
    platform::MessageBoxes::script({IDOK});
    DataBackup(folders_, nullptr).clearCache();
    EXPECT_FALSE(exists("install/cache"));
    EXPECT_TRUE(exists("install"));
}

}  // namespace
}  // namespace kez::test
