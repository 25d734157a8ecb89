/*
 * Declares, as pure virtual structs over IDispatch, the COM contract through which shop systems
 * drive the parts and repair servers, with the class, library and error identifiers that go with
 * it. A caller puts a navigation key, key value or vehicle on a server object; calls such as
 * Navigate, which take no input of their own, then hand back collections, cursors or URLs.
 * Collections are read by position, while cursors have Move members and getters that take no
 * position. The numbers beside the members are zero-based vtable slots, so a member's place in its
 * struct is part of the contract.
 */
#pragma once
// The interfaces of BRiShop's server objects. The rUVIR interfaces (IiSHOPRepairServer and the
// rest) are the shop-integration standard's: their order of members is fixed, since shop systems
// call them by vtable slot. Members the standard defines but BRiShop does not offer keep their
// slots under neutral names (Reserved<slot>). The KIVLib interfaces are BRiShop's own.
//
// Both ends of a call across processes need the descriptions: the server adds them when it
// registers its class objects, a client (kezshop, tests) calls addShopInterfaceDescriptions().
// Where the standard's identifier of an interface is not known here, the interface has an
// identifier of this program's own.

#include "platform/com/TypeDescription.h"
#include "shopserver/objects/loginterface/LogInterface.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"

namespace kez::shop {

using vehicleserver::IiSHOPVehicle;
using vehicleserver::IrOVEZIerverAdmin;

// ---- Navigation collections, items and states ------------------------------------------------

struct IiSHOPNavItem : IDispatch {
    using Base = IDispatch;
    // QueryInterface identifies an interface by this value alone, so it must stay as it is while
    // the members below stay compatible. A client built with another value is refused the
    // interface even if the two layouts match.
    static constexpr IID iid = ::guid("0725B14E-5286-487B-8743-1D51C6CDC7E8");
    // Only declared here; returning a reference lets callers use the description without copying
    // or owning it.
    static const platform::com::InterfaceDesc& description();

    // IUnknown takes slots 0 to 2 and IDispatch 3 to 6, so the first member declared in a direct
    // child of IDispatch lands in slot 7. With 8-byte pointers a caller finds it at offset 56 of
    // the table. Inserting, removing or swapping a member, or adding a virtual destructor, moves
    // what follows, and clients already built would call the wrong function with no error at
    // compile time.
    virtual HRESULT get_Description(BSTR* text) = 0;  // 7
    // By COM's rules a BSTR handed out through a pointer is allocated by the callee and freed by
    // the caller with SysFreeString, while a BSTR passed in by value stays the caller's. This
    // holds for the string members of the other interfaces too.
    virtual HRESULT get_Name(BSTR* text) = 0;         // 8
    virtual HRESULT get_Owner(BSTR* text) = 0;        // 9
    // A LONG here, while the specification cursors' get_Value gives a BSTR and the photo's a
    // double. The shared name does not make the members interchangeable.
    virtual HRESULT get_Value(LONG* value) = 0;       // 10
    virtual HRESULT get_Text(BSTR* text) = 0;         // 11
    virtual HRESULT get_Type(BSTR* text) = 0;         // 12
};

struct IiSHOPNavSet : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("47CD0243-3D79-4E70-AC4E-22582322D7C7");
    static const platform::com::InterfaceDesc& description();

    // The item comes wrapped in a VARIANT, so the caller checks its type before use and releases
    // it with VariantClear, which also drops an interface reference held inside.
    virtual HRESULT get_Item(LONG position, VARIANT* item) = 0;  // 7
    virtual HRESULT get_Count(LONG* count) = 0;                  // 8
    virtual HRESULT get_Description(BSTR* text) = 0;             // 9
    virtual HRESULT get_Name(BSTR* text) = 0;                    // 10
    virtual HRESULT get_Number(LONG* number) = 0;                // 11
    virtual HRESULT get_Owner(BSTR* text) = 0;                   // 12
    // Keeps its parameter as well as its slot. Without it the table would end at slot 12, and a
    // shop system calling slot 13 would read past the end.
    virtual HRESULT Reserved13(IUnknown** enumerator) = 0;
};

// Slots 7 and 8 match IiSHOPNavSet, but this table stops there. A pointer to it must not be cast
// to IiSHOPNavSet: a call to get_Description would go to slot 9, which this interface does not
// have.
struct IiSHOPNavStateSet : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("1439CA12-B46D-4922-BF5C-9BA1F329C7F0");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Item(LONG position, VARIANT* item) = 0;  // 7
    virtual HRESULT get_Count(LONG* count) = 0;                  // 8
};

// BRiShop's own two dispinterfaces: another process reaches their members through Invoke by
// DISPID only; in process they are called directly.
struct IBRiSHOPNavSet : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("75FC0D20-DD8D-4CAC-B7B1-558CBD3935E8");
    static const platform::com::InterfaceDesc& description();

    // The slot number matters for in-process callers only, since callers in another process go by
    // DISPID.
    virtual HRESULT URL(BSTR* url) = 0;  // 7
};

// Adds catalog numbers to what IiSHOPNavItem tells about an item. It derives from IDispatch and
// not from IiSHOPNavItem, so a caller holding one gets the other through QueryInterface, not by a
// cast.
struct IBRiSHOPNavItem : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("E55845EE-3027-4957-A2CB-87CF385F59BB");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT ParentNode(LONG* node) = 0;   // 7
    virtual HRESULT ComponentId(LONG* id) = 0;    // 8
};

