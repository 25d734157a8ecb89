#include <gtest/gtest.h>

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
    platform::Clock::setManual(0, 1700000000);
    BRReusable::logSystemError("Opening", "Cannot open the port", 0x80000001u);
    BRReusable::logSystemError("Reading", "No file", 2);
    platform::Clock::setReal();

    std::string log = dir.read("kiv_debugmsg.log");
    EXPECT_EQ(log.rfind("Message logged on: ", 0), 0u);
    EXPECT_NE(log.find("\nContext: Opening\nCannot open the port\nError Code: 0x80000001: "
                       "<Unknown error>\n-------------------------------------\n"),
              std::string::npos);
    EXPECT_NE(log.find("Error Code: 0x2: The system cannot find the file specified.\r\n---"),
              std::string::npos);
    BRReusable::resetDebugLogPath();
}

}  // namespace
