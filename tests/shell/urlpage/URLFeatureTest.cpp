// The address features in Kez driven headless: the address history of a feature, a local file
// shown in the hosted browser with Back through the page's history and, at its start, back to
// the previous feature, and the partner feature finding its document on the data locations or
// asking for a disc.

#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "data/ConnectionManager.h"
#include "data/DataFolders.h"
#include "data/DataHost.h"
#include "data/FindDlg.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/XmlPnlNodeInfo.h"
#include "estimates/partslabor/PnlCtrl.h"
#include "platform/browser/Fetcher.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Shell.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/HelpTopics.h"
#include "settings/ProfileFunctions.h"
#include "shell/app/KezApp.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/frame/MainFrame.h"
#include "shell/online/OnlineFeature.h"
#include "shell/ownfeatures/AllyFeature.h"
#include "shell/ownfeatures/Features.h"
#include "shell/services/ShellServices.h"
#include "shell/urlpage/HtmlURLDlg.h"
#include "shell/urlpage/HtmlURLPage.h"
#include "shell/urlpage/URLFeature.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleVehicles.h"

namespace kez {
namespace {

// The history operations written as steps: "+X" pushes X, "<" goes back, "0" clears.
struct HistoryCase {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> history;
    std::vector<std::string> backAnswers;
    bool atStart;
};

TEST(URLSourceHistory, OperationsKeepTheHistoryAndAnswer)
{
    const std::vector<HistoryCase> cases = {
        {"a push differing only in case repeats the newest", {"+a.htm", "+A.HTM"}, {"a.htm"}, {}, true},
        {"an address met further back is pushed again", {"+a", "+b", "+a"}, {"a", "b", "a"}, {}, false},
        {"back drops the newest and answers the one before", {"+a", "+b", "+c", "<"}, {"a", "b"}, {"b"}, false},
        {"back with one address keeps and answers it", {"+a", "<", "<"}, {"a"}, {"a", "a"}, true},
        {"back on an empty history answers nothing", {"<"}, {}, {""}, false},
        {"after back the new newest is what a push compares with", {"+a", "+b", "<", "+A", "+b"}, {"a", "b"}, {"a"}, false},
        {"clear empties the history", {"+a", "+b", "0", "+c"}, {"c"}, {}, true},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHTMLFeature feature;
        std::vector<std::string> answers;
        for (const std::string& step : c.steps) {
            if (step == "<")
                answers.push_back(feature.back());
            else if (step == "0")
                feature.clearHistory();
            else
                feature.pushUrl(step.substr(1));
        }
        EXPECT_EQ(feature.history(), c.history);
        EXPECT_EQ(answers, c.backAnswers);
        EXPECT_EQ(feature.isAtStart(), c.atStart);
    }
}

TEST(URLSourceHistory, LocalFeatureShowsItsFileWhateverAddressWasSet)
{
    LocalHTMLFeature feature;
    EXPECT_EQ(feature.url(), "about:blank");
    feature.setFileName("C:\\pages\\start.htm");
    feature.setUrl("file:///C:/pages/other.htm");
    EXPECT_EQ(feature.url(), "C:\\pages\\start.htm");
    EXPECT_EQ(feature.homeUrl(), "C:\\pages\\start.htm");
}

// A feature of the main list that shows nothing and always activates: the feature the address
// features come from.
class PlainFeature : public Feature {
public:
    PlainFeature() : Feature(kDescriptionsFeature, 340) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
};

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

constexpr COLORREF kBlockColour = RGB(0xC0, 0x20, 0x20);

using platform::com::Bstr;
using platform::com::ComPtr;

// The hosted browser's window and its document, read through the control's interfaces.
HWND browserWindowOf(HtmlControl& control)
{
    LONG_PTR hwnd = 0;
    if (control.webBrowser())
        control.webBrowser()->get_HWND(&hwnd);
    return reinterpret_cast<HWND>(hwnd);
}

std::string locationOf(HtmlControl& control)
{
    Bstr url;
    if (!control.webBrowser() || FAILED(control.webBrowser()->get_LocationURL(url.out())))
        return {};
    return url.utf8();
}

bool isBusy(HtmlControl& control)
{
    VARIANT_BOOL busy = VARIANT_FALSE;
    return control.webBrowser() && SUCCEEDED(control.webBrowser()->get_Busy(&busy)) && busy != VARIANT_FALSE;
}

ComPtr<IHTMLDocument2> documentOf(HtmlControl& control)
{
    ComPtr<IHTMLDocument2> document;
    control.getDocument(document);
    return document;
}

std::string titleOf(HtmlControl& control)
{
    Bstr title;
    auto document = documentOf(control);
    if (!document || FAILED(document->get_title(title.out())))
        return {};
    return title.utf8();
}

ComPtr<IHTMLElement> elementOf(HtmlControl& control, const std::string& id)
{
    ComPtr<IHTMLElement> element;
    if (auto document = documentOf(control).as<IHTMLDocument3>())
        document->getElementById(Bstr::fromUtf8(id), element.out());
    return element;
}

// The page's elements of a tag.
std::vector<ComPtr<IHTMLElement>> elementsOf(HtmlControl& control, const char* tag)
{
    std::vector<ComPtr<IHTMLElement>> elements;
    ComPtr<IHTMLElementCollection> found;
    auto document = documentOf(control).as<IHTMLDocument3>();
    LONG count = 0;
    if (!document || FAILED(document->getElementsByTagName(Bstr::fromUtf8(tag), found.out())) || !found ||
        FAILED(found->get_length(&count)))
        return elements;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        found->item(platform::com::Variant(i), platform::com::Variant(), item.out());
        elements.push_back(item.as<IHTMLElement>());
    }
    return elements;
}

std::string valueOf(HtmlControl& control, const std::string& id)
{
    Bstr value;
    auto input = elementOf(control, id).as<IHTMLInputElement>();
    if (!input || FAILED(input->get_value(value.out())))
        return "(none)";
    return value.utf8();
}

bool isChecked(HtmlControl& control, const std::string& id)
{
    VARIANT_BOOL checked = VARIANT_FALSE;
    auto input = elementOf(control, id).as<IHTMLInputElement>();
    return input && SUCCEEDED(input->get_checked(&checked)) && checked != VARIANT_FALSE;
}

// Whether the element of that id has the keyboard focus in its page.
bool hasFocus(HtmlControl& control, const std::string& id)
{
    ComPtr<IHTMLElement> active;
    auto document = documentOf(control);
    return document && SUCCEEDED(document->get_activeElement(active.out())) && active &&
           platform::com::sameObject(active.get(), elementOf(control, id).get());
}

// Clicks an element of the page shown by the control, as a user would.
void clickElement(HtmlControl& control, IHTMLElement* element)
{
    ASSERT_NE(element, nullptr);
    RECT box = elementOffsetRect(element);
    ASSERT_LT(box.left, box.right);
    platform::Robot::clickAt(browserWindowOf(control), {box.left + 3, box.top + 3});
    platform::Robot::pump();
}

void clickElement(HtmlControl& control, const std::string& id)
{
    SCOPED_TRACE(id);
    clickElement(control, elementOf(control, id).get());
}

std::string pageWithBlock(const char* title, const char* link)
{
    return std::string("<html><head><title>") + title +
           "</title></head><body style=\"margin:0\"><div style=\"background:#c02020;"
           "width:200px;height:100px\"></div><a href=\"" + link + "\">next</a></body></html>";
}

class URLFeatureTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        connectionManager().clearDevices();
        registerFeatureServices();
        registerOnlineFeature();
        platform::browser::com::registerWebBrowserControl();
        ShellServices& services = shellServices();
        services.createFeatures = [](FeatureList& list) {
            list.push_back(std::make_unique<HomeFeature>());
            list.push_back(std::make_unique<PlainFeature>());
            list.push_back(makeRegisteredFeature(kOnlineFeature));
        };
        services.createSideFeatures = [](FeatureList& list) {
            createSideFeatures(list);
            list.push_back(std::make_unique<LocalHTMLFeature>());
        };
        app_ = std::make_unique<TestApp>();
        std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
        std::filesystem::create_directories(std::filesystem::path(vehicles).parent_path());
        sample::sampleVehicleFile().write(vehicles);
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
        app_->features().showFeature(kDescriptionsFeature);
    }

    void TearDown() override
    {
        test::stopKezApp(app_);
        setDiscDialogWindow(nullptr);
        connectionManager().clearDevices();
        shellServices() = ShellServices{};
        PageFactory::instance().unregisterPage(kHomePageType);
        PageFactory::instance().unregisterPage(kLocalHtmlPageType);
        PageFactory::instance().unregisterPage(kOnlinePageType);
        clearRegisteredFeatures();
        test::GuiTest::TearDown();
    }

    template <class T>
    T& feature(int type)
    {
        auto* found = dynamic_cast<T*>(app_->features().featureOfType(type));
        if (!found)
            throw std::runtime_error("no feature of type " + std::to_string(type));
        return *found;
    }
    void command(UINT id)
    {
        app_->mainFrame()->SendMessage(WM_COMMAND, id);
        platform::Robot::pump();
    }
    int currentType() const
    {
        Feature* feature = app_->features().currentFeature();
        return feature ? feature->type() : 0;
    }
    HtmlURLWnd* window(URLFeature& f) { return f.page() ? f.page()->window() : nullptr; }

    // Pumps until the page's window completed its document.
    void waitForDocument(URLFeature& f, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        HtmlURLWnd* w = window(f);
        ASSERT_NE(w, nullptr);
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!w->isComplete() && std::chrono::steady_clock::now() < deadline) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(w->isComplete());
        platform::pumpMessages();
    }
    std::string shownUrl(URLFeature& f)
    {
        HtmlURLWnd* w = window(f);
        return w ? locationOf(*w) : "";
    }
    COLORREF browserPixel(URLFeature& f, int x, int y)
    {
        return test::clientPixel(browserWindowOf(*window(f)), x, y);
    }
    // The file URL the browser reports for a file of the test folder.
    std::string fileUrl(const char* name) { return "file://" + dir_.file(name); }

    test::TempDir dir_;
    std::unique_ptr<TestApp> app_;
};

