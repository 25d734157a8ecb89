#pragma once
// Prices an estimate: applies the markups to the lines' list prices and hours, extends every line
// to its total, works out the percentage charges and sums the lines by tax class into nine
// totals. Amounts are exact decimals, rounded to cents half away from zero where they become a
// line's total or a tax.

#include <array>
#include <string>

#include "estimates/Decimal.h"

namespace kez {

class EstimateInfo;
class EstimateNode;
class EstimateRateValues;

class EstimateTotals {
public:
    enum Sum {
        LaborSubtotal = 0,    // lines of tax class 2
        PartsSubtotal = 1,    // lines of tax class 1
        UntaxedSubtotal = 2,  // lines of tax class 0
        LaborTaxSum = 3,
        PartsTaxSum = 4,
        TaxTotal = 5,         // labor tax + parts tax
        ServiceTaxSum = 6,    // not rounded
        Subtotal = 7,         // 0 + 1 + 2
        Total = 8,            // subtotal + service tax + tax total
        kSumCount = 9,
    };

    // Binds the calculator; nothing is owned. Without information every taxed line is taxed.
    EstimateTotals(const EstimateRateValues& rates, EstimateNode& root, const EstimateInfo* info);

    // Recomputes every line below the root (prices, hours, totals) and the nine sums.
    void compute();

    Decimal value(int index) const;
    std::string valueText(int index) const { return value(index).fixedText(2); }

private:
    void applyMarkup(EstimateNode& line) const;
    void extendLine(EstimateNode& line);
    void applyPercentage(EstimateNode& line, const Decimal& base);
    void addAmount(const EstimateNode& line, const Decimal& amount);
    Decimal& sum(Sum index) { return sums_[index]; }

    const EstimateRateValues& rates_;
    EstimateNode& root_;
    const EstimateInfo* info_;
    Decimal partsBase_;
    Decimal laborBase_;
    Decimal allBase_;
    std::array<Decimal, kSumCount> sums_{};
};

}  // namespace kez
