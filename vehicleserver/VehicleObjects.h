#pragma once
// The objects of the vehicle server: the vehicle (plain storage for what a shop system knows of
// a car), its qualifiers and their collection, the server-admin object and the three
// placeholder classes of the standard's object model. Every object serves ISupportErrorInfo
// first, then its own memberless dual interface (which answers IDispatch), then the standard's
// interface; all calls arrive on the server's main thread.

#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"

namespace vehicleserver {

// The result of AddQualifier when it cannot make the new qualifier.
inline constexpr HRESULT kErrorCreatingQualifier = static_cast<HRESULT>(0x800103EC);
inline constexpr const char* kErrorCreatingQualifierText =
    "Error Creating the Vehicle Qualifier Collection.";

// A string as stored by the objects: a copy of the text up to its first NUL; null stays null.
class StoredText {
public:
    // E_OUTOFMEMORY leaves the text null.
    HRESULT store(BSTR text);
    // A new copy for the caller (null when nothing is stored).
    HRESULT handOut(BSTR* text) const;
    BSTR get() const { return text_.get(); }

private:
    platform::com::Bstr text_;
};

// The value text read as a decimal integer the way wcstol reads it with base 10, clamped to the
// 32-bit range; 0 for a null or empty text.
LONG decimalValue(BSTR text);

class CQualifier : public platform::com::SupportErrorInfoImpl<IVehicle>,
                   public platform::com::DispatchImpl<IQualifier>,
                   public platform::com::DispatchImpl<IiSHOPVehicleQualifier> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, IQualifier,
                                                    IiSHOPVehicleQualifier>;
    static constexpr CLSID clsid = CLSID_Qualifier;

    HRESULT get_Description(BSTR* description) override;
    HRESULT get_Type(BSTR* type) override;
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Value(LONG* value) override;
    HRESULT get_ValueText(BSTR* text) override;

    // Fills a new qualifier (AddQualifier); the qualifier offers no member that changes them.
    HRESULT set(BSTR type, BSTR value, BSTR name, BSTR description);

private:
    StoredText description_;
    StoredText type_;
    StoredText name_;
    StoredText valueText_;
};

class CQualifierCollection : public platform::com::SupportErrorInfoImpl<IVehicle>,
                             public platform::com::DispatchImpl<IQualifierCollection>,
                             public platform::com::DispatchImpl<IiSHOPVehicleQualifierSet> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, IQualifierCollection,
                                                    IiSHOPVehicleQualifierSet>;
    static constexpr CLSID clsid = CLSID_QualifierCollection;

    HRESULT Reserved7(LONG, LONG, LONG, IDispatch** item) override;
    HRESULT Reserved8(LONG, LONG, IDispatch** item) override;
    HRESULT Add(IDispatch* item, LONG unused, IDispatch** added) override;
    HRESULT AddQualifier(BSTR type, BSTR value, BSTR name, BSTR description, LONG unused,
                         IiSHOPVehicleQualifier** qualifier) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT Reserved12(VARIANT, IDispatch** item) override;
    HRESULT Reserved13(VARIANT, IDispatch** item) override;
    HRESULT get_Item(VARIANT index, IDispatch** item) override;
    HRESULT Reserved15(VARIANT) override;
    HRESULT Clear() override;
    HRESULT Reserved17(IDispatch*) override;
    HRESULT Reserved18(LONG, LONG, IDispatch** item) override;
    HRESULT CheckIndex19(VARIANT index, LONG unused) override;
    HRESULT CheckIndex20(VARIANT index, LONG unused) override;
    HRESULT get_AAIAEngineType(BSTR* type) override;
    HRESULT get_AAIAMakeModelType(BSTR* type) override;
    HRESULT get_AAIAShopIntegrationType(BSTR* type) override;
    HRESULT get_AAIAQualifierType(BSTR* type) override;

private:
    HRESULT removeAt(std::size_t position);
    HRESULT checkIndex(VARIANT index);

    std::vector<platform::com::ComPtr<IDispatch>> items_;
};

class CServerAdmin : public platform::com::SupportErrorInfoImpl<IrOVEZIerverAdmin>,
                     public platform::com::DispatchImpl<IrOVEZIerverAdmin> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, IrOVEZIerverAdmin>;
    static constexpr CLSID clsid = CLSID_rUVIRServerAdmin;

    HRESULT get_CompanyName(BSTR* name) override;
    HRESULT get_DataCopyright(BSTR* text) override;
    HRESULT get_DataExpiration(DATE* date) override;
    HRESULT get_DataExpirationEnforced(VARIANT_BOOL* enforced) override;
    HRESULT get_DataVersion(BSTR* version) override;
    HRESULT Reserved12(BSTR* text) override;
    HRESULT Reserved13(BSTR* text) override;
    HRESULT get_ServerCopyright(BSTR* text) override;
    HRESULT get_ServerVersion(BSTR* version) override;
    HRESULT get_rUvirVersion(BSTR* version) override;
};

// The company text of the server-admin object.
inline constexpr const char* kCompanyName = "Kez Repair Information";

