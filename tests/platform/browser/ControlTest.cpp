// The browser control through COM, as a host uses it: created by its class id, activated in a
// window with a site that answers the document-host callbacks and the user agent, its events
// through a connection point, the document's object model, loading and saving, printing with
// the window's print events, element events, and data islands.

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <thread>

#include "platform/browser/com/HtmlObjects.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/com/XmlDom.h"
#include "platform/gui/Input.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "tests/platform/browser/BrowserTestSupport.h"
#include "tests/platform/browser/DocHostDefaults.h"
#include "tests/support/TempDir.h"

namespace platform::browser::com {
namespace {

using platform::com::Bstr;
using platform::com::InterfaceList;
using platform::com::Variant;
using platform::com::makeObject;

// Drives the browser control through its COM interfaces alone, inside a plain window. The fixture
// creates it, gives it a site, connects an event sink and only then activates it, so that both are
// in place for whatever activation asks or reports. Events arrive as raw dispatch arguments, which
// the fixture turns into lines of text that tests compare. Loads finish while messages are pumped,
// so tests go through the waiting helpers before they touch the document. Elements are looked up
// in the current document each time.
std::string utf8(BSTR text)
{
    return fromBstr(text);
}

// An IDispatch that records what it is called with; it answers the event interfaces as
// itself, as a sink of dispatch events does.
class RecordingSink : public IDispatch {
public:
    using Interfaces = InterfaceList<IDispatch>;
    // May be left empty, in which case events are accepted and dropped.
    std::function<void(DISPID, DISPPARAMS*)> onInvoke;

    // An event interface of this kind has no methods beyond IDispatch, so one pointer can stand
    // for all three ids. A connection point asks its sink for the event id itself, and without
    // this answer Advise would be refused.
    HRESULT queryExtraInterface(REFIID riid, void** result)
    {
        for (const IID& events : {DIID_DWebBrowserEvents2, DIID_HTMLWindowEvents,
                                  DIID_HTMLInputTextElementEvents})
            if (riid == events) {
                *result = static_cast<IDispatch*>(this);
                // The pointer handed out carries a reference that the caller releases.
                AddRef();
                return S_OK;
            }
        *result = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Events are sent by number, so a sink has no names to resolve.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Reports success whatever the event, so an id the test does not handle is not an error to the
    // sender.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override
    {
        if (onInvoke)
            onInvoke(id, params);
        return S_OK;
    }
};

// The host's site: document-host callbacks and the ambient user agent.
class Site : public IOleClientSite, public platform::browser::test::DocHostDefaults, public IDispatch {
public:
    using Interfaces = InterfaceList<IOleClientSite, IDocHostUIHandler, IDispatch>;
    // Records the callbacks in the order they come; tests look at the whole list or at its last
    // entry.
    std::vector<std::string> calls;
    // An empty string makes Invoke answer that there is no such property, as a host without a user
    // agent of its own would.
    std::string userAgent = "KIV/10.53, (compatible; MSIE 6.0; Windows NT 5.1)";

    HRESULT SaveObject() override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetContainer(IUnknown**) override { return E_NOINTERFACE; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }

