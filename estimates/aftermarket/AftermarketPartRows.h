#pragma once
// What an aftermarket part row does to the current estimate, apart from its windows: the part
// line read from the catalog, the group and part lines it becomes, its quantity, and the spin
// rule of its quantity entry. A read-only estimate refuses every change.

#include <cstdint>
#include <string>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"

namespace kez {

class Estimate;
class EstimateNode;

// The fields of a catalog part line that a row shows and puts on the estimate.
struct CatalogPartLine {
    std::int32_t item = 0;
    LONG lineType = PartLineType;
    std::string catalogCode;
    std::string partNumber;  // as the catalog gives it
    std::string catalogName;
    bool stock = false;
    CY price{};

    // Raises the COM error of a failing property.
    static CatalogPartLine read(IQSPartLine2* line);

    // Whether the row can go on the estimate as a catalog part.
    bool isCatalogPart() const;
    // The part number the estimate keeps: trimmed, "N/A" when empty.
    std::string estimatePartNumber() const;
    // The catalog name trimmed, with " [S]" for a stock item.
    std::string estimateDescription() const;
};

// A currency value (ten-thousandths) as the estimate and the page show it: two places, an exact
// half rounding away from zero (2.675 gives "2.68").
std::string currencyText(CY value);

// The spin rule of a quantity entry after the spin moved to `position`: a step down when the
// entry's value is above the position, else up; a whole value moves by one, any other to its
// floor or ceiling; above 100 it wraps down by 100, below 0 up by 100. The new value, whole.
int aftermarketSpinQuantity(const std::string& text, int position);

// What a quantity entry's text does to its row: refused (message 33010, the focus stays), the
// part taken off (a text that reads as 0 or not at all, when leaving the entry), or the quantity
// set.
enum class QuantityAction { Refuse, Remove, Set };
QuantityAction quantityAction(const std::string& text, bool validate, bool removeAtZero);

// A read-only estimate refuses each change below: ReadOnly, after the refusal is reported
// (takesChanges).
enum class PartEdit { Done, ReadOnly, Unchanged };

// The estimate line of the part (catalog code and part number), null when it is not on it.
EstimateNode* findCatalogPart(Estimate& estimate, const CatalogPartLine& part);
// The quantity a row shows for the part: that of the line's first part child, else the line's
// own when it is a part; "0" when the part is not on the estimate.
std::string catalogPartQuantity(Estimate& estimate, const CatalogPartLine& part);
// The catalog vehicle a new part stamps on the estimate: its id always, its text only when no
// Kez car is current (then the estimate names no other vehicle).
struct CatalogVehicleStamp {
    std::int32_t id = 0;
    bool noCurrentCar = false;
    std::string text;
};

// Puts the part on the estimate under a group line titled `groupTitle`, unless it is there.
PartEdit addCatalogPart(Estimate& estimate, const CatalogPartLine& part,
                        const std::string& groupTitle, const CatalogVehicleStamp& vehicle = {});
// Takes the part off (and a group it leaves empty).
PartEdit removeCatalogPart(Estimate& estimate, const CatalogPartLine& part);
// Sets the quantity on the line's first part child and on the line; Unchanged when the part is
// not on the estimate or the text is no quantity.
PartEdit setCatalogPartQuantity(Estimate& estimate, const CatalogPartLine& part,
                                const std::string& text);

}  // namespace kez
