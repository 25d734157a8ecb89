#pragma once
// Hosting a control in a window: the host's client site, the control's IOleObject (the site,
// in-place activation in a parent window, closing), IOleWindow and IOleInPlaceObject (its
// window and its place), and the ambient properties the control asks its site for through the
// site's IDispatch. Only the members hosting uses are declared, in the standard's order.

#include "platform/com/Interfaces.h"
#include "platform/gui/Messages.h"

// The host's ambient properties, asked through the site's IDispatch.
inline constexpr DISPID DISPID_AMBIENT_USERAGENT = -5513;

struct IOleClientSite : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = guid("00000118-0000-0000-C000-000000000046");
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IUnknown** moniker) = 0;
    virtual HRESULT GetContainer(IUnknown** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

inline constexpr LONG OLEIVERB_SHOW = -1;
inline constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;

// The members of the standard's IOleObject that hosting needs: the site, activation in a
// parent window (the verb creates the control's window there), closing.
struct IOleObject : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = guid("00000112-0000-0000-C000-000000000046");
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    // Activates the control as a child window of `parent` in the rectangle (parent's client
    // coordinates).
    virtual HRESULT DoVerb(LONG verb, const MSG* message, IOleClientSite* site, LONG index,
                           HWND parent, const RECT* rect) = 0;
};

struct IOleWindow : IUnknown {
    using Base = IUnknown;
    static constexpr IID iid = guid("00000114-0000-0000-C000-000000000046");
    virtual HRESULT GetWindow(HWND* hwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;
};

struct IOleInPlaceObject : IOleWindow {
    using Base = IOleWindow;
    static constexpr IID iid = guid("00000113-0000-0000-C000-000000000046");
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

