#include <gtest/gtest.h>

#include <cstdlib>

#include "data/ArchFile.h"
#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/CarDb.h"
#include "data/DbNode.h"
#include "data/NodePath.h"
#include "data/SpecificationData.h"
#include "settings/ProfileFunctions.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;

// The names of the node's children, in order.
std::vector<std::string> childNames(const DbNode& node)
{
    std::vector<std::string> names;
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        names.push_back(child.name(true));
    return names;
}

// The first child with the name; a test failure when there is none.
DbNode childNamed(const DbNode& node, const std::string& name)
{
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        if (child.name(true) == name)
            return child;
    ADD_FAILURE() << "no child " << name << " under " << node.name(true);
    return DbNode();
}

// The offsets a text names by control sequences with the final character.
std::vector<std::int32_t> sequenceOffsets(const std::string& text, char final)
{
    std::vector<std::int32_t> offsets;
    for (size_t at = text.find('\x9B'); at != std::string::npos; at = text.find('\x9B', at + 1)) {
        size_t end = text.find_first_not_of("0123456789", at + 1);
        if (end != std::string::npos && end > at + 1 && text[end] == final)
            offsets.push_back(std::atoi(text.substr(at + 1, end - at - 1).c_str()));
    }
    return offsets;
}

class SampleDataBaseTest : public ::testing::Test {
protected:
    test::AdbFiles files;
    std::unique_ptr<test::CountingDb> db = files.open(sample::sampleMainDataBase());
};

TEST_F(SampleDataBaseTest, EveryVehicleSeesItsOwnEngine)
{
    EXPECT_EQ(db->version(), "2.3");
    const auto vehicleFile = sample::sampleVehicleFile();
    for (const auto& vehicle : vehicleFile.vehicles()) {
        SCOPED_TRACE(vehicle.carId);
        db->setCarId(vehicle.carId);
        std::vector<std::string> expected = {"Vehicle", "Engine, " + vehicle.engine, "Brakes"};
        if (vehicle.year >= 1982)
            expected.push_back("Electrical");
        EXPECT_EQ(childNames(db->rootNode(0)), expected);
        // "Suspension" in place of "Vehicle".
        EXPECT_EQ(childNames(db->rootNode(1)).size(), expected.size());
        EXPECT_EQ(childNames(db->rootNode(2)), std::vector<std::string>{"Maintenance"});
        EXPECT_EQ(childNames(db->rootNode(2).firstChild()),
                  (std::vector<std::string>{"Maintenance Schedule", "Fluids"}));
    }
    // The "Vehicle" component: overall information, two systems and the service intervals; the
    // parts' "Suspension":
    // exploded diagrams and two sub-components.
    db->setCarId(1068);
    DbNode vehicle = db->rootNode(0).firstChild();
    EXPECT_EQ(vehicle.componentClass(), 'C');
    EXPECT_EQ(childNames(vehicle),
              (std::vector<std::string>{"Precautions", "Description & Operation", "Body",
                                        "Heating & Air Conditioning",
                                        "Maintenance Service Intervals"}));
    EXPECT_EQ(childNames(childNamed(vehicle, "Description & Operation")).size(), 7u);
    DbNode suspension = childNamed(db->rootNode(1), "Suspension");
    EXPECT_EQ(childNames(suspension),
              (std::vector<std::string>{"Exploded Diagrams", "Front Suspension", "Rear Suspension"}));
    EXPECT_EQ(suspension.firstChild().IT_ID(), 83);
    db->setCarId(1091);  // past the last vehicle
    EXPECT_TRUE(childNames(db->rootNode(0)).empty());
}

TEST_F(SampleDataBaseTest, EngineArticlesFiguresAndLinks)
{
    db->setCarId(1075);  // 1996 Honda Civic 1.6L L4 VIN 8
    DbNode engine = db->rootNode(0).firstChild().sibling(0);  // after "Vehicle"
    EXPECT_EQ(childNames(engine),
              (std::vector<std::string>{"Description & Operation", "Component Locations",
                                        "Testing & Inspection", "Specifications",
                                        "Technical Service Bulletins"}));
    DbNode article = engine.firstChild().firstChild();
    ASSERT_EQ(article.type(), ArticleBlock);
    std::string text = article.text();
    EXPECT_NE(text.find("1996-2000 Honda Civic fires in the order 1-3-4-2"), std::string::npos);
    EXPECT_EQ(article.imageCount(), 1);

    auto figures = sequenceOffsets(text, '@');
    ASSERT_EQ(figures.size(), 1u);
    auto figure = db->nodeAt(figures[0]);
    EXPECT_EQ(figure->typeCode(), ImageRecordBlock);
    EXPECT_EQ(figure->splitPieces(), 1);
    EXPECT_EQ(figure->piece(0)->width, 1704);  // a page scanned at 200 dots an inch
    EXPECT_EQ(figure->piece(0)->height, 2064);
    EXPECT_EQ(figure->nHyperlinks(), 1);

    auto metalinks = sequenceOffsets(text, '<');
    ASSERT_EQ(metalinks.size(), 2u);
    EXPECT_EQ(metalinks[1], 0);  // the link ends after its text
    auto path = article.findNodePath(metalinks[0], DbNode::PathMatch::MatchingOnly);
    ASSERT_NE(path, nullptr);
    DbNode specs = path->toDbNode();
    EXPECT_EQ(specs.name(true), "Specifications");
    EXPECT_EQ(figure->hyperlink(0).target, metalinks[0]);
    auto data = specs.firstChild().getReal()->getSpecTable();
    EXPECT_EQ(specs.firstChild().mySpecTable()->findEntry(2, 2)->value, "30 N.m");
    EXPECT_EQ(data->version(), 3);
    EXPECT_EQ(data->findEntry(2, 2)->value, "30 N.m");
    EXPECT_TRUE(data->findEntry(2, 2)->convertible);
    EXPECT_EQ(data->findEntry(4, 2)->value, "290 kPa");

    DbNode bulletin = childNamed(engine, "Technical Service Bulletins").firstChild();
    EXPECT_EQ(bulletin.number(), "95-018");
    EXPECT_TRUE(bulletin.hasChildrenOfType(ArticleBlock));
}

