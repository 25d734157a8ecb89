// BRiShopClient's windows driven by the robot, with the vehicle server and BRiShop in processes
// of their own, started by COM from a copy of the sample installation's registry: the server
// lists, creating the vehicle, parts and repair exchanges in both kinds of dialog, the
// server-admin and navigation-state dialogs, and BRiShop ending under an exchange.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "data/DbNode.h"
#include "data/KezDbFile.h"
#include "platform/browser/Fetcher.h"
#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/framework/OleControl.h"
#include "platform/gui/MessageBoxWindow.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Guid.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "tests/platform/com/RemoteFixture.h"
#include "tools/sample/SampleInstallation.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"
#include "vehicleserver/client/ClientDialog.h"
#include "vehicleserver/client/ClientResources.h"
#include "vehicleserver/client/ExchangeDialog.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kez::client::CBRiShopClientDlg;
using kez::test::TempDir;
using platform::Robot;

// Both key prefixes end with a separator, so callers append "PartsLabor" or a longer path
// directly.
constexpr const char* kClients = "HKEY_LOCAL_MACHINE\\Software\\AAIA\\RUvir\\Clients\\Default\\";
constexpr const char* kServers = "HKEY_LOCAL_MACHINE\\Software\\AAIA\\RUvir\\Servers\\";

// Reads in binary, so golden texts and the registry file come back byte for byte. A file that
// cannot be opened gives an empty string and no error, so a missing golden file shows up as a
// failed comparison with "".
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string windowText(HWND hwnd)
{
    char text[1024] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

std::string itemText(HWND dialog, int id)
{
    return windowText(GetDlgItem(dialog, id));
}

// Tells message boxes from dialogs by the window class, not by the caption, which differs from box
// to box. The client's modal handler relies on it to answer boxes itself and pass only real
// dialogs on to the test.
bool isMessageBox(HWND hwnd)
{
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return std::string(name) == platform::kMessageBoxClass;
}

// List boxes and combo boxes answer different messages for the same questions, so `combo` must
// match the control. A count of zero, or the negative number a list reports as an error, skips the
// loop and gives an empty vector.
std::vector<std::string> listLines(HWND dialog, int id, bool combo = false)
{
    std::vector<std::string> lines;
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[2048] = {};
        SendMessageA(list, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// Reading leaves the log as it is. A test that wants only the messages of one step has to clear
// the log before that step, and two calls in a row return the same texts.
std::vector<std::string> messages()
{
    std::vector<std::string> texts;
    for (const auto& record : platform::MessageBoxes::log())
        texts.push_back(record.text);
    return texts;
}

// Double-clicks a line of a list box, as a user does.
void doubleClickLine(HWND dialog, int id, int line)
{
    HWND list = GetDlgItem(dialog, id);
    RECT area{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&area));
    // The click goes to the middle of the line's rectangle: a line reaching from 16 to 32 is
    // clicked at height 24. Two clicks at the same point make the double-click.
    const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    Robot::clickAt(list, middle);
    Robot::clickAt(list, middle);
}

// Double-clicks the first line of an exchange dialog's entries that holds `entry`.
bool chooseEntry(HWND dialog, const std::string& entry)
{
    // The match is by substring and the first hit wins, so `entry` need not be the whole line but
    // must be distinctive enough for the list it is sought in. Without a hit nothing is clicked
    // and the caller gets false.
    const auto lines = listLines(dialog, IDC_ENTRIES);
    const auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(entry) != std::string::npos;
    });
    if (found == lines.end())
        return false;
    doubleClickLine(dialog, IDC_ENTRIES, static_cast<int>(found - lines.begin()));
    return true;
}

// What an exchange dialog shows: the four collection edits, the list and the buttons enabled.
std::string navigationState(HWND dialog, const std::string& step)
{
    std::string text = "== " + step + "\n";
    text += "name: " + itemText(dialog, IDC_COLLECTION_NAME) +
            " | owner: " + itemText(dialog, IDC_COLLECTION_OWNER) +
            " | number: " + itemText(dialog, IDC_COLLECTION_NUMBER) +
            " | description: " + itemText(dialog, IDC_COLLECTION_DESCRIPTION) + "\n";
    // A button that the dialog does not have is left out and not reported as disabled. This lets
    // the parts and the repair dialog share the function, and a button that appears or vanishes
    // changes the golden text.
    for (int id : {IDC_VIEW_PARTS, IDC_IMAGES, IDC_VIEW_DATA})
        if (HWND button = GetDlgItem(dialog, id))
            text += windowText(button) + (IsWindowEnabled(button) ? " enabled\n" : " disabled\n");
    for (const std::string& line : listLines(dialog, IDC_ENTRIES))
        text += "  [" + line + "]\n";
    return text;
}

// What the server-admin dialog shows.
std::string adminState(HWND dialog)
{
    // The order and the labels of these lines are part of the expected results: the vehicle
    // server's test compares the whole text literally, and the parts exchange puts it into its
    // golden transcript.
    std::string text;
    for (const auto& [label, id] : {std::pair{"Company Name", IDC_COMPANY_NAME},
                                    std::pair{"rUvir Version", IDC_RUVIR_VERSION},
                                    std::pair{"Data Copyright", IDC_DATA_COPYRIGHT},
                                    std::pair{"Data Version", IDC_DATA_VERSION},
                                    std::pair{"Data Expiration", IDC_DATA_EXPIRATION},
                                    std::pair{"Server Copyright", IDC_SERVER_COPYRIGHT},
                                    std::pair{"Server Version", IDC_SERVER_VERSION}})
        text += std::string(label) + ": " + itemText(dialog, id) + "\n";
    text += std::string("Data Expiration Enforced: ") +
            (IsDlgButtonChecked(dialog, IDC_EXPIRATION_ENFORCED) == BST_CHECKED ? "ticked" : "not ticked") +
            "\n";
    return text;
}

