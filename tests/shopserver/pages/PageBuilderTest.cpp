// Finishing pages and the content of node texts: references turned into links, a link left open
// closed once, cut-short and unreadable references.

#include <gtest/gtest.h>

#include <string>

#include "data/DataHost.h"
#include "data/KezDbFile.h"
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
                  "<h1><groupName /></h1>\r\n<VehicleString />|<TSB /><TOC /><Image />|\tx\r\n");
    ASSERT_TRUE(platform::Registry::writeString(kInstallationKey, "Path", install.path()));
    struct Case {
        const char* name;
        const char* vehicle;
        std::string page;
    };
    const Case cases[] = {
        {"Root", "1995 Jeep", "<h1>Title</h1>\nInformation specifically for a 1995 Jeep||"
                              "&nbsp;&nbsp;&nbsp;&nbsp;x\n"},
        {"Root", "", "<h1>Title</h1>\n||&nbsp;&nbsp;&nbsp;&nbsp;x\n"},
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

// No template tag reaches a page: the places of children the group does not have, attributes it
// lacks and the tag the last of a run of siblings leaves all render as nothing; HTML's own
// empty elements stay.
TEST(PageBuilderTest, TagsNothingFillsRenderAsNothing)
{
    TempDir install;
    install.write("html/Root_template.html",
                  "<ul><Item /></ul><Other /><p><Missing /><groupName /></p><br /><HR />");
    install.write("html/Item_template.html", "<li><Text /><Note /></li><Item />");
    ASSERT_TRUE(platform::Registry::writeString(kInstallationKey, "Path", install.path()));
    PageBuilder builder;
    builder.root().setName("Root");
    builder.root().addAttribute("GroupName", "Title");
    for (const char* text : {"one", "two", "three"}) {
        PageGroup item("Item");
        item.addAttribute("Text", text);
        builder.root().appendChild(std::move(item));
    }
    EXPECT_EQ(builder.finishPage("http://x/", "", nullptr),
              "<ul><li>one</li><li>two</li><li>three</li>\n\n\n</ul><p>Title</p><br /><HR />\n");
    platform::Registry::deleteValue(kInstallationKey, "Path");
}

class NodeContentTest : public ::testing::Test {
protected:
    // The HTML of the article with the text, its links under "http://x/".
    std::string contentOf(const std::string& text)
    {
        built_ = sample::nodeTextDataBase(text);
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
