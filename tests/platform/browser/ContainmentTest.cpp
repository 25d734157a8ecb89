// The browser control inside a framework window: created by its class id for a control object,
// through the window's own site (which adds the document-host callbacks); its ambient user agent
// asked of the window; its events reaching the window's event sink map with typed arguments;
// its window placed by the site and closed with its object or its parent.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/browser/com/HtmlEditCtrlBase.h"
#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/browser/com/WebBrowser2.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/OleHosting.h"
#include "platform/com/Variant.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/OleControl.h"
#include "tests/platform/controls/ControlTestSupport.h"
#include "tests/platform/browser/DocHostDefaults.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform::browser::com;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

// Runs the browser control as a child of a framework window and checks what passes between the
// two. HostWindow makes a HostSite for each control it holds, answers the ambient user agent and
// keeps a list of the events that its sink map delivers. The fixture starts COM, registers the
// control class and turns on control containment before a window is made. Tests then navigate and
// pump messages until the completion count reaches the wanted total, and compare the recorded
// lists. The id below ties creation, site lookup and the sink map together, so they must agree on
// it.
constexpr UINT kBrowserId = 59648;

// The document-host callbacks as a nested part of the site: counting and queries go to the
// site's own object.
class HostSite : public COleControlSite {
public:
    using COleControlSite::COleControlSite;
    std::vector<std::string> calls;

    // Adds one interface to those the base site offers; any other id goes to the base class
    // unchanged.
    HRESULT QueryExtraInterface(REFIID riid, void** object) override
    {
        if (riid != IDocHostUIHandler::iid)
            return COleControlSite::QueryExtraInterface(riid, object);
        *object = static_cast<IDocHostUIHandler*>(&handler_);
        // Handler forwards its counting, so this reference is held on the site and a later Release
        // through the handler pointer gives it back there.
        handler_.AddRef();
        return S_OK;
    }

private:
    // Lives inside the site as a value, so the raw back pointer stays valid as long as the handler
    // does. It has no count of its own: all three IUnknown methods go to the site, which makes
    // both look like one COM object to a caller.
    struct Handler : platform::browser::test::DocHostDefaults {
        HostSite* site;
        explicit Handler(HostSite* s) : site(s) {}
        HRESULT QueryInterface(REFIID riid, void** object) override
        {
            return site->ExternalQueryInterface(riid, object);
        }
        ULONG AddRef() override { return site->ExternalAddRef(); }
        ULONG Release() override { return site->ExternalRelease(); }
        HRESULT GetHostInfo(DOCHOSTUIINFO* info) override
        {
            site->calls.push_back("GetHostInfo");
            // Sets the flags field and leaves the rest of the structure as the caller filled it.
            info->dwFlags = DOCHOSTUIFLAG_NO3DOUTERBORDER;
            return S_OK;
        }
    } handler_{this};
};

// A null pointer or a variant that is not a string gives an empty text, so a wrongly typed URL
// shows up in the event list as a bare "before " or "complete ".
std::string text(const VARIANT* v)
{
    return v && v->vt == VT_BSTR ? platform::com::bstrToUtf8(v->bstrVal) : std::string();
}

class HostWindow : public CWnd {
public:
    // As a member it is destroyed before the CWnd base of its host, so the control's object goes
    // while the host's base part still exists.
    CWnd browserWnd;
    std::vector<std::string> events;
    int documentCompletes = 0;
    // Counts requests for the user agent alone; other ambient properties fall through to CWnd
    // uncounted.
    int ambientAsks = 0;

    // Every control created in this window gets a HostSite, which is what lets a test cast the
    // result of FindItem down to it.
    BOOL CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT,
                           REFCLSID) override
    {
        *site = new HostSite(container);
        return TRUE;
    }
    BOOL OnAmbientProperty(COleControlSite* site, DISPID id, VARIANT* value) override
    {
        if (id != DISPID_AMBIENT_USERAGENT)
            return CWnd::OnAmbientProperty(site, id, value);
        ++ambientAsks;
        // Detaching moves the string into the caller's variant, so the temporary does not free it
        // at the end of the statement.
        Variant::fromUtf8("KIV/10.53, (compatible; Kez)").detach(value);
        return TRUE;
    }

    // A missing frame is written as a different line, so the expected "complete " entry also
    // proves that the frame argument arrived.
    void DocumentComplete(IDispatch* frame, VARIANT* url)
    {
        ++documentCompletes;
        events.push_back(std::string(frame ? "complete " : "complete without frame ") + text(url));
    }
    void BeforeNavigate2(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                         VARIANT_BOOL* cancel)
    {
        events.push_back("before " + text(url));
        *cancel = text(url).starts_with("br:") ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // Changes of other commands, such as forward, are dropped so that the event list compared in
    // the test holds just the back state.
    void CommandStateChange(LONG command, VARIANT_BOOL enabled)
    {
        if (command == CSC_NAVIGATEBACK)
            events.push_back(enabled ? "back on" : "back off");
    }

    DECLARE_EVENTSINK_MAP()
};

