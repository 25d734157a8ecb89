#include <gtest/gtest.h>

#include "platform/com/OleConversions.h"
#include "platform/com/Variant.h"

using platform::com::Bstr;

TEST(Currency, ConvertsFromAndToNumbersAndText)
{
    struct Case {
        double value;
        LONGLONG tenThousandths;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {12.5, 125000, "12.5"},
        {-9875.9946, -98759946, "-9875.9946"},
        {0.00005, 0, "0"},       // half a ten-thousandth rounds to the even 0
        {0.00025, 2, "0.0002"},  // and to the even 2
        {0.00035, 4, "0.0004"},
        {-123456789.0, -1234567890000LL, "-123456789"},
    };
    for (const auto& c : cases) {
        CY cy;
        ASSERT_EQ(VarCyFromR8(c.value, &cy), S_OK) << c.text;
        EXPECT_EQ(cy.int64, c.tenThousandths) << c.text;
        cy.int64 = c.tenThousandths;
        BSTR text = nullptr;
        ASSERT_EQ(VarBstrFromCy(cy, LOCALE_USER_DEFAULT, 0, &text), S_OK);
        EXPECT_EQ(Bstr::attach(text).ansi(), c.text);
        CY back;
        ASSERT_EQ(VarCyFromStr(Bstr::fromAnsi(c.text), LOCALE_USER_DEFAULT, 0, &back), S_OK);
        EXPECT_EQ(back.int64, c.tenThousandths) << c.text;
    }
    CY cy;
    EXPECT_EQ(VarCyFromR8(1e300, &cy), DISP_E_OVERFLOW);
    // Text is read exactly, up to the largest currency value.
    ASSERT_EQ(VarCyFromStr(u"922337203685477.5807", LOCALE_USER_DEFAULT, 0, &cy), S_OK);
    EXPECT_EQ(cy.int64, 9223372036854775807LL);
    EXPECT_EQ(VarCyFromStr(u"922337203685477.5808", LOCALE_USER_DEFAULT, 0, &cy), DISP_E_OVERFLOW);
    EXPECT_EQ(VarCyFromStr(u"12 dollars", LOCALE_USER_DEFAULT, 0, &cy), DISP_E_TYPEMISMATCH);
    cy.int64 = 12345;
    double d;
    VarR8FromCy(cy, &d);
    EXPECT_DOUBLE_EQ(d, 1.2345);
}

TEST(Date, RoundTripsThroughSystemTime)
{
    struct Case {
        DATE date;
        WORD year, month, day, hour, minute, second, weekday;
    };
    const Case cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0, 6},
        {2.0, 1900, 1, 1, 0, 0, 0, 1},
        {36526.75, 2000, 1, 1, 18, 0, 0, 6},
        {60.0, 1900, 2, 28, 0, 0, 0, 3},
        {61.0, 1900, 3, 1, 0, 0, 0, 4},
        {-1.25, 1899, 12, 29, 6, 0, 0, 5},  // the time counts forward from midnight
        {-657434.0, 100, 1, 1, 0, 0, 0, 5},
        {2958465.0, 9999, 12, 31, 0, 0, 0, 5},
        {45000.5, 2023, 3, 15, 12, 0, 0, 3},
    };
    for (const auto& c : cases) {
        SYSTEMTIME t{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &t)) << c.date;
        EXPECT_EQ(t.wYear, c.year) << c.date;
        EXPECT_EQ(t.wMonth, c.month) << c.date;
        EXPECT_EQ(t.wDay, c.day) << c.date;
        EXPECT_EQ(t.wHour, c.hour) << c.date;
        EXPECT_EQ(t.wMinute, c.minute) << c.date;
        EXPECT_EQ(t.wSecond, c.second) << c.date;
        EXPECT_EQ(t.wDayOfWeek, c.weekday) << c.date;
        DATE back = 0;
        ASSERT_TRUE(SystemTimeToVariantTime(&t, &back));
        EXPECT_DOUBLE_EQ(back, c.date);
    }
    SYSTEMTIME t{};
    EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &t));
    EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &t));
    SYSTEMTIME february30{2001, 2, 0, 30, 0, 0, 0, 0};
    DATE d;
    EXPECT_FALSE(SystemTimeToVariantTime(&february30, &d));
    // 23:59:59.6 rounds to the next day's midnight.
    ASSERT_TRUE(VariantTimeToSystemTime(36526.0 + 86399.6 / 86400.0, &t));
    EXPECT_EQ(t.wDay, 2);
    EXPECT_EQ(t.wHour, 0);
}
