#pragma once
// The parent firm's navigation pages: each entry of a catalog collection becomes a page group
// named after the entry's item id ("QSPartGroupQuery", "QSPartGroupData"; "Vehicle" for a
// vehicle question), with the element URL its link follows ("NavCollection.<collection>.
// <entry>") and the collection's number as its group number.

#include "platform/com/ComPtr.h"
#include "shopserver/pages/PageBuilder.h"

namespace kez::shop {

struct IiSHOPNavSet;
class iSHOPQSServerImpl;

class iSHOPQSMarkupPageInterface : public MarkupPageInterface {
public:
    explicit iSHOPQSMarkupPageInterface(iSHOPQSServerImpl* server) : server_(server) {}

    // The collection of the next pages; a reference is held until another is given.
    void setNavSet(IiSHOPNavSet* collection) { navSet_ = collection; }

    // Adds nothing: the parent firm's pages have no elements of their own.
    void addPageElements(PageGroup& root) override;
    // A COM error for a null entry or a failing entry or collection.
    void navItemGroup(PageGroup& result, IiSHOPNavItem* entry, long index) override;

    iSHOPQSServerImpl* server() const { return server_; }

private:
    iSHOPQSServerImpl* server_;
    platform::com::ComPtr<IiSHOPNavSet> navSet_;
};

}  // namespace kez::shop
