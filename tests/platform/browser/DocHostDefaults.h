#pragma once
// The document-host callbacks that a test's host does not watch, answered as a host that
// leaves everything to the browser; the host overrides the ones it watches (and IUnknown).

#include "platform/browser/com/HtmlInterfaces.h"

namespace platform::browser::test {

struct DocHostDefaults : IDocHostUIHandler {
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
    HRESULT GetHostInfo(DOCHOSTUIINFO*) override { return S_OK; }
    HRESULT ShowUI(DWORD, IUnknown*, IOleCommandTarget*, IOleInPlaceFrame*, IOleInPlaceUIWindow*) override { return S_FALSE; }
    HRESULT HideUI() override { return S_OK; }
    HRESULT UpdateUI() override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(const MSG*, const GUID*, DWORD) override { return S_FALSE; }
    HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
    HRESULT GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }
    HRESULT GetExternal(IDispatch**) override { return S_FALSE; }
    HRESULT TranslateUrl(DWORD, OLECHAR*, OLECHAR**) override { return S_FALSE; }
    HRESULT FilterDataObject(IDataObject*, IDataObject**) override { return S_FALSE; }
};

}  // namespace platform::browser::test
