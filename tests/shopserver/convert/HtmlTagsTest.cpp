/*
 * Checks the small functions that append HTML tags to a string, and the escaping of text and
 * attribute values. Each tag case pairs a lambda, which calls one writer with fixed arguments,
 * with the exact text expected from it. written() gives every writer an empty string, so the
 * result holds that writer's output alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "shopserver/convert/HtmlTags.h"

namespace {

using namespace kez;

std::string written(const std::function<void(std::string&)>& writer)
{
    std::string out;
    writer(out);
    return out;
}

// Some argument values leave an attribute out or replace it: a font size of 0 writes no SIZE, a
// border of -1 writes no BORDER while 0 writes BORDER=0, and an anchor without a target gets
// "_top". Positive font sizes need the plus sign, since HTML reads a signed size as relative.
TEST(HtmlTagsTest, StartTags)
{
    struct Case {
        std::function<void(std::string&)> writer;
        std::string expected;
    } cases[] = {
        {[](auto& o) { htmlFontStart(o, 1); }, "<FONT SIZE=+1>"},
        {[](auto& o) { htmlFontStart(o, -2); }, "<FONT SIZE=-2>"},
        {[](auto& o) { htmlFontStart(o, 0); }, "<FONT>"},
        {[](auto& o) { htmlAnchorStart(o, {"12", {}}); }, "<A HREF=\"12\" TARGET=\"_top\">"},
        {[](auto& o) { htmlAnchorStart(o, {"#3", "main"}); }, "<A HREF=\"#3\" TARGET=\"main\">"},
        {[](auto& o) { htmlNameAnchor(o, "7"); }, "<A NAME=\"7\">"},
        {[](auto& o) { htmlBulletListStart(o); }, "<UL>"},
        {[](auto& o) { htmlOrderedListStart(o, 1, 3); }, "<OL TYPE=a START=3>"},
        {[](auto& o) { htmlOrderedListStart(o, 4, 1); }, "<OL TYPE=1 START=1>"},
        {[](auto& o) { htmlOrderedListStart(o, 9, 1); }, "<OL TYPE= START=1>"},
        {[](auto& o) { htmlLineBreak(o); }, "<BR>\n"},
        {[](auto& o) { htmlTableStart(o, {{}, 0, 1, 10}); },
         "<TABLE BORDER=0 CELLPADDING=1 CELLSPACING=10>\n\n"},
        {[](auto& o) { htmlTableStart(o, {"100%", 0, 1, 1}); },
         "<TABLE WIDTH=100% BORDER=0 CELLPADDING=1 CELLSPACING=1>\n\n"},
        {[](auto& o) { htmlTableStart(o, {{}, -1, 1, 2}); }, "<TABLE CELLPADDING=1 CELLSPACING=2>\n\n"},
        {[](auto& o) { htmlCellStart(o, {kValignTop, "1"}); }, "<TD VALIGN=\"TOP\" HEIGHT=1>"},
        {[](auto& o) { htmlCellStart(o, {}); }, "<TD>"},
        {[](auto& o) { htmlRowStart(o, kValignTop); }, "<TR VALIGN=\"TOP\">"},
        {[](auto& o) { htmlRowStart(o, kValignNone); }, "<TR>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.writer), c.expected);
}

TEST(HtmlTagsTest, AttributeValuesCannotEndTheirQuotes)
{
    EXPECT_EQ(written([](auto& o) { htmlAnchorStart(o, {"a\" onclick=\"x&<>", {}}); }),
              "<A HREF=\"a&quot; onclick=&quot;x&amp;&lt;&gt;\" TARGET=\"_top\">");
}

// Quotes stay as they are in running text, unlike in attribute values, while the percent sign
// becomes a numeric entity. The bytes 0xF8, 0xAC and 0xAB turn into the degree, quarter and half
// signs.
TEST(HtmlTagsTest, EscapedCharacters)
{
    EXPECT_EQ(escapeEntities("25% <15 psi> & \xF8 \xAC \xAB \"q\""),
              "25&#37; &lt;15 psi&gt; &amp; &#176; &#188; &#189; \"q\"");
    EXPECT_EQ(escapeEntities("plain"), "plain");
}

}  // namespace