    // S_OK says that the host has dealt with the menu, so the control does not open its own.
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override
    {
        calls.push_back("ShowContextMenu");
        return S_OK;
    }
    HRESULT GetHostInfo(DOCHOSTUIINFO* info) override
    {
        calls.push_back("GetHostInfo");
        info->dwFlags = DOCHOSTUIFLAG_NO3DOUTERBORDER;
        return S_OK;
    }
    // S_OK marks the key as taken and keeps it from the page. S_FALSE lets the control go on with
    // it, which is what allows typing into inputs.
    HRESULT TranslateAccelerator(const MSG* message, const GUID*, DWORD) override
    {
        if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
            calls.push_back("TranslateAccelerator Esc");
            return S_OK;
        }
        return S_FALSE;
    }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // Ambient properties are read through Invoke on the site's dispatch interface. The user agent
    // is the one property answered; other ids get DISP_E_MEMBERNOTFOUND.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        if (id != DISPID_AMBIENT_USERAGENT || userAgent.empty())
            return DISP_E_MEMBERNOTFOUND;
        // Detaching passes ownership of the string to the result, so the temporary does not free
        // it.
        Variant::fromUtf8(userAgent).detach(result);
        return S_OK;
    }
};

// Event arguments may hold the string directly or refer to another variant, and both forms are
// read. Any other type gives "?", which stands out in a failed comparison.
std::string urlArgument(const VARIANT& v)
{
    const VARIANT* value = v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
    return value && value->vt == VT_BSTR ? utf8(value->bstrVal) : std::string("?");
}

class Control : public ::testing::Test {
protected:
    kez::test::TempDir dir;
    HWND parent = nullptr;
    ComPtr<IWebBrowser2> browser;
    ComPtr<platform::com::ComObject<Site>> site;
    ComPtr<platform::com::ComObject<RecordingSink>> sink;
    // Names the sink's connection; Advise fills it in.
    DWORD cookie = 0;
    std::vector<std::string> events;
    // Rises with each DocumentComplete and is what waitForDocument watches.
    int documentCompletes = 0;
    // Lets a test decide whether record cancels "br:" links; it is on by default.
    bool cancelProgramLinks = true;

    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        registerWebBrowserControl();
        // Written beside the page, so the relative image address in the markup resolves to it.
        dir.write("red.gif", test::redPixelGif());
        // The ids here are what the tests look up. The title also names the printed file, the div
        // starts hidden so that a style change can be seen, and the data island has a numeric id.
        dir.write("page.htm",
                  "<html><head><title>Brakes</title></head><body>"
                  "<p id=p>Text <a id=link href=\"br:12.hyper.offset\">link</a></p>"
                  "<table id=t border=1><thead><tr><td id=title><b>Fig. 1</b></td></tr></thead>"
                  "<tr><td id=cell>x</td></tr></table>"
                  "<input id=t7 value=1 size=4><input id=c7 type=checkbox>"
                  "<div id=div7 style=\"visibility: hidden\">quantity</div>"
                  "<xml id=7><PART><NAME>Brake pad</NAME></PART></xml>"
                  "<img src=red.gif width=10 height=10></body></html>");
        parent = CreateWindowExA(0, "Static", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 500, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent);

        ComPtr<IUnknown> unknown;
        ASSERT_EQ(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   unknown.outVoid()),
                  S_OK);
        browser = unknown.as<IWebBrowser2>();
        ASSERT_TRUE(browser);
        site = makeObject<Site>();
        auto ole = browser.as<IOleObject>();
        ASSERT_TRUE(ole);
        // The site must be known before activation, because the control asks it for the host
        // information and the user agent.
        ASSERT_EQ(ole->SetClientSite(site.get()), S_OK);

