/*
 * Declares the COM contract through which a client walks a vehicle parts catalog. ICatalog hands
 * out ICatalogElement objects; an element yields its rows as an IDataCollection of IQSData, and
 * its put takes one IQSQuery and answers with another element, so a selection proceeds link by
 * link. ILineFilter, ILineFilterConfigList and IPartsBuyersGuide serve filtering and the buyers
 * guide through the same element and collection types. Slot order, enumeration values and GUIDs
 * are compiled into early-bound clients, so changing one here breaks them until they are rebuilt.
 */
#pragma once
// The catalog library's contract with its clients: the type library "QSCatalogLibrary" with its
// enumerations, dual interfaces (members in vtable order) and classes. Kez and BRiShop bind to
// these interfaces early; late-bound callers reach them by the DISPIDs of the descriptions.

#include <string_view>
#include <vector>

#include "platform/com/TypeDescription.h"

namespace qscatalog {

inline constexpr GUID LIBID_QSCatalogLibrary = guid("695916DB-288D-43F3-AB7E-7695FAB5445F");

const platform::com::TypeLibraryDesc& typeLibrary();

}  // namespace qscatalog

// The LONG base fixes the size that get_QueryType writes through its pointer. The numbers do not
// line up with CatalogElementType: QueryVehicleYears is 1, while 1 there is BRVehicleMapping, so
// converting between the two needs a mapping and not a cast.
enum QueryType : LONG {
    QueryQSVehicleMapping = 0,
    QueryVehicleYears = 1,
    QueryVehicleMfgs = 2,
    QueryVehicleModels = 3,
    QueryVehicleEngines = 4,
    QueryPartGroups = 5,
    QueryPartTypes = 6,
    QueryTypeUnknown = 7,
    QueryCatalogs = 8,
    QueryConfigurations = 9,
    QueryPartCategories = 10,
    QueryApplicationQuestions = 11,
};

// The values run from 0 to 20 without a gap, so 21 is the next number that leaves compiled clients
// undisturbed. Inserting a kind in the middle would renumber those behind it.
enum CatalogElementType : LONG {
    QSVehicleMapping = 0,
    BRVehicleMapping = 1,
    VehicleYears = 2,
    VehicleMfgs = 3,
    VehicleModels = 4,
    VehicleEngines = 5,
    NavigationPartGroups = 6,
    NavigationPartTypes = 7,
    NavigationParts = 8,
    NavigationAppQuestions = 9,
    AAIAVehicleMapping = 10,
    PBG_PartTypes = 11,
    PBG_Catalogs = 12,
    PBG_PartNumbers = 13,
    PBG_Parts = 14,
    PBG_CatalogPartType = 15,
    SpecificationData = 16,
    LineFilterConfigurations = 17,
    LineFilterPartTypes = 18,
    LineFilterCatalogs = 19,
    NavigationPartCategories = 20,
};

// Zero is a real line type, so a zero-initialised variable reads as ManufacturerLineType and
// cannot stand for "not set".
enum LineTypes : LONG {
    ManufacturerLineType = 0,
    PartLineType = 1,
    HeaderLineType = 2,
    SpecLineType = 3,
    DescriptionLineType = 4,
};

// Single bits.
enum QSLineFilterState : LONG { Allow = 1, Deny = 2, DenyAll = 4 };

// Adds no method to IDispatch and serves as the common row type of collections. To read fields, a
// client asks the row for IQSQuery, IQSPartLine or IQSPBGData through QueryInterface.
struct IQSData : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("2490AF79-5283-4C20-B283-B6E3EA81F1F6");
    // Being static, this takes no vtable slot and can be called without an object.
    static const platform::com::InterfaceDesc& description();
};

struct IQSQuery : IQSData {
    using Base = IQSData;
    // Hides the iid inherited from IQSData; without it, IQSQuery::iid would silently name the base
    // interface.
    static constexpr IID iid = guid("00240F65-E2A2-4917-BEF4-8AB8E3E6701F");
    static const platform::com::InterfaceDesc& description();

    // IUnknown and IDispatch fill slots 0 to 6 and IQSData adds none, so this is slot 7. By COM
    // convention the caller frees a returned BSTR with SysFreeString.
    virtual HRESULT get_text(BSTR* pVal) = 0;
    virtual HRESULT get_value(LONG* pVal) = 0;
    virtual HRESULT get_extraValue(LONG* pVal) = 0;
    virtual HRESULT get_QueryType(QueryType* pVal) = 0;
};

