#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/Bstr.h"

using platform::com::Bstr;

TEST(Bstr, NullEmptyAndEmbeddedZerosKeepTheirLength)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);

    Bstr empty(u"");
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_EQ(empty.get()[0], u'\0');
    EXPECT_NE(Bstr(), empty);

    const char16_t withZero[] = {u'a', u'\0', u'b'};
    Bstr zeros = Bstr::attach(SysAllocStringLen(withZero, 3));
    EXPECT_EQ(zeros.length(), 3u);
    EXPECT_EQ(zeros.view(), std::u16string_view(withZero, 3));
    EXPECT_EQ(zeros.get()[3], u'\0');
    EXPECT_EQ(Bstr(zeros).view(), zeros.view());  // copies keep the zero and what follows

    // A byte string of odd length keeps its byte count and ends in a whole zero unit.
    Bstr odd = Bstr::attach(SysAllocStringByteLen("abc", 3));
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);
    EXPECT_EQ(std::memcmp(odd.get(), "abc\0\0", 5), 0);
    EXPECT_EQ(SysStringByteLen(Bstr::copyOf(odd)), 3u);
}

TEST(Bstr, ReallocationReplacesTheString)
{
    BSTR s = SysAllocString(u"first");
    ASSERT_TRUE(SysReAllocString(&s, u"second, longer"));
    EXPECT_EQ(platform::com::bstrView(s), u"second, longer");
    ASSERT_TRUE(SysReAllocStringLen(&s, u"xy", 1));
    EXPECT_EQ(platform::com::bstrView(s), u"x");
    SysFreeString(s);
}

TEST(Bstr, ConvertsAnsiAndUtf8)
{
    struct Case {
        const char* ansi;
        const char* utf8;
        std::u16string_view utf16;
    };
    const Case cases[] = {
        {"", "", u""},
        {"Brake pads", "Brake pads", u"Brake pads"},
        {"\x80 12", "\xE2\x82\xAC 12", u"\u20AC 12"},       // euro sign
        {"Gr\xFC\xDF""e", "Gr\xC3\xBC\xC3\x9F" "e", u"Gr\u00FC\u00DFe"},
    };
    for (const auto& c : cases) {
        Bstr fromAnsi = Bstr::fromAnsi(c.ansi);
        Bstr fromUtf8 = Bstr::fromUtf8(c.utf8);
        EXPECT_EQ(fromAnsi.view(), c.utf16) << c.utf8;
        EXPECT_EQ(fromUtf8.view(), c.utf16) << c.utf8;
        EXPECT_EQ(fromAnsi.ansi(), c.ansi);
        EXPECT_EQ(fromAnsi.utf8(), c.utf8);
    }
    EXPECT_EQ(Bstr(u"\u4E2D").ansi(), "?");  // not in CP1252
    EXPECT_EQ(Bstr().ansi(), "");
}
