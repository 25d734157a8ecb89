/*
 * Checks how XML text and files become a tree of nodes, and which input is refused. The tests of
 * good input load a string, then read the tree through a printed listing, tag searches or single
 * nodes. The test of bad input runs a table of texts and compares the error code and, where one is
 * given, the line. The last test reads real files through a drive letter defined for a temporary
 * folder, and takes the drive away again at the end.
 */
#include <gtest/gtest.h>

#include "platform/os/Paths.h"
#include "platform/xml/XmlDocument.h"
#include "tests/support/TempDir.h"

namespace {

using platform::xml::Document;
using platform::xml::Node;
using platform::xml::NodeType;
using Code = platform::xml::ParseError::Code;

// Every node below `node` as "type:name=value" lines, in document order.
void describe(const Node& node, int depth, std::string& out)
{
    // The node passed in is not printed itself, so a listing of the document starts with its
    // children at depth 0.
    for (const Node& child : node.children()) {
        out += std::string(2 * depth, ' ') + std::to_string(static_cast<int>(child.type())) + ":" +
               child.name();
        for (const auto& [name, value] : child.attributes())
            out += " " + name + "=" + value;
        // An element's value is empty here, so its text shows up as a child line of its own and
        // not behind the element.
        if (!child.value().empty())
            out += " '" + child.value() + "'";
        out += "\n";
        describe(child, depth + 1, out);
    }
}

TEST(XmlDocumentTest, NodesAttributesAndTextsInDocumentOrder)
{
    Document doc;
    ASSERT_TRUE(doc.loadXml("<?xml version='1.0' encoding='ISO-8859-1'?>\n"
                            "<!DOCTYPE LIST [<!ELEMENT LIST ANY>]>"
                            "<LIST a='1 &amp; 2' b=\"&#65;\"><!--note-->"
                            "<DISC Name='D&#xE9;'/>x&lt;y<![CDATA[<raw>]]><?run now?>"
                            "<p:DISC xmlns:p='urn:p' p:k='v'>t</p:DISC></LIST>"));
    std::string tree;
    describe(doc.node(), 0, tree);
    // The leading numbers are the node types: 10 doctype, 1 element, 8 comment, 3 text, 4 CDATA, 7
    // processing instruction. The XML declaration gives no node, and xmlns:p is not listed among
    // the attributes of p:DISC. The reference &#xE9; comes out as the two UTF-8 bytes C3 A9,
    // although the text declares ISO-8859-1.
    EXPECT_EQ(tree,
              "10:LIST\n"
              "1:LIST a=1 & 2 b=A\n"
              "  8:#comment 'note'\n"
              "  1:DISC Name=D\xC3\xA9\n"
              "  3:#text 'x<y'\n"
              "  4:#cdata-section '<raw>'\n"
              "  7:run 'now'\n"
              "  1:p:DISC p:k=v\n"
              "    3:#text 't'\n");
    Node list = doc.documentElement();
    // The text joins the character data and CDATA of all descendants: "x<y", "<raw>" and the "t"
    // inside p:DISC. The comment and the processing instruction add nothing.
    EXPECT_EQ(list.text(), "x<y<raw>t");
    EXPECT_EQ(list.attribute("a"), "1 & 2");
    EXPECT_EQ(list.attribute("A"), std::nullopt) << "attribute names compare exactly";
    // Names are compared with their prefix, so p:DISC does not count as a DISC.
    EXPECT_EQ(list.childElements("DISC").size(), 1u);
    EXPECT_EQ(list.firstChildElement("p:DISC").attribute("p:k"), "v");
    EXPECT_EQ(list.firstChildElement().parent(), list);
    // An empty node answers queries with empty results, so a chain of lookups needs no check at
    // each step.
    EXPECT_FALSE(Node().firstChild());
    EXPECT_EQ(Node().attribute("a"), std::nullopt);
}

TEST(XmlDocumentTest, ElementsByTagNameWalksDescendantsInDocumentOrder)
{
    Document doc;
    ASSERT_TRUE(doc.loadXml("<r><A n='1'><B><A n='2'/></B></A><C><A n='3'/></C><A n='4'/></r>"));
    std::string order;
    for (const Node& a : doc.node().elementsByTagName("A"))
        order += *a.attribute("n");
    EXPECT_EQ(order, "1234");
    Node first = doc.documentElement().firstChildElement("A");
    ASSERT_EQ(first.elementsByTagName("A").size(), 1u) << "only below the node itself";
    // The star matches elements of any name: r, four A, one B and one C make 7. The root counts
    // because the search starts at the document node above it.
    EXPECT_EQ(doc.node().elementsByTagName("*").size(), 7u);
}

TEST(XmlDocumentTest, NodesOutliveTheirDocument)
{
    Node root;
    {
        Document doc;
        ASSERT_TRUE(doc.loadXml("<r k='v'><c/></r>"));
        // The node must keep the tree alive by itself, since the document is destroyed at the end
        // of this block.
        root = doc.documentElement();
    }
    EXPECT_EQ(root.attribute("k"), "v");
    EXPECT_EQ(root.firstChild().name(), "c");
}

TEST(XmlDocumentTest, MalformedAndHostileDocumentsAreRefused)
{
    // Expanded, c would be 10 * 10 * 10 = 1000 characters and the body 3000. The expected code
    // shows that the declarations are what gets refused.
    const std::string laughs = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY a 'aaaaaaaaaa'>"
                               "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                               "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>]><l>&c;&c;&c;</l>";
    std::string deep;
    // Each pass wraps the text once more, which gives 300 nested elements on a single line.
    for (int i = 0; i < 300; ++i)
        deep = "<a>" + deep + "</a>";
    struct Case {
        const char* what;
        std::string text;
        Code code;
        // Zero means that the line is not compared.
        int line;
    } cases[] = {
        {"unclosed element", "<a>\n<b></a>", Code::NotWellFormed, 2},
        {"two roots", "<a/><b/>", Code::NotWellFormed, 1},
        {"empty text", "", Code::NotWellFormed, 0},
        {"text only", "just text", Code::NotWellFormed, 1},
        {"bad attribute", "<a x=1/>", Code::NotWellFormed, 1},
        {"undeclared entity", "<a>&nbsp;</a>", Code::NotWellFormed, 1},
        {"bad encoding", "<?xml version='1.0' encoding='UTF-8'?><a>\xFF\xFE</a>",
         Code::NotWellFormed, 1},
        {"nested entities", laughs, Code::EntityDeclared, 0},
        {"external entity",
         "<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>&x;</a>",
         Code::EntityDeclared, 0},
        {"parameter entity",
         "<!DOCTYPE a [<!ENTITY % p SYSTEM 'http://example.invalid/p'> %p;]><a/>",
         Code::EntityDeclared, 0},
        {"unused entity", "<!DOCTYPE a [<!ENTITY x 'y'>]><a/>", Code::EntityDeclared, 0},
        {"external DTD", "<!DOCTYPE a SYSTEM 'http://example.invalid/a.dtd'><a/>",
         Code::ExternalDtd, 0},
        {"public DTD", "<!DOCTYPE a PUBLIC '-//X//Y' 'a.dtd'><a/>", Code::ExternalDtd, 0},
        {"deeper than the parser allows", deep, Code::NotWellFormed, 1},
    };

