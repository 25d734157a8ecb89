/*
 * Runs IsRebootRequired on small log files in a temporary folder and judges each call by its
 * result and by what it leaves in the buffer. The buffer holds a known text before each call, so a
 * call that writes nothing can be told from one that writes an empty string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "firewall/Gatemoor.h"
#include "tests/support/TempDir.h"

namespace {

TEST(RebootTest, PatternAndThirdGroupOnLogTexts)
{
    struct Case {
        const char* what;
        std::string log;
        const char* pattern;
        std::int32_t bufferSize;
        std::int32_t result;
        const char* buffer;  // what the buffer holds after the call
    };
    // A match stores the third group, or an empty string if that group is absent or took no part.
    // With size 4, "123456" becomes "123" plus the terminator.
    const std::vector<Case> cases = {
        {"third group", "setup\nReboot: yes (code 3010)\n", R"((Reboot): (yes) \(code (\d+)\))",
         64, 1, "3010"},
        {"two groups", "Reboot: yes\n", "(Reboot): (yes)", 64, 1, ""},
        {"third group not taking part", "ab", "(a)(b)(c)?", 64, 1, ""},
        {"no match", "all done\n", "(Reboot): (yes) (now)", 64, 0, "untouched"},
        {"text mode line ends", "a\r\nReboot\r\nb", "(a)\\n(Reboot)\\n(b)", 64, 1, "b"},
        {"carriage return expected", "a\r\nReboot\r\n", "(a)\\r\\n(R)(eboot)", 64, 0,
         "untouched"},
        {"lone carriage return kept", "a\rb", "(a)(\\r)(b)", 64, 1, "b"},
        {"group cut to the buffer", "x 123456", "(x)( )(\\d+)", 4, 1, "123"},
        {"not a regular expression", "Reboot", "(Reboot", 64, 0, "untouched"},
    };
    kez::test::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("setup.log", c.log);
        char buffer[64];
        std::strcpy(buffer, "untouched");
        EXPECT_EQ(IsRebootRequired(dir.file("setup.log").c_str(), c.pattern, buffer, c.bufferSize),
                  c.result);
        EXPECT_STREQ(buffer, c.buffer);
    }
}

TEST(RebootTest, UnreadableFileIsNoReboot)
{
    kez::test::TempDir dir;
    char buffer[8] = "same";
    // The pattern ".*" matches even an empty text, so the 0 must come from the failed read.
    EXPECT_EQ(IsRebootRequired(dir.file("missing.log").c_str(), ".*", buffer, sizeof buffer), 0);
    EXPECT_EQ(IsRebootRequired(dir.path().c_str(), ".*", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "same");
}

}  // namespace
