/*
 * Describes the catalog's COM interfaces and classes as data and gathers them into one type
 * library. Each interface's description() builds its table on first call and first asks for its
 * base's, so bases exist before what derives from them, whoever calls first. classRows ties class
 * names to ids, ProgIDs and interfaces; classes() turns the rows into lasting descriptions,
 * classNamed searches them, and typeLibrary() combines them with the interfaces. The descriptions
 * point at each other by address, so they have to live as long as the library.
 */
#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"

#include <deque>
#include <stdexcept>

using namespace platform::com;

namespace {

// Dual means callable through the vtable as well as through IDispatch; OLE automation means the
// parameters keep to automation types, which lets a type library drive the marshalling.
constexpr unsigned kFlags = kInterfaceDual | kInterfaceOleAutomation;

// Builds the description of an interface that differs from ICatalogElement in name, IID and help
// text alone. The object is not deleted, so the reference returned stays valid until the process
// ends. Each call allocates a new description, so a caller has to keep the result.
const InterfaceDesc& marker(const char* name, const IID& iid, const char* help = "")
{
    // Markers add no member; each is described once, by the caller's static.
    return *new InterfaceDesc(name, iid, &ICatalogElement::description(), {}, kFlags, help);
}

}  // namespace

// A base without members of its own. IQSQuery, IQSPartLine and IQSPBGData derive from it and can
// therefore number their members from 1 without meeting an inherited dispatch id.
const InterfaceDesc& IQSData::description()
{
    static const InterfaceDesc d("IQSData", iid, &dispatchDescription(), {}, kFlags,
                                 "IQSData Interface");
    return d;
}

// In a row the number is the dispatch id, the string is the name automation clients look up, and
// the braces hold the parameter names. The member pointer is checked by the compiler but the
// strings are not, so a renamed method needs its string looked at by hand.
const InterfaceDesc& IQSQuery::description()
{
    static const InterfaceDesc d(
        "IQSQuery", iid, &IQSData::description(),
        {
            propget<&IQSQuery::get_text>(1, "text", {"pVal"}).withHelp("property text"),
            propget<&IQSQuery::get_value>(2, "value", {"pVal"})
                .withHelp("property value.  A value of -1 indicates this item is not selectable"),
            propget<&IQSQuery::get_extraValue>(3, "extraValue", {"pVal"})
                .withHelp("property extra value.  A value of -1 indicates this item is not "
                          "selectable"),
            propget<&IQSQuery::get_QueryType>(4, "QueryType", {"pVal"})
                .withHelp("property QueryType"),
        },
        kFlags, "IQSQuery Interface");
    return d;
}

// Two rows carry ids fixed by automation. DISPID_VALUE makes Item the default member, so a script
// may write collection(1) for collection.Item(1), and DISPID_NEWENUM is the id that For Each asks
// for to get an enumerator. With ordinary numbers both would still be callable by name, but these
// two language features would stop working. Count and Remove take the ordinary ids 1 and 2.
const InterfaceDesc& IDataCollection::description()
{
    static const InterfaceDesc d(
        "IDataCollection", iid, &dispatchDescription(),
        {
            propget<&IDataCollection::get_Count>(1, "Count", {"pVal"}).withHelp("property Count"),
            propget<&IDataCollection::get_Item>(DISPID_VALUE, "Item", {"index", "ppData"})
                .withHelp("property Item"),
            propget<&IDataCollection::get__NewEnum>(DISPID_NEWENUM, "_NewEnum", {"ppUnk"})
                .withHelp("property _NewEnum"),
            method<&IDataCollection::Remove>(2, "Remove", {"index"})
                .withHelp("method Remove -- using 1-based index"),
        },
        kFlags, "IDataCollection Interface");
    return d;
}