        sink = makeObject<RecordingSink>();
        // The callback holds a plain pointer to the fixture, so events must end before the fixture
        // does; TearDown closes the control for that.
        sink->onInvoke = [this](DISPID id, DISPPARAMS* p) { record(id, p); };
        auto container = browser.as<IConnectionPointContainer>();
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.out()), S_OK);
        // The cast picks one base pointer explicitly, as the connection point takes an IUnknown.
        ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.get()), &cookie), S_OK);

        RECT rect{0, 0, 480, 360};
        // Activation creates the control's window inside the parent. The rectangle is in the
        // parent's client coordinates, 480 by 360.
        ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.get(), 0, parent, &rect), S_OK);
    }

    // The control is closed and released while its parent window still exists, and COM ends last.
    // The checks allow for a SetUp that stopped before making the browser or the window.
    void TearDown() override
    {
        if (browser)
            browser.as<IOleObject>()->Close(OLECLOSE_NOSAVE);
        browser.reset();
        if (parent)
            DestroyWindow(parent);
        CoUninitialize();
    }

    // Arguments come in reverse order in rgvarg.
    void record(DISPID id, DISPPARAMS* p)
    {
        // Turns a position in the event's signature into an index. BeforeNavigate2 has 7
        // arguments, so arg(1), the URL, is rgvarg[5] and arg(6), the cancel flag, is rgvarg[0].
        auto arg = [&](UINT n) -> VARIANT& { return p->rgvarg[p->cArgs - 1 - n]; };
        switch (id) {
        case DISPID_BEFORENAVIGATE2: {
            std::string url = urlArgument(arg(1));
            bool program = url.rfind("br:", 0) == 0;
            // The flag is passed by reference, so writing through the pointer is how the answer
            // gets back to the control. For other addresses it stays as the control set it.
            if (program && cancelProgramLinks)
                *arg(6).pboolVal = VARIANT_TRUE;
            events.push_back("BeforeNavigate2 " + url);
            break;
        }
        case DISPID_NAVIGATECOMPLETE2: events.push_back("NavigateComplete2 " + urlArgument(arg(1))); break;
        case DISPID_DOCUMENTCOMPLETE:
            ++documentCompletes;
            events.push_back("DocumentComplete " + urlArgument(arg(1)));
            break;
        case DISPID_NAVIGATEERROR: events.push_back("NavigateError " + urlArgument(arg(1))); break;
        case DISPID_DOWNLOADBEGIN: events.push_back("DownloadBegin"); break;
        case DISPID_DOWNLOADCOMPLETE: events.push_back("DownloadComplete"); break;
        case DISPID_COMMANDSTATECHANGE:
            // The first argument is the command and the second its new state. Changes of other
            // commands are left out to keep the expected lists short.
            if (arg(0).lVal == CSC_NAVIGATEBACK)
                events.push_back(std::string("CommandStateChange back ") +
                                 (arg(1).boolVal ? "true" : "false"));
            break;
        // Events without a case are not recorded, so they cannot disturb the exact comparisons.
        default: break;
        }
    }

    // Waits for a completion later than the count at entry, so it must be called right after the
    // action that starts the load. One that was already counted before the call is not seen, and
    // the wait then runs to its deadline.
    void waitForDocument()
    {
        int before = documentCompletes;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (documentCompletes == before && std::chrono::steady_clock::now() < deadline) {
            pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GT(documentCompletes, before);
    }

    // Returns once the page is complete, so that the document can be used straight away.
    void navigate(const std::string& url)
    {
        auto address = Bstr::attach(toBstr(url));
        ASSERT_EQ(browser->Navigate(address.get(), nullptr, nullptr, nullptr, nullptr), S_OK);
        waitForDocument();
    }

    // Fetches the document on each call rather than keeping it, since a navigation or a load may
    // replace it. The result is null when the browser has none.
    ComPtr<IHTMLDocument2> document()
    {
        ComPtr<IDispatch> d;
        EXPECT_EQ(browser->get_Document(d.out()), S_OK);
        return d ? d.as<IHTMLDocument2>() : nullptr;
    }

    // Lookup by id belongs to IHTMLDocument3, so the document is queried for that interface first.
    ComPtr<IHTMLElement> byId(const char* id)
    {
        auto doc3 = document().as<IHTMLDocument3>();
        ComPtr<IHTMLElement> element;
        auto name = Bstr::attach(toBstr(id));
        EXPECT_EQ(doc3->getElementById(name.get(), element.out()), S_OK);
        return element;
    }
};

