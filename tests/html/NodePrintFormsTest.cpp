// The print form of every node type: what printing a node writes into its job, compared with a
// golden transcript (markup with '^' for 0x9B, figures, headings and page breaks in brackets),
// and the node types that have none.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "data/BlockType.h"
#include "data/Decompression.h"
#include "data/KezException.h"
#include "images/dbimage/ImageDecoders.h"
#include "pages/SpecificationLayout.h"
#include "platform/os/MessageBox.h"
#include "tests/data/AdbFixture.h"
#include "tests/html/PrintFixture.h"

namespace kez::test {
namespace {

std::string goldenPath(const std::string& name) { return KEZ_PRINT_GOLDEN_DIR "/" + name; }

// The transcript of printing the node; with KEZ_UPDATE_GOLDEN set it becomes the golden file.
void expectGolden(TestPrinter& printer, const DbNode& node, const std::string& golden)
{
    std::string transcript;
    printer.keepTranscript(&transcript);
    ASSERT_EQ(printer.printNode(node, "Kez 10.53 Jeep Cherokee", kPrintWithFigures), 1) << golden;
    printer.keepTranscript(nullptr);
    const std::string written = withCaret(transcript);
    if (std::getenv("KEZ_UPDATE_GOLDEN"))
        std::ofstream(goldenPath(golden), std::ios::binary) << written;
    EXPECT_EQ(written, readFile(goldenPath(golden))) << golden;
    EXPECT_EQ(printer.queue().back().code, EndDocumentCommand) << golden;
}

class NodePrintFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerSpecificationLayout();
        platform::MessageBoxes::clearLog();
    }

    TestPrinter printer;
};

TEST_F(NodePrintFormsTest, EveryNodeTypeOfTheSampleDataBasePrintsItsForm)
{
    SampleDataBase sample;
    struct Case {
        int root;
        int type;
        const char* heading;
        const char* golden;
    };
    const Case cases[] = {
        {0, InformationTypeBlock, "Engine, 4.0L L6 VIN S: Testing", "information-type.txt"},
        {0, BulletinBlock, "Rear Main Seal", "bulletin.txt"},
        {0, ArticleBlock, "Engine, 4.0L L6 VIN S: Description", "article.txt"},
        {0, ImageRecordBlock, "Brakes: Component", "image.txt"},
        {0, TableRecordBlock, "Brakes", "table.txt"},
        {1, PartBlock, "Engine", "part.txt"},
        {1, LaborBlock, "Engine", "labor.txt"},
        {0, SpecificationsBlock, "Charging System", "specifications.txt"},
    };
    for (const Case& c : cases)
        expectGolden(printer, sample.find(c.root, c.type, c.heading), c.golden);
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
}

// The table of contents prints its whole subtree; one specification table prints its group
// once, and the other children of its information type still print.
TEST_F(NodePrintFormsTest, TableOfContentsPrintsItsSubtreeDepthFirst)
{
    FixtureDataBase fixture;
    expectGolden(printer, fixture.root(), "table-of-contents.txt");

    SampleDataBase sample;
    expectGolden(printer, sample.find(0, InformationTypeBlock, "Brakes: Specifications"),
                 "specifications-and-table.txt");
}

// The edge cases of the forms: a bulletin without synopsis, a labor operation of skill level 0
// with warranty time "0.0", a table wider than a line (slices on new pages, notes once, a cell
// referring to notes 1 and 3, a title longer than its column left-aligned).
TEST_F(NodePrintFormsTest, FormsLeaveOutWhatANodeLacks)
{
    FixtureDataBase fixture;
    expectGolden(printer, fixture.find(BulletinBlock), "bulletin-without-synopsis.txt");
    expectGolden(printer, fixture.find(LaborBlock), "labor-without-skill-or-warranty.txt");
    expectGolden(printer, fixture.find(TableRecordBlock), "wide-table.txt");
}

TEST_F(NodePrintFormsTest, NodeTypesWithoutAFormPrintNothingAndSayWhy)
{
    FixtureDataBase fixture;
    SampleDataBase sample;
    struct Case {
        DbNode node;
        const char* text;
    };
    const Case cases[] = {
        {fixture.find(PromBlock, 1),
         "Printing has not been implemented for a node of type PROM. (ERROR #3130)"},
        // A table of contents over components fails as a whole.
        {sample.find(0, TableOfContentsBlock, "Electrical"),
         "Printing has not been implemented for a node of type Component. (ERROR #3130)"},
    };
    for (const Case& c : cases) {
        platform::MessageBoxes::clearLog();
        printer.clearQueue();
        EXPECT_EQ(printer.printNode(c.node, "title", kPrintWithFigures), 0);
        EXPECT_EQ(printer.queueLength(), 0u);
        ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
        EXPECT_EQ(platform::MessageBoxes::log()[0].text, c.text);
        EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 4008u);
    }
}

// Data-base and image errors reach the page that printed; nothing of the request is queued.
TEST_F(NodePrintFormsTest, DataBaseErrorsReachTheCaller)
{
    EXPECT_EQ(dbError([&] { printer.printNode(DbNode(), "title", 0); }).code(),
              MessageCode::MissingRealNode);
    // The engine's specification group holds arithmetic-coded figures, here without their
    // decoder.
    SampleDataBase sample;
    Decompression::setArithmeticDecoder(nullptr);
    EXPECT_EQ(raised<DecompException>([&] {
                  printer.printNode(sample.find(0, SpecificationsBlock, "L6 Engine"), "title", 0);
              }).code(),
              MessageCode::NotImplemented);
    registerImageDecoders();
    EXPECT_EQ(printer.queueLength(), 0u);
}

}  // namespace
}  // namespace kez::test
