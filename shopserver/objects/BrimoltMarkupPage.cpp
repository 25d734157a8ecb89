/*
 * Turns the entries of a navigation collection into page groups and lays out specification tables.
 * navItemGroup() finds the node behind an entry, picks a filler by node type from a fixed table,
 * and then adds the entry's own texts and link to what the filler wrote. The fillers of table
 * nodes pass their data to the table writer, and a specification goes through specTableOf() first.
 * The collection must be set before a page is built: addPageElements() and navItemGroup() both
 * take the numbers in their links from it.
 */
#include "shopserver/objects/BrimoltMarkupPage.h"

#include <algorithm>
#include <cstdio>

#include "data/SpecificationData.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "shopserver/objects/ShopObjects.h"
#include "shopserver/pages/TableWriter.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::checkResult;
using platform::com::ComPtr;

namespace {

// A node of type 2 below another of type 2 is filled as type 1; navItemGroup() makes that switch.
constexpr int kInfoType = 2;
constexpr int kContents = 1;
// Written by addPageElements() and compared by navItemGroup(), which gives an entry with exactly
// this text a "PLData" link.
constexpr char kPartsAndLaborText[] = "Parts and Labor Information";
constexpr char kBareNote[] = "Note:";

// Drops spaces, tabs and line ends at the front and leaves those at the end; a text of nothing
// else becomes empty.
std::string trimmedStart(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    return start == std::string::npos ? std::string() : text.substr(start);
}


LONG numberOf(IiSHOPNavSet* set)
{
    return platform::com::valueProperty(set, &IiSHOPNavSet::get_Number);
}

// The name matters beyond the page's look: navItemGroup() tests it for "IT" afterwards to choose
// the link and the image.
void named(PageGroup& group, const char* name) { group.setName(name); }

void fillComponent(PageGroup& g, const DbNode&) { named(g, "Component"); }
void fillContents(PageGroup& g, const DbNode&) { named(g, "TOC"); }
void fillInfoType(PageGroup& g, const DbNode& node)
{
    named(g, "IT");
    g.addAttribute("ITID", node.id());
}
void fillBulletin(PageGroup& g, const DbNode& node)
{
    named(g, "TSB");
    g.addAttribute("TSBNumber", node.number());
    g.addAttribute("Date", node.date());
    g.addAttribute("CustomerInterest", node.customerInterest());
}
void fillArticle(PageGroup& g, const DbNode&)
{
    named(g, "Article");
    g.addAttribute("DisplayNode", "TRUE");
}
void fillImage(PageGroup& g, const DbNode& node)
{
    named(g, "Image");
    g.addAttribute("DisplayNode", "TRUE");
    // The number is the node's offset in the data base, so a node at 4096 is linked as
    // "DbNode.4096".
    g.addAttribute("ImageURL", "DbNode." + std::to_string(node.offset()));
}
void fillProm(PageGroup& g, const DbNode& node)
{
    named(g, "PROM");
    g.addAttribute("ScanId", node.scanId());
    g.addAttribute("Number", node.number());
    g.addAttribute("PromCode", node.extId());
    g.addAttribute("BCC", node.bcc());
    g.addAttribute("Note", node.note());
    g.addAttribute("SuperPartNumber", node.superPartNum());
    g.addAttribute("SuperScanId", node.superScanId());
    // Each bulletin reference becomes a child group of its own, because a group's attributes could
    // not hold several makes and numbers side by side.
    for (std::int16_t i = 0; i < node.nTSB(); ++i) {
        PageGroup reference("PROM_TSB");
        reference.addAttribute("Make", node.PROMtsbMake(i));
        reference.addAttribute("Number", node.PROMtsbNumber(i));
        g.appendChild(std::move(reference));
    }
}
void fillTable(PageGroup& g, const DbNode& node)
{
    named(g, "Table");
    g.addAttribute("title", node.name(true));
    writeTableGroups(g, node.table());
}
void fillPart(PageGroup& g, const DbNode&) { named(g, "Part"); }
void fillLabor(PageGroup& g, const DbNode&) { named(g, "Labor"); }
void fillBitmap(PageGroup& g, const DbNode&) { named(g, "Bitmap"); }
void fillPart2(PageGroup& g, const DbNode&) { named(g, "Part2"); }
void fillAftermarketPart(PageGroup& g, const DbNode&) { named(g, "AftermarketPart"); }
void fillSpec(PageGroup& g, const DbNode& node)
{
    named(g, "Spec");
    g.addAttribute("DisplayNode", "TRUE");
    g.addAttribute("title", node.name(true));
    writeSpecTableGroups(g, specTableOf(node));
}
void fillServiceInterval(PageGroup& g, const DbNode&)
{
    named(g, "ServiceInterval");
    g.addAttribute("DisplayNode", "TRUE");
}

using Filler = rUVIRBrimoltMarkupPageInterface::Filler;

// Indexed by node type and filled at compile time. Positions not assigned stay null, which means
// "no filler". An index of kFillerCount or more does not compile, so a new type above 39 needs a
// larger table.
constexpr std::array<Filler, rUVIRBrimoltMarkupPageInterface::kFillerCount> kFillers = [] {
    std::array<Filler, rUVIRBrimoltMarkupPageInterface::kFillerCount> table{};
    table[0] = fillComponent;
    table[1] = fillContents;
    table[2] = fillInfoType;
    table[3] = fillBulletin;
    table[4] = fillArticle;
    table[5] = fillImage;
    table[6] = fillProm;
    table[7] = fillTable;
    table[8] = fillPart;
    table[9] = fillLabor;
    table[19] = fillBitmap;
    table[21] = fillPart2;
    table[23] = fillAftermarketPart;
    table[31] = fillSpec;
    table[32] = fillServiceInterval;
    return table;
}();

}  // namespace