// The sample data base's node that holds the service intervals of a car: its offset, 0 for none.
std::int32_t serviceIntervalsNode(const std::string& dataBase, std::int32_t carId)
{
    constexpr int kServiceInterval = 32;
    kez::KezDbFile db(dataBase);
    db.setCarId(carId);
    // A depth-first search that returns the offset of the parent whose direct children include a
    // service interval, not the offset of an interval. It calls itself through the std::function,
    // hence the capture by reference. Zero means "not found" at each level, so the first nonzero
    // result ends the search and travels up unchanged.
    const std::function<std::int32_t(const kez::DbNode&)> search = [&](const kez::DbNode& node) {
        if (node.nChildrenOfType(kServiceInterval) > 0)
            return node.offset();
        for (kez::DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
            if (const std::int32_t found = search(child))
                return found;
        return std::int32_t{0};
    };
    // The three roots are tried in this order and the first hit wins; a later root is not opened
    // once an earlier one has given a node.
    for (std::int32_t root : {0, 1, 2})
        if (const std::int32_t found = search(db.rootNode(root)))
            return found;
    return 0;
}

// Fetches a page of BRiShop's HTTP server as a browser following one of its links does.
platform::browser::FetchResult fetchPage(const std::string& url)
{
    // Collects the fetcher's tasks behind a mutex, so they can be posted from another thread and
    // still run on the calling one. The queue and the answer are declared before the fetcher and
    // so outlive it, which matters because the fetcher is given the queue and its callback writes
    // the answer.
    struct Tasks : platform::browser::TaskQueue {
        void post(std::function<void()> task) override
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        std::mutex mutex;
        std::vector<std::function<void()>> tasks;
    } queue;
    std::optional<platform::browser::FetchResult> answer;
    platform::browser::Fetcher fetcher(queue);
    fetcher.fetch({url}, [&](platform::browser::FetchResult result) { answer = std::move(result); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // This loop stands in for a browser's message loop: the callback that sets `answer` arrives as
    // a posted task and would not run without it. It ends with the answer or after 20 seconds,
    // whichever comes first.
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(queue.mutex);
            // The tasks are moved out under the lock and run after it is released. A task that
            // posts another one would otherwise wait for a mutex its own thread already holds.
            ready.swap(queue.tasks);
        }
        for (auto& task : ready)
            task();
        std::this_thread::sleep_for(5ms);
    }
    // Running out of time is not an exception: the caller gets a result made with -1, which
    // differs from the status 0 that the test of the service intervals expects.
    return answer.value_or(platform::browser::FetchResult{url, -1});
}

// The sample installation, written once; each test registers BRiShop and the vehicle server in
// a copy of its registry.
TempDir* g_sample = nullptr;

// Drives the client through nested modal windows. The sample is shared by the suite, while each
// test gets its own registry copy, temporary folder and server processes. A test sets `onDialog`
// for the windows the client opens and then calls runClient, whose script clicks in the main
// dialog; a click that opens a dialog returns only after `onDialog` has dealt with that dialog and
// closed it.
class ClientDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_sample = new TempDir;
        kez::sample::writeSampleInstallation(g_sample->file("install"));
        std::string ini = g_sample->read("install/kez.ini");
        const std::string fixed = "HTTPPort=56134";
        // The sample must contain exactly this text. If it no longer does, find returns npos and
        // replace throws std::out_of_range, so the suite stops here and does not run with the
        // fixed port.
        ini.replace(ini.find(fixed), fixed.size(), "HTTPPort=0");
        g_sample->write("install/kez.ini", ini);
    }
    static void TearDownTestSuite()
    {
        delete g_sample;
        g_sample = nullptr;
    }

    void SetUp() override
    {
        // Both programs must be registered before a test can have COM start them. They register in
        // the environment that the member `installation_` has set up by now, as members are built
        // before SetUp runs. A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_EQ(kez::test::runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
        ASSERT_EQ(kez::test::runProgram({KEZ_VEHICLESERVER, "-RegServer"}), 0);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        platform::browser::com::registerWebBrowserControl();
        AfxEnableControlContainer();
        kez::shop::addShopInterfaceDescriptions();
        platform::ResourceModules::setProgramPack(KEZ_BRISHOPCLIENT_PACK);
        // Messages from the setup are dropped, so a test that never clears the log itself can
        // still expect it to be empty at its end.
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::setQuiet(true);
    }
    void TearDown() override
    {
        // The order matters. The handler goes first, because it may refer to locals of a test body
        // that has already returned. Windows are destroyed and their last messages handled while
        // COM is still initialized, and the server processes are ended only after this thread has
        // left COM.
        Robot::onModal({});
        for (HWND hwnd : platform::topLevelWindows())
            DestroyWindow(hwnd);
        Robot::pump();
        CoUninitialize();
        installation_.endServers({kez::shop::CLSID_rUVIRPartsServer, vehicleserver::CLSID_Vehicle});
        platform::ResourceModules::setProgramPack("");
        platform::MessageBoxes::setQuiet(false);
    }

    pid_t serverProcess(REFCLSID clsid) const { return installation_.serverProcess(clsid); }

    // Runs the client's dialog: `script` once it shows (the dialog then ends), `onDialog` for
    // every other modal window but message boxes, which are answered with OK.
    void runClient(const std::function<void(CBRiShopClientDlg&)>& script)
    {
        CBRiShopClientDlg dialog;
        // The handler is called for each modal window, including those opened from inside
        // `script`, so calls nest: a click in the script opens a dialog, and this same lambda runs
        // again for it before the click returns.
        Robot::onModal([&](HWND window) {
            // Message boxes come first in the handler, so one raised by the main dialog or by an
            // exchange never reaches the test's own code. Its text stays in the log, where
            // messages() finds it afterwards.
            if (isMessageBox(window)) {
                Robot::click(window, IDOK);
                return;
            }
            if (window == dialog.m_hWnd) {
                Robot::pump();
                script(dialog);
                // The main dialog is closed as soon as the script returns; that lets DoModal below
                // return. Scripts therefore need not close the main dialog themselves.
                dialog.EndDialog(IDCANCEL);
                return;
            }
            if (onDialog)
                onDialog(window);
        });
        dialog.DoModal();
        // The handler refers to the local dialog and to the caller's script, so it must not
        // outlive this call.
        Robot::onModal({});
    }

    // Waits until the browser control of an HTML dialog shows a page with text.
    std::string pageText(HWND dialog)
    {
        CWnd* browserWindow = CWnd::FromHandle(GetDlgItem(dialog, IDC_BROWSER));
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            // The page arrives through this thread's messages, so waiting without pumping would
            // never show it. Each pass asks for the control, document, body and text anew, because
            // any of them can still be missing while the page loads.
            Robot::pump();
            if (IUnknown* control = browserWindow ? browserWindow->GetControlUnknown() : nullptr) {
                platform::com::ComPtr<IWebBrowser2> browser;
                control->QueryInterface(IWebBrowser2::iid, browser.outVoid());
                platform::com::ComPtr<IDispatch> document;
                if (browser)
                    browser->get_Document(document.out());
                platform::com::ComPtr<IHTMLDocument2> html;
                if (document)
                    document->QueryInterface(IHTMLDocument2::iid, html.outVoid());
                platform::com::ComPtr<IHTMLElement> body;
                if (html)
                    html->get_body(body.out());
                BSTR text = nullptr;
                if (body && SUCCEEDED(body->get_innerText(&text)) && text) {
                    std::string page = kez::client::takeText(text);
                    // Empty text counts as "not loaded yet" and the wait goes on. After 20 seconds
                    // the caller gets an empty string, which then fails the test's search for the
                    // vehicle's name.
                    if (!page.empty())
                        return page;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return {};
    }

    // A picture of a window: into KEZ_CLIENT_SCREENSHOTS when set (to look at), else the test's
    // folder.
    void shoot(HWND window, const std::string& name)
    {
        const char* folder = std::getenv("KEZ_CLIENT_SCREENSHOTS");
        // A variable that is set but empty counts as unset, so the picture goes to the test's
        // temporary folder.
        const std::string path = (folder && *folder ? std::string(folder) : dir_.path()) + "/" + name;
        // A fatal assertion leaves only this function. The test goes on after a failed picture,
        // and the signature check below is skipped because there may be no file to read.
        ASSERT_TRUE(Robot::screenshot(window, path)) << name;
        // Only the first four bytes are checked, the start of the PNG signature. The picture's
        // content is for a person to look at and is not compared.
        EXPECT_EQ(readFile(path).substr(0, 4), "\x89PNG") << name;
    }

    // The transcript compared with a file of golden text (KEZ_UPDATE_GOLDEN=1 rewrites it).
    void expectGolden(const std::string& name, const std::string& text)
    {
        const std::string path = std::string(KEZ_CLIENT_GOLDEN_DIR "/") + name;
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the comparison below reads the new file. An updating run thus passes whatever the text
        // is, provided the file can be written; the changed golden file has to be checked by eye.
        if (const char* update = std::getenv("KEZ_UPDATE_GOLDEN"); update && *update)
            std::ofstream(path, std::ios::binary) << text;
        EXPECT_EQ(text, readFile(path)) << name;
    }

    // Set this before runClient, as the modal handler calls it as soon as a dialog opens. The
    // lambdas stored here refer to locals of the test body, so nothing may call them once the body
    // has returned.
    std::function<void(HWND)> onDialog;
    TempDir dir_;
    // Built for each test from the suite's sample, so SetUpTestSuite must have filled `g_sample`
    // before the first test object exists.
    kez::test::InstallationEnvironment installation_{g_sample->file("install/registry.reg"),
                                                     g_sample->file("install/windows")};
};

// Each row changes the registry, opens the client and compares the titles, the host shown and the
// messages. The rows also check that the parts button is disabled, as no vehicle has been created
// yet.
TEST_F(ClientDialogTest, ServerListsFollowTheRegistry)
{
    const std::string parts = std::string(kClients) + "PartsLabor";
    const std::string brimolt = std::string(kServers) + "PartsLabor\\Brimolt Parts";
    const struct {
        const char* label;
        std::function<void()> change;
        std::vector<std::string> titles;
        std::string host;
        std::vector<std::string> messages;
    } cases[] = {
        {"the sample", [] {}, {"Brimolt Parts", "QSCommercial Parts"}, "", {}},
        {"no clients key", [&] { platform::Registry::deleteTree(parts); },
         {"Default Server"}, "", {"No servers are registered for (PartsLabor)"}},
        {"only 05",
         [&] {
             // The whole key is replaced by a single value named "05", with none numbered below
             // it. The list must still show that one server, so it cannot depend on numbers
             // without gaps.
             platform::Registry::deleteTree(parts);
             platform::Registry::writeString(parts, "05", "Brimolt Parts");
         },
         {"Brimolt Parts"}, "", {}},
        {"a host", [&] { platform::Registry::writeString(brimolt, "HostName", "bay-3"); },
         {"Brimolt Parts", "QSCommercial Parts"}, "bay-3", {}},
    };
    // The rows change one registry file, so its original bytes are put back before each of them.
    // Without that, the key deleted by the second row would still be missing in the last one,
    // which expects both sample servers.
    const std::string original = readFile(installation_.hive());
    for (const auto& c : cases) {
        std::ofstream(installation_.hive(), std::ios::binary) << original;
        c.change();
        platform::MessageBoxes::clearLog();
        std::vector<std::string> titles;
        std::string host;
        // Starts with the value the test rejects, so a script that never ran fails the check and
        // does not pass by default.
        bool showEnabled = true;
        runClient([&](CBRiShopClientDlg& dialog) {
            titles = listLines(dialog.m_hWnd, IDC_PARTS_SERVERS, true);
            host = itemText(dialog.m_hWnd, IDC_PARTS_HOST);
            showEnabled = IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDC_PARTS_SHOW));
        });
        EXPECT_EQ(titles, c.titles) << c.label;
        EXPECT_EQ(host, c.host) << c.label;
        EXPECT_EQ(messages(), c.messages) << c.label;
        EXPECT_FALSE(showEnabled) << c.label;
    }
}

