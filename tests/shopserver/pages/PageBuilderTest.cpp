// Finishing pages and the content of node texts: references turned into links, a link left open
// closed once, cut-short and unreadable references.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "data/DataHost.h"
#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "platform/os/Registry.h"
#include "shopserver/pages/PageBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleNodeText.h"

namespace kez {
namespace {

using test::TempDir;

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(PageBuilderTest, FinishedPagesFillTheVehicleAndDropChainTags)
{
    TempDir install;
    install.write("html/Root_template.html",
                  "<h1><groupName /></h1>\r\n<VehicleString />|<TSB /><TOC /><Image />|<IT />\tx\r\n");
    ASSERT_TRUE(platform::Registry::writeString(kInstallationKey, "Path", install.path()));
    struct Case {
        const char* name;
        const char* vehicle;
        std::string page;
    };
    const Case cases[] = {
        {"Root", "1995 Jeep", "<h1>Title</h1>\nInformation specifically for a 1995 Jeep||"
                              "<IT />&nbsp;&nbsp;&nbsp;&nbsp;x\n"},
        {"Root", "", "<h1>Title</h1>\n<VehicleString />||<IT />&nbsp;&nbsp;&nbsp;&nbsp;x\n"},
        {"", "1995 Jeep", ""},
        {"Missing", "", "Unable to open html template file: " + install.path() +
                            "/html/Missing_template.html"},
    };
    for (const Case& c : cases) {
        PageBuilder builder;
        builder.root().setName(c.name);
        builder.root().addAttribute("GroupName", "Title");
        EXPECT_EQ(builder.finishPage("http://x/", c.vehicle, nullptr), c.page) << c.name;
    }
    platform::Registry::deleteValue(kInstallationKey, "Path");
}

// Tags stay while the page is rendered, so a tag left in one child's text takes a later sibling
// of that name; what is still unfilled when the page is finished (the places of children a group
// does not have, attributes it lacks, the tag the last of a run leaves) stays as the template
// has it, and so do HTML's own empty elements. Texts are escaped, markup is not.
TEST(PageBuilderTest, TemplatesAreFilledAndTagsLeftStay)
{
    TempDir install;
    install.write("html/Root_template.html",
                  "<ul><Item /></ul><Other /><p><Missing /><groupName /></p><br /><HR />"
                  "<dl><Term /></dl>");
    install.write("html/Item_template.html", "<li><Text /><Note /> <Bold /></li><Item />");
    install.write("html/Term_template.html", "<dt><Text /></dt><Definition />");
    install.write("html/Definition_template.html", "<dd><text /></dd><Term />");
    ASSERT_TRUE(platform::Registry::writeString(kInstallationKey, "Path", install.path()));
    PageBuilder builder;
    builder.root().setName("Root");
    builder.root().addAttribute("GroupName", "Brakes & \"Rotors\"");
    for (const char* text : {"one", "R&R <front>"}) {
        PageGroup item("Item");
        item.addAttribute("Text", text);
        item.addMarkup("Bold", "<b>b</b>");
        builder.root().appendChild(std::move(item));
    }
    for (const char* text : {"a", "1", "b", "2"}) {
        PageGroup group(std::isdigit(static_cast<unsigned char>(text[0])) ? "Definition" : "Term");
        group.addAttribute("Text", text);
        group.setText(text);
        builder.root().appendChild(std::move(group));
    }
    EXPECT_EQ(builder.finishPage("http://x/", "", nullptr),
              "<ul><li>one<Note /> <b>b</b></li><li>R&amp;R &lt;front&gt;<Note /> <b>b</b></li>"
              "<Item />\n\n</ul><Other /><p><Missing />Brakes &amp; &quot;Rotors&quot;</p>"
              "<br /><HR /><dl><dt>a</dt><dd>1</dd><dt>b</dt><dd>2</dd><Term />\n\n\n\n</dl>\n");
    platform::Registry::deleteValue(kInstallationKey, "Path");
}

class NodeContentTest : public ::testing::Test {
protected:
    // The HTML of the article with the text, its links under "http://x/".
    std::string contentOf(const std::string& text, const std::string& contents = "Contents")
    {
        built_ = sample::nodeTextDataBase(text, contents);
        dir_.write("one.adb", built_.bytes);
        KezDbFile db(dir_.file("one.adb"));
        PageBuilder builder;
        builder.finishPage("http://x/", "", &db);
        return builder.nodeContent(built_.article);
    }
    std::string anchor() const
    {
        return "<A HREF=\"http://x/.DbNode." + std::to_string(built_.target) + "\">";
    }