TEST_F(URLFeatureTest, ActivationShowsTheFileInTheHostedBrowserAndSetsTheCommands)
{
    dir_.write("first.htm", pageWithBlock("First", "second.htm"));
    auto& local = feature<LocalHTMLFeature>(kLocalHtmlFeature);
    local.setFileName(dir_.file("first.htm"));
    app_->features().showFeature(kLocalHtmlFeature);
    ASSERT_EQ(currentType(), kLocalHtmlFeature);

    CMainFrame* frame = app_->mainFrame();
    for (auto [id, enabled] : {std::pair{363u, true}, {353u, false}, {362u, false}, {369u, true}, {370u, true}})
        EXPECT_EQ(frame->isCommandEnabled(id), enabled) << id;
    ASSERT_NE(local.page(), nullptr);
    EXPECT_EQ(local.page()->type(), kLocalHtmlPageType);
    EXPECT_EQ(local.page()->source(), &local);
    EXPECT_EQ(local.page()->helpId(), 2000);
    EXPECT_EQ(app_->panes().activeView()->page(), local.page());

    waitForDocument(local);
    EXPECT_EQ(shownUrl(local), fileUrl("first.htm"));
    EXPECT_EQ(local.history(), std::vector<std::string>{fileUrl("first.htm")});
    EXPECT_EQ(browserPixel(local, 20, 20), kBlockColour);
    EXPECT_EQ(browserPixel(local, 300, 20), RGB(255, 255, 255));

    // The window fills the view.
    RECT view{}, shown{};
    ::GetClientRect(app_->panes().activeView()->m_hWnd, &view);
    ::GetClientRect(window(local)->m_hWnd, &shown);
    EXPECT_EQ(shown.right, view.right);
    EXPECT_EQ(shown.bottom, view.bottom);
    // The view takes the window as its content and scroll size, again at every resize.
    GuiView* pane = app_->panes().activeView();
    const auto fitsTheView = [&](const char* when) {
        SCOPED_TRACE(when);
        RECT client{};
        ::GetClientRect(pane->m_hWnd, &client);
        ::GetClientRect(window(local)->m_hWnd, &shown);
        EXPECT_EQ(shown.right, client.right);
        EXPECT_EQ(shown.bottom, client.bottom);
        EXPECT_EQ(pane->GetTotalSize(), CSize(client.right, client.bottom));
        ASSERT_NE(pane->contentRect(), nullptr);
        EXPECT_EQ(pane->contentRect()->right, client.right);
        EXPECT_EQ(pane->contentRect()->bottom, client.bottom);
    };
    fitsTheView("shown");
    CRect placed;
    pane->GetWindowRect(&placed);
    pane->GetParent()->ScreenToClient(&placed);
    pane->MoveWindow(placed.left, placed.top, placed.Width() - 60, placed.Height() - 40, TRUE);
    fitsTheView("resized");

    app_->features().showFeature(kHomeFeature);
    EXPECT_EQ(local.page(), nullptr);
    EXPECT_FALSE(frame->isCommandEnabled(369));
    EXPECT_FALSE(frame->isCommandEnabled(370));
}