// The rows cover the edges of the accepted range: an empty field gives 0, a plain number is taken
// over, and 2147483648, one more than the largest LONG, is refused with a message. After a refusal
// there is no vehicle and the repair button stays disabled.
TEST_F(ClientDialogTest, CreateGivesTheVehicleItsAaiaValue)
{
    const struct {
        const char* typed;
        LONG id;
        bool created;
        std::vector<std::string> messages;
    } cases[] = {
        {"", 0, true, {}},
        {"12345", 12345, true, {}},
        {"2147483648", 0, false, {"The AAIA Value must be a number from 0 to 2147483647."}},
    };
    for (const auto& c : cases) {
        platform::MessageBoxes::clearLog();
        // No row expects -1, so a call that leaves the id untouched is noticed even in the row
        // that expects 0.
        LONG id = -1;
        bool created = false;
        bool showEnabled = false;
        runClient([&](CBRiShopClientDlg& dialog) {
            Robot::typeInto(dialog.m_hWnd, IDC_AAIA_VALUE, c.typed);
            Robot::click(dialog.m_hWnd, IDC_CREATE);
            created = dialog.vehicle() != nullptr;
            if (created)
                dialog.vehicle()->get_AAIAVehicleID(&id);
            showEnabled = IsWindowEnabled(GetDlgItem(dialog.m_hWnd, IDC_REPAIR_SHOW));
        });
        EXPECT_EQ(created, c.created) << c.typed;
        EXPECT_EQ(showEnabled, c.created) << c.typed;
        if (c.created) {
            EXPECT_EQ(id, c.id) << c.typed;
        }
        EXPECT_EQ(messages(), c.messages) << c.typed;
    }

    // A named host other than this computer fails at once with the runtime's text.
    platform::MessageBoxes::clearLog();
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::typeInto(dialog.m_hWnd, IDC_VEHICLE_HOST, "far-away-host");
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        EXPECT_EQ(dialog.vehicle(), nullptr);
    });
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("Error while creating the vehicle server...", 0), 0u)
        << messages()[0];
    // The message must be longer than its fixed opening, which shows that a reason follows it. The
    // reason's wording is not pinned down.
    EXPECT_GT(messages()[0].size(), std::string("Error while creating the vehicle server...").size());
}

