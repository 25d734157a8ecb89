#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "tests/support/TempDir.h"

namespace {

TEST(SystemTest, VersionStructureSizesAreChecked)
{
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    EXPECT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
    EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
    OSVERSIONINFOA bad{};
    // The size field tells the call which structure it was given; 100 fits neither, so the call
    // fails.
    bad.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&bad));
}

TEST(SystemTest, VersionResourceIsFoundInsideAFile)
{
    kez::test::TempDir dir;
    // The block sits between other bytes, so it has to be searched for. Each pair of numbers
    // shares one DWORD: 6 and 2 give 0x00060002.
    dir.write("prog.exe", "MZ-padding-" + platform::makeVersionInfoBlock(6, 2, 513, 7) + "tail");
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(dir.file("prog.exe").c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(dir.file("prog.exe").c_str(), 0, size, block.data()));
    void* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &fixed, &length));
    auto* info = static_cast<VS_FIXEDFILEINFO*>(fixed);
    EXPECT_EQ(info->dwFileVersionMS, (6u << 16) | 2u);
    EXPECT_EQ(info->dwFileVersionLS, (513u << 16) | 7u);

    dir.write("plain.txt", "no version here");
    EXPECT_EQ(GetFileVersionInfoSizeA(dir.file("plain.txt").c_str(), &handle), 0u);
}

TEST(SystemTest, FindExecutableUsesTheClassesAndCutsAtABlank)
{
    kez::test::TempDir dir;
    dir.write("chart.pdf", "%PDF");
    // The lookup takes two steps: the extension's default value names a class, and that class
    // holds the open command.
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\.pdf", "", "PdfFile");
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\PdfFile\\shell\\open\\command", "",
                                    "C:\\Program Files\\Reader\\reader.exe \"%1\"");
    char result[MAX_PATH];
    // Filled with x so that each null found later was written by the call. One replaces the blank
    // at index 10, so the rest of the path starts at 11.
    std::memset(result, 'x', sizeof result);
    auto code = reinterpret_cast<std::intptr_t>(
        FindExecutableA(dir.file("chart.pdf").c_str(), nullptr, result));
    EXPECT_GT(code, 32);
    EXPECT_STREQ(result, "C:\\Program");
    EXPECT_STREQ(result + 11, "Files\\Reader\\reader.exe");

    dir.write("notes.zzz", "");
    code = reinterpret_cast<std::intptr_t>(
        FindExecutableA(dir.file("notes.zzz").c_str(), nullptr, result));
    EXPECT_EQ(code, SE_ERR_NOASSOC);
}

TEST(SystemTest, ManualClockAndScriptedMessageBoxes)
{
    platform::Clock::setManual(1000, 1700000000);
    EXPECT_EQ(GetTickCount(), 1000u);
    // 2500 ms move the ticks to 3500 but the time by 2 whole seconds.
    platform::Clock::advance(2500);
    EXPECT_EQ(GetTickCount(), 3500u);
    EXPECT_EQ(platform::Clock::now(), 1700000002);
    platform::Clock::setReal();

    platform::MessageBoxes::clearLog();
    // Only one answer is scripted; the second box falls back to its default button, here No.
    platform::MessageBoxes::script({IDCANCEL});
    EXPECT_EQ(MessageBoxA(nullptr, "Insert disc", "Kez", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "Sure?", "Kez", MB_YESNO | MB_DEFBUTTON2), IDNO);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 2u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].text, "Insert disc");
}

}  // namespace
