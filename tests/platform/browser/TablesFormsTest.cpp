// Table operations, form fields and the style property, with the markup each change leaves.

#include <gtest/gtest.h>

#include "platform/browser/Forms.h"
#include "platform/browser/HtmlParser.h"
#include "platform/browser/InlineStyle.h"
#include "platform/browser/Serializer.h"
#include "platform/browser/Tables.h"

namespace platform::browser {
namespace {

// A missing id throws, so the test fails with the id in the message instead of following a null
// pointer. The reference points into the document, which must outlive it.
Element& byId(const Document& doc, std::string_view id)
{
    Element* e = doc.getElementById(id);
    if (!e)
        throw std::runtime_error("no element " + std::string(id));
    return *e;
}

// Puts a bar after each row's text, so one string shows order and count: rows a and b give "a|b|",
// and an empty row still leaves its bar.
std::string cellTexts(const std::vector<Element*>& rows)
{
    std::string text;
    for (Element* row : rows)
        text += row->textContent() + "|";
    return text;
}

TEST(Tables, RowsComeHeaderBodiesFooter)
{
    // The foot stands first in the markup and B1 lies outside any section. The parser makes a body
    // for B1, which with the written tbody gives the two bodies counted below.
    auto doc = parseDocument("<table id=t><tfoot><tr><td>F</td></tr></tfoot><tr><td>B1</td></tr>"
                             "<thead><tr><td>H</td></tr></thead><tbody><tr><td>B2</td></tr>"
                             "</tbody></table>");
    Element& t = byId(*doc, "t");
    EXPECT_EQ(cellTexts(tableRows(t)), "H|B1|B2|F|");
    EXPECT_EQ(rowIndex(*tableRows(t)[3]), 3);
    EXPECT_EQ(cellTexts(sectionRows(*tableFoot(t))), "F|");
    EXPECT_EQ(tableBodies(t).size(), 2u);
}

TEST(Tables, InsertAndDeleteRowsByIndex)
{
    // With two rows, 0 to 2 are valid places: 2 equals the row count and appends, as -1 does. 3
    // and -2 lie outside and give null.
    struct Case {
        int index;
        const char* rows;  // after inserting a row that reads "new"
    } cases[] = {
        {0, "new|a|b|"}, {1, "a|new|b|"}, {2, "a|b|new|"}, {-1, "a|b|new|"}, {3, nullptr},
        {-2, nullptr},
    };
    for (const auto& c : cases) {
        auto doc = parseDocument("<table id=t><tr><td>a</td></tr><tr><td>b</td></tr></table>");
        Element& t = byId(*doc, "t");
        Element* row = insertRow(t, c.index);
        if (!c.rows) {
            EXPECT_EQ(row, nullptr) << c.index;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.index;
        insertCell(*row, -1)->appendChild(makeText("new"));
        EXPECT_EQ(cellTexts(tableRows(t)), c.rows) << c.index;
        EXPECT_TRUE(row->parentElement()->is("tbody"));
    }

    auto doc = parseDocument("<table id=t><tr><td>a</td></tr><tr><td>b</td></tr></table>");
    Element& t = byId(*doc, "t");
    // Deleting needs the index of an existing row, so 2, which insertRow accepts as the end, is
    // refused. -1 then removes b, 0 removes a, and -1 on the emptied table fails.
    EXPECT_FALSE(deleteRow(t, 2));
    EXPECT_TRUE(deleteRow(t, -1));
    EXPECT_TRUE(deleteRow(t, 0));
    EXPECT_FALSE(deleteRow(t, -1));
    EXPECT_EQ(innerHtml(t), "");  // the body the parser added is not written
    ASSERT_EQ(tableBodies(t).size(), 1u);
    t.removeChild(tableBodies(t)[0]);
    // A table without rows or bodies gets a body for its first row.
    insertRow(t, 0);
    // Unlike the body the parser adds, one made by insertRow is written out.
    EXPECT_EQ(innerHtml(t), "<tbody><tr></tr></tbody>");
}

TEST(Tables, CellsInsertAndDelete)
{
    auto doc = parseDocument("<table><tr id=r><TD>1</TD><th>2</th></tr></table>");
    Element& r = byId(*doc, "r");
    insertCell(r, 1)->appendChild(makeText("x"));
    insertCell(r, -1);
    // The row has four cells by now; an index past that count gives null and leaves the row as it
    // was.
    EXPECT_EQ(insertCell(r, 9), nullptr);
    // Parsed tags keep their case, hence TD beside the td of inserted cells.
    EXPECT_EQ(innerHtml(r), "<TD>1</TD><td>x</td><th>2</th><td></td>");
    EXPECT_TRUE(deleteCell(r, 0));
    EXPECT_TRUE(deleteCell(r, -1));
    EXPECT_FALSE(deleteCell(r, 2));
    EXPECT_EQ(innerHtml(r), "<td>x</td><th>2</th>");
}

// What the print preparation does to a figure table with a header, and how it is put back.
TEST(Tables, HeaderBecomesFooterAndBack)
{
    auto doc = parseDocument(
        "<table id=t border=0><thead><tr><td><b>Fig. 1</b></td></tr></thead>"
        "<tr><td><a href=\"br:12.image.offset%piece=0%ID=430\">[1]</a></td></tr></table>");
    Element& t = byId(*doc, "t");
    Element* head = tableHead(t);
    ASSERT_NE(head, nullptr);
    // The title is copied as markup before its head is deleted; the footer and later the new head
    // are filled from this copy.
    std::string title = innerHtml(*rowCells(*sectionRows(*head)[0])[0]);
    EXPECT_EQ(title, "<b>Fig. 1</b>");
    deleteTableHead(t);
    Element* foot = createTableFoot(t);
    EXPECT_EQ(createTableFoot(t), foot);
    setInnerHtml(*insertCell(*insertRow(*foot, -1), -1), title);
    // Without a head the figure row is row 0, since the footer's row comes last. Once the head is
    // back, the same row is found at 1.
    Element& figureCell = *rowCells(*tableRows(t)[0])[0];
    std::string old = innerHtml(figureCell);
    setInnerHtml(figureCell, "<img border=\"0\" src=\"/tmp/f.gif\" width=\"20\" height=\"10\">");
    EXPECT_EQ(outerHtml(t),
              "<table id=t border=0><tr><td><img border=\"0\" src=\"/tmp/f.gif\" "
              "width=\"20\" height=\"10\"></td></tr><tfoot><tr><td><b>Fig. 1</b></td>"
              "</tr></tfoot></table>");

    Element* newHead = createTableHead(t);
    setInnerHtml(*insertCell(*insertRow(*newHead, -1), -1), title);
    deleteTableFoot(t);
    setInnerHtml(*rowCells(*tableRows(t)[1])[0], old);
    // Equals the starting markup character for character, unquoted attributes included.
    EXPECT_EQ(outerHtml(t),
              "<table id=t border=0><thead><tr><td><b>Fig. 1</b></td></tr></thead><tr><td>"
              "<a href=\"br:12.image.offset%piece=0%ID=430\">[1]</a></td></tr></table>");
}

TEST(Forms, ValuesAndCheckedStateStayBesideTheMarkup)
{
    auto doc = parseDocument(
        "<form><input id=t1 value=\"1\"><input id=c1 type=CheckBox checked>"
        "<input id=r1 type=radio name=g checked><input id=r2 type=radio name=g>"
        "<select id=s><option>A<option value=b>B</select><textarea id=ta>hi</textarea></form>");
    Element& t1 = byId(*doc, "t1");
    EXPECT_TRUE(isTextInput(t1));
    EXPECT_EQ(fieldValue(t1), "1");
    setFieldValue(t1, "2.5");
    EXPECT_EQ(fieldValue(t1), "2.5");
    EXPECT_EQ(outerHtml(t1), "<input id=t1 value=\"1\">");

    Element& c1 = byId(*doc, "c1");
    EXPECT_FALSE(isTextInput(c1));
    EXPECT_EQ(inputType(c1), "checkbox");
    EXPECT_TRUE(isChecked(c1));
    setChecked(c1, false);
    EXPECT_FALSE(isChecked(c1));

    // r1 and r2 share the name g in one form, so checking one clears the other.
    setChecked(byId(*doc, "r2"), true);
    EXPECT_FALSE(isChecked(byId(*doc, "r1")));

    Element& s = byId(*doc, "s");
    // No option is marked as selected, so the index is -1, yet the value falls back to the first
    // option's text. Setting "b" then matches the second option's value attribute, not its text B.
    EXPECT_EQ(selectedIndex(s), -1);
    EXPECT_EQ(fieldValue(s), "A");
    setFieldValue(s, "b");
    EXPECT_EQ(selectedIndex(s), 1);
    EXPECT_EQ(fieldValue(byId(*doc, "ta")), "hi");
}

TEST(InlineStyle, VisibilityIsOneDeclarationAmongOthers)
{
    auto doc = parseDocument("<div id=d style=\"color: red; VISIBILITY:hidden\">x</div><p id=p>");
    Element& d = byId(*doc, "d");
    EXPECT_EQ(styleProperty(d, "visibility"), "hidden");
    setStyleProperty(d, "visibility", "visible");
    // The name is found whatever its case and keeps its spelling; an empty value below removes the
    // declaration together with its separator.
    EXPECT_EQ(d.attribute("style"), "color: red; VISIBILITY: visible");
    setStyleProperty(d, "visibility", "");
    EXPECT_EQ(d.attribute("style"), "color: red");

    Element& p = byId(*doc, "p");
    EXPECT_EQ(styleProperty(p, "visibility"), "");
    setStyleProperty(p, "visibility", "hidden");
    EXPECT_EQ(outerHtml(p), "<p id=p style=\"visibility: hidden\">");
}

}  // namespace
}  // namespace platform::browser