// Ids 1 to 18 are the contract with late-bound clients, which may have them stored, so an id must
// not be reused for another member. The put and get rows of storeNumber share id 12 and those of
// AllowImages share 15, because a property has one id and the kind of call selects the accessor.
// Several members described here answer E_NOTIMPL in CPennicorQSCatalog; they still need their
// rows, as the description covers the whole interface and not what one class supports.
const InterfaceDesc& ICatalog::description()
{
    static const InterfaceDesc d(
        "ICatalog", iid, &dispatchDescription(),
        {
            propget<&ICatalog::get_Vehicle>(1, "Vehicle", {"brimoltId", "ppitfVal"})
                .withHelp("Retrieve the vehicle interface to map from the BRIMOLT vehicle to the "
                          "QS vehicle, or to select an QS vehicle"),
            method<&ICatalog::initialize>(2, "initialize", {"path", "storeNumber", "chainPin"})
                .withHelp("method initialize"),
            method<&ICatalog::getQSVehicleInfo>(3, "getQSVehicleInfo", {"qsId", "qsText"})
                .withHelp("method getQSVehicleInfo"),
            method<&ICatalog::getPartGroups>(4, "getPartGroups", {"ppitfPartGroups"})
                .withHelp("method getPartGroups"),
            method<&ICatalog::getPartTypes>(5, "getPartTypes", {"searchTerm", "ppitfPartTypes"})
                .withHelp("method getPartTypes"),
            method<&ICatalog::getPartTypeBySearch>(6, "getPartTypeBySearch",
                                                   {"searchTerm", "ppitfNewCatalogELement"})
                .withHelp("method getPartTypeBySearch"),
            method<&ICatalog::getBRIMOLTId>(7, "getBRIMOLTId", {"ppitfMappings"})
                .withHelp("method getBRIMOLTId"),
            propget<&ICatalog::get_stockIndicatorFlag>(8, "stockIndicatorFlag", {"pbVal"})
                .withHelp("property stockIndicatorFlag"),
            propget<&ICatalog::get_ReleaseDate>(9, "ReleaseDate", {"pbstrVal"})
                .withHelp("property ReleaseDate"),
            propget<&ICatalog::get_ReleaseVersion>(10, "ReleaseVersion", {"pVal"})
                .withHelp("property ReleaseVersion"),
            propget<&ICatalog::get_QSVehicle>(11, "QSVehicle", {"qsId", "ppitfVal"})
                .withHelp("Retrieve the vehicle interface starting with the QS vehicle"),
            propput<&ICatalog::put_storeNumber>(12, "storeNumber", {"pStoreNumber"})
                .withHelp("property StoreNumber"),
            propget<&ICatalog::get_storeNumber>(12, "storeNumber", {"pStoreNumber"})
                .withHelp("property StoreNumber"),
            propget<&ICatalog::get_AAIAVehicle>(13, "AAIAVehicle", {"AAIAId", "ppitfVal"})
                .withHelp("Retrieve the vehicle interface to map from an AAIA vehicle ID to the "
                          "QS vehicle"),
            method<&ICatalog::getSpecifications>(14, "getSpecifications",
                                                 {"ppitfSpecifications"})
                .withHelp("method getSpecifications"),
            propget<&ICatalog::get_AllowImages>(15, "AllowImages", {"pbImages"})
                .withHelp("Allow image strings to be passed to the client (default is no)"),
            propput<&ICatalog::put_AllowImages>(15, "AllowImages", {"pbImages"})
                .withHelp("Allow image strings to be passed to the client (default is no)"),
            method<&ICatalog::ResetAppQuestionStore>(16, "ResetAppQuestionStore")
                .withHelp("Clear out all of the application question information"),
            propget<&ICatalog::get_CatalogPickList>(17, "CatalogPickList",
                                                    {"bstrPartNumber", "ppitfCatalogList"})
                .withHelp("Retrieve a list of catalogs for the current user, suitable for a "
                          "catalog pick list"),
            method<&ICatalog::CheckStoreID>(18, "CheckStoreID", {"storeId", "pbVal"})
                .withHelp("Determine whether a store ID is valid"),
        },
        kFlags, "ICatalog Interface");
    return d;
}

// The base of the marker interfaces and of ILineFilter. Its ids 1 to 5 are inherited by them, so
// an interface derived from it has to number its own members outside that range.
const InterfaceDesc& ICatalogElement::description()
{
    static const InterfaceDesc d(
        "ICatalogElement", iid, &dispatchDescription(),
        {
            method<&ICatalogElement::get>(1, "get", {"ppitfDataSet"}).withHelp("method get"),
            method<&ICatalogElement::put>(2, "put",
                                          {"pitfSelectedElement", "ppitfNewCollection"})
                .withHelp("method put"),
            propget<&ICatalogElement::get_title>(3, "title", {"pbstrVal"})
                .withHelp("property title"),
            method<&ICatalogElement::start>(4, "start", {"ppitfDataSet"}).withHelp("method start"),
            propget<&ICatalogElement::get_elementType>(5, "elementType", {"pVal"})
                .withHelp("property catalogElementType"),
        },
        kFlags, "ICatalogElement Interface");
    return d;
}

