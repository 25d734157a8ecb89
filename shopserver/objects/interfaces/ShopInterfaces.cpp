/*
 * Builds the run-time descriptions of the shop's COM interfaces and gathers them into two library
 * descriptions. Each description() holds one table that ties an interface's iid and base to its
 * members, their dispids, names and argument names. Tables that several interfaces share come from
 * templates instantiated per interface. kivLibrary() joins the tables into classes by CLSID, and
 * standardShopLibrary() lists a further set of interfaces with no classes.
 * addShopInterfaceDescriptions() is the entry point that registers both, and the first use of a
 * library builds the tables it names.
 */
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

using namespace platform::com;

// The description is a function-local static, so it is built on the first call, concurrent first
// calls wait for that one construction, and later calls return the same object. The reference has
// to stay valid because derived descriptions, classes and libraries keep its address; returning by
// value would leave them with dangling pointers.
const InterfaceDesc& IiSHOPNavItem::description()
{
    using I = IiSHOPNavItem;
    // The base is passed as a pointer to another description, and calling its function here makes
    // sure the base exists before this one is built. These getters have only a result, so their
    // entries give no argument names.
    static const InterfaceDesc d("IiSHOPNavItem", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Description>(1, "Description"),
                                     propget<&I::get_Name>(2, "Name"),
                                     propget<&I::get_Owner>(3, "Owner"),
                                     propget<&I::get_Value>(4, "Value"),
                                     propget<&I::get_Text>(5, "Text"),
                                     propget<&I::get_Type>(6, "Type"),
                                 });
    return d;
}

// Item uses DISPID_VALUE, which is 0 and marks the default member in Automation, so a script
// client can write set(n) for set.Item(n). The other ids start at 1.
const InterfaceDesc& IiSHOPNavSet::description()
{
    using I = IiSHOPNavSet;
    // Argument names follow the parameter order of the method, with the result last: for Item,
    // "position" goes in and "item" comes out.
    static const InterfaceDesc d("IiSHOPNavSet", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Item>(DISPID_VALUE, "Item", {"position", "item"}),
                                     propget<&I::get_Count>(1, "Count"),
                                     propget<&I::get_Description>(2, "Description"),
                                     propget<&I::get_Name>(3, "Name"),
                                     propget<&I::get_Number>(4, "Number"),
                                     propget<&I::get_Owner>(5, "Owner"),
                                     method<&I::Reserved13>(6, "Reserved13"),
                                 });
    return d;
}

// Dispids are local to an interface. Count is 1 here as in IiSHOPNavSet, but ids 2 to 6 of that
// interface mean nothing on this one, so a client must not carry ids from one set to the other.
const InterfaceDesc& IiSHOPNavStateSet::description()
{
    using I = IiSHOPNavStateSet;
    static const InterfaceDesc d("IiSHOPNavStateSet", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Item>(DISPID_VALUE, "Item", {"position", "item"}),
                                     propget<&I::get_Count>(1, "Count"),
                                 });
    return d;
}

const InterfaceDesc& IBRiSHOPNavSet::description()
{
    // This table and the one of IBRiSHOPNavItem pass kInterfaceDispatchOnly after the member list;
    // the other tables in these definitions leave that argument at its default.
    static const InterfaceDesc d("IBRiSHOPNavSet", iid, &dispatchDescription(),
                                 {method<&IBRiSHOPNavSet::URL>(1, "URL")}, kInterfaceDispatchOnly);
    return d;
}

// ParentNode and ComponentId are described with method<>, not propget<>, although they read like
// properties. The kind is part of the late-bound contract: IDispatch::Invoke gets it as a flag
// next to the dispid, so changing the kind changes what callers have to ask for.
const InterfaceDesc& IBRiSHOPNavItem::description()
{
    static const InterfaceDesc d("IBRiSHOPNavItem", iid, &dispatchDescription(),
                                 {
                                     method<&IBRiSHOPNavItem::ParentNode>(1, "ParentNode"),
                                     method<&IBRiSHOPNavItem::ComponentId>(2, "ComponentId"),
                                 },
                                 kInterfaceDispatchOnly);
    return d;
}

// The value getters take no position. They answer for the row the cursor stands on, and MoveFirst,
// MoveNext and MovePrevious change that row, so a client that wants another row moves first and
// then reads.
const InterfaceDesc& IiSHOPMaintenanceData::description()
{
    using I = IiSHOPMaintenanceData;
    static const InterfaceDesc d("IiSHOPMaintenanceData", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Count>(1, "Count"),
                                     propget<&I::get_DrivingCondition>(2, "DrivingCondition"),
                                     propget<&I::get_MileageInterval>(3, "MileageInterval"),
                                     propget<&I::get_KilometerInterval>(4, "KilometerInterval"),
                                     propget<&I::get_TimeInterval>(5, "TimeInterval"),
                                     propget<&I::get_TimeUnits>(6, "TimeUnits"),
                                     propget<&I::get_Operation>(7, "Operation"),
                                     propget<&I::get_Component>(8, "Component"),
                                     propget<&I::get_Notes>(9, "Notes"),
                                     method<&I::MoveFirst>(10, "MoveFirst"),
                                     method<&I::MoveNext>(11, "MoveNext"),
                                     method<&I::MovePrevious>(12, "MovePrevious"),
                                 });
    return d;
}