TEST_F(URLFeatureTest, LinksOfALocalPageGoToTheDesktopAndBackWalksThePageHistory)
{
    dir_.write("first.htm", pageWithBlock("First", "second.htm"));
    dir_.write("second.htm", "<html><body style=\"background:#2040c0\">second</body></html>");
    auto& local = feature<LocalHTMLFeature>(kLocalHtmlFeature);
    local.setFileName(dir_.file("first.htm"));
    app_->features().showFeature(kLocalHtmlFeature);
    waitForDocument(local);

    // The link of the page, followed with the mouse, hands the document to the desktop; the
    // page keeps its own file.
    platform::Desktop::clearRequests();
    auto links = elementsOf(*window(local), "a");
    ASSERT_EQ(links.size(), 1u);
    clickElement(*window(local), links[0].get());
    waitForDocument(local);
    ASSERT_EQ(platform::Desktop::requests().size(), 1u);
    EXPECT_EQ(platform::Desktop::requests()[0].kind, "open");
    EXPECT_EQ(platform::Desktop::requests()[0].file, dir_.file("second.htm"));
    EXPECT_EQ(shownUrl(local), fileUrl("first.htm"));
    EXPECT_EQ(local.history(), std::vector<std::string>{fileUrl("first.htm")});
    EXPECT_EQ(browserPixel(local, 20, 50), kBlockColour);

    // With an address after the start, Back goes to the one before in the window.
    local.pushUrl(fileUrl("first.htm") + "#end");
    command(kUpCommand);
    waitForDocument(local);
    EXPECT_EQ(currentType(), kLocalHtmlFeature);
    EXPECT_EQ(shownUrl(local), fileUrl("first.htm"));
    EXPECT_EQ(local.history(), std::vector<std::string>{fileUrl("first.htm")});

    // At the start of the history the page leaves Back to the feature: the previous feature.
    command(kBackCommand);
    EXPECT_EQ(currentType(), kDescriptionsFeature);
    EXPECT_EQ(app_->features().featureHistory(), std::deque<int>{kDescriptionsFeature});
}