// Defines description() for one marker interface. #Name makes the interface's name into the
// string, and iid, used inside a member of Name, is that interface's own IID. The static reference
// is what limits marker() to a single call per interface, so later calls return the same
// description.
#define QSCATALOG_MARKER_DESCRIPTION(Name, Help)                                             \
    const InterfaceDesc& Name::description()                                                \
    {                                                                                       \
        static const InterfaceDesc& d = marker(#Name, iid, Help);                           \
        return d;                                                                           \
    }
// The help text is passed separately because it does not follow from the name in every case:
// IVehicleMapping, for example, has the text for IQSVehicleMapping. A marker added here also has
// to be entered in typeLibrary(), which lists the interfaces by hand.
QSCATALOG_MARKER_DESCRIPTION(IComponents, "IComponents Interface")
QSCATALOG_MARKER_DESCRIPTION(IConditions, "IConditions Interface")
QSCATALOG_MARKER_DESCRIPTION(ILineFilterConfigurations, "ILineFilterConfigurations Interface")
QSCATALOG_MARKER_DESCRIPTION(IPartCategories, "IPartCategories Interface")
QSCATALOG_MARKER_DESCRIPTION(IPartGroups, "IPartGroups Interface")
QSCATALOG_MARKER_DESCRIPTION(IPartLines, "IPartLines Interface")
QSCATALOG_MARKER_DESCRIPTION(IVehicleYears, "IVehicleYears Interface")
QSCATALOG_MARKER_DESCRIPTION(IVehicleMfgs, "IVehicleMfgs Interface")
QSCATALOG_MARKER_DESCRIPTION(IVehicleModels, "IVehicleModels Interface")
QSCATALOG_MARKER_DESCRIPTION(IVehicleEngines, "IVehicleEngines Interface")
QSCATALOG_MARKER_DESCRIPTION(IVehicleMapping, "IQSVehicleMapping Interface")
QSCATALOG_MARKER_DESCRIPTION(IQSAAIAVehicleMapping, "IQSAAIAVehicleMapping Interface")
QSCATALOG_MARKER_DESCRIPTION(IBRVehicleMapping, "IBRVehicleMapping Interface")
#undef QSCATALOG_MARKER_DESCRIPTION

const InterfaceDesc& ILineFilter::description()
{
    // Own ids start at 101, well clear of the 1 to 5 inherited from ICatalogElement. An id used at
    // both levels would leave IDispatch::Invoke with two members for one number.
    static const InterfaceDesc d(
        "ILineFilter", iid, &ICatalogElement::description(),
        {
            propget<&ILineFilter::get_partTypes>(101, "partTypes", {"returnedPartTypes"})
                .withHelp("property get partTypes"),
            method<&ILineFilter::getCatalogsForPartType>(102, "getCatalogsForPartType",
                                                         {"partTypes", "returnedCatalogs"})
                .withHelp("method getCatalogsForPartTypes"),
            method<&ILineFilter::setCatalogState>(103, "setCatalogState",
                                                  {"partType", "catalog", "state"})
                .withHelp("method setCatalogState"),
            propget<&ILineFilter::get_isCatalogValid>(104, "isCatalogValid",
                                                      {"partType", "CatalogId", "isValid"})
                .withHelp("property get isCatalogValid"),
            propget<&ILineFilter::get_readOnly>(105, "readOnly", {"pReadOnly"})
                .withHelp("property get readOnly"),
        },
        kFlags, "ILineFilter Interface");
    return d;
}

// The get and put rows of activeConfiguration share id 4, so the method after them continues with
// 5. The parameter name pbstrName appears in both rows, although the getter takes a BSTR pointer
// and the setter a BSTR: the string is only a label, and the type comes from the member pointer.
const InterfaceDesc& ILineFilterConfigList::description()
{
    static const InterfaceDesc d(
        "ILineFilterConfigList", iid, &dispatchDescription(),
        {
            propget<&ILineFilterConfigList::get_configurations>(
                1, "configurations", {"ppitfReturnedConfigurations"})
                .withHelp("property configurations"),
            method<&ILineFilterConfigList::deleteConfiguration>(2, "deleteConfiguration",
                                                                {"bstrConfigurationName"})
                .withHelp("method deleteConfiguration"),
            method<&ILineFilterConfigList::newConfiguration>(
                3, "newConfiguration", {"bstrConfigurationName", "ppitfReturnedConfiguration"})
                .withHelp("method newConfiguration"),
            propget<&ILineFilterConfigList::get_activeConfiguration>(4, "activeConfiguration",
                                                                     {"pbstrName"})
                .withHelp("property getActiveConfigurationName"),
            propput<&ILineFilterConfigList::put_activeConfiguration>(4, "activeConfiguration",
                                                                     {"pbstrName"})
                .withHelp("property putActiveConfigurationName"),
            method<&ILineFilterConfigList::copyConfiguration>(
                5, "copyConfiguration",
                {"bstrNewConfigurationName", "bstrOldConfigurationName",
                 "ppitfReturnedConfiguration"})
                .withHelp("method copyConfiguration"),
        },
        kFlags, "ILineFilterConfigList Interface");
    return d;
}

// Derives directly from IDispatch, so its ids start again at 1. They do not clash with those of
// ICatalog on the same object, because an id has meaning only within the interface it is used on.
// These rows carry no help text.
const InterfaceDesc& IPartsBuyersGuide::description()
{
    static const InterfaceDesc d(
        "IPartsBuyersGuide", iid, &dispatchDescription(),
        {
            method<&IPartsBuyersGuide::getPBGPartTypes>(1, "getPBGPartTypes",
                                                        {"ppitfPartTypes"}),
            method<&IPartsBuyersGuide::getPBGCatalogs>(2, "getPBGCatalogs", {"ppitfCatalogs"}),
            method<&IPartsBuyersGuide::getPBGPartNumbers>(3, "getPBGPartNumbers",
                                                          {"bstrSearchTerm", "ppitfCatalogs"}),
        },
        kFlags, "IPartsBuyersGuide Interface");
    return d;
}

// Properties of one part line, all of them read-only, as there is no put row. Ids 1 to 16 are used
// up here, which decides where IQSPartLine2 has to start.
const InterfaceDesc& IQSPartLine::description()
{
    using P = IQSPartLine;
    static const InterfaceDesc d(
        "IQSPartLine", iid, &IQSData::description(),
        {
            propget<&P::get_CoreValue>(1, "CoreValue", {"pVal"}).withHelp("property CoreValue"),
            propget<&P::get_CatalogName>(2, "CatalogName", {"pVal"})
                .withHelp("property Catalog Name"),
            propget<&P::get_IsStockItem>(3, "IsStockItem", {"pVal"})
                .withHelp("property IsStockItem"),
            propget<&P::get_PartNumber>(4, "PartNumber", {"pVal"}).withHelp("property PartNumber"),
            propget<&P::get_QuickNote>(5, "QuickNote", {"pVal"}).withHelp("property QuickNote"),
            propget<&P::get_TechNote>(6, "TechNote", {"pVal"}).withHelp("property TechNote"),
            propget<&P::get_Price>(7, "Price", {"pVal"}).withHelp("property Price"),
            propget<&P::get_Warranty>(8, "Warranty", {"pVal"}).withHelp("property Warranty"),
            propget<&P::get_AlternativePartNumber>(9, "AlternativePartNumber", {"pVal"})
                .withHelp("property AlternativePartNumber"),
            propget<&P::get_Item>(10, "Item", {"pVal"}).withHelp("property Item"),
            propget<&P::get_CatalogId>(11, "CatalogId", {"pVal"}).withHelp("property CatalogId"),
            propget<&P::get_PartTypeId>(12, "PartTypeId", {"pVal"})
                .withHelp("property PartTypeId"),
            propget<&P::get_CatalogCode>(13, "CatalogCode", {"pVal"})
                .withHelp("property CatalogCode"),
            propget<&P::get_Availability>(14, "Availability", {"Availability"})
                .withHelp("property Availability"),
            propget<&P::get_DisplayLocation>(15, "DisplayLocation", {"pVal"})
                .withHelp("property DisplayLocation (right, rear, left, front)"),
            propget<&P::get_Callout>(16, "Callout", {"pVal"}).withHelp("property Callout"),
        },
        kFlags, "IQSPartLine Interface");
    return d;
}

// Extends IQSPartLine by deriving from it under an IID of its own. COM clients rely on a published
// interface keeping its vtable, so members added to IQSPartLine itself would break them. The ids
// go on at 17, after the inherited 1 to 16.
const InterfaceDesc& IQSPartLine2::description()
{
    static const InterfaceDesc d(
        "IQSPartLine2", iid, &IQSPartLine::description(),
        {
            propget<&IQSPartLine2::get_ExtendedDescription>(17, "ExtendedDescription", {"pVal"}),
            propget<&IQSPartLine2::get_Specification>(18, "Specification", {"pVal"}),
            propget<&IQSPartLine2::get_LineType>(19, "LineType", {"pVal"}),
        },
        kFlags, "IQSPartLine2 Interface");
    return d;
}

// Shares ids with IQSPartLine but not their meaning: Price is 9 here and 7 there. That is possible
// because neither derives from the other; what they have in common is IQSData, which has no
// members.
const InterfaceDesc& IQSPBGData::description()
{
    using P = IQSPBGData;
    static const InterfaceDesc d(
        "IQSPBGData", iid, &IQSData::description(),
        {
            propget<&P::get_PartNumber>(1, "PartNumber", {"pVal"}),
            propget<&P::get_ManufacturerName>(2, "ManufacturerName", {"pVal"}),
            propget<&P::get_ModelName>(3, "ModelName", {"pVal"}),
            propget<&P::get_EngineName>(4, "EngineName", {"pVal"}),
            propget<&P::get_YearRange>(5, "YearRange", {"pVal"}),
            propget<&P::get_ApplicationNote>(6, "ApplicationNote", {"pVal"}),
            propget<&P::get_partType>(7, "partType", {"pVal"}),
            propget<&P::get_catalog>(8, "catalog", {"pVal"}),
            propget<&P::get_Price>(9, "Price", {"pVal"}),
            propget<&P::get_POPCode>(10, "POPCode", {"pVal"}),
        },
        kFlags, "IQSPBGData Interface");
    return d;
}

namespace qscatalog {

namespace {

// One class as written in the table, before classes() turns it into a ClassInfo and a CoclassDesc.
// The text fields are plain pointers to string literals, so they can be copied out of a row and
// stay valid after the row is gone.
struct ClassRow {
    // The key for classNamed, compared exactly and with regard to case.
    const char* name;
    CLSID clsid;
    const char* help;
    // Ends in a version number, as "QSCatalogLibrary.QSCatalog.2" does; the version-independent
    // form is the same text without that last part.
    const char* progId;
    const char* versionIndependentProgId;
    // In rows with related interfaces the derived one comes before its base, as IQSPartLine2,
    // IQSPartLine and IQSData do for CPartLine.
    std::vector<const InterfaceDesc*> interfaces;
};

// A marker element: its marker, then ICatalogElement.
template <class Marker>
std::vector<const InterfaceDesc*> element()
{
    // Asking for the descriptions here also builds them, if this is their first use.
    return {&Marker::description(), &ICatalogElement::description()};
}

// Returns a fresh table on each call, which is why classes() can move the interface lists out of
// it. A new class needs one row here and then appears in classes() and in the type library without
// further change. CLSIDs and ProgIDs are the keys by which clients find a class, so a change to
// either, even to its spelling, cuts off those that use the old one. ILineFilter goes through
// element<> like the markers, although it has members of its own, because it too derives from
// ICatalogElement.
std::vector<ClassRow> classRows()
{
    return {
        {"CQuery", guid("2B44EB8E-F3CB-4933-98E9-263722349A32"), "QSQuery Class",
         "QSCatalogLibrary.Query.1", "QSCatalogLibrary.Query",
         {&IQSQuery::description(), &IQSData::description()}},
        {"CDataCollection", guid("EAE7642C-1D80-42CF-BF82-688F64055527"), "CDataCollection Class",
         "QSCatalogLibrary.DataCollection.1", "QSCatalogLibrary.DataCollection",
         {&IDataCollection::description()}},
        {"CPennicorQSCatalog", guid("63710097-D933-4062-BCA9-D090EBA00098"), "Catalog Class",
         "QSCatalogLibrary.QSCatalog.2", "QSCatalogLibrary.QSCatalog",
         {&ICatalog::description(), &ILineFilterConfigList::description(),
          &IPartsBuyersGuide::description()}},
        {"CComponents", guid("49C0FB40-1118-43CB-81EA-ED8AD06251AD"), "Components Class",
         "QSCatalogLibrary.Components.1", "QSCatalogLibrary.Components", element<IComponents>()},
        {"CConditions", guid("50059F3B-04BA-4448-8B73-283DCB7BF47F"), "Conditions Class",
         "QSCatalogLibrary.Conditions.1", "QSCatalogLibrary.Conditions", element<IConditions>()},
        {"CLineFilterConfigurations", guid("A0661B27-CECC-4C65-A755-92E4ED3D5A33"),
         "LineFilterConfigurations Class", "QSCatalogLibrary.LineFilterConfigs.1",
         "QSCatalogLibrary.LineFilterConfigs", element<ILineFilterConfigurations>()},
        {"CPartCategories", guid("9FD0B480-042A-4C80-BCDF-40F78FE31D79"), "PartCategories Class",
         "QSCatalogLibrary.PartCategories.1", "QSCatalogLibrary.PartCategories",
         element<IPartCategories>()},
        {"CPartGroups", guid("77847C03-F515-4588-AB27-E221354C2499"), "PartCategories Class",
         "QSCatalogLibrary.PartGroups.1", "QSCatalogLibrary.PartGroups", element<IPartGroups>()},
        {"CPartLines", guid("FEAB19FD-6FAE-42AB-96C7-D8038E5AD72A"), "PartLines Class",
         "PennicorQSCatalog.PartLines.1", "PennicorQSCatalog.PartLines", element<IPartLines>()},
        {"CVehicleYears", guid("52D769F5-6610-4018-ADF8-01CB69BDD3F4"), "VehicleYears Class",
         "QSCatalogLibrary.VehicleYears.1", "QSCatalogLibrary.VehicleYears",
         element<IVehicleYears>()},
        {"CVehicleMakes", guid("F2A21A17-EC6D-4322-B038-8B7B7D4D7498"), "VehicleMakes Class",
         "QSCatalogLibrary.VehicleMakes.1", "QSCatalogLibrary.VehicleMakes",
         element<IVehicleMfgs>()},
        {"CVehicleModels", guid("43CD1894-20A7-4753-9B68-96C4E66D18E0"), "VehicleMakes Class",
         "QSCatalogLibrary.VehicleModels.1", "QSCatalogLibrary.VehicleModels",
         element<IVehicleModels>()},
        {"CVehicleEngines", guid("66F6B02D-452A-4908-B4DE-924B079AC506"), "VehicleMakes Class",
         "QSCatalogLibrary.VehicleEngines.1", "QSCatalogLibrary.VehicleEngines",
         element<IVehicleEngines>()},
        {"CVehicleMapping", guid("4477E0B2-B14B-4423-8F8A-EFC302196208"), "VechicleMapping Class",
         "QSCatalogLibrary.VechicleMapping.1", "QSCatalogLibrary.VechicleMapping",
         element<IVehicleMapping>()},
        {"CVehicleMappingAAIA", guid("D92B88FB-8CB4-4B59-B676-2F0474DEA3FD"),
         "VehicleMapping Class", "QSCatalogLibrary.VehicleMappingAAIA.1",
         "QSCatalogLibrary.VehicleMappingAAIA", element<IQSAAIAVehicleMapping>()},
        {"CVehicleMappingBR", guid("DBC60B65-7139-4E83-BE0F-C012F2B4F615"),
         "VehicleMappingBR Class - map to an BRIMOLT car ID", "QSCatalogLibrary.VehicleMappingBR.1",
         "QSCatalogLibrary.VehicleMappingBR", element<IBRVehicleMapping>()},
        {"CPartLine", guid("C3DFCEA8-4083-4402-980E-A810BD0D5061"), "PartLine Class",
         "QSCatalogLibrary.PartLine.2", "QSCatalogLibrary.PartLine",
         {&IQSPartLine2::description(), &IQSPartLine::description(), &IQSData::description()}},
        {"CLineFilter", guid("55055F0B-A332-49F7-85EA-E3CE812A8FD7"), "LineFilter Class",
         "QSCatalogLibrary.LineFilter.1", "QSCatalogLibrary.LineFilter", element<ILineFilter>()},
        {"CPBGData", guid("312F30E2-8BBA-4222-8DBA-2A113C028EEF"), "PBGData Class",
         "QSCatalogLibrary.PBGData.1", "QSCatalogLibrary.PBGData",
         {&IQSPBGData::description(), &IQSData::description()}},
    };
}

}  // namespace

// Builds the list once, in the order of classRows, and returns the same list from then on, so
// addresses of its entries may be kept.
const std::vector<ClassInfo>& classes()
{
    // The classes' descriptions, which the list points at and outlives.
    static std::deque<CoclassDesc> coclasses;
    // Built by a lambda so that the list can be const and still be filled in a loop; C++ makes the
    // first of several simultaneous callers run it while the others wait.
    static const std::vector<ClassInfo> list = [] {
        std::vector<ClassInfo> out;
        // The temporary table lives until the loop ends. The rows are taken by non-const reference
        // so that std::move below really moves their interface lists; with const it would quietly
        // copy.
        for (ClassRow& row : classRows()) {
            // The address taken here has to survive later additions. A deque keeps its elements in
            // place when it grows at the end, whereas a vector could move them and leave earlier
            // entries pointing at freed memory.
            const CoclassDesc& coclass = coclasses.emplace_back(
                CoclassDesc{row.name, row.clsid, std::move(row.interfaces), {}, row.help});
            out.push_back({row.name, row.clsid, row.help, row.progId,
                           row.versionIndependentProgId, &coclass});
        }
        return out;
    }();
    return list;
}

// Searches the list from the front and returns a reference that stays valid as long as the list
// does.
const ClassInfo& classNamed(std::string_view name)
{
    for (const ClassInfo& c : classes())
        if (name == c.name)
            return c;
    // Class names come from the program and not from user input, as in
    // CPennicorQSCatalog::coclass, so a name that is not found counts as a programming error and
    // is thrown instead of returned as an HRESULT.
    throw std::logic_error("no catalog class " + std::string(name));
}

// Brings the interfaces and classes together under one library id. Built on first use, it calls
// the description functions and classes() while it is being made. Their statics are therefore
// complete before it and, as C++ destroys statics in reverse order, those with destructors outlive
// it, so the pointers it holds stay good during shutdown too.
const TypeLibraryDesc& typeLibrary()
{
    static const TypeLibraryDesc library = [] {
        TypeLibraryDesc d;
        d.name = "QSCatalogLibrary";
        d.libid = LIBID_QSCatalogLibrary;
        d.majorVersion = 1;
        d.minorVersion = 0;
        d.lcid = 1033;
        d.help = "PennicorCatalog 1.0 Type Library";
        // Listed by hand, with a base before the interfaces derived from it: IQSData before
        // IQSQuery, ICatalogElement before the markers, IQSPartLine before IQSPartLine2. An
        // interface described above but left out here would be missing from the library, and the
        // compiler would not notice.
        d.interfaces = {
            &IQSData::description(),
            &IQSQuery::description(),
            &IDataCollection::description(),
            &ICatalog::description(),
            &ICatalogElement::description(),
            &IComponents::description(),
            &IConditions::description(),
            &ILineFilterConfigurations::description(),
            &IPartCategories::description(),
            &IPartGroups::description(),
            &IPartLines::description(),
            &IVehicleYears::description(),
            &IVehicleMfgs::description(),
            &IVehicleModels::description(),
            &IVehicleEngines::description(),
            &IVehicleMapping::description(),
            &IQSAAIAVehicleMapping::description(),
            &IBRVehicleMapping::description(),
            &ILineFilter::description(),
            &ILineFilterConfigList::description(),
            &IPartsBuyersGuide::description(),
            &IQSPartLine::description(),
            &IQSPartLine2::description(),
            &IQSPBGData::description(),
        };
        // The classes are taken from classes() and so need no second list. The library stores the
        // pointers, not copies; they lead into the static deque there.
        for (const ClassInfo& c : classes())
            d.coclasses.push_back(c.coclass);
        return d;
    }();
    return library;
}

}  // namespace qscatalog