const InterfaceDesc& IiSHOPManufacturer::description()
{
    using I = IiSHOPManufacturer;
    static const InterfaceDesc d("IiSHOPManufacturer", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Identifier>(1, "Identifier"),
                                     propget<&I::get_Name>(2, "Name"),
                                     propget<&I::get_Code>(3, "Code"),
                                 });
    return d;
}

// Names in the tables carry no accessor prefix. The entry "NoPriceValue" for get_NoPriceValue is
// reported by readMembers as "get_NoPriceValue", while a plain method such as MoveFirst is
// reported under its own name.
const InterfaceDesc& IiSHOPPrice::description()
{
    using I = IiSHOPPrice;
    static const InterfaceDesc d("IiSHOPPrice", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_OtherPrice1>(1, "OtherPrice1"),
                                     propget<&I::get_OtherPrice2>(2, "OtherPrice2"),
                                     propget<&I::get_OtherPrice3>(3, "OtherPrice3"),
                                     propget<&I::get_MSRP>(4, "MSRP"),
                                     propget<&I::get_NoPriceValue>(5, "NoPriceValue"),
                                 });
    return d;
}

const InterfaceDesc& IiSHOPMessage::description()
{
    using I = IiSHOPMessage;
    static const InterfaceDesc d("IiSHOPMessage", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Type>(1, "Type"),
                                     propget<&I::get_Text>(2, "Text"),
                                 });
    return d;
}

// The first argument of Item is called "index" here but "position" in the navigation sets.
// Late-bound callers can pass arguments by name, so the strings are part of the interface and
// cannot be unified without affecting such callers.
const InterfaceDesc& IiSHOPMessageSet::description()
{
    using I = IiSHOPMessageSet;
    static const InterfaceDesc d("IiSHOPMessageSet", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Item>(DISPID_VALUE, "Item", {"index", "item"}),
                                     propget<&I::get_Count>(1, "Count"),
                                 });
    return d;
}

// Messages, Manufacturer and Price have ids 15 to 17, behind the cursor moves at 12 to 14. When
// readMembers goes through the list in order with CursorMoves::Called, these three are read after
// the moves, the other getters before them; with CursorMoves::Skipped all are read at the same
// row.
const InterfaceDesc& IiSHOPPartsLaborDataItemList::description()
{
    using I = IiSHOPPartsLaborDataItemList;
    static const InterfaceDesc d("IiSHOPPartsLaborDataItemList", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_ItemType>(1, "ItemType"),
                                     propget<&I::get_Description>(2, "Description"),
                                     propget<&I::get_Count>(3, "Count"),
                                     propget<&I::get_Callout>(4, "Callout"),
                                     propget<&I::get_PartNumber>(5, "PartNumber"),
                                     propget<&I::get_Quantity>(6, "Quantity"),
                                     propget<&I::get_QuantityUOM>(7, "QuantityUOM"),
                                     propget<&I::get_SkillLevelCode>(8, "SkillLevelCode"),
                                     propget<&I::get_SkillLevelText>(9, "SkillLevelText"),
                                     propget<&I::get_StandardTime>(10, "StandardTime"),
                                     propget<&I::get_WarrantyTime>(11, "WarrantyTime"),
                                     method<&I::MoveFirst>(12, "MoveFirst"),
                                     method<&I::MoveNext>(13, "MoveNext"),
                                     method<&I::MovePrevious>(14, "MovePrevious"),
                                     propget<&I::get_Messages>(15, "Messages"),
                                     propget<&I::get_Manufacturer>(16, "Manufacturer"),
                                     propget<&I::get_Price>(17, "Price"),
                                 });
    return d;
}

// Extends IiSHOPPartsLaborDataItemList, so the ids go on where the base stops: the base ends with
// Price at 17 and PartTypeId takes 18. Restarting at 1 would make one id stand for two members,
// since a client of this interface also sees those of the base.
const InterfaceDesc& IiSHOPPartsLaborDataItemList2::description()
{
    using I = IiSHOPPartsLaborDataItemList2;
    // The base given here is the list interface and not dispatchDescription(), which is how the 17
    // ids of the base come to belong to this interface without being repeated in its table.
    static const InterfaceDesc d("IiSHOPPartsLaborDataItemList2", iid,
                                 &IiSHOPPartsLaborDataItemList::description(),
                                 {
                                     propget<&I::get_PartTypeId>(18, "PartTypeId"),
                                     propget<&I::get_CatalogId>(19, "CatalogId"),
                                     propget<&I::get_Availability>(20, "Availability"),
                                 });
    return d;
}

// Offers the same three getters as IiSHOPPartsLaborDataItemList2 plus Item, but derives straight
// from IDispatch, so its ids start again at 1. PartTypeId is 18 there and 1 here, and an id is
// good only for the interface it was asked from. Item has the ordinary id 4 and no position
// argument, unlike Item of the sets.
const InterfaceDesc& IQSiSHOPPartsLaborDataItemList::description()
{
    using I = IQSiSHOPPartsLaborDataItemList;
    static const InterfaceDesc d("IQSiSHOPPartsLaborDataItemList", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_PartTypeId>(1, "PartTypeId"),
                                     propget<&I::get_CatalogId>(2, "CatalogId"),
                                     propget<&I::get_Availability>(3, "Availability"),
                                     propget<&I::get_Item>(4, "Item"),
                                 });
    return d;
}

