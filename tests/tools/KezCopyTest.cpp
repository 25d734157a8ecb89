// kezcopy and kezopen as programs: the sample installation's import disc is copied from its DVD
// drive into a fresh target drive, and a vehicle of that disc then opens from the copy.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "platform/os/Paths.h"
#include "tests/support/DiscEntries.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"

namespace {

struct Ran {
    int status;
    std::string output;
};

Ran run(const std::string& command)
{
    Ran result{-1, {}};
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Points this process and the programs it starts at another installation for one test.
class InstallationEnvironment {
public:
    explicit InstallationEnvironment(const kez::sample::SampleInstallation& installation)
        : registry_(std::getenv("KEZ_REGISTRY")), windows_(std::getenv("KEZ_WINDIR"))
    {
        ::setenv("KEZ_REGISTRY", installation.hivePath().c_str(), 1);
        ::setenv("KEZ_WINDIR", installation.windowsFolder().c_str(), 1);
    }
    ~InstallationEnvironment()
    {
        ::setenv("KEZ_REGISTRY", registry_.c_str(), 1);
        ::setenv("KEZ_WINDIR", windows_.c_str(), 1);
    }

private:
    std::string registry_;
    std::string windows_;
};

const std::string kBin = KEZ_BIN_DIR;

TEST(KezCopyTest, CopiesTheSampleDiscAndKezopenOpensAVehicleFromTheCopy)
{
    kez::test::TempDir dir;
    kez::sample::writeSampleInstallation(dir.file("install"));
    kez::sample::SampleInstallation installation(dir.file("install"));
    InstallationEnvironment environment(installation);
    ASSERT_TRUE(platform::Drives::define({'F', dir.file("target"), DRIVE_FIXED, "TARGET", 7}));
    std::filesystem::create_directories(dir.file("target"));
    ASSERT_TRUE(platform::Drives::setFreeSpace('F', 20'000'000'000ull));

    Ran listed = run(kBin + "/kezcopy --list");
    ASSERT_EQ(listed.status, 0) << listed.output;
    for (const char* line : {"  BRIMP2611    Brimolt Import 11/2026", "  d:\\ holds BRIMP2611",
                             "  f:\\BRIMOLTData  (20.000 GB Free Space)",
                             "  Brimolt Domestic 11/2026 (C:\\BRIMOLTData\\BRDOM2611) Device_0"})
        EXPECT_NE(listed.output.find(line), std::string::npos) << line << "\n" << listed.output;

    Ran copied = run(kBin + "/kezcopy --to F: BRIMP2611");
    ASSERT_EQ(copied.status, 0) << copied.output;
    EXPECT_NE(copied.output.find("Copying BRIMP2611 to f:\\BRIMOLTData\\BRIMP2611... "),
              std::string::npos)
        << copied.output;
    EXPECT_NE(copied.output.find("% Done.\nUpdating Brimolt Configuration file... Done.\n"),
              std::string::npos)
        << copied.output;

    // Without the disc in the drive, the vehicle's data comes from the copy.
    ASSERT_TRUE(platform::Drives::ejectDisc('D'));
    Ran opened = run(kBin + "/kezopen --car 1027");
    ASSERT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("Location:  f:\\BRIMOLTData\\BRIMP2611"), std::string::npos)
        << opened.output;
    EXPECT_NE(opened.output.find("Disc:      Brimolt Import 11/2026"), std::string::npos)
        << opened.output;

    Ran unknown = run(kBin + "/kezcopy --to F: NODISC");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.output.find("the disc list names no disc NODISC"), std::string::npos);
}

// A sample installation of the test's own with its import disc in D: and an empty target drive
// F: of 20 GB.
class KezCopyOnASample : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::Drives::define({'F', dir.file("target"), DRIVE_FIXED, "TARGET", 7}));
        ASSERT_TRUE(platform::Drives::setFreeSpace('F', 20'000'000'000ull));
    }

    kez::test::TempDir dir;
    kez::sample::SampleInstallation installation{writtenSample(dir)};
    InstallationEnvironment environment{installation};

private:
    static std::string writtenSample(const kez::test::TempDir& folder)
    {
        kez::sample::writeSampleInstallation(folder.file("install"));
        return folder.file("install");
    }
};

TEST_F(KezCopyOnASample, TheCopyWritesThroughNoLinkAndCopiesADiscsLinksAsNothing)
{
    namespace fs = std::filesystem;
    // A folder only root may read, with its own marker file.
    fs::create_directories(dir.file("victim"));
    dir.write("victim/brimolt.ver", "root's own");
    fs::permissions(dir.file("victim/brimolt.ver"), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir.file("victim"), fs::perms::owner_all);
    auto victimUntouched = [&] {
        EXPECT_EQ(dir.read("victim/brimolt.ver"), "root's own");
        EXPECT_EQ(fs::status(dir.file("victim/brimolt.ver")).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("victim")), fs::directory_iterator()), 1);
    };

    // Another user's link stands where the disc's copy goes.
    fs::create_directories(dir.file("target/BRIMOLTData"));
    fs::create_directory_symlink(dir.file("victim"), dir.file("target/BRIMOLTData/BRIMP2611"));
    Ran refused = run(kBin + "/kezcopy --to F: BRIMP2611");
    EXPECT_NE(refused.status, 0) << refused.output;
    EXPECT_NE(refused.output.find("Error creating the destination directory"), std::string::npos)
        << refused.output;
    victimUntouched();

    // The disc's folder is real, but links stand in it for its files; the disc has a link too.
    fs::remove(dir.file("target/BRIMOLTData/BRIMP2611"));
    fs::create_directories(dir.file("target/BRIMOLTData/BRIMP2611"));
    fs::create_symlink(dir.file("victim/brimolt.ver"), dir.file("target/BRIMOLTData/BRIMP2611/brimolt.ver"));
    fs::create_symlink(dir.file("victim/brimolt.ver"),
                       dir.file("target/BRIMOLTData/BRIMP2611/main.adb.kezpart"));
    fs::remove(dir.file("install/discs/BRIMP2611/coverage.txt"));
    fs::create_symlink(dir.file("victim/brimolt.ver"), dir.file("install/discs/BRIMP2611/coverage.txt"));
    Ran copied = run(kBin + "/kezcopy --to F: BRIMP2611");
    ASSERT_EQ(copied.status, 0) << copied.output;
    victimUntouched();
    EXPECT_FALSE(fs::is_symlink(dir.file("target/BRIMOLTData/BRIMP2611/brimolt.ver")));
    EXPECT_EQ(dir.read("target/BRIMOLTData/BRIMP2611/brimolt.ver"),
              dir.read("install/discs/BRIMP2611/brimolt.ver"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("target/BRIMOLTData/BRIMP2611/coverage.txt"))))
        << "a link on the disc is copied as nothing";
}

