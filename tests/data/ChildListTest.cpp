#include <gtest/gtest.h>

#include "data/BlockType.h"
#include "data/ChildList.h"
#include "data/KezException.h"
#include "tests/data/AdbFixture.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

class ChildListTest : public ::testing::Test {
protected:
    // A data base of the version whose only content is the Ranges block made by `build`.
    template <class Build>
    std::unique_ptr<test::CountingDb> open(const char* version, Build build)
    {
        AdbWriter w(version);
        rangesBlock_ = build(w);
        test::setSingleRootHeader(w, addToc(w, "Root", rangesBlock_));
        offsets_.clear();
        for (BlockRef child : children_)
            offsets_.push_back(w.offsetOf(child));
        auto db = files_.open(w);
        rangesOffset_ = w.offsetOf(rangesBlock_);
        return db;
    }

    AdbFiles files_;
    std::vector<BlockRef> children_;
    std::vector<std::int32_t> offsets_;
    BlockRef rangesBlock_ = kNoBlock;
    std::int32_t rangesOffset_ = 0;
};

TEST_F(ChildListTest, TheWalkStopsAtTheFirstRangeEndingAboveTheVehicle)
{
    auto db = open("2.3", [&](AdbWriter& w) {
        children_ = {addToc(w, "A"), addToc(w, "B"), addToc(w, "Empty"), addToc(w, "Late")};
        // The last range is out of order: only vehicles that pass every range before reach it.
        return w.childList({{100, 10, {children_[0]}}, {150, 0, {children_[2]}},
                            {200, 5, {children_[1]}}, {90, 1000, {children_[3]}}});
    });
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {105, offsets_[0]}, {100, offsets_[0]}, {109, offsets_[0]},
        {99, 0},   // {100, 10} is the first range ending above it, and starts above it
        {110, 0},  // the same with {150, 0}: a range of no ids holds nothing
        {150, 0},  // the same with {200, 5}
        {204, offsets_[1]},
        {205, offsets_[3]},
    };
    for (auto [vehicle, expected] : cases) {
        db->setCarId(vehicle);
        ChildList list(*db, rangesOffset_);
        EXPECT_EQ(list.first(), expected) << "vehicle " << vehicle;
        EXPECT_EQ(list.count(), expected ? 1 : 0) << "vehicle " << vehicle;
    }
}

TEST_F(ChildListTest, PositionMovesOnlyInsideTheList)
{
    auto db = open("2.3", [&](AdbWriter& w) {
        children_ = {addToc(w, "A"), addToc(w, "B"), addToc(w, "C")};
        return w.childListForAll(children_);
    });
    db->setCarId(1001);
    ChildList list(*db, rangesOffset_);
    EXPECT_EQ(list.next(7), 0);  // no first child asked for yet: no direction check either
    EXPECT_EQ(list.next(0), 0);
    EXPECT_EQ(list.position(), -1);

    EXPECT_EQ(list.first(), offsets_[0]);
    EXPECT_EQ(list.next(1), 0);
    EXPECT_EQ(list.position(), 0);
    EXPECT_EQ(list.next(0), offsets_[1]);
    EXPECT_EQ(list.next(0), offsets_[2]);
    EXPECT_EQ(list.next(0), 0);
    EXPECT_EQ(list.position(), 2);
    EXPECT_EQ(list.next(1), offsets_[1]);
    EXPECT_EQ(dbError([&] { list.next(7); }).code(), MessageCode::BadData);
}