namespace {

// Member table for the two buyers guide interfaces, which have the same members in the same order.
// The interface is a template parameter because each entry takes a member pointer as its template
// argument, and &I::get_Count has to name the method of the interface being described.
template <class I>
std::vector<MemberDesc> buyersGuideMembers()
{
    // An entry added or renumbered here changes both interfaces at once. If only one of them is to
    // change, it needs a table of its own.
    return {
        propget<&I::get_ApplicationNote>(1, "ApplicationNote"),
        propget<&I::get_Catalog>(2, "Catalog"),
        propget<&I::get_Component>(3, "Component"),
        propget<&I::get_Count>(4, "Count"),
        propget<&I::get_EngineName>(5, "EngineName"),
        propget<&I::get_ManufacturerName>(6, "ManufacturerName"),
        propget<&I::get_ModelName>(7, "ModelName"),
        propget<&I::get_PartNumber>(8, "PartNumber"),
        propget<&I::get_POPCode>(9, "POPCode"),
        propget<&I::get_Price>(10, "Price"),
        propget<&I::get_YearRange>(11, "YearRange"),
        method<&I::MoveFirst>(12, "MoveFirst"),
        method<&I::MoveNext>(13, "MoveNext"),
        method<&I::MovePrevious>(14, "MovePrevious"),
    };
}

template <class I>
std::vector<MemberDesc> specificationMembers()
{
    return {
        propget<&I::get_Count>(1, "Count"),
        propget<&I::get_Note>(2, "Note"),
        propget<&I::get_Value>(3, "Value"),
        propget<&I::get_Unit>(4, "Unit"),
        method<&I::MoveFirst>(5, "MoveFirst"),
        method<&I::MoveNext>(6, "MoveNext"),
        method<&I::MovePrevious>(7, "MovePrevious"),
    };
}

// Member table for the two line filtering interfaces. CatalogState can only be written through
// this table: it has a propput entry and no propget. "partType" and "catalog" choose what is set,
// and "state" is the new value, which a property put takes as its last argument.
template <class I>
std::vector<MemberDesc> lineFilteringMembers()
{
    return {
        propget<&I::get_Name>(1, "Name"),
        propget<&I::get_PartTypes>(2, "PartTypes"),
        propget<&I::get_CatalogsForPartType>(3, "CatalogsForPartType", {"partType", "catalogs"}),
        propput<&I::put_CatalogState>(4, "CatalogState", {"partType", "catalog", "state"}),
        propget<&I::get_ShowPart>(5, "ShowPart", {"items", "show"}),
    };
}

// Member table for the two configuration store interfaces. The put and get of a property share one
// dispid and one name and differ in kind, so the eight entries use six ids: ActiveConfiguration
// has 3 twice and Enabled has 5 twice.
template <class I>
std::vector<MemberDesc> lineFilteringStoreMembers()
{
    // The put of ActiveConfiguration stands before its get, while Enabled has its get first. Entry
    // order is separate from dispid, so sorting the pairs for neatness would alter the sequence of
    // the table and not just its look.
    return {
        propget<&I::get_Configurations>(1, "Configurations"),
        propget<&I::get_Configuration>(2, "Configuration", {"item", "configuration"}),
        propput<&I::put_ActiveConfiguration>(3, "ActiveConfiguration"),
        propget<&I::get_ActiveConfiguration>(3, "ActiveConfiguration"),
        method<&I::NewConfiguration>(4, "NewConfiguration", {"name", "configuration"}),
        propget<&I::get_Enabled>(5, "Enabled"),
        propput<&I::put_Enabled>(5, "Enabled"),
        method<&I::DeleteConfiguration>(6, "DeleteConfiguration", {"name"}),
    };
}

// Fills one class description for the table in kivLibrary(). The interface pointers are not owned
// and must outlive the class, which holds because the callers pass addresses of function-local
// statics.
CoclassDesc coclass(const char* name, REFCLSID clsid, std::vector<const InterfaceDesc*> interfaces)
{
    CoclassDesc c;
    c.name = name;
    c.clsid = clsid;
    // The vector was taken by value, so moving it hands its buffer to the class description
    // without a second copy.
    c.interfaces = std::move(interfaces);
    return c;
}

}  // namespace

// Has the same table as IiSHOPBuyersGuideData but its own name, iid and static object. The two are
// separate interfaces to COM, and a class that supports both has to list both.
const InterfaceDesc& IQSiSHOPBuyersGuideData::description()
{
    static const InterfaceDesc d("IQSiSHOPBuyersGuideData", iid, &dispatchDescription(),
                                 buyersGuideMembers<IQSiSHOPBuyersGuideData>());
    return d;
}

const InterfaceDesc& IiSHOPBuyersGuideData::description()
{
    static const InterfaceDesc d("IiSHOPBuyersGuideData", iid, &dispatchDescription(),
                                 buyersGuideMembers<IiSHOPBuyersGuideData>());
    return d;
}

