/*
 * Fills a page group from one navigation entry: its name, the link that leads back to it, and its
 * texts. setNavSet has to come before navItemGroup, because the collection's number goes into both
 * the link and the group number. Without a collection or an entry the call fails before the group
 * gets a name.
 */
#include "shopserver/objects/QSMarkupPage.h"

#include "platform/com/ComError.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

using platform::com::checkResult;

void iSHOPQSMarkupPageInterface::addPageElements(PageGroup&) {}

void iSHOPQSMarkupPageInterface::navItemGroup(PageGroup& result, IiSHOPNavItem* entry,
                                              long index)
{
    result = PageGroup();
    if (!entry)
        checkResult(E_POINTER, nullptr, IiSHOPNavItem::iid);
    if (!navSet_)
        checkResult(E_POINTER, nullptr, IiSHOPNavSet::iid);
    const std::string owner = textAttribute(entry, &IiSHOPNavItem::get_Owner);
    const std::string itemId = textAttribute(entry, &IiSHOPNavItem::get_Type);
    result.setName(owner == "QSVehicle" ? std::string("Vehicle") : itemId);
    const std::int32_t collection =
        platform::com::valueProperty(navSet_.get(), &IiSHOPNavSet::get_Number);
    // Entry 3 of collection -2 gives "NavCollection.-2.3". The index is the entry's place in the
    // collection; the value it carries goes into "Number" and may differ.
    result.addAttribute("ElementURL", "NavCollection." + std::to_string(collection) + "." +
                                          std::to_string(index));
    result.addAttribute("GroupDescription", textAttribute(entry, &IiSHOPNavItem::get_Description));
    result.addAttribute("GroupName", textAttribute(entry, &IiSHOPNavItem::get_Name));
    result.addAttribute("GroupOwner", owner);
    result.addAttribute("Number", platform::com::valueProperty(entry, &IiSHOPNavItem::get_Value));
    result.addAttribute("Text", textAttribute(entry, &IiSHOPNavItem::get_Text));
    result.addAttribute("ItemID", itemId);
    result.addAttribute("GroupNumber", collection);
}

}  // namespace kez::shop