struct IDataCollection : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("BE614CA9-47A2-47F3-8A31-67E1BB70F356");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Count(LONG* pVal) = 0;
    // By COM's rules the returned row carries a reference that the caller must release.
    virtual HRESULT get_Item(LONG index, IQSData** ppData) = 0;
    // The property itself is named _NewEnum, hence the double underscore. Automation clients query
    // the returned IUnknown for IEnumVARIANT to run a For Each loop.
    virtual HRESULT get__NewEnum(IUnknown** ppUnk) = 0;
    virtual HRESULT Remove(LONG index) = 0;
};

// ICatalog needs only pointers to this type, so a forward declaration is enough ahead of its
// definition.
struct ICatalogElement;

struct ICatalog : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("023C7FC3-7300-430E-9928-8F74067AA1BD");
    static const platform::com::InterfaceDesc& description();

    // Vehicles are reached by three kinds of id, here and in get_QSVehicle and get_AAIAVehicle.
    // All are plain LONGs, so the compiler will not notice an id given to the wrong one.
    virtual HRESULT get_Vehicle(LONG brimoltId, ICatalogElement** ppitfVal) = 0;
    // The only member that receives a path; the store number can also be changed later through
    // put_storeNumber.
    virtual HRESULT initialize(BSTR path, LONG storeNumber, LONG chainPin) = 0;
    virtual HRESULT getQSVehicleInfo(LONG* qsId, BSTR* qsText) = 0;
    virtual HRESULT getPartGroups(ICatalogElement** ppitfPartGroups) = 0;
    virtual HRESULT getPartTypes(BSTR searchTerm, ICatalogElement** ppitfPartTypes) = 0;
    virtual HRESULT getPartTypeBySearch(BSTR searchTerm,
                                        ICatalogElement** ppitfNewCatalogELement) = 0;
    virtual HRESULT getBRIMOLTId(ICatalogElement** ppitfMappings) = 0;
    virtual HRESULT get_stockIndicatorFlag(LONG* pbVal) = 0;
    virtual HRESULT get_ReleaseDate(BSTR* pbstrVal) = 0;
    virtual HRESULT get_ReleaseVersion(LONG* pVal) = 0;
    virtual HRESULT get_QSVehicle(LONG qsId, ICatalogElement** ppitfVal) = 0;
    // The setter precedes the getter here, unlike AllowImages below, and must stay so. This is
    // slot 18 and get_storeNumber slot 19; if they were swapped, a compiled client setting store
    // 12 would have the getter treat 12 as an address to write to.
    virtual HRESULT put_storeNumber(LONG value) = 0;
    virtual HRESULT get_storeNumber(LONG* pStoreNumber) = 0;
    virtual HRESULT get_AAIAVehicle(LONG AAIAId, ICatalogElement** ppitfVal) = 0;
    virtual HRESULT getSpecifications(ICatalogElement** ppitfSpecifications) = 0;
    // Flags differ in width across these interfaces: one byte here, a four-byte LONG in
    // get_stockIndicatorFlag, a two-byte VARIANT_BOOL in ILineFilter::get_readOnly. The variable
    // passed must match, or the call writes past it.
    virtual HRESULT get_AllowImages(signed char* pbImages) = 0;
    virtual HRESULT put_AllowImages(signed char value) = 0;
    virtual HRESULT ResetAppQuestionStore() = 0;
    // Yields the rows directly, where the other lookups of this interface return an element that
    // must first be asked for them.
    virtual HRESULT get_CatalogPickList(BSTR bstrPartNumber,
                                        IDataCollection** ppitfCatalogList) = 0;
    virtual HRESULT CheckStoreID(LONG storeId, LONG* pbVal) = 0;
};

struct ICatalogElement : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("577B7D1B-01C9-4A2B-8147-A1D8582772DD");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get(IDataCollection** ppitfDataSet) = 0;
    // Takes an IQSQuery, so a row obtained as IQSData has to be queried for that interface first.
    // Despite its parameter name, the result is another element and not an IDataCollection.
    virtual HRESULT put(IQSQuery* pitfSelectedElement, ICatalogElement** ppitfNewCollection) = 0;
    virtual HRESULT get_title(BSTR* pbstrVal) = 0;
    virtual HRESULT start(IDataCollection** ppitfDataSet) = 0;
    // Lets a client holding the general pointer tell the kind of element without trying the marker
    // interfaces one after another.
    virtual HRESULT get_elementType(CatalogElementType* pVal) = 0;
};

