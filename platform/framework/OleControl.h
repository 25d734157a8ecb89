#pragma once
// OLE control containment: a COM control (the web browser) as a child window of a framework
// window.
//
//     CWnd host;                       // the control's framework object
//     host.CreateControl(CLSID_WebBrowser, "", WS_CHILD | WS_VISIBLE, rect, &page, 59648);
//     IUnknown* browser = host.GetControlUnknown();
//
// The parent window (`page`) holds its controls in its container (m_pCtrlCont, made on first
// use). For each new control it is asked for the site (CWnd::CreateControlSite; a subclass of
// COleControlSite adds interfaces through QueryExtraInterface, as the document-host callbacks
// need; null gives a plain site). The control is created by class id, given the site, and
// activated in place in the parent; its window takes the control id and is attached to the
// control's object. The parent answers the control's ambient properties
// (CWnd::OnAmbientProperty) and takes its events (its default outgoing interface) through its
// event sink map:
//
//     BEGIN_EVENTSINK_MAP(Page, CWnd)
//         ON_EVENT(Page, 59648, 259, DocumentComplete)   // void DocumentComplete(IDispatch*, VARIANT*)
//     END_EVENTSINK_MAP()
//
// (the handler's parameter types give the conversions of the event's arguments; see
// Automation.h). The control's object moves it through its site (SetWindowPos); destroying it
// (DestroyWindow, or deleting the object) closes the control, and the parent's window going
// away closes all of its controls.
//
// In a dialog template, an item whose class is a class id in braces is such a control: CDialog
// makes it before OnInitDialog, and DDX_Control binds an object to it.

#include <memory>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "platform/framework/Automation.h"
#include "platform/framework/Wnd.h"

// An event sink map entry: the event `dispid` of the control with id `id`. The handler returns
// void, or BOOL (FALSE leaves the event unhandled).
#define ON_EVENT(theClass, id, dispid, fn)                                                  \
    fw::MessageMapEntry{fw::kEventSinkEntry, static_cast<int>(dispid), (id), (id), nullptr, \
                        FW_AUTOMATION_THUNK_(theClass, fn)},

// Nothing to prepare here; programs call it at start-up as the framework asks.
void AfxEnableControlContainer();

class COleControlSite {
public:
    explicit COleControlSite(COleControlContainer* container);
    virtual ~COleControlSite();  // closes the control
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    COleControlContainer* m_pCtrlCont;
    CWnd* m_pWndCtrl = nullptr;  // the control's framework object
    UINT m_nID = 0;
    HWND m_hWnd = nullptr;       // the control's window

    // The control (not counted); null before creation.
    IUnknown* GetControlUnknown() const { return control_.get(); }
    // Moves the control: its place goes to the control (IOleInPlaceObject::SetObjectRects),
    // the rest of the flags to the window.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);

    // The site's own COM object as the control sees it: IOleClientSite, IDispatch (ambient
    // properties), the control's event interface, and what QueryExtraInterface adds. A nested
    // part that a subclass hands out counts and queries through the External functions.
    IUnknown* GetSiteUnknown() const { return site_.get(); }
    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    HRESULT ExternalQueryInterface(REFIID riid, void** object);
    // A subclass's further site interfaces: a counted reference, or E_NOINTERFACE.
    virtual HRESULT QueryExtraInterface(REFIID riid, void** object);

    // Creates the control in the container's window and attaches its window to `wndCtrl`
    // (none: the window stays without an object until DDX_Control binds one); FALSE when it
    // cannot be created or activated.
    virtual BOOL CreateControl(CWnd* wndCtrl, REFCLSID clsid, const char* windowName, DWORD style,
                               const RECT& rect, UINT id);
    // Closes and releases the control and lets its framework object go.
    void DestroyControl();

private:
    class SiteObject;
    SiteObject& siteObject() const;

    platform::com::ComPtr<IUnknown> site_;
    platform::com::ComPtr<IUnknown> control_;
    platform::com::ComPtr<IConnectionPoint> events_;
    DWORD cookie_ = 0;
};

class COleControlContainer {
public:
    explicit COleControlContainer(CWnd* wnd);
    virtual ~COleControlContainer();  // closes every control
    COleControlContainer(const COleControlContainer&) = delete;
    COleControlContainer& operator=(const COleControlContainer&) = delete;

    CWnd* m_pWnd;  // the window that holds the controls

    // A control of class `clsid` in this container's window, for `wndCtrl`; its site, or null
    // when it cannot be made.
    COleControlSite* CreateControl(CWnd* wndCtrl, REFCLSID clsid, const char* windowName,
                                   DWORD style, const RECT& rect, UINT id);
    COleControlSite* FindItem(UINT id) const;
    // Closes the site's control and deletes the site.
    void DestroySite(COleControlSite* site);

    // From the sites: ambient properties go to the window, events to its event sink map.
    BOOL OnAmbientProperty(COleControlSite* site, DISPID dispid, VARIANT* value);
    HRESULT OnEvent(COleControlSite* site, DISPID dispid, DISPPARAMS* params);

private:
    std::vector<std::unique_ptr<COleControlSite>> sites_;
};
