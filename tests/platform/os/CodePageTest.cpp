// CP1252 against UTF-8 and UTF-16: the characters of 0x80..0x9F, the unassigned bytes, and
// input that is not what it claims to be.

#include <gtest/gtest.h>

#include "platform/os/CodePage.h"

using namespace platform;

TEST(CodePage, Cp1252RoundTripsThroughUtf8AndUtf16)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
    EXPECT_EQ(utf16ToCp1252(cp1252ToUtf16(all)), all);
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");        // the euro sign
    EXPECT_EQ(cp1252ToUtf16("\x93\xE9"), u"\u201C\u00E9");  // left quote, e acute
    EXPECT_EQ(cp1252ToUtf16("\x81"), u"\u0081");            // unassigned: the C1 control
}

TEST(CodePage, WhatCp1252CannotHoldAndMalformedUtf8)
{
    EXPECT_EQ(utf8ToCp1252("\xE4\xB8\xAD"), "?");        // a CJK character
    EXPECT_EQ(utf16ToCp1252(u"\U0001F600"), "?");        // a surrogate pair is one character
    EXPECT_EQ(utf8ToCp1252("a\xE9z"), "a\xE9z");         // a stray byte is taken as CP1252
    EXPECT_EQ(utf8ToCp1252("\xC0\xAF"), "\xC0\xAF");     // an overlong form is not decoded
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_TRUE(isValidUtf8("plain \xC3\xA9"));
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // an encoded surrogate
    EXPECT_FALSE(isValidUtf8("\xE2\x82"));      // cut short
}
