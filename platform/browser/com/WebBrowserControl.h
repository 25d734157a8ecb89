#pragma once
// The web-browser control as a COM class (CLSID_WebBrowser), built into the COM runtime once
// registerWebBrowserControl ran. A host creates it, gives it its client site (IOleObject::
// SetClientSite) and activates it in a parent window (IOleObject::DoVerb with
// OLEIVERB_INPLACEACTIVATE), which makes the control's window; IOleWindow::GetWindow answers
// it, IOleInPlaceObject::SetObjectRects moves it. Then IWebBrowser2 navigates and gives the
// document, and the events of DWebBrowserEvents2 reach the sinks advised on the control's
// connection point, with the frame's IWebBrowser2 as their first argument.
//
// From the host's site the control takes IDocHostUIHandler (host information when activated,
// the context menu, keys before the page: TranslateAccelerator) and the ambient user agent
// (DISPID_AMBIENT_USERAGENT through the site's IDispatch), read before every navigation.

namespace platform::browser::com {

// Makes CoCreateInstance(CLSID_WebBrowser) answer the control; once per process.
void registerWebBrowserControl();

}  // namespace platform::browser::com
