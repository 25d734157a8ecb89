#include <gtest/gtest.h>

#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"
#include "settings/ProfileFunctions.h"
#include "tests/pages/MarkupFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace kez;
using kez::test::commandStringError;
using kez::test::FixedLayout;
using kez::test::markup;

// A hyperlink that tells when it is deleted.
struct Link : CommandStringHyperlink {
    explicit Link(bool* deleted) : deleted(deleted) {}
    ~Link() override { *deleted = true; }
    bool* deleted;
};

struct LayoutCase {
    const char* text;
    const char* narrow;  // 80 pixels: ten characters
    const char* wide;    // 160 pixels
};

TEST(CommandStringTest, WindowLayoutsAtTwoWidths)
{
    const LayoutCase cases[] = {
        {"", "L0", "L0"},
        {"abc", "L0 F0 X0 'abc'", "L0 F0 X0 'abc'"},
        // One line feed ends the line; any run of them makes one empty line.
        {"a\nb", "L0 F0 X0 'a' L16 F0 X0 'b'", "L0 F0 X0 'a' L16 F0 X0 'b'"},
        {"a\n\nb", "L0 F0 X0 'a' L32 F0 X0 'b'", "L0 F0 X0 'a' L32 F0 X0 'b'"},
        {"a\n\n\nb", "L0 F0 X0 'a' L32 F0 X0 'b'", "L0 F0 X0 'a' L32 F0 X0 'b'"},
        {"\tx", "L0 F0 X0 '    x'", "L0 F0 X0 '    x'"},
        // Wrapping breaks after the last word that fits; a word wider than the line stands
        // whole on a line of its own.
        {"one two three", "L0 F0 X0 'one two' L16 F0 X0 'three'", "L0 F0 X0 'one two three'"},
        {"abcdefghijkl mn", "L0 F0 X0 'abcdefghijkl' L16 F0 X0 'mn'",
         "L0 F0 X0 'abcdefghijkl mn'"},
        {"ab abcdefghijklmnop", "L0 F0 X0 'ab' L16 F0 X0 'abcdefghijklmnop' L32",
         "L0 F0 X0 'ab abcdefghijklmnop'"},
        {"^0wabcdefghijkl mn", "L0 F0 X0 'abcdefghijkl mn'", "L0 F0 X0 'abcdefghijkl mn'"},
        // Only the first dash of a run becomes a slash.
        {"^1}a-b-c", "L0 F0 X0 'a/b-c'", "L0 F0 X0 'a/b-c'"},
        // Size 14: characters 11 wide, lines 22 high; the font sets the line's height.
        {"^14Cab\ncd", "L0 F1 X0 'ab' L22 F1 X0 'cd'", "L0 F1 X0 'ab' L22 F1 X0 'cd'"},
        {"a^1mb^2mc^0md", "L0 F0 X0 'a' F1 X8 'b' F2 X16 'c' F0 X24 'd'",
         "L0 F0 X0 'a' F1 X8 'b' F2 X16 'c' F0 X24 'd'"},
        // Indent in units of the width of "0".
        {"^2Gab\ncd", "L0 F0 X16 'ab' L16 F0 X0 'cd'", "L0 F0 X16 'ab' L16 F0 X0 'cd'"},
        // Centred and right-aligned lines: (right + start) / 2 - width / 2, right - width.
        {"^6Fab\n", "L0 X32 F0 'ab' X48 L16", "L0 X72 F0 'ab' X88 L16"},
        {"^7Fab\n", "L0 X64 F0 'ab' X80 L16", "L0 X144 F0 'ab' X160 L16"},
        // Dot leaders to a column; one left of x ends the line first.
        {"ab^10y", "L0 F0 X0 'ab' F0 X16 '........' X80", "L0 F0 X0 'ab' F0 X16 '........' X80"},
        {"abcdef^2y", "L0 F0 X0 'abcdef' L16 F0 X0 '..' X16",
         "L0 F0 X0 'abcdef' L16 F0 X0 '..' X16"},
        // Special characters: text, or a step of the width of ".", "M" or "N".
        {"^1|^2|^5|", "L0 F0 X0 '\xB0' F0 X8 '>=' F0 X24 '\x95'",
         "L0 F0 X0 '\xB0' F0 X8 '>=' F0 X24 '\x95'"},
        {"^4|x^13|y", "L0 F0 X8 'x' F0 X24 'y'", "L0 F0 X8 'x' F0 X24 'y'"},
        // Figures stand in the line on a window; one that does not fit starts a line.
        {"ab^5@cd\nx", "L0 F0 X0 'ab' X16 @5 F0 X56 'cd' L30 F0 X0 'x'",
         "L0 F0 X0 'ab' X16 @5 F0 X56 'cd' L30 F0 X0 'x'"},
        {"ab^9@cd\nx", "L0 F0 X0 'ab' L16 X0 @9 L70 F0 X0 'cd' L86 F0 X0 'x'",
         "L0 F0 X0 'ab' X16 @9 F0 X88 'cd' L54 F0 X0 'x'"},
        // A column ('R') beside the text after the next indent: the blocks come out in y order.
        {"^5Raaa bbb ccc^6Gx",
         "L0 F0 X0 'aaa' L0 F0 X48 'x' L16 F0 X0 'bbb' L32 F0 X0 'ccc'",
         "L0 F0 X0 'aaa' L0 F0 X48 'x' L16 F0 X0 'bbb' L32 F0 X0 'ccc'"},
        // Windows draw no rules but keep their place: 3 pixels above the line.
        {"ab\n^655362hcd", "L0 F0 X0 'ab' L13 R655362 L16 F0 X0 'cd'",
         "L0 F0 X0 'ab' L13 R655362 L16 F0 X0 'cd'"},
        {"^2vx", "L0 V2 F0 X0 'x'", "L0 V2 F0 X0 'x'"},
        // Text shown only in print, only on screen, and hidden; commands but 'm' wait.
        {"A^37mB^30mC^47mD^40mE", "L0 F0 X0 'A' F0 X8 'B' F0 X16 'C' F0 X24 'E'",
         "L0 F0 X0 'A' F0 X8 'B' F0 X16 'C' F0 X24 'E'"},
        {"^8m^14C^5GA^28mB", "L0 F0 X0 'B'", "L0 F0 X0 'B'"},
        // Sequences that do nothing, and a parameter read as far as it is a number.
        {"^KaU^3/4Gb^ 12xc", "L0 F0 X0 'aU' F0 X24 'b' F0 X32 'c'",
         "L0 F0 X0 'aU' F0 X24 'b' F0 X32 'c'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FixedLayout(80).items(c.text), c.narrow);
        EXPECT_EQ(FixedLayout(160).items(c.text), c.wide);
    }
}

TEST(CommandStringTest, HangingValuesEndAtTheRightLimit)
{
    const struct {
        int width;
        const char* text;
        const char* items;
    } cases[] = {
        {160, "Label^Hval\n", "L0 F0 X0 'Label' F0 X40 '............' X136 F0 'val' X160 L16"},
        // The label reaches past where the periods would start: they and the value go to the
        // next line, the periods from ten period widths before that point.
        {120, "^0wLongLabelText^Hval\n",
         "L0 F0 X0 'LongLabelText' L16 F0 X16 '..........' X96 F0 'val' X120 L32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FixedLayout(c.width).items(c.text), c.items);
    }
}

TEST(CommandStringTest, PrinterPagesHeadersAndFigures)
{
    const struct {
        int pageHeight;
        const char* title;
        const char* text;
        const char* items;
    } cases[] = {
        // The header carries the page number after the version text; the line that would
        // cross the page end is the last one of its page.
        {80, "Manual 10.53 Engine", "a\nb\nc\nd\ne",
         "L0 F1 X0 'Manual 10.53        Page 1 Engine' L16 F0 X0 'a' L32 F0 X0 'b' L48 F0 X0 "
         "'c' L64 F0 X0 'd' P2 L80 F1 X0 'Manual 10.53        Page 2 Engine' L112 F0 X0 'e'"},
        {80, "", "a\nb\nc\nd\ne",
         "L0 F0 X0 'a' L16 F0 X0 'b' L32 F0 X0 'c' L48 F0 X0 'd' L64 F0 X0 'e'"},
        // Figures are centred on a line of their own and move to the next page when they do
        // not fit below.
        {80, "", "a\nb\nc^8@d",
         "L0 F0 X0 'a' L16 F0 X0 'b' L32 F0 X0 'c' L48 P2 L96 X168 @8 L144 F0 X0 'd'"},
        {400, "", "ab^5@cd", "L0 F0 X0 'ab' L16 X180 @5 L46 F0 X0 'cd'"},
        // A rule that would cross the page end is drawn there and again on the next page.
        {44, "", "a\nb\n^1h", "L0 F0 X0 'a' L16 F0 X0 'b' L32 R1 P2 X0 L41 R1 L44"},
        // Keeping the next three lines together starts a page.
        {80, "", "a\nb\nc\n^196608hd",
         "L0 F0 X0 'a' L16 F0 X0 'b' L32 F0 X0 'c' L48 P2 L80 F0 X0 'd'"},
        // Text in its own font across a page break: the header's font does not carry over.
        {80, "Manual 10.53", "^14Ca\nb\nc\nd",
         "L0 F1 X0 'Manual 10.53        Page 1' L16 F2 X0 'a' L38 F2 X0 'b' L60 F2 X0 'c' P2 L80 "
         "F1 X0 'Manual 10.53        Page 2' L112 F2 X0 'd'"},
        // Text only for print shows; text only for the screen does not.
        {400, "", "A^37mB^30mC^47mD^40mE", "L0 F0 X0 'A' F0 X8 'C' F0 X16 'D' F0 X24 'E'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FixedLayout layout(400, LayoutSurface::Printer, c.pageHeight);
        layout.commandString.setTitle(c.title);
        layout.commandString.setVersionText("10.53");
        EXPECT_EQ(layout.items(c.text), c.items);
    }
}

TEST(CommandStringTest, FigureCaptionsAndHeadings)
{
    FixedLayout layout(160);
    layout.commandString.setFigureFactory([](int n) {
        auto figure = kez::test::sizedFigure(n);
        figure->caption = "Fig";
        figure->skip = n == 1;
        return figure;
    });
    // A skipped figure leaves nothing; a caption is centred on a bold line of its own.
    EXPECT_EQ(layout.items("a^1@^5@b"),
              "L0 F0 X0 'a' X8 @5 L30 X68 F1 'Fig' L46 F0 X0 'b'");

    FixedLayout headed(160);
    headed.commandString.setHeading("Brakes");
    EXPECT_EQ(headed.items("x"), "L0 F1 X0 'Brakes' L22 F1 X0 'x'");
}

TEST(CommandStringTest, LinksLayOutTheirText)
{
    bool linkDeleted = false;
    FixedLayout layout(160);
    layout.commandString.setHyperlinkFactory([&](int) {
        auto link = std::make_unique<Link>(&linkDeleted);
        link->text = markup("See ^1mX^0m");
        return link;
    });
    layout.commandString.setMetalinkFactory([](int n) {
        auto link = std::make_unique<CommandStringMetalink>();
        link->text = markup("^1m^4m");
        link->flag = n == 3;  // others have neither target nor flag
        return link;
    });
    CommandString::clearSavedMetalinkFont();
    EXPECT_EQ(layout.items("ab^7>cd"),
              "L0 F0 X0 'ab' H7 F0 X16 'See ' F1 X48 'X' H- F0 X56 'cd'");
    EXPECT_FALSE(linkDeleted);
    // The metalink's font lasts to its end, which restores the font before it.
    EXPECT_EQ(layout.items("^3<ab^0<cd"), "L0 M3 F2 X0 'ab' M- F0 X16 'cd'");
    EXPECT_TRUE(linkDeleted);
    EXPECT_EQ(CommandString::savedMetalinkFont(), -1);
    EXPECT_EQ(layout.items("^4<ab^0<cd"), "L0 F0 X0 'ab' F0 X16 'cd'");
    EXPECT_EQ(layout.items("ab^0<"), "L0 F0 X0 'ab'");
}

TEST(CommandStringTest, ElementsLiveWhileAnItemHoldsThem)
{
    bool deleted = false;
    FixedLayout layout(160);
    ElementUse use(new Link(&deleted));
    layout.commandString.addItem(HyperlinkItem, use);
    layout.commandString.addItem(HyperlinkItem, use);
    EXPECT_EQ(use.get()->useCount(), 3);
    use.reset();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(kez::test::describeItems(layout.commandString), "L0 H0 H0");
    layout.commandString.parse("");
    EXPECT_TRUE(deleted);
}

TEST(CommandStringTest, MalformedAndStrictMarkup)
{
    FixedLayout layout(160);
    EXPECT_EQ(commandStringError([&] { layout.commandString.parse(markup("abc^12")); }), MessageCode::MissingIsoTerminator);
    EXPECT_EQ(kez::test::describeItems(layout.commandString), "L0 F0 X0 'abc'");
    try {
        layout.commandString.parse(markup("abc^12"));
    } catch (const CommandStringException& e) {
        EXPECT_EQ(e.text(), "Missing ISO terminator after character 3. (ERROR #3126)");
        EXPECT_EQ(e.category(), 2);
        EXPECT_EQ(e.kindCode(), MessageCode::CommandStringKind);
    }

    layout.commandString.setFigureFactory(nullptr);
    EXPECT_EQ(commandStringError([&] { layout.items("^5@"); }), MessageCode::HyperlinkFailed);
    EXPECT_EQ(commandStringError([&] { layout.items("^5>"); }), MessageCode::HyperlinkFailed);
    layout.commandString.setFigureFactory([](int) { return nullptr; });
    EXPECT_EQ(commandStringError([&] { layout.items("^5@"); }), MessageCode::HyperlinkTargetMissing);

    // Unknown finals, attributes, alignments and special characters are ignored, unless the
    // settings ask for strict checking.
    const char* invalid[] = {"^99m", "^3F", "^14|", "^Z", "^8m^99m"};
    for (const char* text : invalid)
        EXPECT_EQ(commandStringError([&] { layout.items(text); }), std::nullopt) << text;
    kez::test::TempDir dir;
    setProfileFile(dir.file("kez.ini"));
    writeProfileString("Options", "IN_HOUSE", "1");
    for (const char* text : invalid) {
        FixedLayout strict(160);
        EXPECT_EQ(commandStringError([&] { strict.items(text); }), MessageCode::BadData) << text;
    }
    clearProfileFile();

    struct SmallFonts : KezFont {
        std::optional<FontMetrics> realize(int points, int, int) override
        {
            if (points > 50)
                return std::nullopt;
            return FontMetrics{points, {}};
        }
    } fonts;
    LayoutContext context(LayoutSurface::Window, fonts, 100, 100);
    CommandString small(context);
    EXPECT_EQ(commandStringError([&] { small.parse(markup("^60C")); }), MessageCode::FontFailed);
}

TEST(CommandStringTest, CursorWalksTheItems)
{
    FixedLayout empty(160);
    empty.commandString.parse("");
    CommandStringCursor none(empty.commandString);
    EXPECT_EQ(none.end(), 0);
    EXPECT_EQ(none.lastLine(), -1);
    EXPECT_EQ(none.kind(), -1);

    // The last line holds two runs: the end counts the line height once for each.
    FixedLayout two(160);
    two.commandString.parse(markup("x^1my"));
    EXPECT_EQ(CommandStringCursor(two.commandString).end(), 32);

    FixedLayout layout(160);
    layout.commandString.parse("a\nbb\nc");
    CommandStringCursor cursor(layout.commandString);
    EXPECT_EQ(cursor.width(), 16);
    cursor.seek(10);
    EXPECT_EQ(cursor.kind(), LineItem);
    EXPECT_EQ(cursor.currentY(), 16);
    std::vector<std::string> walked;
    for (cursor.next(); cursor.currentY() < 32; cursor.next())
        walked.push_back(kez::test::describeItem(*cursor.item()));
    EXPECT_EQ(walked, (std::vector<std::string>{"F0", "X0", "'bb'"}));
    // Stepping back visits the item after the current one first, as list iterators do.
    EXPECT_EQ(kez::test::describeItem(*cursor.previous()), "F0");
    EXPECT_EQ(kez::test::describeItem(*cursor.previous()), "L32");
    EXPECT_EQ(kez::test::describeItem(*cursor.previous()), "'bb'");
    EXPECT_EQ(cursor.currentY(), 32);

    cursor.seek(1000);
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_EQ(cursor.kind(), LineItem);
    EXPECT_EQ(cursor.value(), 48);
    EXPECT_EQ(cursor.currentY(), 32);
    cursor.next();
    EXPECT_TRUE(cursor.atEnd());
}

TEST(CommandStringTest, LinesAndTextOffsetsMapBothWays)
{
    FixedLayout layout(80);
    const std::string text = markup("one two three four five six ^1mseven\neight nine");
    layout.commandString.parse(text);
    CommandStringCursor cursor(layout.commandString);
    std::vector<std::pair<std::int32_t, std::string>> lines;  // each line's y and first word
    for (cursor.seek(0); !cursor.atEnd(); cursor.next())
        if (cursor.kind() == TextItem && (lines.empty() || lines.back().first != cursor.currentY()))
            lines.emplace_back(cursor.currentY(), cursor.item()->text());
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& [y, words] : lines) {
        SCOPED_TRACE(words);
        std::int32_t offset = cursor.offsetAtLine(y);
        EXPECT_EQ(text.substr(static_cast<size_t>(offset), words.size()), words);
        EXPECT_EQ(cursor.offsetAtLine(y + 7), offset);
        EXPECT_EQ(cursor.lineOfOffset(offset), y);
        EXPECT_EQ(cursor.lineOfOffset(offset + 2), y);
    }
}

TEST(CommandStringTest, LocationMap)
{
    MapLocationOffset map;
    EXPECT_EQ(map.offsetAtLine(10), 0);
    for (auto [y, offset] : {std::pair{14, 21}, {28, 40}, {42, 57}})
        map.add(y, offset);
    const std::pair<int, int> atLine[] = {{5, 0}, {14, 21}, {20, 21}, {100, 57}};
    for (auto [y, offset] : atLine)
        EXPECT_EQ(map.offsetAtLine(y), offset) << y;
    const std::pair<int, int> ofOffset[] = {{10, 0}, {21, 14}, {30, 14}, {999, 42}};
    for (auto [offset, y] : ofOffset)
        EXPECT_EQ(map.lineOfOffset(offset), y) << offset;

    MapLocationOffset restarts;
    restarts.add(28, 40);
    restarts.add(42, 40);
    restarts.add(56, 5);
    EXPECT_EQ(restarts.entries(), (std::vector<LocationOffset>{{42, 40}, {56, 45}}));
}

}  // namespace
