/*
 * Declares the vehicle server's COM contract as abstract structs over IDispatch, each with its id
 * and a static description() that gives its run-time table, followed by the ids of the classes,
 * library and application. A client that has a vehicle takes its qualifier set from
 * get_Qualifiers() and gets single qualifiers from the set by index. The number after a member is
 * its vtable slot; IDispatch fills 0 to 6, so the first own member is 7. Returned strings and
 * interface pointers belong to the caller, which frees or releases them, as COM has it.
 */
#pragma once
// The interfaces of the vehicle server. The rUVIR interfaces (IiSHOPVehicle and the rest) are the
// shop-integration standard's: their ids and the order of their members are fixed, since shop
// systems and BRiShop call them by vtable slot. Members the standard defines but this server
// does not offer keep their slots under neutral names (Reserved<slot>) with the argument words the
// standard gives them. The server's own dual interfaces have no members.
//
// Both ends of a call across processes need the descriptions: the server adds them when it
// registers its class objects, a client calls addVehicleInterfaceDescriptions().

#include "platform/com/TypeDescription.h"

namespace vehicleserver {

// ---- The standard's interfaces -------------------------------------------------------------

struct IiSHOPVehicleQualifier : IDispatch {
    using Base = IDispatch;
    // The standard's ids here differ only in the last digit of the first group, 1 to 6, apart from
    // IrOVEZIerverAdmin's. A slip in that digit would give two types one id, and QueryInterface
    // could not tell them apart.
    static constexpr IID iid = ::guid("DA98DA02-281D-11D4-B124-00500495E912");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_Description(BSTR* description) = 0;  // 7
    virtual HRESULT get_Type(BSTR* type) = 0;                // 8
    virtual HRESULT get_Name(BSTR* name) = 0;                // 9
    virtual HRESULT get_Value(LONG* value) = 0;              // 10
    virtual HRESULT get_ValueText(BSTR* text) = 0;           // 11
};

// Reserved members have to stay virtual and in place: taking one out moves each later member up a
// slot, and an already built caller of Clear() in slot 16 would land in another function.
struct IiSHOPVehicleQualifierSet : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("DA98DA03-281D-11D4-B124-00500495E912");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT Reserved7(LONG a, LONG b, LONG c, IDispatch** item) = 0;
    virtual HRESULT Reserved8(LONG a, LONG b, IDispatch** item) = 0;
    // Both ways to add hand back an object: Add() takes one that exists and answers with a bare
    // IDispatch, while AddQualifier() takes four texts and answers with the typed interface.
    virtual HRESULT Add(IDispatch* item, LONG unused, IDispatch** added) = 0;  // 9
    virtual HRESULT AddQualifier(BSTR type, BSTR value, BSTR name, BSTR description,
                                 LONG unused, IiSHOPVehicleQualifier** qualifier) = 0;  // 10
    virtual HRESULT get_Count(LONG* count) = 0;  // 11
    virtual HRESULT Reserved12(VARIANT key, IDispatch** item) = 0;
    virtual HRESULT Reserved13(VARIANT key, IDispatch** item) = 0;
    // The answer is an IDispatch, so a caller that wants get_Value() and the rest by vtable first
    // queries it for IiSHOPVehicleQualifier.
    virtual HRESULT get_Item(VARIANT index, IDispatch** item) = 0;  // 14
    virtual HRESULT Reserved15(VARIANT key) = 0;
    virtual HRESULT Clear() = 0;  // 16
    virtual HRESULT Reserved17(IDispatch* item) = 0;
    virtual HRESULT Reserved18(LONG a, LONG b, IDispatch** item) = 0;
    // There is no out parameter, so the HRESULT is the whole answer of this check and the next.
    virtual HRESULT CheckIndex19(VARIANT index, LONG unused) = 0;
    virtual HRESULT CheckIndex20(VARIANT index, LONG unused) = 0;
    virtual HRESULT get_AAIAEngineType(BSTR* type) = 0;           // 21
    virtual HRESULT get_AAIAMakeModelType(BSTR* type) = 0;        // 22
    virtual HRESULT get_AAIAShopIntegrationType(BSTR* type) = 0;  // 23
    virtual HRESULT get_AAIAQualifierType(BSTR* type) = 0;        // 24
};

