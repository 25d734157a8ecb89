/*
 * Drives the Win32 registry calls and the platform::Registry helpers against a text hive in a
 * temporary folder, which the fixture selects through KEZ_REGISTRY. Data goes in through key
 * handles, through batches of edits or as file text written directly, and is checked both by
 * reading it back and by looking at the file itself. Because the variable decides which file is
 * used, a test can swap the hive halfway by pointing it elsewhere. The later tests cover when a
 * hive is refused, what a failed write leaves behind and when a changed file is read again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/AtomicFile.h"
#include "platform/os/Registry.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

// Each test works on a hive of its own.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::getenv("KEZ_REGISTRY");
        ::setenv("KEZ_REGISTRY", dir_.file("hive.reg").c_str(), 1);
    }
    void TearDown() override { ::setenv("KEZ_REGISTRY", saved_.c_str(), 1); }

    // Opens the key under HKEY_LOCAL_MACHINE with full access, making it if needed; the caller
    // closes the handle. EXPECT is used because the ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    HKEY create(const char* path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    // googletest makes a new fixture object for each test, so this folder exists before SetUp
    // names a file in it and until TearDown has run.
    kez::test::TempDir dir_;
    std::string saved_;
};

TEST_F(RegistryTest, StringValueRoundTripsThroughTheFileWithoutCase)
{
    HKEY key = create("SOFTWARE\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion");
    // A backslash, a blank and quotes: 15 characters, 16 bytes with the closing null, which is
    // part of what is stored.
    const char path[] = "C:\\KIV \"quoted\"";
    ASSERT_EQ(RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                             sizeof path),
              ERROR_SUCCESS);
    RegCloseKey(key);

    std::string file = dir_.read("hive.reg");
    // rfind with position 0 can match only at the start, so this asks whether the file begins with
    // the header line.
    EXPECT_EQ(file.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
    // In the file, backslashes and quotes inside a string are each preceded by a backslash.
    EXPECT_NE(file.find("\"Path\"=\"C:\\\\KIV \\\"quoted\\\"\""), std::string::npos);

    // The key path and the value name are both asked for in another case than they were written
    // in.
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "software\\BRIMOLT CORPORATION\\brimolt for windows\\currentversion",
                            0, KEY_READ, &again),
              ERROR_SUCCESS);
    char buffer[64];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(again, "PATH", nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof path);
    EXPECT_STREQ(buffer, path);
    RegCloseKey(again);
}

TEST_F(RegistryTest, QueryFollowsTheCallersBufferRules)
{
    HKEY key = create("SOFTWARE\\Test");
    const BYTE bytes[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);

    // With no data buffer the call succeeds and reports only the size needed, so a caller can
    // allocate first and query again.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);

    // Four bytes cannot hold the six stored: the status says so, and size changes from the room
    // offered to the room needed.
    BYTE small[4];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);

    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // A buffer without a size pointer is an error of its own, as the call could not know how much
    // it may write.
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, small, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EveryValueTypeSurvivesAReload)
{
    HKEY key = create("SOFTWARE\\Types");
    DWORD dword = 0x12345678;
    // The literal's own terminator serves as the second closing null, so sizeof gives 6 bytes: a,
    // null, b, c, null, null.
    const char multi[] = "a\0bc\0";
    const BYTE binary[] = {0, 0xFF, 0x10};
    // The file is made of lines, so a line break inside a string is the case that could split an
    // entry in two.
    const char withLineBreak[] = "line1\r\nline2";
    RegSetValueExA(key, "D", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dword), 4);
    RegSetValueExA(key, "M", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);
    RegSetValueExA(key, "B", 0, REG_BINARY, binary, sizeof binary);
    RegSetValueExA(key, "S", 0, REG_SZ, reinterpret_cast<const BYTE*>(withLineBreak),
                   sizeof withLineBreak);
    // A null name addresses the key's default value, which the table below asks for as an empty
    // name. The 5 bytes are the four letters and the null.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("dflt"), 5);
    RegCloseKey(key);

    // A copy of the file read by a fresh process state is simulated by re-pointing the hive.
    std::string text = dir_.read("hive.reg");
    dir_.write("copy.reg", text);
    ::setenv("KEZ_REGISTRY", dir_.file("copy.reg").c_str(), 1);

    struct Expect {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    // The byte strings carry explicit lengths because some hold nulls, at which a plain conversion
    // would stop. The DWORD 0x12345678 is expected lowest byte first: 78 56 34 12.
    const Expect table[] = {
        {"D", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
        {"M", REG_MULTI_SZ, std::string(multi, sizeof multi)},
        {"B", REG_BINARY, std::string("\x00\xFF\x10", 3)},
        {"S", REG_SZ, std::string(withLineBreak, sizeof withLineBreak)},
        {"", REG_SZ, std::string("dflt\0", 5)},
    };
    HKEY copy = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Types", 0, KEY_READ, &copy),
              ERROR_SUCCESS);
    for (const auto& e : table) {
        BYTE buffer[64];
        DWORD size = sizeof buffer;
        DWORD type = 0;
        ASSERT_EQ(RegQueryValueExA(copy, e.name, nullptr, &type, buffer, &size), ERROR_SUCCESS)
            << e.name;
        EXPECT_EQ(type, e.type) << e.name;
        // Compares exactly the number of bytes reported, so nulls inside a value and at its end
        // count too.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), e.bytes) << e.name;
    }
    RegCloseKey(copy);
}

TEST_F(RegistryTest, EnumerationDeletionAndAccessRights)
{
    HKEY parent = create("SOFTWARE\\Enum");
    HKEY child = nullptr;
    RegCreateKeyExA(parent, "beta", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
    RegCloseKey(child);
    // Creates both levels in one call; the missing Alpha is made on the way to Deep.
    RegCreateKeyExA(parent, "Alpha\\Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
    RegCloseKey(child);

    // Alpha comes at index 0 although beta was created first, so the index does not follow the
    // order of creation. The length goes in as the room in the buffer and comes back as 5, without
    // the null.
    char name[16];
    DWORD length = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Alpha");
    EXPECT_EQ(length, 5u);
    // Must be set again before each call, since the call before may have overwritten it. Three
    // characters are too few for beta at index 1.
    length = 3;
    EXPECT_EQ(RegEnumKeyExA(parent, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    length = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(parent, 2, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    EXPECT_EQ(RegDeleteKeyA(parent, "Alpha"), ERROR_ACCESS_DENIED);  // has a subkey
    EXPECT_EQ(RegDeleteTreeA(parent, "Alpha"), ERROR_SUCCESS);
    // With Alpha removed as a tree and beta by a name in another case, index 0 is already past the
    // end below.
    EXPECT_EQ(RegDeleteKeyA(parent, "BETA"), ERROR_SUCCESS);
    length = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(parent, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    // The rights belong to the handle, not the key: parent still has full access to this same key
    // while a write through readOnly is refused.
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Enum", 0, KEY_READ, &readOnly),
              ERROR_SUCCESS);
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(readOnly, "x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    RegCloseKey(readOnly);
    RegCloseKey(parent);
    // A handle is finished after its first close; a second close reports an error.
    EXPECT_EQ(RegCloseKey(parent), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, HandToEditedFileIsReadWithContinuationsAndComments)
{
    // Text as a person might type it: bare line feeds, a comment, and a hex value continued by a
    // backslash on an indented line. The malformed dword must cost only its own entry, so Num
    // still reads as 0x2a, which is 42, and Bad reads as missing.
    dir_.write("hive.reg",
               "Windows Registry Editor Version 5.00\n\n"
               "; a comment\n"
               "[HKEY_CURRENT_USER\\Software\\Hand]\n"
               "\"Bin\"=hex:01,02,\\\n  03,04\n"
               "\"Num\"=dword:0000002a\n"
               "\"Bad\"=dword:zz\n");
    EXPECT_EQ(platform::Registry::readDword("HKEY_CURRENT_USER\\Software\\Hand", "Num"), 42u);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Hand", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    BYTE buffer[8];
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExA(key, "Bin", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    // The last byte stands on the continued line, so it is right only if both lines were joined.
    EXPECT_EQ(buffer[3], 4);
    EXPECT_EQ(RegQueryValueExA(key, "Bad", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AMissingFileIsAnEmptyHive)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(dir_.exists("hive.reg"));
    EXPECT_FALSE(dir_.exists("hive.reg.lock"));  // reading creates nothing

    // Programs that need the hive ask what keeps it from being read.
    auto problem = platform::Registry::hiveProblem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(dir_.file("hive.reg") + " does not exist"), std::string::npos);
    ::mkdir(dir_.file("hive.reg").c_str(), 0755);
    // A folder now stands at the hive's path, so the path exists and the problem must be worded
    // differently from a missing file.
    problem = platform::Registry::hiveProblem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("cannot be read"), std::string::npos);
    ::rmdir(dir_.file("hive.reg").c_str());
    // The first write makes the file, after which there is no problem left to report.
    ASSERT_TRUE(platform::Registry::writeString("HKEY_LOCAL_MACHINE\\SOFTWARE\\A", "v", "1"));
    EXPECT_FALSE(platform::Registry::hiveProblem());
}

// The hive names the libraries the programs load, so a hive that another user could change is
// not read at all: the check a program makes at its start names it, and whatever the program,
// its values read as missing and nothing is written into it.
TEST_F(RegistryTest, AHiveOthersCouldChangeIsNotRead)
{
    ASSERT_TRUE(platform::Registry::writeString("HKEY_LOCAL_MACHINE\\SOFTWARE\\A", "v", "1"));
    const std::string hive = dir_.file("hive.reg");
    struct Case {
        const char* what;
        mode_t fileMode;
        mode_t folderMode;
        bool foreign;
        const char* named;  // null: read
    };
    // A folder that all can write is refused, yet accepted with the sticky bit, since there only
    // the owner of a file, the owner of the folder or root may rename or delete it.
    const Case cases[] = {
        {"a hive its group can write", 0664, 0755, false, "can be written by its group"},
        {"a folder all can write", 0644, 0777, false, "can be written by all users"},
        {"a folder all can write, sticky", 0644, 01777, false, nullptr},
        {"a hive of another user", 0644, 0755, true, "belongs to another user"},
        {"a closed hive of ours", 0644, 0755, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the right to give files away the test ends here as skipped; the cases listed
        // earlier have been checked by then.
        if (c.foreign && ::chown(hive.c_str(), 65534, 65534) != 0)
            GTEST_SKIP() << "giving a file to another user needs root";
        ASSERT_EQ(::chmod(hive.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(dir_.path().c_str(), c.folderMode), 0);
        // All results are gathered before any is judged, so that owner and folder mode are put
        // back first and a failed check cannot leave them changed.
        auto problem = platform::Registry::hiveProblem();
        const std::string before = dir_.read("hive.reg");
        const auto read = platform::Registry::readString("HKEY_LOCAL_MACHINE\\SOFTWARE\\A", "v");
        const bool wrote =
            platform::Registry::writeString("HKEY_LOCAL_MACHINE\\SOFTWARE\\A", "w", c.what);
        const std::string after = dir_.read("hive.reg");
        if (c.foreign) {
            ASSERT_EQ(::chown(hive.c_str(), ::geteuid(), ::getegid()), 0);
        }
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        // An accepted hive is also written to, but under the name w, so v still reads 1 in the
        // cases that follow.
        if (!c.named) {
            EXPECT_EQ(problem, std::nullopt);
            EXPECT_EQ(read, "1");
            EXPECT_TRUE(wrote);
            continue;
        }
        EXPECT_EQ(read, std::nullopt);
        EXPECT_FALSE(wrote);
        EXPECT_EQ(after, before);
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(hive + " is not read"), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.named), std::string::npos) << *problem;
    }
}

TEST_F(RegistryTest, ABatchOfEditsIsOneUpdateAndKeepsKeysThatStillHoldSubkeys)
{
    using platform::Registry;
    using Edit = platform::RegistryEdit;
    const std::string shop = "HKEY_CLASSES_ROOT\\Shop";
    // Writing the string also makes Kept and Inner. The empty name is the default value of Shop,
    // its four bytes lowest first: 0x2a, or 42.
    ASSERT_TRUE(Registry::apply({
        Edit::setString(shop + "\\Kept\\Inner", "Name", "a"),
        Edit::createKey(shop + "\\Empty"),
        Edit::setValue(shop, "", REG_DWORD, std::string("\x2a\0\0\0", 4)),
    }));
    ASSERT_TRUE(Registry::apply({
        Edit::deleteKey(shop + "\\Kept"),  // has a subkey: stays
        Edit::deleteKey(shop + "\\Empty"),
        Edit::deleteValue(shop + "\\Missing", "Name"),  // nothing there: no failure
        Edit::deleteTree("HKEY_CLASSES_ROOT"),          // a root key stays
    }));
    // These reads also show that deleting the tree at the root removed nothing below it, as Shop
    // still has its value and its subkey Kept.
    EXPECT_EQ(Registry::readString(shop + "\\Kept\\Inner", "name"), "a");
    EXPECT_EQ(Registry::readDword(shop, ""), 42u);
    EXPECT_EQ(Registry::subKeys(shop), std::vector<std::string>{"Kept"});

    std::string before = dir_.read("hive.reg");
    // The first edit could be done alone, but the second names an unknown root key. The batch
    // fails as a whole, and the file stays the same byte for byte.
    EXPECT_FALSE(Registry::apply({Edit::deleteTree(shop), Edit::createKey("HKEY_NOWHERE\\X")}));
    EXPECT_EQ(dir_.read("hive.reg"), before);
}

TEST_F(RegistryTest, AWriteCutShortFailsAndKeepsTheValueBefore)
{
    HKEY key = create("SOFTWARE\\Shop");
    const char old[] = "old";
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), sizeof old),
              ERROR_SUCCESS);
    const std::string file = dir_.read("hive.reg");
    // Gives an empty string on failure. The long value would not fit these 16 bytes, so had it
    // been kept, the result would not be "old".
    auto read = [&] {
        char buffer[16] = {};
        DWORD size = sizeof buffer;
        LONG status = RegQueryValueExA(key, "Name", nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(buffer), &size);
        return status == ERROR_SUCCESS ? std::string(buffer) : std::string();
    };
    const std::string big(4096, 'x');
    // The new value takes 4097 bytes with its null, well over the limit of 1024. Reading in the
    // same child shows that the process which failed to write does not go on serving the new value
    // from memory.
    EXPECT_TRUE(kez::test::inChildWithFileSizeLimit(1024, [&] {
        return RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(big.c_str()),
                              static_cast<DWORD>(big.size() + 1)) == ERROR_CANTWRITE &&
               read() == "old";
    }));
    EXPECT_EQ(dir_.read("hive.reg"), file);
    EXPECT_EQ(read(), "old");
    RegCloseKey(key);
}

// A program that only reads (a server answering requests) reads the file again when it changed,
// and meanwhile neither opens the lock file nor waits for a writer that holds it.
TEST_F(RegistryTest, AReaderOfAnUnchangedHiveDoesNotWaitForTheLock)
{
    const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Shop";
    ASSERT_TRUE(platform::Registry::writeString(key, "Name", "first"));
    // A copy is trusted once the file had settled when it was read (FileVersion).
    std::this_thread::sleep_for(
        std::chrono::nanoseconds(2 * platform::FileVersion::kSettledFileAge));
    EXPECT_EQ(platform::Registry::readString(key, "Name"), "first");
    // Held in an optional so that the lock can be released at a chosen point, before the end of
    // the test.
    std::optional<platform::FileLock> writer;
    writer.emplace(dir_.file("hive.reg.lock"), platform::FileLock::Mode::Exclusive);
    ASSERT_TRUE(writer->locked());
    // The read runs on a thread of its own, so that one that does wait for the lock shows up as a
    // timeout instead of hanging the test.
    auto read = std::async(std::launch::async,
                           [&] { return platform::Registry::readString(key, "Name"); });
    const bool answered = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Released before the result is fetched: a reader stuck on the lock could otherwise never
    // finish, and get would block for ever.
    writer.reset();
    EXPECT_TRUE(answered);
    EXPECT_EQ(read.get(), "first");

    // Another program replaces the file.
    std::string text = dir_.read("hive.reg");
    // Both words have five letters, so the size of the file does not give the change away.
    text.replace(text.find("first"), 5, "other");
    ASSERT_TRUE(platform::writeFileAtomically(dir_.file("hive.reg"), text));
    EXPECT_EQ(platform::Registry::readString(key, "Name"), "other");

    // Or changes it in place, at the same size, and gives it its old time again.
    std::this_thread::sleep_for(
        std::chrono::nanoseconds(2 * platform::FileVersion::kSettledFileAge));
    EXPECT_EQ(platform::Registry::readString(key, "Name"), "other");
    struct stat before {};
    ASSERT_EQ(::stat(dir_.file("hive.reg").c_str(), &before), 0);
    text.replace(text.find("other"), 5, "third");
    dir_.write("hive.reg", text);
    // Access time and modification time, in that order, both set to the old modification time.
    // Size and modification time then match the earlier file, so comparing these two alone would
    // miss the change; utimensat cannot set the inode's change time back.
    const struct timespec times[2] = {before.st_mtim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir_.file("hive.reg").c_str(), times, 0), 0);
    EXPECT_EQ(platform::Registry::readString(key, "Name"), "third");
}

}  // namespace
