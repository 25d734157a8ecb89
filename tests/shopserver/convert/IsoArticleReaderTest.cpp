/*
 * Parses article text with IsoArticleConverter and compares the resulting lines, segments and
 * columns, before any HTML blocks are built from them. A sequence is the introducer, its parameter
 * bytes and a final character; the tests cover what the finals do, how parameters are read and
 * what happens to unknown sequences. Style, centring and the conversion log live in the
 * ConversionContext, so tests either take a fresh one per input or reuse one on purpose to see
 * what carries over. The last tests call the two parsing helpers directly.
 */
#include <gtest/gtest.h>

#include "shopserver/convert/IsoArticleConverter.h"
#include "shopserver/convert/IsoArticleReader.h"
#include "tests/shopserver/convert/ConvertTestSupport.h"

namespace {

using namespace kez;
using kez::test::describe;
using kez::test::iso;

// In the expected text the digit opening a line is the line kind, and each brace pair holds a
// column and its text. For example, "3{0:A}{20:B}" is a line of kind 3 with A at column 0 and B at
// column 20. A column of -1 marks a segment begun by a tab-like final, which names no column.
struct ParseCase {
    const char* input;  // "^" stands for the introducer
    const char* lines;  // describe() of the document
};

std::string parsed(std::string_view input, ConversionContext& context, bool blockMode = false)
{
    IsoArticleConverter converter(context, blockMode);
    converter.parse(iso(input));
    return describe(converter.document());
}

class IsoArticleReaderTest : public ::testing::Test {
protected:
    IsoArticleReaderTest()
    {
        context.diagnostics = [this](DiagnosticStream stream, std::string_view text) {
            (stream == DiagnosticStream::Error ? errors : output) += text;
        };
    }
    // Every case gets its own context, but the copied diagnostics callback still points at this
    // fixture, so messages from all cases collect in the same errors and output strings.
    void expectParses(const std::vector<ParseCase>& cases)
    {
        for (const auto& c : cases) {
            ConversionContext fresh;
            fresh.diagnostics = context.diagnostics;
            EXPECT_EQ(parsed(c.input, fresh), c.lines) << "input: " << c.input;
        }
    }