struct IrOVEZIerverAdmin : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("3928A14C-35D4-4A56-A28C-B7861CB4A6E1");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_CompanyName(BSTR* name) = 0;                        // 7
    virtual HRESULT get_DataCopyright(BSTR* text) = 0;                      // 8
    // A DATE is a double that counts days, with the time of day as the fraction, so a fraction of
    // 0.5 is noon.
    virtual HRESULT get_DataExpiration(DATE* date) = 0;                     // 9
    // VARIANT_BOOL uses -1 for true, so compare with VARIANT_FALSE or zero, not with 1.
    virtual HRESULT get_DataExpirationEnforced(VARIANT_BOOL* enforced) = 0;  // 10
    virtual HRESULT get_DataVersion(BSTR* version) = 0;                     // 11
    virtual HRESULT Reserved12(BSTR* text) = 0;
    virtual HRESULT Reserved13(BSTR* text) = 0;
    virtual HRESULT get_ServerCopyright(BSTR* text) = 0;  // 14
    virtual HRESULT get_ServerVersion(BSTR* version) = 0;  // 15
    virtual HRESULT get_rUvirVersion(BSTR* version) = 0;   // 16
};

// Where a setter has no number it takes the slot after its getter: get_Text1 is 11, so put_Text1
// is 12.
struct IiSHOPVehicle : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("DA98DA01-281D-11D4-B124-00500495E912");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_AAIAVehicleID(LONG* id) = 0;  // 7
    virtual HRESULT put_AAIAVehicleID(LONG id) = 0;   // 8
    virtual HRESULT Reserved9(LONG index, IDispatch** item) = 0;
    virtual HRESULT Reserved10(LONG* value) = 0;
    virtual HRESULT get_Text1(BSTR* text) = 0;  // 11
    virtual HRESULT put_Text1(BSTR text) = 0;
    virtual HRESULT get_Number1(double* number) = 0;  // 13
    virtual HRESULT put_Number1(double number) = 0;
    virtual HRESULT get_Number2(double* number) = 0;  // 15
    virtual HRESULT put_Number2(double number) = 0;
    virtual HRESULT get_Integer1(LONG* value) = 0;  // 17
    virtual HRESULT put_Integer1(LONG value) = 0;
    virtual HRESULT get_Text2(BSTR* text) = 0;  // 19
    virtual HRESULT put_Text2(BSTR text) = 0;
    virtual HRESULT get_Text3(BSTR* text) = 0;  // 21
    virtual HRESULT put_Text3(BSTR text) = 0;
    virtual HRESULT get_Text4(BSTR* text) = 0;  // 23
    virtual HRESULT put_Text4(BSTR text) = 0;
    virtual HRESULT get_Text5(BSTR* text) = 0;  // 25
    virtual HRESULT put_Text5(BSTR text) = 0;
    virtual HRESULT Reserved27(LONG* value) = 0;
    virtual HRESULT get_Qualifiers(IiSHOPVehicleQualifierSet** qualifiers) = 0;  // 28
    virtual HRESULT Reserved29(LONG index, IDispatch** item) = 0;
    virtual HRESULT get_Text6(BSTR* text) = 0;  // 30
    virtual HRESULT put_Text6(BSTR text) = 0;
    virtual HRESULT get_Text9(BSTR* text) = 0;  // 32
    virtual HRESULT put_Text9(BSTR text) = 0;
    virtual HRESULT get_Text7(BSTR* text) = 0;  // 34
    // The setter stands before its getter here, against the order of the other pairs. Both take
    // one pointer-sized argument, so swapping them would still compile, while built callers would
    // read where they meant to write.
    virtual HRESULT put_Text8(BSTR text) = 0;   // 35
    virtual HRESULT get_Text8(BSTR* text) = 0;  // 36
    virtual HRESULT get_ServerAdmin(IrOVEZIerverAdmin** admin) = 0;  // 37
};

// The members are held in slots 7 to 10 by the count and order of these declarations. The table in
// the source file is built from pointers to them, so the two must change together.
struct IiSHOPVehicleChoiceGroupSet : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("DA98DA04-281D-11D4-B124-00500495E912");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT Reserved7(LONG a, LONG b, LONG c, LONG d, LONG e, IDispatch** item) = 0;
    virtual HRESULT Reserved8(LONG a, LONG b, LONG c, LONG d, IDispatch** item) = 0;
    virtual HRESULT Reserved9(LONG* value) = 0;
    virtual HRESULT Reserved10(VARIANT key) = 0;
};

struct IiSHOPVehicleChoiceGroup : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("DA98DA05-281D-11D4-B124-00500495E912");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT Reserved7(LONG a, LONG b, IDispatch** item) = 0;
    virtual HRESULT Reserved8(BSTR* text) = 0;
    virtual HRESULT Reserved9(BSTR* text) = 0;
    virtual HRESULT Reserved10(LONG* value) = 0;
    virtual HRESULT Reserved11(LONG a, LONG b, LONG c, LONG d, IDispatch** item) = 0;
    virtual HRESULT Reserved12(LONG* value) = 0;
    virtual HRESULT Reserved13(VARIANT key) = 0;
};

