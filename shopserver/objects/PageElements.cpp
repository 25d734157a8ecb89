// The page builder's operations over BRiShop's COM objects: a navigation collection, a parts and
// labor list and the maintenance data become page groups under the builder's root; a server
// object finishes the page with its URL and vehicle description.

#include <cstdio>

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/OleConversions.h"
#include "platform/com/Variant.h"
#include "shopserver/http/HTTPServerRegistry.h"
#include "shopserver/objects/ExternalLogClient.h"
#include "shopserver/objects/ServerImpl.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "shopserver/pages/PageBuilder.h"

namespace kez {

using platform::com::Bstr;
using platform::com::checkResult;
using platform::com::ComPtr;
using namespace kez::shop;

namespace {

// A text of a COM object through one of its getters; a failed call raises the COM error.
template <class I>
Bstr textOf(I* object, HRESULT (I::*get)(BSTR*))
{
    Bstr text;
    checkResult((object->*get)(text.out()), object, I::iid);
    return text;
}

template <class I, class T>
T valueOf(I* object, HRESULT (I::*get)(T*))
{
    T value{};
    checkResult((object->*get)(&value), object, I::iid);
    return value;
}

template <class I>
void needObject(I* object)
{
    if (!object)
        checkResult(E_POINTER, nullptr, I::iid);
}

// The messages of the item whose kind is asked for, as children named `name`.
void addMessages(PageGroup& element, IiSHOPMessageSet* messages, LONG kind, const char* name)
{
    // An item without messages may have no message set at all.
    if (!messages)
        return;
    const LONG count = valueOf(messages, &IiSHOPMessageSet::get_Count);
    for (LONG i = 1; i <= count; ++i) {
        platform::com::Variant entry;
        checkResult(messages->get_Item(i, &entry), messages, IiSHOPMessageSet::iid);
        ComPtr<IiSHOPMessage> message;
        if ((entry.vt == VT_DISPATCH || entry.vt == VT_UNKNOWN) && entry.punkVal)
            entry.punkVal->QueryInterface(IiSHOPMessage::iid, message.outVoid());
        needObject(message.get());
        if (valueOf(message.get(), &IiSHOPMessage::get_Type) != kind)
            continue;
        PageGroup group(name);
        group.setText(bstrToStdString(textOf(message.get(), &IiSHOPMessage::get_Text).get()));
        element.appendChild(std::move(group));
    }
}

}  // namespace

void PageBuilder::addNavCollection(IiSHOPNavSet* collection, const std::string& rootName,
                                   bool clear)
{
    if (clear)
        root_.clear();
    if (!collection)
        return;
    root_.addAttribute("GroupDescription", textOf(collection, &IiSHOPNavSet::get_Description));
    root_.addAttribute("GroupName", textOf(collection, &IiSHOPNavSet::get_Name));
    root_.addAttribute("GroupOwner", textOf(collection, &IiSHOPNavSet::get_Owner));
    root_.addAttribute("GroupNumber",
                       static_cast<std::int32_t>(valueOf(collection, &IiSHOPNavSet::get_Number)));
    root_.setName(rootName);
    if (markupPage_)
        markupPage_->addPageElements(root_);
    const LONG count = valueOf(collection, &IiSHOPNavSet::get_Count);
    for (LONG i = 1; i <= count; ++i) {
        platform::com::Variant entry;
        checkResult(collection->get_Item(i, &entry), collection, IiSHOPNavSet::iid);
        ComPtr<IiSHOPNavItem> item;
        if ((entry.vt == VT_DISPATCH || entry.vt == VT_UNKNOWN) && entry.punkVal)
            entry.punkVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
        PageGroup group;
        if (markupPage_)
            markupPage_->navItemGroup(group, item.get(), i);
        root_.appendChild(std::move(group));
    }
}

void PageBuilder::addPartsLaborData(IiSHOPPartsLaborDataItemList* list, const std::string&,
                                    bool clear)
{
    if (clear)
        root_.clear();
    if (!list)
        return;
    root_.setName("PLData");
    root_.addAttribute("GroupName", "PLData");
    checkResult(list->MoveFirst(), list, IiSHOPPartsLaborDataItemList::iid);
    const LONG count = valueOf(list, &IiSHOPPartsLaborDataItemList::get_Count);
    for (LONG i = 0; i < count; ++i) {
        PageGroup line("Line");
        PageGroup element;
        ComPtr<IiSHOPMessageSet> messages;
        checkResult(list->get_Messages(messages.out()), list, IiSHOPPartsLaborDataItemList::iid);
        addMessages(element, messages.get(), 0, "BeforeMessage");

        PageGroup detail;
        detail.addAttribute("Description",
                            textOf(list, &IiSHOPPartsLaborDataItemList::get_Description));
        switch (valueOf(list, &IiSHOPPartsLaborDataItemList::get_ItemType)) {
        case 0:
            element.setName("MessageElement");
            detail.setName("Description");
            break;
        case 1: {
            ComPtr<IiSHOPPrice> price;
            checkResult(list->get_Price(price.out()), list, IiSHOPPartsLaborDataItemList::iid);
            needObject(price.get());
            Bstr msrp;
            checkResult(VarBstrFromCy(valueOf(price.get(), &IiSHOPPrice::get_MSRP),
                                      LOCALE_USER_DEFAULT, 0, msrp.out()),
                        price.get(), IiSHOPPrice::iid);
            detail.addAttribute("MSRP", msrp);
            detail.addAttribute("PartNumber",
                                textOf(list, &IiSHOPPartsLaborDataItemList::get_PartNumber));
            const float quantity = valueOf(list, &IiSHOPPartsLaborDataItemList::get_Quantity);
            detail.addAttribute("Quantity", static_cast<double>(quantity));
            detail.addAttribute("QuantityUOM",
                                textOf(list, &IiSHOPPartsLaborDataItemList::get_QuantityUOM));
            ComPtr<IiSHOPManufacturer> maker;
            checkResult(list->get_Manufacturer(maker.out()), list,
                        IiSHOPPartsLaborDataItemList::iid);
            needObject(maker.get());
            std::string makerName =
                bstrToStdString(textOf(maker.get(), &IiSHOPManufacturer::get_Name).get());
            if (!makerName.empty())
                detail.addAttribute("Manufacturer", std::move(makerName));
            detail.setName("Part");
            element.setName("PartElement");
            break;
        }
        case 2:
            detail.addAttribute("SkillLevelCode",
                                textOf(list, &IiSHOPPartsLaborDataItemList::get_SkillLevelCode));
            detail.addAttribute("SkillLevelText",
                                textOf(list, &IiSHOPPartsLaborDataItemList::get_SkillLevelText));
            detail.addAttribute("WarrantyTime",
                                textOf(list, &IiSHOPPartsLaborDataItemList::get_WarrantyTime));
            detail.addAttribute("StandardTime",
                                textOf(list, &IiSHOPPartsLaborDataItemList::get_StandardTime));
            detail.setName("Labor");
            element.setName("LaborElement");
            break;
        default:
            break;
        }
        element.appendChild(std::move(detail));
        addMessages(element, messages.get(), 1, "AfterMessage");
        line.appendChild(std::move(element));
        root_.appendChild(std::move(line));
        checkResult(list->MoveNext(), list, IiSHOPPartsLaborDataItemList::iid);
    }
}

void PageBuilder::addServiceIntervals(IiSHOPMaintenanceData* data, bool clear)
{
    if (clear)
        root_.clear();
    if (!data)
        return;
    root_.setName("ServiceIntervals");
    // A count that cannot be read is no entries, never an unset number.
    LONG count = 0;
    if (FAILED(data->get_Count(&count)))
        count = 0;
    data->MoveFirst();
    using Getter = HRESULT (IiSHOPMaintenanceData::*)(BSTR*);
    struct Field {
        const char* name;
        Getter get;
    };
    const Field fields[] = {
        {"DrivingCondition", &IiSHOPMaintenanceData::get_DrivingCondition},
        {"MileageInterval", &IiSHOPMaintenanceData::get_MileageInterval},
        {"KilometerInterval", &IiSHOPMaintenanceData::get_KilometerInterval},
        {"TimeInterval", &IiSHOPMaintenanceData::get_TimeInterval},
        {"TimeUnits", &IiSHOPMaintenanceData::get_TimeUnits},
        {"Operation", &IiSHOPMaintenanceData::get_Operation},
        {"Component", &IiSHOPMaintenanceData::get_Component},
        {"Notes", &IiSHOPMaintenanceData::get_Notes},
    };
    for (LONG i = 1; i <= count; ++i) {
        PageGroup element("ServiceIntervalElement");
        for (const Field& field : fields)
            element.addAttribute(field.name, textOf(data, field.get));
        if (i == 1) {
            root_.addAttribute("DrivingCondition", element.attribute("DrivingCondition"));
            root_.addAttribute("MileageInterval", element.attribute("MileageInterval"));
        }
        root_.appendChild(std::move(element));
        data->MoveNext();
    }
    root_.addAttribute("GroupName", root_.attribute("DrivingCondition") + " Driving at " +
                                        root_.attribute("MileageInterval") + " Miles");
}

std::string PageBuilder::finishPage(rUVIRServerImpl& server, KezDb* dataBase)
{
    ExternalLogClient::instance().log(root_.attribute("GroupName"), {});
    return finishPage(server.getHTTPServer().getURL(&server), server.vehicleDescription(),
                      dataBase);
}

}  // namespace kez
