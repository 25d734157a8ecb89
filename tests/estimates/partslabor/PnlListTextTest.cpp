// The parts-and-labor list text of the sample's components, laid out on fixed metrics and
// written as plain lines (a control as "[ ]"), on screen and in print, with and without the
// estimate columns and the part numbers; the columns; the quantity and spin rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "data/KezDbFile.h"
#include "estimates/partslabor/PnlColumns.h"
#include "estimates/partslabor/PnlNode.h"
#include "estimates/partslabor/PnlWnd.h"
#include "estimates/EstimateSetup.h"
#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "tests/estimates/EstimateFixture.h"
#include "tools/sample/SampleDataBase.h"

namespace kez {
namespace {

constexpr int kPixelsPerColumn = 8;  // FixedMetricsFont at size 10

std::string goldenPath(const std::string& name)
{
    return std::string(KEZ_PARTSLABOR_GOLDEN_DIR) + "/" + name;
}

// Binary mode keeps the line ends as stored. A missing file gives an empty string and no error, so
// the comparison then fails with the whole text shown.
std::string golden(const std::string& name)
{
    std::ifstream in(goldenPath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The laid-out text as lines of characters: each text item at its column, each control figure
// as "[ ]".
std::string rendered(const std::string& text, LayoutSurface surface, int width)
{
    FixedMetricsFont font;
    LayoutContext context(surface, font, width, 100000);
    CommandString layout(context);
    // Every control becomes the same 15 by 15 figure whatever its number, so the layout needs no
    // real windows.
    layout.setFigureFactory([](int) {
        auto figure = std::make_unique<CommandStringFigure>();
        figure->width = figure->height = 15;
        return figure;
    });
    layout.parse(text);
    // Keyed by vertical position, so pieces at the same height join into one line and the output
    // runs from top to bottom in whatever order the cursor delivers them.
    std::map<int, std::string> lines;
    CommandStringCursor cursor(layout);
    int x = 0, y = 0;
    // Writes a piece at the current x, rounded down to a column: x = 20 gives column 2. It does
    // not advance x, so the next piece lands in the same place unless an XItem comes between.
    auto put = [&](const std::string& piece) {
        std::string& line = lines[y];
        size_t column = static_cast<size_t>(x / kPixelsPerColumn);
        // The padding makes sure the column lies within the line, since replace throws for a
        // position past the end.
        if (line.size() < column)
            line.resize(column, ' ');
        // Overwrites what is already there and extends the line with the rest: "abc" at column 2
        // of "[ ]" replaces one character and gives "[ abc".
        line.replace(column, std::min(piece.size(), line.size() - column), piece);
    };
    // Position items only set x or y, and the text or figure items after them are drawn there;
    // other kinds do not show in the result.
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        switch (cursor.kind()) {
        case XItem: x = cursor.value(); break;
        case LineItem: y = cursor.value(); break;
        case TextItem: put(cursor.item()->text()); break;
        case FigureItem: put("[ ]"); break;
        default: break;
        }
    }
    std::string out;
    // -1 means that no line is written yet, so space above the first line adds no blank lines.
    int last = -1;
    for (auto& [top, line] : lines) {
        // Blank lines between texts: one per line height.
        if (last >= 0)
            for (int gap = top - last - 16; gap >= 16; gap -= 16)
                out += "\n";
        // Blanks at the line's end are dropped, as they would be invisible differences in the
        // golden files.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
        last = top;
    }
    return out;
}

class PnlListTextTest : public test::EstimateFixture {
protected:
    void SetUp() override
    {
        test::EstimateFixture::SetUp();
        dir_.write("main.adb", sample::sampleMainDataBase());
        db_ = std::make_unique<KezDbFile>(dir_.file("main.adb"));
        db_->setCarId(1068);
    }

    // A component of the parts-and-labor root, or one of its children by name.
    DbNode find(const std::string& component, const std::string& child = "")
    {
        // Walks the siblings until an empty node. Components are compared by qualified name and
        // children by plain name; if nothing matches, the result is an empty node, which callers
        // must check for.
        for (DbNode n = db_->rootNode(1).firstChild(); !n.empty(); n = n.sibling(0))
            if (n.qualifiedName() == component) {
                if (child.empty())
                    return n;
                for (DbNode c = n.firstChild(); !c.empty(); c = c.sibling(0))
                    if (c.name(false) == child)
                        return c;
            }
        return {};
    }

    std::string listText(const DbNode& node, PnlDevice::Mode mode, int columns)
    {
        // The window gets plain pointers into these trees, so they are declared before it and
        // destroyed after it.
        PnlTrees trees = readPnlTrees(node);
        PnlWnd window(node, trees.parts.get(), trees.third.get(), trees.labor.get());
        FixedMetricsFont font;
        PnlDevice device;
        device.mode = mode;
        device.font = &font;
        // The width is given in characters: 90 columns are 720 pixels. The same width is used
        // again to lay the text out, so both steps agree on the columns.
        device.width = columns * kPixelsPerColumn;
        std::string text;
        window.buildText(text, device);
        if (mode == PnlDevice::Printer) {
            EXPECT_TRUE(window.controlRecords().empty()) << "print makes no controls";
        }
        return rendered(text,
                        mode == PnlDevice::Screen ? LayoutSurface::Window : LayoutSurface::Printer,
                        device.width);
    }

    std::unique_ptr<KezDbFile> db_;
};

TEST_F(PnlListTextTest, SampleComponentsListAsTheGoldenTexts)
{
    const struct {
        const char* golden;
        const char* component;
        const char* child;  // empty: the component itself
        PnlDevice::Mode mode;
        int noEws, partNumbers, timeMode;
    } cases[] = {
        {"electrical-screen.txt", "Electrical", "", PnlDevice::Screen, 0, 1, 0},
        {"electrical-print.txt", "Electrical", "", PnlDevice::Printer, 0, 1, 0},
        {"electrical-noews-screen.txt", "Electrical", "", PnlDevice::Screen, 1, 0, 0},
        {"brakes-standard-time-print.txt", "Brakes", "", PnlDevice::Printer, 0, 0, 1},
        {"information-screen.txt", "Electrical", "Parts Information", PnlDevice::Screen, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        // The settings must be written before listText, which builds a new window for each case.
        writeProfileInt("Options", "NoEWS", c.noEws);
        writeProfileInt(EstimateSetup::kSection, "Print Part Numbers", c.partNumbers);
        writeProfileInt(EstimateSetup::kSection, "Show Time Mode", c.timeMode);
        DbNode node = find(c.component, c.child);
        ASSERT_FALSE(node.empty());
        std::string text = listText(node, c.mode, 90);
        // With this variable set the golden file is rewritten first, and the comparison below then
        // reads back what was just written. The temporary stream closes at the end of the
        // statement, so the file is complete by then.
        if (std::getenv("KEZ_WRITE_GOLDEN"))
            std::ofstream(goldenPath(c.golden), std::ios::binary) << text;
        EXPECT_EQ(text, golden(c.golden));
    }
}

TEST_F(PnlListTextTest, ColumnsFollowTheSettingsAndTheLongestTexts)
{
    DbNode electrical = find("Electrical");
    PnlTrees trees = readPnlTrees(electrical);
    ASSERT_NE(trees.parts, nullptr);
    ASSERT_NE(trees.labor, nullptr);
    ASSERT_NE(trees.third, nullptr) << "the third group is read";
    FixedMetricsFont font;
    // 100 pixels are only 12 columns of 8 and are raised to the minimum, while 800 pixels give
    // exactly 100.
    EXPECT_EQ(PnlColumns::columnsOf(font, 100), PnlColumns::kFewestColumns);
    EXPECT_EQ(PnlColumns::columnsOf(font, 800), 100);
    // One blank is added to the longest price. The check that p exceeds 1 makes sure the sample
    // has a price at all, as the widths below would otherwise prove little.
    int p = PnlColumns::longestPrice(*trees.parts) + 1;
    int n = std::max(PnlColumns::longestNumber(*trees.parts) + 1, PnlColumns::kPartNumberWidth);
    ASSERT_GT(p, 1);

    // The estimate columns take 24 columns, so prices end at 100 - 24 = 76, or at 58 - 24 = 34 on
    // the narrowest list. The description gets what is left after the price, the part number and 4
    // columns. Times stand 6 apart back from the same end (70, then 64), and the labor text stops
    // 10 before the first of them: 64 - 10 = 54. A time that is not shown has start 0.
    const struct {
        int partNumbers, timeMode, columns;
        bool parts, estimating;
        int partWidth, numberWidth, priceStart, checkStart, laborWidth, warrantyStart,
            standardStart;
    } cases[] = {
        {1, 0, 100, true, true, 72 - p - n, n, 76 - p, 77, 54, 64, 70},
        {0, 1, 100, true, true, 72 - p, 0, 76 - p, 77, 60, 0, 70},
        // Narrower than 58 columns: 58; no estimate columns.
        {0, 2, 40, false, false, 54, 0, 58, 59, 42, 52, 0},
        // Part numbers without a parts tree take no space; time mode 3 shows no times.
        {1, 3, 58, false, true, 30, 0, 34, 35, 24, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time mode " << c.timeMode << " columns " << c.columns);
        writeProfileInt(EstimateSetup::kSection, "Print Part Numbers", c.partNumbers);
        writeProfileInt(EstimateSetup::kSection, "Show Time Mode", c.timeMode);
        // Made anew for each row, after its settings are written.
        EstimateSetup setup;
        PnlColumns columns(setup, c.columns, c.parts ? trees.parts.get() : nullptr, c.estimating);
        EXPECT_EQ(columns.width(PnlColumns::PartDescription), c.partWidth);
        EXPECT_EQ(columns.width(PnlColumns::PartNumber), c.numberWidth);
        EXPECT_EQ(columns.start(PnlColumns::Price), c.priceStart);
        EXPECT_EQ(columns.start(PnlColumns::CheckBox), c.checkStart);
        EXPECT_EQ(columns.start(PnlColumns::Quantity), c.checkStart + 6);
        EXPECT_EQ(columns.width(PnlColumns::LaborDescription), c.laborWidth);
        EXPECT_EQ(columns.start(PnlColumns::WarrantyTime), c.warrantyStart);
        EXPECT_EQ(columns.start(PnlColumns::StandardTime), c.standardStart);
    }
}

TEST_F(PnlListTextTest, TheSpinStepsAndWraps)
{
    // The position is the whole number the spin moved to. From "12.5" a step up gives 13.00 and a
    // step down gives 12.00, as the fraction is dropped first. Text with decimals gets two
    // decimals back and whole numbers stay whole. Beyond 100 it wraps to 0 and below 0 to 100;
    // text that is no number gives the position itself.
    const struct {
        const char* text;
        int position;  // the spin's position after the click
        const char* result;
    } spins[] = {
        {"12.5", 13, "13.00"}, {"12.5", 11, "12.00"}, {"100", 0, "0"},   {"0", 100, "100"},
        {"2", 3, "3"},         {"2", 1, "1"},         {"2.00", 3, "3.00"}, {"abc", 1, "1"},
    };
    for (const auto& s : spins)
        EXPECT_EQ(spinQuantity(s.text, s.position), s.result) << s.text << " to " << s.position;
}

}  // namespace
}  // namespace kez
