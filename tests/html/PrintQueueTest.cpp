// Print requests turned into queued commands: the conversion of a laid-out article with figures
// and links, rules, page ends, text-only jobs, images with all or one of their pieces or a part
// of one, and the figures of an article.

#include <gtest/gtest.h>

#include "data/BlockType.h"
#include "html/print/PrintJobText.h"
#include "html/print/PrinterElements.h"
#include "tests/html/PrintFixture.h"
#include "tests/pages/MarkupFixture.h"

namespace kez::test {
namespace {

// The commands of a queue, one a line, as a table reads.
std::string lines(std::initializer_list<const char*> commands)
{
    std::string out;
    for (const char* c : commands)
        out += std::string(c) + "\n";
    return out;
}

// The engine's description article of the sample on pages 3000 pixels high: a page header with
// the page number after the version, the heading, the article's text, a hyperlink printed as
// "See: " and its target's path in an underlined font, the metalink without effect, and the
// figure (a page scanned at 200 dots per inch, 1704 x 2064 pixels: 2300 x 2786 printed, wider
// than these pages, so at their left edge) on the next page with its caption.
TEST(PrintQueueTest, LaidOutArticleBecomesOneCommandPerItem)
{
    SampleDataBase sample;
    TestPrinter printer(800, 3000);
    printer.setVersionText("10.53");
    DbNode article = sample.find(0, ArticleBlock, "Engine, 4.0L L6 VIN S: Description");
    ASSERT_EQ(printer.printNode(article, "Kez 10.53 Jeep", kPrintWithFigures), 1);
    EXPECT_EQ(describeQueue(printer),
              lines({
                  "T 0,0 f1 'Kez 10.53        Page 1 Jeep'",
                  "T 0,32 f2 'Engine, 4.0L L6 VIN S: Description & Operation'",
                  "T 0,54 f4 '4.0L L6 VIN S ENGINE'",
                  "T 0,102 f3 'The 4.0L L6 engine of the 1991-2001 Jeep Cherokee fires in the'",
                  "T 0,126 f3 'order 1-5-3-6-2-4.'",
                  "T 0,150 f3 'See the '",
                  "T 96,150 f3 'engine specifications'",
                  "T 348,150 f3 ' before any repair, and test the'",
                  "T 0,174 f3 'compression when a cylinder misfires ('",
                  "T 456,174 f5 'See: Testing & Inspection'",
                  "T 756,174 f3 ').'",
                  "P",
                  "T 0,0 f1 'Kez 10.53        Page 2 Jeep'",
                  "I 0,32 2300x2786 #0",
                  "T 184,2842 f1 'Fig. 1: L6 engine, top view (firing order 1-5-3-6-2-4)'",
                  "D",
              }));
    const FontSpec link = printer.fontSet().spec(5);
    EXPECT_EQ(link.style, kUnderline);
    EXPECT_EQ(link.size, printer.fontSet().spec(3).size);
}

// Rules with "0" 12 pixels wide at size 10: a horizontal rule from column 3 to column 5, its
// columns counted in the "0" of the font set's entry in use when the queue is made (the layout
// leaves its last font in use: a layout ending at size 20 doubles them); a vertical rule begun
// on one page and ended on the next in two parts, the first from its top down to the last line
// of its first page, the second from the next page's top, never above pixel 97, to its bottom.
TEST(PrintQueueTest, RulesBecomeLines)
{
    struct Case {
        const char* markup;
        std::string commands;
    };
    const Case cases[] = {
        {"^327683h\nabc\n", lines({"T 0,0 f1 't'", "H 13 36-60", "T 0,56 f0 'abc'", "D"})},
        {"^0vone\n^1vtwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve\n"
         "thirteen\nfourteen\nfifteen\nsixteen\nseventeen\n^1v^2v\n",
         lines({"T 0,0 f1 't'", "T 0,16 f0 'one'", "T 0,32 f0 'two'", "T 0,48 f0 'three'",
                "T 0,64 f0 'four'", "T 0,80 f0 'five'", "T 0,96 f0 'six'", "T 0,112 f0 'seven'",
                "T 0,128 f0 'eight'", "T 0,144 f0 'nine'", "T 0,160 f0 'ten'",
                "T 0,176 f0 'eleven'", "T 0,192 f0 'twelve'", "V 0 192-8", "P",
                "T 0,0 f1 't'", "T 0,32 f0 'thirteen'", "T 0,48 f0 'fourteen'",
                "T 0,64 f0 'fifteen'", "T 0,80 f0 'sixteen'", "T 0,96 f0 'seventeen'",
                "V 0 104-97", "D"})},
        {"^327683h\nabc\n^20Cbig\n",
         lines({"T 0,0 f1 't'", "H 13 72-120", "T 0,56 f0 'abc'", "T 0,72 f2 'big'", "D"})},
    };
    for (const Case& c : cases) {
        TestPrinter printer(800, 200, 12);
        printer.printText(markup(c.markup), "t", kPrintWithFigures);
        EXPECT_EQ(describeQueue(printer), c.commands) << c.markup;
    }
}

// Text that fills its last page exactly: the line feed that ends the request would open a page
// holding only its header line, which is not printed. One line more does print a second page.
TEST(PrintQueueTest, LastPageWithOnlyItsHeaderIsDropped)
{
    const std::string page = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n";
    TestPrinter full(800, 200);
    full.beginText("t", kPrintWithFigures);
    full.commandString().parse(page);
    full.queueLayout(full.commandString());
    EXPECT_NE(describeItems(full.commandString()).find("P2"), std::string::npos);
    EXPECT_TRUE(describeQueue(full).ends_with("T 0,192 f0 'l'\nD\n"));
    for (const PrinterCommand& c : full.queue())
        EXPECT_NE(c.code, EndPageCommand);

    TestPrinter longer(800, 200);
    longer.printText(page + "m\n", "t", kPrintWithFigures);
    EXPECT_TRUE(describeQueue(longer).ends_with("P\nT 0,0 f1 't'\nT 0,32 f0 'm'\nD\n"));
}

TEST(PrintQueueTest, ItemThePrinterCannotDrawFailsTheRequestOnly)
{
    TestPrinter printer;
    printer.printText("first\n", "", kPrintWithFigures);
    const std::string before = describeQueue(printer);
    printer.beginText("", kPrintWithFigures);
    printer.job().append("second\n");
    printer.commandString().addItem(WidthItem, 40);
    try {
        printer.queueLayout(printer.commandString());
        ADD_FAILURE() << "no exception";
    } catch (const PrinterException& e) {
        EXPECT_EQ(e.code(), MessageCode::InvalidCommand);
        EXPECT_EQ(e.text(), "Invalid parse command: 8. (ERROR #3129)");
    }
    EXPECT_EQ(describeQueue(printer), before);
}

// Each request is a document of its own, queued behind the ones before.
TEST(PrintQueueTest, RequestsQueueBehindEachOther)
{
    TestPrinter printer;
    printer.printText("one\n", "", kPrintWithFigures);
    printer.printText("two\n", "", kPrintWithFigures);
    EXPECT_EQ(describeQueue(printer),
              lines({"T 0,0 f0 'one'", "D", "T 0,0 f0 'two'", "D"}));
}

// In text-only jobs figure sequences leave no room; a sequence naming a table prints the table
// in the figure's place.
TEST(PrintQueueTest, FigureSequencesByJobMode)
{
    FixtureDataBase fixture;
    DbNode article = fixture.find(ArticleBlock);
    TestPrinter withFigures;
    withFigures.printNode(article, "", kPrintWithFigures);
    TestPrinter textOnly;
    textOnly.printNode(article, "", kPrintTextOnly);

    auto count = [](const PrinterBase& printer, std::int32_t code, const std::string& text = "") {
        int n = 0;
        for (const PrinterCommand& c : printer.queue())
            n += c.code == code && (text.empty() || c.text == text);
        return n;
    };
    EXPECT_EQ(count(withFigures, ImagePieceCommand), 3);
    EXPECT_EQ(count(withFigures, TextCommand, "Fig. 9: Three pieces"), 1);
    EXPECT_EQ(count(withFigures, TextCommand, "Inline"), 1);
    EXPECT_EQ(count(textOnly, ImagePieceCommand), 0);
    EXPECT_EQ(count(textOnly, TextCommand, "Fig. 9: Three pieces"), 0);
    EXPECT_EQ(count(textOnly, TextCommand, "Inline"), 0);
    EXPECT_EQ(count(textOnly, TextCommand, "The end."), 1);
}

// The figures an image request places: all pieces one below the other with the caption under
// the last, or (text-only bit) one piece, captioned only as piece 0; a part of a piece in mode
// 10 is widened to the page's proportions and printed without caption.
TEST(PrintQueueTest, ImageRequestsPlaceTheirPieces)
{
    FixtureDataBase fixture;
    auto image = std::dynamic_pointer_cast<ImageNode>(fixture.find(ImageRecordBlock).getReal());
    ASSERT_TRUE(image);
    const RECT part{10, 100, 30, 110};
    struct Case {
        int mode;
        int piece;
        const RECT* part;
        std::string transcript;
        RECT widened;
    };
    const Case cases[] = {
        {kPrintWithFigures, 0, nullptr,
         "[figure 86x337 ''][figure 86x54 ''][figure 97x40 'Fig. 9: Three pieces']", {}},
        {kPrintTextOnly, 1, nullptr, "[figure 86x54 '']", {}},
        {kPrintTextOnly, 0, nullptr, "[figure 86x337 'Fig. 9: Three pieces']", {}},
        // 20 x 10 image pixels for a page 800 - 270 wide and 1000 high: 36 rows around the
        // part's middle.
        {kPrintTextOnly | kPrintFitPart, 0, &part, "[figure 86x337 '']", {10, 87, 30, 123}},
    };
    for (const Case& c : cases) {
        TestPrinter printer;
        std::string transcript;
        printer.keepTranscript(&transcript);
        EXPECT_EQ(printer.printImage(image, "", c.mode, "", c.piece, c.part), 1);
        EXPECT_EQ(transcript, c.transcript) << c.mode << " " << c.piece;
        if (c.part) {
            EXPECT_TRUE(printer.rectFlag());
            const RECT& r = printer.sourceRect();
            EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                      (std::vector<LONG>{c.widened.left, c.widened.top, c.widened.right,
                                         c.widened.bottom}));
        }
    }
}

// The figures an article page shows: each entry naming an image prints its pieces, with two
// empty lines between images; entries naming no image are skipped.
TEST(PrintQueueTest, ArticleFiguresPrintInTheOrderShown)
{
    FixtureDataBase fixture;
    DbNode article = fixture.find(ArticleBlock);
    const std::int32_t image = fixture.find(ImageRecordBlock).offset();
    const std::int32_t table = fixture.find(TableRecordBlock).offset();
    TestPrinter printer;
    std::string transcript;
    printer.keepTranscript(&transcript);
    printer.printArticleImages(article, "", kPrintWithFigures, "after",
                               {{image, 2}, {image, 1}, {table, 1}});
    EXPECT_EQ(transcript, "[figure 86x337 ''][figure 86x54 'Fig. 9: Three pieces']\n \n \n"
                          "[figure 86x337 'Fig. 9: Three pieces']after");
}

}  // namespace
}  // namespace kez::test