TEST_F(ClientDialogTest, PartsExchangeWalksTheQuestionsAndListsPartsAndLabor)
{
    std::string transcript;
    std::vector<pid_t> servers;
    // A std::function that starts empty, because `onDialog` refers to it before its body is
    // written. It has to be assigned before runClient; until then, windows with other captions
    // would be ignored.
    std::function<void(HWND)> exchange;
    onDialog = [&](HWND window) {
        const std::string caption = windowText(window);
        Robot::pump();
        if (caption == "Nav State Information") {
            shoot(window, "nav-state.png");
            // Only a number standing directly before "DbNode" is replaced: " 1234 DbNode " becomes
            // " <value> DbNode ". Other numbers in the line stay and are compared with the golden
            // text.
            transcript += "== nav states\n";
            // The item's value is a handle of BRiShop's run.
            for (const std::string& line : listLines(window, IDC_NAV_STATES))
                transcript += "  [" + std::regex_replace(line, std::regex(" -?[0-9]+ DbNode "),
                                                         " <value> DbNode ") +
                              "]\n";
            Robot::click(window, IDOK);
        } else if (caption == "Server Admin Data") {
            shoot(window, "server-admin.png");
            transcript += "== server admin\n" + adminState(window);
            Robot::click(window, IDOK);
        } else if (exchange) {
            exchange(window);
        }
    };
    exchange = [&](HWND dialog) {
        transcript += navigationState(dialog, "opened");
        // The vehicle's questions, each answered with its first answer.
        for (const char* question : {"year", "make", "model", "engine"}) {
            doubleClickLine(dialog, IDC_ENTRIES, 0);
            transcript += navigationState(dialog, std::string("after the ") + question);
        }
        Robot::click(dialog, IDC_NAVIGATE_FORWARD);
        transcript += navigationState(dialog, "navigate forward");
        // These two clicks open further modal dialogs. The outer handler records each of them and
        // closes it with OK before the click returns, so their text lands in the transcript
        // between the navigation steps around it.
        Robot::click(dialog, IDC_VIEW_NAV_STATE);
        Robot::click(dialog, IDC_SERVER_ADMIN);
        // Goes down by the first entry until the parts button is enabled. An empty list ends the
        // walk early, and the limit of four steps keeps it from running on if the button is never
        // enabled.
        for (int depth = 0; depth < 4 && !IsWindowEnabled(GetDlgItem(dialog, IDC_VIEW_PARTS)) &&
                            !listLines(dialog, IDC_ENTRIES).empty();
             ++depth) {
            doubleClickLine(dialog, IDC_ENTRIES, 0);
            transcript += navigationState(dialog, "first entry");
        }
        Robot::click(dialog, IDC_VIEW_NAV_STATE);
        Robot::click(dialog, IDC_VIEW_PARTS);
        transcript += navigationState(dialog, "view parts");
        shoot(dialog, "parts-navigation.png");
        // The process ids are taken while the exchange still holds both servers. After the dialogs
        // have closed there may be no process left to ask for, and the wait at the end needs these
        // ids.
        servers = {serverProcess(kez::shop::CLSID_rUVIRPartsServer),
                   serverProcess(vehicleserver::CLSID_Vehicle)};
        Robot::click(dialog, IDC_CLEAR_NAV_STATE);
        transcript += navigationState(dialog, "clear nav state");
        // The log is emptied on both sides of the Backup click. The first clearing keeps older
        // messages out of the transcript; the second keeps Backup's own message from failing the
        // check for an empty log after the exchange.
        platform::MessageBoxes::clearLog();
        Robot::click(dialog, IDC_BACKUP);
        for (const std::string& text : messages())
            transcript += "message: " + text + "\n";
        platform::MessageBoxes::clearLog();
        Robot::click(dialog, IDOK);
    };
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        shoot(dialog.m_hWnd, "main.png");
        platform::MessageBoxes::clearLog();
        Robot::click(dialog.m_hWnd, IDC_PARTS_SHOW);
        EXPECT_EQ(messages(), std::vector<std::string>{});
    });
    expectGolden("parts-exchange.txt", transcript);
    // The client let go of the server and the vehicle: both programs end.
    for (pid_t pid : servers) {
        // Checked before waiting, as only a positive id names a single process. Each server then
        // has up to 15 seconds of its own to end.
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(kez::test::waitForEnd(pid, 15s)) << pid;
    }
}

