#pragma once
// The items a catalog element hands out: CDataCollection, a 1-based list of IQSData items
// filled from inside the library, and CQuery, one selectable choice.

#include <vector>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"

namespace qscatalog {

// Late binding of every class of the library: no named arguments but the property-put value.
inline constexpr platform::com::DispatchRules kDispatchRules{.namedArguments = false};

}  // namespace qscatalog

class CQuery : public platform::com::DispatchImpl<IQSQuery, qscatalog::kDispatchRules>,
               public platform::com::ProvideClassInfoImpl<CQuery>,
               public platform::com::SupportErrorInfoImpl<IQSQuery> {
public:
    using Interfaces = platform::com::InterfaceList<IQSQuery, IProvideClassInfo,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = guid("2B44EB8E-F3CB-4933-98E9-263722349A32");
    static const platform::com::CoclassDesc& coclass();

    // A null text stays null.
    void set(BSTR text, LONG value, QueryType type, LONG extraValue = 0);

    HRESULT get_text(BSTR* pVal) override;
    HRESULT get_value(LONG* pVal) override;
    HRESULT get_extraValue(LONG* pVal) override;
    HRESULT get_QueryType(QueryType* pVal) override;

private:
    platform::com::Bstr text_;
    LONG value_ = 0;
    LONG extraValue_ = 0;
    QueryType queryType_ = QueryQSVehicleMapping;
};

class CDataCollection
    : public platform::com::DispatchImpl<IDataCollection, qscatalog::kDispatchRules>,
      public platform::com::ProvideClassInfoImpl<CDataCollection>,
      public platform::com::SupportErrorInfoImpl<IDataCollection> {
public:
    using Interfaces = platform::com::InterfaceList<IDataCollection, IProvideClassInfo,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = guid("EAE7642C-1D80-42CF-BF82-688F64055527");
    static const platform::com::CoclassDesc& coclass();

    // A new CQuery with the text, value and query type (extra value 0) at the end.
    HRESULT addItem(BSTR text, LONG value, QueryType type);
    // Any item at the end, counted by the list.
    HRESULT add(IQSData* item);
    const std::vector<platform::com::ComPtr<IQSData>>& items() const { return items_; }

    HRESULT get_Count(LONG* pVal) override;
    HRESULT get_Item(LONG index, IQSData** ppData) override;
    // An enumerator over this list as it stands at each step (it holds the collection).
    HRESULT get__NewEnum(IUnknown** ppUnk) override;
    HRESULT Remove(LONG index) override;

private:
    std::vector<platform::com::ComPtr<IQSData>> items_;
};