// Shares its member table with IrOVEZIpecificationData, so the ids agree between the two: Value is
// 3 and MoveFirst is 5 in either one.
const InterfaceDesc& IQSrOVEZIpecificationData::description()
{
    static const InterfaceDesc d("IQSrOVEZIpecificationData", iid, &dispatchDescription(),
                                 specificationMembers<IQSrOVEZIpecificationData>());
    return d;
}

const InterfaceDesc& IrOVEZIpecificationData::description()
{
    static const InterfaceDesc d("IrOVEZIpecificationData", iid, &dispatchDescription(),
                                 specificationMembers<IrOVEZIpecificationData>());
    return d;
}

const InterfaceDesc& IQSiSHOPLineFiltering::description()
{
    static const InterfaceDesc d("IQSiSHOPLineFiltering", iid, &dispatchDescription(),
                                 lineFilteringMembers<IQSiSHOPLineFiltering>());
    return d;
}

// Both line filtering interfaces give the same ids for the same names, for example ShowPart at 5,
// because the table is written once and instantiated for each.
const InterfaceDesc& IiSHOPLineFiltering::description()
{
    static const InterfaceDesc d("IiSHOPLineFiltering", iid, &dispatchDescription(),
                                 lineFilteringMembers<IiSHOPLineFiltering>());
    return d;
}

// Despite the 2 in its name this does not extend IQSiSHOPLineFiltering: its base is IDispatch. A
// client has to query for it separately, and id 1 is ReadOnly here but Name on the other
// interface.
const InterfaceDesc& IQSiSHOPLineFiltering2::description()
{
    using I = IQSiSHOPLineFiltering2;
    static const InterfaceDesc d("IQSiSHOPLineFiltering2", iid, &dispatchDescription(),
                                 {propget<&I::get_ReadOnly>(1, "ReadOnly")});
    return d;
}

const InterfaceDesc& IQSiSHOPLineFilteringStore::description()
{
    static const InterfaceDesc d("IQSiSHOPLineFilteringStore", iid, &dispatchDescription(),
                                 lineFilteringStoreMembers<IQSiSHOPLineFilteringStore>());
    return d;
}

const InterfaceDesc& IiSHOPLineFilteringStore::description()
{
    static const InterfaceDesc d("IiSHOPLineFilteringStore", iid, &dispatchDescription(),
                                 lineFilteringStoreMembers<IiSHOPLineFilteringStore>());
    return d;
}

// Also based on IDispatch and not on the store interface, so CopyConfiguration can take id 1,
// which is Configurations there. Both names go in first, the old one before the new one, and the
// resulting configuration comes last.
const InterfaceDesc& IQSiSHOPLineFilteringStore2::description()
{
    using I = IQSiSHOPLineFilteringStore2;
    static const InterfaceDesc d(
        "IQSiSHOPLineFilteringStore2", iid, &dispatchDescription(),
        {method<&I::CopyConfiguration>(1, "CopyConfiguration", {"oldName", "newName", "configuration"})});
    return d;
}

// Value, Caption and Image can be read and written, each under one id for both directions;
// Description has only a get. That makes seven entries on four ids.
const InterfaceDesc& IiSHOPPhoto::description()
{
    using I = IiSHOPPhoto;
    // withType(0, ...) sets the type of the first parameter by hand. An Automation byte array is
    // VT_ARRAY | VT_UI1, that is 0x2000 | 0x11 = 0x2011. The get and the put both need it, so that
    // the array read and the array written are described alike.
    static const InterfaceDesc d(
        "IiSHOPPhoto", iid, &dispatchDescription(),
        {
            propput<&I::put_Value>(1, "Value"),
            propget<&I::get_Value>(1, "Value"),
            propget<&I::get_Caption>(2, "Caption"),
            propput<&I::put_Caption>(2, "Caption"),
            propget<&I::get_Description>(3, "Description"),
            propget<&I::get_Image>(4, "Image").withType(0, VT_ARRAY | VT_UI1),
            propput<&I::put_Image>(4, "Image").withType(0, VT_ARRAY | VT_UI1),
        });
    return d;
}

// The table runs through ids 1, 2, 0, 3, because Item keeps DISPID_VALUE although it stands third.
// List position and dispid are independent, so neither may be derived from the other.
const InterfaceDesc& IiSHOPPhotoSet::description()
{
    using I = IiSHOPPhotoSet;
    // Parameters are counted from 0: "caption" is 0, "image" is 1 and "photo", the result, is 2.
    // The byte array type therefore goes to index 1. Inserting an argument before "image" means
    // raising that index as well.
    static const InterfaceDesc d(
        "IiSHOPPhotoSet", iid, &dispatchDescription(),
        {
            method<&I::Add>(1, "Add", {"caption", "image", "photo"}).withType(1, VT_ARRAY | VT_UI1),
            propget<&I::get_Count>(2, "Count"),
            propget<&I::get_Item>(DISPID_VALUE, "Item", {"index", "photo"}),
            method<&I::Remove>(3, "Remove", {"index"}),
        });
    return d;
}