// Records five states of the dialog in one transcript: as opened, after each of the two chosen
// entries, after "View Data" and after Backup. Comparing them as one text also catches a step that
// changes the list when it should not.
TEST_F(ClientDialogTest, RepairExchangeWalksTheComponentsAndViewsTheirData)
{
    std::string transcript;
    onDialog = [&](HWND dialog) {
        Robot::pump();
        transcript += navigationState(dialog, "opened");
        for (const char* entry : {"Engine", "Specifications"}) {
            ASSERT_TRUE(chooseEntry(dialog, entry)) << entry;
            transcript += navigationState(dialog, std::string("chose ") + entry);
        }
        // The maker's server has no maintenance data here and no specification data to offer.
        Robot::click(dialog, IDC_VIEW_DATA);
        transcript += navigationState(dialog, "view data");
        Robot::click(dialog, IDC_BACKUP);
        shoot(dialog, "repair-navigation.png");
        transcript += navigationState(dialog, "backup");
        Robot::click(dialog, IDOK);
    };
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::typeInto(dialog.m_hWnd, IDC_AAIA_VALUE, "12345");
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        Robot::click(dialog.m_hWnd, IDC_REPAIR_SHOW);
        EXPECT_EQ(messages(), std::vector<std::string>{});
    });
    expectGolden("repair-exchange.txt", transcript);
}

