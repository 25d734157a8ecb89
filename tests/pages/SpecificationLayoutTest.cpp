/*
 * Checks how specification tables turn into markup and where that markup puts their texts, figures
 * and rules. Most tests take a table from the sample data base, or build one record by hand, have
 * layoutSpecificationTable or formatSpecTable write its markup, and parse that markup again into a
 * CommandString. A CommandStringCursor then walks the items and the tests compare places in units.
 * Fixed font metrics turn those places into plain arithmetic, so an expected string changes only
 * with the sample data or the layout rules.
 */
#include <gtest/gtest.h>

#include <map>

#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"
#include "pages/SpecificationLayout.h"
#include "pages/UnitConversion.h"
#include "tests/pages/MarkupFixture.h"
#include "tests/pages/SpecFixture.h"

namespace {

using namespace kez;
using namespace kez::test;

// The sample's specification nodes, one of each format version.
struct SampleSpec {
    int version;
    std::int32_t carId;
    std::vector<std::string> path;
};
// The entries stand in the order of their versions, entry n having version n. Tests below pick a
// table by its index (1 the cooling system, 2 the brakes, 3 the engine), so a new entry belongs at
// the end.
const SampleSpec kSampleSpecs[] = {
    {0, 1075, {"Electrical", "Charging System", "Specifications", "Charging System"}},
    {1, 1075, {"Engine*", "Specifications", "Cooling System"}},
    {2, 1075, {"Brakes", "Specifications", "Disc Brake Specifications"}},
    {3, 1075, {"Engine*", "Specifications", "L4 Engine Mechanical"}},
};

// The factories a specification window lays its tables out with: figures of their number's
// size, convertible values (metalink 101) marked, other metalinks dropped.
void setSpecFactories(CommandString& commandString)
{
    // Each place here that parses markup for inspection calls this after making the CommandString
    // and before parse, so that the factories are there when the items are made.
    commandString.setFigureFactory(sizedFigure);
    // A link object is made for any number and only its flag differs: 101 gives a flag of true,
    // 102 one of false.
    commandString.setMetalinkFactory([](int n) {
        auto link = std::make_unique<CommandStringMetalink>();
        link->flag = n == 101;
        return link;
    });
}

// A layout of a specification table on fixed metrics: at size 10 a unit (the width of "0") is
// 8 pixels, at size 8 characters are 6 pixels wide.
struct SpecLayout {
    // The width is in pixels, so 240 is 30 units of 8 pixels and 800 is 100 units. The height
    // stays at 2000 for all these layouts.
    SpecLayout(int width, LayoutSurface surface = LayoutSurface::Window)
        : context(surface, font, width, 2000)
    {
    }

    // The markup laid out: each line's texts as "x:text", the lines apart by " | ".
    std::string lines(const std::string& markup)
    {
        // Each call parses into a command string of its own, so one SpecLayout can read several
        // markups without items of an earlier one showing up.
        CommandString commandString(context);
        setSpecFactories(commandString);
        commandString.parse(markup);
        CommandStringCursor cursor(commandString);
        // Sorted by y, so texts that share a line are joined even when the markup reaches them at
        // different times, and the lines come out from top to bottom.
        std::map<std::int32_t, std::string> byLine;
        int x = 0;
        for (cursor.seek(0); !cursor.atEnd(); cursor.next()) {
            // Only an X item moves x; the width of a text does not. Two texts after one X item are
            // therefore both written with that item's place.
            if (cursor.kind() == XItem)
                x = cursor.value();
            // Texts of a single blank are left out, since they would add entries to a line without
            // telling anything about the layout.
            if (cursor.kind() == TextItem && cursor.item()->text() != " ") {
                std::string& line = byLine[cursor.currentY()];
                // Pixels become units by whole division: an x of 152 is written as 19, and so is
                // one of 155.
                line += (line.empty() ? "" : " ") + std::to_string(x / 8) + ":" +
                        cursor.item()->text();
            }
            // The blank goes in front even when the figure is the first thing on its line. That is
            // why the expected strings below have two blanks in places such as "|  @32".
            if (cursor.kind() == FigureItem)
                byLine[cursor.currentY()] += " @" + std::to_string(x / 8);
        }
        std::string out;
        for (const auto& [y, line] : byLine)
            out += (out.empty() ? "" : " | ") + line;
        return out;
    }

