// The rewriting of HTML articles over a small data base: figure tables, links, style sheets,
// note marks and the printed tree.

#include <gtest/gtest.h>

#include <string>

#include <boost/regex.hpp>

#include "data/KezDbFile.h"
#include "html/article/ArticleHtml.h"
#include "platform/browser/Serializer.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez {
namespace {

using namespace sample;

// Counts the places where the text occurs. The search resumes one character after each hit, so
// overlapping occurrences count separately: "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Writes an image record whose figure has the given number of pieces, each an 8 by 1 bitmap of its
// own. The bitmaps are added first because the image block takes their references. The rows value
// goes to the image block and sets how the pieces are laid out: six pieces with rows 2 come out as
// two rows of three.
BlockRef figure(AdbWriter& w, int pieces, std::uint8_t rows, const std::string& caption)
{
    std::vector<BlockRef> blocks;
    for (int i = 0; i < pieces; ++i)
        blocks.push_back(addBitmap(w, {0, 0, 8, 1, 200, rawBitmapRows({"########"}, 8)}));
    return addImageRecord(w, addImageBlock(w, {"Figure", 0, {}, rows, blocks, caption}));
}

// Root "Brakes" (table of contents) holding the article under test, a target article and a
// table of contents "Inner" holding "Deepest" holding a second article.
class ArticleHtmlTest : public ::testing::Test {
protected:
    // Builds the data base file and reads it back through KezDbFile. References have to exist
    // before they are used, so the figures and the target come before the lists that name them,
    // the article that links to those lists comes after, and the root record is written last.
    void SetUp() override
    {
        AdbWriter w("2.3");
        BlockRef one = figure(w, 1, 1, "Fig. 1: <rotor> & pads");
        BlockRef six = figure(w, 6, 2, "Fig. 2: six");
        // Reserved now and filled by w.set below: the path to the target starts at the root, while
        // the root's own record needs the child list that is known only at the end.
        BlockRef root = w.reserve(1);
        BlockRef target = addArticle(w, std::string("<html><body><p>Target</p></body></html>"),
                                     true);
        BlockRef links = w.childListForAll({w.nodePath({root, target})});
        // An empty child list gives a link with no target, the counterpart to the list above.
        BlockRef nowhere = w.childListForAll({});
        ArticleText html;
        html.text("<html><head><title>T</title><link href=\"br:style_sheet=brakes\"></head>"
                  "<body><p>A ");
        // The first figure is placed twice and the second once. That makes three placeholders for
        // two distinct records, with 1 + 1 + 6 = 8 pieces to show.
        html.htmlFigure(one);
        html.text("B ");
        html.htmlFigure(one);
        html.htmlFigure(six);
        html.text("</p><p>see ");
        html.htmlMetalink(links, "the target");
        html.text(" and ");
        html.htmlMetalink(nowhere, "no target");
        html.text(" ");
        html.htmlHyperlink(links);
        html.htmlHyperlink(nowhere);
        html.text("<br:para=3/>end</p></body></html>");
        BlockRef article = addArticle(w, html.data(), true, 2);
        BlockRef second = addArticle(w, std::string("<html><body><p>Second</p></body></html>"),
                                     true);
        BlockRef deepest = addToc(w, "Deepest", w.childListForAll({second}));
        BlockRef inner = addToc(w, "Inner", w.childListForAll({deepest}));
        // The order of this list is what the fixture relies on below: the first child is the
        // article, then come the target and the table of contents "Inner".
        w.set(root, tocRecord(w.nextId(), "Brakes",
                              w.childListForAll({article, target, inner})));
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service"}});
        header.roots = {{0, root}};
        w.setHeader(header);
        dir_.write("a.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("a.adb"));
        db_->setCarId(1);
        root_ = db_->rootNode(0);
        article_ = root_.firstChild();
        target_ = article_.sibling(0);
        inner_ = target_.sibling(0);
        oneOffset_ = std::to_string(w.offsetOf(one));
    }

    // Members are destroyed in reverse order, so the nodes go before the data base, and the data
    // base before the directory that holds its file. Keep this order when adding members.
    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    DbNode root_, article_, target_, inner_;
    std::string oneOffset_;
};

TEST_F(ArticleHtmlTest, FigurePlaceholdersBecomeButtonTables)
{
    std::string html = article_.text();
    ArticleImageMap map;
    // The result counts buttons, not placeholders: 1 + 1 + 6 = 8. The map has 2 entries because
    // both uses of the first figure share one. The 432 passed in is the id of the button to show
    // as pressed.
    EXPECT_EQ(buildImageTables(html, article_, 432, map), 8);
    EXPECT_EQ(map.size(), 2u);
    // One figure twice: two tables with consecutive ids; the caption escaped.
    EXPECT_NE(html.find(".image.offset%piece=0%ID=430\""), std::string::npos) << html;
    EXPECT_NE(html.find(".image.offset%piece=0%ID=431\""), std::string::npos);
    EXPECT_EQ(count(html, "<b>Fig. 1: &lt;rotor&gt; &amp; pads</b>"), 2u);
    // Six pieces in two rows: a heading cell, two rows of three, pieces 0 to 5 as ids 432-437.
    EXPECT_NE(html.find("<thead><tr><td><b>Fig. 2: six</b></td></tr></thead><tbody><tr><td>"),
              std::string::npos);
    // The two tables of the first figure took ids 430 and 431, so piece 0 of the second figure
    // starts at 432 and piece 5 ends at 437. The closing quote in the pattern keeps a longer
    // number from matching.
    for (int piece = 0; piece < 6; ++piece)
        EXPECT_NE(html.find(".image.offset%piece=" + std::to_string(piece) +
                            "%ID=" + std::to_string(432 + piece) + "\""),
                  std::string::npos);
    // Just one button may carry the pressed picture, and the next check ties it to id 432, the id
    // handed to buildImageTables.
    EXPECT_EQ(count(html, "image_btn_dn.gif"), 1u);
    EXPECT_NE(html.find("%ID=432\"><img border=\"0\" src=\"file://" + imageButtonPicture(true)),
              std::string::npos);
    EXPECT_EQ(count(html, "</a><br>"), 2u);  // the rows of the six
    EXPECT_EQ(html.find("br:image_pushbutton"), std::string::npos);
}

TEST_F(ArticleHtmlTest, PlaceholdersInCapitalsAndWithoutAnImage)
{
    // An offset that holds no image record is dropped, written in capitals or not.
    std::string html = "x<A HREF=\"br:" + oneOffset_ +
                       ".IMAGE.OFFSET\"><IMG SRC=\"br:IMAGE_PUSHBUTTON\"></A>y"
                       "<a href=\"br:4.image.offset\"><img src=\"br:image_pushbutton\"></a>z";
    ArticleImageMap map;
    // Two placeholders go in and one button comes out. The link to offset 4 disappears together
    // with its picture, so the "y" and "z" around it end up side by side after the table, and the
    // capitals of the first link are rewritten in lower case.
    EXPECT_EQ(buildImageTables(html, article_, -1, map), 1);
    EXPECT_NE(html.find("x<table cellspacing=\"10\"><tr><td><a href=\"br:" + oneOffset_ +
                        ".image.offset%piece=0%ID=430\""),
              std::string::npos);
    EXPECT_NE(html.find("</table><br>yz"), std::string::npos) << html;
    std::string none = "<p>no figures</p>";
    // Text without placeholders gives 0 and must come back unchanged, since the function edits the
    // string in place.
    EXPECT_EQ(buildImageTables(none, article_, -1, map), 0);
    EXPECT_EQ(none, "<p>no figures</p>");
}

TEST_F(ArticleHtmlTest, LinksWithAndWithoutTargets)
{
    std::string html = article_.text();
    // Both rewrites edit the same string, one link kind each. The article holds two links of
    // either kind, one with a target and one without, so exactly one anchor of each kind may
    // remain.
    rewriteHyperlinks(html, article_);
    rewriteMetalinks(html, article_);
    // The heading is put into HTML, so the expected text is escaped in the same way.
    const std::string heading = platform::browser::escapeText(target_.heading());
    EXPECT_NE(html.find(".hyper.offset\">SEE: " + heading + "</a>"), std::string::npos) << html;
    EXPECT_EQ(count(html, ".hyper.offset"), 1u);
    EXPECT_NE(html.find(".meta.offset\">the target</a> and no target "), std::string::npos)
        << html;
    EXPECT_EQ(count(html, ".meta.offset"), 1u);
}

// "Manual" holding the components "Brakes" (with the article) and "Engine". A hyperlink shows
// its target whichever part of the article's path the target's path shares, the component the
// article stands in too; a metalink only a target whose path shares a beginning with it. A list
// without a path for the vehicle leads nowhere: the hyperlink goes, the metalink keeps its text.
TEST(ArticleHtmlLinkKinds, EachKindOfTargetAsTheRewritesAndTheWindowSeeIt)
{
    using namespace sample;
    AdbWriter w("2.3");
    BlockRef root = w.reserve(1);
    // Reserved because of a cycle: the path in the first list names "Brakes", the article names
    // the list, and the record of "Brakes" names the article. The record is set once the article
    // exists.
    BlockRef brakes = w.reserve(0);
    BlockRef engine = addComponent(w, {"Engine"});
    const BlockRef lists[] = {
        w.childListForAll({w.nodePath({root, brakes})}),  // the article's own component
        w.childListForAll({w.nodePath({root, engine})}),  // another component
        w.childListForAll({}),                            // none for the vehicle
    };
    ArticleText html;
    html.text("<html><body>");
    // Each list gives one bracketed group, hyperlink before the bar and metalink after it. One
    // string can then check both kinds at once; with no target the group shrinks to "[|text]".
    for (BlockRef list : lists)
        html.text("[").htmlHyperlink(list).text("|").htmlMetalink(list, "text").text("]");
    html.text("</body></html>");
    BlockRef article = addArticle(w, html.data(), true);
    w.set(brakes, componentRecord(w, w.nextId(), {"Brakes", w.childListForAll({article})}));
    w.set(root, tocRecord(w.nextId(), "Manual", w.childListForAll({brakes, engine})));
    AdbHeader header;
    header.itTable = w.itTable({{10, 0, 0, "Service"}});
    header.roots = {{0, root}};
    w.setHeader(header);
    test::TempDir dir;
    dir.write("links.adb", w.bytes());
    KezDbFile db(dir.file("links.adb"));
    db.setCarId(1);
    DbNode manual = db.rootNode(0);
    DbNode brakesNode = manual.firstChild();
    DbNode engineNode = brakesNode.sibling(0);
    DbNode articleNode = brakesNode.firstChild();

    std::string text = articleNode.text();
    rewriteHyperlinks(text, articleNode);
    rewriteMetalinks(text, articleNode);
    // The links as they read without their offsets.
    text = boost::regex_replace(text, boost::regex(R"(br:\d+\.)"), "br:.");
    // The expected hyperlink once its offset has been cut out, so the cases need not know where
    // the writer put each list.
    auto hyperlink = [&](const DbNode& target) {
        return "<a href=\"br:.hyper.offset\">SEE: " +
               platform::browser::escapeText(target.heading()) + "</a>";
    };
    const struct {
        const char* what;
        BlockRef list;
        DbNode hyperlinkTarget;  // empty: none
        std::string shown;
    } cases[] = {
        {"own component", lists[0], brakesNode, "[" + hyperlink(brakesNode) + "|text]"},
        {"other component", lists[1], engineNode,
         "[" + hyperlink(engineNode) + "|<a href=\"br:.meta.offset\">text</a>]"},
        {"none", lists[2], DbNode(), "[|text]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        // Asks for the target directly, by the offset of the list, and it has to agree with the
        // rewritten text: empty just where the hyperlink vanished, otherwise the node whose
        // heading was shown.
        const DbNode target = linkTarget(articleNode, w.offsetOf(c.list), LinkKind::Hyperlink);
        EXPECT_EQ(target.empty(), c.hyperlinkTarget.empty());
        if (!target.empty()) {
            EXPECT_EQ(target.id(), c.hyperlinkTarget.id());
        }
    }
}

// A name with a slash or backslash, or the name "..", leaves the link tag in place with an empty
// address. A dot inside a name is accepted, as in "a.b", and the prefix is recognised in capitals
// too.
TEST(ArticleHtmlStyleSheets, OnlyPlainNamesReachThePictureFolder)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {R"(<link href="br:style_sheet=brakes">)",
         "<link href=\"file://" + styleSheetPath("brakes") + "\">"},
        {R"(<link href="BR:STYLE_SHEET=a.b">)", "<link href=\"file://" + styleSheetPath("a.b") + "\">"},
        {R"(<link href="br:style_sheet=../../etc/passwd">)", R"(<link href="">)"},
        {R"(<link href="br:style_sheet=/etc/x">)", R"(<link href="">)"},
        {R"(<link href="br:style_sheet=..">)", R"(<link href="">)"},
        {R"(<link href="br:style_sheet=a\b">)", R"(<link href="">)"},
        {"<p>nothing</p>", "<p>nothing</p>"},
    };
    for (const auto& c : cases) {
        std::string html = c.in;
        rewriteStyleSheets(html);
        EXPECT_EQ(html, c.out) << c.in;
    }
}

TEST(ArticleHtmlMarks, NotesAndPlacingMarks)
{
    // Keys -1 and -2 stand for the marks at the start of the body, positive keys for the paragraph
    // numbers in the text. Paragraph 6 is left out on purpose, to cover a paragraph without a
    // note.
    ArticleAnnotationMap notes{{-2, 0}, {-1, 0}, {5, 0}};
    auto mark = [](int key, const std::string& picture) {
        return "<a href=\"br:show_anno(" + std::to_string(key) + ")\"><img src=\"file://" +
               picture + "\" border=\"0\"></a>";
    };
    const std::string anno = annotationPicture(true, false);
    // Without placing, the marks for -1 and -2 share one line ahead of the text. With placing,
    // every mark is followed by a second link with the same key, and -1 and -2 get a line each.
    // The picture of that second link depends on whether the key already has a note, and paragraph
    // 6 switches to the bold picture.
    const struct {
        const ArticleAnnotationMap* notes;
        bool placing;
        std::string expected;
    } cases[] = {
        {&notes, false,
         "<p>x<BODY>" + mark(-1, anno) + mark(-2, anno) + "<br>a" +
             mark(5, anno) + "b" + mark(6, annotationPicture(false, false)) + "</body>"},
        {&notes, true,
         "<p>x<BODY>" + mark(-1, anno) + mark(-1, placingPicture(true)) + "<br>" +
             mark(-2, anno) + mark(-2, placingPicture(true)) + "<br><br>a" + mark(5, anno) +
             mark(5, placingPicture(true)) + "b" + mark(6, annotationPicture(false, true)) +
             mark(6, placingPicture(false)) + "</body>"},
    };
    for (const auto& c : cases) {
        std::string html = "<p>x<BODY>a<br:para=5/>b<BR:PARA=6/></body>";
        addAnnotationButtons(html, *c.notes, c.placing);
        EXPECT_EQ(html, c.expected);
    }
    EXPECT_NE(annotationPicture(false, true).find("no_anno_bold.gif"), std::string::npos);
    EXPECT_NE(placingPicture(false).find("click_to_add.gif"), std::string::npos);
}

TEST_F(ArticleHtmlTest, TreeHtmlHasOneHeadingPerLevelAndEveryBody)
{
    ArticleImageMap map;
    std::string tree = articleTreeHtml(root_, map);
    const std::string h1 = "<h1>" + platform::browser::escapeText(root_.heading()) + "</h1><br>";
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix: the tree opens with the head of its first article.
    ASSERT_EQ(tree.rfind("<html><head><title>T</title>", 0), 0u) << tree;
    EXPECT_NE(tree.find(h1), std::string::npos) << tree;
    EXPECT_NE(tree.find("<h2>"), std::string::npos);
    EXPECT_NE(tree.find("<h3>"), std::string::npos);
    // Articles directly under the root print before the first deeper heading. The levels are
    // "Brakes" as h1, "Inner" as h2 and "Deepest" as h3, with the second article below the last.
    EXPECT_LT(tree.find("<p>Target</p>"), tree.find("<h2>"));
    EXPECT_LT(tree.find("<h3>"), tree.find("<p>Second</p>"));
    // The articles each bring a body tag of their own, but the joined page may have just one.
    EXPECT_EQ(count(tree, "<body>"), 1u);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_NE(tree.find("</body></html>"), std::string::npos);
    EXPECT_EQ(tree.find("image_btn_dn.gif"), std::string::npos);
    // A single article: its own head, body and tail, no heading.
    ArticleImageMap single;
    EXPECT_EQ(articleTreeHtml(target_, single), "<html><body><p>Target</p></body></html>");
}


// A damaged data base may chain its nodes far deeper than any real one; printing the tree walks
// it without running out of stack.
TEST(ArticleTreeHtml, ADeepChainOfNodesIsWalkedWithoutRecursion)
{
    using namespace sample;
    constexpr int kDepth = 20'000;  // beyond any thread's stack for a recursive walk
    AdbWriter w("2.3");
    BlockRef below = addArticle(w, std::string("<html><body><p>At the bottom</p></body></html>"),
                                true);
    // The chain grows from the bottom up: each pass wraps the previous node in a new table of
    // contents, so after the loop "below" is the topmost node and serves as the root.
    for (int level = 0; level < kDepth; ++level)
        below = addToc(w, "Level", w.childListForAll({below}));
    AdbHeader header;
    header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
    header.roots = {{0, below}};
    w.setHeader(header);
    test::TempDir dir;
    dir.write("deep.adb", w.bytes());
    KezDbFile db(dir.file("deep.adb"));
    db.setCarId(1);
    ArticleImageMap images;
    std::string html = articleTreeHtml(db.rootNode(0), images);
    // The only article sits under all 20,000 levels, so finding its text shows that the walk
    // reached the end of the chain.
    EXPECT_NE(html.find("At the bottom"), std::string::npos);
}

}  // namespace
}  // namespace kez