// ---- Objects made at each Open ----------------------------------------------------------------

struct IiSHOPMaintenanceData : IDispatch {
    using Base = IDispatch;
    // Differs from the identifiers of the battery, fluid and tire cursors only in the last digit
    // of the first group (BE here; BC, BA and B8 there), so take care when copying one of them.
    static constexpr IID iid = ::guid("453AB2BE-2818-11D4-8724-005004051BEB");
    static const platform::com::InterfaceDesc& description();

    // The text getters below take no position: they speak of the row the cursor stands on, and the
    // caller steps through the rows with the Move members. A cursor object therefore carries
    // state, and two readers sharing one object move each other's row.
    virtual HRESULT get_Count(LONG* count) = 0;                  // 7
    virtual HRESULT get_DrivingCondition(BSTR* text) = 0;        // 8
    virtual HRESULT get_MileageInterval(BSTR* text) = 0;         // 9
    virtual HRESULT get_KilometerInterval(BSTR* text) = 0;       // 10
    virtual HRESULT get_TimeInterval(BSTR* text) = 0;            // 11
    virtual HRESULT get_TimeUnits(BSTR* text) = 0;               // 12
    virtual HRESULT get_Operation(BSTR* text) = 0;               // 13
    virtual HRESULT get_Component(BSTR* text) = 0;               // 14
    virtual HRESULT get_Notes(BSTR* text) = 0;                   // 15
    // The Move members return nothing but their HRESULT, so a caller learns the outcome of a step
    // from that code and can bound its loop with get_Count.
    virtual HRESULT MoveFirst() = 0;                             // 16
    virtual HRESULT MoveNext() = 0;                              // 17
    virtual HRESULT MovePrevious() = 0;                          // 18
};

// Plain record without a cursor or a count; the parts-and-labor list hands it out through
// get_Manufacturer.
struct IiSHOPManufacturer : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("05E11DDE-2A97-11D4-9CD2-005004631FC1");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Identifier(BSTR* text) = 0;  // 7
    virtual HRESULT get_Name(BSTR* text) = 0;        // 8
    virtual HRESULT get_Code(BSTR* text) = 0;        // 9
};

// ---- Parts-and-labor data ---------------------------------------------------------------------

struct IiSHOPPrice : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("05E11DE0-2A97-11D4-9CD2-005004631FC1");
    static const platform::com::InterfaceDesc& description();

    // CY is a 64-bit integer scaled by 10,000, so a price of 12.50 travels as 125000. Going
    // through the integer keeps four decimals exact, where a float would round.
    virtual HRESULT get_OtherPrice1(CY* price) = 0;   // 7
    virtual HRESULT get_OtherPrice2(CY* price) = 0;   // 8
    virtual HRESULT get_OtherPrice3(CY* price) = 0;   // 9
    virtual HRESULT get_MSRP(CY* price) = 0;          // 10
    virtual HRESULT get_NoPriceValue(CY* price) = 0;  // 11
};

// One message of an IiSHOPMessageSet: a numeric kind and its text.
struct IiSHOPMessage : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("05E11DE2-2A97-11D4-9CD2-005004631FC1");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Type(LONG* kind) = 0;   // 7
    virtual HRESULT get_Text(BSTR* text) = 0;   // 8
};

// Reached from a parts-and-labor list through get_Messages. Its get_Item has the same signature as
// that of the navigation sets but gives messages, so code written for one set must not assume the
// item interface of the other.
struct IiSHOPMessageSet : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("05E11DE4-2A97-11D4-9CD2-005004631FC1");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Item(LONG index, VARIANT* item) = 0;  // 7
    virtual HRESULT get_Count(LONG* count) = 0;               // 8
};

// One cursor serves for parts and labor alike: part fields (number, quantity, price) and labor
// fields (skill level, times) share the table, and get_ItemType tells what kind of item is at
// hand. A reader should look at the type before it relies on the fields of one kind.
struct IiSHOPPartsLaborDataItemList : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("05E11DE6-2A97-11D4-9CD2-005004631FC1");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_ItemType(LONG* kind) = 0;                            // 7
    virtual HRESULT get_Description(BSTR* text) = 0;                         // 8
    virtual HRESULT get_Count(LONG* count) = 0;                              // 9
    virtual HRESULT get_Callout(BSTR* text) = 0;                             // 10
    virtual HRESULT get_PartNumber(BSTR* text) = 0;                          // 11
    // A float, not a LONG, so that fractional amounts fit; the unit comes separately from
    // get_QuantityUOM.
    virtual HRESULT get_Quantity(float* quantity) = 0;                       // 12
    virtual HRESULT get_QuantityUOM(BSTR* text) = 0;                         // 13
    virtual HRESULT get_SkillLevelCode(BSTR* text) = 0;                      // 14
    virtual HRESULT get_SkillLevelText(BSTR* text) = 0;                      // 15
    virtual HRESULT get_StandardTime(BSTR* text) = 0;                        // 16
    virtual HRESULT get_WarrantyTime(BSTR* text) = 0;                        // 17
    virtual HRESULT MoveFirst() = 0;                                         // 18
    virtual HRESULT MoveNext() = 0;                                          // 19
    virtual HRESULT MovePrevious() = 0;                                      // 20
    // This and the next two members hand out interface pointers. Under COM's rules the reference
    // belongs to the caller, who releases it when done.
    virtual HRESULT get_Messages(IiSHOPMessageSet** messages) = 0;           // 21
    virtual HRESULT get_Manufacturer(IiSHOPManufacturer** manufacturer) = 0;  // 22
    virtual HRESULT get_Price(IiSHOPPrice** price) = 0;                      // 23
};

