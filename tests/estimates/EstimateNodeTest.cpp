/*
 * Checks the lines of an estimate, which form a tree where a parent owns its children and each
 * child points back to its parent. Lines arrive in two ways: from record bytes, made by the sample
 * writer and compared with what the line writes back, or from data-base nodes, seen through the
 * DbNodeAttributes interface. Between these, the tests cover upgrading older records, refusing
 * corrupt ones, the rules for number texts, searching, copying and moving lines. Settings are
 * written to disk before the line that depends on them is constructed. The last test covers the
 * time stamp texts.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/KezException.h"
#include "estimates/DbNodeAttributes.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateTime.h"
#include "estimates/NodeAttributes.h"
#include "estimates/RecordStream.h"
#include "tests/data/AdbFixture.h"
#include "tests/estimates/EstimateFixture.h"
#include "tests/estimates/EstimateLineSamples.h"

namespace {

using namespace kez;
using kez::sample::SampleEstimateLine;
using kez::test::brakeJobLines;
using kez::test::lineRecord;

class EstimateNodeTest : public kez::test::EstimateFixture {
protected:
    // Returns the root with its whole tree below it. An exception from the reader passes through
    // to the caller, which the corrupt-record test relies on.
    std::unique_ptr<EstimateNode> read(const std::string& bytes)
    {
        auto line = std::make_unique<EstimateNode>();
        kez::test::readRecord(*line, bytes);
        return line;
    }
};

TEST_F(EstimateNodeTest, RecordRoundTripsByteForByte)
{
    std::string bytes = lineRecord(brakeJobLines());
    auto root = read(bytes);
    ASSERT_EQ(root->childCount(), 3);
    // Parent pointers are not part of the sample data; reading has to set them at every level.
    EXPECT_EQ(root->child(0)->child(1)->parent(), root->child(0));
    // The letter B stands second in the alphabet, so the text shows rate 2.
    EXPECT_EQ(root->child(0)->child(1)->rateText(), "Labor Rate 2");
    EXPECT_EQ(root->child(2)->keepPrice(), 1);
    EXPECT_EQ(kez::test::writtenBytes(*root), bytes);
}

TEST_F(EstimateNodeTest, OlderVersionsAreUpgraded)
{
    SampleEstimateLine line;
    // A version 1 line has no list values of its own, so they are taken from the price and the
    // hours. Its keep-price mark comes back as 0 although the sample sets 1.
    line.version = 1;
    line.kind = 1;
    line.price = "12.50";
    line.hours = "1.50";
    line.keepPrice = 1;
    line.guid = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    auto read1 = read(lineRecord(line));
    EXPECT_EQ(read1->listPriceText(), "12.50");
    EXPECT_EQ(read1->listHoursText(), "1.50");
    EXPECT_EQ(read1->keepPrice(), 0);

    line.version = 2;
    // Different from the price of 12.50, so the expectation tells a stored list price from one
    // copied from the price.
    line.listPrice = "10.00";
    auto read2 = read(lineRecord(line));
    EXPECT_EQ(read2->listPriceText(), "10.00");
    EXPECT_EQ(read2->keepPrice(), 0);

    // A line read as version 2 is written as version 4. The expected sample clears the keep-price
    // mark because reading dropped it.
    line.version = 4;
    line.keepPrice = 0;
    EXPECT_EQ(kez::test::writtenBytes(*read2), lineRecord(line));
}

TEST_F(EstimateNodeTest, ReadingFillsGapsAndSkipsUnknownIds)
{
    SampleEstimateLine line;
    line.catalogItem = 0;  // with no list price: no catalog item
    line.description = "Wiper blades";
    line.extraValues = {
        {8, 99, std::string("future\0", 7)},  // an id this version does not know
        {8, 4, ""},                           // a zero-length text repeats the description
        {6, 26, ""},                          // a zero-length int takes the four bytes "0000"
        {2, 98, ""},
    };
    auto wipers = read(lineRecord(line));
    EXPECT_EQ(wipers->catalogItem(), -1);
    EXPECT_EQ(wipers->description(), "");
    // The character 0 has the code 0x30, and four of them side by side make this integer.
    EXPECT_EQ(wipers->lookupKey(), 0x30303030);
    EXPECT_FALSE(platform::isNullGuid(wipers->guid()));  // the all-zero GUID is replaced

    SampleEstimateLine expected;
    expected.catalogItem = -1;
    expected.lookupKey = 0x30303030;
    // The replacement GUID is new on each run, so the expected record has to borrow it from the
    // line that was read.
    expected.guid = platform::guidText(wipers->guid());
    EXPECT_EQ(kez::test::writtenBytes(*wipers), lineRecord(expected));

    // A record without a time stamp is stamped when read; an empty one with the current time.
    sample::TaggedValueWriter bare;
    // The first begin marker opens the root and the second a child inside it, so the two end
    // markers close the child and then the root.
    sample::beginRecord(bare, EstimateNode::kRecordId);
    sample::beginRecord(bare, EstimateNode::kRecordId);
    sample::endRecord(bare, EstimateNode::kRecordId);
    sample::endRecord(bare, EstimateNode::kRecordId);
    auto root = read(bare.bytes());
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_NE(root->child(0)->timeStamp(), 0);
    line.timeStamp = "";
    // Without the extra values, the empty time stamp is what this last read is about.
    line.extraValues.clear();
    EXPECT_GT(read(lineRecord(line))->timeStamp(), 0);
}

TEST_F(EstimateNodeTest, CorruptRecordsRaiseTheDataStreamException)
{
    // Each pass wraps the line built so far in a new parent, so nested(n) gives n + 1 levels. With
    // kMaxRecordDepth - 1 passes the tree is exactly kMaxRecordDepth levels deep, and one more
    // pass exceeds the limit.
    auto nested = [](int levels) {
        SampleEstimateLine deep;
        for (int i = 0; i < levels; ++i) {
            SampleEstimateLine parent;
            parent.children = {deep};
            deep = parent;
        }
        return deep;
    };
    SampleEstimateLine deep = nested(kMaxRecordDepth);  // one level too deep
    EXPECT_NO_THROW(read(lineRecord(nested(kMaxRecordDepth - 1))));  // the deepest that is read
    SampleEstimateLine badTime;
    // The month is 13.
    badTime.timeStamp = "20261301000000";
    SampleEstimateLine longInt;
    // Type 6 is an integer of four bytes; this one carries eight.
    longInt.extraValues = {{6, 22, "12345678"}};
    SampleEstimateLine wrongType;
    // A value with id 18 stored as a text, type 8, is refused for its type even though the text is
    // a number.
    wrongType.extraValues = {{8, 18, std::string("1\0", 2)}};
    std::string truncated = lineRecord(brakeJobLines());
    // The end markers of the last line and of the root take 16 bytes each, so a cut of 40 reaches
    // 8 bytes into the value before them.
    truncated.resize(truncated.size() - 40);  // inside the last line's last value

    for (const std::string& bytes : {lineRecord(deep), lineRecord(badTime), lineRecord(longInt),
                                     lineRecord(wrongType), truncated})
        EXPECT_THROW(read(bytes), DataStreamException);
    // The unchanged sample line reads without trouble, so the failures above come from what each
    // case altered.
    EXPECT_NO_THROW(read(lineRecord(SampleEstimateLine{})));
}

// Blanks around the number, a closing point, a minus sign after the digits and an empty text are
// accepted; a plus sign, a doubled minus, an exponent and letters are not. Decimals count against
// the limit without their trailing zeros: 1.50000 passes with two places while 12.505 does not.
// The last eight-place case has nine decimals.
TEST(EstimateNodeNumbers, NumberTexts)
{
    const struct {
        const char* text;
        int places;
        bool valid;
    } cases[] = {
        {"12.50", 2, true},  {"12.", 2, true},    {"5-", 2, true},    {"", 2, true},
        {" 7 ", 2, true},    {"12.505", 2, false}, {"1.2.3", 2, false}, {"+5", 2, false},
        {"1.2.3", 8, false}, {"--5", 2, false},   {"1.50000", 2, true}, {"1.234567891", 8, false},
        {"1e5", 2, false},   {"12.5a", 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EstimateNode::isValidNumberText(c.text, c.places), c.valid) << c.text;
}

TEST_F(EstimateNodeTest, Setters)
{
    EstimateNode line;
    EXPECT_FALSE(line.isModified());
    EXPECT_TRUE(line.setQuantity("2.50"));
    // Quantities lose their trailing zeros, whereas the amounts below are filled up to two places.
    EXPECT_EQ(line.quantityText(), "2.5");
    EXPECT_TRUE(line.setQuantity(""));
    EXPECT_EQ(line.quantityText(), "0");
    EXPECT_TRUE(line.setQuantity("3.00"));
    EXPECT_EQ(line.quantityText(), "3");
    // Three decimals are too many for a quantity, so the call fails and the earlier 3 stays.
    EXPECT_FALSE(line.setQuantity("1.255"));
    EXPECT_EQ(line.quantityText(), "3");
    EXPECT_TRUE(line.isModified());

    EXPECT_TRUE(line.setPrice("1.005", EstimateNode::Marking::MarkModified) == false);
    EXPECT_TRUE(line.setMinimum("5"));
    EXPECT_EQ(line.minimumText(), "5.00");
    EXPECT_TRUE(line.setMaximum(""));
    EXPECT_EQ(line.maximumText(), "0.00");
    EXPECT_TRUE(line.setPercent("7.125"));
    EXPECT_EQ(line.percentText(), "7.125");
    // The value is the percentage divided by 100, ready to multiply an amount with.
    EXPECT_EQ(line.percentValue(), Decimal::parse("0.07125"));
    // Exact keeps all eight decimals as typed, where the usual precision would refuse them.
    EXPECT_TRUE(line.setHours("1.23456789", EstimateNode::Marking::Quiet, EstimateNode::Places::Exact));
    EXPECT_EQ(line.hoursText(), "1.23456789");
    // A precision the setters do not know is checked and stores nothing.
    EXPECT_TRUE(line.setHours("2.5", EstimateNode::Marking::Quiet, EstimateNode::Places{4}));
    EXPECT_EQ(line.hoursText(), "1.23456789");

    // A labor line's prices do not mark it modified; its kind only when it changes.
    line.setKind(EstimateNode::LaborKind);
    // The flag is already up from the calls before, so it must be lowered for the steps that
    // follow to show anything.
    line.clearModified();
    line.setKind(EstimateNode::LaborKind);
    EXPECT_TRUE(line.setPrice("12.5", EstimateNode::Marking::MarkModified));
    EXPECT_TRUE(line.setListPrice("12.5"));
    EXPECT_EQ(line.priceText(), "12.50");
    EXPECT_FALSE(line.isModified());

    // A digit is accepted in place of the letter, with 2 meaning B, and a small letter is raised.
    // D and a text of two letters are refused, which leaves C and so rate 3.
    EXPECT_TRUE(line.setRateLetter('2'));
    EXPECT_EQ(line.rateLetter(), 'B');
    EXPECT_TRUE(line.setRateLetter('c'));
    EXPECT_EQ(line.rateLetter(), 'C');
    EXPECT_FALSE(line.setRateLetter('D'));
    EXPECT_FALSE(line.setRateLetterText("AB"));
    EXPECT_EQ(line.rateText(), "Labor Rate 3");

    // The total is rounded to two places with a half going up, and the rounded value is returned.
    // Decimal matters here: as a binary double, 1.005 lies slightly below the half and would give
    // 1.00.
    EXPECT_EQ(line.setTotal(Decimal::parse("1.005")), Decimal::parse("1.01"));
    EXPECT_EQ(line.totalText(), "1.01");
}

// Blanks at the end are removed from the description, and those in front are kept. The display
// text starts with the indent or the description's own leading blanks, whichever is longer: with
// an indent of 5, two blanks become five, not seven, while eight stay eight.
TEST_F(EstimateNodeTest, DescriptionKeepsTheIndent)
{
    EstimateNode line;
    line.setDescription("Brakes  \t");
    EXPECT_EQ(line.description(), "Brakes");
    EXPECT_EQ(line.displayText(), "Brakes");
    line.setIndent(5);
    line.setDescription("  Pads");
    EXPECT_EQ(line.description(), "  Pads");
    EXPECT_EQ(line.displayText(), "     Pads");
    line.setDescription("        Deep");
    EXPECT_EQ(line.displayText(), "        Deep");
}

TEST_F(EstimateNodeTest, TreeAndSearches)
{
    auto root = read(lineRecord(brakeJobLines()));
    EstimateNode* group = root->child(0);
    // The search goes below the direct children: this line is a grandchild of the root.
    EXPECT_EQ(root->findLine(1301, EstimateNode::ById), group->child(1));
    EXPECT_EQ(root->findLine(7, EstimateNode::ByLookupKey), group->child(1));
    EXPECT_EQ(root->findLine(5, EstimateNode::ById), nullptr);
    EXPECT_EQ(root->findByCode("", "45022-S5A-010"), group->child(0));
    // Part numbers are compared with regard to case.
    EXPECT_EQ(root->findByCode("", "45022-s5a-010"), nullptr);

    auto charge = std::make_unique<EstimateNode>();
    charge->setId(EstimateNode::informationAccessChargeId);
    charge->setSourceId(40);
    charge->setAltSourceId(41);
    charge->setCatalogItem(12);
    // Ownership moves into the tree with addChild, so the plain pointer is taken first to
    // recognise the line later.
    EstimateNode* chargeLine = charge.get();
    group->addChild(std::move(charge));
    EXPECT_EQ(root->findLine(EstimateNode::informationAccessChargeId, EstimateNode::ById),
              chargeLine);
    // 41 is the alternative source id, so the search looks at both ids of a line.
    EXPECT_EQ(root->findBySource(41), chargeLine);
    EXPECT_EQ(root->findByCatalogItem(12), chargeLine);

    auto extra = std::make_unique<EstimateNode>();
    EstimateNode* extraLine = extra.get();
    // insertChild hands the line back when it does not take it, and returns null once the tree
    // owns it. Dropping the returned pointer would destroy a refused line.
    extra = group->insertChild(std::move(extra), group->childCount());
    ASSERT_NE(extra, nullptr);  // an index equal to the count inserts nothing
    EXPECT_EQ(group->insertChild(std::move(extra), 0), nullptr);
    EXPECT_EQ(group->child(0), extraLine);
    EXPECT_EQ(extraLine->parent(), group);

    // The caller owns the line from here on. Its parent is cleared, and searches from the old root
    // no longer reach it.
    auto detached = chargeLine->detach();
    EXPECT_EQ(detached.get(), chargeLine);
    EXPECT_EQ(chargeLine->parent(), nullptr);
    EXPECT_EQ(root->findBySource(40), nullptr);
    EXPECT_EQ(group->child(-1), nullptr);
    // This destroys the children, so extraLine must not be used afterwards; chargeLine lives on in
    // detached.
    group->deleteChildren();
    EXPECT_EQ(group->childCount(), 0);
}

TEST_F(EstimateNodeTest, CopiesAndNewIdentities)
{
    auto root = read(lineRecord(brakeJobLines()));
    EstimateNode* labor = root->child(0)->child(1);
    // With true the lines below are copied too, with false just the line itself. Copies keep their
    // values and time stamps but get new GUIDs and are marked modified. The copy stands outside
    // the original tree, and its children point to the copy as their parent.
    EstimateNode copy(*root->child(0), true);
    ASSERT_EQ(copy.childCount(), 2);
    EstimateNode* copied = copy.child(1);
    EXPECT_EQ(copied->listHoursText(), "1.40");
    EXPECT_EQ(copied->timeStamp(), labor->timeStamp());
    EXPECT_NE(copied->guid(), labor->guid());
    EXPECT_TRUE(copied->isModified());
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copied->parent(), &copy);
    EXPECT_EQ(EstimateNode(*root->child(0), false).childCount(), 0);

    // Held by value, since the line's own GUID is about to change.
    GUID before = labor->guid();
    root->renewIdentity();
    EXPECT_NE(labor->guid(), before);
    // The whole tree gets one common time stamp, from the root down to the lines below the group.
    EXPECT_EQ(labor->timeStamp(), root->timeStamp());
}

// A data-base node that raises for attributes its type lacks, as the node handles do.
class FakeNode : public DbNodeAttributes {
public:
    // A skill of 0 means none, and then no letter is added to the description.
    FakeNode(int type, char skill = 0) : type_(type), skill_(skill) {}
    std::int32_t id() const override { return 4711; }
    int type() const override { return type_; }
    std::string name() const override { return "Replace pads"; }
    std::string description() const override { return has(PartNode, LaborNode, "Pads"); }
    std::string manufacturer() const override { return has(PartNode, PartNode, "OE"); }
    std::string number() const override { return has(PartNode, PartNode, "45022"); }
    std::string price() const override { return has(PartNode, PartNode, "49.99"); }
    std::string uom() const override { return has(AftermarketPartNode, AftermarketPartNode, ""); }
    // The call to has is made for its type check alone; the value comes from the member.
    char skillLevel() const override
    {
        (void)has(LaborNode, LaborNode, "");
        return skill_;
    }
    std::string regularTime() const override { return has(LaborNode, LaborNode, "1.4"); }
    std::string warrantyTime() const override { return has(LaborNode, LaborNode, "1.1"); }
    std::unique_ptr<DbNodeAttributes> parent() const override { return nullptr; }
    int childCountOfType(int) const override { return 0; }

private:
    // Returns the value when the node is of either type and throws otherwise. Callers name the
    // same type twice for an attribute that one type alone has. A line built without an exception
    // has therefore asked only for what its node type offers.
    std::string has(int a, int b, const char* value) const
    {
        if (type_ != a && type_ != b)
            throw std::logic_error("attribute of another node type");
        return value;
    }
    int type_;
    char skill_;
};

TEST_F(EstimateNodeTest, LinesFromDataBaseNodes)
{
    EstimateNode part(FakeNode(DbNodeAttributes::PartNode), 'A');
    EXPECT_EQ(part.kind(), EstimateNode::PartKind);
    EXPECT_EQ(part.taxClass(), EstimateNode::PartsTaxed);
    EXPECT_EQ(part.listPriceText(), "49.99");
    // The starting texts of a new line are fixed strings, not formatted by the setters, hence 0.0
    // here, $0.00 for the total and 0.0000 for the hours.
    EXPECT_EQ(part.priceText(), "0.0");
    EXPECT_EQ(part.quantityText(), "1");
    EXPECT_EQ(part.totalText(), "$0.00");
    EXPECT_EQ(part.partNumber(), "45022");
    EXPECT_TRUE(part.isModified());

    // The two letters play different parts: B is the skill level and goes into the description, C
    // is the labor rate the line is charged at.
    EstimateNode labor(FakeNode(DbNodeAttributes::LaborNode, 'B'), 'C');
    EXPECT_EQ(labor.kind(), EstimateNode::LaborKind);
    EXPECT_EQ(labor.rateLetter(), 'C');
    EXPECT_EQ(labor.description(), "Replace pads (B)");
    EXPECT_EQ(labor.listHoursText(), "1.4");
    EXPECT_EQ(labor.altHoursText(), "1.1");
    EXPECT_EQ(labor.hoursText(), "0.0000");

    sample::SampleIni ini;
    // With this setting at 1 the warranty time of 1.1 becomes the list hours, and the alternative
    // hours are 0.0 instead of holding the other time.
    ini.set("Estimate Setup", "Use Time Mode", "1");
    writeSettings(ini);
    EstimateNode warranty(FakeNode(DbNodeAttributes::LaborNode), 'A');
    EXPECT_EQ(warranty.listHoursText(), "1.1");
    EXPECT_EQ(warranty.altHoursText(), "0.0");
    EXPECT_EQ(warranty.description(), "Replace pads");

    // The fake throws when asked for the description, manufacturer or number of this type, so the
    // line carries a fixed word for both its description and its part number.
    EstimateNode aftermarket(FakeNode(DbNodeAttributes::AftermarketPartNode), 'A');
    EXPECT_EQ(aftermarket.description(), "Aftermarket");
    EXPECT_EQ(aftermarket.partNumber(), "Aftermarket");
    EXPECT_EQ(aftermarket.kind(), EstimateNode::PartKind);

    // A type that is neither a part nor labor gives a note, which still keeps the id of its node.
    EstimateNode title(FakeNode(4), 'A');
    EXPECT_EQ(title.kind(), EstimateNode::NoteKind);
    EXPECT_EQ(title.id(), 4711);
}

TEST_F(EstimateNodeTest, LinesFromTheDataBase)
{
    using namespace kez::sample;
    test::AdbFiles files;
    AdbWriter w("2.3");
    BlockRef part = addPart(w, addPartData(w, {"Ford", "E7TZ-2001-A", "61.35", "Pad kit"}));
    BlockRef labor = addLabor(w, {'R', "1.2", "1.0", 'B', "Pads, replace"});
    BlockRef aftermarket = addAmPart(w, {false, "89.99", "42.50", "Brake pad set"});
    BlockRef rotor = addPart(w, addPartData(w, {"Ford", "F1TZ-1125-B", "88.00", "Rotor, vented"}));
    BlockRef rotors = addToc(w, "Front Rotors", w.childListForAll({rotor}));
    // The component gets four children in this order; the sibling steps below walk along it from
    // the part to the labor operation and on to the aftermarket part.
    test::setSingleRootHeader(
        w, addComponent(w, {"Front Brakes",
                            w.childListForAll({part, labor, aftermarket, rotors})}));
    auto db = files.open(w);

    // Beside others under the component, whose name they would all carry, a part and a labor
    // operation are named by their own descriptions.
    DbNode partNode = db->rootNode(0).firstChild();
    EstimateNode partLine(NodeAttributes(partNode), 'A');
    EXPECT_EQ(partLine.id(), partNode.id());
    EXPECT_EQ(partLine.description(), "Pad kit");
    EXPECT_EQ(partLine.partNumber(), "E7TZ-2001-A");
    EXPECT_EQ(partLine.listPriceText(), "61.35");
    // The part's description already serves as the name of the line, so it is not repeated here.
    EXPECT_EQ(partLine.dbDescription(), "");

    DbNode laborNode = partNode.sibling(0);
    EstimateNode laborLine(NodeAttributes(laborNode), 'B');
    EXPECT_EQ(laborLine.description(), "Pads, replace (B)");
    EXPECT_EQ(laborLine.listHoursText(), "1.2");
    EXPECT_EQ(laborLine.altHoursText(), "1.0");

    EstimateNode aftermarketLine(NodeAttributes(laborNode.sibling(0)), 'A');
    EXPECT_EQ(aftermarketLine.description(), "Brake pad set");

    // A table-of-contents entry names the part below it, whose description goes under it.
    DbNode rotorNode = db->rootNode(0).firstChildOfType(DbNodeAttributes::TocEntryNode).firstChild();
    // The entry has the rotor as its sole child, so its name can stand for the part without
    // confusion.
    EstimateNode rotorLine(NodeAttributes(rotorNode), 'A');
    EXPECT_EQ(rotorLine.description(), "Front Rotors");
    EXPECT_EQ(rotorLine.dbDescription(), "Rotor, vented");

    auto component = NodeAttributes(partNode).parent();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->name(), "Front Brakes");
    // The counts take in the direct children of the component by type. As the root of the data
    // base it has no parent, and parent gives null instead of an empty wrapper.
    NodeAttributes root(partNode.parent());
    EXPECT_EQ(root.childCountOfType(DbNodeAttributes::LaborNode), 1);
    EXPECT_EQ(root.childCountOfType(DbNodeAttributes::AftermarketPartNode), 1);
    EXPECT_EQ(root.parent(), nullptr);
}

TEST(EstimateTimeTest, StampTexts)
{
    EXPECT_EQ(timeStampText(*parseTimeStampText("20260314093512")), "20260314093512");
    // In turn: empty, one digit short, a year before the accepted range, month 13, day 32, hour
    // 24, and a letter among the digits.
    for (const char* bad : {"", "2026031409351", "18991231000000", "20261301000000",
                            "20260132000000", "20260314240000", "2026031409x512"})
        EXPECT_FALSE(parseTimeStampText(bad)) << bad;
}

}  // namespace