// Rearranges a node's specification data into the rows, columns and entries the table writer
// takes. A node without such data gives an empty table, not an error.
SpecTable specTableOf(const DbNode& node)
{
    // The records, the cells' places, spans, alignment, data flag, values (with their units),
    // texts and figures, the caption, the version and the notes; the codes the data base keeps
    // without a meaning known here are left 0.
    SpecTable table;
    std::shared_ptr<SpecificationData> data = node.mySpecTable();
    if (!data)
        return table;
    const auto& columns = data->columnRecords();
    // Counts the column records that have content: three columns of which one is blank give 2. The
    // count decides on the heading row and enters the header cell count below.
    const auto headings = static_cast<std::int32_t>(
        std::count_if(columns.begin(), columns.end(),
                      [](const SpecificationRecord& record) { return record.hasContent(); }));
    // Column headings make a first row of their own, which has no record.
    if (headings > 0)
        table.rows.push_back({});
    // Blank records get a row too, so the rows keep the order and spacing of the records. With a
    // heading row in front, the first record stands at index 1.
    for (const SpecificationRecord& record : data->rowRecords())
        table.rows.push_back({0, 0, 0, 0, 0, record.text});
    for (const SpecificationRecord& record : columns)
        table.columns.push_back({0, 0, 0, 0, 0, record.text});
    for (const SpecificationEntry& cell : data->cells()) {
        // A cell shows its value and its own text after it, as Kez lays them out (a bare
        // "Note:" is never shown); a cell without a value, such as a heading made of a record,
        // shows its text.
        SpecTable::Entry entry;
        entry.horizontalAlignment = cell.field1;
        // A cell with value "35" and text "  dry" gives the text "35" and the note "dry". Without
        // a value the cell's text becomes the entry's text untrimmed and the note stays empty.
        const std::string own = cell.text == kBareNote ? std::string() : trimmedStart(cell.text);
        entry.text = cell.value.empty() ? cell.text : cell.value;
        entry.noteText = cell.value.empty() ? std::string() : own;
        entry.imageCount = static_cast<std::int32_t>(cell.lines.size());
        entry.dataType = cell.field4;
        entry.rowSpan = cell.extra[0];
        entry.columnSpan = cell.extra[1];
        entry.rowIndex = cell.row;
        entry.columnIndex = cell.column;
        table.entries.push_back(std::move(entry));
    }
    table.version = data->version();
    table.caption = data->tableText();
    // Column headings and rows with content count as header cells, and what is left is data. With
    // 12 cells, 3 headings and 3 such rows, 6 are headers and 6 are data.
    table.headerCellCount = headings + data->rowsWithContent();
    table.dataCellCount = data->cellCount() - table.headerCellCount;
    table.noteText = data->notesText();
    return table;
}

// The range is checked before the cast, since a negative type would become a huge index. Callers
// must test for null, which also stands for the gaps in the table.
rUVIRBrimoltMarkupPageInterface::Filler rUVIRBrimoltMarkupPageInterface::nodeGroupFiller(int type)
{
    return type >= 0 && type < kFillerCount ? kFillers[static_cast<size_t>(type)] : nullptr;
}

