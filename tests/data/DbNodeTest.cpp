/*
 * Walks a small sample database through DbNode handles and compares the offsets reached with those
 * of the blocks the fixture wrote. A handle knows the path it was reached by, which gives its
 * level, parent, siblings and heading. NodePath scores stored paths against that of an owner node,
 * and the best one can be turned back into a handle. Other tests pin down the errors raised by
 * empty handles, equality by node id, and the check for the current database.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "data/NodePath.h"
#include "tests/data/AdbFixture.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

// Root "Repair" > component "Engine" > information types "Description" (an article and a
// table of contents "Overhaul") and "Testing"; then a table of contents "Notes" beside them.
class DbNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Blocks are added from the bottom up, because a parent's child list needs the references
        // of blocks that already exist.
        AdbWriter w("2.3");
        article = addArticle(w, "Remove the timing cover.");
        overhaul = addToc(w, "Overhaul");
        description = addInformationType(w, 3, w.childListForAll({article, overhaul}));
        testing = addInformationType(w, 6);
        notes = addToc(w, "Notes");
        engine = addComponent(w, {"Engine", w.childListForAll({description, testing, notes})});
        root = addToc(w, "Repair", w.childListForAll({engine}));
        test::setSingleRootHeader(w, root, {{3, 0, 0, "Description"}, {6, 0, 0, "Testing"}});
        pathA = w.nodePath({root, engine, description, overhaul});
        // Overhaul is a child of description, not of notes; this path exists to share just the
        // root with the owner in the scoring test.
        pathB = w.nodePath({root, notes, overhaul});
        // The better path stands second, so a search that simply took the first entry would fail.
        links = w.childListForAll({pathB, pathA});
        lone = w.childListForAll({w.nodePath({notes, overhaul})});
        toEngine = w.nodePath({root, engine});
        // The writer is kept because at() needs it to turn block references into offsets.
        writer = std::make_unique<AdbWriter>(std::move(w));
        db = files.open(*writer);
        db->setCarId(1001);
    }

    std::int32_t at(BlockRef block) const { return writer->offsetOf(block); }

    AdbFiles files;
    std::unique_ptr<AdbWriter> writer;
    std::unique_ptr<test::CountingDb> db;
    BlockRef article, overhaul, description, testing, notes, engine, root, pathA, pathB, links,
        lone, toEngine;
};

TEST_F(DbNodeTest, LevelsParentsAndSiblings)
{
    DbNode top = db->rootNode(0);
    EXPECT_EQ(top.level(), 1);
    EXPECT_TRUE(top.parent().empty());
    EXPECT_TRUE(top.sibling(0).empty());

    DbNode first = top.firstChild().firstChild();
    EXPECT_EQ(first.level(), 3);
    EXPECT_EQ(first.offset(), at(description));
    EXPECT_EQ(first.parent().offset(), at(engine));

    std::vector<std::int32_t> forward{first.offset()};
    // Direction 0 moves forward and 1 moves back; an empty handle marks either end.
    for (DbNode n = first.sibling(0); !n.empty(); n = n.sibling(0))
        forward.push_back(n.offset());
    EXPECT_EQ(forward, (std::vector<std::int32_t>{at(description), at(testing), at(notes)}));
    // The parent's list stays at the last child; walking back visits the others.
    DbNode last = first.parent().firstChild();
    // The position belongs to the parent's list and not to the handle. The same handle therefore
    // gives testing on the first call and notes on the second, and firstChild above was needed to
    // start over.
    EXPECT_EQ(last.sibling(0).offset(), at(testing));
    EXPECT_EQ(last.sibling(0).offset(), at(notes));
    EXPECT_EQ(last.sibling(1).offset(), at(testing));
    EXPECT_EQ(last.sibling(1).offset(), at(description));
    EXPECT_TRUE(last.sibling(1).empty());
}

TEST_F(DbNodeTest, NavigationByType)
{
    DbNode comp = db->rootNode(0).firstChild();
    EXPECT_EQ(comp.nChildren(), 3);
    EXPECT_EQ(comp.nChildrenOfType(InformationTypeBlock), 2);
    EXPECT_TRUE(comp.hasChildrenOfType(TableOfContentsBlock));
    EXPECT_FALSE(comp.hasChildrenOfType(ComponentBlock));
    EXPECT_TRUE(comp.hasGrandchildren());

    DbNode toc = comp.firstChildOfType(TableOfContentsBlock);
    EXPECT_EQ(toc.offset(), at(notes));
    EXPECT_TRUE(toc.siblingOfType(TableOfContentsBlock, 0).empty());
    // The fruitless search forward does not lose the place: going back from notes still finds
    // testing, skipping nodes of other types.
    DbNode it = toc.siblingOfType(InformationTypeBlock, 1);
    EXPECT_EQ(it.offset(), at(testing));
    EXPECT_EQ(it.siblingOfType(InformationTypeBlock, 1).offset(), at(description));
    EXPECT_TRUE(comp.firstChildOfType(ArticleBlock).empty());
}

TEST_F(DbNodeTest, EmptyHandlesAndHandlesWithoutPaths)
{
    DbNode none;
    // Attribute calls on an empty handle report a missing real node and name the method, whereas
    // navigation reports an uninitialized node or, for siblings, a missing path.
    auto e = dbError([&] { none.price(); });
    EXPECT_EQ(e.code(), MessageCode::MissingRealNode);
    EXPECT_NE(e.text().find("missing in method price"), std::string::npos);
    EXPECT_NE(dbError([&] { none.hasChildrenOfType(1); }).text().find("hasChilren"),
              std::string::npos);
    // The comparison needs the real node of the empty side, so the message names getReal.
    EXPECT_NE(dbError([&] { (void)(none == db->rootNode(0)); }).text().find("getReal"),
              std::string::npos);
    EXPECT_NE(dbError([&] { none.mySpecTable(); }).text().find("mySpecTable"), std::string::npos);
    // The bulletin and PROM accessors name themselves too.
    const std::vector<std::pair<std::string, std::function<void()>>> named = {
        {"customerInterest", [&] { none.customerInterest(); }},
        {"scanId", [&] { none.scanId(); }},
        {"superScanId", [&] { none.superScanId(); }},
        {"nTSB", [&] { none.nTSB(); }},
        {"PROMtsbNumber", [&] { none.PROMtsbNumber(0); }},
        {"laborType", [&] { none.laborType(); }},
        {"ambiguous", [&] { none.ambiguous(); }},
        {"loPrice", [&] { none.loPrice(); }},
        {"hiPrice", [&] { none.hiPrice(); }},
        {"spot", [&] { none.spot(); }},
    };
    for (const auto& [method, call] : named)
        EXPECT_NE(dbError(call).text().find("method " + method), std::string::npos) << method;
    EXPECT_EQ(dbError([&] { none.firstChild(); }).code(), MessageCode::UninitializedNode);
    EXPECT_EQ(dbError([&] { none.level(); }).code(), MessageCode::UninitializedNode);
    EXPECT_EQ(dbError([&] { none.sibling(0); }).code(), MessageCode::MissingPath);
    EXPECT_EQ(none.nodeAt(at(root)), nullptr);

    // The node exists here, but a table of contents carries no price. The error is a missing
    // attribute, and its text names the block type.
    auto priced = dbError([&] { db->rootNode(0).price(); });
    EXPECT_EQ(priced.code(), MessageCode::MissingAttribute);
    EXPECT_NE(priced.text().find("Table of Contents"), std::string::npos);

    DbNode reset = db->rootNode(0);
    reset.reset();
    EXPECT_TRUE(reset.empty());
}

TEST_F(DbNodeTest, HandlesAreEqualByNodeId)
{
    DbNode a = db->rootNode(0);
    DbNode b = db->rootNode(0);  // a second node object for the same block
    EXPECT_NE(a.getReal(), b.getReal());
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == a.firstChild());

    // The pointers hold two separate DbNode objects, so comparing addresses would make them
    // unequal. The comparison looks at the nodes behind them and also accepts null, which equals
    // just another null.
    DbNodePtr pa = std::make_shared<DbNode>(a), pb = std::make_shared<DbNode>(b), none;
    EXPECT_TRUE(pa == pb);
    EXPECT_TRUE(none == DbNodePtr());
    EXPECT_FALSE(pa == none);
    EXPECT_TRUE(pa != none);
}

TEST_F(DbNodeTest, Headings)
{
    DbNode comp = db->rootNode(0).firstChild();
    DbNode desc = comp.firstChild();
    DbNode sub = desc.firstChildOfType(TableOfContentsBlock);
    // A heading opens with the component's name. From the information type down, the levels above
    // it are left out, so Repair is missing here, while the component's own heading still shows
    // it.
    EXPECT_EQ(desc.heading(), "Engine: Description");
    EXPECT_EQ(sub.heading(), "Engine: Description\nOverhaul");
    EXPECT_EQ(comp.heading(), "Engine: Repair\nEngine");
    EXPECT_EQ(db->rootNode(0).heading(), "Repair");
}

TEST_F(DbNodeTest, NodePathsAreScoredByTheSharedBeginning)
{
    // The owner sits at root > engine > description.
    DbNode owner = db->rootNode(0).firstChild().firstChild();
    NodePath a(owner, at(pathA));
    NodePath b(owner, at(pathB));
    // The score is 65535 less the number of leading entries shared with the owner, so lower is
    // better. Path A shares root, engine and description: 65535 - 3 = 65532. Path B shares just
    // the root: 65534. The text leaves out the shared beginning.
    EXPECT_EQ(a.score(), 65532);
    EXPECT_EQ(a.matched(), 3);
    EXPECT_EQ(b.score(), 65534);
    EXPECT_EQ(a.text(), "Overhaul");
    EXPECT_EQ(b.text(), "Notes/Overhaul");

    auto found = owner.findNodePath(at(links), DbNode::PathMatch::MatchingOnly);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->entries().back(), at(overhaul));
    EXPECT_EQ(found->score(), 65532);
    DbNode target = found->toDbNode();
    // The handle is built along the whole stored path of four entries, which is why its level,
    // parent and heading work as if it had been reached by walking down.
    EXPECT_EQ(target.level(), 4);
    EXPECT_EQ(target.offset(), at(overhaul));
    EXPECT_EQ(target.parent().offset(), at(description));
    EXPECT_EQ(target.heading(), "Engine: Description\nOverhaul");

    // Nothing shared: kept only when no match is required or any path will do.
    EXPECT_FALSE(owner.findNodePath(at(lone), DbNode::PathMatch::MatchingOnly));
    EXPECT_TRUE(owner.findNodePath(at(lone), DbNode::PathMatch::BestOrAny));
    EXPECT_TRUE(owner.findNodePath(at(lone), DbNode::PathMatch::BestOrAny));
    // The offset of the root is that of a table of contents, not of a list of paths.
    EXPECT_EQ(dbError([&] { owner.findNodePath(at(root), DbNode::PathMatch::BestOrAny); }).code(), MessageCode::WrongTypeAtOffset);
}

TEST_F(DbNodeTest, PathToTheOwnersComponentKeepsTheWorstScore)
{
    DbNode owner = db->rootNode(0).firstChild().firstChild();
    NodePath path(owner, at(toEngine));
    // Both entries of this path lie on the owner's own path, yet they do not count as a match:
    // matched stays 0 and the text shows the path in full.
    EXPECT_EQ(path.score(), NodePath::kWorstScore);
    EXPECT_EQ(path.matched(), 0);
    EXPECT_EQ(path.text(), "Repair/Engine");
}

TEST_F(DbNodeTest, CurrentDataBase)
{
    DbNode top = db->rootNode(0);
    EXPECT_FALSE(top.isInCurrentDb());
    setCurrentDbSource([this] { return db.get(); });
    EXPECT_TRUE(top.isInCurrentDb());
    // The source captures this fixture, so it must be removed before the fixture is destroyed; a
    // later query would otherwise call into a dead object.
    setCurrentDbSource(nullptr);
}

}  // namespace