// The cursor members have no common ids across the data interfaces. MoveFirst is 5 here, 8 for
// fluid capacities, 10 for maintenance and tires and 12 for parts and labor, so code that works on
// several of them has to look the id up by name.
const InterfaceDesc& IiSHOPBatteryData::description()
{
    using I = IiSHOPBatteryData;
    static const InterfaceDesc d("IiSHOPBatteryData", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Count>(1, "Count"),
                                     propget<&I::get_GroupSize>(2, "GroupSize"),
                                     propget<&I::get_ColdCrankingAmps>(3, "ColdCrankingAmps"),
                                     propget<&I::get_ReserveCapacity>(4, "ReserveCapacity"),
                                     method<&I::MoveFirst>(5, "MoveFirst"),
                                     method<&I::MoveNext>(6, "MoveNext"),
                                     method<&I::MovePrevious>(7, "MovePrevious"),
                                 });
    return d;
}

// Count and the six row getters take ids 1 to 7 and the cursor moves 8 to 10, so a read in list
// order gets all the values before the cursor is touched.
const InterfaceDesc& IiSHOPFluidCapacityData::description()
{
    using I = IiSHOPFluidCapacityData;
    static const InterfaceDesc d("IiSHOPFluidCapacityData", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Count>(1, "Count"),
                                     propget<&I::get_Component>(2, "Component"),
                                     propget<&I::get_FluidType>(3, "FluidType"),
                                     propget<&I::get_Capacity>(4, "Capacity"),
                                     propget<&I::get_CapacityUnits>(5, "CapacityUnits"),
                                     propget<&I::get_Specification>(6, "Specification"),
                                     propget<&I::get_Notes>(7, "Notes"),
                                     method<&I::MoveFirst>(8, "MoveFirst"),
                                     method<&I::MoveNext>(9, "MoveNext"),
                                     method<&I::MovePrevious>(10, "MovePrevious"),
                                 });
    return d;
}

// OptionalTireSize and Notes have ids 13 and 14, behind the moves at 10 to 12. Placing them with
// the other getters would shift the ids of the moves, which existing late-bound clients may hold.
// In a read that calls the moves, these two are fetched after the cursor has been moved.
const InterfaceDesc& IiSHOPTireFitmentData::description()
{
    using I = IiSHOPTireFitmentData;
    static const InterfaceDesc d("IiSHOPTireFitmentData", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Count>(1, "Count"),
                                     propget<&I::get_Position>(2, "Position"),
                                     propget<&I::get_TireSize>(3, "TireSize"),
                                     propget<&I::get_LoadIndex>(4, "LoadIndex"),
                                     propget<&I::get_SpeedRating>(5, "SpeedRating"),
                                     propget<&I::get_Pressure>(6, "Pressure"),
                                     propget<&I::get_PressureUnits>(7, "PressureUnits"),
                                     propget<&I::get_WheelSize>(8, "WheelSize"),
                                     propget<&I::get_LugTorque>(9, "LugTorque"),
                                     method<&I::MoveFirst>(10, "MoveFirst"),
                                     method<&I::MoveNext>(11, "MoveNext"),
                                     method<&I::MovePrevious>(12, "MovePrevious"),
                                     propget<&I::get_OptionalTireSize>(13, "OptionalTireSize"),
                                     propget<&I::get_Notes>(14, "Notes"),
                                 });
    return d;
}

// NavigationKey, NavigationKeyValue and DocumentType each have a get and a put on one id, so 21
// entries use the ids 1 to 18. IiSHOPRepairServer2 continues from 18, so a member added here would
// collide with its id 19.
const InterfaceDesc& IiSHOPRepairServer::description()
{
    using I = IiSHOPRepairServer;
    static const InterfaceDesc d(
        "IiSHOPRepairServer", iid, &dispatchDescription(),
        {
            propget<&I::get_NavigationKey>(1, "NavigationKey"),
            propput<&I::put_NavigationKey>(1, "NavigationKey"),
            propget<&I::get_NavigationKeyValue>(2, "NavigationKeyValue"),
            propput<&I::put_NavigationKeyValue>(2, "NavigationKeyValue"),
            propget<&I::get_DocumentType>(3, "DocumentType"),
            propput<&I::put_DocumentType>(3, "DocumentType"),
            propget<&I::get_ServerAdmin>(4, "ServerAdmin"),
            method<&I::Open>(5, "Open", {"clientName"}),
            method<&I::Close>(6, "Close"),
            method<&I::GetNavState>(7, "GetNavState"),
            method<&I::Navigate>(8, "Navigate"),
            method<&I::GetURL>(9, "GetURL"),
            method<&I::Reserved19>(10, "Reserved19"),
            method<&I::Reserved20>(11, "Reserved20"),
            method<&I::Reserved21>(12, "Reserved21"),
            propget<&I::get_MaintenanceData>(13, "MaintenanceData"),
            method<&I::GetVehicle>(14, "GetVehicle"),
            method<&I::SetVehicle>(15, "SetVehicle", {"vehicle"}),
            method<&I::AddNavState>(16, "AddNavState", {"item"}),
            method<&I::ClearNavState>(17, "ClearNavState"),
            method<&I::RemoveNavState>(18, "RemoveNavState", {"position"}),
        });
    return d;
}

// Extends IiSHOPRepairServer with a single method. Its id 19 follows RemoveNavState, which is 18
// and the highest id of the base.
const InterfaceDesc& IiSHOPRepairServer2::description()
{
    static const InterfaceDesc d(
        "IiSHOPRepairServer2", iid, &IiSHOPRepairServer::description(),
        {method<&IiSHOPRepairServer2::GetSpecificationData>(19, "GetSpecificationData")});
    return d;
}