// Adds one group for the parts and labor of the whole collection. Its link carries the
// collection's number and no entry number, for example "PLData.7", unlike the links navItemGroup()
// makes.
void rUVIRBrimoltMarkupPageInterface::addPageElements(PageGroup& root)
{
    if (!navSet_ || !showPartsAndLabor_)
        return;
    PageGroup group("IT");
    group.addAttribute("ImageName", "PartsandLaborInformation");
    group.addAttribute("ElementURL", "PLData." + std::to_string(numberOf(navSet_)));
    group.addAttribute("GroupDescription", textAttribute(navSet_, &IiSHOPNavSet::get_Description));
    group.addAttribute("GroupName", textAttribute(navSet_, &IiSHOPNavSet::get_Name));
    group.addAttribute("GroupOwner", textAttribute(navSet_, &IiSHOPNavSet::get_Owner));
    group.addAttribute("Text", kPartsAndLaborText);
    root.appendChild(std::move(group));
}

// Entries come in two kinds, told apart by owner: an answer to a vehicle question has no node and
// becomes "Vehicle", while any other must have a node, whose type picks the filler. Failures leave
// as exceptions through checkResult().
void rUVIRBrimoltMarkupPageInterface::navItemGroup(PageGroup& result, IiSHOPNavItem* entry,
                                                   long index)
{
    // Whatever the caller's group held before is dropped, so attributes of an earlier entry cannot
    // mix with this one.
    result = PageGroup();
    if (!entry)
        checkResult(E_POINTER, nullptr, IiSHOPNavItem::iid);
    const std::string owner = textAttribute(entry, &IiSHOPNavItem::get_Owner);
    if (owner != "BRIMOLTVehicle") {
        // Only an entry this process made names a node.
        DbNodePtr node;
        checkResult(rUVIRNavItem::nodeOf(entry, node), entry, IiSHOPNavItem::iid);
        if (!node)
            checkResult(E_INVALIDARG, entry, IiSHOPNavItem::iid);
        int type = node->type();
        // An information type inside another one is named "TOC" and gets no "ITID", and so it also
        // misses the "IT" handling below. One below any other parent stays "IT".
        if (type == kInfoType) {
            const DbNode parent = node->parent();
            if (!parent.empty() && parent.type() == kInfoType)
                type = kContents;
        }
        // A type without a filler is no error: the group goes unnamed by a filler and still
        // receives the common attributes below.
        if (Filler fill = nodeGroupFiller(type))
            fill(result, *node);
        result.addAttribute("DbNode", node->offset());
    } else {
        result.setName("Vehicle");
    }

    std::string prefix = "NavCollection";
    const std::string entryText = textAttribute(entry, &IiSHOPNavItem::get_Text);
    if (result.name() == "IT") {
        if (entryText == kPartsAndLaborText)
            prefix = "PLData";
        // In a collection with this name the entries are shown as contents and get no image. A
        // "PLData" prefix chosen just above still applies.
        if (navSet_ && textAttribute(navSet_, &IiSHOPNavSet::get_Name) == "Information Type") {
            result.setName("TOC");
        } else {
            std::string image = entryText;
            // "Parts and Labor Information" becomes "PartsandLaborInformation", the same image
            // name addPageElements() writes.
            image.erase(std::remove(image.begin(), image.end(), ' '), image.end());
            result.addAttribute("ImageName", image);
        }
    }
    LONG value = 0;
    checkResult(entry->get_Value(&value), entry, IiSHOPNavItem::iid);
    // Entry 3 of collection 7 gives "NavCollection.7.3"; without a collection the middle number is
    // 0.
    result.addAttribute("ElementURL", prefix + "." +
                                          std::to_string(navSet_ ? numberOf(navSet_) : 0) + "." +
                                          std::to_string(index));
    result.addAttribute("GroupDescription", textAttribute(entry, &IiSHOPNavItem::get_Description));
    result.addAttribute("GroupName", textAttribute(entry, &IiSHOPNavItem::get_Name));
    result.addAttribute("GroupOwner", owner);
    // A PROM's part number stands in "Number" already; the entry's id would replace it on the
    // page.
    const auto& attributes = result.attributes();
    if (std::none_of(attributes.begin(), attributes.end(),
                     [](const auto& attribute) { return attribute.first == "Number"; }))
        result.addAttribute("Number", static_cast<std::int32_t>(value));
    result.addAttribute("Text", entryText);
    result.addAttribute("ItemID", textAttribute(entry, &IiSHOPNavItem::get_Type));
    // The parent number is on a second interface, asked for last, so an entry without it fails
    // when the group is already partly filled.
    ComPtr<IBRiSHOPNavItem> ours;
    if (FAILED(entry->QueryInterface(IBRiSHOPNavItem::iid, ours.outVoid())) || !ours)
        checkResult(E_POINTER, entry, IBRiSHOPNavItem::iid);
    LONG parent = 0;
    checkResult(ours->ParentNode(&parent), ours.get(), IBRiSHOPNavItem::iid);
    result.addAttribute("GroupNumber", static_cast<std::int32_t>(parent));
}

}  // namespace kez::shop
