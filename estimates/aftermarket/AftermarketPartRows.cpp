/*
 * Copies a catalog part line into plain values and applies a row's actions to the estimate tree.
 * Each edit first asks takesChanges, then looks for the part's line, and answers whether the
 * change was made. Adding and looking up build the part number the same way, so a part put on the
 * estimate is found again by later quantity and removal calls. The quantity entry's text is judged
 * and stepped here without touching the estimate.
 */
#include "estimates/aftermarket/AftermarketPartRows.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "estimates/CurrentEstimate.h"
#include "estimates/Decimal.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateQuantity.h"
#include "estimates/partslabor/PnlCtrl.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Property.h"
#include "platform/os/Text.h"

namespace kez {

using platform::com::Bstr;
using platform::com::checkResult;

namespace {

std::string textOf(IQSPartLine2* line, HRESULT (IQSPartLine::*get)(BSTR*))
{
    return platform::com::textProperty(line, get).ansi();
}

LONG numberOf(IQSPartLine2* line, HRESULT (IQSPartLine::*get)(LONG*))
{
    return platform::com::valueProperty(line, get);
}

EstimateNode* firstPartChild(EstimateNode* line)
{
    for (int i = 0; i < line->childCount(); ++i)
        if (EstimateNode* c = line->child(i); c->kind() == EstimateNode::PartKind)
            return c;
    return nullptr;
}

}  // namespace

CatalogPartLine CatalogPartLine::read(IQSPartLine2* line)
{
    // A failing property raises before the return, so no half-filled part reaches a row.
    CatalogPartLine part;
    part.item = numberOf(line, &IQSPartLine::get_Item);
    LineTypes type = PartLineType;
    checkResult(line->get_LineType(&type), line, IQSPartLine2::iid);
    part.lineType = type;
    part.catalogCode = textOf(line, &IQSPartLine::get_CatalogCode);
    part.partNumber = textOf(line, &IQSPartLine::get_PartNumber);
    part.catalogName = textOf(line, &IQSPartLine::get_CatalogName);
    part.stock = numberOf(line, &IQSPartLine::get_IsStockItem) != 0;
    checkResult(line->get_Price(&part.price), line, IQSPartLine::iid);
    return part;
}

bool CatalogPartLine::isCatalogPart() const
{
    return item == EstimateNode::kAftermarketCatalogItem && lineType == PartLineType;
}

std::string CatalogPartLine::estimatePartNumber() const
{
    // addCatalogPart stores this form and findCatalogPart searches by it. Changing one side alone
    // would leave parts without a number unfound and let them be added twice.
    std::string number(platform::trim(partNumber));
    return number.empty() ? "N/A" : number;
}

std::string CatalogPartLine::estimateDescription() const
{
    std::string text(platform::trim(catalogName));
    return stock ? text + " [S]" : text;
}

std::string currencyText(CY value)
{
    // The scaling works on the whole number, not through a double: 123400 becomes 12.3400 and then
    // "12.34".
    return Decimal::fromInteger(value.int64).shifted(-4).fixedText(2);
}

int aftermarketSpinQuantity(const std::string& text, int position)
{
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Text that gives no number, a non-finite value or one beyond a billion counts as 0. The bound
    // also keeps the result within int.
    if (end == text.c_str() || !std::isfinite(v) || std::fabs(v) > 1e9)
        v = 0;
    // A value equal to the position steps up. "2.5" gives 3 with the spin at 3 and 2 with it at 2;
    // "4" at 3 gives 3.
    bool down = v > position;
    double next = v == std::floor(v) ? (down ? v - 1 : v + 1)
                                     : (down ? std::floor(v) : std::ceil(v));
    // It wraps once, by 100: "100" stepping up gives 101 and then 1, "0" stepping down gives -1
    // and then 99, but "500" stepping down gives 499 and then 399.
    if (next > PnlSpinBox::kHighest)
        next -= PnlSpinBox::kHighest;
    else if (next < 0)
        next += PnlSpinBox::kHighest;
    return static_cast<int>(next);
}

QuantityAction quantityAction(const std::string& text, bool validate, bool removeAtZero)
{
    // Validity is judged before zero, so "abc" is refused when validate is set; with removeAtZero
    // alone it takes the part off.
    if (validate && !isQuantityText(text))
        return QuantityAction::Refuse;
    if (removeAtZero && Decimal::parse(text).isZero())
        return QuantityAction::Remove;
    return QuantityAction::Set;
}

EstimateNode* findCatalogPart(Estimate& estimate, const CatalogPartLine& part)
{
    return estimate.findNodeByCode(part.catalogCode, part.estimatePartNumber());
}

std::string catalogPartQuantity(Estimate& estimate, const CatalogPartLine& part)
{
    EstimateNode* line = part.isCatalogPart() ? findCatalogPart(estimate, part) : nullptr;
    if (!line)
        return "0";
    // A part child's quantity wins over the line's own, and a line that is no part and has no such
    // child shows "0".
    if (EstimateNode* child = firstPartChild(line))
        return child->quantityText();
    return line->kind() == EstimateNode::PartKind ? line->quantityText() : "0";
}

PartEdit addCatalogPart(Estimate& estimate, const CatalogPartLine& part,
                        const std::string& groupTitle, const CatalogVehicleStamp& vehicle)
{
    if (!takesChanges(estimate))
        return PartEdit::ReadOnly;
    // A part already there is turned away before the vehicle is stamped, so a repeated add leaves
    // the estimate's vehicle data as it was.
    if (!part.isCatalogPart() || findCatalogPart(estimate, part))
        return PartEdit::Unchanged;
    if (vehicle.noCurrentCar)
        estimate.info().setVehicleText(vehicle.text);
    estimate.info().setCatalogVehicleId(vehicle.id);
    auto line = std::make_unique<EstimateNode>();
    line->setKind(EstimateNode::PartKind);
    line->setTaxClass(EstimateNode::PartsTaxed);
    line->setDescription(part.estimateDescription());
    line->setCatalogItem(part.item);
    line->setCatalogCode(part.catalogCode);
    line->setPartNumber(part.estimatePartNumber());
    line->setQuantity("1");
    // The catalog's price is the list price: the totals make the selling price of it with the
    // markup of other makers' parts.
    line->setListPrice(currencyText(part.price));
    auto group = std::make_unique<EstimateNode>();
    group->setDescription(groupTitle);
    group->setCatalogItem(part.item);
    group->setQuantity("1");
    // The line must join the group before the group is moved into addNode; after that neither
    // pointer may be used here.
    group->addChild(std::move(line));
    return estimate.addNode(std::move(group), Estimate::OtherVehicle::TakeLine,
                            Estimate::AccessCharge::Add)
               ? PartEdit::Done
               : PartEdit::Unchanged;
}

PartEdit removeCatalogPart(Estimate& estimate, const CatalogPartLine& part)
{
    if (!takesChanges(estimate))
        return PartEdit::ReadOnly;
    EstimateNode* line = findCatalogPart(estimate, part);
    if (!line)
        return PartEdit::Unchanged;
    estimate.removeNode(line);
    return PartEdit::Done;
}

PartEdit setCatalogPartQuantity(Estimate& estimate, const CatalogPartLine& part,
                                const std::string& text)
{
    if (!takesChanges(estimate))
        return PartEdit::ReadOnly;
    // The aftermarket item is tested first, so its own value plays no part in the >= 0 test. Other
    // items are found by their number, and negative ones not at all.
    EstimateNode* line = part.item == EstimateNode::kAftermarketCatalogItem
                             ? findCatalogPart(estimate, part)
                         : part.item >= 0 ? estimate.findNodeByCatalogItem(part.item)
                                          : nullptr;
    if (!line)
        return PartEdit::Unchanged;
    std::string quantity = text.empty() ? "0" : text;
    bool taken = true;
    if (EstimateNode* child = firstPartChild(line))
        taken = child->setQuantity(quantity);
    // setQuantity stands before && so that the line is set even when its child refused; swapped,
    // that refusal would skip the line. Done needs both to accept.
    taken = line->setQuantity(quantity) && taken;
    return taken ? PartEdit::Done : PartEdit::Unchanged;
}

}  // namespace kez
