#include <gtest/gtest.h>

#include "data/KezException.h"
#include "data/MessageTable.h"
#include "platform/os/MessageBox.h"

namespace {

using namespace kez;

TEST(MessageTable, LookupRules)
{
    std::string text = "untouched";
    std::int32_t help = -1;
    EXPECT_FALSE(lookupMessage(2036, text, help));  // the end row is never found
    EXPECT_FALSE(lookupMessage(2032, text, help));
    EXPECT_TRUE(lookupMessage(2013, text, help));
    EXPECT_EQ(text, "");
    EXPECT_EQ(help, 0);
    for (int code : {111, 112, 114}) {
        ASSERT_TRUE(lookupMessage(code, text, help));
        EXPECT_EQ(text, "All");
    }
    ASSERT_TRUE(lookupMessage(2034, text, help));
    EXPECT_EQ(help, 4029);
    EXPECT_NE(text.find(kCustomerServicePhone), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 15), ". (ERROR #3150)");
}

TEST(KezException, FormatsTheRowWithTheArguments)
{
    KezDbException e(2016, "price", "Table of Contents");
    EXPECT_EQ(e.text(),
              "Unable to get price from a node with a type of Table of Contents. (ERROR #3136)");
    EXPECT_EQ(e.helpId(), 4014);
    EXPECT_EQ(e.category(), 0);
    EXPECT_EQ(e.kindCode(), 1002);

    FileException f(2018, "reading bytes", "C:\\data\\main.adb");
    EXPECT_EQ(f.helpId(), 4016);
    EXPECT_EQ(f.category(), 3);
    EXPECT_EQ(f.kindCode(), 1003);

    KezDbException offsets(2010, 3, 7, 123456L);
    EXPECT_NE(offsets.text().find("type 3, but received data of type 7 at offset 123456."),
              std::string::npos);
}

TEST(KezException, CodesWithoutTextNameTheComponentAndCode)
{
    struct Case {
        int code;
        std::string expected;
    };
    const Case cases[] = {{2013, "Kez Database error #2013."},
                          {2032, "Kez Database error #2032."},
                          {2036, "Kez Database error #2036."}};
    for (const auto& c : cases) {
        KezDbException e(c.code);
        EXPECT_EQ(e.text(), c.expected);
        EXPECT_EQ(e.helpId(), 0);
    }
    EXPECT_EQ(DeviceException(2021).text(), "Device error #2021.");
}

TEST(KezException, MismatchedArgumentsNeverBreakFormatting)
{
    EXPECT_EQ(formatMessage("%s and %d", {}), " and 0");
    EXPECT_EQ(formatMessage("%d%%", {MessageArg("text")}), "0%");
    EXPECT_EQ(formatMessage("%5.1s|%-3d|%x", {"abc", 7, -1}), "    a|7  |ffffffff");
}

TEST(KezException, ReportShowsAnErrorBoxWithHelpExceptForADiscChange)
{
    platform::MessageBoxes::clearLog();
    EXPECT_EQ(DeviceException(2019).report(), 0);
    EXPECT_TRUE(platform::MessageBoxes::log().empty());

    platform::MessageBoxes::script({IDOK});
    EXPECT_EQ(KezDbException(2012).report(), IDOK);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    const auto& box = platform::MessageBoxes::log()[0];
    EXPECT_EQ(box.helpId, 4011u);
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(box.type & MB_HELP);
}

TEST(KezException, CopiesKeepEverything)
{
    try {
        throw DataStreamException(2011, 6, 4);
    } catch (const KezException& e) {
        auto copy = static_cast<const DataStreamException&>(e);
        EXPECT_EQ(copy.code(), 2011);
        EXPECT_EQ(copy.helpId(), 4010);
        EXPECT_EQ(copy.kindCode(), 1010);
        EXPECT_EQ(copy.text(), e.text());
    }
}

}  // namespace
