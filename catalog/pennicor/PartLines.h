#pragma once
// The last step of a catalog walk: the priced part lines of the chosen part type (CPartLines,
// whose items are CPartLine), and the buyer's-guide item CPBGData, which answers no property.

#include <vector>

#include "catalog/pennicor/CatalogElements.h"
#include "catalog/pennicor/PartRecords.h"

namespace qscatalog {

// Late binding of part lines and buyer's-guide items: the members the item's own interface
// declares, by name or "get_" name, and parameter names alone.
inline constexpr platform::com::DispatchRules kItemDispatchRules{
    .namedArguments = false,
    .ownMembersOnly = true,
    .getPrefixNames = true,
    .parameterNamesAlone = true,
    .missingParameters = DISP_E_BADVARTYPE,
};

}  // namespace qscatalog

class CPartLine
    : public platform::com::DispatchImpl<IQSPartLine2, qscatalog::kItemDispatchRules>,
      public platform::com::ProvideClassInfoImpl<CPartLine>,
      public platform::com::SupportErrorInfoImpl<IQSPartLine2> {
public:
    using Interfaces = platform::com::InterfaceList<IQSPartLine2, IProvideClassInfo,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = guid("C3DFCEA8-4083-4402-980E-A810BD0D5061");
    static const platform::com::CoclassDesc& coclass();

    // The line keeps a copy of the record.
    void setRecord(const PartRecord& record) { record_ = record; }
    const PartRecord& record() const { return record_; }

    HRESULT get_CoreValue(LONG* pVal) override;
    HRESULT get_CatalogName(BSTR* pVal) override;
    HRESULT get_IsStockItem(LONG* pVal) override;
    HRESULT get_PartNumber(BSTR* pVal) override;
    HRESULT get_QuickNote(BSTR* pVal) override;
    HRESULT get_TechNote(BSTR* pVal) override;
    // The record's list price as it stands, exact to the ten-thousandth.
    HRESULT get_Price(CY* pVal) override;
    HRESULT get_Warranty(BSTR* pVal) override;
    HRESULT get_AlternativePartNumber(BSTR* pVal) override;
    HRESULT get_Item(LONG* pVal) override;
    HRESULT get_CatalogId(LONG* pVal) override;
    HRESULT get_PartTypeId(LONG* pVal) override;
    HRESULT get_CatalogCode(BSTR* pVal) override;
    HRESULT get_Availability(LONG* Availability) override;
    HRESULT get_DisplayLocation(BSTR* pVal) override;
    HRESULT get_Callout(LONG* pVal) override;
    HRESULT get_ExtendedDescription(BSTR* pVal) override;
    HRESULT get_Specification(BSTR* pVal) override;
    HRESULT get_LineType(LineTypes* pVal) override;

private:
    PartRecord record_;
};

class CPartLines : public CatalogElementBase<IPartLines, CPartLines> {
public:
    using Interfaces = platform::com::InterfaceList<IPartLines, IProvideClassInfo>;
    QSCATALOG_ELEMENT_NAMES(CPartLines, NavigationParts, u"", "FEAB19FD-6FAE-42AB-96C7-D8038E5AD72A")
    static constexpr bool kStartChecksOut = true;

    // Takes the bridge and keeps the records that have a list price, in order; the title is
    // the "GD" text of the first kept record that has one.
    HRESULT fill(IPennicorBridge* bridge, const std::vector<PartRecord>& records);
    // The title; one blank while there is none.
    HRESULT get_title(BSTR* out) override;
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);

private:
    std::u16string title_;
};

class CPBGData : public platform::com::DispatchImpl<IQSPBGData, qscatalog::kItemDispatchRules>,
                 public platform::com::ProvideClassInfoImpl<CPBGData>,
                 public platform::com::SupportErrorInfoImpl<IQSPBGData> {
public:
    using Interfaces = platform::com::InterfaceList<IQSPBGData, IProvideClassInfo,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = guid("312F30E2-8BBA-4222-8DBA-2A113C028EEF");
    static const platform::com::CoclassDesc& coclass();

    HRESULT get_PartNumber(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ManufacturerName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ModelName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_EngineName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_YearRange(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ApplicationNote(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_partType(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_catalog(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Price(CY*) override { return E_NOTIMPL; }
    HRESULT get_POPCode(BSTR*) override { return E_NOTIMPL; }
};
