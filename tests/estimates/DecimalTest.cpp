#include <gtest/gtest.h>

#include "estimates/Decimal.h"

namespace {

using kez::Decimal;

TEST(DecimalTest, CentsRoundHalfAwayFromZero)
{
    // Binary floating point gives 1.00, 0.28 and 1.01 for the first three.
    const struct {
        const char* value;
        const char* cents;
    } cases[] = {
        {"1.005", "1.01"}, {"0.285", "0.29"},  {"1.015", "1.02"},  {"2.675", "2.68"},
        {"-1.005", "-1.01"}, {"1.0049999", "1.00"}, {"-0.004", "0.00"}, {"12", "12.00"},
        {"0", "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decimal::parse(c.value).fixedText(2), c.cents) << c.value;
        EXPECT_EQ(Decimal::parse(c.value).roundedToCents(), Decimal::parse(c.cents)) << c.value;
    }
    EXPECT_EQ(Decimal::parse("0.1234565").fixedText(6), "0.123457");
    EXPECT_EQ(Decimal::parse("7").fixedText(0), "7");
}

TEST(DecimalTest, ReadsLikeAtofWithoutExponents)
{
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {" 12.5abc", "12.50"}, {"-", "0.00"}, {".5", "0.50"}, {"5-", "5.00"},
        {"+3", "3.00"},        {"", "0.00"},  {"1.2.3", "1.20"}, {"-0.25", "-0.25"},
        {"$5", "0.00"},        {"1e3", "1.00"}, {"000000000000000000000000000000000042", "42.00"},
        {"\t7", "7.00"},       {"\r7", "7.00"}, {"\b7", "0.00"},  {"\x0e" "7", "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::parse(c.text).fixedText(2), c.value) << c.text;

    EXPECT_EQ(Decimal::parse(std::string(30, '9')).fixedText(0), std::string(30, '9'));
    EXPECT_TRUE(Decimal::parse(std::string(31, '9')).isZero());  // too long to be a number
    EXPECT_EQ(Decimal::parse("0." + std::string(40, '1')).fixedText(30), "0." + std::string(30, '1'));
    // The digit after the last one kept is dropped, not rounded in.
    EXPECT_EQ(Decimal::parse("0." + std::string(29, '0') + "19").fixedText(30),
              "0." + std::string(29, '0') + "1");
}

TEST(DecimalTest, ArithmeticIsExact)
{
    Decimal tenth = Decimal::parse("0.1");
    EXPECT_EQ(tenth + Decimal::parse("0.2"), Decimal::parse("0.3"));
    EXPECT_EQ(Decimal::parse("8.25").shifted(-2), Decimal::parse("0.0825"));
    EXPECT_EQ(Decimal::parse("19.99") * Decimal::fromInteger(3), Decimal::parse("59.97"));
    EXPECT_LT(Decimal::parse("-2"), Decimal::parse("1.5"));
    EXPECT_EQ((Decimal::parse("1.5") - Decimal::parse("2")).abs(), Decimal::parse("0.5"));
    // Eighteen and more digits cross the word the reader gathers them in.
    EXPECT_EQ(Decimal::parse("123456789012345678.25").fixedText(2), "123456789012345678.25");
    const std::string longest = "123456789012345678901234567890.123456789012345678901234567890";
    EXPECT_EQ(Decimal::parse(longest).fixedText(30), longest);
}

TEST(DecimalTest, CompactText)
{
    EXPECT_EQ(Decimal::parse("2.50").compactText(), "2.5");
    EXPECT_EQ(Decimal::parse("3").compactText(), "3");
    EXPECT_EQ(Decimal::parse("0").compactText(), "0");
    EXPECT_EQ(Decimal::parse("100").compactText(), "100");
    EXPECT_EQ(Decimal::parse("-0.0000001").compactText(), "0");
}

}  // namespace

TEST(DecimalTest, DivisionRoundsHalfAwayFromZeroAtThePlacesAsked)
{
    const struct {
        const char* dividend;
        const char* divisor;
        int places;
        const char* quotient;
    } cases[] = {
        {"75", "50", 8, "1.50000000"},
        {"100", "3", 8, "33.33333333"},
        {"200", "3", 8, "66.66666667"},
        {"1", "8", 2, "0.13"},          // 0.125: half rounds away from zero
        {"-1", "8", 2, "-0.13"},
        {"1", "-8", 2, "-0.13"},
        {"0.1", "0.3", 8, "0.33333333"},
        {"72.5", "0.25", 0, "290"},
        {"12.34", "0", 8, "0.00000000"},  // no divisor: nothing
        {"0", "7", 2, "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal::parse(c.dividend).dividedBy(Decimal::parse(c.divisor), c.places)
                      .fixedText(c.places),
                  c.quotient)
            << c.dividend << " / " << c.divisor;
}