TEST_F(ChildListTest, TypeMasksAndTypeSearches)
{
    auto db = open("2.3", [&](AdbWriter& w) {
        children_ = {addInformationType(w, 3), addToc(w, "T1"), addInformationType(w, 6),
                     addToc(w, "T2")};
        return w.childListForAll(children_);
    });
    db->setCarId(23245);  // the id of data bases without vehicle data
    ChildList list(*db, rangesOffset_);
    EXPECT_TRUE(list.hasChildOfType(InformationTypeBlock));
    EXPECT_TRUE(list.hasChildOfType(TableOfContentsBlock));
    EXPECT_FALSE(list.hasChildOfType(ComponentBlock));
    EXPECT_FALSE(list.hasChildOfType(64));
    EXPECT_TRUE(list.hasBrowseChildren());
    EXPECT_EQ(list.countOfType(TableOfContentsBlock), 2);
    EXPECT_EQ(list.countOfType(ArticleBlock), 0);
    EXPECT_EQ(list.position(), -1);

    EXPECT_EQ(list.nextOfType(TableOfContentsBlock, 0), 0);  // no position yet
    EXPECT_EQ(list.firstOfType(TableOfContentsBlock), offsets_[1]);
    EXPECT_EQ(list.nextOfType(TableOfContentsBlock, 0), offsets_[3]);
    EXPECT_EQ(list.nextOfType(TableOfContentsBlock, 0), 0);
    EXPECT_EQ(list.position(), 3);
    EXPECT_EQ(list.nextOfType(InformationTypeBlock, 1), offsets_[2]);
    EXPECT_EQ(list.nextOfType(InformationTypeBlock, 1), offsets_[0]);
    EXPECT_EQ(list.firstOfType(ArticleBlock), 0);
    EXPECT_EQ(list.position(), 0);
}

// A search for a child of a type stops at either end of the list, finding the child there but
// reading nothing past it; a list without children has none of the types its mask names.
TEST_F(ChildListTest, TypeSearchesAtTheEndsOfTheList)
{
    auto db = open("2.3", [&](AdbWriter& w) {
        children_ = {addInformationType(w, 3), addToc(w, "T1"), addInformationType(w, 6),
                     addToc(w, "T2")};
        return w.childListForAll(children_);
    });
    db->setCarId(1001);
    struct Case {
        std::int32_t from;  // the position the search starts at
        int type;
        int direction;
        std::int32_t found;  // the index found, -1: none
    };
    const Case cases[] = {
        {1, InformationTypeBlock, 1, 0},  // the first child, backward
        {0, InformationTypeBlock, 1, -1},
        {0, TableOfContentsBlock, 1, -1},
        {2, TableOfContentsBlock, 0, 3},  // the last child, forward
        {3, TableOfContentsBlock, 0, -1},
        {3, InformationTypeBlock, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", type " << c.type
                                        << ", direction " << c.direction);
        ChildList list(*db, rangesOffset_);
        list.first();
        for (std::int32_t i = 0; i < c.from; ++i)
            list.next(0);
        ASSERT_EQ(list.position(), c.from);
        const int reads = db->reads;
        EXPECT_EQ(list.nextOfType(c.type, c.direction), c.found < 0 ? 0 : offsets_[c.found]);
        EXPECT_EQ(list.position(), c.found < 0 ? c.from : c.found);
        if (c.found < 0) {
            EXPECT_EQ(db->reads, reads) << "a block outside the list was read";
        }
    }

    // Groups of no children whose low mask names the four browse types and more.
    auto empty = open("2.3", [](AdbWriter& w) {
        BlockRef groups = w.add(adb::Groups, BlockData().u32(0xFFFF).u32(0x3));
        return w.add(adb::Ranges, BlockData().i32(1).i16(100).ref(groups));
    });
    empty->setCarId(50);
    ChildList none(*empty, rangesOffset_);
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(none.hasChildren());
    EXPECT_FALSE(none.hasBrowseChildren());
    EXPECT_FALSE(none.hasChildOfType(ComponentBlock));
    EXPECT_FALSE(none.hasChildOfType(32));
    EXPECT_EQ(none.countOfType(ComponentBlock), 0);
    EXPECT_EQ(none.first(), 0);
    EXPECT_EQ(none.firstOfType(ComponentBlock), 0);
    EXPECT_EQ(none.position(), -1);
}