TEST_F(ClientDialogTest, RepairExchangeListsTheServiceIntervalsOfTheNodeItsPagesOpened)
{
    // A link of BRiShop's pages opens the node of the service intervals for the exchange's
    // server object, and "View Data..." then lists its intervals.
    const std::int32_t intervals = serviceIntervalsNode(
        g_sample->file("install/drive_c/BRIMOLTData/BRDOM2611/data/main.adb"), 1068);
    // Zero is the search's answer for "none". Going on with it would build a link to node 0 and
    // fail later in a way that is harder to read.
    ASSERT_NE(intervals, 0);
    std::string transcript;
    // Stays -1 if the dialog never opens, so the check for 0 after the run also proves that the
    // page was fetched.
    int pageStatus = -1;
    onDialog = [&](HWND dialog) {
        Robot::pump();
        // Looks up the C++ object that belongs to the window handle. The cast gives null for any
        // other kind of window, and the object is needed to ask the exchange's own server for its
        // URL.
        auto* exchange = dynamic_cast<kez::client::ExchangeDialog*>(CWnd::FromHandlePermanent(dialog));
        ASSERT_NE(exchange, nullptr);
        BSTR url = nullptr;
        ASSERT_EQ(exchange->server().repair()->GetURL(&url), S_OK);
        std::string link = kez::client::takeText(url);
        // Replaces the last part of the URL and keeps the path before it, which ties the request
        // to this exchange's server object. With node 77, a URL ending in "/x/start" becomes one
        // ending in "/x/.DbNode.77".
        link = link.substr(0, link.rfind('/') + 1) + ".DbNode." + std::to_string(intervals);
        pageStatus = fetchPage(link).status;
        // Must come after the fetch: the request has moved the server to the node, and the button
        // lists what is found there. The dialog itself was not navigated.
        Robot::click(dialog, IDC_VIEW_DATA);
        transcript += navigationState(dialog, "view data");
        shoot(dialog, "repair-maintenance.png");
        Robot::click(dialog, IDOK);
    };
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::typeInto(dialog.m_hWnd, IDC_AAIA_VALUE, "12345");
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        Robot::click(dialog.m_hWnd, IDC_REPAIR_SHOW);
    });
    EXPECT_EQ(pageStatus, 0);
    expectGolden("repair-maintenance.txt", transcript);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(ClientDialogTest, RepairExchangeReachesTheServiceIntervalsAsAUserDoes)
{
    // Down the repair tree through "Vehicle", and through the repair index by a navigation value:
    // "View Data..." lists the intervals once the exchange stands on their node.
    struct Way {
        // Typed as the navigation value before the exchange opens. With "interval" the exchange
        // starts in the index, so that way needs two entries, while the empty value starts at the
        // tree and needs "Vehicle" first.
        const char* value;
        std::vector<const char*> entries;
        const char* shot;
    };
    const Way ways[] = {
        {"", {"Vehicle", "Maintenance Service Intervals", "Scheduled Maintenance Intervals"},
         "repair-intervals.png"},
        {"interval", {"Maintenance Service Intervals", "Scheduled Maintenance Intervals"},
         "repair-intervals-index.png"},
    };
    std::string transcript;
    for (const Way& way : ways) {
        // Set anew for each way, since the lambda refers to the loop's current element. Both ways
        // add to one transcript, so their order in the table is part of the golden text.
        onDialog = [&](HWND dialog) {
            Robot::pump();
            // With the empty value the heading ends in a space, "opened ", and the golden file
            // holds it that way. An editor that trims line ends would break the comparison.
            transcript += navigationState(dialog, std::string("opened ") + way.value);
            for (const char* entry : way.entries) {
                ASSERT_TRUE(chooseEntry(dialog, entry)) << entry;
                transcript += navigationState(dialog, std::string("chose ") + entry);
            }
            Robot::click(dialog, IDC_VIEW_DATA);
            transcript += navigationState(dialog, "view data");
            shoot(dialog, way.shot);
            Robot::click(dialog, IDOK);
        };
        runClient([&](CBRiShopClientDlg& dialog) {
            Robot::typeInto(dialog.m_hWnd, IDC_AAIA_VALUE, "12345");
            Robot::typeInto(dialog.m_hWnd, IDC_NAVIGATION_VALUE, way.value);
            Robot::click(dialog.m_hWnd, IDC_CREATE);
            Robot::click(dialog.m_hWnd, IDC_REPAIR_SHOW);
        });
    }
    expectGolden("repair-intervals.txt", transcript);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(ClientDialogTest, TheParentFirmsRepairServerAnswersItsCatalogsFailure)
{
    // The sample's catalog offers no specifications: the parent firm's repair server cannot
    // navigate. Each dialog says so and stays; "View Data..." then finds neither maintenance
    // nor specification data, and the exchange closes the server without a further message.
    const struct {
        int button;
        const char* picture;
    } cases[] = {{IDC_REPAIR_SHOW, "parent-repair-navigation.png"},
                 {IDC_REPAIR_SHOW_HTML, "parent-repair-html.png"}};
    for (const auto& c : cases) {
        std::vector<std::string> opening;
        // The placeholder tells a list that was read and found empty from one that was never read.
        // The HTML dialog has no data button and leaves it in place, which is why the list is
        // checked only for the navigation dialog.
        std::vector<std::string> lines{"unread"};
        bool stayed = false;
        onDialog = [&](HWND dialog) {
            Robot::pump();
            // The messages from opening are set aside and the log is emptied. The check for an
            // empty log at the end then covers only what followed: viewing the data and closing
            // the exchange.
            opening = messages();
            platform::MessageBoxes::clearLog();
            stayed = IsWindowVisible(dialog);
            if (GetDlgItem(dialog, IDC_VIEW_DATA)) {
                Robot::click(dialog, IDC_VIEW_DATA);
                lines = listLines(dialog, IDC_ENTRIES);
            }
            shoot(dialog, c.picture);
            // The cancel command is sent to the dialog directly, so closing does not depend on
            // which buttons the two kinds of dialog have.
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        };
        platform::MessageBoxes::clearLog();
        runClient([&](CBRiShopClientDlg& dialog) {
            Robot::typeInto(dialog.m_hWnd, IDC_AAIA_VALUE, "12345");
            Robot::click(dialog.m_hWnd, IDC_CREATE);
            Robot::chooseComboItem(dialog.m_hWnd, IDC_REPAIR_SERVERS, 1);
            // Confirms that index 1 really is the intended server. If the sample's order changed,
            // the test would otherwise go on with another server and fail for a confusing reason.
            EXPECT_EQ(windowText(GetDlgItem(dialog.m_hWnd, IDC_REPAIR_SERVERS)), "QSCommercial Repair");
            Robot::click(dialog.m_hWnd, c.button);
        });
        EXPECT_TRUE(stayed) << c.picture;
        EXPECT_EQ(opening, std::vector<std::string>{"Error while using the Repair server...Not implemented"})
            << c.picture;
        if (c.button == IDC_REPAIR_SHOW) {
            EXPECT_EQ(lines, std::vector<std::string>{});
        }
        EXPECT_EQ(messages(), std::vector<std::string>{}) << c.picture;
    }
}

TEST_F(ClientDialogTest, HtmlDialogsShowThePagesBRiShopServes)
{
    const struct {
        int button;
        const char* picture;
    } cases[] = {{IDC_PARTS_SHOW_HTML, "parts-html.png"}, {IDC_REPAIR_SHOW_HTML, "repair-html.png"}};
    for (const auto& c : cases) {
        std::string page;
        std::string cleared;
        // The page is awaited before the picture is taken, so the picture shows a loaded page. The
        // text is read again after the navigation state is cleared, and the vehicle must still be
        // named there.
        onDialog = [&](HWND dialog) {
            page = pageText(dialog);
            shoot(dialog, c.picture);
            Robot::click(dialog, IDC_HTML_CLEAR_NAV_STATE);
            cleared = pageText(dialog);
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        };
        runClient([&](CBRiShopClientDlg& dialog) {
            Robot::typeInto(dialog.m_hWnd, IDC_AAIA_VALUE, "12345");
            Robot::click(dialog.m_hWnd, IDC_CREATE);
            Robot::click(dialog.m_hWnd, c.button);
        });
        EXPECT_NE(page.find("Information specifically for a 1995 Jeep Cherokee"), std::string::npos)
            << c.picture << ": " << page.substr(0, 300);
        EXPECT_NE(cleared.find("1995 Jeep Cherokee"), std::string::npos) << c.picture;
        EXPECT_EQ(messages(), std::vector<std::string>{}) << c.picture;
    }
}

TEST_F(ClientDialogTest, ServerAdminOfTheVehicleServer)
{
    std::string shown;
    onDialog = [&](HWND dialog) {
        shown = adminState(dialog);
        Robot::click(dialog, IDOK);
    };
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        ASSERT_NE(dialog.vehicle(), nullptr);
        platform::com::ComPtr<vehicleserver::IrOVEZIerverAdmin> admin;
        ASSERT_EQ(dialog.vehicle()->get_ServerAdmin(admin.out()), S_OK);
        // The dialog is opened straight from the script and not by a button. The client's modal
        // handler is still in place at this point, so it passes this window to `onDialog`, which
        // reads it and closes it; only then does DoModal return.
        kez::client::ServerAdminDialog adminDialog(admin.get(), &dialog);
        adminDialog.DoModal();
        EXPECT_FALSE(adminDialog.failure());
    });
    EXPECT_EQ(shown,
              "Company Name: Kez Repair Information\n"
              "rUvir Version: 2.0\n"
              "Data Copyright: \n"
              "Data Version: 1.1\n"
              "Data Expiration: Not Available\n"
              "Server Copyright: \n"
              "Server Version: 1.1\n"
              "Data Expiration Enforced: ticked\n");
}

