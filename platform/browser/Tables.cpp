/*
 * Reads and edits table structure directly in the node tree, keeping no state between calls. Each
 * operation collects the rows or cells afresh as raw pointers, checks the index against that list,
 * and then changes the tree at the parent of the element it found. The lists look at direct
 * children only, so the rows of a table nested in a cell are not counted with the outer table's.
 */
#include "platform/browser/Tables.h"

namespace platform::browser {

namespace {

bool isSection(const Element& e)
{
    return e.is("thead") || e.is("tbody") || e.is("tfoot");
}

Element* asElement(const std::shared_ptr<Node>& node)
{
    return node->isElement() ? static_cast<Element*>(node.get()) : nullptr;
}

// Collects direct children with either tag, in document order; an empty tag2 means that only tag1
// is wanted.
std::vector<Element*> childElements(const Element& parent, std::string_view tag1,
                                    std::string_view tag2 = {})
{
    std::vector<Element*> found;
    for (const auto& child : parent.children())
        if (Element* e = asElement(child); e && (e->is(tag1) || (!tag2.empty() && e->is(tag2))))
            found.push_back(e);
    return found;
}

Element* firstChild(const Element& parent, std::string_view tag)
{
    auto found = childElements(parent, tag);
    return found.empty() ? nullptr : found.front();
}

}  // namespace

// The order follows the kind of section, not the source: a table written as tfoot with F, tbody
// with A and B, thead with H gives H, A, B, F. Rows placed directly in the table are listed in the
// same walk as the bodies, so the two keep their order among each other.
std::vector<Element*> tableRows(const Element& table)
{
    std::vector<Element*> rows;
    if (Element* head = tableHead(table))
        for (Element* row : childElements(*head, "tr"))
            rows.push_back(row);
    for (const auto& child : table.children()) {
        Element* e = asElement(child);
        if (!e)
            continue;
        if (e->is("tr"))
            rows.push_back(e);
        else if (e->is("tbody"))
            for (Element* row : childElements(*e, "tr"))
                rows.push_back(row);
    }
    if (Element* foot = tableFoot(table))
        for (Element* row : childElements(*foot, "tr"))
            rows.push_back(row);
    return rows;
}

std::vector<Element*> sectionRows(const Element& section)
{
    return section.is("table") ? tableRows(section) : childElements(section, "tr");
}

std::vector<Element*> tableBodies(const Element& table)
{
    return childElements(table, "tbody");
}

Element* tableHead(const Element& table)
{
    return firstChild(table, "thead");
}

Element* tableFoot(const Element& table)
{
    return firstChild(table, "tfoot");
}

Element* createTableHead(Element& table)
{
    if (Element* head = tableHead(table))
        return head;
    auto head = makeElement("thead");
    // The new header goes before the first element that is neither caption nor colgroup, which
    // keeps those two in front. When there is no such element this stays null and the header goes
    // to the end.
    const Node* before = nullptr;
    for (const auto& child : table.children()) {
        Element* e = asElement(child);
        if (e && !e->is("caption") && !e->is("colgroup")) {
            before = e;
            break;
        }
    }
    // The plain pointer has to be taken before the move, which leaves the owning pointer empty.
    Element* raw = head.get();
    table.insertBefore(std::move(head), before);
    return raw;
}

Element* createTableFoot(Element& table)
{
    if (Element* foot = tableFoot(table))
        return foot;
    auto foot = makeElement("tfoot");
    Element* raw = foot.get();
    table.appendChild(std::move(foot));
    return raw;
}

void deleteTableHead(Element& table)
{
    // The section is removed together with its rows; a table without one is left unchanged.
    if (Element* head = tableHead(table))
        table.removeChild(head);
}

void deleteTableFoot(Element& table)
{
    if (Element* foot = tableFoot(table))
        table.removeChild(foot);
}

Element* insertRow(Element& tableOrSection, int index)
{
    std::vector<Element*> rows = sectionRows(tableOrSection);
    int count = static_cast<int>(rows.size());
    // With three rows, -1 to 3 are accepted, and both -1 and 3 mean the end; 4 gives null and
    // leaves the tree unchanged.
    if (index < -1 || index > count)
        return nullptr;
    auto row = makeElement("tr");
    Element* raw = row.get();
    if (index == -1 || index == count) {
        if (!tableOrSection.is("table")) {
            tableOrSection.appendChild(std::move(row));
        } else if (!rows.empty() && !rows.back()->parentElement()->is("thead")) {
            // The new row joins whatever holds the last listed row: a body, the footer section or
            // the table itself.
            rows.back()->parent()->appendChild(std::move(row));
        } else {
            // Reached when the table has no rows, or when its last row is in the header, which
            // must not take the new one. The last body is used even if it is empty.
            auto bodies = tableBodies(tableOrSection);
            Element* body = bodies.empty() ? nullptr : bodies.back();
            if (!body) {
                auto made = makeElement("tbody");
                body = made.get();
                // A body made here goes in front of the footer section, or to the end when
                // tableFoot gives null.
                tableOrSection.insertBefore(std::move(made), tableFoot(tableOrSection));
            }
            body->appendChild(std::move(row));
        }
        return raw;
    }
    Element* at = rows[static_cast<size_t>(index)];
    // The row goes into the section of the row it displaces. With H in the header and A in a body,
    // index 1 puts it before A in the body, not after H.
    at->parent()->insertBefore(std::move(row), at);
    return raw;
}

bool deleteRow(Element& tableOrSection, int index)
{
    std::vector<Element*> rows = sectionRows(tableOrSection);
    // For an empty list this gives -1 again, which the range check below refuses.
    if (index == -1)
        index = static_cast<int>(rows.size()) - 1;
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return false;
    Element* row = rows[static_cast<size_t>(index)];
    // The row is removed from its own parent, because in a table that is usually a section rather
    // than the element passed in.
    row->parent()->removeChild(row);
    return true;
}

// Steps over a section to reach the table, then looks for the row itself in tableRows, so the
// result is an index that insertRow and deleteRow accept for that table.
int rowIndex(const Element& row)
{
    Element* table = row.parentElement();
    if (table && isSection(*table))
        table = table->parentElement();
    if (!table || !table->is("table"))
        return -1;
    auto rows = tableRows(*table);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == &row)
            return static_cast<int>(i);
    return -1;
}

std::vector<Element*> rowCells(const Element& row)
{
    return childElements(row, "td", "th");
}

Element* insertCell(Element& row, int index)
{
    auto cells = rowCells(row);
    int count = static_cast<int>(cells.size());
    if (index < -1 || index > count)
        return nullptr;
    auto cell = makeElement("td");
    Element* raw = cell.get();
    // The index counts only td and th children; a null position appends the cell after everything
    // in the row.
    row.insertBefore(std::move(cell),
                     index == -1 || index == count ? nullptr : cells[static_cast<size_t>(index)]);
    return raw;
}

bool deleteCell(Element& row, int index)
{
    auto cells = rowCells(row);
    if (index == -1)
        index = static_cast<int>(cells.size()) - 1;
    if (index < 0 || index >= static_cast<int>(cells.size()))
        return false;
    row.removeChild(cells[static_cast<size_t>(index)]);
    return true;
}

Element* enclosingElement(const Element& element, std::string_view tag)
{
    // The walk starts at the element itself and goes upwards, so the innermost match wins: a cell
    // of a nested table gives the nested table.
    for (auto* e = const_cast<Element*>(&element); e; e = e->parentElement())
        if (e->is(tag))
            return e;
    return nullptr;
}

}  // namespace platform::browser
