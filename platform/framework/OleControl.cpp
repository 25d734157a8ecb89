#include "platform/framework/OleControl.h"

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
class COleControlSite::SiteObject : public IOleClientSite, public fw::DispatchByIdOnly {
public:
    using Interfaces = InterfaceList<IOleClientSite, IDispatch>;

    explicit SiteObject(COleControlSite* owner) : owner_(owner) {}
    void forget() { owner_ = nullptr; }
    void acceptEvents(const IID& iid) { eventsIid_ = iid; }

    HRESULT queryExtraInterface(REFIID riid, void** object)
    {
        *object = nullptr;
        if (!owner_)
            return E_NOINTERFACE;
        if (owner_->events_ && riid == eventsIid_) {
            *object = static_cast<IDispatch*>(this);
            static_cast<IDispatch*>(this)->AddRef();
            return S_OK;
        }
        return owner_->QueryExtraInterface(riid, object);
    }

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
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) override
    {
        if (!owner_ || !owner_->m_pCtrlCont)
            return E_UNEXPECTED;
        COleControlContainer& container = *owner_->m_pCtrlCont;
        if (flags & DISPATCH_PROPERTYGET) {
            if (!result)
                return E_POINTER;
            VariantInit(result);
            return container.OnAmbientProperty(owner_, id, result) ? S_OK : DISP_E_MEMBERNOTFOUND;
        }
        container.OnEvent(owner_, id, params);
        return S_OK;
    }

private:
    COleControlSite* owner_;
    IID eventsIid_{};
};

// --- The site --------------------------------------------------------------------------------

COleControlSite::COleControlSite(COleControlContainer* container) : m_pCtrlCont(container)
{
    site_ = ComPtr<IUnknown>(
        static_cast<IOleClientSite*>(platform::com::createObject<SiteObject>(this)));
}

COleControlSite::~COleControlSite()
{
    DestroyControl();
    siteObject().forget();
}

COleControlSite::SiteObject& COleControlSite::siteObject() const
{
    return *static_cast<SiteObject*>(static_cast<IOleClientSite*>(site_.get()));
}

ULONG COleControlSite::ExternalAddRef()
{
    return site_->AddRef();
}

ULONG COleControlSite::ExternalRelease()
{
    return site_->Release();
}

HRESULT COleControlSite::ExternalQueryInterface(REFIID riid, void** object)
{
    return site_->QueryInterface(riid, object);
}

HRESULT COleControlSite::QueryExtraInterface(REFIID, void** object)
{
    *object = nullptr;
    return E_NOINTERFACE;
}

BOOL COleControlSite::CreateControl(CWnd* wndCtrl, REFCLSID clsid, const char* windowName,
                                    DWORD style, const RECT& rect, UINT id)
{
    if (control_ || (wndCtrl && wndCtrl->m_hWnd) || !m_pCtrlCont || !m_pCtrlCont->m_pWnd)
        return FALSE;
    ComPtr<IUnknown> control;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                control.outVoid())))
        return FALSE;
    auto ole = control.as<IOleObject>();
    auto clientSite = site_.as<IOleClientSite>();
    if (!ole || FAILED(ole->SetClientSite(clientSite.get())))
        return FALSE;
    control_ = control;
    m_nID = id;
    // The site hears the control's events from its first outgoing interface.
    if (auto points = control.as<IConnectionPointContainer>()) {
        ComPtr<IEnumConnectionPoints> list;
        ComPtr<IConnectionPoint> first;
        ULONG fetched = 0;
        IID iid{};
        if (SUCCEEDED(points->EnumConnectionPoints(list.out())) &&
            list->Next(1, first.out(), &fetched) == S_OK && fetched == 1 &&
            SUCCEEDED(first->GetConnectionInterface(&iid))) {
            siteObject().acceptEvents(iid);
            events_ = first;
            if (FAILED(first->Advise(site_.get(), &cookie_)))
                events_.reset();
        }
    }
    HWND parent = m_pCtrlCont->m_pWnd->GetSafeHwnd();
    HWND window = nullptr;
    auto placed = control.as<IOleWindow>();
    if (FAILED(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite.get(), 0, parent, &rect)) ||
        !placed || FAILED(placed->GetWindow(&window)) || !window) {
        DestroyControl();
        return FALSE;
    }
    m_hWnd = window;
    ::SetWindowLongPtrA(window, GWLP_ID, static_cast<LONG_PTR>(id));
    if (windowName && *windowName)
        ::SetWindowTextA(window, windowName);
    const DWORD kept = WS_TABSTOP | WS_BORDER | WS_GROUP | WS_DISABLED;
    DWORD current = static_cast<DWORD>(::GetWindowLongA(window, GWL_STYLE));
    ::SetWindowLongA(window, GWL_STYLE, static_cast<LONG>((current & ~kept) | (style & kept)));
    ::ShowWindow(window, (style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if (wndCtrl) {
        wndCtrl->Attach(window);
        wndCtrl->m_pCtrlSite = this;
        m_pWndCtrl = wndCtrl;
    }
    return TRUE;
}

void COleControlSite::DestroyControl()
{
    if (m_pWndCtrl) {
        m_pWndCtrl->m_pCtrlSite = nullptr;
        if (m_pWndCtrl->m_hWnd == m_hWnd) {
            // An object bound to a dialog's control (DDX_Control) routes its messages.
            if (m_pWndCtrl->m_pfnSuper)
                m_pWndCtrl->UnsubclassWindow();
            else
                m_pWndCtrl->Detach();
        }
        m_pWndCtrl = nullptr;
    }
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
    m_hWnd = nullptr;
}

BOOL COleControlSite::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy,
                                   UINT flags)
{
    if (!m_hWnd)
        return FALSE;
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        RECT now;
        ::GetWindowRect(m_hWnd, &now);
        POINT topLeft{now.left, now.top};
        ::ScreenToClient(::GetParent(m_hWnd), &topLeft);
        RECT place{(flags & SWP_NOMOVE) ? topLeft.x : x, (flags & SWP_NOMOVE) ? topLeft.y : y, 0, 0};
        place.right = place.left + ((flags & SWP_NOSIZE) ? now.right - now.left : cx);
        place.bottom = place.top + ((flags & SWP_NOSIZE) ? now.bottom - now.top : cy);
        auto inPlace = control_.as<IOleInPlaceObject>();
        if (!inPlace || FAILED(inPlace->SetObjectRects(&place, &place)))
            return FALSE;
    }
    HWND after = insertAfter ? insertAfter->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags | SWP_NOMOVE | SWP_NOSIZE);
}