TEST_F(SampleDataBaseTest, BrakeArticlesTableAndSpecifications)
{
    db->setCarId(1004);  // 1987 Ford Mustang 5.0L V8
    DbNode brakes = childNamed(db->rootNode(0), "Brakes");
    DbNode html = brakes.firstChild().firstChild();
    auto* htmlNode = dynamic_cast<ArticleNode*>(html.getReal().get());
    ASSERT_NE(htmlNode, nullptr);
    EXPECT_TRUE(htmlNode->isHtml());
    EXPECT_EQ(html.imageCount(), 1);
    EXPECT_NE(html.text().find(".meta.offset\">the lining specifications</a>"),
              std::string::npos);

    DbNode pads = childNamed(brakes, "Service & Repair").firstChild();
    EXPECT_EQ(pads.imageCount(), 1);  // counted from the text
    EXPECT_EQ(sequenceOffsets(pads.text(), '>').size(), 1u);

    DbNode specs = childNamed(brakes, "Specifications");
    auto spec = specs.firstChild().getReal()->getSpecTable();
    EXPECT_EQ(spec->version(), 2);
    EXPECT_EQ(spec->notesText(), "Replace rotors worn below the minimum thickness;\ndo not "
                                 "machine them.");
    Table table = specs.firstChild().sibling(0).table();
    EXPECT_EQ(table.lastHeaderRow(), 2);
    EXPECT_EQ(table.headerColumnCount(), 1);
    EXPECT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.cell(5, 2)->text(), "1.0 at 20\xB0" "C");
    EXPECT_EQ(table.cell(5, 2)->noteText(1), "Note information is not available");
    EXPECT_EQ(table.noteCount(), 3);

    DbNode charging = childNamed(childNamed(db->rootNode(0), "Electrical"), "Charging System");
    auto chargingSpec = childNamed(charging, "Specifications").firstChild().getReal()
                            ->getSpecTable();
    EXPECT_EQ(chargingSpec->version(), 0);
    EXPECT_EQ(chargingSpec->findEntry(2, 2)->value, "70 amperes");
}

TEST_F(SampleDataBaseTest, PromsPartsAndIntervals)
{
    db->setCarId(1020);  // 1989 Chevrolet Camaro 5.7L V8
    DbNode computer =
        childNamed(childNamed(db->rootNode(0), "Electrical"), "Engine Control Module");
    DbNode prom = computer.firstChild().firstChild().firstChild().sibling(0);
    EXPECT_EQ(prom.getReal()->nTSB(), 2);
    EXPECT_EQ(prom.getReal()->superScanId(), "A5JM");

    DbNode part = childNamed(db->rootNode(1), "Brakes").firstChild().firstChild();
    EXPECT_EQ(part.number(), "18022720");
    EXPECT_EQ(part.price(), "61.35");
    EXPECT_EQ(part.getReal()->spot(), "Front");
    EXPECT_EQ(part.name(true), "Parts & Labor");

    // The intervals sit in a contents node below their information type.
    DbNode intervals =
        childNamed(childNamed(childNamed(db->rootNode(2).firstChild(), "Maintenance Schedule"),
                              "Maintenance Service Intervals"),
                   "Scheduled Maintenance Intervals");
    std::vector<std::int32_t> miles;
    std::string warranties;
    for (DbNode i = intervals.firstChild(); !i.empty(); i = i.sibling(0)) {
        miles.push_back(i.getReal()->getMileage());
        warranties += static_cast<char>(i.myWarranty());
    }
    EXPECT_EQ(miles, (std::vector<std::int32_t>{3000, 7500, 15000, 30000, 30000}));
    EXPECT_EQ(warranties, "  vE ");
}

TEST_F(SampleDataBaseTest, ArchivePricesForTheVehiclesMake)
{
    test::TempDir dir;
    sample::sampleVehicleFile().write(dir.file("brimolt.car"));
    dir.write("parts.arc", sample::sampleArchive());
    CarDb cars(dir.file("brimolt.car"));
    struct Source : ArchiveSource {
        ArchFile* archive() override { return file.get(); }
        std::unique_ptr<ArchFile> file;
    } source;
    source.file = std::make_unique<ArchFile>(dir.file("parts.arc"), sample::kSampleArchiveKey,
                                             cars);
    setArchiveSource(&source);
    db->setCarId(1020);  // Chevrolet
    DbNode part = childNamed(db->rootNode(1), "Brakes").firstChild().firstChild();
    EXPECT_EQ(part.number(), "18029883");
    EXPECT_EQ(part.price(), "64.15");
    db->setCarId(1075);  // Honda: the archive has its make but not the part
    part = childNamed(db->rootNode(1), "Brakes").firstChild().firstChild();
    EXPECT_EQ(part.price(), "61.35");
    setArchiveSource(nullptr);
}

}  // namespace
