/*
 * Checks that a GUID survives the way to its text form and back, that the text has the exact
 * braced layout, and that parsing accepts nothing else.
 */
#include <gtest/gtest.h>

#include "platform/os/Guid.h"

namespace {

TEST(GuidTest, TextFormRoundTrips)
{
    GUID guid = platform::newGuid();
    EXPECT_FALSE(platform::isNullGuid(guid));
    EXPECT_NE(guid, platform::newGuid());
    std::string text = platform::guidText(guid);
    ASSERT_EQ(text.size(), platform::kGuidTextLength);
    EXPECT_EQ(platform::parseGuid(text), guid);

    GUID fixed{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(platform::guidText(fixed), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // Lower-case digits are accepted when parsing, although the text produced is upper case.
    EXPECT_EQ(platform::parseGuid("{01234567-89ab-cdef-0123-456789abcdef}"), fixed);
}

TEST(GuidTest, OtherTextsAreRefused)
{
    // Each text breaks one rule: empty, no braces, a digit that is not hexadecimal, a wrong
    // separator, and a character after the closing brace.
    for (const char* text : {"", "01234567-89AB-CDEF-0123-456789ABCDEF",
                             "{01234567-89AB-CDEF-0123-456789ABCDEG}",
                             "{01234567-89AB-CDEF+0123-456789ABCDEF}",
                             "{01234567-89AB-CDEF-0123-456789ABCDEF}x"})
        EXPECT_FALSE(platform::parseGuid(text)) << text;
}

}  // namespace