// Extends the list by inheritance, so slots 7 to 23 stay as they were and the new members start at
// 24. A pointer to this interface can be used wherever the older one is expected; the other
// direction needs QueryInterface.
struct IiSHOPPartsLaborDataItemList2 : IiSHOPPartsLaborDataItemList {
    using Base = IiSHOPPartsLaborDataItemList;
    static constexpr IID iid = ::guid("6A52F83F-8A43-46C6-8EBF-FCF20E9F84C5");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_PartTypeId(LONG* id) = 0;       // 24
    virtual HRESULT get_CatalogId(LONG* id) = 0;        // 25
    // Carries QSiSHOPAvailability bits, which can be combined: 5 is QSStore and QSOrder together
    // (1 | 4). QSNotFound is 0, so test for it by equality, because masking with it gives 0 for
    // any value.
    virtual HRESULT get_Availability(LONG* bits) = 0;   // 26
};

// KIVLib's view of the same list: the catalog's fields and the item number.
struct IQSiSHOPPartsLaborDataItemList : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("058544C3-DB97-4CEF-AAF5-F11F17E7F6CB");
    static const platform::com::InterfaceDesc& description();

    // The first three members have the signatures of those in IiSHOPPartsLaborDataItemList2 but
    // other slots: get_PartTypeId is 7 here and 24 there. In a class that derives from both
    // interfaces, one override fills both slots.
    virtual HRESULT get_PartTypeId(LONG* id) = 0;      // 7
    virtual HRESULT get_CatalogId(LONG* id) = 0;       // 8
    virtual HRESULT get_Availability(LONG* bits) = 0;  // 9
    // Despite its name this takes no position and gives no object, unlike get_Item of the sets: it
    // only writes a number.
    virtual HRESULT get_Item(LONG* number) = 0;        // 10
};

// Availability bits of a catalog part (KIVLib's QSiSHOPAvailability).
enum QSiSHOPAvailability : LONG { QSNotFound = 0, QSStore = 1, QSDC = 2, QSOrder = 4 };

// ---- Buyers-guide and specification cursors ----------------------------------------------------

// KIVLib's interface and the standard's carry the same members in the same slots.
#define KEZ_SHOP_BUYERS_GUIDE_MEMBERS                                                           \
    virtual HRESULT get_ApplicationNote(BSTR* text) = 0;  /* 7 */                              \
    virtual HRESULT get_Catalog(BSTR* text) = 0;          /* 8 */                              \
    virtual HRESULT get_Component(BSTR* text) = 0;        /* 9 */                              \
    virtual HRESULT get_Count(LONG* count) = 0;           /* 10 */                             \
    virtual HRESULT get_EngineName(BSTR* text) = 0;       /* 11 */                             \
    virtual HRESULT get_ManufacturerName(BSTR* text) = 0; /* 12 */                             \
    virtual HRESULT get_ModelName(BSTR* text) = 0;        /* 13 */                             \
    virtual HRESULT get_PartNumber(BSTR* text) = 0;       /* 14 */                             \
    virtual HRESULT get_POPCode(BSTR* text) = 0;          /* 15 */                             \
    virtual HRESULT get_Price(IiSHOPPrice** price) = 0;   /* 16 */                             \
    virtual HRESULT get_YearRange(BSTR* text) = 0;        /* 17 */                             \
    virtual HRESULT MoveFirst() = 0;                      /* 18 */                             \
    virtual HRESULT MoveNext() = 0;                       /* 19 */                             \
    virtual HRESULT MovePrevious() = 0;                   /* 20 */

// The macro supplies the members, while Base, iid and description() are written out because they
// differ between the two interfaces.
struct IQSiSHOPBuyersGuideData : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("1E8BEADF-8BB4-4789-B52A-B511DEDFDB14");
    static const platform::com::InterfaceDesc& description();
    KEZ_SHOP_BUYERS_GUIDE_MEMBERS
};

// A class deriving from this and from IQSiSHOPBuyersGuideData implements the shared members once,
// since equal signatures override in both bases. It then holds two IDispatch parts, so a
// conversion to IDispatch* is ambiguous until one of the two interfaces is named.
struct IiSHOPBuyersGuideData : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("D3AEE710-4CCC-4E83-9A0D-530D3A13F9CF");
    static const platform::com::InterfaceDesc& description();
    KEZ_SHOP_BUYERS_GUIDE_MEMBERS
};

// The slot numbers stand in block comments for a reason: a backslash at the end of a line joins it
// to the next before comments are removed, so a line comment would swallow the rest of the macro.
// An edit here changes both specification interfaces at once.
#define KEZ_SHOP_SPECIFICATION_MEMBERS                                                          \
    virtual HRESULT get_Count(LONG* count) = 0;  /* 7 */                                       \
    virtual HRESULT get_Note(BSTR* text) = 0;    /* 8 */                                       \
    virtual HRESULT get_Value(BSTR* text) = 0;   /* 9 */                                       \
    virtual HRESULT get_Unit(BSTR* text) = 0;    /* 10 */                                      \
    virtual HRESULT MoveFirst() = 0;             /* 11 */                                      \
    virtual HRESULT MoveNext() = 0;              /* 12 */                                      \
    virtual HRESULT MovePrevious() = 0;          /* 13 */

