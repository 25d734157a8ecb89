#include <gtest/gtest.h>

#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/SampleArticles.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

const char kCsi = static_cast<char>(0x9B);

TEST(ArticleNodeTest, CountsIsoFigures)
{
    const std::string figure = std::string(1, kCsi) + "12 3/4-@";
    const std::string other = std::string(1, kCsi) + "5A";
    struct Case {
        std::string text;
        int figures;
    };
    const Case cases[] = {
        {figure + other, 1},
        {"text " + std::string(1, kCsi), 0},
        {std::string(1, kCsi) + "@" + kCsi + "7\n@ and " + kCsi + "7x@", 2},
        {std::string(1, kCsi) + kCsi + "8@", 1},  // the second introducer starts afresh
        {IsoArticleWriter().text("See ").figure(61200).text(" and ").link(52740).bytes(), 1},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countIsoFigures(c.text), c.figures) << c.text;
}

TEST(ArticleNodeTest, CountsHtmlFigures)
{
    EXPECT_EQ(countHtmlFigures("<img src=\"a.image.offset=1\"><img src=\"b.image.offset=2\">"
                               "<img src=\"c-image-offset=3\">"),
              2);
    EXPECT_EQ(countHtmlFigures(".image.offset.image.offset"), 2);
    EXPECT_EQ(countHtmlFigures("ximagexoffset"), 0);
}

TEST(ArticleNodeTest, TextBlockLayoutByVersion)
{
    struct Case {
        const char* version;
        std::int8_t storedCount;
        int imageCount;  // expected
        std::string text;
    };
    const std::string oneFigure = "Install the pads. " + std::string(1, kCsi) + "100@";
    const Case cases[] = {
        // No count byte: what follows the time stamp is the text.
        {"1.6", 0, 1, "\x05" + oneFigure},
        {"1.7", -1, 1, oneFigure},  // counted from the text
        {"1.7", 4, 4, oneFigure},   // stored
        {"2.3", 0, 0, oneFigure},
    };
    AdbFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        AdbWriter w(c.version);
        BlockRef article = addArticle(w, c.text, false, c.storedCount);
        test::setSingleRootHeader(w, addToc(w, "Brakes", w.childListForAll({article})));
        auto db = files.open(w);
        DbNode node = db->rootNode(0).firstChild();
        ASSERT_EQ(node.type(), ArticleBlock);
        EXPECT_EQ(node.text(), c.text);
        EXPECT_EQ(node.imageCount(), c.imageCount);
        EXPECT_EQ(node.imageCount(), c.imageCount);
        EXPECT_EQ(node.name(false), "Brakes");
        EXPECT_EQ(node.getReal()->timestamp(), 1767225600);
        auto* real = dynamic_cast<ArticleNode*>(node.getReal().get());
        ASSERT_NE(real, nullptr);
        EXPECT_FALSE(real->isHtml());
    }
}

TEST(ArticleNodeTest, FactoryChoosesByTextBlockType)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef iso = addArticle(w, "plain text");
    BlockRef isoText = iso - 1;  // written just before its record
    BlockRef html = addArticle(w, "<p>text</p>", true, -1);
    BlockRef otherId = w.add(adb::Article, BlockData().i32(999).ref(isoText));
    BlockRef notText = w.add(adb::Article, BlockData().i32(5).ref(addToc(w, "Not a text")));
    BlockRef nowhere = w.add(adb::Article, BlockData().i32(6).i32(0x7FFFFFF0));
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files.open(w);

    auto isoNode = std::dynamic_pointer_cast<ArticleNode>(db->nodeAt(w.offsetOf(iso)));
    auto htmlNode = std::dynamic_pointer_cast<ArticleNode>(db->nodeAt(w.offsetOf(html)));
    ASSERT_TRUE(isoNode && htmlNode);
    EXPECT_FALSE(isoNode->isHtml());
    EXPECT_TRUE(htmlNode->isHtml());
    EXPECT_EQ(htmlNode->imageCount(), 0);
    EXPECT_EQ(db->nodeAt(w.offsetOf(notText)), nullptr);
    EXPECT_EQ(dbError([&] { db->nodeAt(w.offsetOf(nowhere)); }).code(), MessageCode::WrongTypeAtOffset);

    // The id is the text block's, whatever the record holds.
    EXPECT_EQ(db->nodeAt(w.offsetOf(otherId))->id(), isoNode->id());

    // A text block of another type than the class reads.
    ByteReader record(db->readBlock(w.offsetOf(iso))->data);
    auto e = dbError([&] {
        HtmlArticleNode(*db, record, w.offsetOf(iso), *db->readBlock(w.offsetOf(isoText)));
    });
    EXPECT_EQ(e.code(), MessageCode::WrongTypeAtOffset);
    EXPECT_NE(e.text().find("type 41, but received data of type 13"), std::string::npos);
}

TEST(ArticleNodeTest, ArticlesFromAText)
{
    AdbFiles files;
    AdbWriter w("2.3");
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files.open(w);
    std::string text = "Figure: " + std::string(1, kCsi) + "1@ " + kCsi + "2@";
    auto article = ArticleNodeFactory::instance().makeIsoArticle(*db, text, -1);
    EXPECT_EQ(article->id(), -1);
    EXPECT_EQ(article->offset(), 0);
    EXPECT_EQ(article->recordLength(), 0);
    EXPECT_EQ(article->timestamp(), 0);
    EXPECT_EQ(article->flags(), 0);
    EXPECT_EQ(article->imageCount(), 2);
    EXPECT_EQ(article->displayName(true), "");
    EXPECT_FALSE(article->isHtml());
}

}  // namespace