struct IiSHOPVehicleNavigator : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("DA98DA06-281D-11D4-B124-00500495E912");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT Reserved7(IDispatch** item) = 0;
    virtual HRESULT Reserved8(LONG a, LONG b, IDispatch** item) = 0;
    virtual HRESULT Reserved9(LONG* value) = 0;
    virtual HRESULT Reserved10(BSTR* text) = 0;
    virtual HRESULT Reserved11(LONG value) = 0;
};

// ---- The server's own dual interfaces (no members) --------------------------------------

#define KEZ_VEHICLE_OWN_INTERFACE(Name, Iid)                                 \
    struct Name : IDispatch {                                                \
        using Base = IDispatch;                                              \
        static constexpr IID iid = ::guid(Iid);                 \
        static const platform::com::InterfaceDesc& description();            \
    }

// The macro leaves off the closing semicolon, so each use supplies it. An IVehicle pointer gives
// the IDispatch members under an id of its own; the vehicle's members need a query for
// IiSHOPVehicle, which the same coclass lists.
KEZ_VEHICLE_OWN_INTERFACE(IVehicle, "5BD25EC0-290E-440D-96FE-49BEC166CE83");
KEZ_VEHICLE_OWN_INTERFACE(IQualifier, "0D999406-BA5F-491D-AC00-E4078EF3BE2A");
KEZ_VEHICLE_OWN_INTERFACE(IQualifierCollection, "F55F8E4F-B7A1-4B01-A60A-66683176219A");
KEZ_VEHICLE_OWN_INTERFACE(IChoiceGroupCollection, "10753003-D804-485B-A24D-5E33461E895B");
KEZ_VEHICLE_OWN_INTERFACE(IChoiceGroup, "1663F513-3F0A-49FC-BCDE-15A36E995EC8");
KEZ_VEHICLE_OWN_INTERFACE(INavigator, "7DFBEEDC-1CFB-4BF1-82C2-C11019544416");

#undef KEZ_VEHICLE_OWN_INTERFACE

// ---- Classes, type library, application ----------------------------------------------------

inline constexpr CLSID CLSID_Vehicle = ::guid("0846EA04-1F3A-4155-96FE-2F26582623CE");
// These ids are inline so that each source including the header shares one definition. A class id
// is what a client activates and an interface id what it asks the object for; the two are
// different GUIDs even where the names match, as with CLSID_Qualifier and IQualifier.
inline constexpr CLSID CLSID_Qualifier =
    ::guid("AE7DF425-CDF3-4891-8889-04811B67542C");
inline constexpr CLSID CLSID_QualifierCollection =
    ::guid("61CCC06A-F4B2-48B5-B76C-5AF781B21029");
inline constexpr CLSID CLSID_ChoiceGroupCollection =
    ::guid("B7E19EAB-6CDE-4848-B650-CCD3A5BBB562");
inline constexpr CLSID CLSID_ChoiceGroup =
    ::guid("58DBE1F0-A6C8-499F-9526-56E920B20FFB");
inline constexpr CLSID CLSID_Navigator = ::guid("A56DBACD-C092-41B0-8449-176B8B6C0AE5");
// This class has no memberless interface beside it; IrOVEZIerverAdmin is the only one its coclass
// lists.
inline constexpr CLSID CLSID_rUVIRServerAdmin =
    ::guid("54F4AAD5-EEF3-4F30-BBCD-395CC60F2607");
// Identifies the library that vehicleServerLibrary() returns; standardVehicleLibrary() sets no id.
inline constexpr GUID LIBID_BRISHOPVehicleServerLib =
    ::guid("08FF6339-5EC5-4E77-971F-F52A9C697D0D");
// An AppID groups the classes of one server process, and COM keeps launch and identity settings
// under it.
inline constexpr GUID APPID_BRiSHOPVehicleServer =
    ::guid("BB072C5E-824E-412C-8015-44DCCCD814D3");

// The server's type library: its coclasses and its own (memberless) interfaces.
const platform::com::TypeLibraryDesc& vehicleServerLibrary();
// The standard's interfaces, which the server's type library only refers to.
const platform::com::TypeLibraryDesc& standardVehicleLibrary();

// What a client needs before it calls vehicle objects in the server's process.
void addVehicleInterfaceDescriptions();

}  // namespace vehicleserver