// Same members and slots as IrOVEZIpecificationData, but a separate identifier: a caller must ask
// for the one it was built with.
struct IQSrOVEZIpecificationData : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("F1C6EC84-9E29-49E6-ACF4-4C8D29067795");
    static const platform::com::InterfaceDesc& description();
    KEZ_SHOP_SPECIFICATION_MEMBERS
};

// The server interfaces hand out specification data as a plain IDispatch, so a caller that wants
// these slots queries for this interface first.
struct IrOVEZIpecificationData : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("69E2A10F-86E6-4FE0-BC5B-C31A97631097");
    static const platform::com::InterfaceDesc& description();
    KEZ_SHOP_SPECIFICATION_MEMBERS
};

#undef KEZ_SHOP_BUYERS_GUIDE_MEMBERS
#undef KEZ_SHOP_SPECIFICATION_MEMBERS

// ---- Line filtering ------------------------------------------------------------------------------

// Catalog states of a configuration (enum QSiSHOPLineFilteringState of KIVLib).
enum QSiSHOPLineFilteringState : LONG {
    // The values are powers of two, not consecutive numbers: there is no state 3, so code that
    // loops over the states or indexes a table by them must not count up by one. The state reaches
    // put_CatalogState as a plain LONG, which the compiler does not check against this enum.
    QSiSHOPLineFilteringAllow = 1,
    QSiSHOPLineFilteringDeny = 2,
    QSiSHOPLineFilteringDenyAll = 4,
};

// The two members without a number follow the order of their neighbours; get_CatalogsForPartType,
// between 8 and 10, is slot 9. Part types and catalogs go in as LONG identifiers but come out as
// navigation sets, and get_ShowPart receives its items as a bare IDispatch.
#define KEZ_SHOP_LINE_FILTERING_MEMBERS                                                          \
    virtual HRESULT get_Name(BSTR* name) = 0;                                       /* 7 */    \
    virtual HRESULT get_PartTypes(IiSHOPNavSet** partTypes) = 0;                    /* 8 */    \
    virtual HRESULT get_CatalogsForPartType(LONG partType, IiSHOPNavSet** catalogs) = 0;       \
    virtual HRESULT put_CatalogState(LONG partType, LONG catalog, LONG state) = 0;  /* 10 */   \
    virtual HRESULT get_ShowPart(IDispatch* items, VARIANT_BOOL* show) = 0;         /* 11 */

// The configuration type that IQSiSHOPLineFilteringStore hands out and takes back.
struct IQSiSHOPLineFiltering : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("F16C1AD3-D86C-4B88-A672-4535490E338D");
    static const platform::com::InterfaceDesc& description();
    KEZ_SHOP_LINE_FILTERING_MEMBERS
};

// The counterpart handed out by IiSHOPLineFilteringStore. It is unrelated by inheritance to
// IQSiSHOPLineFiltering, so the compiler rejects passing one for the other although their members
// agree.
struct IiSHOPLineFiltering : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("4DDB07DA-59C6-481F-9E1F-043471F6FFE7");
    static const platform::com::InterfaceDesc& description();
    KEZ_SHOP_LINE_FILTERING_MEMBERS
};

// A separate interface, not an extension: it derives straight from IDispatch and starts again at
// slot 7. The tables of the two filtering interfaces above thus stay unchanged, and a caller
// reaches this one through QueryInterface.
struct IQSiSHOPLineFiltering2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("728ACA9D-1CE2-45DC-8F32-E505F026A44F");
    static const platform::com::InterfaceDesc& description();

    // VARIANT_BOOL is a 16-bit value with -1 for true and 0 for false. Compare with VARIANT_FALSE,
    // since a test for 1 misses a proper VARIANT_TRUE.
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) = 0;  // 7
};

#undef KEZ_SHOP_LINE_FILTERING_MEMBERS

// The store's members with the configuration interface they hand out.
#define KEZ_SHOP_LINE_FILTERING_STORE_MEMBERS(Filtering)                                         \
    virtual HRESULT get_Configurations(IiSHOPNavSet** configurations) = 0;          /* 7 */    \
    virtual HRESULT get_Configuration(IiSHOPNavItem* item, Filtering** configuration) = 0;     \
    virtual HRESULT put_ActiveConfiguration(Filtering* configuration) = 0;          /* 9 */    \
    virtual HRESULT get_ActiveConfiguration(Filtering** configuration) = 0;         /* 10 */   \
    virtual HRESULT NewConfiguration(BSTR name, Filtering** configuration) = 0;     /* 11 */   \
    virtual HRESULT get_Enabled(VARIANT_BOOL* enabled) = 0;                         /* 12 */   \
    virtual HRESULT put_Enabled(VARIANT_BOOL enabled) = 0;                          /* 13 */   \
    virtual HRESULT DeleteConfiguration(BSTR name) = 0;                             /* 14 */

// Macro argument and interface belong together: here get_Configuration, in slot 8, and the other
// members that exchange configurations use IQSiSHOPLineFiltering.
struct IQSiSHOPLineFilteringStore : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("A048F391-F64E-4561-B0A5-40FA58E58C4D");
    static const platform::com::InterfaceDesc& description();
    KEZ_SHOP_LINE_FILTERING_STORE_MEMBERS(IQSiSHOPLineFiltering)
};

