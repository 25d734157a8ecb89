// The window around the browser control: the pending steps its document completions drive,
// program links, the document-host answers and the scroll geometry.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/gui/Messages.h"
#include "shell/urlpage/HtmlControl.h"
#include "shell/urlpage/HtmlEventSink.h"
#include "shell/urlpage/HtmlInputTextElementEventsSink.h"

namespace kez {
namespace {

class RecordingControl : public HtmlControl {
public:
    RecordingControl(const char* initialUrl, std::string initial)
        : HtmlControl(RECT{0, 0, 300, 200}, 1, initialUrl), initial_(std::move(initial))
    {
    }
    std::vector<std::string> calls;
    bool handleLinks = true;

    std::string initialHtml() override { return initial_; }
    void onHtmlLoaded() override { calls.push_back("html loaded"); }
    void onUrlLoaded() override { calls.push_back("url loaded"); }
    bool onAppLink(const std::string& link) override
    {
        calls.push_back("link " + link);
        return handleLinks;
    }
    void onDocumentComplete(const std::string& url) override
    {
        ++completions;
        HtmlControl::onDocumentComplete(url);
    }
    int completions = 0;

private:
    std::string initial_;
};

class HtmlControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        platform::browser::com::registerWebBrowserControl();
        ASSERT_TRUE(parent_.CreateEx(0, "Static", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override
    {
        parent_.DestroyWindow();
        CoUninitialize();
    }

    static void waitFor(RecordingControl& control, int completions)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (control.completions < completions && std::chrono::steady_clock::now() < deadline) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 20; ++i)
            platform::pumpMessages();
    }

