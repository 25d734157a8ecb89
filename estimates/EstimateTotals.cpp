/*
 * Works out an estimate's sums in passes over its lines, writing prices, hours and totals back
 * into the lines on the way. Markup comes first because extending a line reads the marked-up price
 * or hours. Percentage lines follow, since they need the sums of the ordinary lines, and taxes
 * gather in addAmount as each amount is added. The order of the passes in compute is therefore
 * part of the result.
 */
#include "estimates/EstimateTotals.h"

#include "estimates/EstimateInfo.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateRateValues.h"

namespace kez {

EstimateTotals::EstimateTotals(const EstimateRateValues& rates, EstimateNode& root,
                               const EstimateInfo* info)
    : rates_(rates), root_(root), info_(info)
{
}

Decimal EstimateTotals::value(int index) const
{
    // An index outside the sums gives a default Decimal instead of reading past the array.
    return index >= 0 && index < kSumCount ? sums_[static_cast<size_t>(index)] : Decimal();
}

void EstimateTotals::compute()
{
    sums_.fill(Decimal());
    root_.forEachLine([&](EstimateNode& line) {
        if (line.keepPrice() == 0)
            applyMarkup(line);
    });
    root_.forEachLine([&](EstimateNode& line) { extendLine(line); });

    // Both bases are fixed before any percentage line is added, so such lines do not build on each
    // other: with parts at 200.00, two lines of 0.10 add 20.00 each, not 20.00 and 22.00. The sums
    // go by tax class, so an untaxed part is not in the parts base.
    partsBase_ = sum(PartsSubtotal);
    laborBase_ = sum(LaborSubtotal);
    root_.forEachLine([&](EstimateNode& line) {
        if (line.kind() == EstimateNode::PartsPercentKind)
            applyPercentage(line, partsBase_);
        else if (line.kind() == EstimateNode::LaborPercentKind)
            applyPercentage(line, laborBase_);
    });

    // This base is taken after the previous pass and so includes the parts and labor percentage
    // lines, but none of its own kind.
    allBase_ = sum(LaborSubtotal) + sum(PartsSubtotal) + sum(UntaxedSubtotal);
    root_.forEachLine([&](EstimateNode& line) {
        if (line.kind() == EstimateNode::SubtotalPercentKind)
            applyPercentage(line, allBase_);
    });

    sum(Subtotal) = sum(LaborSubtotal) + sum(PartsSubtotal) + sum(UntaxedSubtotal);
    Decimal serviceTax = rates_.value(EstimateRateValues::ServiceTax);
    // Untaxed amounts stay out of the service tax, which is kept apart from TaxTotal and added to
    // the total on its own.
    if (!serviceTax.isZero())
        sum(ServiceTaxSum) = serviceTax * (sum(LaborSubtotal) + sum(PartsSubtotal));
    sum(Total) = sum(Subtotal) + sum(ServiceTaxSum) + sum(TaxTotal);
    if (root_.kind() == EstimateNode::CustomItemGroupKind)
        root_.setTotal(sum(Subtotal));
}

void EstimateTotals::applyMarkup(EstimateNode& line) const
{
    // Lines made by hand keep the prices typed into them.
    if (line.catalogItem() != EstimateNode::kAftermarketCatalogItem && line.sourceId() < 1 &&
        line.id() < 1)
        return;
    if (line.kind() == EstimateNode::PartKind) {
        Decimal markup;
        if (line.catalogItem() == EstimateNode::kAftermarketCatalogItem)
            markup = rates_.value(EstimateRateValues::ApoPartsMarkup);
        else if (line.id() != EstimateNode::informationAccessChargeId)
            markup = rates_.value(EstimateRateValues::OePartsMarkup);
        std::string price = line.listPriceText();
        // The price is always derived from the list price, so computing again does not add the
        // markup twice: 80.00 with a markup of 0.25 gives 100.00 each time. Without a markup the
        // list text is taken over unchanged.
        if (!markup.isZero()) {
            Decimal list = line.listPriceValue();
            price = (list + list * markup).fixedText(2);
        }
        line.setPrice(price, EstimateNode::Marking::Quiet);
    } else if (line.kind() == EstimateNode::LaborKind) {
        Decimal markup = rates_.value(EstimateRateValues::LaborMarkup);
        std::string hours = line.listHoursText();
        if (!markup.isZero()) {
            Decimal list = line.listHoursValue();
            hours = (list + list * markup).fixedText(2);
        }
        line.setHours(hours, EstimateNode::Marking::Quiet, EstimateNode::Places::Hundredths);
    }
}

void EstimateTotals::extendLine(EstimateNode& line)
{
    Decimal amount;
    if (line.kind() == EstimateNode::LaborKind) {
        // A rate letter outside A to C gives a rate of zero, and so a price of zero.
        int index = line.rateLetter() - 'A';
        Decimal rate = index >= 0 && index <= 2 ? rates_.value(index) : Decimal();
        // The unit price is stored in cents, but the line extends the exact one: 0.25 h at 85.55
        // shows 21.39, and three of them come to 64.16, not 64.17.
        Decimal unitPrice = line.hoursValue() * rate;
        line.setPrice(unitPrice.fixedText(2), EstimateNode::Marking::Quiet);
        amount = line.quantityValue() * unitPrice;
    } else if (line.kind() == EstimateNode::PartKind) {
        amount = line.quantityValue() * line.priceValue();
    } else {
        return;
    }
    line.setTotal(amount);
    addAmount(line, amount);
}

void EstimateTotals::applyPercentage(EstimateNode& line, const Decimal& base)
{
    Decimal amount = line.quantityValue() * line.percentValue() * base;
    Decimal minimum = line.minimumValue();
    Decimal maximum = line.maximumValue();
    // The maximum is applied after the minimum and wins if the two conflict; a maximum of zero
    // means no upper limit. With quantity 1, 0.05 of 300.00 is 15.00, which a maximum of 10.00
    // cuts to 10.00.
    if (minimum > amount)
        amount = minimum;
    if (!maximum.isZero() && maximum < amount)
        amount = maximum;
    addAmount(line, line.setTotal(amount));
}

void EstimateTotals::addAmount(const EstimateNode& line, const Decimal& amount)
{
    // Amount and tax are rounded line by line, so the sums match the rounded lines. Three lines of
    // 0.33 taxed at 0.08 give 0.03 each, 0.09 together, where tax on their sum of 0.99 would be
    // 0.08.
    Decimal cents = amount.roundedToCents();
    // Without customer info the estimate counts as taxable.
    bool taxed = !info_ || info_->isTaxable();
    auto addTaxed = [&](Sum subtotal, int rateIndex, Sum taxSum) {
        sum(subtotal) += cents;
        if (!taxed)
            return;
        Decimal tax = (rates_.value(rateIndex) * cents).roundedToCents();
        sum(taxSum) += tax;
        sum(TaxTotal) += tax;
    };
    switch (line.taxClass()) {
    case EstimateNode::Untaxed: sum(UntaxedSubtotal) += cents; break;
    case EstimateNode::PartsTaxed: addTaxed(PartsSubtotal, EstimateRateValues::PartsTax, PartsTaxSum); break;
    case EstimateNode::LaborTaxed: addTaxed(LaborSubtotal, EstimateRateValues::LaborTax, LaborTaxSum); break;
    default: break;
    }
}

}  // namespace kez
