/*
 * Checks how drive-letter paths and the Windows file calls are carried out on the host's file
 * system. The fixture maps C: and D: to folders in a temporary directory, and the tests then use
 * those letters through both the platform functions and the Windows-style ones. The drive table,
 * the current directory and the last error outlive a single call, so tests undo what they change
 * and read GetLastError right after the call that failed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/os/LastError.h"
#include "platform/os/Paths.h"
#include "tests/support/TempDir.h"

namespace {

using platform::Drive;
using platform::Drives;

// The drive table is reached through static functions and so is shared by the tests of this
// process. SetUp fills in two drives and TearDown takes them out again before the member folder is
// destroyed.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("c/KIV/Data/Main.adb", "x");
        // The two discs spell the same path differently and hold different text, so a test can
        // tell which disc was read and that the lookup ignores case.
        dir_.write("disc1/DATA/main.adb", "disc one");
        dir_.write("disc2/data/main.adb", "disc two");
        Drives::define({'C', dir_.file("c"), DRIVE_FIXED, "SYSTEM", 1});
        Drives::define({'D', dir_.file("disc1"), DRIVE_CDROM, "DISC1", 2});
    }
    void TearDown() override
    {
        Drives::remove('C');
        Drives::remove('D');
    }
    kez::test::TempDir dir_;
};

TEST_F(PathsTest, DrivePathsResolveWithoutCase)
{
    struct Case {
        const char* path;
        std::string host;
    };
    // Parts that exist take the spelling found on the host, so "kiv" becomes "KIV". Parts that do
    // not exist, such as new\file.txt, stay as written, which lets a path name a file about to be
    // created. "x/.." cancels out although there is no folder x. A path without a drive letter
    // just has its separators turned.
    const Case cases[] = {
        {"C:\\kiv\\data\\main.ADB", dir_.file("c/KIV/Data/Main.adb")},
        {"c:/KIV/./x/../DATA/MAIN.adb", dir_.file("c/KIV/Data/Main.adb")},
        {"C:\\KIV\\new\\file.txt", dir_.file("c/KIV/new/file.txt")},
        {"d:\\data\\main.adb", dir_.file("disc1/DATA/main.adb")},
        {"/tmp\\a", "/tmp/a"},
    };
    for (const auto& c : cases) {
        auto host = platform::hostPath(c.path);
        ASSERT_TRUE(host) << c.path;
        EXPECT_EQ(*host, c.host) << c.path;
    }
    // A letter missing from the drive table gives no path at all, and the reason is left in the
    // last error.
    EXPECT_FALSE(platform::hostPath("Q:\\x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(PathsTest, CurrentDirectoryAndRootRelativePaths)
{
    ASSERT_TRUE(SetCurrentDirectoryA("c:\\kiv"));
    char buffer[MAX_PATH];
    GetCurrentDirectoryA(sizeof buffer, buffer);
    // The drive letter comes back in upper case, while the folder keeps the case it was set with
    // and not the host's "KIV".
    EXPECT_STREQ(buffer, "C:\\kiv");
    EXPECT_EQ(platform::fullPath("data\\main.adb"), "C:\\kiv\\data\\main.adb");
    // A path that begins with a separator drops the current folder and keeps its drive.
    EXPECT_EQ(platform::fullPath("\\other"), "C:\\other");
    EXPECT_TRUE(platform::fileExists("data\\main.adb"));
    // The current directory belongs to the whole process, so it is moved off C: before TearDown
    // removes that drive.
    SetCurrentDirectoryA(std::filesystem::temp_directory_path().c_str());
}

TEST(PathTextTest, JoinKeepsTheFoldersSeparatorStyle)
{
    // The folder decides the separator: a slash after a path with slashes, a backslash otherwise,
    // even for plain "data" that has none. A separator already at the end is not doubled, and an
    // empty folder adds none, since a leading one would turn the name into a path from the root.
    const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
        {{"C:\\data", "main.adb"}, "C:\\data\\main.adb"},
        {{"C:\\data\\", "main.adb"}, "C:\\data\\main.adb"},
        {{"/srv/kez", "estimate"}, "/srv/kez/estimate"},
        {{"/srv/kez/", "estimate"}, "/srv/kez/estimate"},
        {{"data", "main.adb"}, "data\\main.adb"},
        {{"", "main.adb"}, "main.adb"},
    };
    for (const auto& [parts, joined] : cases)
        EXPECT_EQ(platform::joinPath(parts.first, parts.second), joined) << joined;
}

TEST_F(PathsTest, FreeSpaceComesFromTheHostUnlessTheDriveTableSetsIt)
{
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("c:\\", &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, total.QuadPart);

    // The number is above 2,147,483,647, so it would not survive a signed 32-bit step on the way.
    // It is set with a small letter and read with a capital one, as drive letters have no case.
    ASSERT_TRUE(Drives::setFreeSpace('c', 3'000'000'001ull));
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\KIV", &available, nullptr, nullptr));
    EXPECT_EQ(available.QuadPart, 3'000'000'001ull);
    EXPECT_EQ(Drives::find('C')->hostFolder, dir_.file("c")) << "the drive itself is unchanged";
    // nullopt withdraws the set value, which is different from setting 0: the drive would then be
    // full.
    ASSERT_TRUE(Drives::setFreeSpace('C', std::nullopt));
    EXPECT_EQ(Drives::freeSpace('C'), std::nullopt);

    EXPECT_FALSE(GetDiskFreeSpaceExA("q:\\", &available, nullptr, nullptr));
    EXPECT_FALSE(Drives::setFreeSpace('Q', 1));
}

TEST_F(PathsTest, SwappingTheDiscChangesFilesAndLabel)
{
    char label[32];
    ASSERT_TRUE(GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr,
                                      nullptr, 0));
    EXPECT_STREQ(label, "DISC1");
    EXPECT_EQ(GetDriveTypeA("d:\\"), DRIVE_CDROM);
    // Kept so that the serial can be compared after the disc has been changed.
    const DWORD serial = Drives::find('D')->serial;

    // An ejected disc leaves the drive in the table: the error is "not ready" and not "path not
    // found", as it is for an unknown letter.
    ASSERT_TRUE(Drives::ejectDisc('D'));
    EXPECT_FALSE(GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr,
                                       nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
    EXPECT_EQ(platform::openFile("D:\\data\\main.adb", "rb"), nullptr);

    ASSERT_TRUE(Drives::insertDisc('D', dir_.file("disc2"), "DISC2"));
    EXPECT_EQ(Drives::find('D')->serial, serial);  // the drive keeps its serial
    std::FILE* f = platform::openFile("D:\\DATA\\MAIN.ADB", "rb");
    ASSERT_NE(f, nullptr);
    // The buffer is zeroed and read one byte short of its size, so the text stays terminated for
    // the comparison.
    char text[16] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_STREQ(text, "disc two");
    // Bit 0 stands for A:, so C: and D: are bits 2 and 3, 4 + 8 = 12. Equality also demands that
    // no other drive is defined.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3));
}

// Reading takes regular files only, and never waits: a FIFO without a writer is refused at once.
TEST_F(PathsTest, OpeningForReadingTakesOnlyRegularFiles)
{
    dir_.write("plain.txt", "text");
    // Nothing ever opens the writing end, so an ordinary blocking open for reading would hang the
    // test here.
    ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_.file("folder"));
    struct Case {
        std::string path;
        const char* mode;
        bool opens;
    };
    const Case cases[] = {
        {dir_.file("plain.txt"), "rb", true},   {dir_.file("plain.txt"), "r", true},
        {dir_.file("fifo"), "rb", false},       {dir_.file("folder"), "rb", false},
        {"/dev/zero", "rb", false},             {dir_.file("missing"), "rb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::FILE* f = platform::openFile(c.path, c.mode);
        EXPECT_EQ(f != nullptr, c.opens);
        if (f) {
            char text[8] = {};
            // Eight bytes are asked for and four arrive, the whole of "text".
            EXPECT_EQ(std::fread(text, 1, sizeof text, f), 4u);
            std::fclose(f);
        } else {
            // A missing file must stay distinguishable from one that exists but is of the wrong
            // kind.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.path == dir_.file("missing")
                                                             ? ERROR_FILE_NOT_FOUND
                                                             : ERROR_ACCESS_DENIED));
        }
    }
}

TEST_F(PathsTest, FindFilesWithWildcards)
{
    dir_.write("c/KIV/estimate/00000001.KEZ", "1");
    dir_.write("c/KIV/estimate/00000002.kez", "22");
    dir_.write("c/KIV/estimate/DIR.KEZ", "");
    dir_.write("c/KIV/estimate/notes.txt", "");
    WIN32_FIND_DATAA data;
    // Eight question marks need eight characters, so DIR.KEZ drops out by its length and notes.txt
    // by its extension, while ".kez" also finds ".KEZ".
    HANDLE find = FindFirstFileA("C:\\KIV\\estimate\\????????.kez", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // The first call already delivers a match, so the list starts with it and the loop fetches the
    // rest.
    std::vector<std::string> names{data.cFileName};
    while (FindNextFileA(find, &data))
        names.push_back(data.cFileName);
    // Read before FindClose, which is a further call and could change the last error. It tells a
    // normal end of the search from a failure.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    FindClose(find);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"00000001.KEZ", "00000002.kez"}));

    // "*.*" matches a name without a dot, following the Windows rule, and "*" matches even an
    // empty name. A question mark needs exactly one character, hence the refusal of "a" for "a?"
    // below.
    const std::pair<const char*, const char*> matches[] = {
        {"*.*", "noext"}, {"*.kez", "A.KEZ"}, {"a*b?c", "aXXbYc"}, {"*", ""}};
    for (auto [pattern, name] : matches)
        EXPECT_TRUE(platform::wildcardMatch(pattern, name)) << pattern << " " << name;
    EXPECT_FALSE(platform::wildcardMatch("*.kez", "a.kezz"));
    EXPECT_FALSE(platform::wildcardMatch("a?", "a"));
}

TEST_F(PathsTest, MoveAndCopyFollowTheReplaceRules)
{
    dir_.write("c/a.txt", "A");
    dir_.write("c/b.txt", "B");
    // Without the replace flag an existing target stops the move; a.txt must survive this, since
    // the next call moves it.
    EXPECT_FALSE(MoveFileExA("C:\\a.txt", "C:\\b.txt", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExA("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(dir_.read("c/b.txt"), "A");
    // The last argument TRUE means fail if the target exists, and here the target is the source
    // itself.
    EXPECT_FALSE(CopyFileA("C:\\b.txt", "C:\\b.txt", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_TRUE(CopyFileA("C:\\b.txt", "C:\\c.txt", TRUE));
    EXPECT_EQ(dir_.read("c/c.txt"), "A");
}

// A copy is made only of a plain file: a link (to a file only its owner may read) or a FIFO is
// refused at once. A new copy is its owner's alone; a file replaced keeps its permissions.
TEST_F(PathsTest, CopyTakesOnlyAPlainFileAndGivesTheCopyNoWiderAccess)
{
    namespace fs = std::filesystem;
    dir_.write("secret.txt", "private");
    fs::permissions(dir_.file("secret.txt"), fs::perms::owner_read | fs::perms::owner_write);
    dir_.write("c/plain.txt", "plain");
    // The source is open to everyone, so a copy that took over its permissions would differ
    // clearly from the 0600 and 0640 expected below.
    fs::permissions(dir_.file("c/plain.txt"), fs::perms::all);
    fs::create_symlink(dir_.file("secret.txt"), dir_.file("c/link.txt"));
    ASSERT_EQ(::mkfifo(dir_.file("c/fifo").c_str(), 0666), 0);
    // The last argument is FALSE, so overwriting is allowed and the refusal must come from the
    // kind of the source. No empty target may be left by the attempt either.
    for (const char* source : {"C:\\link.txt", "C:\\fifo"}) {
        EXPECT_FALSE(CopyFileA(source, "C:\\copy.txt", FALSE)) << source;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << source;
        EXPECT_FALSE(dir_.exists("c/copy.txt")) << source;
    }
    // Nor is a copy written through a link or into a FIFO standing at the target's name.
    for (const char* target : {"C:\\link.txt", "C:\\fifo"}) {
        EXPECT_FALSE(CopyFileA("C:\\plain.txt", target, FALSE)) << target;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << target;
    }
    // Had the copy gone through link.txt, this file would now hold "plain".
    EXPECT_EQ(dir_.read("secret.txt"), "private");

    ASSERT_TRUE(CopyFileA("C:\\plain.txt", "C:\\new.txt", TRUE));
    EXPECT_EQ(fs::status(dir_.file("c/new.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    dir_.write("c/kept.txt", "old");
    // 0640 is neither the mode of a new copy nor that of the source, so finding it again shows
    // that it came from the replaced file.
    fs::permissions(dir_.file("c/kept.txt"), fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read);
    ASSERT_TRUE(CopyFileA("C:\\plain.txt", "C:\\kept.txt", FALSE));
    EXPECT_EQ(dir_.read("c/kept.txt"), "plain");
    EXPECT_EQ(fs::status(dir_.file("c/kept.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