TEST_F(Control, EventsReachTheSinkInTheirOrderAndProgramLinksAreCancelled)
{
    std::string url = "file://" + dir.file("page.htm");
    navigate(url);
    // The whole sequence is fixed: the request comes before the download, the back state is
    // reported between NavigateComplete2 and DownloadComplete, and DocumentComplete closes it.
    test::expectLines(events,
                      {"BeforeNavigate2 " + url, "DownloadBegin", "NavigateComplete2 " + url,
                       "CommandStateChange back false", "DownloadComplete",
                       "DocumentComplete " + url},
                      "navigation through COM");
    EXPECT_EQ(site->calls, std::vector<std::string>{"GetHostInfo"});
    BSTR location = nullptr;
    browser->get_LocationURL(&location);
    EXPECT_EQ(utf8(location), url);
    // The string returned by a property getter belongs to the caller, here and in the tests below.
    SysFreeString(location);

    // Clears the page's own events so that the next list shows the click alone.
    events.clear();
    // A scripted click takes the same way as a user's: BeforeNavigate2 arrives, record sets the
    // cancel flag, and no further navigation event may follow.
    byId("link")->click();
    pumpMessages();
    test::expectLines(events, {"BeforeNavigate2 br:12.hyper.offset"}, "program link");

    // Keys go to the host first; Esc is taken there.
    HWND control = nullptr;
    browser.as<IOleInPlaceObject>()->GetWindow(&control);
    // Simulated keys go to the window with the focus, so the control's window must have it first.
    SetFocus(control);
    Robot::key(VK_ESCAPE);
    EXPECT_EQ(site->calls.back(), "TranslateAccelerator Esc");
    // The point lies inside the 480 by 360 area that the control was activated with.
    Robot::clickAt(control, {200, 300}, MouseButton::Right);
    EXPECT_EQ(site->calls.back(), "ShowContextMenu");
}