    ConversionContext context;
    std::string errors;
    std::string output;
};

// The parameter selects the effect of a final: with C, 15 gives size +1, 10 and 14 write no size,
// and 0 gives -2. For the figure link, text after the final up to the line end replaces the
// parameter as target, so "7" is used only when nothing follows.
TEST_F(IsoArticleReaderTest, FinalCharacters)
{
    expectParses({
        {"^15CBig", "2{0:<FONT SIZE=+1>Big</FONT>}\n"},
        {"^10CSame^14C", "2{0:Same}\n"},
        {"^0CSmall", "2{0:<FONT SIZE=-2>Small</FONT>}\n"},
        {"^1mBold^0m", "2{0:<B>Bold</B>}\n"},
        {"^3mItalic^0m", "2{0:<I>Italic</I>}\n"},
        {"^4mUnder^0m", "2{0:<U>Under</U>}\n"},
        {"^0mPlain^99mText", "2{0:PlainText}\n"},
        {"A^20GB", "3{0:A}{20:B}\n"},
        {"A^HB", "8{0:A}{-1:B}\n"},
        {"A^yB", "8{0:A}{-1:B}\n"},
        {"^HB", "8{0:}{-1:B}\n"},
        {"^1mA^HB^0m", "8{0:<B>A}{-1:<B>B</B>}\n"},
        {"^15CA^HB", "8{0:<FONT SIZE=+1>A</FONT>}{-1:B}\n"},
        {"^12>text", "2{0:<A HREF=\"12\" TARGET=\"_top\">Hyper Link</A>text}\n"},
        {"A^<", "2{0:A}\n"},
        {"^<", "2\n"},
        {"^7@", "2{0:<A HREF=\"7\" TARGET=\"_top\">Figure</A>}\n"},
        {"^7@fig\"7\nNext", "2{0:<A HREF=\"fig&quot;7\" TARGET=\"_top\">Figure</A>}\n2{0:Next}\n"},
        {"^}A^2uB^KC^LD^~E^xF", "2{0:ABCDEF}\n"},
        {"^6FCentre^5F", "2{0:<CENTER>Centre</CENTER>}\n"},
        {"^7FCentre^5F", "2{0:Centre}\n"},
        {"^1|^2|^3|^4|^5|^6|", "2{0:&#176;>=<=&nbsp;&#183;&#177;}\n"},
        {"^7|^8|^9|^10|^11|^12|^0|", "2{0:&#165;&#169;&#164;&#247;&#161;}\n"},
        {"^30mA^20GB^30mC", "2{0:}\n2{0:A}{20:B}\n2{0:C}\n"},
        {"^37mA^20GB", "1{0:A}{20:B}\n"},
        {"^37mA", "1{0:A}\n"},
        {"^0wA", "2{0:A}\n"},
    });
}

TEST_F(IsoArticleReaderTest, ParametersAndUnknownSequences)
{
    // The longest parameter that is still accepted; the checks below use it as it stands and then
    // with one more digit.
    const std::string digits64(64, '1');
    expectParses({
        {"^1 5CBig", "2{0:<FONT SIZE=+1>Big</FONT>}\n"},
        {"^1x5CText", "2{0:5CText}\n"},       // "x" is a final that is dropped
        {"^1a5CBig", "2{0:<FONT SIZE=-2>Big</FONT>}\n"},  // a non-digit reads as -1
        {"^8mhidden^0mshown", "2{0:shown}\n"},
        {"^8mhidden\nshown", "0\n2{0:shown}\n"},
        {"^28mText", "2{0:Text}\n"},
        {"^12^3CText", "2{0:3CText}\n"},
    });
    // The case above with a second introducer among its parameters has already reported an error
    // through the shared callback.
    errors.clear();
    // 64 parameter bytes still end at the final; a 65th byte makes the sequence unknown.
    ConversionContext fresh;
    // A number too large for an int is held at 2147483647 and does not count as unknown, so the
    // confidence stays at 100.
    EXPECT_EQ(parsed("^" + digits64 + "GText", fresh), "2{2147483647:Text}\n");
    EXPECT_EQ(fresh.conversionLog.confidence, 100);
    // The 65 digits are dropped and reading goes on with the next byte, so the G that would have
    // been the final turns into text.
    EXPECT_EQ(parsed("^" + digits64 + "1GText", context), "2{0:GText}\n");
    EXPECT_EQ(context.conversionLog.confidence, 0);
    EXPECT_EQ(context.conversionLog.text, "\n-- Unknown ISO Sequence Found," + digits64 + "1");
    EXPECT_EQ(errors, "Unknown ISO Sequence Found,Please do a manual Check");  // no line end
}

// Two ways to be unknown: a second introducer arrives before the final, or the input ends first.
// The entries are appended one after the other, each with the parameter bytes read, and the first
// includes the interrupting introducer; hence iso() around the expected log.
TEST_F(IsoArticleReaderTest, UnknownSequencesAreLogged)
{
    parsed("^12^3CA\n^4", context);
    EXPECT_EQ(context.conversionLog.confidence, 0);
    EXPECT_EQ(context.conversionLog.text,
              iso("\n-- Unknown ISO Sequence Found,12^\n-- Unknown ISO Sequence Found,4"));
}

// Blanks, tabs and carriage returns are dropped until a line has text, even after a style
// sequence, but later ones stay. A line end at the end of the input opens one more, empty line. A
// column with no text after it adds no segment, so the line keeps kind 2.
TEST_F(IsoArticleReaderTest, LayoutBlanksAndLineKinds)
{
    expectParses({
        {"", "0\n"},
        {"\n", "0\n0\n"},
        {"  \t\rA B \r\n", "2{0:A B \r}\n0\n"},
        {"^1m  A", "2{0:<B>A}\n"},
        {"A^20G", "2{0:A}\n"},
        {"A^20GB^40GC", "3{0:A}{20:B}{40:C}\n"},
    });
}

// Text is escaped, except the anchors and images that the page builder puts in place of the
// references to other nodes.
TEST_F(IsoArticleReaderTest, TextRunsAreEscapedButReferenceTagsPass)
{
    // A tag passes only in the exact form expected: one further attribute or a missing closing
    // quote, and the whole tag is escaped as text.
    struct {
        const char* input;
        const char* text;
    } cases[] = {
        {"Below <15 psi & 20%", "Below &lt;15 psi &amp; 20&#37;"},
        {"60\xF8 \xAC \xAB", "60&#176; &#188; &#189;"},
        {"<A HREF=\"http://pc:56134/BRiSHOP.1/.DbNode.7\">link</a> <b>",
         "<A HREF=\"http://pc:56134/BRiSHOP.1/.DbNode.7\">link</a> &lt;b&gt;"},
        {"<IMG SRC=\"u.7\" WIDTH=\"400\" HEIGHT=\"300\">", "<IMG SRC=\"u.7\" WIDTH=\"400\" HEIGHT=\"300\">"},
        {"<IMG SRC=\"u\" onerror=\"x\">", "&lt;IMG SRC=\"u\" onerror=\"x\"&gt;"},
        {"<A HREF=\"x\" onclick=\"y\">", "&lt;A HREF=\"x\" onclick=\"y\"&gt;"},
        {"<A HREF=\"x>", "&lt;A HREF=\"x&gt;"},
    };
    for (const auto& c : cases) {
        ConversionContext fresh;
        EXPECT_EQ(parsed(c.input, fresh), std::string("2{0:") + c.text + "}\n") << c.input;
    }
}

// The centring's end writes that end alone; a size ends at the column or line end. A size set
// before the centring encloses it and keeps the text after it.
TEST_F(IsoArticleReaderTest, TheCentringEndsAloneAndTheSizeAtTheLineEnd)
{
    expectParses({
        {"^15C^6FTitle^5Fafter", "2{0:<FONT SIZE=+1><CENTER>Title</CENTER>after</FONT>}\n"},
        {"^6F^15CTitle^5Fafter", "2{0:<CENTER><FONT SIZE=+1>Title</CENTER>after</FONT>}\n"},
        {"^15C^6FTitle^5FA^20GB", "3{0:<FONT SIZE=+1><CENTER>Title</CENTER>A</FONT>}{20:B}\n"},
    });
}

// The open style and the centring state carry over to the next article of the same context.
TEST_F(IsoArticleReaderTest, OpenStyleAndCentringOutliveAnArticle)
{
    EXPECT_EQ(parsed("^1m^6FBold", context), "2{0:<B><CENTER>Bold}\n");
    // The end tags come first because the previous article left both open; the third call finds
    // nothing open and writes none.
    EXPECT_EQ(parsed("^0m^5FText", context), "2{0:</B></CENTER>Text}\n");
    EXPECT_EQ(parsed("^0m^5FText", context), "2{0:Text}\n");
    ConversionContext other;
    parsed("^1m", other);
    // Bold opened in the other context has no effect on this one.
    EXPECT_EQ(parsed("^0mText", context), "2{0:Text}\n");
}

// Wrapping is switched off by 0 and on again by 1. The line holding the switch back, D, still
// counts as preformatted, and E is the first ordinary line. Outside block mode the sequence
// changes nothing, so the columns decide the kind.
TEST_F(IsoArticleReaderTest, WrapMakesPreformattedLinesInBlockMode)
{
    EXPECT_EQ(parsed("A\n^0wB\nC\n^1wD\nE", context, true),
              "2{0:A}\n5{0:B}\n5{0:C}\n5{0:D}\n2{0:E}\n");
    EXPECT_EQ(parsed("^0wA^20GB", context, false), "3{0:A}{20:B}\n");
}

// A sign is not a digit, so "-4" gives -1 just as "4a" does. An empty parameter reads as 0, which
// is why -1 can stand for a malformed one.
TEST(IsoArticleReaderFunctionsTest, ParseDecimal)
{
    EXPECT_EQ(parseDecimal(""), 0);
    EXPECT_EQ(parseDecimal("0042"), 42);
    EXPECT_EQ(parseDecimal("4a"), -1);
    EXPECT_EQ(parseDecimal("-4"), -1);
    EXPECT_EQ(parseDecimal("99999999999999999999"), 2147483647);
}

TEST(IsoArticleReaderFunctionsTest, TakeTextRun)
{
    // The text needs a named string because the view taken from it does not own the bytes.
    std::string input = iso("ab^1mc\nd");
    std::string_view rest = input;
    EXPECT_EQ(takeTextRun(rest), "ab");
    EXPECT_EQ(rest, iso("^1mc\nd"));
    // The run stops in front of an introducer or line end without consuming it, so the caller has
    // to step over it: three bytes for the sequence here, one for the line end below.
    rest.remove_prefix(3);
    EXPECT_EQ(takeTextRun(rest), "c");
    EXPECT_EQ(rest, "\nd");
    rest.remove_prefix(1);
    EXPECT_EQ(takeTextRun(rest), "d");
    EXPECT_TRUE(rest.empty());
}

}  // namespace
