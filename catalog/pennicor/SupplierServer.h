#pragma once
// The catalog supplier's COM server, a component outside the system: the library calls its
// first three methods after IDispatch's, through the vtable. kezsupplier (tools/) stands in for
// it.

#include "platform/com/TypeDescription.h"

struct ISupplierServer : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("2B4D4373-EA0B-11D3-BCE2-444553540000");
    static const platform::com::InterfaceDesc& description();

    // Non-zero when the server can take requests.
    virtual HRESULT checkReady(LONG* ready) = 0;
    // One request; status 0 is success. The response is delivered whatever the status.
    virtual HRESULT request(BSTR supplier, BSTR verb, BSTR parameters, BSTR* response,
                            LONG* status) = 0;
    // The code of the server's last failure; the first value is not used.
    virtual HRESULT lastError(LONG* unused, LONG* code) = 0;
};

inline constexpr CLSID CLSID_SupplierServer = guid("2B4D4374-EA0B-11D3-BCE2-444553540000");

// The supplier server's interface alone, as a type library for marshalling and registration.
const platform::com::TypeLibraryDesc& supplierServerLibrary();