// Because the configuration type differs, get_Configuration, NewConfiguration and both
// ActiveConfiguration members are overloads of those in IQSiSHOPLineFilteringStore, and a class
// implementing both stores must write them twice. get_Configurations, DeleteConfiguration and the
// Enabled pair have equal signatures, so one override serves both.
struct IiSHOPLineFilteringStore : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("0FF91BD8-96A2-4D25-BAA3-AC3B8ED61B76");
    static const platform::com::InterfaceDesc& description();
    KEZ_SHOP_LINE_FILTERING_STORE_MEMBERS(IiSHOPLineFiltering)
};

#undef KEZ_SHOP_LINE_FILTERING_STORE_MEMBERS

// Holds copying apart from the store's own table, as its own interface starting at slot 7. It
// exists for IQSiSHOPLineFiltering only, so the copy comes back as that type.
struct IQSiSHOPLineFilteringStore2 : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("9C767F34-C818-4C41-ACA5-ADD12D0464E2");
    static const platform::com::InterfaceDesc& description();

    // The names in this order: the configuration copied, then the copy.
    virtual HRESULT CopyConfiguration(BSTR oldName, BSTR newName,
                                      IQSiSHOPLineFiltering** configuration) = 0;  // 7
};

// ---- Photos and the vehicle-data objects -------------------------------------------------------

struct IiSHOPPhoto : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("3A5A7461-E2DE-11D3-B124-00500495E912");
    static const platform::com::InterfaceDesc& description();

    // The setter comes before the getter here, but after it for Caption and Image. Do not tidy
    // this up: if the two traded places, an existing client's get_Value would pass a pointer to a
    // function that expects a double.
    virtual HRESULT put_Value(double value) = 0;         // 7
    virtual HRESULT get_Value(double* value) = 0;        // 8
    virtual HRESULT get_Caption(BSTR* text) = 0;         // 9
    virtual HRESULT put_Caption(BSTR text) = 0;          // 10
    virtual HRESULT get_Description(BSTR* text) = 0;     // 11
    // The array handed out belongs to the caller, who frees it with SafeArrayDestroy; the one
    // given to put_Image stays the caller's.
    virtual HRESULT get_Image(SAFEARRAY** image) = 0;    // 12: bytes of a picture file
    virtual HRESULT put_Image(SAFEARRAY* image) = 0;     // 13
};

// Unlike the navigation and message sets, get_Item gives a typed IiSHOPPhoto pointer and not a
// VARIANT, so the caller releases it directly.
struct IiSHOPPhotoSet : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("3A5A7462-E2DE-11D3-B124-00500495E912");
    static const platform::com::InterfaceDesc& description();

    // Creates the photo from caption and picture and hands it back in the same call, so further
    // fields such as Value can be set on it without looking it up by index.
    virtual HRESULT Add(BSTR caption, SAFEARRAY* image, IiSHOPPhoto** photo) = 0;  // 7
    virtual HRESULT get_Count(LONG* count) = 0;                                   // 8
    virtual HRESULT get_Item(LONG index, IiSHOPPhoto** photo) = 0;                // 9
    virtual HRESULT Remove(LONG index) = 0;                                       // 10
};

// Cursor used like the maintenance data: count, fields of the current row, then the moves. The
// figures are text, so a caller that calculates with them has to parse them.
struct IiSHOPBatteryData : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("453AB2BC-2818-11D4-8724-005004051BEB");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Count(LONG* count) = 0;              // 7
    virtual HRESULT get_GroupSize(BSTR* text) = 0;           // 8
    virtual HRESULT get_ColdCrankingAmps(BSTR* text) = 0;    // 9
    virtual HRESULT get_ReserveCapacity(BSTR* text) = 0;     // 10
    virtual HRESULT MoveFirst() = 0;                         // 11
    virtual HRESULT MoveNext() = 0;                          // 12
    virtual HRESULT MovePrevious() = 0;                      // 13
};

// Capacity and its units are two separate strings of the same row; read both before moving on, or
// the number loses its unit.
struct IiSHOPFluidCapacityData : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("453AB2BA-2818-11D4-8724-005004051BEB");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Count(LONG* count) = 0;            // 7
    virtual HRESULT get_Component(BSTR* text) = 0;         // 8
    virtual HRESULT get_FluidType(BSTR* text) = 0;         // 9
    virtual HRESULT get_Capacity(BSTR* text) = 0;          // 10
    virtual HRESULT get_CapacityUnits(BSTR* text) = 0;     // 11
    virtual HRESULT get_Specification(BSTR* text) = 0;     // 12
    virtual HRESULT get_Notes(BSTR* text) = 0;             // 13
    virtual HRESULT MoveFirst() = 0;                       // 14
    virtual HRESULT MoveNext() = 0;                        // 15
    virtual HRESULT MovePrevious() = 0;                    // 16
};