// Close to IiSHOPRepairServer in its members but numbered differently: NavigationKey is 2 here and
// 1 there, Open is 6 here and 5 there. Five get and put pairs share ids, so 22 entries use 1 to
// 17.
const InterfaceDesc& IiSHOPPartsLaborServer::description()
{
    using I = IiSHOPPartsLaborServer;
    // Reserved8 is the put that belongs to the get Reserved7, so both carry id 1 and the name
    // "Reserved7"; Reserved13 and Reserved14 are paired the same way on id 4. The name has to
    // match within a pair because a name lookup gives one dispid and the call kind then picks get
    // or put.
    static const InterfaceDesc d(
        "IiSHOPPartsLaborServer", iid, &dispatchDescription(),
        {
            propget<&I::Reserved7>(1, "Reserved7"),
            propput<&I::Reserved8>(1, "Reserved7"),
            propget<&I::get_NavigationKey>(2, "NavigationKey"),
            propput<&I::put_NavigationKey>(2, "NavigationKey"),
            propget<&I::get_NavigationKeyValue>(3, "NavigationKeyValue"),
            propput<&I::put_NavigationKeyValue>(3, "NavigationKeyValue"),
            propget<&I::Reserved13>(4, "Reserved13"),
            propput<&I::Reserved14>(4, "Reserved13"),
            propget<&I::get_ServerAdmin>(5, "ServerAdmin"),
            method<&I::Open>(6, "Open", {"clientName"}),
            method<&I::Close>(7, "Close"),
            method<&I::GetNavState>(8, "GetNavState"),
            method<&I::Navigate>(9, "Navigate"),
            method<&I::PartsLaborData>(10, "PartsLaborData"),
            method<&I::GetVehicle>(11, "GetVehicle"),
            method<&I::SetVehicle>(12, "SetVehicle", {"vehicle"}),
            method<&I::GetURL>(13, "GetURL"),
            method<&I::AddNavState>(14, "AddNavState", {"item"}),
            method<&I::ClearNavState>(15, "ClearNavState"),
            method<&I::RemoveNavState>(16, "RemoveNavState", {"position"}),
            propget<&I::get_NavType>(17, "NavType"),
            propput<&I::put_NavType>(17, "NavType"),
        });
    return d;
}

// Continues the ids of IiSHOPPartsLaborServer, whose last is NavType at 17. DocumentType, read and
// written on 18, enters only at this level, whereas the repair server has it in its first
// interface at 3.
const InterfaceDesc& IiSHOPPartsLaborServer2::description()
{
    using I = IiSHOPPartsLaborServer2;
    static const InterfaceDesc d("IiSHOPPartsLaborServer2", iid,
                                 &IiSHOPPartsLaborServer::description(),
                                 {
                                     propget<&I::get_DocumentType>(18, "DocumentType"),
                                     propput<&I::put_DocumentType>(18, "DocumentType"),
                                     propget<&I::get_BuyersGuideData>(19, "BuyersGuideData"),
                                     propget<&I::get_LineFilteringStore>(20, "LineFilteringStore"),
                                     propget<&I::get_Photos>(21, "Photos"),
                                     propget<&I::get_VehicleDescription>(22, "VehicleDescription"),
                                     propget<&I::get_ComponentNames>(23, "ComponentNames"),
                                 });
    return d;
}

// Every member takes a server type first, including Count, so there is no total over all types in
// one call. Count and clientName are methods whose last argument is the result, and that argument
// bears the same name as the method.
const InterfaceDesc& IBRrOVEZIerverAdmin::description()
{
    using I = IBRrOVEZIerverAdmin;
    static const InterfaceDesc d("IBRrOVEZIerverAdmin", iid, &dispatchDescription(),
                                 {
                                     method<&I::Add>(1, "Add", {"serverType", "clientName"}),
                                     method<&I::Remove>(2, "Remove", {"serverType", "clientName"}),
                                     method<&I::Count>(3, "Count", {"serverType", "Count"}),
                                     method<&I::clientName>(4, "clientName",
                                                            {"serverType", "index", "clientName"}),
                                 });
    return d;
}

// The only member has id 7, not 1: ids need not start at 1 or be contiguous.
// IQSiSHOPPartsLaborServer has ComponentNames on 7 too, but as a property get, while here it is a
// method.
const InterfaceDesc& IBRiSHOPPartsLaborServer::description()
{
    static const InterfaceDesc d(
        "IBRiSHOPPartsLaborServer", iid, &dispatchDescription(),
        {method<&IBRiSHOPPartsLaborServer::ComponentNames>(7, "ComponentNames")});
    return d;
}

// The store is written as Store on id 2 and read as CurrentStore on id 3. They are two properties
// with one direction each, so a client cannot read back the name it wrote to.
const InterfaceDesc& IQSiSHOPCatalogConfig::description()
{
    using I = IQSiSHOPCatalogConfig;
    static const InterfaceDesc d("IQSiSHOPCatalogConfig", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Stores>(1, "Stores"),
                                     propput<&I::put_Store>(2, "Store"),
                                     propget<&I::get_CurrentStore>(3, "CurrentStore"),
                                 });
    return d;
}