TEST_F(ClientDialogTest, BRiShopEndingUnderAnExchangeLeavesTheClientUsable)
{
    // Counts the exchanges opened. The first call of the handler kills the server, the later one
    // only looks at the list, and the final count of 2 shows that the second exchange did open.
    int runs = 0;
    std::vector<std::string> inDialog;
    size_t linesAfterRestart = 0;
    onDialog = [&](HWND dialog) {
        Robot::pump();
        if (runs++ > 0) {
            linesAfterRestart = listLines(dialog, IDC_ENTRIES).size();
            Robot::click(dialog, IDOK);
            return;
        }
        const pid_t server = serverProcess(kez::shop::CLSID_rUVIRPartsServer);
        ASSERT_GT(server, 0);
        ::kill(server, SIGKILL);
        // SIGKILL leaves the server no chance to say goodbye, and waiting for its end makes sure
        // that the next click reaches a dead process and not one still about to die.
        ASSERT_TRUE(kez::test::waitForEnd(server, 5s));
        Robot::click(dialog, IDC_NAVIGATE_FORWARD);
        inDialog = messages();
        EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog stays after a failed navigation";
        // The failed navigation's message has been saved, so the log is emptied before the dialog
        // closes. What the main script finds afterwards is then the closing error alone.
        platform::MessageBoxes::clearLog();
        Robot::click(dialog, IDOK);
    };
    std::vector<std::string> afterExchange;
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::typeInto(dialog.m_hWnd, IDC_AAIA_VALUE, "12345");
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        Robot::click(dialog.m_hWnd, IDC_PARTS_SHOW);
        afterExchange = messages();
        platform::MessageBoxes::clearLog();
        // COM starts BRiShop again for the next exchange.
        Robot::click(dialog.m_hWnd, IDC_PARTS_SHOW);
    });
    ASSERT_EQ(inDialog.size(), 1u);
    EXPECT_EQ(inDialog[0].rfind("Error while using the Parts server...", 0), 0u) << inDialog[0];
    // Closing the server fails too.
    ASSERT_EQ(afterExchange.size(), 1u);
    EXPECT_EQ(afterExchange[0].rfind("Error while using the Parts server...", 0), 0u);
    EXPECT_EQ(runs, 2);
    // At least one entry after the restart shows that the second exchange works with a live server
    // and did not merely open an empty dialog.
    EXPECT_GT(linesAfterRestart, 0u);
    EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(ClientDialogTest, StoresOfTheParentFirmsPartsServer)
{
    std::vector<std::string> stores;
    // Both results start at -1, which is also what a list box reports when nothing is selected, so
    // neither can be mistaken for the first or second store.
    int selected = -1;
    int selectedAfterSet = -1;
    onDialog = [&](HWND dialog) {
        Robot::pump();
        if (windowText(dialog) != "Parts and Labor Navigation Display") {
            Robot::click(dialog, IDOK);
            return;
        }
        Robot::click(dialog, IDC_SHOW_STORES);
        stores = listLines(dialog, IDC_STORES);
        selected = static_cast<int>(SendDlgItemMessageA(dialog, IDC_STORES, LB_GETCURSEL, 0, 0));
        Robot::chooseListItem(dialog, IDC_STORES, 1);
        Robot::click(dialog, IDC_SET_STORE);
        // The stores are asked for again before the selection is read, so the second result is the
        // selection shown after that request and not simply the line picked two steps earlier.
        Robot::click(dialog, IDC_SHOW_STORES);
        selectedAfterSet = static_cast<int>(SendDlgItemMessageA(dialog, IDC_STORES, LB_GETCURSEL, 0, 0));
        shoot(dialog, "parts-stores.png");
        Robot::click(dialog, IDOK);
    };
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::typeInto(dialog.m_hWnd, IDC_AAIA_VALUE, "12345");
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        Robot::chooseComboItem(dialog.m_hWnd, IDC_PARTS_SERVERS, 1);
        Robot::click(dialog.m_hWnd, IDC_PARTS_SHOW);
    });
    EXPECT_EQ(stores, (std::vector<std::string>{"Main Street", "Hub Warehouse"}));
    EXPECT_EQ(selected, 0) << "the current store";
    EXPECT_EQ(selectedAfterSet, 1);
}