// One marker interface per element class: ICatalogElement and nothing more.
#define QSCATALOG_MARKER(Name, Iid)                                                          \
    struct Name : ICatalogElement {                                                         \
        using Base = ICatalogElement;                                                       \
        static constexpr IID iid = guid(Iid);                                               \
        static const platform::com::InterfaceDesc& description();                           \
    };
// Each use produces a distinct type with its own IID but the same vtable layout as
// ICatalogElement. The macro supplies the closing semicolon, so these lines carry none.
QSCATALOG_MARKER(IComponents, "2BAB7257-8E43-45BF-AD83-292EDC601365")
QSCATALOG_MARKER(IConditions, "873E7506-1B92-46FE-B208-53DD6B916F4C")
QSCATALOG_MARKER(ILineFilterConfigurations, "8D702437-2FAD-43B9-8D14-75124A6578E5")
QSCATALOG_MARKER(IPartCategories, "E74760C5-5484-449D-8475-1D3625164CFB")
QSCATALOG_MARKER(IPartGroups, "3D85EA91-55EC-4A8F-A770-B181AC23F5DC")
QSCATALOG_MARKER(IPartLines, "E54145AB-0780-45E5-BCD9-23AE6A3FA437")
QSCATALOG_MARKER(IVehicleYears, "0AC610EE-FE71-4CC1-8049-A0F0A601BC5A")
QSCATALOG_MARKER(IVehicleMfgs, "23A5B1B9-2156-46D3-BDF2-FC66FB778058")
QSCATALOG_MARKER(IVehicleModels, "61D918B5-D7E3-4FC6-A172-10A33D9BC13D")
QSCATALOG_MARKER(IVehicleEngines, "0B4396E2-5FCB-49EF-B296-AF9497F21A61")
QSCATALOG_MARKER(IVehicleMapping, "50802601-29C5-4A2B-93A9-CA1E3D0FE0B6")
QSCATALOG_MARKER(IQSAAIAVehicleMapping, "98CEDB3B-EDD2-4FA2-8722-7C225E0A521A")
QSCATALOG_MARKER(IBRVehicleMapping, "57C25A97-6ECA-442A-82E7-5F782BECE7A0")
#undef QSCATALOG_MARKER

struct ILineFilter : ICatalogElement {
    using Base = ICatalogElement;
    static constexpr IID iid = guid("9ED8738A-4E97-463D-8553-3505A2CAF22A");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_partTypes(IDataCollection** returnedPartTypes) = 0;
    virtual HRESULT getCatalogsForPartType(LONG partTypes, IDataCollection** returnedCatalogs) = 0;
    // The state belongs to the pair of part type and catalog. The enumerators start at 1, so 0
    // names no state.
    virtual HRESULT setCatalogState(LONG partType, LONG catalog, QSLineFilterState state) = 0;
    virtual HRESULT get_isCatalogValid(LONG partType, LONG CatalogId, signed char* isValid) = 0;
    // VARIANT_TRUE is -1, so test the result against VARIANT_FALSE and not against 1.
    virtual HRESULT get_readOnly(VARIANT_BOOL* pReadOnly) = 0;
};

struct ILineFilterConfigList : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("EEC6A7A2-45FF-4405-8A08-E749ED5A2EB9");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_configurations(ICatalogElement** ppitfReturnedConfigurations) = 0;
    virtual HRESULT deleteConfiguration(BSTR bstrConfigurationName) = 0;
    virtual HRESULT newConfiguration(BSTR bstrConfigurationName,
                                     ICatalogElement** ppitfReturnedConfiguration) = 0;
    virtual HRESULT get_activeConfiguration(BSTR* pbstrName) = 0;
    virtual HRESULT put_activeConfiguration(BSTR name) = 0;
    // The new name comes before the old one. Both are BSTRs, so reversed arguments still compile.
    virtual HRESULT copyConfiguration(BSTR bstrNewConfigurationName,
                                      BSTR bstrOldConfigurationName,
                                      ICatalogElement** ppitfReturnedConfiguration) = 0;
};

