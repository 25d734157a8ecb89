// The document tree: parsing pages as they come (sloppy markup, the system's own pages), writing
// them back as written, the element operations pages use, and the bounds for hostile pages.

#include <gtest/gtest.h>

#include "platform/browser/HtmlParser.h"
#include "platform/browser/Serializer.h"

namespace platform::browser {
namespace {

// Each test hands markup to parseDocument and checks the tree from outside: by writing it back
// with documentHtml, innerHtml or outerHtml, by looking elements up, or by reading the list of
// changes the document kept. Tests that need their own limits call parseDocument themselves, the
// others go through the short form here. Elements are handed about as plain references into the
// tree, so the document pointer has to stay in scope for as long as they are used.
std::shared_ptr<Document> parse(std::string_view html)
{
    return parseDocument(html);
}

// A missing id throws instead of handing back null, so the test stops there with the id in its
// message and the callers can use the reference unchecked.
Element& byId(const Document& doc, std::string_view id)
{
    Element* e = doc.getElementById(id);
    if (!e)
        throw std::runtime_error("no element " + std::string(id));
    return *e;
}

// A page written back unchanged is the page as it was written: tags, attribute quoting and
// case, entities, comments, end tags left out where HTML allows it.
TEST(DomSerialise, UnchangedPagesComeBackAsWritten)
{
    // The samples mix what a tidy writer would lose: unquoted, single-quoted and double-quoted
    // values, upper and mixed case names, left-out end tags, blanks in pre, and a bare < inside a
    // script.
    const char* pages[] = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n"
        "<HTML><HEAD><TITLE>Disc Brakes</TITLE></HEAD>\n<BODY BGCOLOR=#FFFFFF>\n"
        "<H1>Disc Brakes</H1><P>Remove the <B>caliper</B>&nbsp;bolts.<P>Second &amp; last.\n"
        "</BODY></HTML>",
        "<table border=1 cellpadding='2' CellSpacing=\"0\"><tr><td>A<td>B<tr><td>C<td>D</table>",
        "<ul><li>one<li>two</ul><!-- a comment --><p align=center>x &lt; y</p>",
        "<a href=\"br:123.image.offset%piece=0%ID=430\"><img src=\"pic.gif\" width=20 height=10 "
        "border=0></a>",
        "<select name=s><option value=1 selected>One<option value=2>Two</select>"
        "<input type=checkbox id=c12 checked><input type=text id=t12 value=\"1\" size=4>",
        "<pre>  two  blanks\n\tand a tab</pre><script>if (a < b) x();</script>",
    };
    // The temporary pointer from parse lives to the end of the whole expression, so the document
    // is still there while documentHtml reads it.
    for (const char* page : pages)
        EXPECT_EQ(documentHtml(*parse(page)), page) << page;
}

TEST(DomSerialise, ChangedAttributesAreWrittenPlainOthersStayAsWritten)
{
    auto doc = parse("<table id=T1 border=1 CELLPADDING='2'><tr><td>x</td></tr></table>");
    Element& table = byId(*doc, "T1");
    table.setAttribute("border", "0");
    // With ExactCase the new name keeps its capitals. It goes after the attributes already there,
    // whereas border above is rewritten in its old place.
    table.setAttribute("InlinedForPrint", "true", NameMatch::ExactCase);
    EXPECT_EQ(outerHtml(table),
              "<table id=T1 border=\"0\" CELLPADDING='2' InlinedForPrint=\"true\"><tr><td>x"
              "</td></tr></table>");
    // The lower-case name removes CELLPADDING, because matching disregards case unless ExactCase
    // is passed.
    table.removeAttribute("cellpadding");
    // 47 is the length of the expected start tag, up to and including its closing bracket.
    EXPECT_EQ(outerHtml(table).substr(0, 47),
              "<table id=T1 border=\"0\" InlinedForPrint=\"true\">");
}

// innerHTML of what the Parts read and write: anchors and table cells.
TEST(DomSerialise, InnerHtmlGetAndSet)
{
    auto doc = parse("<table><tr><td id=cell><a id=a1 href=\"br:show_anno(3)\"><IMG SRC=mark.gif>"
                     "</a> Title &amp; more</td></tr></table>");
    Element& cell = byId(*doc, "cell");
    EXPECT_EQ(innerHtml(cell),
              "<a id=a1 href=\"br:show_anno(3)\"><IMG SRC=mark.gif></a> Title &amp; more");
    EXPECT_EQ(innerHtml(byId(*doc, "a1")), "<IMG SRC=mark.gif>");

    // Setting empty content takes out the picture but leaves the anchor itself, with its
    // attributes as written.
    setInnerHtml(byId(*doc, "a1"), "");
    EXPECT_EQ(innerHtml(cell), "<a id=a1 href=\"br:show_anno(3)\"></a> Title &amp; more");

    setInnerHtml(cell, "<img border=\"0\" src=\"/tmp/f1.gif\" width=\"325\" height=\"850\"><br>"
                       "<img src=x.gif>");
    EXPECT_EQ(innerHtml(cell), "<img border=\"0\" src=\"/tmp/f1.gif\" width=\"325\" "
                               "height=\"850\"><br><img src=x.gif>");
    // Stops the test before children()[0] is read from a list that may be empty. The three are the
    // picture, the line break and the second picture.
    ASSERT_EQ(cell.children().size(), 3u);
    EXPECT_EQ(static_cast<Element&>(*cell.children()[0]).attribute("width"), "325");
    // The anchor was among the replaced content, so its id must no longer lead to it.
    EXPECT_EQ(doc->getElementById("a1"), nullptr);
}

TEST(DomSerialise, FragmentsParseInTheirContext)
{
    auto doc = parse("<table><tbody id=body><tr><td>x</td></tr></tbody></table><p id=p></p>");
    // Rows mean something only inside a table: parsed as though in a body, the tr and td tags
    // would be dropped and just the text left.
    setInnerHtml(byId(*doc, "body"), "<tr><td>a</td><td>b</td></tr>");
    Element& body = byId(*doc, "body");
    ASSERT_EQ(body.children().size(), 1u);
    EXPECT_EQ(static_cast<Element&>(*body.children()[0]).tagName(), "tr");
    EXPECT_EQ(body.children()[0]->children().size(), 2u);

    // HTML does not let the end tag of b be left out, so the unclosed one is written back with its
    // end.
    setInnerHtml(byId(*doc, "p"), "text <b>bold");
    EXPECT_EQ(innerHtml(byId(*doc, "p")), "text <b>bold</b>");
}

TEST(DomSerialise, CreatedNodesAreEscaped)
{
    auto doc = parse("<p id=p></p>");
    Element& p = byId(*doc, "p");
    // The name is given as A and written as a: a made element has no source spelling to keep.
    auto a = makeElement("A");
    // In an attribute value both & and the double quote are escaped, since the value is written
    // between double quotes; in text it is < and &.
    a->setAttribute("href", "x.htm?a=1&b=\"2\"");
    a->appendChild(makeText("1 < 2 & 3"));
    p.appendChild(a);
    EXPECT_EQ(innerHtml(p), "<a href=\"x.htm?a=1&amp;b=&quot;2&quot;\">1 &lt; 2 &amp; 3</a>");
}

TEST(DomAttributes, NamesMatchWithoutCaseUnlessExactIsAsked)
{
    auto doc = parse("<a id=x HREF=page.htm OldHtml=\"&lt;b&gt;\">t</a>");
    Element& a = byId(*doc, "x");
    EXPECT_EQ(a.attribute("href"), "page.htm");
    EXPECT_EQ(a.attribute("HREF", NameMatch::ExactCase), "page.htm");
    EXPECT_EQ(a.attribute("href", NameMatch::ExactCase), std::nullopt);
    // Values are held decoded, so the entities in the markup read back as plain brackets.
    EXPECT_EQ(a.attribute("OldHtml", NameMatch::ExactCase), "<b>");

    a.setAttribute("hiddenforprint", "false", NameMatch::ExactCase);
    // Under ExactCase this is a second attribute beside hiddenforprint, not a new value for it.
    a.setAttribute("HiddenForPrint", "true", NameMatch::ExactCase);
    EXPECT_EQ(a.attribute("HiddenForPrint", NameMatch::ExactCase), "true");
    EXPECT_EQ(a.attribute("hiddenforprint", NameMatch::ExactCase), "false");
    a.setAttribute("HIDDENFORPRINT", "x");  // without regard to case: the first one found
    EXPECT_EQ(a.attribute("hiddenforprint", NameMatch::ExactCase), "x");
}

TEST(DomQueries, ElementsByIdAllAndTitle)
{
    auto doc = parse("<title>  Brake\n pads </title><body><div id=a><p id=b>x</p></div>"
                     "<p id=b>second</p><span ID=C></span>");
    // Runs of white space in the title, line ends included, become one blank, and those at its
    // ends go.
    EXPECT_EQ(doc->title(), "Brake pads");
    // Two elements carry the id b; the first in document order is found.
    EXPECT_EQ(byId(*doc, "b").textContent(), "x");
    // Ids themselves are matched by case, though the attribute's name may be written ID, as on the
    // span.
    EXPECT_EQ(doc->getElementById("B"), nullptr);
    EXPECT_NE(doc->getElementById("C"), nullptr);
    std::string order;
    for (Element* e : doc->all(doc->body()))
        order += e->tagName() + " ";
    // Elements come in document order, a parent before its children, and the body asked about is
    // not among them.
    EXPECT_EQ(order, "div p p span ");
    EXPECT_EQ(doc->activeElement(), doc->body());
}

TEST(DomChanges, TheDocumentHearsOfEveryChangeInItsTree)
{
    auto doc = parse("<p id=p>a</p>");
    EXPECT_FALSE(doc->hasChanges());
    Element& p = byId(*doc, "p");
    // Replacing the text by an element is reported as one change of p's children, not as a removal
    // and an insertion.
    setInnerHtml(p, "<b>b</b>");
    p.setAttribute("align", "center");
    auto detached = makeElement("div");
    detached->setAttribute("x", "1");  // not in a document: nobody to tell
    auto changes = doc->takeChanges();
    // Building the tree while parsing leaves no entries, and neither does the detached div, so two
    // remain.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, DomChange::Kind::Children);
    EXPECT_EQ(changes[0].node.get(), &p);
    EXPECT_EQ(changes[1].kind, DomChange::Kind::Attributes);
}

TEST(DomCharsets, PagesAreDecodedByMarkServerMetaOrContent)
{
    EXPECT_EQ(decodePage("caf\xE9"), "caf\xC3\xA9");                 // CP1252 bytes
    EXPECT_EQ(decodePage("caf\xC3\xA9"), "caf\xC3\xA9");             // well-formed UTF-8
    // The server's charset outweighs the look of the bytes: C3 and A9 are each read as a character
    // of their own and become two bytes of UTF-8 apiece.
    EXPECT_EQ(decodePage("caf\xC3\xA9", "iso-8859-1"), "caf\xC3\x83\xC2\xA9");
    EXPECT_EQ(decodePage("<meta charset=windows-1252>\xC3\xA9"),
              "<meta charset=windows-1252>\xC3\x83\xC2\xA9");
    EXPECT_EQ(decodePage("\xEF\xBB\xBFx"), "x");
    // FF FE marks little-endian UTF-16. The length is given because the literal holds zero bytes,
    // at which a plain string would end.
    EXPECT_EQ(decodePage(std::string("\xFF\xFEh\0i\0", 6)), "hi");
}

// Hostile pages: the tree stays within the bounds whatever the markup asks.
TEST(DomBounds, DepthAttributesAndLengthAreBounded)
{
    ParseLimits limits;
    limits.maxDepth = 40;
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<div>";
    deep += "end";
    auto doc = parseDocument(deep, limits);
    int maxDepth = 0;
    doc->forEachElement([&](Element& e) {
        maxDepth = std::max(maxDepth, e.depth());
        return true;
    });
    EXPECT_LE(maxDepth, 40);
    // Text beyond the depth bound is kept in the tree; only the nesting is cut.
    EXPECT_NE(doc->body()->textContent().find("end"), std::string::npos);

    // The id comes first so that it survives the cut and p can be found; with a0 to a199 and long
    // there are 202 attributes in all.
    std::string wide = "<p id=p";
    for (int i = 0; i < 200; ++i)
        wide += " a" + std::to_string(i) + "=" + std::to_string(i);
    wide += " long=\"" + std::string(100000, 'x') + "\">x</p>";
    doc = parseDocument(wide);
    Element& p = byId(*doc, "p");
    EXPECT_EQ(p.attributes().size(), ParseLimits{}.maxAttributes);
    EXPECT_FALSE(p.hasAttribute("long"));

    limits = {};
    limits.maxPageBytes = 20;
    doc = parseDocument("<p>0123456789abcdefghijklmnop</p>", limits);
    // The cut falls in the source, not in the text: 20 bytes less the 3 of the p tag leave 17
    // characters, 0 to g.
    EXPECT_EQ(doc->body()->textContent(), "0123456789abcdefg");
}

// The parser's memory grows in chunks: a text longer than a chunk, and many small elements
// after it, come through whole.
TEST(DomBounds, TextLongerThanTheParsersChunksComesThroughWhole)
{
    std::string text;
    for (int i = 0; text.size() < 600000; ++i)
        text += "word" + std::to_string(i) + " ";
    std::string html = "<p id=long>" + text + "</p>";
    for (int i = 0; i < 3000; ++i)
        html += "<b id=b" + std::to_string(i) + ">" + std::to_string(i) + "</b>";
    auto doc = parseDocument(html);
    // The whole text is compared, its last blank included, so a piece lost or doubled at a chunk's
    // edge shows.
    EXPECT_EQ(byId(*doc, "long").textContent(), text);
    EXPECT_EQ(byId(*doc, "b2999").textContent(), "2999");
}

// Paragraphs, list items and cells that are never closed do not count as nesting.
TEST(DomBounds, ImpliedEndsDoNotCountAsDepth)
{
    std::string page = "<table>";
    for (int i = 0; i < 300; ++i)
        page += "<tr><td>" + std::to_string(i) + "<td><p>a<p>b<ul><li>x<li>y</ul>";
    page += "</table>";
    ParseLimits limits;
    // Real nesting is only table, row, cell, list and item. Were each unclosed tag counted, 20
    // would be passed within a few rows and later ones would be misplaced.
    limits.maxDepth = 20;
    auto doc = parseDocument(page, limits);
    EXPECT_EQ(doc->getElementsByTagName("tr").size(), 300u);
    // Two items in each of the 300 rows.
    EXPECT_EQ(doc->getElementsByTagName("li").size(), 600u);
}

}  // namespace
}  // namespace platform::browser