TEST_F(Control, TheObjectModelReadsAndChangesTheDocument)
{
    navigate("file://" + dir.file("page.htm"));
    auto doc = document();
    ASSERT_TRUE(doc);
    BSTR title = nullptr;
    doc->get_title(&title);
    EXPECT_EQ(utf8(title), "Brakes");
    SysFreeString(title);

    // The same element is the same object.
    auto cell = byId("cell");
    // Compares the pointers themselves, so two lookups must return one object and not two equal
    // wrappers.
    EXPECT_EQ(cell.get(), byId("cell").get());

    // The body's all collection, walked 64 at a time through its enumerator.
    ComPtr<IHTMLElement> body;
    doc->get_body(body.out());
    ComPtr<IDispatch> all;
    body->get_all(all.out());
    ComPtr<IUnknown> unknown;
    all.as<IHTMLElementCollection>()->get__newEnum(unknown.out());
    auto walk = unknown.as<IEnumVARIANT>();
    VARIANT items[64];
    ULONG fetched = 0;
    int tables = 0, inputs = 0, textInputs = 0;
    // The comma discards the result code and lets the number fetched decide. The page has far
    // fewer than 64 elements, so the first batch is short and the break below ends the walk.
    while (walk->Next(64, items, &fetched), fetched > 0) {
        for (ULONG i = 0; i < fetched; ++i) {
            ComPtr<IDispatch> item(items[i].pdispVal);
            // An element's kind is found by asking for its interface; a failed query gives a null
            // pointer and adds nothing.
            tables += item.as<IHTMLTable>() ? 1 : 0;
            inputs += item.as<IHTMLInputElement>() ? 1 : 0;
            textInputs += item.as<IHTMLInputTextElement>() ? 1 : 0;
            // Gives back the reference that the enumerator put into this slot, which also readies
            // it for another batch.
            VariantClear(&items[i]);
        }
        if (fetched < 64)
            break;
    }
    EXPECT_EQ(tables, 1);
    // The checkbox counts as an input but not as a text input, hence two against one.
    EXPECT_EQ(inputs, 2);
    EXPECT_EQ(textInputs, 1);

    // Attributes: flag 1 matches with case; a truth value comes back as one.
    auto table = byId("t");
    Bstr inlined(u"InlinedForPrint");
    table->setAttribute(inlined.get(), Variant(true), HTML_ATTRIBUTE_MATCH_CASE);
    VARIANT value;
    table->getAttribute(inlined.get(), HTML_ATTRIBUTE_MATCH_CASE, &value);
    EXPECT_EQ(value.vt, VT_BOOL);
    EXPECT_EQ(value.boolVal, VARIANT_TRUE);
    // The same name in lower case must not be found when case counts, and an absent attribute
    // comes back as VT_NULL.
    Bstr lower(u"inlinedforprint");
    table->getAttribute(lower.get(), HTML_ATTRIBUTE_MATCH_CASE, &value);
    EXPECT_EQ(value.vt, VT_NULL);

    // Table operations: the header becomes a footer.
    auto tableInterface = table.as<IHTMLTable>();
    ComPtr<IHTMLTableSection> head;
    tableInterface->get_tHead(head.out());
    ASSERT_TRUE(head);
    EXPECT_EQ(tableInterface->deleteTHead(), S_OK);
    ComPtr<IDispatch> foot;
    tableInterface->createTFoot(foot.out());
    ComPtr<IDispatch> row;
    // An index of -1 appends at the end, for rows and for cells alike.
    foot.as<IHTMLTableSection>()->insertRow(-1, row.out());
    ComPtr<IDispatch> newCell;
    row.as<IHTMLTableRow>()->insertCell(-1, newCell.out());
    Bstr titleHtml(u"<b>Fig. 1</b>");
    newCell.as<IHTMLElement>()->put_innerHTML(titleHtml.get());
    // Two rows are left at this point, the body's and the new footer's, so index 7 is out of range
    // and must be refused without changing the table.
    EXPECT_EQ(tableInterface->deleteRow(7), E_INVALIDARG);
    BSTR html = nullptr;
    table->get_outerHTML(&html);
    // Attributes from the source keep their unquoted form, while the one set here is quoted and
    // keeps its capitals. The old header is gone, and the new footer follows the remaining row.
    EXPECT_EQ(utf8(html), "<table id=t border=1 InlinedForPrint=\"true\"><tr><td id=cell>x</td></tr>"
                          "<tfoot><tr><td><b>Fig. 1</b></td></tr></tfoot></table>");
    SysFreeString(html);

    // Inputs and the style property.
    auto quantity = byId("t7").as<IHTMLInputElement>();
    Bstr two(u"2");
    quantity->put_value(two.get());
    BSTR got = nullptr;
    quantity->get_value(&got);
    EXPECT_EQ(utf8(got), "2");
    SysFreeString(got);
    auto tick = byId("c7").as<IHTMLInputElement>();
    tick->put_checked(VARIANT_TRUE);
    VARIANT_BOOL checked = VARIANT_FALSE;
    tick->get_checked(&checked);
    EXPECT_EQ(checked, VARIANT_TRUE);
    ComPtr<IHTMLStyle> style;
    byId("div7")->get_style(style.out());
    Bstr visible(u"visible");
    // The page gives this div a hidden style, so reading "visible" back shows that the write took
    // effect.
    style->put_visibility(visible.get());
    BSTR visibility = nullptr;
    style->get_visibility(&visibility);
    EXPECT_EQ(utf8(visibility), "visible");
    SysFreeString(visibility);

    // The focus: the active element is the input.
    byId("t7").as<IHTMLElement2>()->focus();
    ComPtr<IHTMLElement> active;
    doc->get_activeElement(active.out());
    // The pointers can be compared because an element is represented by a single object, as
    // checked with the cell above.
    EXPECT_EQ(active.get(), byId("t7").get());

    // Geometry: the body is the viewport.
    LONG height = 0, width = 0, cellWidth = 0;
    body.as<IHTMLElement2>()->get_clientHeight(&height);
    body.as<IHTMLElement2>()->get_clientWidth(&width);
    cell->get_offsetWidth(&cellWidth);
    // Lower bounds are enough here, since the exact client size depends on borders and scroll
    // bars.
    EXPECT_GT(height, 100);
    EXPECT_GT(width, 100);
    EXPECT_GT(cellWidth, 0);

    // A data island's XML document.
    auto island = byId("7");
    ComPtr<IDispatch> islandDispatch = island.as<IDispatch>();
    Bstr property(u"XMLDocument");
    LPOLESTR names[] = {property.get()};
    DISPID id = 0;
    // XMLDocument is reached by name: its number is looked up first, then read as a property
    // without arguments.
    ASSERT_EQ(islandDispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant xml;
    ASSERT_EQ(islandDispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &xml, nullptr, nullptr), S_OK);
    ASSERT_EQ(xml.vt, VT_DISPATCH);
    ComPtr<IXMLDOMElement> root;
    ComPtr<IDispatch>(xml.pdispVal).as<IXMLDOMDocument>()->get_documentElement(root.out());
    ASSERT_TRUE(root);
    BSTR rootName = nullptr;
    root->get_nodeName(&rootName);
    // The root is the element written inside the island, not the xml element around it.
    EXPECT_EQ(utf8(rootName), "PART");
    SysFreeString(rootName);
}

