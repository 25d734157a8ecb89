#pragma once
// OLE control containment: a COM control (the web browser) created by its class id as a child
// window of a framework window, through a site that the window makes.
//
// A window that holds controls derives from CWnd and COleControlContainer and calls
// CreateControl; the control's window gets the id and style given and is moved with the site's
// SetWindowPos. The container answers, as the framework names them:
// - CreateControlSite: the site of a new control (a subclass adds interfaces to the site's
//   map through COleControlSite::QueryExtraInterface, as the browser's document-host
//   callbacks need);
// - OnAmbientProperty: the ambient properties the control asks its site for (the user agent);
// - OnControlEvent: the control's events (its default event interface), by control id and
//   DISPID, with the arguments as the control sends them (the event sink map); FALSE leaves
//   an event unhandled.
// The site answers IOleClientSite and IDispatch (ambient properties) to the control, and
// connects itself as the sink of the control's first connection point.

#include <memory>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "platform/framework/Wnd.h"

class COleControlContainer;

// Nothing to prepare here; programs call it at start-up as the framework asks.
void AfxEnableControlContainer();

class COleControlSite {
public:
    COleControlSite(COleControlContainer& container, UINT id);
    virtual ~COleControlSite();
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    UINT GetID() const { return id_; }
    COleControlContainer& GetContainer() const { return container_; }
    // The control (a counted reference is the caller's to take); null before creation.
    IUnknown* GetControlUnknown() const { return control_.get(); }
    HWND GetControlWindow() const { return hwnd_; }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

    // The site's own COM object: IOleClientSite, IDispatch, and what QueryExtraInterface adds.
    IUnknown* GetSiteUnknown() const;
    // A subclass's further site interfaces; answers with a counted reference or E_NOINTERFACE.
    virtual HRESULT QueryExtraInterface(REFIID riid, void** object);

    // Creates and activates the control; FALSE when it cannot be created or activated.
    BOOL CreateControl(HWND parent, REFCLSID clsid, DWORD style, const RECT& rect);
    void DestroyControl();

private:
    class SiteObject;

    COleControlContainer& container_;
    UINT id_;
    platform::com::ComPtr<IUnknown> site_;
    platform::com::ComPtr<IUnknown> control_;
    platform::com::ComPtr<IConnectionPoint> events_;
    DWORD cookie_ = 0;
    HWND hwnd_ = nullptr;
};

class COleControlContainer {
public:
    virtual ~COleControlContainer();

    // A control of class `clsid` in the window `parent` (this container's window) at `rect`
    // (client coordinates) with the control id; null when it cannot be made.
    COleControlSite* CreateControl(CWnd& parent, REFCLSID clsid, DWORD style, const RECT& rect,
                                   UINT id);
    COleControlSite* FindSite(UINT id) const;
    // Closes and releases every control.
    void DestroyControls();

    virtual COleControlSite* CreateControlSite(UINT id, REFCLSID clsid);
    virtual BOOL OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value);
    virtual BOOL OnControlEvent(UINT id, DISPID dispid, DISPPARAMS* params);

private:
    std::vector<std::unique_ptr<COleControlSite>> sites_;
};