// Pressure and PressureUnits belong together within a row, as do the position and the sizes, so a
// caller reads a whole row before it moves.
struct IiSHOPTireFitmentData : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("453AB2B8-2818-11D4-8724-005004051BEB");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Count(LONG* count) = 0;           // 7
    virtual HRESULT get_Position(BSTR* text) = 0;         // 8
    virtual HRESULT get_TireSize(BSTR* text) = 0;         // 9
    virtual HRESULT get_LoadIndex(BSTR* text) = 0;        // 10
    virtual HRESULT get_SpeedRating(BSTR* text) = 0;      // 11
    virtual HRESULT get_Pressure(BSTR* text) = 0;         // 12
    virtual HRESULT get_PressureUnits(BSTR* text) = 0;    // 13
    virtual HRESULT get_WheelSize(BSTR* text) = 0;        // 14
    virtual HRESULT get_LugTorque(BSTR* text) = 0;        // 15
    virtual HRESULT MoveFirst() = 0;                      // 16
    virtual HRESULT MoveNext() = 0;                       // 17
    virtual HRESULT MovePrevious() = 0;                   // 18
    // This and get_Notes follow the Move members instead of standing beside the other text
    // getters. Moving them up would shift MoveFirst from slot 16 and break clients already built.
    virtual HRESULT get_OptionalTireSize(BSTR* text) = 0;  // 19
    virtual HRESULT get_Notes(BSTR* text) = 0;            // 20
};

// ---- The server interfaces ---------------------------------------------------------------------

struct IiSHOPRepairServer : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("1DD7ACAE-278E-11D4-B3CD-C35D79EFC874");
    static const platform::com::InterfaceDesc& description();

    // Key, key value and document type are properties kept on the server object between calls.
    // Since Navigate and GetURL have only an output parameter, a caller sets these first and then
    // asks.
    virtual HRESULT get_NavigationKey(LONG* key) = 0;               // 7
    virtual HRESULT put_NavigationKey(LONG key) = 0;                // 8
    virtual HRESULT get_NavigationKeyValue(BSTR* value) = 0;        // 9
    virtual HRESULT put_NavigationKeyValue(BSTR value) = 0;         // 10
    virtual HRESULT get_DocumentType(LONG* type) = 0;               // 11
    virtual HRESULT put_DocumentType(LONG type) = 0;                // 12
    virtual HRESULT get_ServerAdmin(IrOVEZIerverAdmin** admin) = 0;  // 13
    virtual HRESULT Open(BSTR clientName) = 0;                      // 14
    virtual HRESULT Close() = 0;                                    // 15
    virtual HRESULT GetNavState(IiSHOPNavStateSet** states) = 0;    // 16
    // What it returns depends on what was put on the object beforehand, so two clients sharing one
    // object would affect each other's results.
    virtual HRESULT Navigate(IiSHOPNavSet** collection) = 0;        // 17
    virtual HRESULT GetURL(BSTR* url) = 0;                          // 18
    // Slots 19 to 21 must stay although their names say nothing: without them get_MaintenanceData
    // would move from 22 to 19.
    virtual HRESULT Reserved19(BSTR* text) = 0;
    virtual HRESULT Reserved20(BSTR* text) = 0;
    virtual HRESULT Reserved21(BSTR* text) = 0;
    virtual HRESULT get_MaintenanceData(IiSHOPMaintenanceData** data) = 0;  // 22
    virtual HRESULT GetVehicle(IiSHOPVehicle** vehicle) = 0;        // 23
    virtual HRESULT SetVehicle(IiSHOPVehicle* vehicle) = 0;         // 24
    // The navigation state is a list that the caller edits: items are appended here, dropped by
    // position with RemoveNavState, emptied with ClearNavState and read back with GetNavState.
    virtual HRESULT AddNavState(IiSHOPNavItem* item) = 0;           // 25
    virtual HRESULT ClearNavState() = 0;                            // 26
    virtual HRESULT RemoveNavState(LONG position) = 0;              // 27
};

// Inherits the whole repair server table, which ends at 27, and adds slot 28. Nothing may be
// appended to IiSHOPRepairServer itself, because that would push this member along.
struct IiSHOPRepairServer2 : IiSHOPRepairServer {
    using Base = IiSHOPRepairServer;
    static constexpr IID iid = ::guid("05C08906-6421-4A91-BD39-AE31ABCE2546");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT GetSpecificationData(IDispatch** data) = 0;  // 28
};

// Shares many member names with IiSHOPRepairServer but not their slots: slot 18 is GetNavState
// here and GetURL there, and Open is 16 against 14. The two interfaces are unrelated types, and a
// cast between them would call the wrong members without any warning.
struct IiSHOPPartsLaborServer : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("05E11DD3-2A97-11D4-9CD2-005004631FC1");
    static const platform::com::InterfaceDesc& description();

    // With this pair in front, the navigation key starts at slot 9 and not at 7 as on the repair
    // server. The pair at 13 and 14 holds its place in the same way.
    virtual HRESULT Reserved7(BSTR* text) = 0;
    virtual HRESULT Reserved8(BSTR text) = 0;
    virtual HRESULT get_NavigationKey(LONG* key) = 0;                // 9
    virtual HRESULT put_NavigationKey(LONG key) = 0;                 // 10
    virtual HRESULT get_NavigationKeyValue(BSTR* value) = 0;         // 11
    virtual HRESULT put_NavigationKeyValue(BSTR value) = 0;          // 12
    virtual HRESULT Reserved13(BSTR* text) = 0;
    virtual HRESULT Reserved14(BSTR text) = 0;
    virtual HRESULT get_ServerAdmin(IrOVEZIerverAdmin** admin) = 0;  // 15
    virtual HRESULT Open(BSTR clientName) = 0;                       // 16
    virtual HRESULT Close() = 0;                                     // 17
    virtual HRESULT GetNavState(IiSHOPNavStateSet** states) = 0;     // 18
    virtual HRESULT Navigate(IiSHOPNavSet** collection) = 0;         // 19
    // Gives a bare IDispatch; a caller that wants the item list's slots queries it for the list
    // interface it knows, the older or the extended one.
    virtual HRESULT PartsLaborData(IDispatch** list) = 0;            // 20
    virtual HRESULT GetVehicle(IiSHOPVehicle** vehicle) = 0;         // 21
    virtual HRESULT SetVehicle(IiSHOPVehicle* vehicle) = 0;          // 22
    virtual HRESULT GetURL(BSTR* url) = 0;                           // 23
    virtual HRESULT AddNavState(IiSHOPNavItem* item) = 0;            // 24
    virtual HRESULT ClearNavState() = 0;                             // 25
    virtual HRESULT RemoveNavState(LONG position) = 0;               // 26
    virtual HRESULT get_NavType(LONG* type) = 0;                     // 27
    virtual HRESULT put_NavType(LONG type) = 0;                      // 28
};

