#pragma once
// The estimate's customer data and totals in the byte form the estimate service hands to
// shop-management programs: twelve 256-byte texts (at most 255 characters and a terminating
// zero, longer texts cut), 32-bit integers and floats, little-endian.
//
//   customer block  (3332 bytes): the texts, the taxable flag, the labor-rate amount ("%.2f")
//   customer record (3344 bytes): version 2, size 3344, the texts, the taxable flag, parts and
//                                 labor tax in percent, the labor-rate amount
//   totals          (5 floats):   labor (0), parts (1), sub total (7), tax (5), total (8)

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kez {

class Estimate;

static_assert(std::endian::native == std::endian::little,
              "the service's records are laid out in the machine's order");

inline constexpr std::size_t kServiceTextSize = 256;

struct EstimateCustomerTexts {
    char customerName[kServiceTextSize];
    char address[kServiceTextSize];
    char city[kServiceTextSize];
    char state[kServiceTextSize];
    char zip[kServiceTextSize];
    char dayPhone[kServiceTextSize];
    char nightPhone[kServiceTextSize];
    char fax[kServiceTextSize];
    char mileage[kServiceTextSize];
    char vid[kServiceTextSize];
    char serviceWriter[kServiceTextSize];
    char serviceTech[kServiceTextSize];
};

struct EstimateCustomerBlock {
    EstimateCustomerTexts texts;
    std::int32_t taxable;
    char laborRate[kServiceTextSize];
};
static_assert(sizeof(EstimateCustomerBlock) == 3332);
static_assert(offsetof(EstimateCustomerBlock, taxable) == 3072);
static_assert(offsetof(EstimateCustomerBlock, laborRate) == 3076);

struct EstimateCustomerRecord {
    std::int16_t version;
    std::int16_t size;
    EstimateCustomerTexts texts;
    std::int32_t taxable;
    float partsTax;
    float laborTax;
    char laborRate[kServiceTextSize];
};
static_assert(sizeof(EstimateCustomerRecord) == 3344);
static_assert(offsetof(EstimateCustomerRecord, taxable) == 3076);
static_assert(offsetof(EstimateCustomerRecord, partsTax) == 3080);
static_assert(offsetof(EstimateCustomerRecord, laborRate) == 3088);

struct EstimateTotalsRecord {
    float labor;
    float parts;
    float subTotal;
    float tax;
    float total;
};
static_assert(sizeof(EstimateTotalsRecord) == 20);

// Copies a text into a field of `size` bytes: cut at size - 1 characters, the rest zero.
void putServiceText(char* field, std::size_t size, const std::string& text);

// The estimate's records. The labor-rate text is written only for a labor-rate choice of A, B
// or C (labor rate 1, 2 or 3); with another the field keeps what it held.
void fillCustomerBlock(const Estimate& estimate, EstimateCustomerBlock& block);
void fillCustomerRecord(const Estimate& estimate, EstimateCustomerRecord& record);
// The totals as the estimate's totals show them (rounded to cents); nothing is written while an
// estimate is being loaded (CurrentEstimate::isLoading).
void fillEstimateTotals(Estimate& estimate, EstimateTotalsRecord& totals);

}  // namespace kez
