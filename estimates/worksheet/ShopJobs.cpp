/*
 * Sums a job's lines into the totals strip, decides whether a job may be kept, and formats the
 * store's jobs as printable text. Nothing is cached here: the functions read the amounts the lines
 * already hold, so these have to be computed beforehand. The strip and the printout both branch on
 * a line's kind and its tax class, and treat the percentage kinds as one range running from parts
 * to sub total. For the printout, cell text is escaped first and then fitted into columns derived
 * from the page width.
 */
#include "estimates/worksheet/ShopJobs.h"

#include <algorithm>

#include "estimates/CustomPartStore.h"
#include "estimates/EstimateNode.h"
#include "pages/PrintMarkup.h"

namespace kez {

namespace {

std::string stripText(const char* caption, const Decimal& sum, bool mark)
{
    return std::string(caption) + ":  " + sum.fixedText(2) + (mark ? " + %" : "");
}

// The printout's columns: (start, width) of description, quantity, item type, unit price and
// extended price.
struct PrintColumns {
    static constexpr int kKitIndent = 5;
    int description[2], quantity[2], itemType[2], unitPrice[2], extended[2];
    // The columns are measured back from the page width n, and the description takes what is left.
    // With n = 100 it is 22 wide, quantity starts at 22, item type at 32, unit price at 58 and
    // extended price at 78, ending at 95. Each start equals the previous start plus its width, so
    // changing one width means moving the offsets next to it.
    explicit PrintColumns(int n)
        : description{0, n - 78}, quantity{n - 78, 10}, itemType{n - 68, 26},
          unitPrice{n - 42, 20}, extended{n - 22, 17}
    {
    }
};

// A cell of text from users: the control byte cannot start a sequence.
void cell(std::string& out, const std::string& text, const int (&column)[2], int indent = 0)
{
    std::string safe;
    appendCommandStringText(safe, text);
    std::string piece;
    // On a page of 78 columns or fewer the description width and some starts fall to zero or
    // below; the bounds keep the start at 0 or more and the width at 1 or more. The indent also
    // comes off the width, so an indented cell still ends where its column ends.
    commandStringCell(piece, safe, std::max(0, column[0] + indent),
                      std::max(1, column[1] - indent), 0);
    out += piece;
}

const char* itemTypeOfPart(int taxClass)
{
    switch (taxClass) {
    case EstimateNode::PartsTaxed: return "Part";
    case EstimateNode::LaborTaxed: return "Flat Rate Labor";
    default: return "Non-Taxable";
    }
}

const char* percentBase(int kind)
{
    switch (kind) {
    case EstimateNode::PartsPercentKind: return "Parts ";
    case EstimateNode::LaborPercentKind: return "Labor ";
    default: return "Sub-";
    }
}

const char* taxedAt(int taxClass)
{
    switch (taxClass) {
    case EstimateNode::PartsTaxed: return "Taxed at Part Tax Rate";
    case EstimateNode::LaborTaxed: return "Taxed at Labor Tax Rate";
    default: return "Not Taxed";
    }
}

void printLine(std::string& out, const EstimateNode& job, const EstimateNode& line,
               const PrintColumns& c, int indent)
{
    std::string description = line.description();
    // In a one-line job the name can stand on the job alone, so it fills in for a missing line
    // description. In a kit the name has its own heading row, and a line without a description
    // prints an empty cell.
    if (description.empty() && job.childCount() == 1) {
        description = customJobName(job);
        if (description.empty())
            description = "[unnamed]";
    }
    cell(out, description, c.description, indent);
    const int kind = line.kind();
    if (kind == EstimateNode::PartKind) {
        cell(out, "Qty: " + line.quantityText(), c.quantity);
        cell(out, itemTypeOfPart(line.taxClass()), c.itemType);
        cell(out, "Unit Price: $" + line.priceText(), c.unitPrice);
        cell(out, "Extended: $" + line.totalText(), c.extended);
        out += "\n";
    } else if (kind == EstimateNode::LaborKind) {
        cell(out, line.quantityText(), c.quantity);
        cell(out, line.hoursText() + " Hours at " + line.rateText(), c.itemType);
        cell(out, line.priceText(), c.unitPrice);
        cell(out, line.totalText(), c.extended);
        out += "\n";
    } else if (kind >= EstimateNode::PartsPercentKind && kind <= EstimateNode::SubtotalPercentKind) {
        // A percentage charge takes two rows: the second puts the tax text and the maximum under
        // the item type and the minimum. No extended amount is printed for it. The range test
        // above needs the three percentage kinds to have consecutive values.
        cell(out, line.quantityText(), c.quantity);
        cell(out, line.percentText() + "% of " + percentBase(kind) + "Total", c.itemType);
        cell(out, "Minimum: " + line.minimumText(), c.unitPrice);
        out += "\n";
        cell(out, taxedAt(line.taxClass()), c.itemType);
        cell(out, "Maximum: " + line.maximumText(), c.unitPrice);
        out += "\n";
    } else {
        out += "\n";
    }
}

}  // namespace

std::string ShopJobStrip::partsText() const { return stripText("Parts Total", parts, partsMark); }
std::string ShopJobStrip::laborText() const { return stripText("Labor Total", labor, laborMark); }
std::string ShopJobStrip::subText() const
{
    // The sub total covers all tax classes, so a percentage charge of any class marks it.
    return stripText("Sub Total", sub, partsMark || laborMark || subMark);
}

ShopJobStrip shopJobStrip(const EstimateNode& job)
{
    ShopJobStrip strip;
    for (int i = 0; i < job.childCount(); ++i) {
        const EstimateNode& line = *job.child(i);
        const int kind = line.kind();
        if (kind == EstimateNode::PartKind || kind == EstimateNode::LaborKind) {
            Decimal amount = Decimal::parse(line.totalText());
            if (line.taxClass() == EstimateNode::PartsTaxed)
                strip.parts += amount;
            else if (line.taxClass() == EstimateNode::LaborTaxed)
                strip.labor += amount;
            strip.sub += amount;
        } else if (kind >= EstimateNode::PartsPercentKind &&
                   kind <= EstimateNode::SubtotalPercentKind) {
            // A percentage charge adds a mark but no amount, and the mark follows its own tax
            // class rather than its base: 10% of labor, taxed as parts, marks the parts total.
            if (line.taxClass() == EstimateNode::PartsTaxed)
                strip.partsMark = true;
            else if (line.taxClass() == EstimateNode::LaborTaxed)
                strip.laborMark = true;
            else
                strip.subMark = true;
        }
    }
    return strip;
}

// The amount is tested before the name, so a job lacking both reports NoAmount, as does a job
// without lines. Any non-empty extended text counts as an amount, even a zero.
ShopJobProblem shopJobProblem(const EstimateNode& job, const std::string& name)
{
    bool amount = false;
    for (int i = 0; i < job.childCount() && !amount; ++i)
        amount = !job.child(i)->totalText().empty();
    if (!amount)
        return ShopJobProblem::NoAmount;
    if (name.empty() && job.childCount() > 1)
        return ShopJobProblem::NoName;
    return ShopJobProblem::None;
}

void nameShopJob(EstimateNode& job, const std::string& name)
{
    // The name is set first and cleared again when the only line repeats it exactly; a name
    // differing in case or spacing stays on the job.
    job.setDescription(name);
    if (job.childCount() == 1 && job.child(0)->description() == name)
        job.setDescription("");
}

std::string shopJobsPrintText(CustomPartStore& store, int columns, const std::string& heading)
{
    const PrintColumns c(columns);
    std::string out = heading + "\n \n \n";
    appendCommandStringCode(out, 'C', 16);
    appendCommandStringCode(out, 'm', 1);
    cell(out, "Description", c.description);
    cell(out, "Qty", c.quantity);
    cell(out, "Item Type", c.itemType);
    cell(out, "Unit Price", c.unitPrice);
    cell(out, "Extended Price", c.extended);
    out += "\n\n";
    appendCommandStringCode(out, 'C', 10);
    appendCommandStringCode(out, 'm', 0);
    for (int i = 0; i < store.count(); ++i) {
        const EstimateNode& job = *store.entry(i)->job;
        int indent = 0;
        // Only a job of several lines is a kit with a heading row. On a page of 100 columns its
        // line descriptions then start at 5 and are 17 wide, while the other columns stay in
        // place.
        if (job.childCount() > 1) {
            appendCommandStringCode(out, 'm', 1);
            appendCommandStringText(out, "Kit: " + job.description());
            out += "\n";
            appendCommandStringCode(out, 'm', 0);
            indent = PrintColumns::kKitIndent;
        }
        for (int l = 0; l < job.childCount(); ++l)
            printLine(out, job, *job.child(l), c, indent);
        out += " \n";
    }
    return out;
}

}  // namespace kez
