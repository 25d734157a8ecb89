// Handing files to the desktop (ShellExecuteA, HtmlHelpA) and the process list with the special
// folders (Processes.h).

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/gui/Shell.h"
#include "platform/os/MessageBox.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Paths.h"
#include "platform/os/Processes.h"
#include "platform/os/Registry.h"
#include "tests/support/TempDir.h"

namespace {

std::intptr_t shellExecute(const std::string& file, const char* parameters = nullptr,
                           const char* directory = nullptr)
{
    return reinterpret_cast<std::intptr_t>(
        ShellExecuteA(nullptr, "open", file.c_str(), parameters, directory, 1));
}

// Waits for a file that another process writes.
std::string waitForFile(const kez::test::TempDir& dir, const std::string& name)
{
    for (int i = 0; i < 250 && !dir.exists(name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return dir.exists(name) ? dir.read(name) : std::string();
}

// The ids of the processes this thread started that are still its children (running, or ended
// and not reaped).
std::string unreapedChildren()
{
    std::ifstream in("/proc/self/task/" + std::to_string(::gettid()) + "/children");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShellTest, ProgramsRunApartAndDocumentsNeedAProgramForTheirKind)
{
    kez::test::TempDir dir;
    platform::Desktop::clearRequests();
    // A program that writes its arguments, one a line.
    dir.write("args.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/out.tmp\"\n"
                         "mv \"$(dirname \"$0\")/out.tmp\" \"$(dirname \"$0\")/out.txt\"\n");
    ::chmod(dir.file("args.sh").c_str(), 0755);
    EXPECT_GT(shellExecute("args.sh", "-scheduler \"two words\"", dir.path().c_str()), 32);
    EXPECT_EQ(waitForFile(dir, "out.txt"), "-scheduler\ntwo words\n");
    // Once it has ended nothing of it is left among this thread's children (no zombie).
    for (int i = 0; i < 250 && !unreapedChildren().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(unreapedChildren(), "");

    dir.write("Chart.pdf", "%PDF");
    dir.write("notes.xyz", "");
    struct Case {
        std::string file;
        std::intptr_t result;
    };
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\.pdf", "", "Kez.Chart");
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\Kez.Chart\\shell\\open\\command", "",
                                    "viewer.exe \"%1\"");
    const Case cases[] = {
        {dir.file("Chart.pdf"), 42},                   // recorded off-screen
        {dir.file("notes.xyz"), SE_ERR_NOASSOC},       // no program for the kind
        {dir.file("missing.pdf"), SE_ERR_FNF},
        {dir.file("gone/missing.pdf"), SE_ERR_PNF},
        {"", SE_ERR_FNF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(shellExecute(c.file), c.result);
    }
    ASSERT_EQ(platform::Desktop::requests().size(), 2u);
    EXPECT_EQ(platform::Desktop::requests()[0].kind, "run");
    EXPECT_EQ(platform::Desktop::requests()[1].kind, "open");
    EXPECT_EQ(platform::Desktop::requests()[1].file, dir.file("Chart.pdf"));

    // A file marked executable that is no program is refused.
    dir.write("garbage.bin", "not a program");
    ::chmod(dir.file("garbage.bin").c_str(), 0755);
    EXPECT_EQ(shellExecute(dir.file("garbage.bin")), ERROR_BAD_FORMAT);
}

// A help file is shown from its part before "::" at a topic, an anchor of the page: the
// context number of HH_HELP_CONTEXT, the part after "::" or the name of HH_DISPLAY_TOPIC. A
// missing file is named once in a box.
TEST(ShellTest, HelpFilesShowAtTheirTopicAndAMissingOneIsNamedOnce)
{
    kez::test::TempDir dir;
    dir.write("Guide.chm", "<html></html>");
    const std::string guide = dir.file("Guide.chm"), missing = dir.file("Missing.chm");
    static const char brakes[] = "brakes.htm";
    struct Case {
        std::string file;
        UINT command;
        DWORD_PTR data;
        bool shown;
        std::string topic;
    };
    const Case cases[] = {
        {guide + "::/brakes.htm", HH_DISPLAY_TOPIC, 0, true, "brakes.htm"},
        {guide, HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(brakes), true, "brakes.htm"},
        {guide, HH_HELP_CONTEXT, 2104, true, "2104"},
        {guide, HH_DISPLAY_TOC, 0, true, ""},
        {missing, HH_HELP_CONTEXT, 77, false, "77"},
        {missing, HH_DISPLAY_TOC, 0, false, ""},
    };
    platform::Desktop::clearRequests();
    platform::MessageBoxes::clearLog();
    HWND owner = reinterpret_cast<HWND>(std::uintptr_t{1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.command));
        EXPECT_EQ(HtmlHelpA(owner, c.file.c_str(), c.command, c.data), c.shown ? owner : nullptr);
        ASSERT_FALSE(platform::Desktop::requests().empty());
        const platform::DesktopRequest& request = platform::Desktop::requests().back();
        EXPECT_EQ(request.kind, "help");
        EXPECT_EQ(request.file, c.file);
        EXPECT_EQ(request.command, c.command);
        EXPECT_EQ(request.data, c.data);
        EXPECT_EQ(request.topic, c.topic);
    }
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].text, "Cannot open the help file " + missing + ".");
    platform::MessageBoxes::clearLog();

    // A desktop whose opener cannot be started (none installed) shows nothing: that is said
    // once, naming the file and the opener.
    dir.write("Unshown.chm", "<html></html>");
    const std::string unshown = dir.file("Unshown.chm");
    std::vector<std::string> handed;
    platform::Desktop::setOpener([&](const std::string& target) {
        handed.push_back(target);
        return false;
    });
    EXPECT_EQ(HtmlHelpA(owner, unshown.c_str(), HH_DISPLAY_TOC, 0), nullptr);
    EXPECT_EQ(HtmlHelpA(owner, unshown.c_str(), HH_HELP_CONTEXT, 2104), nullptr);
    platform::Desktop::setOpener({});
    EXPECT_EQ(handed.size(), 2u);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].text,
              "Cannot show the help file " + unshown +
                  ": no program to show it could be started (/usr/bin/xdg-open).");
    platform::MessageBoxes::clearLog();
}

