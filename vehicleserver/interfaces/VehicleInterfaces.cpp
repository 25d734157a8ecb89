/*
 * Builds the run-time descriptions of the vehicle interfaces and gathers them into two type
 * libraries. Each description() makes its table on the first call and returns the same object
 * afterwards, so the libraries and coclasses can keep plain pointers to it. A table ties a member
 * to its dispatch id and name, and names dispatchDescription() as its base. vehicleServerLibrary()
 * holds the memberless interfaces and the classes, standardVehicleLibrary() the interfaces with
 * members, and addVehicleInterfaceDescriptions() adds both. A member changed in the header has to
 * be changed in its table here as well.
 */
#include "vehicleserver/interfaces/VehicleInterfaces.h"

namespace vehicleserver {

using namespace platform::com;

// Dispatch ids run with the vtable: the slots noted in the header start at 7, so an id here is its
// slot less 6, and get_ValueText in slot 11 has id 5. Late-bound callers go by the ids and
// early-bound ones by the slots, so both are part of the contract.
const InterfaceDesc& IiSHOPVehicleQualifier::description()
{
    // A local static is built once, even when threads race for the first call, and keeps its
    // address for the life of the process.
    static const InterfaceDesc d("IiSHOPVehicleQualifier", iid, &dispatchDescription(),
                                 {
                                     propget<&IiSHOPVehicleQualifier::get_Description>(1, "Description"),
                                     propget<&IiSHOPVehicleQualifier::get_Type>(2, "Type"),
                                     propget<&IiSHOPVehicleQualifier::get_Name>(3, "Name"),
                                     propget<&IiSHOPVehicleQualifier::get_Value>(4, "Value"),
                                     propget<&IiSHOPVehicleQualifier::get_ValueText>(5, "ValueText"),
                                 });
    return d;
}

// Item carries DISPID_VALUE, which is 0, and so is the default member that a script reaches by
// indexing the object. It takes a slot but no number of the running series: Reserved13 has id 7
// and Reserved15 has id 8. From there an id is its slot less 7, up to AAIAQualifierType with 17 in
// slot 24.
const InterfaceDesc& IiSHOPVehicleQualifierSet::description()
{
    using I = IiSHOPVehicleQualifierSet;
    // Where words stand in braces they name the arguments in declared order, a final out parameter
    // included, so they have to follow a change of the signature.
    static const InterfaceDesc d(
        "IiSHOPVehicleQualifierSet", iid, &dispatchDescription(),
        {
            method<&I::Reserved7>(1, "Reserved7"),
            method<&I::Reserved8>(2, "Reserved8"),
            method<&I::Add>(3, "Add", {"item", "unused", "added"}),
            method<&I::AddQualifier>(4, "AddQualifier",
                                     {"type", "value", "name", "description", "unused", "qualifier"}),
            propget<&I::get_Count>(5, "Count"),
            method<&I::Reserved12>(6, "Reserved12"),
            method<&I::Reserved13>(7, "Reserved13"),
            propget<&I::get_Item>(DISPID_VALUE, "Item", {"index", "item"}),
            method<&I::Reserved15>(8, "Reserved15"),
            method<&I::Clear>(9, "Clear"),
            method<&I::Reserved17>(10, "Reserved17"),
            method<&I::Reserved18>(11, "Reserved18"),
            method<&I::CheckIndex19>(12, "CheckIndex19", {"index", "unused"}),
            method<&I::CheckIndex20>(13, "CheckIndex20", {"index", "unused"}),
            propget<&I::get_AAIAEngineType>(14, "AAIAEngineType"),
            propget<&I::get_AAIAMakeModelType>(15, "AAIAMakeModelType"),
            propget<&I::get_AAIAShopIntegrationType>(16, "AAIAShopIntegrationType"),
            propget<&I::get_AAIAQualifierType>(17, "AAIAQualifierType"),
        });
    return d;
}

const InterfaceDesc& IrOVEZIerverAdmin::description()
{
    using I = IrOVEZIerverAdmin;
    // DATE is only another name for double, so the member's C++ type cannot show that the value is
    // a date. withType marks argument 0 as VT_DATE; without it the description could not tell the
    // value from a plain number.
    static const InterfaceDesc d("IrOVEZIerverAdmin", iid, &dispatchDescription(),
                                 {
                                     propget<&I::get_CompanyName>(1, "CompanyName"),
                                     propget<&I::get_DataCopyright>(2, "DataCopyright"),
                                     propget<&I::get_DataExpiration>(3, "DataExpiration")
                                         .withType(0, VT_DATE),
                                     propget<&I::get_DataExpirationEnforced>(
                                         4, "DataExpirationEnforced"),
                                     propget<&I::get_DataVersion>(5, "DataVersion"),
                                     method<&I::Reserved12>(6, "Reserved12"),
                                     method<&I::Reserved13>(7, "Reserved13"),
                                     propget<&I::get_ServerCopyright>(8, "ServerCopyright"),
                                     propget<&I::get_ServerVersion>(9, "ServerVersion"),
                                     propget<&I::get_rUvirVersion>(10, "rUvirVersion"),
                                 });
    return d;
}

// A property that can be read and written has two vtable slots but one id, so ids fall further
// behind the slots with each pair: Text1 in slots 11 and 12 is id 4, Qualifiers in slot 28 is id
// 13, and ServerAdmin in slot 37 is id 19. The kind of call tells getter from setter, so a pair
// must keep one id and one name.
const InterfaceDesc& IiSHOPVehicle::description()
{
    using I = IiSHOPVehicle;
    static const InterfaceDesc d(
        "IiSHOPVehicle", iid, &dispatchDescription(),
        {
            propget<&I::get_AAIAVehicleID>(1, "AAIAVehicleID"),
            propput<&I::put_AAIAVehicleID>(1, "AAIAVehicleID"),
            method<&I::Reserved9>(2, "Reserved9"),
            method<&I::Reserved10>(3, "Reserved10"),
            propget<&I::get_Text1>(4, "Text1"),
            propput<&I::put_Text1>(4, "Text1"),
            propget<&I::get_Number1>(5, "Number1"),
            propput<&I::put_Number1>(5, "Number1"),
            propget<&I::get_Number2>(6, "Number2"),
            propput<&I::put_Number2>(6, "Number2"),
            propget<&I::get_Integer1>(7, "Integer1"),
            propput<&I::put_Integer1>(7, "Integer1"),
            propget<&I::get_Text2>(8, "Text2"),
            propput<&I::put_Text2>(8, "Text2"),
            propget<&I::get_Text3>(9, "Text3"),
            propput<&I::put_Text3>(9, "Text3"),
            propget<&I::get_Text4>(10, "Text4"),
            propput<&I::put_Text4>(10, "Text4"),
            propget<&I::get_Text5>(11, "Text5"),
            propput<&I::put_Text5>(11, "Text5"),
            method<&I::Reserved27>(12, "Reserved27"),
            propget<&I::get_Qualifiers>(13, "Qualifiers"),
            method<&I::Reserved29>(14, "Reserved29"),
            propget<&I::get_Text6>(15, "Text6"),
            propput<&I::put_Text6>(15, "Text6"),
            propget<&I::get_Text9>(16, "Text9"),
            propput<&I::put_Text9>(16, "Text9"),
            propget<&I::get_Text7>(17, "Text7"),
            propput<&I::put_Text8>(18, "Text8"),
            propget<&I::get_Text8>(18, "Text8"),
            propget<&I::get_ServerAdmin>(19, "ServerAdmin"),
        });
    return d;
}

// The four members are reserved, yet they are described, so that ids 1 to 4 and slots 7 to 10 stay
// accounted for.
const InterfaceDesc& IiSHOPVehicleChoiceGroupSet::description()
{
    using I = IiSHOPVehicleChoiceGroupSet;
    static const InterfaceDesc d("IiSHOPVehicleChoiceGroupSet", iid, &dispatchDescription(),
                                 {
                                     method<&I::Reserved7>(1, "Reserved7"),
                                     method<&I::Reserved8>(2, "Reserved8"),
                                     method<&I::Reserved9>(3, "Reserved9"),
                                     method<&I::Reserved10>(4, "Reserved10"),
                                 });
    return d;
}

// Seven reserved members fill slots 7 to 13 under ids 1 to 7; with no pairs and no default member,
// an id is its slot less 6 throughout.
const InterfaceDesc& IiSHOPVehicleChoiceGroup::description()
{
    using I = IiSHOPVehicleChoiceGroup;
    static const InterfaceDesc d("IiSHOPVehicleChoiceGroup", iid, &dispatchDescription(),
                                 {
                                     method<&I::Reserved7>(1, "Reserved7"),
                                     method<&I::Reserved8>(2, "Reserved8"),
                                     method<&I::Reserved9>(3, "Reserved9"),
                                     method<&I::Reserved10>(4, "Reserved10"),
                                     method<&I::Reserved11>(5, "Reserved11"),
                                     method<&I::Reserved12>(6, "Reserved12"),
                                     method<&I::Reserved13>(7, "Reserved13"),
                                 });
    return d;
}

const InterfaceDesc& IiSHOPVehicleNavigator::description()
{
    using I = IiSHOPVehicleNavigator;
    static const InterfaceDesc d("IiSHOPVehicleNavigator", iid, &dispatchDescription(),
                                 {
                                     method<&I::Reserved7>(1, "Reserved7"),
                                     method<&I::Reserved8>(2, "Reserved8"),
                                     method<&I::Reserved9>(3, "Reserved9"),
                                     method<&I::Reserved10>(4, "Reserved10"),
                                     method<&I::Reserved11>(5, "Reserved11"),
                                 });
    return d;
}

// The name is stringized from the type, so the two cannot drift apart, and iid inside the member
// function is the type's own. The empty list leaves nothing to call beyond IDispatch.
#define KEZ_VEHICLE_OWN_DESCRIPTION(Name)                                             \
    const InterfaceDesc& Name::description()                                          \
    {                                                                                 \
        static const InterfaceDesc d(#Name, iid, &dispatchDescription(), {});        \
        return d;                                                                     \
    }

KEZ_VEHICLE_OWN_DESCRIPTION(IVehicle)
KEZ_VEHICLE_OWN_DESCRIPTION(IQualifier)
KEZ_VEHICLE_OWN_DESCRIPTION(IQualifierCollection)
KEZ_VEHICLE_OWN_DESCRIPTION(IChoiceGroupCollection)
KEZ_VEHICLE_OWN_DESCRIPTION(IChoiceGroup)
KEZ_VEHICLE_OWN_DESCRIPTION(INavigator)

#undef KEZ_VEHICLE_OWN_DESCRIPTION

namespace {

// The descriptions are kept by address, so both references must be to objects that outlive the
// result, as the static ones from description() do. The own interface goes first and the standard
// one second.
CoclassDesc coclass(const char* name, REFCLSID clsid, const InterfaceDesc& own,
                    const InterfaceDesc& standard)
{
    CoclassDesc c;
    c.name = name;
    c.clsid = clsid;
    c.interfaces = {&own, &standard};
    return c;
}

}  // namespace

const TypeLibraryDesc& vehicleServerLibrary()
{
    // The library below stores the addresses of these elements, so the array has to be static, and
    // it is declared first so that it is complete before the library is built.
    static const CoclassDesc classes[] = {
        coclass("Vehicle", CLSID_Vehicle, IVehicle::description(), IiSHOPVehicle::description()),
        coclass("Qualifier", CLSID_Qualifier, IQualifier::description(),
                IiSHOPVehicleQualifier::description()),
        coclass("QualifierCollection", CLSID_QualifierCollection,
                IQualifierCollection::description(), IiSHOPVehicleQualifierSet::description()),
        coclass("ChoiceGroupCollection", CLSID_ChoiceGroupCollection,
                IChoiceGroupCollection::description(),
                IiSHOPVehicleChoiceGroupSet::description()),
        coclass("ChoiceGroup", CLSID_ChoiceGroup, IChoiceGroup::description(),
                IiSHOPVehicleChoiceGroup::description()),
        coclass("Navigator", CLSID_Navigator, INavigator::description(),
                IiSHOPVehicleNavigator::description()),
        [] {
            // This class lists one interface only, so coclass(), which takes two, does not fit.
            CoclassDesc c;
            c.name = "rUVIRServerAdmin";
            c.clsid = CLSID_rUVIRServerAdmin;
            c.interfaces = {&IrOVEZIerverAdmin::description()};
            return c;
        }(),
    };
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "BRISHOPVehicleServerLib";
        d.libid = LIBID_BRISHOPVehicleServerLib;
        d.help = "BRiSHOPVehicleServer 1.0 Type Library";
        d.interfaces = {&IVehicle::description(),
                        &IQualifier::description(),
                        &IQualifierCollection::description(),
                        &IChoiceGroupCollection::description(),
                        &IChoiceGroup::description(),
                        &INavigator::description()};
        // The loop variable has to be a reference: with a copy, the stored pointers would dangle
        // after each pass.
        for (const CoclassDesc& c : classes)
            d.coclasses.push_back(&c);
        return d;
    }();
    return library;
}

const TypeLibraryDesc& standardVehicleLibrary()
{
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "rUVIRVehicle";
        d.interfaces = {&IiSHOPVehicle::description(),
                        &IiSHOPVehicleQualifierSet::description(),
                        &IiSHOPVehicleQualifier::description(),
                        &IrOVEZIerverAdmin::description(),
                        &IiSHOPVehicleChoiceGroupSet::description(),
                        &IiSHOPVehicleChoiceGroup::description(),
                        &IiSHOPVehicleNavigator::description()};
        return d;
    }();
    return library;
}

// Both are needed: a client calls vehicle members through the standard interfaces, while the
// classes of the objects also list the memberless ones.
void addVehicleInterfaceDescriptions()
{
    addInterfaceDescriptions(standardVehicleLibrary());
    addInterfaceDescriptions(vehicleServerLibrary());
}

}  // namespace vehicleserver