// An element and its offset parent near int's opposite ends: its offsets are held within int.
TEST_F(Control, OffsetsOfElementsNearTheEndsOfIntAreHeld)
{
    // The child sits 2,000,000,000 of padding plus 2,000,000,000 of margin from its parent's edge.
    // That offset of 4,000,000,000 is beyond the largest int, 2,147,483,647. On the page itself
    // the child is near 2,000,000,000 and the parent near -2,000,000,000, so each position fits
    // and just their difference does not.
    dir.write("far.htm",
              "<html><body><div id=parent style=\"position:relative;left:-2000000000px;"
              "top:-2000000000px;padding:2000000000px 0 0 2000000000px\"><div id=child "
              "style=\"margin:2000000000px 0 0 2000000000px;width:10px;height:10px\"></div>"
              "</div></body></html>");
    navigate("file://" + dir.file("far.htm"));
    auto child = byId("child");
    ASSERT_TRUE(child);
    LONG left = 0, top = 0;
    child->get_offsetLeft(&left);
    child->get_offsetTop(&top);
    // The value must stop at the limit; a wrapped result would come out negative.
    EXPECT_EQ(left, INT_MAX);
    EXPECT_EQ(top, INT_MAX);
}

TEST_F(Control, DocumentTextLoadsAndSavesThroughItsStreamInterface)
{
    // The blank page provides the document whose stream interface is used.
    navigate("about:blank");
    auto persist = document().as<IPersistStreamInit>();
    ASSERT_TRUE(persist);
    auto in = platform::com::createMemoryStream("<html><body><p id=x>Caf\xE9 &amp; bar</p></body></html>");
    ASSERT_EQ(persist->Load(in.get()), S_OK);
    // Load returns before the text has become the document, so the completion has to be awaited
    // before saving.
    waitForDocument();
    // Text from a stream brings no address with it, so the event still names the blank page.
    EXPECT_EQ(events.back(), "DocumentComplete about:blank");
    auto saved = platform::com::createMemoryStream();
    // Asks for the document again instead of using the earlier pointer, so that the one current
    // after the load is saved.
    ASSERT_EQ(document().as<IPersistStreamInit>()->Save(saved.get(), TRUE), S_OK);
    std::string bytes;
    platform::com::readWholeStream(saved.get(), bytes);
    // The saved bytes must equal the loaded ones: the E9 byte is not re-encoded, the entity stays
    // an entity and no markup is added.
    EXPECT_EQ(bytes, "<html><body><p id=x>Caf\xE9 &amp; bar</p></body></html>");
}

