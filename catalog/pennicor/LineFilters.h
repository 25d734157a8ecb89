#pragma once
// Line-filter configurations: the catalog suppliers the data source lists. Choosing one makes
// it the data source's current supplier and answers a CLineFilter, a fixed read-only filter
// that admits every catalog.

#include "catalog/pennicor/CatalogElements.h"

class CLineFilterConfigurations
    : public CatalogElementBase<ILineFilterConfigurations, CLineFilterConfigurations> {
public:
    QSCATALOG_ELEMENT_NAMES(CLineFilterConfigurations, LineFilterConfigurations,
                            u"Line Filtering Configurations",
                            "A0661B27-CECC-4C65-A755-92E4ED3D5A33")

    // One entry per supplier name, valued 1, 2, ... in the list's order. A failing supplier
    // list is returned and leaves the list empty.
    HRESULT fill(IPennicorBridge* bridge);

    HRESULT get(IDataCollection** out) override { return start(out); }
    HRESULT start(IDataCollection** out) override;
    // Makes the chosen supplier current and answers its filter; a supplier that cannot be made
    // current is that failure, with no filter.
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

namespace qscatalog {

// Late binding of a line filter: its own five members; named arguments by position.
inline constexpr platform::com::DispatchRules kLineFilterDispatchRules{
    .namedArguments = true,
    .ownMembersOnly = true,
    .getPrefixNames = true,
    .parameterNamesAlone = true,
    .missingParameters = DISP_E_BADVARTYPE,
};

}  // namespace qscatalog

class CLineFilter
    : public platform::com::DispatchImpl<ILineFilter, qscatalog::kLineFilterDispatchRules>,
      public platform::com::ProvideClassInfoImpl<CLineFilter>,
      public platform::com::SupportErrorInfoImpl<ILineFilter>,
      public ICatalogElementImpl {
public:
    using Interfaces = platform::com::InterfaceList<ILineFilter, IProvideClassInfo,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = guid("55055F0B-A332-49F7-85EA-E3CE812A8FD7");
    static const platform::com::CoclassDesc& coclass();

    CLineFilter() : ICatalogElementImpl(LineFilterConfigurations) {}
    void setName(std::u16string name) { name_ = std::move(name); }

    // Late-bound isCatalogValid answers its byte unsigned (255), as late-bound clients read it.
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    HRESULT get(IDataCollection**) override { return E_NOTIMPL; }
    HRESULT put(IQSQuery* entry, ICatalogElement** out) override;
    HRESULT get_title(BSTR* out) override;
    HRESULT start(IDataCollection**) override { return E_NOTIMPL; }
    HRESULT get_elementType(CatalogElementType*) override { return E_NOTIMPL; }

    HRESULT get_partTypes(IDataCollection**) override { return E_NOTIMPL; }
    HRESULT getCatalogsForPartType(LONG, IDataCollection**) override { return E_NOTIMPL; }
    HRESULT setCatalogState(LONG, LONG, QSLineFilterState) override { return E_NOTIMPL; }
    // Every catalog of every part type is admitted.
    HRESULT get_isCatalogValid(LONG, LONG, signed char* isValid) override;
    HRESULT get_readOnly(VARIANT_BOOL* pReadOnly) override;

private:
    std::u16string name_;
};