// What stands in the disc's folder for one of its files, as kezcopy meets it: a FIFO or a device
// is refused by its name without being opened (kezcopy answers the retry box with Cancel and the
// disc is not copied); a link is copied as nothing; a plain file is copied. Devices take root to
// make: without it their rows are left out.
TEST_F(KezCopyOnASample, WhatStandsForADiscsFileIsCopiedOnlyAsAPlainFile)
{
    namespace fs = std::filesystem;
    dir.write("outside.txt", "not the disc's");
    const std::string outside = dir.file("outside.txt");
    const std::string file = dir.file("install/discs/BRIMP2611/coverage.txt");
    const std::string plain = dir.read("install/discs/BRIMP2611/coverage.txt");
    const std::string copy = dir.file("target/BRIMOLTData/BRIMP2611/coverage.txt");
    const std::string refusal =
        "kezcopy: Error copying \\coverage.txt to f:\\BRIMOLTData\\BRIMP2611.";
    for (const kez::test::DiscEntry& c : kez::test::discEntries(outside)) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.file("target"));
        fs::create_directories(dir.file("target"));
        fs::remove(file);
        if (!c.make) {
            dir.write("install/discs/BRIMP2611/coverage.txt", plain);
        } else if (int error = c.make(file); error != 0) {
            EXPECT_EQ(error, EPERM) << "only a device takes a right";
            continue;
        }
        const kez::test::OpenWatch watch({file, outside});
        ASSERT_TRUE(watch.valid());
        Ran copied = run(kBin + "/kezcopy --to F: BRIMP2611");
        EXPECT_EQ(watch.opened(), c.copied) << "opened";

        EXPECT_EQ(copied.status, c.refused ? 1 : 0) << copied.output;
        EXPECT_EQ(copied.output.find(refusal) != std::string::npos, c.refused) << copied.output;
        EXPECT_EQ(copied.output.find("kezcopy: BRIMP2611 was not copied") != std::string::npos,
                  c.refused)
            << copied.output;
        EXPECT_EQ(fs::exists(fs::symlink_status(copy)), c.copied);
        if (c.copied) {
            EXPECT_EQ(dir.read("target/BRIMOLTData/BRIMP2611/coverage.txt"), plain);
        }
    }
}

}  // namespace