    // Must stay declared ahead of context: members are constructed in the order of their
    // declaration, and the context is constructed with this font.
    FixedMetricsFont font;
    LayoutContext context;
};

TEST(SpecificationLayoutTest, WrappingAtBlanks)
{
    // The blank after a word counts against the limit. "one two " has eight characters, so it fits
    // a limit of 8 but breaks at 7, while the last word has no blank behind it and all 13
    // characters fit 13. A word longer than the limit is left whole, as the ten letters at limits
    // 5 and 3 show.
    const struct {
        const char* text;
        int limit;
        const char* wrapped;
    } cases[] = {
        {"one two three", 8, "one two\nthree"},
        {"one two three", 7, "one\ntwo\nthree"},
        {"one two three", 13, "one two three"},
        {"abcdefghij kl", 5, "abcdefghij\nkl"},
        {"abcdefghij", 3, "abcdefghij"},
        {"", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapAtBlanks(c.text, c.limit), c.wrapped) << c.text << " " << c.limit;

    // Lines are counted from 1. A line past the end reads as empty, and so does the one after a
    // final line break, so a caller can ask for more lines than a text has.
    const struct {
        const char* text;
        int n;
        const char* line;
    } lines[] = {
        {"a\nb\n", 2, "b"}, {"a\nb", 2, "b"}, {"a\nb", 3, ""}, {"", 1, ""}, {"a\n", 2, ""},
    };
    for (const auto& c : lines)
        EXPECT_EQ(textLine(c.text, c.n), c.line) << c.text << " " << c.n;
}

TEST(SpecificationLayoutTest, SampleTablesOfEveryVersionNarrowAndWide)
{
    registerSpecificationLayout();
    // The caption, the heading note, and the table's texts by line: each line's texts with their
    // x in units; "@" a figure. Narrow (30 units) the widest columns wrap down to 17 units; the
    // table may stay wider than the window. Wide (100 units), only notes of 60 characters or
    // more are wrapped.
    const char* expected[][2] = {
        {"2:Charging System | 2:Regulated 19:13.9-14.8 volts | 2:voltage at 2000 | 2:rpm | "
         "2:Generator 19:70 amperes | 2:output, minimum | 2:Drive belt 19:6-9 mm at 98 N | "
         "2:deflection",
         "2:Charging System | 2:Regulated voltage at 2000 rpm 33:13.9-14.8 volts | 2:Generator "
         "output, minimum 33:70 amperes | 2:Drive belt deflection 33:6-9 mm at 98 N"},
        {"2:Cooling System | 2:Coolant 16:With rear 32:7.5 L | 2:capacity 16:heater | "
         "16:Without rear 32:6.8 L | 16:heater | 2:Radiator cap 19:108 kPa | 2:opening | "
         "2:pressure | 2:Cooling fan 16:95 \260C | 2:switches on | 2:Cooling fan 16:90 \260C | "
         "2:switches off | 2:Hose clamp 16:3 N.m |  @32 | 2:torque 16:Tighten the clamps | "
         "16:with the engine | 16:cold, the screw on | 16:the top of the hose | 16:so that it can "
         "be | 16:reached from above.",
         "2:Cooling System | 2:Coolant capacity 33:With rear heater 78:7.5 L | 33:Without rear "
         "heater 78:6.8 L | 2:Radiator cap opening pressure 51:108 kPa | 2:Cooling fan switches "
         "on 33:95 \260C | 2:Cooling fan switches off 33:90 \260C | 2:Hose clamp torque 33:3 N.m "
         "|  @78 | 33:Tighten the clamps with the engine cold, the screw on the | 33:top of the "
         "hose so that it can be reached from above."},
        {"2:Disc Brake Specifications | 2:Replace rotors worn below | 2:the minimum thickness; "
         "do | 2:not machine them. | 9:Minimum rotor 21:Maximum runout 34:Caliper bolts | "
         "9:thickness | 2:Front 9:26.0 mm 21:0.05 mm 34:25 N.m | 2:Rear 9:8.4 mm 21:0.08 mm "
         "34:22 N.m",
         "2:Disc Brake Specifications | 2:Replace rotors worn below the minimum thickness; do "
         "not machine them. | 9:Minimum rotor thickness 28:Maximum runout 41:Caliper bolts | "
         "2:Front 9:26.0 mm 28:0.05 mm 41:25 N.m | 2:Rear 9:8.4 mm 28:0.08 mm 41:22 N.m"},
        {"2:L4 Engine Mechanical | 2:Values apply to an engine at | 2:operating temperature "
         "unless | 2:stated. |  @2 | 2:Component 19:Specification | 2:Cylinder head 19:30 N.m | "
         "2:bolts 19:then 90 degrees, | 19:then a further 90 | 19:degrees | 2:Compression "
         "19:930 kPa | 2:pressure, | 2:minimum | 2:Oil pressure at 19:290 kPa | 2:2000 rpm | "
         "2:Oil capacity 19:4.0 L | 2:with filter | 2:Spark plug gap 19:1.1 mm | 2:Firing order "
         "19:1-3-4-2",
         "2:L4 Engine Mechanical | 2:Values apply to an engine at operating temperature unless "
         "stated. |  @2 | 2:Component 33:Specification | 2:Cylinder head bolts 33:30 N.m | "
         "33:then 90 degrees, then a further 90 degrees | 2:Compression pressure, minimum "
         "33:930 kPa | 2:Oil pressure at 2000 rpm 33:290 kPa | 2:Oil capacity with filter 33:4.0 "
         "L | 2:Spark plug gap 33:1.1 mm | 2:Firing order 33:1-3-4-2"},
    };
    SampleDb sample;
    for (const auto& spec : kSampleSpecs) {
        auto node = sample.node(spec.carId, spec.path);
        ASSERT_NE(node, nullptr);
        // The version is used as the index into the expected strings, so a node of another version
        // has to stop the test before that lookup.
        ASSERT_EQ(node->getSpecTable()->version(), spec.version);
        // Both widths lay out the same node. The wide pass therefore also shows that a new layout
        // replaces the node's text and is not added to the narrow one.
        for (int wide = 0; wide < 2; ++wide) {
            SCOPED_TRACE(node->name() + (wide ? " wide" : " narrow"));
            SpecLayout layout(wide ? 800 : 240);
            layoutSpecificationTable(*node, layout.context);
            EXPECT_EQ(layout.lines(node->text()), expected[spec.version][wide]);
        }
        // A context that only measures text lays the table out as for a window without limits.
        FixedMetricsContext measuring(8);
        layoutSpecificationTable(*node, measuring);
        EXPECT_NE(node->text().find(node->name()), std::string::npos) << node->name();
    }
}

// The metalinks of a laid-out markup: the texts each holds.
std::vector<std::string> metalinkTexts(LayoutContext& context, const std::string& markup)
{
    CommandString commandString(context);
    setSpecFactories(commandString);
    commandString.parse(markup);
    CommandStringCursor cursor(commandString);
    std::vector<std::string> texts;
    bool open = false;
    for (cursor.seek(0); !cursor.atEnd(); cursor.next()) {
        if (cursor.kind() == MetalinkItem) {
            // An opening metalink item carries an element and a closing one does not, so this one
            // test tells them apart and open is true only between the two.
            open = cursor.item()->element() != nullptr;
            if (open)
                texts.emplace_back();
        } else if (cursor.kind() == TextItem && open) {
            // Texts are added to the last entry, so a value that the markup holds as several text
            // items still comes out as one string such as "26.0 mm".
            texts.back() += cursor.item()->text();
        }
    }
    return texts;
}

TEST(SpecificationLayoutTest, ConvertibleValuesAreMetalinks)
{
    SampleDb sample;
    auto brakes = sample.node(1075, kSampleSpecs[2].path)->getSpecTable();
    SpecLayout layout(800);
    std::string markup;
    formatSpecTable(*brakes, layout.context, markup, SpecTableMode::Screen);
    EXPECT_EQ(metalinkTexts(layout.context, markup),
              (std::vector<std::string>{"26.0 mm", "0.05 mm", "25 N.m", "8.4 mm", "0.08 mm",
                                        "22 N.m"}));
    // A converted table marks the converted values.
    convertSpecTableUnits(*brakes, Inches);
    // The same string is passed again and only the six new texts are expected, so formatSpecTable
    // replaces its contents. Inches concern the lengths alone: 26.0 divided by 25.4 is 1.0236, and
    // 0.05 divided by 25.4 is 0.00197, shown as 0.002. The torques keep their text and stay
    // marked, because they can still be converted into another torque unit.
    formatSpecTable(*brakes, layout.context, markup, SpecTableMode::Screen);
    EXPECT_EQ(metalinkTexts(layout.context, markup),
              (std::vector<std::string>{"1.0236 in.", "0.002 in.", "25 N.m", "0.3307 in.",
                                        "0.0031 in.", "22 N.m"}));
}

TEST(SpecificationLayoutTest, PrintoutsSplitWideTablesIntoGroups)
{
    SampleDb sample;
    auto brakes = sample.node(1075, kSampleSpecs[2].path)->getSpecTable();
    // The page is 30 units wide. The label column runs from 2 to 9 and the first value column to
    // 21; the second would reach 34, so each value column gets a group of its own.
    SpecLayout printer(240, LayoutSurface::Printer);
    std::string markup;
    formatSpecTable(*brakes, printer.context, markup, SpecTableMode::PrintText);
    // The label column repeats in each group; every group has its own top rule.
    EXPECT_EQ(printer.lines(markup),
              "2:Disc Brake Specifications | 2:Replace rotors worn below | 2:the minimum "
              "thickness; do | 2:not machine them. | 9:Minimum rotor | 9:thickness | 2:Front "
              "9:26.0 mm | 2:Rear 9:8.4 mm | 9:Maximum runout | 2:Front 9:0.05 mm | 2:Rear "
              "9:0.08 mm | 9:Caliper bolts | 2:Front 9:25 N.m | 2:Rear 9:22 N.m");
    // Each group's top rule spans its own columns: 2 + 7 + 12, 2 + 7 + 13 and 2 + 7 + 12 units.
    auto count = [&](int from, int to) {
        // A rule's number holds its right end in the upper 16 bits and its left end in the lower,
        // so 1 to 20 is 20 * 65536 + 1 = 1310721. The second 0x9B byte is written in octal, since
        // "\x9B0" would be read as one longer hexadecimal escape.
        std::string rule = "\x9B" + std::to_string((to << 16) | from) + "h\2330v";
        int n = 0;
        for (size_t at = markup.find(rule); at != std::string::npos; at = markup.find(rule, at + 1))
            ++n;
        return n;
    };
    // The rule ends one unit before the sum of the widths: 2 + 7 + 12 = 21 gives 20, which the
    // first and third group share, and 2 + 7 + 13 = 22 gives 21 for the middle one.
    EXPECT_EQ(count(1, 20), 2);
    EXPECT_EQ(count(1, 21), 1);
}

TEST(SpecificationLayoutTest, FiguresByMode)
{
    SampleDb sample;
    auto cooling = sample.node(1075, kSampleSpecs[1].path)->getSpecTable();
    auto engine = sample.node(1075, kSampleSpecs[3].path)->getSpecTable();
    auto offset = [&](const char* name) {
        // In the markup a figure is the byte 0x9B, the offset of its record and "@". Searching for
        // this string finds one particular figure, not just any.
        return "\x9B" + std::to_string(sample.db->specTables().findImage(name)->offset) + "@";
    };
    SpecLayout layout(800);
    for (auto mode :
         {SpecTableMode::Screen, SpecTableMode::PrintText, SpecTableMode::PrintFigures}) {
        SCOPED_TRACE(static_cast<int>(mode));
        std::string markup;
        formatSpecTable(*engine, layout.context, markup, mode);
        // The screen shows texts and figures together, while the two print modes divide them:
        // PrintText leaves the figures out and PrintFigures the texts. Each mode is checked on two
        // tables and for both halves, so that a mode which writes nothing at all would fail.
        bool figures = mode != SpecTableMode::PrintText;
        EXPECT_EQ(markup.find(offset("compression gauge")) != std::string::npos, figures);
        EXPECT_EQ(markup.find("L4 Engine Mechanical") != std::string::npos,
                  mode != SpecTableMode::PrintFigures);
        formatSpecTable(*cooling, layout.context, markup, mode);
        EXPECT_EQ(markup.find(offset("HOSE CLAMPS")) != std::string::npos, figures);
        EXPECT_EQ(markup.find("Radiator cap") != std::string::npos,
                  mode != SpecTableMode::PrintFigures);
    }
}

TEST(SpecificationLayoutTest, GridRulesRespectSpanningCells)
{
    SampleDb sample;
    auto cooling = sample.node(1075, kSampleSpecs[1].path)->getSpecTable();
    SpecLayout layout(800);
    std::string markup;
    formatSpecTable(*cooling, layout.context, markup, SpecTableMode::Screen);
    CommandString commandString(layout.context);
    setSpecFactories(commandString);
    commandString.parse(markup);
    // The horizontal rules from column to column (in units), by line.
    std::map<std::int32_t, std::string> rules;
    CommandStringCursor cursor(commandString);
    for (cursor.seek(0); !cursor.atEnd(); cursor.next())
        if (cursor.kind() == RuleItem) {
            // Made unsigned so that the shift below brings in zeros from the left. A value of 84 *
            // 65536 + 1 reads as "1-84", from the lower half to the upper.
            auto value = static_cast<std::uint32_t>(cursor.value());
            std::string& line = rules[cursor.currentY()];
            line += (line.empty() ? "" : " ") + std::to_string(value & 0xFFFF) + "-" +
                    std::to_string(value >> 16);
        }
    // The columns' texts start at 33 and 78 in the wide layout of this table, and the rules end
    // one unit before them, at 32 and 77. The first entry is the rule on top of the table, and
    // each later one lies under a row.
    std::vector<std::string> lines;
    for (const auto& [y, line] : rules)
        lines.push_back(line);
    // Under row 1 the two-row cell of column 1 has no rule, under row 2 it has; the two-column
    // cell of row 3 has one rule across both columns; the empty places of rows 4 and 5 are
    // framed.
    EXPECT_EQ(lines, (std::vector<std::string>{"1-84", "32-77 77-84", "1-32 32-77 77-84",
                                               "1-32 32-84", "1-32 32-77 77-84",
                                               "1-32 32-77 77-84", "1-32 32-77 77-84"}));
}

TEST(SpecificationLayoutTest, NotesCaptionsAndFiguresNotShown)
{
    SampleDb sample;
    sample::AdbSpecification spec;
    spec.version = 3;
    spec.rows.assign(1, {{0, 0, 'R', 0, 0, 0}, {}, ""});
    spec.columns.assign(2, {{0, 0, 'C', 0, 0, 0}, {}, ""});
    sample::AdbSpecCell note;
    // Rows and columns are counted from 1, so the two cells fill the one row from left to right.
    note.row = note.column = 1;
    note.value = "-";
    note.text = "  Note:";
    sample::AdbSpecCell figure;
    figure.row = 1;
    figure.column = 2;
    figure.value = "<12>";
    figure.text = "Note:";
    // No image of the sample has this name. The cell and the heading note both ask for it, and
    // both have to go on without a figure.
    figure.lines = {"NO SUCH FIGURE"};
    spec.cells = {note, figure};
    spec.noteLines = {"NO SUCH FIGURE"};
    // A heading note that stands wholly in brackets is left out of the output. In a cell's value
    // the brackets go and the 12 between them stays.
    spec.notesText = "<not shown>";
    auto data = sample.parse(spec);
    // The record is parsed on its own, without a node to take a name from, so the caption is set
    // by hand.
    data->setName("Caption");
    SpecLayout layout(800);
    std::string markup;
    formatSpecTable(*data, layout.context, markup, SpecTableMode::Screen);
    // "  Note:" is a note once its blanks are gone; a "-" value is empty; brackets go.
    EXPECT_EQ(layout.lines(markup), "2:Caption | 2:Note: 9:12");
    // Each figure command ends in "@", so a markup without that character holds no figure from
    // either of the two places.
    EXPECT_EQ(markup.find('@'), std::string::npos);
}

}  // namespace