TEST_F(ChildListTest, HighMaskFromVersion20)
{
    auto raw = [](AdbWriter& w, std::uint32_t high) {
        BlockData groups;
        groups.u32(0).u32(high);  // no children: the 8 bytes are both masks
        BlockRef g = w.add(adb::Groups, std::move(groups));
        BlockData ranges;
        ranges.i32(1).i16(100).ref(g);
        return w.add(adb::Ranges, std::move(ranges));
    };
    auto db = open("2.0", [&](AdbWriter& w) { return raw(w, 0x2); });
    db->setCarId(50);
    ChildList list(*db, rangesOffset_);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.maskHigh(), 0x2u);
    EXPECT_EQ(list.first(), 0);

    // The same block before "2.0" is a low mask and one child offset.
    auto old = open("1.9", [&](AdbWriter& w) { return raw(w, 0); });
    old->setCarId(50);
    EXPECT_EQ(ChildList(*old, rangesOffset_).count(), 1);

    auto withChildren = open("2.0", [&](AdbWriter& w) {
        // A block of type 33: bit 1 of the high mask.
        BlockRef link = w.add(33, BlockData().i32(0));
        children_ = {link};
        return w.childListForAll(children_);
    });
    withChildren->setCarId(50);
    ChildList high(*withChildren, rangesOffset_);
    EXPECT_EQ(high.maskHigh(), 0x2u);
    EXPECT_TRUE(high.hasChildOfType(33));
    EXPECT_FALSE(high.hasChildOfType(32));
    EXPECT_FALSE(high.hasChildOfType(1));

    // Type 64 is past the high mask, whatever its bit 0 (type 32) holds.
    auto at32 = open("2.0", [&](AdbWriter& w) {
        children_ = {w.add(32, BlockData().i32(0))};
        return w.childListForAll(children_);
    });
    at32->setCarId(50);
    ChildList last(*at32, rangesOffset_);
    EXPECT_TRUE(last.hasChildOfType(32));
    EXPECT_FALSE(last.hasChildOfType(64));
}

TEST_F(ChildListTest, MalformedBlocksRaise)
{
    struct Case {
        const char* name;
        const char* version;
        std::function<BlockRef(AdbWriter&)> build;
        MessageCode code;
    };
    auto rangesTo = [](AdbWriter& w, BlockRef groups) {
        return w.add(adb::Ranges, BlockData().i32(1).i16(100).ref(groups));
    };
    const Case cases[] = {
        {"Ranges of another type", "2.3", [](AdbWriter& w) { return addToc(w, "x"); }, MessageCode::WrongTypeAtOffset},
        {"Groups of another type", "2.3",
         [&](AdbWriter& w) { return rangesTo(w, addToc(w, "x")); }, MessageCode::WrongTypeAtOffset},
        {"Groups shorter than its two masks", "2.0",
         [&](AdbWriter& w) { return rangesTo(w, w.add(adb::Groups, BlockData().u32(0))); }, MessageCode::BadData},
        {"Groups without a mask", "1.9",
         [&](AdbWriter& w) { return rangesTo(w, w.add(adb::Groups, BlockData().i16(0))); }, MessageCode::BadData},
        {"Ranges entry cut short", "2.3",
         [&](AdbWriter& w) {
             return w.add(adb::Ranges, BlockData().i32(1).i16(100));
         },
         MessageCode::BadData},
    };
    for (const auto& c : cases) {
        auto db = open(c.version, c.build);
        db->setCarId(50);
        EXPECT_EQ(dbError([&] { ChildList(*db, rangesOffset_); }).code(), c.code) << c.name;
    }
    // A Ranges offset outside the file.
    auto db = open("2.3", [](AdbWriter& w) { return w.childListForAll({}); });
    auto e = dbError([&] { ChildList(*db, 1 << 20); });
    EXPECT_EQ(e.code(), MessageCode::WrongTypeAtOffset);
    EXPECT_NE(e.text().find("type 16, but received data of type -1 at offset 1048576"),
              std::string::npos);
}

}  // namespace