    for (const Case& c : cases) {
        Document doc;
        EXPECT_FALSE(doc.loadXml(c.text)) << c.what;
        EXPECT_EQ(doc.parseError().code, c.code) << c.what;
        EXPECT_FALSE(doc.parseError().reason.empty()) << c.what;
        // The reason has to fit on one line, so a line break left in the parser's message would
        // fail here.
        EXPECT_EQ(doc.parseError().reason.find('\n'), std::string::npos) << c.what;
        if (c.line) {
            EXPECT_EQ(doc.parseError().line, c.line) << c.what;
        }
        EXPECT_FALSE(doc.documentElement()) << c.what;
    }
}

TEST(XmlDocumentTest, FilesAreReadThroughTheDriveTableWithinTheSizeLimit)
{
    kez::test::TempDir dir;
    dir.write("disc/LIST.XML", "<r><c/></r>");
    // The drive is defined as X for a folder holding LIST.XML, while the paths below use x: and
    // list.xml, so neither the letter nor the file name depends on case.
    ASSERT_TRUE(platform::Drives::define({'X', dir.file("disc"), DRIVE_CDROM, "DISC", 1}));

    Document doc;
    ASSERT_TRUE(doc.load("x:\\list.xml"));
    EXPECT_EQ(doc.documentElement().name(), "r");

    // The file has 11 bytes, one more than this limit. The same limit holds for text passed to
    // loadXml.
    doc.setMaxBytes(10);
    EXPECT_FALSE(doc.load("x:\\list.xml"));
    EXPECT_EQ(doc.parseError().code, Code::TooLarge);
    EXPECT_FALSE(doc.documentElement()) << "a failed load empties the document";
    EXPECT_FALSE(doc.loadXml("<r><c/></r>"));
    EXPECT_EQ(doc.parseError().code, Code::TooLarge);

    doc.setMaxBytes(Document::kDefaultMaxBytes);
    // A missing file, the root folder of the drive and a missing path outside the drive table all
    // count as files that cannot be opened.
    for (const std::string& path : {std::string("x:\\missing.xml"), std::string("x:\\"),
                                    dir.file("nowhere.xml")}) {
        EXPECT_FALSE(doc.load(path)) << path;
        EXPECT_EQ(doc.parseError().code, Code::CannotOpen) << path;
    }
    platform::Drives::remove('X');
}

}  // namespace