    TempDir dir_;
    sample::NodeTextDataBase built_;
};

TEST_F(NodeContentTest, LinksOpenUntilAClosingReference)
{
    const std::string close = "\x9B" "0<";
    std::string html = contentOf("before \x9B@LINKS@<inside" + close + " after" + close + " end");
    EXPECT_NE(html.find(anchor() + "inside</a> after"), std::string::npos) << html;
    EXPECT_EQ(countOf(html, "</a>"), 1u) << html;

    // A "See:" link is whole at once: a closing reference after it closes nothing.
    html = contentOf("see \x9B@LINKS@>" + close + " end");
    EXPECT_NE(html.find(anchor() + "See: "), std::string::npos) << html;
    EXPECT_EQ(countOf(html, "</a>"), 1u) << html;

    // A link left open ends where the next begins, and at the end of the text: links never
    // nest and none stays open.
    html = contentOf("a \x9B@LINKS@<one \x9B@LINKS@>two \x9B@LINKS@<three");
    EXPECT_EQ(countOf(html, "<A HREF="), 3u) << html;
    EXPECT_EQ(countOf(html, "</a>"), 3u) << html;
    EXPECT_NE(html.find("one </a>" + anchor()), std::string::npos) << html;

    // A table named as a figure inside an open link is a link of its own: the open one ends
    // first.
    html = contentOf("a \x9B@LINKS@<one \x9B@TABLE@@ two");
    const std::string table = "<A HREF=\"http://x/.DbNode." + std::to_string(built_.table) + "\">";
    EXPECT_NE(html.find(anchor() + "one </a>" + table + "Table</a> two"), std::string::npos)
        << html;
    EXPECT_EQ(countOf(html, "<A HREF="), 2u) << html;
    EXPECT_EQ(countOf(html, "</a>"), 2u) << html;
}

// A "See:" link's label is the target's path as text: the converter escapes it, once, and a
// name that reads like a link stays text.
TEST_F(NodeContentTest, SeeLabelsAreEscapedOnce)
{
    const struct {
        const char* contents;
        const char* label;
    } cases[] = {
        {"Service & Repair", "See: Service &amp; Repair/"},
        {"A <B> 5% C", "See: A &lt;B&gt; 5&#37; C/"},
        {"<A HREF=\"http://elsewhere/\">", "See: &lt;A HREF=\"http://elsewhere/\"&gt;/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        const std::string html = contentOf("see \x9B@LINKS@> end", c.contents);
        EXPECT_NE(html.find(anchor() + c.label), std::string::npos) << html;
        EXPECT_EQ(html.find("&amp;amp;"), std::string::npos) << html;
        EXPECT_EQ(countOf(html, "<A HREF="), 1u) << html;
    }
}

// A group that shows a node reads it whether or not its template has the place for it: a node
// that cannot be read fails the page.
TEST_F(NodeContentTest, ANodeShownIsReadWhateverItsTemplateHolds)
{
    contentOf("text");
    KezDbFile db(dir_.file("one.adb"));
    dir_.write("html/Node_template.html", "[node]");
    ASSERT_TRUE(platform::Registry::writeString(kInstallationKey, "Path", dir_.path()));
    for (std::int32_t offset : {built_.article, 7}) {
        PageBuilder builder;
        builder.root().setName("Node");
        builder.root().addAttribute("DisplayNode", "TRUE");
        builder.root().addAttribute("DbNode", offset);
        if (offset == built_.article)
            EXPECT_EQ(builder.finishPage("http://x/", "", &db), "[node]\n");
        else
            EXPECT_THROW(builder.finishPage("http://x/", "", &db), KezDbException);
    }
    platform::Registry::deleteValue(kInstallationKey, "Path");
}

TEST_F(NodeContentTest, ReferencesTheDataBaseCannotAnswer)
{
    const std::int32_t links = sample::nodeTextDataBase("").links;
    const std::string unreadable = "Error reading link information";
    struct Case {
        std::string text;
        std::string holds;
    };
    const Case cases[] = {
        // A blank ends the number: the first run names the link list.
        {"a \x9B" + std::to_string(links) + " 99<b", "<A HREF="},
        {"a \x9B" "7<b", unreadable},
        {"a \x9B" "2147483647>b", unreadable},
        {"a \x9B" "99999999999999999999>b", unreadable},
        // A figure that names no image node.
        {"a \x9B" + std::to_string(links) + "@b", unreadable},
        // Cut short by the end of the text: passed on, no link.
        {"tail \x9B" "12", "tail"},
        {"tail \x9B", "tail"},
    };
    for (const Case& c : cases) {
        std::string html = contentOf(c.text);
        EXPECT_NE(html.find(c.holds), std::string::npos) << c.text << "\n" << html;
    }
}

}  // namespace
}  // namespace kez
