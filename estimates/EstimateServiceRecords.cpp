/*
 * Copies an estimate's customer data and totals into fixed-size records that other programs read.
 * The customer block and the customer record share the helpers for the texts and the labor rate;
 * the record adds its version, its size and two tax percentages. The totals are parsed back from
 * the texts the estimate shows, so they carry the same rounding.
 */
#include "estimates/EstimateServiceRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"

namespace kez {

namespace {

void fillTexts(const EstimateInfo& info, EstimateCustomerTexts& texts)
{
    auto put = [](char* field, const std::string& text) {
        putServiceText(field, kServiceTextSize, text);
    };
    put(texts.customerName, info.customerName());
    put(texts.address, info.address());
    put(texts.city, info.city());
    put(texts.state, info.state());
    put(texts.zip, info.zip());
    put(texts.dayPhone, info.dayPhone());
    put(texts.nightPhone, info.nightPhone());
    put(texts.fax, info.fax());
    put(texts.mileage, info.mileage());
    put(texts.vid, info.vid());
    put(texts.serviceWriter, info.serviceWriter());
    put(texts.serviceTech, info.serviceTech());
}

// The amount of the labor rate the estimate chose (A, B or C) goes into the field; another
// choice leaves it as it is.
void putLaborRate(const Estimate& estimate, char (&field)[kServiceTextSize])
{
    // The letter doubles as an index into the rates: 'B' - 'A' is 1, the second rate.
    const int letter = estimate.info().rateLetter();
    if (letter >= 'A' && letter <= 'C')
        putServiceText(field, sizeof field, estimate.rates().valueText(letter - 'A'));
}

float percentOf(const Estimate& estimate, int index)
{
    return std::strtof(estimate.rates().enteredValue(index).fixedText(6).c_str(), nullptr);
}

}  // namespace

void putServiceText(char* field, std::size_t size, const std::string& text)
{
    // Zeroing the whole field first gives both the terminator and the padding, so nothing of an
    // earlier, longer text remains. A 300-character text in a 256-byte field copies 255 bytes and
    // leaves the last one zero. The size must be at least 1, or size - 1 wraps around.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

void fillCustomerBlock(const Estimate& estimate, EstimateCustomerBlock& block)
{
    fillTexts(estimate.info(), block.texts);
    block.taxable = estimate.info().isTaxable() ? 1 : 0;
    putLaborRate(estimate, block.laborRate);
}

void fillCustomerRecord(const Estimate& estimate, EstimateCustomerRecord& record)
{
    record.version = 2;
    record.size = static_cast<std::int16_t>(sizeof record);
    fillTexts(estimate.info(), record.texts);
    record.taxable = estimate.info().isTaxable() ? 1 : 0;
    record.partsTax = percentOf(estimate, 3);
    record.laborTax = percentOf(estimate, 4);
    putLaborRate(estimate, record.laborRate);
}

void fillEstimateTotals(Estimate& estimate, EstimateTotalsRecord& totals)
{
    // Returning here leaves the record as the caller passed it, so it needs defined values
    // beforehand.
    if (currentEstimate().isLoading())
        return;
    auto total = [&](int index) {
        return std::strtof(estimate.totals().valueText(index).c_str(), nullptr);
    };
    totals.labor = total(EstimateTotals::LaborSubtotal);
    totals.parts = total(EstimateTotals::PartsSubtotal);
    totals.subTotal = total(EstimateTotals::Subtotal);
    totals.tax = total(EstimateTotals::TaxTotal);
    totals.total = total(EstimateTotals::Total);
}

}  // namespace kez