TEST(ShellTest, RequestsAreWrittenToTheDesktopLogOneLineEach)
{
    kez::test::TempDir dir;
    ::setenv("KEZ_DESKTOP_LOG", dir.file("desktop.log").c_str(), 1);
    EXPECT_TRUE(platform::Desktop::openUrl("http://partner.example/parts"));
    EXPECT_TRUE(platform::Desktop::openUrl("http://partner.example/a\nrun /bin/sh"));
    ::unsetenv("KEZ_DESKTOP_LOG");
    EXPECT_TRUE(platform::Desktop::openUrl("http://partner.example/unlogged"));
    EXPECT_EQ(dir.read("desktop.log"), "url http://partner.example/parts\nurl http://partner.example/a?run /bin/sh\n");
}

TEST(ProcessesTest, TheProcessListHoldsThisProcessUnderItsProgramName)
{
    DWORD ids[4096];
    DWORD bytes = 0;
    ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
    DWORD self = static_cast<DWORD>(::getpid());
    EXPECT_NE(std::find(ids, ids + bytes / sizeof(DWORD), self), ids + bytes / sizeof(DWORD));
    // A list with room for one id is filled to its room.
    ASSERT_TRUE(EnumProcesses(ids, sizeof(DWORD), &bytes));
    EXPECT_EQ(bytes, sizeof(DWORD));

    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, self);
    ASSERT_NE(process, nullptr);
    char name[MAX_PATH] = {};
    EXPECT_GT(GetModuleBaseNameA(process, nullptr, name, sizeof name), 0u);
    EXPECT_EQ(std::string(name), platform::namePart(platform::programPath()));
    // The name is cut to the buffer.
    char shortName[4] = {};
    EXPECT_EQ(GetModuleBaseNameA(process, nullptr, shortName, sizeof shortName), 3u);
    EXPECT_TRUE(CloseHandle(process));
    EXPECT_FALSE(CloseHandle(process));
    EXPECT_EQ(GetModuleBaseNameA(process, nullptr, name, sizeof name), 0u);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0), nullptr);
}

TEST(ProcessesTest, TheCommonApplicationDataFolderComesFromTheFolderTable)
{
    char path[MAX_PATH];
    platform::Registry::deleteValue(platform::SpecialFolders::kTableKey, "CommonAppData");
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path), E_FAIL);
    platform::Registry::writeString(platform::SpecialFolders::kTableKey, "CommonAppData",
                                    "C:\\ProgramData");
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_STREQ(path, "C:\\ProgramData");
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0005, nullptr, 0, path), E_FAIL);
}

}  // namespace