TEST_F(Control, PrintCommandFiresTheWindowEventsAroundThePrintout)
{
    // A folder of its own keeps the printout apart from the pages and is removed when the test
    // ends.
    kez::test::TempDir spool;
    PrinterInfo printer;
    printer.name = "Control PDF";
    printer.spoolFolder = spool.path();
    ASSERT_TRUE(Printers::define(printer));
    // The print command below shows no dialog and names no printer, so it goes to the default one.
    ASSERT_TRUE(Printers::setDefault(printer.name));
    navigate("file://" + dir.file("page.htm"));

    ComPtr<IHTMLWindow2> window;
    document()->get_parentWindow(window.out());
    auto windowSink = makeObject<RecordingSink>();
    std::vector<std::string> windowEvents;
    // Any event other than onbeforeprint is listed as onafterprint, so an unexpected third event
    // would lengthen the list and fail the comparison.
    windowSink->onInvoke = [&](DISPID id, DISPPARAMS*) {
        windowEvents.push_back(id == DISPID_HTMLWINDOWEVENTS_ONBEFOREPRINT ? "onbeforeprint" : "onafterprint");
        if (id == DISPID_HTMLWINDOWEVENTS_ONBEFOREPRINT) {
            Bstr empty(u"");
            byId("link")->put_innerHTML(empty.get());  // the printout shows the change
        }
    };
    ComPtr<IConnectionPoint> point;
    window.as<IConnectionPointContainer>()->FindConnectionPoint(DIID_HTMLWindowEvents, point.out());
    DWORD windowCookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(windowSink.get()), &windowCookie), S_OK);

    auto target = document().as<IOleCommandTarget>();
    OLECMD clear{IDM_CLEARSELECTION, 0};
    target->QueryStatus(&CGID_MSHTML, 1, &clear, nullptr);
    // The two low bits are the supported and enabled flags, and both must be set.
    EXPECT_EQ(clear.cmdf & 3, 3u);
    // The print command takes its page texts as an array of two variants, the header at index 0
    // and the footer at index 1.
    SAFEARRAY* headers = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG index = 0;
    Variant header(u"Brake Job");
    // The array stores a copy of the variant, so the local one still frees its own string.
    SafeArrayPutElement(headers, &index, &header);
    index = 1;
    Variant footer(u"&b&bPage &p of &P");
    SafeArrayPutElement(headers, &index, &footer);
    VARIANT in;
    // The argument refers to the array through a pointer to the local variable, so headers must
    // stay alive until Exec has returned.
    in.vt = VT_ARRAY | VT_BYREF;
    in.pparray = &headers;
    // A null group selects the standard commands, unlike the query above, which names its group.
    ASSERT_EQ(target->Exec(nullptr, OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, &in, nullptr), S_OK);
    SafeArrayDestroy(headers);
    // Checked without pumping messages first, so both events must have been raised by the time
    // Exec returns.
    EXPECT_EQ(windowEvents, (std::vector<std::string>{"onbeforeprint", "onafterprint"}));
    // The file takes its name from the document's title, "Brakes", and lands in the printer's
    // spool folder.
    ASSERT_TRUE(std::filesystem::exists(spool.file("Brakes.pdf")));
}

TEST_F(Control, TextInputsReportTheirEventsToTheirSinks)
{
    navigate("file://" + dir.file("page.htm"));
    auto input = byId("t7");
    auto inputSink = makeObject<RecordingSink>();
    std::vector<DISPID> seen;
    // Every event the sink receives is kept unfiltered, so the comparison below also rules out
    // additional ones.
    inputSink->onInvoke = [&](DISPID id, DISPPARAMS*) { seen.push_back(id); };
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(input.as<IConnectionPointContainer>()->FindConnectionPoint(
                  DIID_HTMLInputTextElementEvents, point.out()),
              S_OK);
    DWORD inputCookie = 0;
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(inputSink.get()), &inputCookie), S_OK);
    // A paragraph has no input events.
    ComPtr<IConnectionPoint> none;
    EXPECT_NE(byId("p").as<IConnectionPointContainer>()->FindConnectionPoint(
                  DIID_HTMLInputTextElementEvents, none.out()),
              S_OK);

    HWND control = nullptr;
    browser.as<IOleInPlaceObject>()->GetWindow(&control);
    // The window needs the keyboard focus before an element inside it can receive typed keys.
    SetFocus(control);
    input.as<IHTMLElement2>()->focus();
    Robot::type("5");
    // Moving to the checkbox ends the edit: the text input reports its change first and the loss
    // of focus after it.
    byId("c7").as<IHTMLElement2>()->focus();
    EXPECT_EQ(seen, (std::vector<DISPID>{DISPID_HTMLELEMENTEVENTS_ONFOCUS,
                                         DISPID_HTMLELEMENTEVENTS_ONKEYUP,
                                         DISPID_HTMLINPUTTEXTELEMENTEVENTS_ONCHANGE,
                                         DISPID_HTMLELEMENTEVENTS_ONBLUR}));
    // Ends the connection before the local list goes away, because the callback writes to it by
    // reference.
    point->Unadvise(inputCookie);
}

}  // namespace
}  // namespace platform::browser::com