// Continues the parts server's table at slot 29, after put_NavType in 28. The document type, slots
// 11 and 12 on the repair server, comes to the parts server only with this interface.
struct IiSHOPPartsLaborServer2 : IiSHOPPartsLaborServer {
    using Base = IiSHOPPartsLaborServer;
    static constexpr IID iid = ::guid("51B133A6-7C39-4E61-8C84-225E159A38C8");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_DocumentType(LONG* type) = 0;              // 29
    virtual HRESULT put_DocumentType(LONG type) = 0;               // 30
    virtual HRESULT get_BuyersGuideData(IDispatch** data) = 0;     // 31
    virtual HRESULT get_LineFilteringStore(IDispatch** store) = 0;  // 32
    virtual HRESULT get_Photos(IDispatch** photos) = 0;            // 33
    virtual HRESULT get_VehicleDescription(BSTR* text) = 0;        // 34
    // The names come in a VARIANT, which the caller empties with VariantClear.
    virtual HRESULT get_ComponentNames(VARIANT* names) = 0;        // 35
};

// ---- KIVLib ------------------------------------------------------------------------------------

struct IBRrOVEZIerverAdmin : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("6D6C2EEE-871F-4194-BB32-19B2DAF74FC7");
    static const platform::com::InterfaceDesc& description();

    // Clients are kept apart by server type, so a name is added and removed under the same type. A
    // BRrOVEZIerverType value is passed as a plain LONG, which the compiler does not check.
    virtual HRESULT Add(LONG serverType, BSTR clientName) = 0;                     // 7
    virtual HRESULT Remove(LONG serverType, BSTR clientName) = 0;                  // 8
    virtual HRESULT Count(LONG serverType, LONG* count) = 0;                       // 9
    // Count and this member together list the clients of one type. The list can change between the
    // two calls when another client is added or removed, so be ready for an index that no longer
    // fits.
    virtual HRESULT clientName(LONG serverType, LONG index, BSTR* clientName) = 0;  // 10
};

// Its ComponentNames lacks the get_ prefix, so the get_ComponentNames of the other parts server
// interfaces does not override it, and a class that offers both needs a function for each.
struct IBRiSHOPPartsLaborServer : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("F6D7A86F-4253-4E59-99C5-877D7BDBADEB");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT ComponentNames(VARIANT* names) = 0;  // 7
};

// A store is chosen by handing back an item and not a name: take one from get_Stores, pass it to
// put_Store, and read the choice as text from get_CurrentStore.
struct IQSiSHOPCatalogConfig : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("04DF84FD-4F87-4C66-8EC5-DB856062765B");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Stores(IiSHOPNavSet** stores) = 0;   // 7
    virtual HRESULT put_Store(IiSHOPNavItem* store) = 0;     // 8
    virtual HRESULT get_CurrentStore(BSTR* text) = 0;        // 9
};

// Repeats members of the IiSHOPPartsLaborServer family in its own order: get_DocumentType is slot
// 8 here and 29 there. Equal signatures can share one implementation, but GetBuyersGuideData and
// get_BuyersGuideData differ in name and need one each.
struct IQSiSHOPPartsLaborServer : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("F61E2248-7A1E-430C-A942-AC9125901D65");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT GetBuyersGuideData(IDispatch** data) = 0;       // 7
    virtual HRESULT get_DocumentType(LONG* type) = 0;               // 8
    virtual HRESULT put_DocumentType(LONG type) = 0;                // 9
    virtual HRESULT get_LineFilteringStore(IDispatch** store) = 0;  // 10
    virtual HRESULT get_Photos(IDispatch** photos) = 0;             // 11
    virtual HRESULT get_VehicleDescription(BSTR* text) = 0;         // 12
    virtual HRESULT get_NavigationKeyValue(BSTR* value) = 0;        // 13
    virtual HRESULT put_NavigationKeyValue(BSTR value) = 0;         // 14
    virtual HRESULT get_ComponentNames(VARIANT* names) = 0;         // 15
};

// The same signature as slot 28 of IiSHOPRepairServer2, here in slot 7, so a caller reaches the
// data without needing the extended standard interface.
struct IQSiSHOPRepairServer : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("4DE2B14B-21E5-4F2C-AD18-02FD09BAAFE7");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT GetSpecificationData(IDispatch** data) = 0;  // 7
};

// ---- Classes, type library, application --------------------------------------------------------

