/*
 * Checks helpers that search strings, read version numbers and find the program registered for a
 * document. The version and program tests build their own files in a temporary folder, and the
 * program test also registers its file types first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "reusable/SystemQueries.h"
#include "tests/support/TempDir.h"

namespace {

using namespace BRReusable;

TEST(SystemQueriesTest, FindLastOf)
{
    const char* text = "ab-cd";
    // A limit of -1 searches the whole string. With a limit of 1 the hyphen at index 2 is out of
    // reach, so the result is null.
    EXPECT_EQ(findLastOf(text, "-.,/ ;:&", -1), text + 2);
    EXPECT_EQ(findLastOf(text, "-.,/ ;:&", 1), nullptr);
    EXPECT_EQ(findLastOf("", "-", -1), nullptr);
}

TEST(SystemQueriesTest, Versions)
{
    DWORD major = 0, minor = 0, platformId = 0;
    ASSERT_TRUE(getOsVersion(major, minor, platformId));
    EXPECT_EQ(platformId, VER_PLATFORM_WIN32_NT);

    kez::test::TempDir dir;
    // The block sits behind other bytes, so it has to be searched for and not expected at the
    // start of the file.
    dir.write("kez.exe", "header" + platform::makeVersionInfoBlock(6, 1, 20, 3));
    WORD a = 0, b = 0, c = 0, d = 0;
    ASSERT_TRUE(getFileVersion(dir.file("kez.exe"), a, b, c, d));
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 20);
    EXPECT_EQ(d, 3);
    dir.write("plain", "x");
    a = 99;
    EXPECT_FALSE(getFileVersion(dir.file("plain"), a, b, c, d));
    // A file without version data leaves the outputs untouched.
    EXPECT_EQ(a, 99);
}

TEST(SystemQueriesTest, FindExecutableFixedRejoinsAPathWithBlanks)
{
    kez::test::TempDir dir;
    dir.write("Chart.pdf", "%PDF");
    dir.write("notes.txt", "");
    // The lookup takes two steps: the extension names a class, and the class holds the open
    // command.
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\.pdf", "", "AcroExch");
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\AcroExch\\shell\\open\\command", "",
                                    "\"C:\\Program Files\\Reader\\reader.exe\" \"%1\"");
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\.txt", "", "txtfile");
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\txtfile\\shell\\open\\command", "",
                                    "C:\\Windows\\notepad.exe %1");

    char result[MAX_PATH];
    // The filler leaves no zero bytes behind the result, so a path without a proper end would show
    // in the comparison.
    std::memset(result, 'x', sizeof result);
    // Values above 32 mean success, as with the Windows call FindExecutable.
    EXPECT_GT(findExecutableFixed(dir.file("Chart.pdf").c_str(), nullptr, result, sizeof result), 32);
    EXPECT_STREQ(result, "C:\\Program Files\\Reader\\reader.exe");

    // A path without blanks stops at its own end.
    std::memset(result, 'x', sizeof result);
    EXPECT_GT(findExecutableFixed(dir.file("notes.txt").c_str(), nullptr, result, sizeof result), 32);
    EXPECT_STREQ(result, "C:\\Windows\\notepad.exe");

    char small[12];
    findExecutableFixed(dir.file("Chart.pdf").c_str(), nullptr, small, sizeof small);
    // The path is cut to 11 characters plus the terminator, "C:\\Program " with its trailing
    // blank.
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
}

}  // namespace
