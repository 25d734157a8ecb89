#pragma once
// The maker's navigation pages: each entry of a navigation collection becomes a page group named
// after what it shows (a node's type: "TOC", "IT", "TSB", "Article", "Image", "PROM", "Table",
// "Spec", "ServiceInterval" ...; "Vehicle" for a vehicle question), filled with the node's values
// and the entry's own, and with the element URL its link follows ("NavCollection.<collection>.
// <entry>", or "PLData..." for the parts-and-labor entry).

#include <array>

#include "data/DbNode.h"
#include "shopserver/pages/PageBuilder.h"
#include "shopserver/pages/TableWriter.h"

namespace kez::shop {

struct IiSHOPNavSet;

class rUVIRBrimoltMarkupPageInterface : public MarkupPageInterface {
public:
    using Filler = void (*)(PageGroup& group, const DbNode& node);
    static constexpr int kFillerCount = 40;

    rUVIRBrimoltMarkupPageInterface() = default;

    // The collection of the page being built; no reference is held.
    void setNavSet(IiSHOPNavSet* collection) { navSet_ = collection; }
    // Whether the navigation point also has parts-and-labor data (an entry leading to it).
    void setShowPartsAndLabor(bool show) { showPartsAndLabor_ = show; }

    void addPageElements(PageGroup& root) override;
    // A COM error for a null entry or one without the node interface, E_INVALIDARG for an entry
    // of a data-base collection that this process did not make.
    void navItemGroup(PageGroup& result, IiSHOPNavItem* entry, long index) override;

    // The filler of a node type; null for types that have none.
    static Filler nodeGroupFiller(int type);

private:
    IiSHOPNavSet* navSet_ = nullptr;
    bool showPartsAndLabor_ = false;
};

// The page groups of a specification node's table.
SpecTable specTableOf(const DbNode& node);

}  // namespace kez::shop
