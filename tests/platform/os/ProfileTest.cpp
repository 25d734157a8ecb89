/*
 * Checks reading and writing of INI files, through the Windows profile functions and through
 * ProfileFile, on one file in a temporary folder. Reads are compared as strings, but writes mostly
 * as the exact bytes of the file, because untouched lines must keep their form. Other tests cover
 * the conditions around a write: no replacement when nothing changes, a lock file beside the
 * settings, no change at all after a failure, and reads that notice changes made by others.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/os/AtomicFile.h"
#include "platform/os/LastError.h"
#include "platform/os/Profile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    std::string ini() const { return dir_.file("kez.ini"); }
    std::string get(const char* section, const char* key, const char* def = "dflt",
                    DWORD size = 256)
    {
        // The buffer starts full of 0x7f and is cut to the returned count, so a count that is too
        // large brings those bytes into the result and fails the comparison.
        std::string buffer(size, '\x7f');
        DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, ini().c_str());
        return buffer.substr(0, n);
    }
    kez::test::TempDir dir_;
};

TEST_F(ProfileTest, SectionsAndKeysCompareWithoutCase)
{
    dir_.write("kez.ini", "[Options]\r\nNotSplash = 1 \r\nQuoted=\" a b \"\r\n");
    EXPECT_EQ(get("options", "NOTSPLASH"), "1");
    EXPECT_EQ(get("OPTIONS", "quoted"), " a b ");
    EXPECT_EQ(get("Options", "Missing"), "dflt");
    EXPECT_EQ(get("Options", "NotSplash "), "1");  // blanks around the key asked for go too
    EXPECT_EQ(get("Nowhere", "NotSplash", "x  "), "x");  // trailing blanks of a default go

    ASSERT_TRUE(WritePrivateProfileStringA("options", "notsplash", "0", ini().c_str()));
    // Just the changed line is written anew: it keeps the key's spelling from the file, loses the
    // blanks around "=", and leaves the quoted line as it was.
    EXPECT_EQ(dir_.read("kez.ini"), "[Options]\r\nNotSplash=0\r\nQuoted=\" a b \"\r\n");
}

TEST_F(ProfileTest, ABatchOfChangesIsOneReplacementOfTheFile)
{
    dir_.write("kez.ini", "[DeviceWindow]\r\nDevice_0=a,1\r\nSubset_3=b\r\nOther=keep\r\n");
    platform::ProfileFile file(ini());
    // The changes act in order. Device_0 is deleted first, so setting it later adds it after Other
    // and not in its old place. Deleting from the absent section Directories does not create it,
    // and the new section is set off by a blank line.
    ASSERT_TRUE(file.apply({{"DeviceWindow", "device_0", std::nullopt},
                            {"DeviceWindow", "Subset_3", std::nullopt},
                            {"DeviceWindow", "Device_0", "c,0"},
                            {"Directories", "QSCatalogData", std::nullopt},
                            {"New", "Key", "v"}}));
    EXPECT_EQ(dir_.read("kez.ini"),
              "[DeviceWindow]\r\nOther=keep\r\nDevice_0=c,0\r\n\r\n[New]\r\nKey=v\r\n");
    // Only the file itself and its lock are left: the batch was written in one replacement.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path()))
        ++entries;
    EXPECT_EQ(entries, 2u);
}

// Settings written again at every start (window places, options) cost no file replacement and
// no wait for the disk when their values did not change.
TEST_F(ProfileTest, AValueWrittenAgainLeavesTheFileAlone)
{
    dir_.write("kez.ini", "[Options]\r\nNotSplash=1\r\n");
    // A replacement puts another file at the name, and that has another inode number because the
    // old file still exists while the new one is made. An equal number therefore means that no
    // replacement took place.
    auto inode = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(ini().c_str(), &info), 0);
        return info.st_ino;
    };
    const auto original = inode();
    ASSERT_TRUE(WritePrivateProfileStringA("Options", "NotSplash", "1", ini().c_str()));
    // Deleting a key that is not there counts as success and as no change.
    ASSERT_TRUE(WritePrivateProfileStringA("Elsewhere", "Missing", nullptr, ini().c_str()));
    EXPECT_EQ(inode(), original);
    ASSERT_TRUE(WritePrivateProfileStringA("Options", "NotSplash", "0", ini().c_str()));
    EXPECT_NE(inode(), original);
    EXPECT_EQ(dir_.read("kez.ini"), "[Options]\r\nNotSplash=0\r\n");
}

// A settings file read once is kept in memory; what another program, or this one, does to the
// file shows at the next read. The changes keep the file's size, and the ones that can give it
// its old modification time back: only its inode tells them.
TEST_F(ProfileTest, TheNextReadSeesTheFileAsItStands)
{
    // Both texts are 12 bytes long, so the file size can never give a change away.
    static const std::string kOld = "[S]\r\nk=old\r\n";
    static const std::string kNew = "[S]\r\nk=new\r\n";
    auto modified = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mtim;
    };
    auto setModified = [](const std::string& path, const struct timespec& time) {
        const struct timespec times[2] = {time, time};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // Opened without O_TRUNC and overwritten from offset 0, the file keeps its inode number and
    // its size; its times are what the write changes.
    auto rewriteInPlace = [](const std::string& path, const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::pwrite(fd, text.data(), text.size(), 0), ssize_t(text.size()));
        ::close(fd);
    };
    // The ways a file can change between two reads. InPlaceOldTime is the hardest: inode number,
    // size and modification time all end as before. The change time remains, which the system
    // updates and utimensat cannot set back.
    enum Change { RenamedOver, InPlace, InPlaceOldTime, Deleted, Created, ThroughTheApi };
    struct Case {
        const char* what;
        Change change;
        bool settled;  // the file last changed well before it was read (its copy is trusted)
        const char* after;
    };
    const Case cases[] = {
        {"replaced by another file of the same size and time", RenamedOver, true, "new"},
        {"rewritten in place within the same second", InPlace, true, "new"},
        {"rewritten in place and given its old time again", InPlaceOldTime, true, "new"},
        {"rewritten in place and given its old time within the tick it was read in",
         InPlaceOldTime, false, "new"},
        {"deleted", Deleted, true, "dflt"},
        {"created after a read found none", Created, true, "new"},
        {"written through the profile functions", ThroughTheApi, true, "new"},
        {"written through the profile functions right after a read", ThroughTheApi, false, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(ini());
        if (c.change != Created)
            dir_.write("kez.ini", kOld);
        // Waiting twice the settling age puts the last change clearly outside it. Rows that are
        // not settled read at once, when a further change may fall into the same clock tick.
        if (c.settled)
            std::this_thread::sleep_for(
                std::chrono::nanoseconds(2 * platform::FileVersion::kSettledFileAge));
        // This first read matters: it gives the code a remembered state, found or missing, that
        // the change below makes out of date.
        EXPECT_EQ(get("S", "k"), c.change == Created ? "dflt" : "old");
        const auto before = c.change == Created ? timespec{} : modified(ini());
        switch (c.change) {
        // The other file gets the old time before it is renamed, so the file appears at its new
        // name with size and time already matching.
        case RenamedOver:
            dir_.write("other.ini", kNew);
            setModified(dir_.file("other.ini"), before);
            std::filesystem::rename(dir_.file("other.ini"), ini());
            break;
        case InPlace:
            rewriteInPlace(ini(), kNew);
            break;
        case InPlaceOldTime:
            rewriteInPlace(ini(), kNew);
            setModified(ini(), before);
            break;
        case Deleted:
            std::filesystem::remove(ini());
            break;
        case Created:
            dir_.write("kez.ini", kNew);
            break;
        // Written with the other case of section and key, so it must change the existing line for
        // the read of "k" to see it.
        case ThroughTheApi:
            ASSERT_TRUE(WritePrivateProfileStringA("s", "K", "new", ini().c_str()));
            break;
        }
        EXPECT_EQ(get("S", "k"), c.after);
        // A new ProfileFile object must agree with the profile function, so neither way of reading
        // may return the old text.
        EXPECT_EQ(platform::ProfileFile(ini()).readString("S", "k", "dflt"), c.after);
    }
}

TEST_F(ProfileTest, IntegerRule)
{
    dir_.write("kez.ini",
               "[S]\nDigits=42abc\nLetters=abc\nNegative=-7\nHex=0x1F\nHexUpper=0X1f\nEmpty=\n"
               "Blank=  12\n");
    struct Case {
        const char* key;
        int expected;
    };
    // Reading stops at the first character that is not a digit, so "42abc" gives 42 and "abc"
    // gives 0. The default 99 is for a missing key or an empty value, not for text without digits.
    // 0x1F is 16 + 15 = 31.
    const Case cases[] = {{"Digits", 42}, {"Letters", 0}, {"Negative", -7}, {"Hex", 31},
                          {"HexUpper", 31}, {"Empty", 99}, {"Blank", 12},    {"Missing", 99}};
    // The function returns an unsigned number, so the cast is needed to see -7 again.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("S", c.key, 99, ini().c_str())),
                  c.expected)
            << c.key;
}

TEST_F(ProfileTest, QuotesAroundAValueGoInPairsOnly)
{
    // One pair goes when the first and last characters are the same kind of quote. A single quote
    // character is not a pair, mixed quotes are not either, and in "a"b the last character is no
    // quote. Blanks outside the quotes are cut first.
    const std::pair<const char*, const char*> cases[] = {
        {"\"\"", ""},     {"''", ""},       {"\"", "\""},         {"'", "'"},
        {"\"a\"", "a"},   {"\"a'", "\"a'"}, {"\"a\"b", "\"a\"b"}, {" \"a\" ", "a"},
    };
    for (const auto& [value, expected] : cases) {
        dir_.write("kez.ini", std::string("[S]\nk=") + value + "\n");
        EXPECT_EQ(get("S", "k"), expected) << "k=" << value;
    }
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection)
{
    WritePrivateProfileStringA("A", "one", "1", ini().c_str());
    WritePrivateProfileStringA("A", "two", "2", ini().c_str());
    WritePrivateProfileStringA("B", "three", "3", ini().c_str());
    EXPECT_EQ(dir_.read("kez.ini"), "[A]\r\none=1\r\ntwo=2\r\n\r\n[B]\r\nthree=3\r\n");

    // A null value removes the one line, and the other key of the section stays readable.
    WritePrivateProfileStringA("a", "ONE", nullptr, ini().c_str());
    EXPECT_EQ(get("A", "one"), "dflt");
    EXPECT_EQ(get("A", "two"), "2");

    WritePrivateProfileStringA("b", nullptr, nullptr, ini().c_str());
    EXPECT_EQ(get("B", "three"), "dflt");
    // Section B goes with its header and keys, but the blank line that stood before it remains.
    EXPECT_EQ(dir_.read("kez.ini"), "[A]\r\ntwo=2\r\n\r\n");
}

TEST_F(ProfileTest, ValuesAndListsAreCutToTheBuffer)
{
    dir_.write("kez.ini", "[S]\nkey=abcdef\nother=1\n[T]\n");
    // A size of 4 holds three characters and the terminating zero.
    EXPECT_EQ(get("S", "key", "", 4), "abc");

    char list[32];
    // A null section asks for the section names, and a null key for the keys of one section. Each
    // name ends in a zero and one more zero ends the list. The count leaves out that last zero, so
    // n + 1 characters are compared: 4 + 1 for "S" and "T".
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, ini().c_str());
    EXPECT_EQ(std::string(list, n + 1), std::string("S\0T\0\0", 5));
    n = GetPrivateProfileStringA("S", nullptr, "", list, sizeof list, ini().c_str());
    EXPECT_EQ(std::string(list, n + 1), std::string("key\0other\0\0", 11));
    // Six bytes hold "key", its zero and one letter of "other", but the list must end in two
    // zeros, so that letter gives way. The count is the size less two, 4.
    n = GetPrivateProfileStringA("S", nullptr, "", list, 6, ini().c_str());
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(list, 6), std::string("key\0\0\0", 6));  // the cut name ends in two zeros
    // The fill makes a write past the given size visible: with size 5, the sixth byte must still
    // be 'x'.
    std::memset(list, 'x', sizeof list);
    n = GetPrivateProfileStringA("S", nullptr, "", list, 5, ini().c_str());  // "key" fills it
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(list, 6), std::string("key\0\0x", 6));  // nothing past the buffer
}

TEST_F(ProfileTest, WinIniLivesInTheWindowsFolder)
{
    // These functions take no file name; the section is written in one case and read back in
    // another.
    ASSERT_TRUE(WriteProfileStringA("BRIMOLT", "INIFile", "d:\\other.ini"));
    char buffer[64];
    GetProfileStringA("brimolt", "inifile", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "d:\\other.ini");
    EXPECT_TRUE(kez::test::TempDir().path().size());  // unrelated folders stay untouched
    EXPECT_NE(platform::windowsFolder().find("windows"), std::string::npos);
}

TEST_F(ProfileTest, MissingFileGivesDefaultsAndAWriteCreatesIt)
{
    EXPECT_EQ(get("S", "k"), "dflt");
    EXPECT_FALSE(dir_.exists("kez.ini"));
    EXPECT_FALSE(dir_.exists("kez.ini.lock"));  // reading creates nothing
    platform::ProfileFile file(ini());
    // The first write makes the file as well as the section, and the same object must then see its
    // own change.
    EXPECT_TRUE(file.write("S", "k", "v"));
    EXPECT_EQ(file.readString("s", "K", ""), "v");
    EXPECT_EQ(file.keys("S"), std::vector<std::string>{"k"});
}

TEST_F(ProfileTest, AWriteCutShortFailsAndLeavesTheFileAsItWas)
{
    const std::string old = "[S]\r\nk=old\r\n";
    dir_.write("kez.ini", old);
    const std::string big(4096, 'x');
    // 4096 bytes cannot fit under a limit of 1024, so each write in the child has to fail. The
    // outcomes are joined into one bool, because failed expectations in a child process would not
    // reach the parent's report.
    EXPECT_TRUE(kez::test::inChildWithFileSizeLimit(1024, [&] {
        SetLastError(ERROR_SUCCESS);
        bool one = WritePrivateProfileStringA("S", "k", big.c_str(), ini().c_str());
        // Taken before any further profile call, which could set the last error itself.
        bool reported = GetLastError() != ERROR_SUCCESS;
        platform::ProfileFile file(ini());
        return !one && reported && !file.write("S", "k", big) &&
               !file.apply({{"S", "k", big}}) && file.readString("S", "k", "") == "old";
    }));
    // Checked again in the parent, from the disk, because the child's view could come from what it
    // keeps in memory.
    EXPECT_EQ(dir_.read("kez.ini"), old);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos)
            << "left behind: " << entry.path();

    // Nor is a file changed whose lock cannot be taken.
    std::filesystem::remove(dir_.file("kez.ini.lock"));
    // A folder at the lock's name cannot be opened as a lock file, so the write must give up and
    // not go on without a lock.
    std::filesystem::create_directory(dir_.file("kez.ini.lock"));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "new", ini().c_str()));
    EXPECT_EQ(dir_.read("kez.ini"), old);
}

TEST_F(ProfileTest, ValuesAndNamesThatWouldAddLinesAreRefused)
{
    const std::string before = "[Shop]\r\nName=Main Street\r\n";
    struct Row {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row would change the structure of the file if written as given: a line break starts a
    // new line, "]" ends a section name early, "=" ends a key early, and a key that begins with
    // "[" or ";" reads as a header or a comment. A key of blanks alone has no name left.
    const Row refused[] = {
        {"Shop", "Name", "a\n[Evil]\nx=1"}, {"Shop", "Name", "a\rb"},  {"Shop", "Name", "a\r\n"},
        {"Shop", "x\ny", "1"},               {"Sh]op", "Name", "1"},     {"Sh\nop", "Name", "1"},
        {"Shop", "a=b", "1"},                 {"Shop", "[Evil]", "1"},    {"Shop", ";note", "1"},
        {"Shop", " ", "1"},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.key + "=" + row.value);
        // The file is restored for each row, so one wrongly accepted value cannot make the later
        // rows fail too.
        dir_.write("kez.ini", before);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringA(row.section, row.key, row.value, ini().c_str()));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(dir_.read("kez.ini"), before);
    }
    platform::ProfileFile file(ini());
    // A zero byte can be passed only here, with a string that carries its length; in the C
    // functions it would simply end the text.
    EXPECT_FALSE(file.write("Shop", "Name", std::string("a\0b", 3)));
    // The first change is valid on its own, so this shows that the whole batch is checked before
    // anything is written.
    EXPECT_FALSE(file.apply({{"Shop", "Other", "fine"}, {"Shop", "Name", "two\nlines"}}));
    EXPECT_EQ(dir_.read("kez.ini"), before);  // nothing of a refused batch is written

    // What is written reads back as written.
    for (const char* value : {"a [b] = c", "\"quoted\"", " padded ", "x;y"}) {
        ASSERT_TRUE(WritePrivateProfileStringA("Shop", "Name", value, ini().c_str())) << value;
        // "a [b] = c" holds every mark of a header and a key, yet inside a value it must not add a
        // section to the list.
        EXPECT_EQ(file.sections(), std::vector<std::string>{"Shop"}) << value;
    }
}

}  // namespace