inline constexpr CLSID CLSID_rUVIRServerAdmin = ::guid("7A5E7530-D546-4c80-81AA-5D0D4F16580C");
// These identify classes, not interfaces: clients pass them to COM to create an object and then
// ask it for one of the iids above. They are inline, so the header can be included in many source
// files without duplicate definitions.
inline constexpr CLSID CLSID_rUVIRNavItem = ::guid("956BA1DD-67EB-4fa4-8ADD-C424A897D602");
inline constexpr CLSID CLSID_rUVIRNavStateSet = ::guid("C63B6792-6455-437e-A9DD-C936D531459B");
inline constexpr CLSID CLSID_rUVIRNavSet = ::guid("3E7BC0EC-8D48-4b62-B11D-B8F877742C0B");
inline constexpr CLSID CLSID_rUVIRTireFitmentData = ::guid("A64BDBFA-CD27-47e3-9079-BB23B3596F07");
inline constexpr CLSID CLSID_rUVIRFluidCapacityData =
    ::guid("C850486B-8F99-43c7-9299-D30B01E5F107");
inline constexpr CLSID CLSID_rUVIRBatteryData = ::guid("9D72B18C-5DDE-4615-806D-053389FAC833");
inline constexpr CLSID CLSID_rUVIRMaintenanceData = ::guid("7387EC91-0398-47ce-AC24-880F5E292D05");
inline constexpr CLSID CLSID_rUVIRManufacturer = ::guid("3E0997E9-BC85-4459-BBAF-81D93EA09CA1");
inline constexpr CLSID CLSID_rUVIRPrice = ::guid("06350BBC-1EC1-4949-ADBB-2B25AF7457DB");
inline constexpr CLSID CLSID_rUVIRMessage = ::guid("06F69166-401E-4944-996C-B99A9FA857B7");
inline constexpr CLSID CLSID_rUVIRMessageSet = ::guid("C28BE39A-ECF3-401a-9720-82EE8557B092");
inline constexpr CLSID CLSID_rUVIRPartsLaborDataItemList =
    ::guid("2F2D1BFA-8BB6-41a0-96E6-FB62E2190481");
inline constexpr CLSID CLSID_rUVIRRepairServer = ::guid("A30FF7DA-722F-44fc-8954-ECBF94BC517C");
inline constexpr CLSID CLSID_rUVIRPartsServer = ::guid("418B90BE-120B-495d-8C11-9FBCBEC2455B");
// Belongs to the catalog server class; CLSID_rUVIRPartsServer above is a different class, so a
// client picks the server by the identifier it creates.
inline constexpr CLSID CLSID_iSHOPQSCatalogServer = ::guid("FD6C017E-6DEA-43f1-9E01-FB95D25DF3A3");
inline constexpr CLSID CLSID_iSHOPQSRepairServer = ::guid("BF95CA18-6A1E-4586-B679-6676F66278DC");
inline constexpr CLSID CLSID_rUVIRBuyersGuideData = ::guid("C89CDC73-1D48-46c9-BF90-F5D34361A266");
inline constexpr CLSID CLSID_QSrOvezIpecificationData =
    ::guid("5AB1BBFD-1C45-4ac8-AE26-A6827CD97A7B");
inline constexpr CLSID CLSID_rUVIRLineFilteringStore =
    ::guid("7C0B3AC2-BCA0-477b-99E3-19B0D88C4B6E");
inline constexpr CLSID CLSID_rUVIRLineFiltering = ::guid("31DFBBA3-1A85-475c-AD51-72ECFBE330D5");
inline constexpr CLSID CLSID_rUVIRPhoto = ::guid("32098DC5-5639-4fe5-9920-4FAFA6351EE8");
inline constexpr CLSID CLSID_rUVIRPhotoSet = ::guid("6179A432-EA9B-449e-BC3F-FB94145C54AA");
inline constexpr CLSID CLSID_iSHOPQSCatalogConfig = ::guid("D1C78E06-5060-4A52-ADC4-A8DE2187788E");
inline constexpr GUID LIBID_KIVLib = ::guid("1C9D71A9-B172-4f51-9BF3-C478ABB01E32");
// Groups classes under one application entry in COM's registration; it is neither a class nor a
// library identifier and cannot be used to create an object.
inline constexpr GUID APPID_KIV = ::guid("E657879B-669C-4b84-98F2-C7322DA94834");

// Server types (enum BRrOVEZIerverType of KIVLib).
enum BRrOVEZIerverType : LONG {
    // The numbers cross the process boundary as LONG, so they must not be reordered. New types
    // belong at the end.
    BRiSHOPPartsServer = 0,
    BRiSHOPRepairServer = 1,
    QSiSHOPPartsServer = 2,
    QSiSHOPRepairServer = 3,
};

// BRiShop's own error codes.
inline constexpr HRESULT kNoVehicleSet = static_cast<HRESULT>(0x80018001);
// The top bit is set, so FAILED() is true for both codes. The literal is an unsigned value beyond
// the range of the signed HRESULT, hence the cast. Keep the two codes distinct: one tells the
// caller to set a vehicle first, the other that the vehicle has no data.
inline constexpr HRESULT kNoDataForVehicle = static_cast<HRESULT>(0x80018002);

// KIVLib: the server's own interfaces and its coclasses.
const platform::com::TypeLibraryDesc& kivLibrary();
// The standard's interfaces that KIVLib refers to.
const platform::com::TypeLibraryDesc& standardShopLibrary();

// What a client needs before it calls BRiShop's objects in the server's process.
void addShopInterfaceDescriptions();

}  // namespace kez::shop