TEST_F(URLFeatureTest, ProgramLinksReachTheMainWindowAndOutsideAddressesTheDesktopOrNobody)
{
    dir_.write("start.htm", pageWithBlock("Start", "br:conversion_calculator"));
    std::vector<std::string> calculators;
    shellServices().openConversionCalculator = [&](CWnd&, const std::string& page) {
        calculators.push_back(page);
    };
    ASSERT_TRUE(platform::Registry::writeString(
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer", "Version", "6.0"));
    auto& local = feature<LocalHTMLFeature>(kLocalHtmlFeature);
    local.setFileName(dir_.file("start.htm"));
    app_->features().showFeature(kLocalHtmlFeature);
    waitForDocument(local);

    struct Case {
        const char* url;
        std::vector<std::string> desktop;  // kind and address of the hand-off, if any
        size_t boxes;
        size_t calculators;
    };
    const std::vector<Case> cases = {
        {"BR:Conversion_Calculator", {}, 0, 1},
        {"br:unknown_link", {}, 0, 0},
        {"br:popup", {}, 0, 0},
        {"https://partner.example/parts?a=1&b=2", {"url", "https://partner.example/parts?a=1&b=2"}, 0, 0},
        {"javascript:alert(1)", {}, 1, 0},
        {"\\\\server\\share\\setup.htm", {}, 1, 0},
        {"file:///nowhere/missing.pdf", {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        platform::Desktop::clearRequests();
        platform::MessageBoxes::clearLog();
        calculators.clear();
        window(local)->navigate(c.url);
        waitForDocument(local);
        std::vector<std::string> desktop;
        for (const auto& request : platform::Desktop::requests())
            desktop = {request.kind, request.file};
        EXPECT_EQ(desktop, c.desktop);
        ASSERT_EQ(platform::MessageBoxes::log().size(), c.boxes);
        for (const auto& box : platform::MessageBoxes::log())
            EXPECT_TRUE(box.text.starts_with("This address cannot be opened:\n"));
        EXPECT_EQ(calculators.size(), c.calculators);
        EXPECT_EQ(shownUrl(local), fileUrl("start.htm"));
    }
}

TEST_F(URLFeatureTest, PrintingPrintsThePageWithItsTitleAndTheProgramsFooter)
{
    dir_.write("parts.htm", pageWithBlock("Parts &amp; Labor &p", "next.htm"));
    ASSERT_TRUE(test::useDefaultPdfPrinter("URL PDF", dir_.file("spool")));
    auto& local = feature<LocalHTMLFeature>(kLocalHtmlFeature);
    local.setFileName(dir_.file("parts.htm"));
    app_->features().showFeature(kLocalHtmlFeature);
    waitForDocument(local);

    // The print command of the main window reaches the page's print operation.
    local.page()->print(nullptr, "");
    auto files = test::filesIn(dir_.file("spool"));
    platform::Printers::remove("URL PDF");
    ASSERT_EQ(files.size(), 1u);
    std::string text = test::run("pdftotext -layout " + test::shellQuoted(dir_.file("spool/" + files[0])) + " -");
    // The page's ampersands print as they stand, not as header codes.
    EXPECT_NE(text.find("Parts & Labor &p"), std::string::npos) << text;
    EXPECT_NE(text.find("Brimolt " + app_->version()), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
}

TEST_F(URLFeatureTest, TheDebugViewShowsTheAddressAndThePagesHtml)
{
    dir_.write("first.htm", pageWithBlock("First", "second.htm"));
    auto& local = feature<LocalHTMLFeature>(kLocalHtmlFeature);
    local.setFileName(dir_.file("first.htm"));
    app_->features().showFeature(kLocalHtmlFeature);
    waitForDocument(local);
    const std::string text = local.page()->debugText();
    EXPECT_TRUE(text.starts_with(dir_.file("first.htm") + "\n\n\n<html>")) << text;
    EXPECT_NE(text.find("<title>First</title>"), std::string::npos) << text;

    std::string caption;
    platform::Robot::onModal([&](HWND dialog) {
        char buffer[100]{};
        GetWindowTextA(dialog, buffer, sizeof buffer);
        caption = buffer;
        platform::Robot::click(dialog, IDOK);
    });
    command(kDebugDumpCommand);
    platform::Robot::onModal({});
    EXPECT_EQ(caption, "Debug Article");
}

TEST_F(URLFeatureTest, RefreshLoadsTheFileAgain)
{
    dir_.write("first.htm", pageWithBlock("First", "second.htm"));
    auto& local = feature<LocalHTMLFeature>(kLocalHtmlFeature);
    local.setFileName(dir_.file("first.htm"));
    app_->features().showFeature(kLocalHtmlFeature);
    waitForDocument(local);
    dir_.write("first.htm", "<html><body style=\"background:#2040c0\">changed</body></html>");
    command(kBrowserRefreshCommand);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (isBusy(*window(local)) && std::chrono::steady_clock::now() < deadline) {
        platform::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    platform::pumpMessages();
    EXPECT_EQ(browserPixel(local, 300, 200), RGB(0x20, 0x40, 0xC0));
    EXPECT_EQ(local.history(), std::vector<std::string>{fileUrl("first.htm")});
}

// Back before the first document arrived finds no address in the page's history to go to.
TEST_F(URLFeatureTest, BackBeforeTheFirstDocumentReturnsToThePreviousFeature)
{
    dir_.write("first.htm", pageWithBlock("First", "second.htm"));
    auto& local = feature<LocalHTMLFeature>(kLocalHtmlFeature);
    local.setFileName(dir_.file("first.htm"));
    app_->features().showFeature(kLocalHtmlFeature);
    ASSERT_TRUE(local.history().empty());
    command(kBackCommand);
    EXPECT_EQ(currentType(), kDescriptionsFeature);
}

// Data locations in the test folder: each a folder, cached or not, with the partner document in
// the folder itself and/or in its "data" folder.
struct Location {
    const char* folder;
    bool cached;
    bool atRoot;
    bool inData;
};

struct FindCase {
    const char* name;
    std::vector<Location> locations;
    std::string found;  // relative to the test folder; empty: none
};

TEST_F(URLFeatureTest, PartnerDocumentIsFoundOnTheFirstLocationThatIsNoCachedCopy)
{
    const std::vector<FindCase> cases = {
        {"in the location's folder before its data folder", {{"disc", false, true, true}}, "disc/alliance.htm"},
        {"in the data folder", {{"disc", false, false, true}}, "disc/data/alliance.htm"},
        {"a cached copy is passed over", {{"copy", true, true, false}, {"disc", false, false, true}}, "disc/data/alliance.htm"},
        {"the first location that holds it", {{"one", false, false, false}, {"two", false, true, false}, {"three", false, true, false}}, "two/alliance.htm"},
        {"only a cached copy holds it", {{"copy", true, true, true}}, ""},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir locations;
        connectionManager().clearDevices();
        for (const Location& l : c.locations) {
            std::filesystem::create_directories(locations.file(std::string(l.folder) + "/data"));
            if (l.atRoot)
                locations.write(std::string(l.folder) + "/alliance.htm", "<p>root</p>");
            if (l.inData)
                locations.write(std::string(l.folder) + "/data/alliance.htm", "<p>data</p>");
            connectionManager().addDevice(locations.file(l.folder), l.cached);
        }
        std::string found = AllyFeature::findDocument();
        if (c.found.empty()) {
            EXPECT_EQ(found, "");
            continue;
        }
        std::optional<std::string> host = platform::hostPath(found);
        ASSERT_TRUE(host) << found;
        EXPECT_TRUE(std::filesystem::equivalent(*host, locations.file(c.found))) << found;
    }
}

TEST_F(URLFeatureTest, PartnerCommandShowsTheDocumentFoundAfterTheDiscDialog)
{
    test::TempDir disc;
    connectionManager().addDevice(disc.path(), false);
    std::vector<std::string> prompts;
    // The first answer brings the disc; a second question would mean it was not looked at.
    setDiscDialogWindow([&](FindDlg& dialog) {
        prompts.push_back(dialog.prompt());
        disc.write("alliance.htm", pageWithBlock("Partners", "x.htm"));
        return dialog.onCommand(prompts.size() == 1 ? int(FindDlg::DiscPresent) : IDCANCEL);
    });
    EXPECT_EQ(app_->allyPageShown(), 0);
    command(347);
    EXPECT_EQ(prompts, std::vector<std::string>{"any vehicle supported by BRIMOLT"});
    // Showing the partner document counts as having seen the partner page.
    EXPECT_EQ(app_->allyPageShown(), 1);
    ASSERT_EQ(currentType(), kPartnerFeature);
    auto& ally = feature<AllyFeature>(kPartnerFeature);
    ASSERT_NE(ally.page(), nullptr);
    EXPECT_EQ(ally.page()->helpId(), 2019);
    waitForDocument(ally);
    EXPECT_EQ(shownUrl(ally), "file://" + disc.file("alliance.htm"));
    EXPECT_EQ(browserPixel(ally, 20, 20), kBlockColour);

    // Each activation looks again: with the document gone, the dialog is cancelled and the
    // previous feature comes back.
    app_->features().showFeature(kDescriptionsFeature);
    std::filesystem::remove(disc.file("alliance.htm"));
    setDiscDialogWindow([&](FindDlg& dialog) {
        prompts.push_back(dialog.prompt());
        return dialog.onCommand(IDCANCEL);
    });
    command(347);
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_EQ(feature<AllyFeature>(kPartnerFeature).activate(), FeatureEntry::Failed);
    EXPECT_EQ(currentType(), kDescriptionsFeature);
}


// The online feature's addresses for the vehicle and the settings: the start address, the test
// whether a shown address belongs to the current vehicle, and what the page shows first.
TEST_F(URLFeatureTest, OnlineStartAddressesFollowTheVehicleAndTheSettings)
{
    struct Case {
        const char* name;
        std::int32_t car;
        std::int32_t online;
        int provider;
        const char* customUrl;
        std::string start;
    };
    const std::string first = "http://www.brimolt-online.example";
    const std::vector<Case> cases = {
        {"no vehicle: the base alone", 0, 0, 0, "", first},
        {"a car without an online id", 1234, 0, 0, "", first + "/brimolt/kez~C1234~OD~N"},
        {"an online id goes first, the car after ~M", 1234, 56, 0, "", first + "/brimolt/kez~C56~M1234~OD~N"},
        {"the second provider", 1234, 0, 1, "", "http://alt.brimolt-online.example/brimolt/kezalt~C1234~OD~N"},
        {"the fleet provider", 1234, 0, 2, "", "http://fleet.brimolt-online.example/brimolt/fleet~C1234~OD~N"},
        {"a custom address replaces the host", 1234, 0, 1, "http://127.0.0.1:8931",
         "http://127.0.0.1:8931/brimolt/kezalt~C1234~OD~N"},
    };
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProfileInt("Online", "Provider", c.provider);
        writeProfileString("Online", "URL", c.customUrl);
        app_->setCurrentCar(c.car, nullptr);
        app_->setOnlineCarId(c.online);
        EXPECT_EQ(online.homeUrl(), c.start);
    }
}

TEST_F(URLFeatureTest, AnOnlineAddressBelongsToTheVehicleByItsMIdOnceTheServiceGaveAnOnlineId)
{
    struct Case {
        const char* url;
        std::int32_t car;
        std::int32_t online;
        bool current;
    };
    const std::vector<Case> cases = {
        {"", 1234, 0, false},
        {"http://s/brimolt/kez~C1234~OD~N", 1234, 0, true},
        {"http://s/brimolt/kez~c1234~od~n", 1234, 0, true},
        {"http://s/brimolt/kez~C1234~OD~N", 1234, 56, false},
        {"http://s/brimolt/kez~C56~M1234~OD~N", 1234, 56, true},
        {"http://s/brimolt/kez~C56~M1234~OD~N", 1234, 0, false},
        {"http://s/brimolt/kez~C1235~OD~N", 1234, 0, false},
        {"http://s/parts.htm", 1234, 0, false},
        {"http://s/brimolt/kez~C8000~OD~N", 0, 0, true},
        {"http://s/brimolt/kez~C99999999999~OD~N", 1234, 0, false},
    };
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " car " + std::to_string(c.car));
        app_->setCurrentCar(c.car, nullptr);
        app_->setOnlineCarId(c.online);
        EXPECT_EQ(online.isCurrentVehicleUrl(c.url), c.current);
        online.setUrl(c.url);
        EXPECT_EQ(online.url(), c.current ? std::string(c.url) : online.homeUrl());
    }
}

TEST_F(URLFeatureTest, TheOnlinePageShowsTheStartAddressWithTheCookiesSetAndHandsOutsideSitesOn)
{
    writeProfileString("Online", "URL", "http://127.0.0.1:1/svc");
    writeProfileInt("Estimate Setup", "Print Part Numbers", 1);
    writeProfileInt("Estimate Setup", "Show Time Mode", 2);
    app_->setCurrentCar(1234, nullptr);
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    command(ID_FEATURE_ONLINE);
    ASSERT_EQ(currentType(), kOnlineFeature);
    ASSERT_NE(online.page(), nullptr);
    EXPECT_EQ(online.page()->type(), kOnlinePageType);
    EXPECT_TRUE(online.page()->keepsHttpLinksInside());
    EXPECT_EQ(online.page()->helpId(), IDH_ONLINE_PAGE);
    EXPECT_EQ(platform::browser::cookiesFor("http://127.0.0.1:1/svc/brimolt/x"),
              "KezPartNumbers=Print; KezTimeMode=Both");

    // Addresses of the service stay in the window; another site goes to the desktop.
    platform::Desktop::clearRequests();
    window(online)->navigate("http://127.0.0.1:1/svc/brimolt/parts.htm");
    window(online)->navigate("http://partner.example/");
    platform::Robot::pump();
    ASSERT_EQ(platform::Desktop::requests().size(), 1u);
    EXPECT_EQ(platform::Desktop::requests()[0].file, "http://partner.example/");

    // Back at the start of the page's history goes home, not to the previous feature.
    online.clearHistory();
    online.pushUrl(online.homeUrl());
    command(kBackCommand);
    EXPECT_EQ(currentType(), kHomeFeature);
}

TEST_F(URLFeatureTest, OnlineSetupStoresTheChosenProvider)
{
    writeProfileString("Online", "UseAlternate", "1");
    std::vector<std::string> captions;
    std::string title;
    bool fleetShown = false;
    int checked = -1;
    platform::Robot::onModal([&](HWND dialog) {
        char text[200]{};
        GetWindowTextA(dialog, text, sizeof text);
        title = text;
        for (int id : {5980, 5981, 5982}) {
            GetDlgItemTextA(dialog, id, text, sizeof text);
            captions.push_back(text);
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                checked = id;
        }
        fleetShown = IsWindowVisible(GetDlgItem(dialog, 5982)) != FALSE;
        platform::Robot::click(dialog, 5982);
        platform::Robot::click(dialog, IDOK);
    });
    command(5996);
    platform::Robot::onModal({});
    EXPECT_EQ(title, "Online Setup");
    EXPECT_EQ(captions, (std::vector<std::string>{"&Brimolt Online", "Brimolt Online (&alternate server)",
                                                  "Brimolt &Fleet Online"}));
    // The old flag chose the second provider; the fleet provider is offered and chosen.
    EXPECT_EQ(checked, 5981);
    EXPECT_TRUE(fleetShown);
    EXPECT_EQ(getProfileInt("Online", "Provider", -1), 2);
    EXPECT_EQ(getProfileKeys("Online"), (std::vector<std::string>{"UseAlternate", "Provider"}));
    EXPECT_EQ(feature<OnlineFeature>(kOnlineFeature).homeUrl(), "http://fleet.brimolt-online.example");
}

TEST_F(URLFeatureTest, InternetProviderOptionIsBitFourOfItsSetting)
{
    struct Case {
        int stored;
        bool shownTicked;
        bool tick;
        int written;
    };
    const std::vector<Case> cases = {
        {0, false, true, 4}, {5, true, true, 4}, {7, true, false, 0}, {3, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeProfileInt("Options", "ISPprovider", c.stored);
        bool shown = false;
        platform::Robot::onModal([&](HWND dialog) {
            shown = IsDlgButtonChecked(dialog, 1232) == BST_CHECKED;
            platform::Robot::setCheck(dialog, 1232, c.tick);
            platform::Robot::click(dialog, IDOK);
        });
        command(40001);
        platform::Robot::onModal({});
        EXPECT_EQ(shown, c.shownTicked);
        EXPECT_EQ(getProfileInt("Options", "ISPprovider", -1), c.written);
    }
}

// The online service's stand-in (kezonline) on a free port, for the length of a test.
class OnlineService {
public:
    OnlineService()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            const std::string program = std::string(KEZ_BIN) + "/kezonline";
            ::execlp("python3", "python3", program.c_str(), "--port", "0", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        base_ = line;
    }
    ~OnlineService()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& base() const { return base_; }

private:
    pid_t pid_ = -1;
    std::string base_;
};

TEST_F(URLFeatureTest, TheOnlinePageOfAVehicleComesFromTheServiceWithTheCookiesAndKeepsItsLinksInside)
{
    OnlineService service;
    ASSERT_TRUE(service.base().starts_with("http://127.0.0.1:")) << service.base();
    writeProfileString("Online", "URL", service.base());
    app_->setCurrentCar(1068, nullptr);
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    command(ID_FEATURE_ONLINE);
    waitForDocument(online);
    const std::string start = service.base() + "/brimolt/kez~C1068~OD~N";
    EXPECT_EQ(shownUrl(online), start);
    EXPECT_EQ(online.history(), std::vector<std::string>{start});
    EXPECT_EQ(titleOf(*window(online)), "Brimolt Online - car 1068");
    auto cookies = elementOf(*window(online), "cookies");
    ASSERT_NE(cookies, nullptr);
    Bstr cookiesText;
    cookies->get_innerText(cookiesText.out());
    EXPECT_EQ(cookiesText.utf8(), "Your settings: KezPartNumbers=Print; KezTimeMode=Standard");
    std::filesystem::create_directories(std::string(KEZ_BIN) + "/../screenshots");
    EXPECT_TRUE(platform::Robot::screenshot(app_->mainFrame()->m_hWnd,
                                            std::string(KEZ_BIN) + "/../screenshots/online-page.png"));

    // A page of the service opens in the window and enters the history; Back returns.
    window(online)->navigate(service.base() + "/brimolt/frames.htm");
    waitForDocument(online);
    EXPECT_EQ(shownUrl(online), service.base() + "/brimolt/frames.htm");
    EXPECT_EQ(online.history().size(), 2u);
    command(kUpCommand);
    waitForDocument(online);
    EXPECT_EQ(shownUrl(online), start);

    // The same vehicle again keeps the page; another vehicle starts at its own address.
    command(kSameVehicleCommand);
    waitForDocument(online);
    EXPECT_EQ(shownUrl(online), start);
    app_->setCurrentCar(1069, nullptr);
    waitForDocument(online);
    EXPECT_EQ(shownUrl(online), service.base() + "/brimolt/kez~C1069~OD~N");
    EXPECT_EQ(online.history().size(), 1u);
}

TEST_F(URLFeatureTest, TickedItemsOfTheOnlinePageBecomeEstimateLinesWithTheirQuantities)
{
    OnlineService service;
    writeProfileString("Online", "URL", service.base());
    app_->setCurrentCar(1068, nullptr);
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    command(ID_FEATURE_ONLINE);
    waitForDocument(online);
    HtmlURLWnd& w = *window(online);
    auto line = [](std::int32_t id) -> std::string {
        Estimate* estimate = currentEstimate().estimate(false);
        EstimateNode* node = estimate ? estimate->findNodeBySource(id) : nullptr;
        return node ? node->quantityText() : "none";
    };
    auto field = [&](const char* id) { return valueOf(w, id); };

    // Ticking adds the line with quantity 1 and shows the field, focused.
    clickElement(w, "c101");
    clickElement(w, "c201");
    EXPECT_EQ(line(101), "1");
    EXPECT_EQ(line(201), "1");
    EXPECT_EQ(field("t201"), "1");
    EXPECT_TRUE(hasFocus(w, "t201"));
    std::filesystem::create_directories(std::string(KEZ_BIN) + "/../screenshots");
    EXPECT_TRUE(platform::Robot::screenshot(app_->mainFrame()->m_hWnd,
                                            std::string(KEZ_BIN) + "/../screenshots/online-items.png"));

    // Typing sets valid quantities above 0 only; a wrong value waits for the check.
    struct Step {
        const char* keys;
        std::string quantity;
    };
    for (const Step& step : {Step{"\b2", "2"}, Step{"\b", "2"}, Step{"x", "2"}, Step{"\b\b3.5", "3.5"}}) {
        SCOPED_TRACE(step.keys);
        platform::Robot::type(step.keys);
        platform::Robot::pump();
        EXPECT_EQ(line(201), step.quantity);
    }

    // 100000 and Tab to another item: the message, the focus back, links refused until mended.
    platform::MessageBoxes::clearLog();
    platform::Robot::answerMessageBoxes({IDOK});
    clickElement(w, "t201");
    platform::Robot::key(VK_END);
    platform::Robot::type("\b\b\b\b\b\b100000");
    platform::Robot::key(VK_TAB);
    platform::Robot::pump();
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_TRUE(hasFocus(w, "t201"));
    // The line kept the last valid value typed on the way.
    EXPECT_EQ(line(201), "10000");
    EXPECT_FALSE(online.page()->canLeave());
    platform::Robot::answerMessageBoxes({IDOK});
    w.navigate(service.base() + "/brimolt/frames.htm");
    platform::Robot::pump();
    EXPECT_EQ(shownUrl(online), service.base() + "/brimolt/kez~C1068~OD~N");

    // A checked 0 removes the line and clears the tick; unticking removes the other.
    platform::Robot::key(VK_END);
    platform::Robot::type("\b\b\b\b\b\b\b0");
    platform::Robot::key(VK_TAB);
    platform::Robot::pump();
    EXPECT_EQ(line(201), "none");
    EXPECT_FALSE(isChecked(w, "c201"));
    EXPECT_TRUE(online.page()->canLeave());
    clickElement(w, "c101");
    EXPECT_EQ(line(101), "none");

    // The page loaded again ticks what the estimate holds half a second after its download (a
    // refresh completes no document; the old page's field is marked to see the new one arrive).
    clickElement(w, "c102");
    auto marked = elementOf(w, "t202").as<IHTMLInputElement>();
    ASSERT_NE(marked, nullptr);
    marked->put_value(Bstr::fromUtf8("old page"));
    command(kBrowserRefreshCommand);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (valueOf(w, "t202") != "0" && std::chrono::steady_clock::now() < deadline) {
        platform::pumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(valueOf(w, "t202"), "0");
    platform::Robot::stepClock(600);
    EXPECT_TRUE(isChecked(w, "c102"));
    EXPECT_FALSE(isChecked(w, "c101"));
    EXPECT_EQ(field("t102"), "1");
    currentEstimate().discard();
}

// One thing a user does on a page of the online site, and what the estimate and the page hold
// after it.
struct ItemStep {
    const char* action;    // "click ID", "type TEXT", "key Tab", "key shift+Tab", "key End",
                           // "key Space", "read-only"
    const char* lines;     // the estimate's item lines, "ID=QUANTITY" in id order
    const char* ticked;    // the items whose boxes are ticked
    const char* messages;  // the help ids of the message boxes the step showed
};

struct ItemCase {
    const char* name;
    const char* page;  // the vehicle's page when empty, else a page of the site
    std::vector<ItemStep> steps;
};

TEST_F(URLFeatureTest, KeyUpAndBlurSequencesLeaveTheEstimateLinesOfEachStep)
{
    OnlineService service;
    writeProfileString("Online", "URL", service.base());
    setReadOnlyEstimateReport([] { showReadOnlyEstimateMessage(AfxGetMainWnd()); });
    app_->setCurrentCar(1068, nullptr);
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    command(ID_FEATURE_ONLINE);
    waitForDocument(online);
    HtmlURLWnd& w = *window(online);
    const int items[] = {101, 102, 201, 202};
    auto lines = [&] {
        std::string text;
        Estimate* estimate = currentEstimate().estimate(false);
        for (int id : items)
            if (EstimateNode* node = estimate ? estimate->findNodeBySource(id) : nullptr)
                text += (text.empty() ? "" : " ") + std::to_string(id) + "=" + node->quantityText();
        return text;
    };
    auto ticked = [&] {
        std::string text;
        for (int id : items)
            if (isChecked(w, "c" + std::to_string(id)))
                text += (text.empty() ? "" : " ") + std::to_string(id);
        return text;
    };
    auto messages = [] {
        std::string text;
        for (const auto& shown : platform::MessageBoxes::log())
            text += (text.empty() ? "" : " ") + std::to_string(shown.helpId);
        return text;
    };

    // (33010: the quantity is wrong; 4039: the estimate is read-only.)
    const std::vector<ItemCase> cases = {
        {"a quantity typed and Tab", "",
         {{"click c201", "201=1", "201", ""},
          {"type \b2", "201=2", "201", ""},
          {"key Tab", "201=2", "201", ""}}},
        {"100000 then Tab, mended", "",
         {{"click c201", "201=1", "201", ""},
          {"type \b100000", "201=10000", "201", ""},
          {"key Tab", "201=10000", "201", "33010"},
          {"type 5", "201=5", "201", ""},
          {"key Tab", "201=5", "201", ""}}},
        // The last item's field leads on to a link of the page, an element without an id.
        {"100000 then Tab to a link, mended", "",
         {{"click c202", "202=1", "202", ""},
          {"type \b100000", "202=10000", "202", ""},
          {"key Tab", "202=10000", "202", "33010"},
          {"type 5", "202=5", "202", ""},
          {"key Tab", "202=5", "202", ""}}},
        {"typing empty, 0 or text leaves the line until it is checked", "",
         {{"click c101", "101=1", "101", ""},
          {"type \b", "101=1", "101", ""},
          {"type 0", "101=1", "101", ""},
          {"type \bx", "101=1", "101", ""},
          {"key shift+Tab", "101=1", "101", ""},
          {"key Tab", "101=1", "101", ""},
          {"key Tab", "101=1", "101", "33010"},
          {"type 0", "101=1", "101", ""},
          {"key Tab", "", "", ""}}},
        {"two items, the first left empty", "",
         {{"click c101", "101=1", "101", ""},
          {"click c102", "101=1 102=1", "101 102", ""},
          {"type \b3", "101=1 102=3", "101 102", ""},
          {"click t101", "101=1 102=3", "101 102", ""},
          {"key End", "101=1 102=3", "101 102", ""},
          {"type \b", "101=1 102=3", "101 102", ""},
          {"click c202", "102=3 202=1", "102 202", ""},
          {"click c102", "202=1", "202", ""}}},
        {"ticked from the keyboard", "",
         {{"click c101", "101=1", "101", ""},
          {"key Tab", "101=1", "101", ""},
          {"key Space", "101=1 102=1", "101 102", ""},
          {"type 3", "101=1 102=3", "101 102", ""},
          {"key Tab", "101=1 102=3", "101 102", ""}}},
        {"a read-only estimate", "",
         {{"click c101", "101=1", "101", ""},
          {"read-only", "101=1", "101", ""},
          {"type \b3", "101=1", "101", "4039"},
          {"key Tab", "101=1", "101", "4039"},
          {"click c101", "101=1", "101", "4039"},
          {"click c102", "101=1", "101", "4039"}}},
        {"hostile ids", "/brimolt/hostile.htm",
         {{"click c99999999999", "", "", ""},
          {"click t99999999999", "", "", ""},
          {"type x", "", "", ""},
          {"key Tab", "", "", ""},
          {"click tx", "", "", ""},
          {"type 5", "", "", ""},
          {"key Tab", "", "", ""},
          {"click c4294967397", "", "", ""},
          {"click t4294967397", "", "", ""},
          {"type \b4", "", "", ""},
          {"key Tab", "", "", ""}}},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        currentEstimate().discard();
        w.navigate(service.base() + (*c.page ? c.page : "/brimolt/kez~C1068~OD~N"));
        waitForDocument(online);
        ASSERT_EQ(ticked(), "");
        for (const ItemStep& step : c.steps) {
            SCOPED_TRACE(step.action);
            platform::MessageBoxes::clearLog();
            const std::string action = step.action;
            const std::string argument = action.substr(action.find(' ') + 1);
            if (action.starts_with("click "))
                clickElement(w, argument);
            else if (action.starts_with("type "))
                platform::Robot::type(argument);
            else if (action == "key Tab")
                platform::Robot::key(VK_TAB);
            else if (action == "key shift+Tab")
                platform::Robot::key(VK_TAB, platform::Robot::kShift);
            else if (action == "key End")
                platform::Robot::key(VK_END);
            else if (action == "key Space")
                platform::Robot::key(VK_SPACE);
            else if (action == "read-only")
                currentEstimate().estimate(false)->info().setReadOnly(true);
            platform::Robot::pump();
            EXPECT_EQ(lines(), step.lines);
            EXPECT_EQ(ticked(), step.ticked);
            EXPECT_EQ(messages(), step.messages);
        }
        // Nothing is left to hold the page: the site's other pages open.
        EXPECT_TRUE(online.page()->canLeave());
    }
    setReadOnlyEstimateReport(nullptr);
    currentEstimate().discard();
}

TEST_F(URLFeatureTest, APageOf50000InputsIsHeardThroughOneSinkPerItemField)
{
    OnlineService service;
    writeProfileString("Online", "URL", service.base());
    app_->setCurrentCar(1068, nullptr);
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    command(ID_FEATURE_ONLINE);
    waitForDocument(online);
    HtmlURLWnd& w = *window(online);
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };

    // 500 items, each a box and a quantity field, among 49,000 boxes and fields whose ids name no
    // item ("cxK", "txK"): the window hears the items' fields alone.
    const auto start = Clock::now();
    w.navigate(service.base() + "/brimolt/items.htm?count=500&other=49000");
    waitForDocument(online, std::chrono::seconds(120));
    std::printf("50,000 inputs: loaded and heard in %lld ms\n", static_cast<long long>(since(start)));
    EXPECT_EQ(elementsOf(w, "input").size(), 50000u);
    EXPECT_EQ(w.checkSinkCount(), 500u);
    EXPECT_EQ(w.textSinkCount(), 500u);

    // A tick adds its line; the resync after a download hears the same fields, no more.
    auto tick = Clock::now();
    clickElement(w, "c1000");
    std::printf("50,000 inputs: a tick in %lld ms\n", static_cast<long long>(since(tick)));
    Estimate* estimate = currentEstimate().estimate(false);
    ASSERT_NE(estimate, nullptr);
    ASSERT_NE(estimate->findNodeBySource(1000), nullptr);
    EXPECT_EQ(valueOf(w, "t1000"), "1");
    auto resync = Clock::now();
    ::SendMessageA(w.m_hWnd, WM_TIMER, 1, 0);
    std::printf("50,000 inputs: a resync in %lld ms\n", static_cast<long long>(since(resync)));
    EXPECT_EQ(w.checkSinkCount(), 500u);
    EXPECT_EQ(w.textSinkCount(), 500u);
    EXPECT_TRUE(isChecked(w, "c1000"));
    EXPECT_FALSE(isChecked(w, "c1001"));
    currentEstimate().discard();
}

TEST_F(URLFeatureTest, HostileItemIdsAndItemsOfOtherSitesChangeNothing)
{
    OnlineService service;
    writeProfileString("Online", "URL", service.base());
    app_->setCurrentCar(1068, nullptr);
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    command(ID_FEATURE_ONLINE);
    waitForDocument(online);
    platform::MessageBoxes::clearLog();
    window(online)->navigate(service.base() + "/brimolt/hostile.htm");
    waitForDocument(online);
    for (const char* id : {"c99999999999", "cx"})
        clickElement(*window(online), id);
    EXPECT_EQ(currentEstimate().estimate(false), nullptr);
    EXPECT_TRUE(platform::MessageBoxes::log().empty());

    // A local page with the same items is not the online site's: ticking adds nothing.
    std::string page;
    {
        FILE* in = ::popen(("curl -s '" + service.base() + "/brimolt/kez~C1068~OD~N'").c_str(), "r");
        ASSERT_NE(in, nullptr);
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            page.append(buffer, n);
        ::pclose(in);
    }
    ASSERT_NE(page.find("c101"), std::string::npos);
    dir_.write("items.htm", page);
    auto& local = feature<LocalHTMLFeature>(kLocalHtmlFeature);
    local.setFileName(dir_.file("items.htm"));
    app_->features().showFeature(kLocalHtmlFeature);
    waitForDocument(local);
    clickElement(*window(local), "c101");
    EXPECT_EQ(currentEstimate().estimate(false), nullptr);
}

TEST_F(URLFeatureTest, PopupLinksShowPagesOfTheSiteBesideTheWindowAndSendItsLinksBack)
{
    OnlineService service;
    writeProfileString("Online", "URL", service.base());
    app_->setCurrentCar(1068, nullptr);
    auto& online = feature<OnlineFeature>(kOnlineFeature);
    command(ID_FEATURE_ONLINE);
    waitForDocument(online);
    HtmlURLWnd& w = *window(online);
    auto waitForPopup = [&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (w.popup() && !w.popup()->control().startNavigated() && std::chrono::steady_clock::now() < deadline) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        platform::pumpMessages();
    };
    const std::string start = service.base() + "/brimolt/kez~C1068~OD~N";

    // Addresses of other sites, and a popup link without a target, open no popup.
    platform::MessageBoxes::clearLog();
    for (const char* link : {"br:popup=http://evil.example/", "br:popup=file:///etc/passwd", "BR:POPUP"})
        w.navigate(link);
    platform::Robot::pump();
    EXPECT_EQ(w.popup(), nullptr);
    EXPECT_EQ(platform::MessageBoxes::log().size(), 2u);

    // The page's popup link, relative to the page, shows the diagram beside the window.
    w.navigate("BR:POPUP=/brimolt/diagram.htm");
    waitForPopup();
    ASSERT_NE(w.popup(), nullptr);
    EXPECT_TRUE(IsWindowVisible(w.popup()->m_hWnd));
    EXPECT_EQ(locationOf(w.popup()->control()), service.base() + "/brimolt/diagram.htm");
    char title[100]{};
    GetWindowTextA(w.popup()->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Brake diagram");
    // Without a placement of its own the popup has its window's size.
    RECT opener{}, shown{};
    ::GetWindowRect(w.m_hWnd, &opener);
    ::GetWindowRect(w.popup()->m_hWnd, &shown);
    EXPECT_EQ(shown.right - shown.left, opener.right - opener.left);
    EXPECT_EQ(shown.bottom - shown.top, opener.bottom - opener.top);
    std::filesystem::create_directories(std::string(KEZ_BIN) + "/../screenshots");
    EXPECT_TRUE(platform::Robot::screenshot(w.popup()->m_hWnd,
                                            std::string(KEZ_BIN) + "/../screenshots/online-popup.png"));

    // A second popup link reuses the dialog.
    HtmlImageDlg* first = w.popup();
    w.navigate("br:popup=/brimolt/bulletin.htm");
    waitForPopup();
    EXPECT_EQ(w.popup(), first);
    EXPECT_EQ(locationOf(first->control()), service.base() + "/brimolt/bulletin.htm");

    // A link followed in the popup opens in the window; the popup keeps its page.
    first->control().navigate(service.base() + "/brimolt/frames.htm");
    waitForDocument(online);
    EXPECT_EQ(shownUrl(online), service.base() + "/brimolt/frames.htm");
    EXPECT_EQ(locationOf(first->control()), service.base() + "/brimolt/bulletin.htm");
    EXPECT_TRUE(app_->mainFrame()->isFlashing());

    // Closing the popup deletes it once it has left its destruction.
    ::SendMessageA(first->m_hWnd, WM_CLOSE, 0, 0);
    platform::Robot::pump();
    EXPECT_EQ(w.popup(), nullptr);
}

TEST_F(URLFeatureTest, TheConversionCalculatorIsAUrlDialogWithItsToolBarThatKeepsItsLinks)
{
    dir_.write("factors.htm", "<html><head><title>Factors &amp; Units</title></head><body>1 bar</body></html>");
    ASSERT_TRUE(test::useDefaultPdfPrinter("Calculator PDF", dir_.file("spool")));
    registerConversionCalculator();
    // The page the build places beside the programs, opened by the main window's command.
    auto open = [&] {
        shellServices().openConversionCalculator(*app_->mainFrame(),
                                                 std::string(KEZ_BIN) + "/conversioncalc/conversioncalc.html");
    };
    open();
    HWND calculator = nullptr;
    auto waitForTitle = [&](const char* title) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(calculator = ::FindWindowA(nullptr, title)) && std::chrono::steady_clock::now() < deadline) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    waitForTitle("Conversion Calculator");
    ASSERT_NE(calculator, nullptr);
    EXPECT_TRUE(IsWindowVisible(calculator));
    auto* dialog = dynamic_cast<HtmlURLDlg*>(CWnd::FromHandlePermanent(calculator));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->name(), "CalcWindow");
    ASSERT_TRUE(dialog->hasToolBar());
    ASSERT_TRUE(dialog->hasStatusBar());
    // Each button of tool bar 9 has its text.
    const std::pair<UINT, const char*> buttons[] = {{kBrowserStopCommand, "Stop"}, {kBrowserRefreshCommand, "Refresh"},
                                                    {ID_URL_DIALOG_PRINT, "Print"}, {ID_PRINT_SETUP, "Setup"},
                                                    {ID_URL_DIALOG_CLOSE, "Close"}};
    auto& bar = dialog->toolBar();
    ASSERT_EQ(bar.GetCount(), 5);
    for (const auto& [command, label] : buttons)
        EXPECT_EQ(bar.GetButtonText(bar.CommandToIndex(command)), CString(label)) << command;
    std::filesystem::create_directories(std::string(KEZ_BIN) + "/../screenshots");
    EXPECT_TRUE(platform::Robot::screenshot(calculator, std::string(KEZ_BIN) + "/../screenshots/calculator.png"));

    // Its links load in it; the control grows with the dialog.
    dialog->control().navigate(fileUrl("factors.htm"));
    waitForTitle("Factors & Units");
    EXPECT_EQ(calculator, dialog->m_hWnd);
    RECT before{}, after{};
    ::GetWindowRect(dialog->control().m_hWnd, &before);
    RECT frame{};
    ::GetWindowRect(calculator, &frame);
    ::MoveWindow(calculator, frame.left, frame.top, frame.right - frame.left + 60, frame.bottom - frame.top + 40, TRUE);
    platform::Robot::pump();
    ::GetWindowRect(dialog->control().m_hWnd, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 60);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 40);

    // Print on the tool bar prints the page with its title and the program's footer.
    EXPECT_TRUE(platform::Robot::clickToolBarButton(calculator, AFX_IDW_TOOLBAR, ID_URL_DIALOG_PRINT));
    platform::Robot::pump();
    auto files = test::filesIn(dir_.file("spool"));
    platform::Printers::remove("Calculator PDF");
    ASSERT_EQ(files.size(), 1u);
    std::string text = test::run("pdftotext -layout " + test::shellQuoted(dir_.file("spool/" + files[0])) + " -");
    EXPECT_NE(text.find("Factors & Units"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;

    // Opened again while it is minimized, the same dialog comes back restored and on top.
    ::ShowWindow(calculator, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(calculator));
    open();
    platform::Robot::pump();
    EXPECT_FALSE(IsIconic(calculator));
    EXPECT_TRUE(IsWindowVisible(calculator));
    EXPECT_EQ(::FindWindowA(nullptr, "Factors & Units"), calculator);
    EXPECT_EQ(::GetForegroundWindow(), calculator);

    // Close on the tool bar closes it (the main window deletes it); it opens again where it was.
    ::GetWindowRect(calculator, &frame);
    EXPECT_TRUE(platform::Robot::clickToolBarButton(calculator, AFX_IDW_TOOLBAR, ID_URL_DIALOG_CLOSE));
    platform::Robot::pump();
    EXPECT_FALSE(IsWindow(calculator));
    open();
    waitForTitle("Conversion Calculator");
    ASSERT_NE(calculator, nullptr);
    RECT again{};
    ::GetWindowRect(calculator, &again);
    EXPECT_EQ(again.left, frame.left);
    EXPECT_EQ(again.right, frame.right);
    ::SendMessageA(calculator, WM_CLOSE, 0, 0);
    platform::Robot::pump();
    EXPECT_FALSE(IsWindow(calculator));
}

}  // namespace
}  // namespace kez