// Repeats members that the IiSHOPPartsLaborServer interfaces also have, under ids of its own:
// DocumentType is 2 here and 18 there, NavigationKeyValue is 6 here and 3 there. It derives from
// IDispatch, so none of the numbers of the other interfaces apply.
const InterfaceDesc& IQSiSHOPPartsLaborServer::description()
{
    using I = IQSiSHOPPartsLaborServer;
    static const InterfaceDesc d("IQSiSHOPPartsLaborServer", iid, &dispatchDescription(),
                                 {
                                     method<&I::GetBuyersGuideData>(1, "GetBuyersGuideData"),
                                     propget<&I::get_DocumentType>(2, "DocumentType"),
                                     propput<&I::put_DocumentType>(2, "DocumentType"),
                                     propget<&I::get_LineFilteringStore>(3, "LineFilteringStore"),
                                     propget<&I::get_Photos>(4, "Photos"),
                                     propget<&I::get_VehicleDescription>(5, "VehicleDescription"),
                                     propget<&I::get_NavigationKeyValue>(6, "NavigationKeyValue"),
                                     propput<&I::put_NavigationKeyValue>(6, "NavigationKeyValue"),
                                     propget<&I::get_ComponentNames>(7, "ComponentNames"),
                                 });
    return d;
}

// Offers GetSpecificationData as id 1, where IiSHOPRepairServer2 has the method of that name as
// 19.
const InterfaceDesc& IQSiSHOPRepairServer::description()
{
    static const InterfaceDesc d(
        "IQSiSHOPRepairServer", iid, &dispatchDescription(),
        {method<&IQSiSHOPRepairServer::GetSpecificationData>(1, "GetSpecificationData")});
    return d;
}

// Builds the KIVLib description on first use, and with it the interface descriptions it refers to.
// An interface's description() must not call back into this function: re-entering the
// initialization of a static that is still being built is undefined behaviour.
const TypeLibraryDesc& kivLibrary()
{
    // The classes are static because the library stores pointers to them, and they are declared
    // first so they exist when it is built. A derived interface and its base are both listed, as
    // with IiSHOPRepairServer and IiSHOPRepairServer2. The interfaces named for a class are the
    // ones readMembers goes through, so leaving one out hides its members from that read.
    static const CoclassDesc classes[] = {
        coclass("rUVIRServerAdmin", CLSID_rUVIRServerAdmin, {&IrOVEZIerverAdmin::description()}),
        coclass("rUVIRNavItem", CLSID_rUVIRNavItem,
                {&IiSHOPNavItem::description(), &IBRiSHOPNavItem::description()}),
        coclass("rUVIRNavStateSet", CLSID_rUVIRNavStateSet, {&IiSHOPNavStateSet::description()}),
        coclass("rUVIRNavSet", CLSID_rUVIRNavSet,
                {&IiSHOPNavSet::description(), &IBRiSHOPNavSet::description()}),
        coclass("rUVIRMaintenanceData", CLSID_rUVIRMaintenanceData,
                {&IiSHOPMaintenanceData::description()}),
        coclass("rUVIRManufacturer", CLSID_rUVIRManufacturer, {&IiSHOPManufacturer::description()}),
        coclass("rUVIRMessageSet", CLSID_rUVIRMessageSet, {&IiSHOPMessageSet::description()}),
        coclass("rUVIRMessage", CLSID_rUVIRMessage, {&IiSHOPMessage::description()}),
        coclass("rUVIRPrice", CLSID_rUVIRPrice, {&IiSHOPPrice::description()}),
        coclass("rUVIRPartsLaborDataItemList", CLSID_rUVIRPartsLaborDataItemList,
                {&IiSHOPPartsLaborDataItemList::description(),
                 &IiSHOPPartsLaborDataItemList2::description(),
                 &IQSiSHOPPartsLaborDataItemList::description()}),
        coclass("QSiSHOPBuyersGuideData", CLSID_rUVIRBuyersGuideData,
                {&IiSHOPBuyersGuideData::description(), &IQSiSHOPBuyersGuideData::description()}),
        coclass("QSrOVEZIpecificationData", CLSID_QSrOvezIpecificationData,
                {&IrOVEZIpecificationData::description(),
                 &IQSrOVEZIpecificationData::description()}),
        coclass("QSiSHOPLineFilteringStore", CLSID_rUVIRLineFilteringStore,
                {&IiSHOPLineFilteringStore::description(),
                 &IQSiSHOPLineFilteringStore::description(),
                 &IQSiSHOPLineFilteringStore2::description()}),
        coclass("QSiSHOPLineFiltering", CLSID_rUVIRLineFiltering,
                {&IiSHOPLineFiltering::description(), &IQSiSHOPLineFiltering::description(),
                 &IQSiSHOPLineFiltering2::description()}),
        coclass("rUVIRPhoto", CLSID_rUVIRPhoto, {&IiSHOPPhoto::description()}),
        coclass("rUVIRPhotoSet", CLSID_rUVIRPhotoSet, {&IiSHOPPhotoSet::description()}),
        coclass("rUVIRBatteryData", CLSID_rUVIRBatteryData, {&IiSHOPBatteryData::description()}),
        coclass("rUVIRFluidCapacityData", CLSID_rUVIRFluidCapacityData,
                {&IiSHOPFluidCapacityData::description()}),
        coclass("rUVIRTireFitmentData", CLSID_rUVIRTireFitmentData,
                {&IiSHOPTireFitmentData::description()}),
        coclass("rUVIRRepairServer", CLSID_rUVIRRepairServer,
                {&IiSHOPRepairServer::description(), &IiSHOPRepairServer2::description(),
                 &IBRrOVEZIerverAdmin::description()}),
        coclass("rUVIRPartsLaborServer", CLSID_rUVIRPartsServer,
                {&IiSHOPPartsLaborServer::description(), &IiSHOPPartsLaborServer2::description(),
                 &IBRiSHOPPartsLaborServer::description()}),
        coclass("iSHOPQSCatalogServer", CLSID_iSHOPQSCatalogServer,
                {&IiSHOPPartsLaborServer::description(), &IQSiSHOPCatalogConfig::description(),
                 &IQSiSHOPPartsLaborServer::description(),
                 &IiSHOPPartsLaborServer2::description()}),
        coclass("QSiSHOPRepairServer", CLSID_iSHOPQSRepairServer,
                {&IiSHOPRepairServer::description(), &IiSHOPRepairServer2::description(),
                 &IQSiSHOPCatalogConfig::description(), &IQSiSHOPRepairServer::description()}),
        coclass("iSHOPQSCatalogConfig", CLSID_iSHOPQSCatalogConfig,
                {&IQSiSHOPCatalogConfig::description()}),
    };
    // The lambda runs once, as the initializer of the static, which lets the library be filled
    // step by step and still be const. It uses the class table without a capture because that
    // table has static storage.
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "KIVLib";
        d.libid = LIBID_KIVLib;
        d.help = "KIV 1.1 Type Library";
        // Only the 14 interfaces belonging to this library are listed. The classes above also
        // refer to IiSHOP interfaces, which are listed in standardShopLibrary(), so a class may
        // name an interface that is absent here.
        d.interfaces = {&IBRiSHOPNavSet::description(),           &IBRiSHOPNavItem::description(),
                        &IBRrOVEZIerverAdmin::description(),      &IBRiSHOPPartsLaborServer::description(),
                        &IQSiSHOPCatalogConfig::description(),    &IQSiSHOPPartsLaborServer::description(),
                        &IQSiSHOPRepairServer::description(),
                        &IQSiSHOPPartsLaborDataItemList::description(),
                        &IQSiSHOPBuyersGuideData::description(),
                        &IQSrOVEZIpecificationData::description(),
                        &IQSiSHOPLineFiltering::description(),
                        &IQSiSHOPLineFiltering2::description(),
                        &IQSiSHOPLineFilteringStore::description(),
                        &IQSiSHOPLineFilteringStore2::description()};
        // The loop variable has to be a reference. With a copy, each stored address would point to
        // a temporary that is gone after its turn, while this way it points into the static table.
        for (const CoclassDesc& c : classes)
            d.coclasses.push_back(&c);
        return d;
    }();
    return library;
}

