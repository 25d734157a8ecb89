#pragma once
// The interface of the outside logging component that BRiShop reports to ("BRiShopLog.BRLog",
// ExternalLogClient.h). It stands alone so that a component can be built without BRiShop's other
// interfaces.

#include "platform/com/TypeDescription.h"

namespace kez::shop {

// The outside logging component's interface.
struct IBRLog : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = ::guid("5457FE1E-A433-40EF-B219-57F1294C52E6");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT logVehicle(BSTR first, BSTR second) = 0;                       // 7
    virtual HRESULT log(BSTR first, BSTR second) = 0;                              // 8
    virtual HRESULT objectCreated(LONG kind, BSTR text, LONG* handle) = 0;         // 9
    virtual HRESULT objectDestroyed(LONG kind, LONG handle, BSTR text) = 0;        // 10
    virtual HRESULT logEvent(LONG event, BSTR text, BSTR clientName) = 0;          // 11
};

inline constexpr CLSID CLSID_BRLog = ::guid("77D647B6-9562-45BF-80E8-73B8DC1DCD63");

}  // namespace kez::shop
