// The browser control inside a framework window: created by its class id through the window's
// own site (which adds the document-host callbacks), its ambient user agent asked of the
// window, its events delivered by control id and DISPID, its window placed by the site.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/browser/com/HtmlObjects.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"
#include "platform/framework/OleControl.h"
#include "tests/platform/browser/BrowserTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform::browser::com;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::InterfaceList;
using platform::com::Variant;

constexpr UINT kBrowserId = 59648;

// The document-host callbacks as a nested part of the site: counting and queries go to the
// site's own object.
class HostSite : public COleControlSite {
public:
    using COleControlSite::COleControlSite;
    std::vector<std::string> calls;

    HRESULT QueryExtraInterface(REFIID riid, void** object) override
    {
        if (riid != IDocHostUIHandler::iid)
            return COleControlSite::QueryExtraInterface(riid, object);
        *object = static_cast<IDocHostUIHandler*>(&handler_);
        handler_.AddRef();
        return S_OK;
    }

private:
    struct Handler : IDocHostUIHandler {
        HostSite* site;
        explicit Handler(HostSite* s) : site(s) {}
        HRESULT QueryInterface(REFIID riid, void** object) override
        {
            return site->GetSiteUnknown()->QueryInterface(riid, object);
        }
        ULONG AddRef() override { return site->GetSiteUnknown()->AddRef(); }
        ULONG Release() override { return site->GetSiteUnknown()->Release(); }
        HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
        HRESULT GetHostInfo(DOCHOSTUIINFO* info) override
        {
            site->calls.push_back("GetHostInfo");
            info->dwFlags = DOCHOSTUIFLAG_NO3DOUTERBORDER;
            return S_OK;
        }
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
    } handler_{this};
};

class HostWindow : public CWnd, public COleControlContainer {
public:
    std::vector<std::string> events;
    int documentCompletes = 0;
    int ambientAsks = 0;

    COleControlSite* CreateControlSite(UINT id, REFCLSID) override { return new HostSite(*this, id); }
    BOOL OnAmbientProperty(COleControlSite*, DISPID id, VARIANT* value) override
    {
        if (id != DISPID_AMBIENT_USERAGENT)
            return FALSE;
        ++ambientAsks;
        Variant::fromUtf8("KIV/10.53, (compatible; Kez)").detach(value);
        return TRUE;
    }
    BOOL OnControlEvent(UINT id, DISPID dispid, DISPPARAMS* params) override
    {
        if (id != kBrowserId)
            return FALSE;
        if (dispid == DISPID_DOCUMENTCOMPLETE)
            ++documentCompletes;
        if (dispid == DISPID_BEFORENAVIGATE2 || dispid == DISPID_DOCUMENTCOMPLETE) {
            VARIANT& url = params->rgvarg[params->cArgs - 2];
            events.push_back(std::to_string(dispid) + " " + fromBstr(url.pvarVal->bstrVal));
        }
        return TRUE;
    }
};

TEST(Containment, TheBrowserLivesInAFrameworkWindowThroughItsSite)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    registerWebBrowserControl();
    AfxEnableControlContainer();
    kez::test::TempDir dir;
    dir.write("page.htm", "<html><head><title>Hosted</title></head><body>hosted</body></html>");
    {
        HostWindow host;
        ASSERT_TRUE(host.CreateEx(0, "Static", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(0, 0, 400, 300), nullptr, 0));
        COleControlSite* site = host.CreateControl(host, CLSID_WebBrowser, WS_CHILD | WS_VISIBLE,
                                                   CRect(0, 0, 300, 200), kBrowserId);
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(static_cast<HostSite*>(site)->calls, std::vector<std::string>{"GetHostInfo"});
        EXPECT_GT(host.ambientAsks, 0);
        HWND control = site->GetControlWindow();
        ASSERT_TRUE(control);
        EXPECT_EQ(GetDlgCtrlID(control), static_cast<int>(kBrowserId));
        EXPECT_EQ(GetParent(control), host.GetSafeHwnd());

        site->SetWindowPos(nullptr, 0, 0, 380, 280, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT r;
        GetWindowRect(control, &r);
        EXPECT_EQ(r.right - r.left, 380);

        ComPtr<IWebBrowser2> browser;
        ASSERT_EQ(site->GetControlUnknown()->QueryInterface(IWebBrowser2::iid, browser.outVoid()), S_OK);
        std::string url = "file://" + dir.file("page.htm");
        Bstr address(toBstr(url));
        ASSERT_EQ(browser->Navigate(address.get(), nullptr, nullptr, nullptr, nullptr), S_OK);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (host.documentCompletes == 0 && std::chrono::steady_clock::now() < deadline) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(host.events, (std::vector<std::string>{"250 " + url, "259 " + url}));
        host.DestroyControls();
        EXPECT_EQ(host.FindSite(kBrowserId), nullptr);
        host.DestroyWindow();
    }
    CoUninitialize();
}

}  // namespace