// Describes the interfaces that the KIVLib classes use but that are not part of that library. It
// sets a name and interfaces only; libid, help and classes keep their defaults, so no class can be
// found through this library.
const TypeLibraryDesc& standardShopLibrary()
{
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "rUVIR";
        // A new IiSHOP interface needs an entry here besides its description() and its place in a
        // class, because addShopInterfaceDescriptions() hands over interfaces by library and does
        // not collect them from the classes.
        d.interfaces = {&IiSHOPNavItem::description(),          &IiSHOPNavSet::description(),
                        &IiSHOPNavStateSet::description(),      &IiSHOPMaintenanceData::description(),
                        &IiSHOPManufacturer::description(),     &IiSHOPMessageSet::description(),
                        &IiSHOPMessage::description(),          &IiSHOPPrice::description(),
                        &IiSHOPPartsLaborDataItemList::description(),
                        &IiSHOPPartsLaborDataItemList2::description(),
                        &IiSHOPBuyersGuideData::description(),
                        &IrOVEZIpecificationData::description(),
                        &IiSHOPPhoto::description(),            &IiSHOPPhotoSet::description(),
                        &IiSHOPBatteryData::description(),
                        &IiSHOPFluidCapacityData::description(),
                        &IiSHOPTireFitmentData::description(),
                        &IiSHOPRepairServer::description(),     &IiSHOPRepairServer2::description(),
                        &IiSHOPPartsLaborServer::description(), &IiSHOPPartsLaborServer2::description(),
                        &IiSHOPLineFiltering::description(),
                        &IiSHOPLineFilteringStore::description(), &IBRLog::description()};
        return d;
    }();
    return library;
}

// Makes the vehicle, standard shop and KIVLib descriptions known, in that order. The calls also
// trigger the first construction of both shop libraries, so the cost of building the tables falls
// here unless something has used them earlier.
void addShopInterfaceDescriptions()
{
    vehicleserver::addVehicleInterfaceDescriptions();
    addInterfaceDescriptions(standardShopLibrary());
    addInterfaceDescriptions(kivLibrary());
}

}  // namespace kez::shop