TEST_F(ClientDialogTest, AHostTypedForAServerIsKeptAndReachedAtOnce)
{
    const std::string key = std::string(kServers) + "PartsLabor\\Brimolt Parts";
    bool dialogOpened = false;
    onDialog = [&](HWND dialog) {
        dialogOpened = true;
        Robot::click(dialog, IDOK);
    };
    const auto started = std::chrono::steady_clock::now();
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        Robot::typeInto(dialog.m_hWnd, IDC_PARTS_HOST, "bay-3");
        Robot::click(dialog.m_hWnd, IDC_PARTS_SHOW);
    });
    // Covers creating the vehicle as well as the failed exchange. A client that waited out a long
    // network timeout for the unknown host would go over the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_FALSE(dialogOpened);
    // Registry value names ignore case, so this is the same value that the test of the server
    // lists writes as "HostName".
    EXPECT_EQ(platform::Registry::readString(key, "Hostname"), "bay-3");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("Error while using the Parts server...", 0), 0u) << messages()[0];
    EXPECT_GT(messages()[0].size(), std::string("Error while using the Parts server...").size());

    // The fallback entry has no key to keep a host in, and its ProgID, the standard's default
    // "KIV.IiShopPartsServer", names no server BRiShop registers: the exchange fails.
    platform::Registry::deleteTree(std::string(kClients) + "PartsLabor");
    platform::MessageBoxes::clearLog();
    // Reset so that the second half proves for itself that no exchange dialog opened.
    dialogOpened = false;
    runClient([&](CBRiShopClientDlg& dialog) {
        Robot::click(dialog.m_hWnd, IDC_CREATE);
        Robot::typeInto(dialog.m_hWnd, IDC_PARTS_HOST, "bay-4");
        Robot::click(dialog.m_hWnd, IDC_PARTS_SHOW);
    });
    // Searches the whole registry file, so the host may not have been stored under any key, not
    // just the one it would normally belong to.
    EXPECT_EQ(readFile(installation_.hive()).find("bay-4"), std::string::npos);
    EXPECT_FALSE(dialogOpened);
    ASSERT_EQ(messages().size(), 2u);
    // The order is fixed: the first text comes from filling the server list when the client opens,
    // the second from the click that tries to start the exchange.
    EXPECT_EQ(messages()[0], "No servers are registered for (PartsLabor)");
    EXPECT_EQ(messages()[1].rfind("Error while using the Parts server...", 0), 0u) << messages()[1];
}

}  // namespace
