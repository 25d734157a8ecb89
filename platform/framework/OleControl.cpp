#include "platform/framework/OleControl.h"

#include <algorithm>

#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/OleHosting.h"
#include "platform/com/Variant.h"

using platform::com::ComPtr;
using platform::com::InterfaceList;

void AfxEnableControlContainer() {}

// The site as the control sees it: its client site, its ambient properties, and the sink of
// its events. It lives as long as the control holds it; the C++ site it speaks for may go
// first (then it answers nothing).
class COleControlSite::SiteObject : public IOleClientSite, public IDispatch {
public:
    using Interfaces = InterfaceList<IOleClientSite, IDispatch>;

    explicit SiteObject(COleControlSite* owner) : owner_(owner) {}
    void forget() { owner_ = nullptr; }

    HRESULT queryExtraInterface(REFIID riid, void** object)
    {
        *object = nullptr;
        if (!owner_)
            return E_NOINTERFACE;
        // The control's event interface: the site takes whatever the control sends.
        if (owner_->events_ && riid == eventsIid_) {
            *object = static_cast<IDispatch*>(this);
            static_cast<IDispatch*>(this)->AddRef();
            return S_OK;
        }
        return owner_->QueryExtraInterface(riid, object);
    }
    void acceptEvents(const IID& iid) { eventsIid_ = iid; }

    // IOleClientSite
    HRESULT SaveObject() override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown** moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetContainer(IUnknown** container) override
    {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IDispatch: property gets are the ambient properties; other calls are the control's
    // events.
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override
    {
        if (!owner_)
            return E_UNEXPECTED;
        if (flags & DISPATCH_PROPERTYGET) {
            if (!result)
                return E_POINTER;
            VariantInit(result);
            return owner_->container_.OnAmbientProperty(owner_, id, result) ? S_OK
                                                                              : DISP_E_MEMBERNOTFOUND;
        }
        owner_->container_.OnControlEvent(owner_->id_, id, params);
        return S_OK;
    }

private:
    COleControlSite* owner_;
    IID eventsIid_{};
};

COleControlSite::COleControlSite(COleControlContainer& container, UINT id)
    : container_(container), id_(id)
{
    site_ = ComPtr<IUnknown>(static_cast<IOleClientSite*>(
        platform::com::createObject<SiteObject>(this)));
}

COleControlSite::~COleControlSite()
{
    DestroyControl();
    static_cast<SiteObject*>(static_cast<IOleClientSite*>(site_.get()))->forget();
}

IUnknown* COleControlSite::GetSiteUnknown() const
{
    return site_.get();
}

HRESULT COleControlSite::QueryExtraInterface(REFIID, void** object)
{
    *object = nullptr;
    return E_NOINTERFACE;
}

BOOL COleControlSite::CreateControl(HWND parent, REFCLSID clsid, DWORD style, const RECT& rect)
{
    if (control_)
        return FALSE;
    ComPtr<IUnknown> control;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                control.outVoid())))
        return FALSE;
    auto ole = control.as<IOleObject>();
    auto clientSite = site_.as<IOleClientSite>();
    if (!ole || FAILED(ole->SetClientSite(clientSite.get())))
        return FALSE;
    // The site hears the control's events from its first outgoing interface.
    if (auto points = control.as<IConnectionPointContainer>()) {
        ComPtr<IEnumConnectionPoints> list;
        ComPtr<IConnectionPoint> first;
        ULONG fetched = 0;
        IID iid{};
        if (SUCCEEDED(points->EnumConnectionPoints(list.out())) &&
            list->Next(1, first.out(), &fetched) == S_OK && fetched == 1 &&
            SUCCEEDED(first->GetConnectionInterface(&iid))) {
            events_ = first;
            static_cast<SiteObject*>(clientSite.get())->acceptEvents(iid);
            if (FAILED(first->Advise(site_.get(), &cookie_)))
                events_.reset();
        }
    }
    control_ = control;
    if (FAILED(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite.get(), 0, parent, &rect))) {
        DestroyControl();
        return FALSE;
    }
    if (auto window = control.as<IOleWindow>())
        window->GetWindow(&hwnd_);
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_ID, static_cast<LONG_PTR>(id_));
        DWORD current = static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE));
        SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>(current | (style & (WS_VISIBLE | WS_TABSTOP | WS_BORDER))));
        ShowWindow(hwnd_, (style & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
    }
    return TRUE;
}

void COleControlSite::DestroyControl()
{
    if (events_) {
        events_->Unadvise(cookie_);
        events_.reset();
    }
    if (control_) {
        if (auto ole = control_.as<IOleObject>()) {
            ole->Close(OLECLOSE_NOSAVE);
            ole->SetClientSite(nullptr);
        }
        control_.reset();
    }
    hwnd_ = nullptr;
}

BOOL COleControlSite::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!hwnd_)
        return FALSE;
    if (!(flags & SWP_NOSIZE) || !(flags & SWP_NOMOVE)) {
        if (auto place = control_.as<IOleInPlaceObject>()) {
            RECT now;
            GetWindowRect(hwnd_, &now);
            POINT topLeft{now.left, now.top};
            ScreenToClient(GetParent(hwnd_), &topLeft);
            RECT r{(flags & SWP_NOMOVE) ? topLeft.x : x, (flags & SWP_NOMOVE) ? topLeft.y : y, 0, 0};
            r.right = r.left + ((flags & SWP_NOSIZE) ? now.right - now.left : cx);
            r.bottom = r.top + ((flags & SWP_NOSIZE) ? now.bottom - now.top : cy);
            place->SetObjectRects(&r, &r);
        }
    }
    return ::SetWindowPos(hwnd_, insertAfter, x, y, cx, cy, flags | SWP_NOMOVE | SWP_NOSIZE);
}

COleControlContainer::~COleControlContainer()
{
    DestroyControls();
}

COleControlSite* COleControlContainer::CreateControl(CWnd& parent, REFCLSID clsid, DWORD style,
                                                     const RECT& rect, UINT id)
{
    std::unique_ptr<COleControlSite> site(CreateControlSite(id, clsid));
    if (!site || !site->CreateControl(parent.GetSafeHwnd(), clsid, style, rect))
        return nullptr;
    sites_.push_back(std::move(site));
    return sites_.back().get();
}

COleControlSite* COleControlContainer::FindSite(UINT id) const
{
    for (const auto& site : sites_)
        if (site->GetID() == id)
            return site.get();
    return nullptr;
}

void COleControlContainer::DestroyControls()
{
    // A control may call back while it closes: the list empties first.
    auto sites = std::move(sites_);
    sites_.clear();
    sites.clear();
}

COleControlSite* COleControlContainer::CreateControlSite(UINT id, REFCLSID)
{
    return new COleControlSite(*this, id);
}

BOOL COleControlContainer::OnAmbientProperty(COleControlSite*, DISPID, VARIANT*)
{
    return FALSE;
}

BOOL COleControlContainer::OnControlEvent(UINT, DISPID, DISPPARAMS*)
{
    return FALSE;
}