// An event is matched by control id and dispatch id, then its arguments are passed as the
// handler's parameter types, so each signature must fit its event. A control created under another
// id, such as 7 below, has no entry here.
BEGIN_EVENTSINK_MAP(HostWindow, CWnd)
    ON_EVENT(HostWindow, kBrowserId, DISPID_DOCUMENTCOMPLETE, DocumentComplete)
    ON_EVENT(HostWindow, kBrowserId, DISPID_BEFORENAVIGATE2, BeforeNavigate2)
    ON_EVENT(HostWindow, kBrowserId, DISPID_COMMANDSTATECHANGE, CommandStateChange)
END_EVENTSINK_MAP()

void waitForCompletions(HostWindow& host, int count)
{
    // The count is a total since the window was made, not an increase: a second load waits for 2.
    // On timeout the function just returns, and the caller's comparisons show what is absent.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (host.documentCompletes < count && std::chrono::steady_clock::now() < deadline) {
        // Events are delivered while messages are pumped, so sleeping alone would wait out the
        // whole deadline.
        platform::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class Containment : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        registerWebBrowserControl();
        AfxEnableControlContainer();
    }
    // Runs after the test body has ended, so the windows and COM pointers that are its locals are
    // gone before COM is shut down.
    void TearDown() override { CoUninitialize(); }

    // The host window with the browser in it.
    void create(HostWindow& host)
    {
        // The parent window has to come first, since CreateControl refuses a host that has no
        // window yet.
        ASSERT_TRUE(host.CreateEx(0, "Static", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(host.browserWnd.CreateControl(CLSID_WebBrowser, "", WS_CHILD | WS_VISIBLE,
                                                  CRect(0, 0, 300, 200), &host, kBrowserId));
    }

    kez::test::TempDir dir;
};

TEST_F(Containment, TheBrowserLivesInAFrameworkWindowThroughItsSite)
{
    dir.write("page.htm", "<html><body><a id=go href='br:select_vehicle'>go</a></body></html>");
    HostWindow host;
    create(host);
    COleControlSite* site = host.m_pCtrlCont->FindItem(kBrowserId);
    ASSERT_NE(site, nullptr);
    // The comparison is with the whole list, so a second request for the host information during
    // creation would fail it as well.
    EXPECT_EQ(static_cast<HostSite*>(site)->calls, std::vector<std::string>{"GetHostInfo"});
    EXPECT_GT(host.ambientAsks, 0);
    HWND control = host.browserWnd.GetSafeHwnd();
    ASSERT_TRUE(control);
    EXPECT_EQ(GetDlgCtrlID(control), static_cast<int>(kBrowserId));
    EXPECT_EQ(GetParent(control), host.GetSafeHwnd());

    // The move goes through the site rather than the window object. Since GetWindowRect answers in
    // screen coordinates, the size is compared and the position is not.
    site->SetWindowPos(nullptr, 0, 0, 380, 280, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect placed;
    host.browserWnd.GetWindowRect(&placed);
    EXPECT_EQ(placed.Width(), 380);
    EXPECT_EQ(placed.Height(), 280);

    ComPtr<IWebBrowser2> browser;
    ASSERT_EQ(host.browserWnd.GetControlUnknown()->QueryInterface(IWebBrowser2::iid, browser.outVoid()), S_OK);
    std::string url = "file://" + dir.file("page.htm");
    ASSERT_EQ(browser->Navigate(Bstr::fromUtf8(url).get(), nullptr, nullptr, nullptr, nullptr), S_OK);
    // The first page must be complete before the next navigation starts, or the events of the two
    // could not be told apart by order.
    waitForCompletions(host, 1);
    // A program link reaches the sink map, whose cancel keeps the page.
    ASSERT_EQ(browser->Navigate(Bstr::fromUtf8("br:select_vehicle").get(), nullptr, nullptr, nullptr, nullptr), S_OK);
    // A cancelled navigation has no completion to wait for, so a fixed number of pumps gives an
    // unwanted event the chance to appear.
    for (int i = 0; i < 50; ++i)
        platform::pumpMessages();
    // Nothing may follow the last "before" line: a "complete" there would mean that the cancel was
    // ignored. Back is off because the first page has no history behind it.
    EXPECT_EQ(host.events, (std::vector<std::string>{"before " + url, "back off", "complete " + url,
                                                      "before br:select_vehicle"}));
}

TEST_F(Containment, TheControlClosesWithItsObjectOrWithItsParent)
{
    {
        HostWindow host;
        create(host);
        HWND control = host.browserWnd.GetSafeHwnd();
        EXPECT_TRUE(host.browserWnd.DestroyWindow());
        EXPECT_FALSE(IsWindow(control));
        EXPECT_EQ(host.browserWnd.GetControlUnknown(), nullptr);
        EXPECT_EQ(host.browserWnd.GetSafeHwnd(), nullptr);
        // The site leaves the container together with the control, which frees the id for the
        // creation that follows.
        EXPECT_EQ(host.m_pCtrlCont->FindItem(kBrowserId), nullptr);
        // The object can stand for a control again.
        EXPECT_TRUE(host.browserWnd.CreateControl(CLSID_WebBrowser, "", WS_CHILD, CRect(0, 0, 10, 10),
                                                  &host, kBrowserId));
        // This time the parent goes first, and the control's object must be emptied although
        // nobody called it directly.
        host.DestroyWindow();
        EXPECT_EQ(host.browserWnd.GetControlUnknown(), nullptr);
        EXPECT_EQ(host.m_pCtrlCont, nullptr);
    }
    {
        // The control's object going first closes the control in a living parent.
        HostWindow host;
        create(host);
        // Held on the heap so that reset can run the destructor while the host is still alive. Its
        // own id, 7, lets the lookups below tell the two controls apart.
        auto spare = std::make_unique<CWnd>();
        ASSERT_TRUE(spare->CreateControl(CLSID_WebBrowser, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 7));
        HWND control = spare->GetSafeHwnd();
        spare.reset();
        EXPECT_FALSE(IsWindow(control));
        EXPECT_EQ(host.m_pCtrlCont->FindItem(7), nullptr);
        // Closing one control must leave the site of its neighbour in the container.
        EXPECT_NE(host.m_pCtrlCont->FindItem(kBrowserId), nullptr);
    }
    // A class that is not a control, and a parent without a window, make nothing.
    HostWindow host;
    CWnd orphan;
    // Has to run before CreateEx below, because the host's lack of a window is the case under
    // test.
    EXPECT_FALSE(orphan.CreateControl(CLSID_WebBrowser, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 1));
    ASSERT_TRUE(host.CreateEx(0, "Static", "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 40, 30), nullptr, 0));
    // The host now has a window, so the failure comes from the id, which names an interface and
    // not a class that can be created.
    EXPECT_FALSE(orphan.CreateControl(IID_IDispatch, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 1));
    EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
}

// A page that loads and saves its document through the framework's document operations.
class EditHost : public HostWindow, public CHtmlEditCtrlBase<EditHost> {
public:
    // Walks from the control's object to its browser interface, then to the document. FALSE means
    // that a step failed, for example because no control exists yet. On success the reference
    // belongs to the caller.
    BOOL GetDHtmlDocument(IHTMLDocument2** document) const
    {
        ComPtr<IWebBrowser2> browser;
        ComPtr<IDispatch> dispatch;
        IUnknown* control = browserWnd.GetControlUnknown();
        // The order of the conditions matters: each one uses a pointer that the one before it has
        // shown to be set.
        if (!control || FAILED(control->QueryInterface(IWebBrowser2::iid, browser.outVoid())) ||
            FAILED(browser->get_Document(dispatch.out())) || !dispatch)
            return FALSE;
        return SUCCEEDED(dispatch->QueryInterface(IHTMLDocument2::iid, reinterpret_cast<void**>(document)));
    }
};

TEST_F(Containment, DocumentTextLoadsAndSavesThroughTheWindow)
{
    EditHost host;
    CString saved;
    // Without a control GetDHtmlDocument returns FALSE, and both operations report that as
    // E_NOINTERFACE.
    EXPECT_EQ(host.SetDocumentHTML("<p>x</p>"), E_NOINTERFACE);
    EXPECT_EQ(host.GetDocumentHTML(saved), E_NOINTERFACE);
    create(host);
    ComPtr<IWebBrowser2> browser;
    host.browserWnd.GetControlUnknown()->QueryInterface(IWebBrowser2::iid, browser.outVoid());
    // The blank page supplies a document for the text to be loaded into.
    ASSERT_EQ(browser->Navigate(Bstr::fromUtf8("about:blank").get(), nullptr, nullptr, nullptr, nullptr), S_OK);
    waitForCompletions(host, 1);

    // The byte E9, the entity and the unquoted attribute must all come back as written. The space
    // after the escape ends it; a hex digit there would be read as part of it.
    const char* page = "<html><body><p id=x>Caf\xE9 &amp; bar</p></body></html>";
    ASSERT_EQ(host.SetDocumentHTML(page), S_OK);
    // Loading text raises a completion of its own: the blank page was the first, this is the
    // second.
    waitForCompletions(host, 2);
    ASSERT_EQ(host.GetDocumentHTML(saved), S_OK);
    EXPECT_STREQ(saved, page);
    std::string asText;
    ASSERT_EQ(host.GetDocumentHTML(asText), S_OK);
    EXPECT_EQ(asText, page);
}

// A dialog whose template holds the browser control, bound to its object by data exchange.
class BrowserDialog : public CDialog {
public:
    CWebBrowser2 browser;

protected:
    // Ties the member to the control that the template created under 1027; until this exchange
    // runs the member stands for nothing.
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1027, browser); }
};

TEST_F(Containment, ADialogTemplateHoldsTheControlForItsObject)
{
    dir.write("a.htm", "<html><body>a</body></html>");
    dir.write("b.htm", "<html><body>b</body></html>");
    // The item starts without a window class; a class id in braces, set as its class name next,
    // makes it a control.
    platform::DialogItemTemplate browserItem =
        kez::test::item(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 1027, 10, 30, 200, 100);
    browserItem.className = "{8856F961-340A-11D0-A96B-00C04FD705A2}";
    // The same item under an id that no class is registered for. The dialog must still be created,
    // just without a child 1028.
    platform::DialogItemTemplate missing = browserItem;
    missing.id = 1028;
    missing.className = "{00000000-1111-2222-3333-444444444444}";
    BrowserDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(
        kez::test::dialogTemplate({kez::test::item(platform::kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, 1031, 10, 10, 50, 14, "Back"),
                                   browserItem, missing,
                                   kez::test::item(platform::kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, 1029, 70, 10, 50, 14, "Refresh")}),
        nullptr));
    ASSERT_NE(dialog.browser.GetControlUnknown(), nullptr);
    EXPECT_EQ(dialog.browser.GetSafeHwnd(), ::GetDlgItem(dialog.GetSafeHwnd(), 1027));
    EXPECT_EQ(::GetDlgItem(dialog.GetSafeHwnd(), 1028), nullptr);
    // In dialog units: 10 + 200 = 210 across and 30 + 100 = 130 down. MapDialogRect turns them
    // into pixels for this dialog's font before the widths are compared.
    RECT expected{10, 30, 210, 130};
    ::MapDialogRect(dialog.GetSafeHwnd(), &expected);
    CRect placed;
    dialog.browser.GetWindowRect(&placed);
    EXPECT_EQ(placed.Width(), expected.right - expected.left);
    // The control keeps its place in the tab order.
    EXPECT_EQ(::GetWindow(::GetDlgItem(dialog.GetSafeHwnd(), 1031), GW_HWNDNEXT),
              dialog.browser.GetSafeHwnd());

    // Waits for both conditions, because right after the call the control may not be busy yet
    // while still showing the old address.
    auto navigate = [&](const std::string& url) {
        dialog.browser.Navigate(url.c_str());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((dialog.browser.GetBusy() || std::string(dialog.browser.GetLocationURL()) != url) &&
               std::chrono::steady_clock::now() < deadline) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    std::string a = "file://" + dir.file("a.htm");
    std::string b = "file://" + dir.file("b.htm");
    navigate(a);
    // The second page puts the first into the history, which gives GoBack somewhere to go.
    navigate(b);
    EXPECT_STREQ(dialog.browser.GetLocationURL(), b.c_str());
    dialog.browser.GoBack();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::string(dialog.browser.GetLocationURL()) != a && std::chrono::steady_clock::now() < deadline) {
        platform::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_STREQ(dialog.browser.GetLocationURL(), a.c_str());

    // Destroys the window while the C++ dialog lives on, so the bound member can be checked for
    // having been cleared.
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.browser.GetControlUnknown(), nullptr);
    EXPECT_EQ(dialog.browser.GetSafeHwnd(), nullptr);
}

}  // namespace
