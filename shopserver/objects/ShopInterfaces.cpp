/*
 * Builds the run-time descriptions of the shop's COM interfaces and groups them into two type
 * libraries. Each description() ties a name, an interface id and a base description to a table
 * that maps dispatch ids and member names to C++ methods. The tables are function-local statics,
 * so the first call builds one and later calls return the same object, whose address may be kept.
 * kivLibrary() and standardShopLibrary() collect those addresses, and
 * addShopInterfaceDescriptions() hands both libraries on after the vehicle interfaces. An
 * interface described here reaches that step only through one of the two libraries' interface
 * lists.
 */
#include "shopserver/objects/ShopInterfaces.h"

namespace kez::shop {

using namespace platform::com;

// The pattern of every description below: the method is a template argument, so a wrong method
// name fails to compile, but a wrong id or a misspelt string compiles and shows only when a client
// calls by name or id. Automation clients may have the ids built in, so an id in use must keep its
// meaning; give a new member a new id.
const InterfaceDesc& IiSHOPNavItem::description()
{
    using I = IiSHOPNavItem;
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

const InterfaceDesc& IiSHOPNavSet::description()
{
    using I = IiSHOPNavSet;
    // Item carries DISPID_VALUE, which is 0, the id automation uses for the default member. A
    // script can therefore write set(1) for set.Item(1); with an ordinary id the short form would
    // stop working. Count and the others start at 1, so they do not collide with it.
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

const InterfaceDesc& IiSHOPNavStateSet::description()
{
    using I = IiSHOPNavStateSet;
    // Item is the default member here as well, so both kinds of set can be indexed the same way
    // from a script. Count has id 1 in both, but the two interfaces are separate: neither
    // description names the other as its base.
    static const InterfaceDesc d("IiSHOPNavStateSet", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_Item>(DISPID_VALUE, "Item", {"position", "item"}),
                                     propget<&I::get_Count>(1, "Count"),
                                 });
    return d;
}

// URL is entered as a method and not as a property, so it is reached by a method call. It sits in
// an interface of its own beside IiSHOPNavSet; the coclass rUVIRNavSet lists both.
const InterfaceDesc& IBRiSHOPNavSet::description()
{
    static const InterfaceDesc d("IBRiSHOPNavSet", iid, &dispatchDescription(),
                                 {method<&IBRiSHOPNavSet::URL>(1, "URL")});
    return d;
}

// Ids count per interface: 1 is ParentNode here but Description in IiSHOPNavItem, although
// rUVIRNavItem offers both. An id means something only together with the interface it is called
// on.
const InterfaceDesc& IBRiSHOPNavItem::description()
{
    static const InterfaceDesc d("IBRiSHOPNavItem", iid, &dispatchDescription(),
                                 {
                                     method<&IBRiSHOPNavItem::ParentNode>(1, "ParentNode"),
                                     method<&IBRiSHOPNavItem::ComponentId>(2, "ComponentId"),
                                 });
    return d;
}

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

// The member table is empty: this interface adds nothing of its own to what dispatchDescription()
// describes. It still needs a description, because the coclass rUVIRMessageSet and the standard
// library both point to it.
const InterfaceDesc& IiSHOPMessageSet::description()
{
    static const InterfaceDesc d("IiSHOPMessageSet", iid, &dispatchDescription(), {});
    return d;
}

// A readable and writable property takes two entries with the same id and name, such as 1 for
// get_NavigationKey and put_NavigationKey; the kind of call, get or put, selects between them.
// MaintenanceData and ServerAdmin have a get entry only. The Reserved entries hold ids 10 to 12,
// so GetURL stays 9 and MaintenanceData stays 13.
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

// The base is IiSHOPRepairServer's description instead of the plain dispatch one, so the 18 ids
// used there belong to this interface too. The new member continues at 19; a lower number would
// clash with an inherited one. Calling the base's description() here builds it first if need be,
// so a base must not refer back to its derived interface: that would re-enter a static still being
// initialised.
const InterfaceDesc& IiSHOPRepairServer2::description()
{
    static const InterfaceDesc d(
        "IiSHOPRepairServer2", iid, &IiSHOPRepairServer::description(),
        {method<&IiSHOPRepairServer2::GetSpecificationData>(19, "GetSpecificationData")});
    return d;
}

// Many members have the names of IiSHOPRepairServer's but not its ids: Open is 6 here and 5 there,
// Navigate 9 here and 8 there. A table copied from one to the other would send calls by id to the
// wrong method.
const InterfaceDesc& IiSHOPPartsLaborServer::description()
{
    using I = IiSHOPPartsLaborServer;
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

// Extends IiSHOPPartsLaborServer, whose last id is 17 (NavType), so the new members run from 18 to
// 23. A further member of the base would need an id above 23, not 18, to stay clear of these.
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

// The strings in braces name the parameters in the order of the method's signature, for callers
// that pass arguments by name. Count and clientName each appear both as a member and as a
// parameter; these are separate names, and only the member has an id in this table.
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

// The single member has id 7, since ids need not start at 1 or be contiguous. ComponentNames is a
// method here, but a property in IQSiSHOPPartsLaborServer (also 7) and in IiSHOPPartsLaborServer2
// (23).
const InterfaceDesc& IBRiSHOPPartsLaborServer::description()
{
    static const InterfaceDesc d(
        "IBRiSHOPPartsLaborServer", iid, &dispatchDescription(),
        {method<&IBRiSHOPPartsLaborServer::ComponentNames>(7, "ComponentNames")});
    return d;
}

// Store and CurrentStore are two properties, not a pair: Store has only a put entry under 2, and
// CurrentStore only a get entry under 3. A client selects through the one and reads back through
// the other.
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

// Derives from plain dispatch, not from IiSHOPPartsLaborServer, so its ids start again at 1.
// Members that also exist there or in IiSHOPPartsLaborServer2 differ in number: DocumentType is 2
// here and 18 there, NavigationKeyValue 6 here and 3 there. iSHOPQSCatalogServer lists all three
// interfaces, so keep the tables apart when changing one.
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

// Publishes GetSpecificationData under id 1, while IiSHOPRepairServer2 has it under 19.
// QSiSHOPRepairServer lists both interfaces, so either route must remain.
const InterfaceDesc& IQSiSHOPRepairServer::description()
{
    static const InterfaceDesc d(
        "IQSiSHOPRepairServer", iid, &dispatchDescription(),
        {method<&IQSiSHOPRepairServer::GetSpecificationData>(1, "GetSpecificationData")});
    return d;
}

namespace {

// Fills a CoclassDesc field by field. The interface pointers are not owned; they stay valid
// because they point to function-local statics, which live until the process ends.
CoclassDesc coclass(const char* name, REFCLSID clsid, std::vector<const InterfaceDesc*> interfaces)
{
    CoclassDesc c;
    c.name = name;
    c.clsid = clsid;
    c.interfaces = std::move(interfaces);
    return c;
}

}  // namespace

const TypeLibraryDesc& kivLibrary()
{
    // Static, because the library below stores pointers to these elements; a local array would
    // leave them dangling after the first return. It must also stand before the library, whose
    // initialiser walks it. An interface that extends another is listed beside its base, as with
    // IiSHOPRepairServer and IiSHOPRepairServer2.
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
    // The lambda runs once, at the first call, and needs no capture because classes has static
    // storage. Only the IBR and IQS interfaces are listed as this library's own; the IiSHOP ones
    // that its coclasses use belong to standardShopLibrary().
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "KIVLib";
        d.libid = LIBID_KIVLib;
        d.help = "KIV 1.1 Type Library";
        d.interfaces = {&IBRiSHOPNavSet::description(),           &IBRiSHOPNavItem::description(),
                        &IBRrOVEZIerverAdmin::description(),      &IBRiSHOPPartsLaborServer::description(),
                        &IQSiSHOPCatalogConfig::description(),    &IQSiSHOPPartsLaborServer::description(),
                        &IQSiSHOPRepairServer::description()};
        // The loop variable has to be a reference: with a copy, each stored address would be that
        // of a temporary loop object instead of the array element.
        for (const CoclassDesc& c : classes)
            d.coclasses.push_back(&c);
        return d;
    }();
    return library;
}

// Groups the IiSHOP interfaces and IBRLog. Only a name and the interfaces are set: there are no
// coclasses, since those are all in kivLibrary(), and the library id and help text keep their
// defaults.
const TypeLibraryDesc& standardShopLibrary()
{
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "rUVIR";
        d.interfaces = {&IiSHOPNavItem::description(),          &IiSHOPNavSet::description(),
                        &IiSHOPNavStateSet::description(),      &IiSHOPMaintenanceData::description(),
                        &IiSHOPManufacturer::description(),     &IiSHOPMessageSet::description(),
                        &IiSHOPRepairServer::description(),     &IiSHOPRepairServer2::description(),
                        &IiSHOPPartsLaborServer::description(), &IiSHOPPartsLaborServer2::description(),
                        &IBRLog::description()};
        return d;
    }();
    return library;
}

// Hands over the vehicle interfaces first, then the two shop libraries. Calling it also forces the
// shop descriptions to be built, as the libraries take the address of each one they list. A new
// shop interface needs no line here, only an entry in one of the two lists.
void addShopInterfaceDescriptions()
{
    vehicleserver::addVehicleInterfaceDescriptions();
    addInterfaceDescriptions(standardShopLibrary());
    addInterfaceDescriptions(kivLibrary());
}

}  // namespace kez::shop