class CVehicle : public platform::com::SupportErrorInfoImpl<IVehicle>,
                 public platform::com::DispatchImpl<IVehicle>,
                 public platform::com::DispatchImpl<IiSHOPVehicle> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, IVehicle, IiSHOPVehicle>;
    static constexpr CLSID clsid = CLSID_Vehicle;

    // Makes the vehicle's own qualifier collection.
    HRESULT finalConstruct();

    HRESULT get_AAIAVehicleID(LONG* id) override;
    HRESULT put_AAIAVehicleID(LONG id) override;
    HRESULT Reserved9(LONG, IDispatch** item) override;
    HRESULT Reserved10(LONG* value) override;
    HRESULT get_Text1(BSTR* text) override { return text1_.handOut(text); }
    HRESULT put_Text1(BSTR text) override { return text1_.store(text); }
    HRESULT get_Number1(double* number) override;
    HRESULT put_Number1(double number) override;
    HRESULT get_Number2(double* number) override;
    HRESULT put_Number2(double number) override;
    HRESULT get_Integer1(LONG* value) override;
    HRESULT put_Integer1(LONG value) override;
    HRESULT get_Text2(BSTR* text) override { return text2_.handOut(text); }
    HRESULT put_Text2(BSTR text) override { return text2_.store(text); }
    HRESULT get_Text3(BSTR* text) override { return text3_.handOut(text); }
    HRESULT put_Text3(BSTR text) override { return text3_.store(text); }
    HRESULT get_Text4(BSTR* text) override { return text4_.handOut(text); }
    HRESULT put_Text4(BSTR text) override { return text4_.store(text); }
    HRESULT get_Text5(BSTR* text) override { return text5_.handOut(text); }
    HRESULT put_Text5(BSTR text) override { return text5_.store(text); }
    HRESULT Reserved27(LONG* value) override;
    HRESULT get_Qualifiers(IiSHOPVehicleQualifierSet** qualifiers) override;
    HRESULT Reserved29(LONG, IDispatch** item) override;
    HRESULT get_Text6(BSTR* text) override { return text6_.handOut(text); }
    HRESULT put_Text6(BSTR text) override { return text6_.store(text); }
    HRESULT get_Text9(BSTR* text) override { return text9_.handOut(text); }
    HRESULT put_Text9(BSTR text) override { return text9_.store(text); }
    // No member stores Text7: it stays null.
    HRESULT get_Text7(BSTR* text) override { return text7_.handOut(text); }
    HRESULT put_Text8(BSTR text) override { return text8_.store(text); }
    HRESULT get_Text8(BSTR* text) override { return text8_.handOut(text); }
    HRESULT get_ServerAdmin(IrOVEZIerverAdmin** admin) override;

private:
    LONG vehicleId_ = 0;
    StoredText text1_;
    double number1_ = 0.0;
    double number2_ = 0.0;
    LONG integer1_ = 0;
    StoredText text2_, text3_, text4_, text5_, text6_, text7_, text8_, text9_;
    platform::com::ComPtr<IiSHOPVehicleQualifierSet> qualifiers_;
};

// ---- Placeholders: every member answers E_NOTIMPL (E_POINTER for a null out pointer) --------

class CChoiceGroupCollection
    : public platform::com::SupportErrorInfoImpl<IChoiceGroupCollection>,
      public platform::com::DispatchImpl<IChoiceGroupCollection>,
      public platform::com::DispatchImpl<IiSHOPVehicleChoiceGroupSet> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, IChoiceGroupCollection,
                                                    IiSHOPVehicleChoiceGroupSet>;
    static constexpr CLSID clsid = CLSID_ChoiceGroupCollection;

    HRESULT Reserved7(LONG, LONG, LONG, LONG, LONG, IDispatch** item) override;
    HRESULT Reserved8(LONG, LONG, LONG, LONG, IDispatch** item) override;
    HRESULT Reserved9(LONG* value) override;
    HRESULT Reserved10(VARIANT) override;
};

class CChoiceGroup : public platform::com::SupportErrorInfoImpl<IChoiceGroup>,
                     public platform::com::DispatchImpl<IChoiceGroup>,
                     public platform::com::DispatchImpl<IiSHOPVehicleChoiceGroup> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, IChoiceGroup,
                                                    IiSHOPVehicleChoiceGroup>;
    static constexpr CLSID clsid = CLSID_ChoiceGroup;

    HRESULT Reserved7(LONG, LONG, IDispatch** item) override;
    HRESULT Reserved8(BSTR* text) override;
    HRESULT Reserved9(BSTR* text) override;
    HRESULT Reserved10(LONG* value) override;
    HRESULT Reserved11(LONG, LONG, LONG, LONG, IDispatch** item) override;
    HRESULT Reserved12(LONG* value) override;
    HRESULT Reserved13(VARIANT) override;
};

class CNavigator : public platform::com::SupportErrorInfoImpl<IVehicle>,
                   public platform::com::DispatchImpl<INavigator>,
                   public platform::com::DispatchImpl<IiSHOPVehicleNavigator> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, INavigator,
                                                    IiSHOPVehicleNavigator>;
    static constexpr CLSID clsid = CLSID_Navigator;

    HRESULT Reserved7(IDispatch** item) override;
    HRESULT Reserved8(LONG, LONG, IDispatch** item) override;
    HRESULT Reserved9(LONG* value) override;
    HRESULT Reserved10(BSTR* text) override;
    HRESULT Reserved11(LONG) override;
};

}  // namespace vehicleserver
