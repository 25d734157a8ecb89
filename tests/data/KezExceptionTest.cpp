#include <gtest/gtest.h>

#include <functional>

#include "data/ArchFile.h"
#include "data/Car.h"
#include "data/KezException.h"
#include "data/MessageTable.h"
#include "platform/os/MessageBox.h"

namespace {

using namespace kez;

TEST(MessageTable, LookupRules)
{
    std::string text = "untouched";
    std::int32_t help = -1;
    EXPECT_FALSE(lookupMessage(MessageCode::EndOfTable, text, help));  // the end row is never found
    EXPECT_FALSE(lookupMessage(MessageCode::NoConnection, text, help));
    EXPECT_TRUE(lookupMessage(MessageCode::NoNodeClass, text, help));
    EXPECT_EQ(text, "");
    EXPECT_EQ(help, 0);
    for (MessageCode code : {MessageCode::AllDdb, MessageCode::All, MessageCode::AllPassport}) {
        ASSERT_TRUE(lookupMessage(code, text, help));
        EXPECT_EQ(text, "All");
    }
    ASSERT_TRUE(lookupMessage(MessageCode::DatesApart, text, help));
    EXPECT_EQ(help, 4029);
    EXPECT_NE(text.find(kCustomerServicePhone), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 15), ". (ERROR #3150)");
}

TEST(KezException, FormatsTheRowWithTheArguments)
{
    KezDbException e(MessageCode::MissingAttribute, "price", "Table of Contents");
    EXPECT_EQ(e.text(),
              "Unable to get price from a node with a type of Table of Contents. (ERROR #3136)");
    EXPECT_EQ(e.helpId(), 4014);
    EXPECT_EQ(e.category(), 0);
    EXPECT_EQ(e.kindCode(), MessageCode::KezDbKind);

    FileException f(MessageCode::FileError, "reading bytes", "C:\\data\\main.adb");
    EXPECT_EQ(f.helpId(), 4016);
    EXPECT_EQ(f.category(), 3);
    EXPECT_EQ(f.kindCode(), MessageCode::FilePtrKind);

    KezDbException offsets(MessageCode::WrongTypeAtOffset, 3, 7, 123456L);
    EXPECT_NE(offsets.text().find("type 3, but received data of type 7 at offset 123456."),
              std::string::npos);
}

TEST(KezException, CodesWithoutTextNameTheComponentAndCode)
{
    struct Case {
        MessageCode code;
        std::string expected;
    };
    const Case cases[] = {{MessageCode::NoNodeClass, "Kez Database error #2013."},
                          {MessageCode::NoConnection, "Kez Database error #2032."},
                          {MessageCode::EndOfTable, "Kez Database error #2036."}};
    for (const auto& c : cases) {
        KezDbException e(c.code);
        EXPECT_EQ(e.text(), c.expected);
        EXPECT_EQ(e.helpId(), 0);
    }
    EXPECT_EQ(DeviceException(MessageCode::DiscDialogAnswered2).text(), "Device error #2021.");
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
    EXPECT_EQ(DeviceException(MessageCode::DiscChanged).report(), 0);
    EXPECT_TRUE(platform::MessageBoxes::log().empty());

    platform::MessageBoxes::script({IDOK});
    EXPECT_EQ(KezDbException(MessageCode::NotADataBase).report(), IDOK);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    const auto& box = platform::MessageBoxes::log()[0];
    EXPECT_EQ(box.helpId, 4011u);
    EXPECT_EQ(box.type & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(box.type & MB_HELP);
}

TEST(KezException, BothFamiliesAreCaughtAsStdExceptionWithTheirText)
{
    registerVehicleTexts();
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::string text;
    };
    const Case cases[] = {
        {"KezException", [] { throw KezDbException(MessageCode::NotADataBase); },
         KezDbException(MessageCode::NotADataBase).text()},
        {"FileErr", [] { throw FileErr("Error opening /x"); }, "Error opening /x"},
        {"CarDbErr", [] { throw CarDbErr(CarDbErr::VehicleFileOpenFailed, "/cars"); },
         CarDbErr(CarDbErr::VehicleFileOpenFailed, "/cars").text()},
        {"ArchFileErr", [] { throw ArchFileErr("seeking"); }, ArchFileErr("seeking").text()},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << c.name;
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.text) << c.name;
            EXPECT_FALSE(c.text.empty()) << c.name;
        }
    }
    EXPECT_NE(ArchFileErr("seeking").text().find("seeking"), std::string::npos);
    EXPECT_NE(CarDbErr(CarDbErr::VehicleFileOpenFailed, "/cars").text().find("/cars"),
              std::string::npos);
}

TEST(KezException, CopiesKeepEverything)
{
    try {
        throw DataStreamException(MessageCode::WrongType, 6, 4);
    } catch (const KezException& e) {
        auto copy = static_cast<const DataStreamException&>(e);
        EXPECT_EQ(copy.code(), MessageCode::WrongType);
        EXPECT_EQ(copy.helpId(), 4010);
        EXPECT_EQ(copy.kindCode(), MessageCode::DataStreamKind);
        EXPECT_EQ(copy.text(), e.text());
    }
}

}  // namespace