struct IPartsBuyersGuide : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3D651994-E6BE-4F82-B466-BECC8BD99414");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT getPBGPartTypes(ICatalogElement** ppitfPartTypes) = 0;
    virtual HRESULT getPBGCatalogs(ICatalogElement** ppitfCatalogs) = 0;
    virtual HRESULT getPBGPartNumbers(BSTR bstrSearchTerm, ICatalogElement** ppitfCatalogs) = 0;
};

// Derives from IQSData and not from IQSQuery, so a part line cannot be passed to
// ICatalogElement::put as it stands.
struct IQSPartLine : IQSData {
    using Base = IQSData;
    static constexpr IID iid = guid("3B8CEE3F-4BD4-423C-9F16-92F281A5B5AC");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_CoreValue(LONG* pVal) = 0;
    virtual HRESULT get_CatalogName(BSTR* pVal) = 0;
    virtual HRESULT get_IsStockItem(LONG* pVal) = 0;
    virtual HRESULT get_PartNumber(BSTR* pVal) = 0;
    virtual HRESULT get_QuickNote(BSTR* pVal) = 0;
    virtual HRESULT get_TechNote(BSTR* pVal) = 0;
    // CY is a 64-bit integer scaled by 10,000: a price of 12.50 arrives as 125000.
    virtual HRESULT get_Price(CY* pVal) = 0;
    virtual HRESULT get_Warranty(BSTR* pVal) = 0;
    virtual HRESULT get_AlternativePartNumber(BSTR* pVal) = 0;
    // A plain number without an index, unrelated to IDataCollection::get_Item.
    virtual HRESULT get_Item(LONG* pVal) = 0;
    virtual HRESULT get_CatalogId(LONG* pVal) = 0;
    virtual HRESULT get_PartTypeId(LONG* pVal) = 0;
    virtual HRESULT get_CatalogCode(BSTR* pVal) = 0;
    virtual HRESULT get_Availability(LONG* Availability) = 0;
    virtual HRESULT get_DisplayLocation(BSTR* pVal) = 0;
    virtual HRESULT get_Callout(LONG* pVal) = 0;
};

// Extends the part line under a new IID, leaving IQSPartLine's 16 methods in slots 7 to 22; the
// additions start at 23, so clients of the older interface are unaffected.
struct IQSPartLine2 : IQSPartLine {
    using Base = IQSPartLine;
    static constexpr IID iid = guid("53B5955E-DD5A-4C5A-85AD-90B792604CF0");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_ExtendedDescription(BSTR* pVal) = 0;
    virtual HRESULT get_Specification(BSTR* pVal) = 0;
    virtual HRESULT get_LineType(LineTypes* pVal) = 0;
};

struct IQSPBGData : IQSData {
    using Base = IQSData;
    static constexpr IID iid = guid("D4043917-4278-403E-83DD-655B526F7FE0");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_PartNumber(BSTR* pVal) = 0;
    virtual HRESULT get_ManufacturerName(BSTR* pVal) = 0;
    virtual HRESULT get_ModelName(BSTR* pVal) = 0;
    virtual HRESULT get_EngineName(BSTR* pVal) = 0;
    virtual HRESULT get_YearRange(BSTR* pVal) = 0;
    virtual HRESULT get_ApplicationNote(BSTR* pVal) = 0;
    // Text here, as is catalog below, whereas IQSPartLine identifies both by LONG ids.
    virtual HRESULT get_partType(BSTR* pVal) = 0;
    virtual HRESULT get_catalog(BSTR* pVal) = 0;
    virtual HRESULT get_Price(CY* pVal) = 0;
    virtual HRESULT get_POPCode(BSTR* pVal) = 0;
};

// The library's classes as registered: identity, description, ProgIDs and their coclass.
namespace qscatalog {

// The record holds bare pointers and frees nothing, so the strings and the coclass description
// must outlive it.
struct ClassInfo {
    const char* name;  // the C++ class name; the friendly name adds " Object"
    CLSID clsid;
    const char* help;
    const char* progId;
    const char* versionIndependentProgId;
    const platform::com::CoclassDesc* coclass;
};

// The 19 classes, in the type library's order.
const std::vector<ClassInfo>& classes();
const ClassInfo& classNamed(std::string_view name);

}  // namespace qscatalog