// --- The container ---------------------------------------------------------------------------

COleControlContainer::COleControlContainer(CWnd* wnd) : m_pWnd(wnd) {}

COleControlContainer::~COleControlContainer()
{
    // A control may call back while it closes: the list empties first.
    auto sites = std::move(sites_);
    sites_.clear();
    sites.clear();
}

COleControlSite* COleControlContainer::CreateControl(CWnd* wndCtrl, REFCLSID clsid,
                                                     const char* windowName, DWORD style,
                                                     const RECT& rect, UINT id)
{
    COleControlSite* made = nullptr;
    m_pWnd->CreateControlSite(this, &made, id, clsid);
    std::unique_ptr<COleControlSite> site(made ? made : new COleControlSite(this));
    if (!site->CreateControl(wndCtrl, clsid, windowName, style, rect, id))
        return nullptr;
    sites_.push_back(std::move(site));
    return sites_.back().get();
}

COleControlSite* COleControlContainer::FindItem(UINT id) const
{
    for (const auto& site : sites_)
        if (site->m_nID == id)
            return site.get();
    return nullptr;
}

void COleControlContainer::DestroySite(COleControlSite* site)
{
    for (auto it = sites_.begin(); it != sites_.end(); ++it)
        if (it->get() == site) {
            std::unique_ptr<COleControlSite> going = std::move(*it);
            sites_.erase(it);
            return;  // `going` closes the control
        }
}

BOOL COleControlContainer::OnAmbientProperty(COleControlSite* site, DISPID dispid, VARIANT* value)
{
    return m_pWnd->OnAmbientProperty(site, dispid, value);
}

HRESULT COleControlContainer::OnEvent(COleControlSite* site, DISPID dispid, DISPPARAMS* params)
{
    AFX_EVENT event;
    event.m_dispid = dispid;
    event.m_pDispParams = params;
    return m_pWnd->OnCmdMsg(site->m_nID, CN_EVENT, &event, nullptr) ? S_OK : S_FALSE;
}

// --- The window's side -----------------------------------------------------------------------

BOOL CWnd::CreateControl(REFCLSID clsid, const char* windowName, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id)
{
    if (!parent || !parent->m_hWnd)
        return FALSE;
    if (!parent->m_pCtrlCont)
        parent->m_pCtrlCont = new COleControlContainer(parent);
    return parent->m_pCtrlCont->CreateControl(this, clsid, windowName, style, rect, id) ? TRUE
                                                                                         : FALSE;
}

IUnknown* CWnd::GetControlUnknown() const
{
    return m_pCtrlSite ? m_pCtrlSite->GetControlUnknown() : nullptr;
}

BOOL CWnd::CreateControlSite(COleControlContainer*, COleControlSite** site, UINT, REFCLSID)
{
    *site = nullptr;
    return FALSE;
}

BOOL CWnd::OnAmbientProperty(COleControlSite*, DISPID, VARIANT*)
{
    return FALSE;
}

void CWnd::DestroyControlContainment()
{
    if (m_pCtrlSite)
        m_pCtrlSite->m_pCtrlCont->DestroySite(m_pCtrlSite);
    delete m_pCtrlCont;
    m_pCtrlCont = nullptr;
}
