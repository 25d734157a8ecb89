#pragma once
// Connection points: how an object offers outgoing (event) interfaces and calls the sinks that
// clients advise. An object derives from ConnectionPointContainerImpl, lists
// IConnectionPointContainer in its Interfaces, and adds one point per outgoing interface in its
// constructor:
//
//     class Browser : public DispatchImpl<IWebView>, public ConnectionPointContainerImpl {
//     public:
//         using Interfaces = InterfaceList<IWebView, IConnectionPointContainer>;
//         Browser() : events_(addConnectionPoint(DIID_WebViewEvents)) {}
//         void documentComplete(IDispatch* frame, VARIANT* url)
//         {
//             events_.fire(DISPID_DOCUMENTCOMPLETE, {Variant(frame), Variant::byRef(...)});
//         }
//     private:
//         ConnectionPoint& events_;
//     };
//
// A point lives inside its object: the references it hands out count on the object. Advise
// asks the sink for the point's interface (CONNECT_E_CANNOTCONNECT when it does not answer) and
// holds that reference until Unadvise (CONNECT_E_NOCONNECTION for a cookie it did not give) or
// until the object goes. Cookies count from 1.

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

namespace platform::com {

class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer& container, const IID& iid);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    const IID& iid() const { return iid_; }

    // The sinks advised now, in the order they were advised (each a reference of the point's
    // interface).
    std::vector<ComPtr<IUnknown>> sinks() const;
    // Calls a member of a dispatch interface on every sink advised when the call starts
    // (arguments in parameter order; a sink may unadvise meanwhile). Answers S_OK, or the first
    // failure after every sink was called.
    HRESULT fire(DISPID id, std::initializer_list<VARIANT> arguments = {}) const;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* riid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

private:
    IConnectionPointContainer& container_;
    IID iid_;
    std::vector<CONNECTDATA> connections_;  // each pUnk a counted reference
    DWORD nextCookie_ = 1;
};

class ConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;

    // The point of an outgoing interface, or null.
    ConnectionPoint* connectionPoint(REFIID riid) const;

protected:
    ConnectionPoint& addConnectionPoint(const IID& iid);

private:
    std::vector<std::unique_ptr<ConnectionPoint>> points_;
};

}  // namespace platform::com
