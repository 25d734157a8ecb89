#include "shopserver/objects/QSMarkupPage.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::checkResult;

namespace {

template <class I>
std::string textOf(I* object, HRESULT (I::*get)(BSTR*))
{
    Bstr value;
    checkResult((object->*get)(value.out()), object, I::iid);
    return bstrToStdString(value.get());
}

template <class I>
std::int32_t numberOf(I* object, HRESULT (I::*get)(LONG*))
{
    LONG value = 0;
    checkResult((object->*get)(&value), object, I::iid);
    return static_cast<std::int32_t>(value);
}

}  // namespace

void iSHOPQSMarkupPageInterface::addPageElements(PageGroup&) {}

void iSHOPQSMarkupPageInterface::navItemGroup(PageGroup& result, IiSHOPNavItem* entry,
                                              long index)
{
    result = PageGroup();
    if (!entry)
        checkResult(E_POINTER, nullptr, IiSHOPNavItem::iid);
    if (!navSet_)
        checkResult(E_POINTER, nullptr, IiSHOPNavSet::iid);
    const std::string owner = textOf(entry, &IiSHOPNavItem::get_Owner);
    const std::string itemId = textOf(entry, &IiSHOPNavItem::get_Type);
    result.setName(owner == "QSVehicle" ? std::string("Vehicle") : itemId);
    const std::int32_t collection = numberOf(navSet_.get(), &IiSHOPNavSet::get_Number);
    result.addAttribute("ElementURL", "NavCollection." + std::to_string(collection) + "." +
                                          std::to_string(index));
    result.addAttribute("GroupDescription", textOf(entry, &IiSHOPNavItem::get_Description));
    result.addAttribute("GroupName", textOf(entry, &IiSHOPNavItem::get_Name));
    result.addAttribute("GroupOwner", owner);
    result.addAttribute("Number", numberOf(entry, &IiSHOPNavItem::get_Value));
    result.addAttribute("Text", textOf(entry, &IiSHOPNavItem::get_Text));
    result.addAttribute("ItemID", itemId);
    result.addAttribute("GroupNumber", collection);
}

}  // namespace kez::shop
