// The page builder's operations over BRiShop's COM objects: a navigation collection, a parts and
// labor list and the maintenance data become page groups under the builder's root; a server
// object finishes the page with its URL and vehicle description.

#include <cstdio>

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/OleConversions.h"
#include "platform/com/Property.h"
#include "platform/com/Variant.h"
#include "shopserver/http/HTTPServerRegistry.h"
#include "shopserver/objects/ExternalLogClient.h"
#include "shopserver/objects/NavigationState.h"
#include "shopserver/objects/ServerImpl.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "shopserver/pages/PageBuilder.h"

namespace kez {

using platform::com::Bstr;
using platform::com::checkResult;
using platform::com::ComPtr;
using platform::com::textProperty;
using platform::com::valueProperty;
using namespace kez::shop;

namespace {

// A getter can succeed and still hand out null; this turns such an answer into an E_POINTER
// failure for the interface before the pointer is used.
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
    const LONG count = valueProperty(messages, &IiSHOPMessageSet::get_Count);
    for (LONG i = 1; i <= count; ++i) {
        platform::com::Variant entry;
        checkResult(messages->get_Item(i, &entry), messages, IiSHOPMessageSet::iid);
        ComPtr<IiSHOPMessage> message;
        // An IDispatch is an IUnknown and both share the VARIANT's storage, so punkVal serves
        // either type. A value of another type leaves message null and ends in the error below; it
        // is not skipped.
        if ((entry.vt == VT_DISPATCH || entry.vt == VT_UNKNOWN) && entry.punkVal)
            entry.punkVal->QueryInterface(IiSHOPMessage::iid, message.outVoid());
        needObject(message.get());
        // The caller walks the same set twice, with kind 0 before the line's detail and kind 1
        // after it. A message of type 2 would match neither pass and not appear.
        if (valueProperty(message.get(), &IiSHOPMessage::get_Type) != kind)
            continue;
        PageGroup group(name);
        group.setText(bstrToStdString(textProperty(message.get(), &IiSHOPMessage::get_Text).get()));
        element.appendChild(std::move(group));
    }
}

}  // namespace

void PageBuilder::addNavCollection(IiSHOPNavSet* collection, const std::string& rootName,
                                   bool clear)
{
    if (clear)
        root_.clear();
    // The root has been cleared by now if that was asked, so a null collection with clear set
    // leaves an empty root, not the previous page.
    if (!collection)
        return;
    root_.addAttribute("GroupDescription", textProperty(collection, &IiSHOPNavSet::get_Description));
    root_.addAttribute("GroupName", textProperty(collection, &IiSHOPNavSet::get_Name));
    root_.addAttribute("GroupOwner", textProperty(collection, &IiSHOPNavSet::get_Owner));
    root_.addAttribute("GroupNumber",
                       static_cast<std::int32_t>(valueProperty(collection, &IiSHOPNavSet::get_Number)));
    root_.setName(rootName);
    if (markupPage_)
        markupPage_->addPageElements(root_);
    const LONG count = valueProperty(collection, &IiSHOPNavSet::get_Count);
    for (LONG i = 1; i <= count; ++i) {
        // An entry without the navigation-entry interface is passed on as null.
        ComPtr<IiSHOPNavItem> item = NavigationState::itemAt(collection, i);
        // Without a markup page the group stays empty but is still appended, so the root gets one
        // child per entry either way. The index passed on counts from 1 and ends up in the entry's
        // link.
        PageGroup group;
        if (markupPage_)
            markupPage_->navItemGroup(group, item.get(), i);
        root_.appendChild(std::move(group));
    }
}