    CWnd parent_;
};

TEST_F(HtmlControlTest, CompletionsRunThePendingStepsInOrder)
{
    RecordingControl control(nullptr, "<html><body><p>first</p></body></html>");
    ASSERT_TRUE(control.create(&parent_, POINT{0, 0}));
    // The blank page, then the initial text, which reports once.
    waitFor(control, 2);
    EXPECT_EQ(control.calls, std::vector<std::string>{"html loaded"});
    EXPECT_EQ(control.html(), "<html><body><p>first</p></body></html>");
    std::string shown;
    ASSERT_EQ(control.GetDocumentHTML(shown), S_OK);
    EXPECT_NE(shown.find("first"), std::string::npos);

    control.loadHtml("<html><body><p>second</p></body></html>");
    waitFor(control, 3);
    EXPECT_EQ(control.calls, (std::vector<std::string>{"html loaded", "html loaded"}));
    // A reload keeps the scroll and reports nothing.
    control.reloadKeepingScroll();
    waitFor(control, 4);
    EXPECT_EQ(control.calls.size(), 2u);
    ASSERT_EQ(control.GetDocumentHTML(shown), S_OK);
    EXPECT_NE(shown.find("second"), std::string::npos);
}

TEST_F(HtmlControlTest, AnInitialAddressReportsItsLoad)
{
    RecordingControl control("about:blank", "");
    ASSERT_TRUE(control.create(&parent_, POINT{0, 0}));
    waitFor(control, 2);
    EXPECT_EQ(control.calls, std::vector<std::string>{"url loaded"});
    EXPECT_EQ(control.locationUrl(), "about:blank");
}

TEST_F(HtmlControlTest, ProgramLinksInAnyCaseGoToTheWindow)
{
    RecordingControl control(nullptr, "<html><body>x</body></html>");
    ASSERT_TRUE(control.create(&parent_, POINT{0, 0}));
    waitFor(control, 2);
    control.calls.clear();
    control.navigate("BR:123.hyper.offset");
    control.navigate("br:show_anno(4)");
    control.handleLinks = false;
    control.navigate("bR:select_vehicle");
    for (int i = 0; i < 50; ++i)
        platform::pumpMessages();
    ASSERT_GE(control.calls.size(), 3u);
    EXPECT_EQ(control.calls[0], "link 123.hyper.offset");
    EXPECT_EQ(control.calls[1], "link show_anno(4)");
    EXPECT_EQ(control.calls[2], "link select_vehicle");
    // Handled links were cancelled: the text stays.
    std::string shown;
    ASSERT_EQ(control.GetDocumentHTML(shown), S_OK);
    EXPECT_NE(shown.find("x"), std::string::npos);
}

TEST_F(HtmlControlTest, DocumentHostAnswers)
{
    RecordingControl control(nullptr, "");
    DOCHOSTUIINFO info{};
    EXPECT_EQ(control.GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.cbSize, 20u);
    EXPECT_EQ(info.dwFlags, 0u);
    control.setNoBorder(true);
    control.GetHostInfo(&info);
    EXPECT_EQ(info.dwFlags, DOCHOSTUIFLAG_NO3DOUTERBORDER);

    POINT at{5, 6};
    EXPECT_EQ(control.ShowContextMenu(0, &at, nullptr, nullptr), S_FALSE);
    const struct {
        UINT message;
        WPARAM key;
        HRESULT answer;
    } keys[] = {{WM_KEYDOWN, VK_ESCAPE, S_OK}, {WM_KEYDOWN, VK_F5, S_OK},
                {WM_KEYDOWN, 'A', S_FALSE}, {WM_KEYUP, VK_ESCAPE, S_FALSE}};
    for (const auto& k : keys) {
        MSG msg{};
        msg.message = k.message;
        msg.wParam = k.key;
        EXPECT_EQ(control.TranslateAccelerator(&msg, nullptr, 0), k.answer) << k.key;
    }
    EXPECT_EQ(control.ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(control.HideUI(), S_OK);
    EXPECT_EQ(control.GetExternal(nullptr), S_FALSE);
    EXPECT_EQ(control.userAgent().rfind("KIV/", 0), 0u);
}

TEST(HtmlScrollGeometry, TheLeastScrollShowsTheElement)
{
    const struct {
        RECT visible, element;
        POINT expected;
    } cases[] = {
        {{0, 100, 200, 300}, {10, 150, 50, 200}, {0, 100}},    // inside: stays
        {{0, 100, 200, 300}, {10, 280, 50, 350}, {0, 150}},    // below: least move
        {{0, 100, 200, 300}, {10, 20, 50, 60}, {0, 20}},       // above: its top
        {{0, 100, 200, 300}, {10, 150, 50, 600}, {0, 150}},    // taller: its top
        {{0, 0, 100, 100}, {150, 10, 180, 20}, {80, 0}},       // right: least move
        {{50, 0, 150, 100}, {10, 10, 30, 20}, {10, 0}},        // left: its left
    };
    for (const auto& c : cases) {
        POINT p = scrollPositionToShow(c.visible, c.element);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}


class CountingSink : public HtmlEventSink {
public:
    CountingSink() : HtmlEventSink(DIID_HTMLWindowEvents) {}
    int advised = 0, unadvising = 0;
    void onAdvised() override { ++advised; }
    void onUnadvising() override { ++unadvising; }
};

TEST_F(HtmlControlTest, AnEventSinkConnectsToTheDocumentWindowAndOutlivesItsReferences)
{
    RecordingControl control(nullptr, "<html><body>x</body></html>");
    ASSERT_TRUE(control.create(&parent_, POINT{0, 0}));
    waitFor(control, 2);
    platform::com::ComPtr<IHTMLDocument2> document;
    ASSERT_TRUE(control.getDocument(document));
    platform::com::ComPtr<IHTMLWindow2> window;
    ASSERT_EQ(document->get_parentWindow(window.out()), S_OK);

    auto sink = std::make_unique<CountingSink>();
    EXPECT_FALSE(sink->advise(nullptr));
    ASSERT_TRUE(sink->advise(window.get()));
    EXPECT_TRUE(sink->connected());
    EXPECT_EQ(sink->advised, 1);
    IUnknown* source = sink->source();
    ASSERT_NE(source, nullptr);
    source->Release();
    // The last COM reference going leaves the sink to its owner.
    sink->GetIDispatch(TRUE)->Release();
    EXPECT_TRUE(sink->connected());
    sink->unadvise();
    EXPECT_EQ(sink->unadvising, 1);
    EXPECT_FALSE(sink->connected());
    EXPECT_EQ(sink->source(), nullptr);
    // Deleting a connected sink disconnects it.
    ASSERT_TRUE(sink->advise(window.get()));
    sink.reset();
}

// A URL window that writes down the input events it hears, with the field's id.
class RecordingUrlWindow : public IHtmlURLWnd {
public:
    std::vector<std::string> calls;
    void onInputChange(platform::com::ComPtr<IHTMLElement> input) override { note("change", input); }
    void onInputBlur(platform::com::ComPtr<IHTMLElement> input) override { note("blur", input); }
    void onInputClick(platform::com::ComPtr<IHTMLElement> input) override { note("click", input); }
    void onInputFocus(platform::com::ComPtr<IHTMLElement> input) override { note("focus", input); }
    void onInputKeyUp(platform::com::ComPtr<IHTMLElement> input) override { note("keyup", input); }

private:
    void note(const char* event, const platform::com::ComPtr<IHTMLElement>& input)
    {
        BSTR id = nullptr;
        std::string name = "none";
        if (input && SUCCEEDED(input->get_id(&id)) && id) {
            name = platform::com::bstrToAnsi(id);
            SysFreeString(id);
        }
        calls.push_back(std::string(event) + " " + name);
    }
};

TEST_F(HtmlControlTest, AnInputSinkTellsTheWindowEachEventOfItsField)
{
    RecordingControl control(nullptr, "<html><body><input type=checkbox id=c7>"
                                      "<input type=text id=t7 value=1></body></html>");
    ASSERT_TRUE(control.create(&parent_, POINT{0, 0}));
    waitFor(control, 2);
    platform::com::ComPtr<IHTMLDocument2> document;
    ASSERT_TRUE(control.getDocument(document));
    auto byId = document.as<IHTMLDocument3>();
    ASSERT_TRUE(byId);
    platform::com::ComPtr<IHTMLElement> box, field;
    ASSERT_EQ(byId->getElementById(platform::com::Bstr::fromAnsi("c7").get(), box.out()), S_OK);
    ASSERT_EQ(byId->getElementById(platform::com::Bstr::fromAnsi("t7").get(), field.out()), S_OK);

    RecordingUrlWindow window;
    HtmlInputTextElementEventsSink boxSink(&window), fieldSink(&window);
    ASSERT_TRUE(boxSink.advise(box.get()));
    ASSERT_TRUE(fieldSink.advise(field.get()));

    // Each event of the field's interface reaches the window's operation of its name.
    const std::pair<DISPID, const char*> events[] = {
        {DISPID_HTMLINPUTTEXTELEMENTEVENTS_ONCHANGE, "change t7"},
        {DISPID_HTMLELEMENTEVENTS_ONBLUR, "blur t7"},
        {DISPID_HTMLELEMENTEVENTS_ONCLICK, "click t7"},
        {DISPID_HTMLELEMENTEVENTS_ONFOCUS, "focus t7"},
        {DISPID_HTMLELEMENTEVENTS_ONKEYUP, "keyup t7"},
    };
    for (const auto& [dispid, call] : events) {
        window.calls.clear();
        DISPPARAMS none{};
        EXPECT_EQ(fieldSink.GetIDispatch(FALSE)->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &none,
                                                         nullptr, nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(window.calls, std::vector<std::string>{call});
    }

    // The page's own click on the box comes through the box's sink alone.
    window.calls.clear();
    ASSERT_EQ(box->click(), S_OK);
    for (int i = 0; i < 20; ++i)
        platform::pumpMessages();
    EXPECT_EQ(window.calls, std::vector<std::string>{"click c7"});

    // A sink no longer connected hears nothing more.
    boxSink.unadvise();
    window.calls.clear();
    box->click();
    for (int i = 0; i < 20; ++i)
        platform::pumpMessages();
    EXPECT_TRUE(window.calls.empty());
}

}  // namespace
}  // namespace kez
