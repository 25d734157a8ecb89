/*
 * Checks where the debug log is written, how its entries look and that it cannot be led elsewhere
 * by links. The folder comes from a registry value and the resulting path is cached, so the tests
 * write the value first and then reset the path before they log or ask for it. Two tests also
 * reset it at the end, so that a later caller does not go on using their temporary folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/os/Clock.h"
#include "platform/os/Registry.h"
#include "reusable/DebugLog.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kKey =
    "HKEY_LOCAL_MACHINE\\Software\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";

TEST(DebugLogTest, PathComesFromTheInstallationFolder)
{
    platform::Registry::deleteValue(kKey, "Path");
    BRReusable::resetDebugLogPath();
    // Without the registry value the log falls back to the root of drive C.
    EXPECT_EQ(BRReusable::debugLogPath(), "C:\\kiv_debugmsg.log");

    platform::Registry::writeString(kKey, "Path", "D:\\Shop");
    BRReusable::resetDebugLogPath();
    EXPECT_EQ(BRReusable::debugLogPath(), "D:\\Shop\\kiv_debugmsg.log");
    platform::Registry::writeString(kKey, "Path", "D:\\Other");
    EXPECT_EQ(BRReusable::debugLogPath(), "D:\\Shop\\kiv_debugmsg.log");  // kept for the process
}

TEST(DebugLogTest, SystemErrorEntryLayout)
{
    kez::test::TempDir dir;
    platform::Registry::writeString(kKey, "Path", dir.path());
    BRReusable::resetDebugLogPath();
    // A fixed clock keeps the time stamp steady; it goes back to the real one as soon as both
    // entries are written.
    platform::Clock::setManual(0, 1700000000);
    BRReusable::logSystemError("Opening", "Cannot open the port", 0x80000001u);
    BRReusable::logSystemError("Reading", "No file", 2);
    platform::Clock::setReal();

    std::string log = dir.read("kiv_debugmsg.log");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(log.rfind("Message logged on: ", 0), 0u);
    EXPECT_NE(log.find("\nContext: Opening\nCannot open the port\nError Code: 0x80000001: "
                       "<Unknown error>\n-------------------------------------\n"),
              std::string::npos);
    // The system's own message ends in a carriage return and line feed, so the dashes follow
    // directly. The unknown code above gets a plain line feed instead.
    EXPECT_NE(log.find("Error Code: 0x2: The system cannot find the file specified.\r\n---"),
              std::string::npos);
    BRReusable::resetDebugLogPath();
}

// The installer writes the log as root in a folder its users may have been given: a link in the
// log's place or on the way to it is not written through, and a FIFO there does not hold it.
TEST(DebugLogTest, TheLogFollowsNoLink)
{
    kez::test::TempDir dir;
    dir.write("real/kept.txt", "kept");
    std::filesystem::create_directories(dir.file("shop"));
    std::filesystem::create_symlink(dir.file("real"), dir.file("linked"));
    std::filesystem::create_symlink(dir.file("real/kept.txt"), dir.file("shop/kiv_debugmsg.log"));
    std::filesystem::create_directories(dir.file("pipe"));
    // Opening a FIFO for writing normally blocks until some process opens it for reading, which is
    // the wait this case looks for.
    ASSERT_EQ(::mkfifo(dir.file("pipe/kiv_debugmsg.log").c_str(), 0600), 0);
    struct Case {
        const char* what;
        const char* installation;
    };
    const Case cases[] = {
        {"a link in the log's place", "shop"},
        {"a link for the folder", "linked"},
        {"a FIFO in the log's place", "pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Registry::writeString(kKey, "Path", dir.file(c.installation));
        BRReusable::resetDebugLogPath();
        std::atomic<bool> done{false};
        // The call runs in its own thread so that a blocked open cannot hang the test itself.
        std::thread writer([&] {
            BRReusable::logSystemError("Opening", "Cannot open the port", 2);
            done = true;
        });
        // Waits at most 200 * 10 ms, about two seconds, and stops early once the writer is done.
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(done) << "the log waited for a reader";
        int reader = -1;  // a reader comes, so that the writer ends
        while (!done) {
            // With O_NONBLOCK the reading side opens at once even without a writer. The descriptor
            // stays open until after the join, so the writer does not lose its reader halfway.
            if (reader < 0)
                reader = ::open(dir.file("pipe/kiv_debugmsg.log").c_str(), O_RDONLY | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        writer.join();
        if (reader >= 0)
            ::close(reader);
    }
    EXPECT_EQ(dir.read("real/kept.txt"), "kept");
    // Had the linked folder been followed, the log would have appeared in the real one.
    EXPECT_FALSE(dir.exists("real/kiv_debugmsg.log"));
    BRReusable::resetDebugLogPath();
}

}  // namespace