// The list is a cursor: MoveFirst sets it on the first line, the getters read the line it stands
// on, and MoveNext goes on. Everything about a line therefore has to be read before the step at
// the loop's end. The text parameter is ignored, as the root is named "PLData" here.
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
    const LONG count = valueProperty(list, &IiSHOPPartsLaborDataItemList::get_Count);
    for (LONG i = 0; i < count; ++i) {
        PageGroup line("Line");
        PageGroup element;
        // Fetched once and used on both sides of the detail, so that the messages before and after
        // come from the same set.
        ComPtr<IiSHOPMessageSet> messages;
        checkResult(list->get_Messages(messages.out()), list, IiSHOPPartsLaborDataItemList::iid);
        addMessages(element, messages.get(), 0, "BeforeMessage");

        PageGroup detail;
        detail.addAttribute("Description",
                            textProperty(list, &IiSHOPPartsLaborDataItemList::get_Description));
        // The type names both the outer element and its detail: 2 gives a "LaborElement" holding
        // "Labor". An unknown type leaves both without a name, yet the line is still appended with
        // its description.
        switch (valueProperty(list, &IiSHOPPartsLaborDataItemList::get_ItemType)) {
        case 0:
            element.setName("MessageElement");
            detail.setName("Description");
            break;
        case 1: {
            ComPtr<IiSHOPPrice> price;
            checkResult(list->get_Price(price.out()), list, IiSHOPPartsLaborDataItemList::iid);
            needObject(price.get());
            // A price never set (the no-price value) shows as none.
            const CY amount = valueProperty(price.get(), &IiSHOPPrice::get_MSRP);
            Bstr msrp;
            // CY counts ten-thousandths in a 64-bit integer, 12.50 being 125000, so comparing the
            // integers is exact. For the no-price value msrp stays empty and the attribute is
            // added empty. The text of a real price follows the user's locale.
            if (amount.int64 != valueProperty(price.get(), &IiSHOPPrice::get_NoPriceValue).int64)
                checkResult(VarBstrFromCy(amount, LOCALE_USER_DEFAULT, 0, msrp.out()), price.get(),
                            IiSHOPPrice::iid);
            detail.addAttribute("MSRP", msrp);
            detail.addAttribute("PartNumber",
                                textProperty(list, &IiSHOPPartsLaborDataItemList::get_PartNumber));
            const float quantity = valueProperty(list, &IiSHOPPartsLaborDataItemList::get_Quantity);
            detail.addAttribute("Quantity", static_cast<double>(quantity));
            detail.addAttribute("QuantityUOM",
                                textProperty(list, &IiSHOPPartsLaborDataItemList::get_QuantityUOM));
            ComPtr<IiSHOPManufacturer> maker;
            checkResult(list->get_Manufacturer(maker.out()), list,
                        IiSHOPPartsLaborDataItemList::iid);
            needObject(maker.get());
            std::string makerName =
                bstrToStdString(textProperty(maker.get(), &IiSHOPManufacturer::get_Name).get());
            // Left out when empty, unlike MSRP, which is added even without a price.
            if (!makerName.empty())
                detail.addAttribute("Manufacturer", std::move(makerName));
            detail.setName("Part");
            element.setName("PartElement");
            break;
        }
        case 2:
            detail.addAttribute("SkillLevelCode",
                                textProperty(list, &IiSHOPPartsLaborDataItemList::get_SkillLevelCode));
            detail.addAttribute("SkillLevelText",
                                textProperty(list, &IiSHOPPartsLaborDataItemList::get_SkillLevelText));
            detail.addAttribute("WarrantyTime",
                                textProperty(list, &IiSHOPPartsLaborDataItemList::get_WarrantyTime));
            detail.addAttribute("StandardTime",
                                textProperty(list, &IiSHOPPartsLaborDataItemList::get_StandardTime));
            detail.setName("Labor");
            element.setName("LaborElement");
            break;
        default:
            break;
        }
        element.appendChild(std::move(detail));
        // Has to come after the detail, to keep the order of children, and before the element is
        // moved into the line, after which nothing more can be added to it.
        addMessages(element, messages.get(), 1, "AfterMessage");
        line.appendChild(std::move(element));
        root_.appendChild(std::move(line));
        // The step is also made after the last line and its failure ends the page, so a list has
        // to accept being moved past its end.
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
    // The results of MoveFirst and MoveNext are not looked at here: the count alone ends the loop.
    // The getters go through textProperty on whichever entry the cursor stands on.
    data->MoveFirst();
    using Getter = HRESULT (IiSHOPMaintenanceData::*)(BSTR*);
    // Pairs an attribute name with the getter that fills it, so a further field needs one more row
    // in the table. The attributes are added in the table's order.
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
            element.addAttribute(field.name, textProperty(data, field.get));
        // The first entry stands for the whole group and supplies the two values the group name is
        // built from. They are read before the element is moved into the root.
        if (i == 1) {
            root_.addAttribute("DrivingCondition", element.attribute("DrivingCondition"));
            root_.addAttribute("MileageInterval", element.attribute("MileageInterval"));
        }
        root_.appendChild(std::move(element));
        data->MoveNext();
    }
    // With "Normal" and "5000" taken from the first entry, the group name becomes "Normal Driving
    // at 5000 Miles".
    root_.addAttribute("GroupName", root_.attribute("DrivingCondition") + " Driving at " +
                                        root_.attribute("MileageInterval") + " Miles");
}

std::string PageBuilder::finishPage(rUVIRServerImpl& server, KezDb* dataBase)
{
    // Logs the name that the add operations left on the root, so they have to run first. The URL
    // and vehicle text are asked of the server at this moment and describe its state now, not when
    // the entries were added.
    ExternalLogClient::instance().log(root_.attribute("GroupName"), {});
    return finishPage(server.getHTTPServer().getURL(&server), server.vehicleDescription(),
                      dataBase);
}

}  // namespace kez
