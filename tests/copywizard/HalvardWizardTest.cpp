// The wizard's windows over the sample installation, driven by the robot: the import disc in the
// DVD drive D:, the domestic disc's copy on C: (whose free space is set), the settings "kez.ini"
// and the registry of the installation.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "copywizard/wizard/HalvardApp.h"
#include "copywizard/wizard/HalvardResources.h"
#include "copywizard/wizard/IntroPage.h"
#include "copywizard/wizard/NetworkDataDialog.h"
#include "copywizard/wizard/PathDialog.h"
#include "data/DataHost.h"
#include "platform/gui/MessageBoxWindow.h"
#include "platform/gui/Modal.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Shell.h"
#include "platform/gui/CommCtrl.h"
#include "platform/gui/FolderBrowser.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Processes.h"
#include "platform/os/Profile.h"
#include "platform/resources/Modules.h"
#include "platform/resources/ResourceTemplates.h"
#include "tests/copywizard/WizardFixture.h"
#include "tools/sample/SampleDiscList.h"
#include "tools/sample/SampleInstallation.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using kez::CHalvardApp;
using kez::CHalvardDlg;
using platform::Robot;

constexpr unsigned long long kFreeOnC = 3'500'000'000;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string golden(const std::string& name)
{
    return readFile(std::string(KEZ_COPYWIZARD_GOLDEN_DIR "/") + name);
}

std::string windowText(HWND hwnd)
{
    char text[4096] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

bool isMessageBox(HWND hwnd)
{
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return std::string(name) == platform::kMessageBoxClass;
}

// The lines of a list box.
std::vector<std::string> listLines(HWND dialog, int id)
{
    std::vector<std::string> lines;
    HWND list = GetDlgItem(dialog, id);
    auto count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[1024] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// Clicks the check box of a check list's line, as a user does.
void clickCheck(HWND page, int listId, int line)
{
    HWND list = GetDlgItem(page, listId);
    RECT area{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(&area));
    Robot::clickAt(list, {area.left + 8, (area.top + area.bottom) / 2});
}

// A process whose program file has the given name: a copy of sleep, running until the end, on
// the registry hive `hive` (this test's when empty).
class NamedProcess {
public:
    NamedProcess(const std::string& folder, const std::string& name, const std::string& hive = {})
    {
        // A folder of its own for each: a program file rewritten while a process started before
        // still has it open for writing would not start ("text file busy").
        static int made = 0;
        std::string own = folder + "/process-" + std::to_string(++made);
        fs::create_directories(own);
        std::string program = own + "/" + name;
        fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
        fs::permissions(program, fs::perms::owner_all);
        std::string seconds = "60";
        char* argv[] = {program.data(), seconds.data(), nullptr};
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v)
            if (hive.empty() || !std::string(*v).starts_with("KEZ_REGISTRY="))
                variables.push_back(*v);
        if (!hive.empty())
            variables.push_back("KEZ_REGISTRY=" + hive);
        std::vector<char*> env;
        for (std::string& v : variables)
            env.push_back(v.data());
        env.push_back(nullptr);
        // Running as that program before the test looks for it: a start that failed (the file
        // still open for writing in a process another thread was starting) is made again.
        for (int attempt = 0; attempt < 5 && !running(program); ++attempt) {
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, env.data()) != 0)
                pid_ = 0;
            for (int i = 0; i < 100 && pid_ > 0 && !running(program); ++i) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~NamedProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;
    pid_t pid() const { return pid_; }

private:
    // Running as the program with its environment in place (a process that is being started
    // shows its program a moment before its environment).
    bool running(const std::string& program) const
    {
        std::error_code error;
        return pid_ > 0 &&
               fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", error) == program &&
               !readFile("/proc/" + std::to_string(pid_) + "/environ").empty();
    }

    pid_t pid_ = 0;
};

class HalvardWizardTest : public kez::test::WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        formerFolder_ = fs::current_path();
        // The wizard's server check looks at the processes of the machine, which other programs
        // share: no server runs unless a test says so.
        kez::IntroPage::setServerCheck([] { return false; });
        kez::sample::writeSampleInstallation(dir_.file("install"));
        installation_ = std::make_unique<kez::sample::SampleInstallation>(dir_.file("install"));
        platform::Registry::writeString(kez::kInstallationKey, "Path", installation_->root);
        platform::Drives::define({'C', installation_->file("drive_c"), DRIVE_FIXED, "SYSTEM", 1});
        platform::Drives::define({'D', installation_->file("discs/BRIMP2611"), DRIVE_CDROM,
                                  "BRIMP2611", 2});
        drives_.insert(drives_.end(), {'C', 'D'});
        platform::Drives::setFreeSpace('C', kFreeOnC);
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/halvard.res");
        platform::Desktop::clearRequests();
    }

    void TearDown() override
    {
        Robot::onModal({});
        kez::IntroPage::setServerCheck({});
        platform::Registry::deleteValue(kez::kInstallationKey, "Path");
        platform::ResourceModules::setProgramPack("");
        fs::current_path(formerFolder_);
        WizardFixture::TearDown();
    }

    // Runs the wizard; `script` drives the sheet once it shows, `onBox` answers message boxes
    // and `onDialog` the other modal windows.
    void runWizard(std::function<void(CHalvardDlg&)> script)
    {
        CHalvardApp app;
        app.InitApplication();
        Robot::onModal([&](HWND window) {
            if (isMessageBox(window)) {
                if (onBox)
                    onBox(window);
                return;
            }
            if (app.sheet() && window == app.sheet()->m_hWnd) {
                Robot::pump();
                script(*app.sheet());
                return;
            }
            if (onDialog)
                onDialog(window);
        });
        app.InitInstance();
        // The main window's end asks the program to quit; the next test's wizard must not.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        result_ = app.result();
        helpLog_ = app.helpLog().size();
    }

    static void next(CHalvardDlg& sheet)
    {
        Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZNEXT));
        Robot::pump();
    }
    static void back(CHalvardDlg& sheet)
    {
        Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZBACK));
        Robot::pump();
    }
    // Next until the page at `index` shows (false when a page stays).
    static bool nextTo(CHalvardDlg& sheet, int index)
    {
        while (sheet.GetActiveIndex() < index) {
            int before = sheet.GetActiveIndex();
            next(sheet);
            if (sheet.GetActiveIndex() == before) {
                ADD_FAILURE() << "stayed on page " << before << " with buttons " << buttons(sheet)
                              << " after " << platform::MessageBoxes::log().back().text;
                return false;
            }
        }
        return true;
    }
    // Waits for the worker to end the run.
    static void waitForFinish(CHalvardDlg& sheet)
    {
        for (int i = 0; i < 20000 && !sheet.actionPage.finished(); ++i) {
            Robot::pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Robot::pump();
    }

    static std::string buttons(CHalvardDlg& sheet)
    {
        std::string s;
        for (auto [id, name] : {std::pair{ID_WIZBACK, "back "}, {ID_WIZNEXT, "next "},
                                {ID_WIZFINISH, "finish "}, {static_cast<UINT>(IDCANCEL), "cancel"}}) {
            HWND button = GetDlgItem(sheet.m_hWnd, static_cast<int>(id));
            if (IsWindowVisible(button) && IsWindowEnabled(button))
                s += name;
        }
        return s;
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const auto& box : platform::MessageBoxes::log())
            out.push_back(std::to_string(box.helpId) + " " + box.text);
        return out;
    }

    std::string configuration() const
    {
        platform::ProfileFile settings(installation_->settingsPath());
        std::string out = "[DeviceWindow]\n";
        for (const auto& key : settings.keys("DeviceWindow"))
            out += key + "=" + settings.readString("DeviceWindow", key, "") + "\n";
        out += "[registry]\nDataLocation=" + catalogLocation().value_or("(none)") + "\n";
        return out;
    }

    // A screenshot of the window into the test's folder (and KEZ_SCREENSHOTS when set).
    void photograph(HWND window, const std::string& name)
    {
        ASSERT_TRUE(Robot::screenshot(window, dir_.file(name + ".png"))) << name;
        if (const char* folder = std::getenv("KEZ_SCREENSHOTS"))
            Robot::screenshot(window, std::string(folder) + "/" + name + ".png");
    }

    std::function<void(HWND)> onBox;
    std::function<void(HWND)> onDialog;
    std::unique_ptr<kez::sample::SampleInstallation> installation_;
    fs::path formerFolder_;
    INT_PTR result_ = 0;
    size_t helpLog_ = 0;
};

TEST_F(HalvardWizardTest, WholeCopyFromNextToFinish)
{
    std::vector<std::string> captions, pageButtons;
    std::string log, summary;
    runWizard([&](CHalvardDlg& sheet) {
        for (int page = CHalvardDlg::kIntro; page <= CHalvardDlg::kSummary; ++page) {
            ASSERT_EQ(sheet.GetActiveIndex(), page);
            captions.push_back(windowText(sheet.m_hWnd));
            pageButtons.push_back(buttons(sheet));
            photograph(sheet.m_hWnd, "page" + std::to_string(page));
            if (page == CHalvardDlg::kSummary) {
                for (const auto& line : listLines(sheet.summaryPage.m_hWnd, IDC_SUMMARY_LIST))
                    summary += line + "\n";
            }
            next(sheet);
        }
        waitForFinish(sheet);
        photograph(sheet.m_hWnd, "page6");
        pageButtons.push_back(buttons(sheet));
        log = sheet.actionPage.logText();
        Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZFINISH));
    });
    EXPECT_EQ(result_, static_cast<INT_PTR>(ID_WIZFINISH));
    const std::vector<std::string> expectedCaptions = {
        "Halvard - Introduction", "Halvard - Step 1 of 6 - Select Data To Copy ",
        "Halvard - Step 2 of 6 - Remove Existing data",
        "Halvard - Step 3 of 6 - Select Location Where Data Will Be Copied",
        "Halvard - Step 4 of 6 - Where Each Disc Will Be Copied To",
        "Halvard - Step 5 of 6 - Summary"};
    EXPECT_EQ(captions, expectedCaptions);
    const std::vector<std::string> expectedButtons = {
        "next cancel", "back next cancel", "back next cancel", "back next cancel",
        "back next cancel", "back next cancel", "finish "};
    EXPECT_EQ(pageButtons, expectedButtons);
    EXPECT_EQ(summary, golden("wizard-summary.txt"));
    EXPECT_EQ(log, golden("wizard-log.txt"));
    EXPECT_EQ(configuration(), golden("wizard-settings.txt"));
    EXPECT_TRUE(messages().empty()) << messages().front();
}

TEST_F(HalvardWizardTest, EscapeAndTheCloseBoxDoNothingOnTheLastStep)
{
    int pageAfter = -1;
    runWizard([&](CHalvardDlg& sheet) {
        ASSERT_TRUE(nextTo(sheet, CHalvardDlg::kAction));
        waitForFinish(sheet);
        Robot::key(VK_ESCAPE);
        SendMessageA(sheet.m_hWnd, WM_CLOSE, 0, 0);
        Robot::pump();
        pageAfter = sheet.GetActiveIndex();
        Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZFINISH));
    });
    EXPECT_EQ(pageAfter, CHalvardDlg::kAction);
    EXPECT_EQ(result_, static_cast<INT_PTR>(ID_WIZFINISH));
}

// What the progress bar of step 6 is told while the worker runs, and whether it shows then.
struct BarWatch {
    static inline WNDPROC barProc = nullptr;
    static inline int moves = 0;
    static inline bool hiddenWhileMoving = false;
    static inline LPARAM range = -1;
    static inline WPARAM position = 0;

    static void watch(HWND bar)
    {
        moves = 0;
        hiddenWhileMoving = false;
        range = -1;
        position = 0;
        barProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc)));
    }
    static LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == PBM_SETRANGE32)
            range = lParam;
        if (message == PBM_SETPOS) {
            ++moves;
            hiddenWhileMoving = hiddenWhileMoving || !IsWindowVisible(hwnd);
            position = wParam;
        }
        return CallWindowProcA(barProc, hwnd, message, wParam, lParam);
    }
};

// The static text of a page that begins with `start`.
HWND staticStarting(HWND page, const std::string& start)
{
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (windowText(child).starts_with(start))
            return child;
    return nullptr;
}

// Step 6's text speaks of "the Progress Bar below": the bar stands between that text and the
// last one, as wide as the text, and shows while the disc is copied, ending at the bytes copied
// also when the copy is over before the bar's next move was due (the sample disc copies in a
// moment); when the run ends it goes, with "Cancel Current Operation" disabled and only Finish
// enabled.
TEST_F(HalvardWizardTest, TheProgressBarBelowItsTextFollowsTheCopyAndGoesAtTheEnd)
{
    RECT bar{}, above{}, below{};
    bool barShownAtEnd = true, cancelEnabledAtEnd = true;
    std::string buttonsAtEnd;
    runWizard([&](CHalvardDlg& sheet) {
        ASSERT_TRUE(nextTo(sheet, CHalvardDlg::kSummary));
        sheet.actionPage.setThreadMaker([&sheet](std::function<void()> job) {
            BarWatch::watch(GetDlgItem(sheet.actionPage.m_hWnd, IDC_PROGRESS));
            return std::thread(std::move(job));
        });
        next(sheet);
        waitForFinish(sheet);
        HWND page = sheet.actionPage.m_hWnd;
        HWND progress = GetDlgItem(page, IDC_PROGRESS);
        ASSERT_TRUE(progress);
        GetWindowRect(progress, &bar);
        HWND text = staticStarting(page, "The Progress Bar below indicates");
        HWND last = staticStarting(page, "When the last action has completed");
        ASSERT_TRUE(text && last);
        GetWindowRect(text, &above);
        GetWindowRect(last, &below);
        barShownAtEnd = IsWindowVisible(progress);
        cancelEnabledAtEnd = IsWindowEnabled(GetDlgItem(page, IDC_CANCEL_OPERATION));
        buttonsAtEnd = buttons(sheet);
        Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZFINISH));
    });
    EXPECT_GT(BarWatch::moves, 0);
    EXPECT_FALSE(BarWatch::hiddenWhileMoving);
    EXPECT_GT(BarWatch::range, 0);
    // The bar ends at the bytes copied, in thousands.
    std::uintmax_t copied = 0;
    for (const auto& entry :
         fs::recursive_directory_iterator(installation_->file("drive_c/BRIMOLTData/BRIMP2611")))
        if (entry.is_regular_file())
            copied += entry.file_size();
    EXPECT_GT(copied, 0u);
    EXPECT_EQ(BarWatch::position, copied / 1000);
    EXPECT_GE(bar.top, above.bottom);
    EXPECT_LE(bar.bottom, below.top);
    EXPECT_EQ(bar.left, above.left);
    EXPECT_GT(bar.right - bar.left, (above.right - above.left) * 9 / 10);
    EXPECT_FALSE(barShownAtEnd);
    EXPECT_FALSE(cancelEnabledAtEnd);
    EXPECT_EQ(buttonsAtEnd, "finish ");
}

// A worker whose thread cannot be made: the page says so, nothing is copied or rewritten, and
// Finish is the way out.
TEST_F(HalvardWizardTest, AWorkerThatCannotStartLeavesFinishEnabled)
{
    const std::string before = configuration();
    std::string log, buttonsAfter;
    bool cancelOperationEnabled = true;
    runWizard([&](CHalvardDlg& sheet) {
        ASSERT_TRUE(nextTo(sheet, CHalvardDlg::kSummary));
        sheet.actionPage.setThreadMaker([](std::function<void()>) -> std::thread {
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
        next(sheet);
        ASSERT_EQ(sheet.GetActiveIndex(), CHalvardDlg::kAction);
        log = sheet.actionPage.logText();
        buttonsAfter = buttons(sheet);
        cancelOperationEnabled =
            IsWindowEnabled(GetDlgItem(sheet.actionPage.m_hWnd, IDC_CANCEL_OPERATION));
        Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZFINISH));
    });
    EXPECT_EQ(log, "The copy could not be started: the system has no room for another thread.\r\n");
    EXPECT_EQ(buttonsAfter, "finish ");
    EXPECT_FALSE(cancelOperationEnabled);
    EXPECT_EQ(result_, static_cast<INT_PTR>(ID_WIZFINISH));
    EXPECT_EQ(configuration(), before);
    EXPECT_FALSE(fs::exists(installation_->file("drive_c/BRIMOLTData/BRIMP2611")));
}

// Kez (its mutex), this installation's shop-system server (a process of that name on this
// installation's registry hive) or neither, tested on the intro page and again when the
// summary's Next is about to rewrite the settings. A server of another installation is no
// reason to stop; each refusal is the message as it stands, nothing added.
TEST_F(HalvardWizardTest, IntroAndSummaryRefuseWhileKezOrThisInstallationsServerRuns)
{
    kez::IntroPage::setServerCheck({});  // the processes themselves
    const std::string otherHive = dir_.file("other-installation/registry.reg");
    fs::create_directories(fs::path(otherHive).parent_path());
    std::ofstream(otherHive) << "REGEDIT4\n";
    struct Case {
        const char* what;
        const char* process;  // a program file name, or null
        std::string hive;     // the process's registry hive; empty: this installation's
        bool mutex;
        std::string message;  // the box shown, or empty
    };
    const std::string serverRuns = "2015 You must stop the Brimolt rUvir Server from running "
                                   "before you can continue this process.";
    const Case cases[] = {
        {"Kez runs", nullptr, "", true,
         "2014 You must stop Brimolt for Windows from running before you can continue this "
         "process."},
        {"the server runs", "brishop", "", false, serverRuns},
        {"another installation's server runs", "brishop", otherHive, false, ""},
        {"the server's vehicle server is not the server", "BRiShopVehicleServer", "", false, ""},
        {"the test client is not the server", "brishopclient", "", false, ""},
        {"nothing runs", nullptr, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> pages;
        std::vector<std::string> boxes;
        auto tryNext = [&](CHalvardDlg& sheet) {
            platform::MessageBoxes::clearLog();
            std::unique_ptr<NamedProcess> process;
            if (c.process)
                process = std::make_unique<NamedProcess>(dir_.path(), c.process, c.hive);
            HANDLE mutex = c.mutex ? CreateMutexA(nullptr, FALSE, "Global\\KIVAppRunning") : nullptr;
            int before = sheet.GetActiveIndex();
            next(sheet);
            pages.push_back(sheet.GetActiveIndex() - before);
            boxes.push_back(messages().empty() ? "" : messages().front());
            if (mutex)
                CloseHandle(mutex);
        };
        runWizard([&](CHalvardDlg& sheet) {
            tryNext(sheet);
            ASSERT_TRUE(nextTo(sheet, CHalvardDlg::kSummary));
            tryNext(sheet);
            if (sheet.GetActiveIndex() == CHalvardDlg::kAction)
                waitForFinish(sheet);
            Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZFINISH));
            Robot::click(sheet.m_hWnd, IDCANCEL);
        });
        const int moved = c.message.empty() ? 1 : 0;
        EXPECT_EQ(pages, (std::vector<int>{moved, moved}));
        EXPECT_EQ(boxes, (std::vector<std::string>{c.message, c.message}));
    }
}

TEST_F(HalvardWizardTest, WithoutTheInstallationFolderNextIsRefused)
{
    platform::Registry::deleteValue(kez::kInstallationKey, "Path");
    int page = -1;
    runWizard([&](CHalvardDlg& sheet) {
        next(sheet);
        page = sheet.GetActiveIndex();
        Robot::click(sheet.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(page, CHalvardDlg::kIntro);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(platform::MessageBoxes::log().back().helpId, 2011u);
    EXPECT_EQ(result_, IDCANCEL);
}

// Checking the Varnholt disc asks once until its line is unchecked; Check All asks nothing.
TEST_F(HalvardWizardTest, TheVarnholtQuestion)
{
    const std::string imageFiles = installation_->file("discs/BRIMP2611");
    std::ofstream(installation_->file("SubsetListP4.xml"))
        << kez::sample::discListXml(
               {{"BRDOM2611", "Brimolt Domestic 11/2026", "BRDOM2611.cid",
                 kez::sample::discFiles(installation_->file("drive_c/BRIMOLTData/BRDOM2611"))},
                {"BRIMP2611", "Brimolt Import 11/2026", "BRIMP2611.cid",
                 kez::sample::discFiles(imageFiles)},
                {"Varnholt", "Varnholt 11/2026", "Varnholt.cid", kez::sample::discFiles(imageFiles)}});
    enum Action { clickVarnholt, clickImport, checkAll };
    struct Case {
        const char* what;
        std::vector<Action> actions;
        std::vector<int> answers;
        int questions;
        int varnholtChecked;
    };
    const Case cases[] = {
        {"Yes keeps it and a click elsewhere asks nothing", {clickVarnholt, clickImport}, {IDYES},
         1, 1},
        {"No unchecks it", {clickVarnholt}, {IDNO}, 1, 0},
        {"unchecking and checking again asks again",
         {clickVarnholt, clickVarnholt, clickVarnholt}, {IDYES, IDYES}, 2, 1},
        {"Check All asks nothing; the next click does", {checkAll, clickImport}, {IDNO}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MessageBoxes::clearLog();
        std::vector<std::string> initial;
        int checked = -1;
        runWizard([&](CHalvardDlg& sheet) {
            next(sheet);
            HWND page = sheet.availableDiscsPage.m_hWnd;
            for (int line = 0; line < 3; ++line)
                initial.push_back(std::to_string(sheet.availableDiscsPage.discList.GetCheck(line)));
            Robot::answerMessageBoxes(c.answers);
            for (Action action : c.actions) {
                if (action == checkAll)
                    Robot::click(page, IDC_CHECK_ALL);
                else
                    clickCheck(page, IDC_DISC_LIST, action == clickVarnholt ? 2 : 1);
            }
            checked = sheet.availableDiscsPage.discList.GetCheck(2);
            Robot::click(sheet.m_hWnd, IDCANCEL);
        });
        // The installed domestic disc and the Varnholt disc are not preselected.
        EXPECT_EQ(initial, (std::vector<std::string>{"0", "1", "0"}));
        int questions = 0;
        for (const auto& box : platform::MessageBoxes::log())
            questions += box.helpId == 2010;
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(checked, c.varnholtChecked);
        platform::MessageBoxes::clearScript();
    }
}

// Step 3 lists the drives with their room; the mapping dialog greys a drive without room and
// keeps a folder with ".." out of the plan. No folder at all puts the copy at the drive's root.
TEST_F(HalvardWizardTest, ChangeMappingOffersOnlyDrivesWithRoomAndPlainFolders)
{
    defineDrive('F', DRIVE_FIXED, 2'000'000'000);
    std::vector<std::string> driveLines, before, after, atTheRoot;
    std::vector<DWORD_PTR> selectable;
    int selectionOnFull = 0;
    BOOL okOnFull = TRUE;
    bool stayedOnDots = false;
    bool secondTime = false;
    onDialog = [&](HWND dialog) {
        if (secondTime) {
            Robot::typeInto(dialog, IDC_PATH_ON_DRIVE, "");
            Robot::key(VK_DELETE);  // the folder's text, selected, goes
            Robot::click(dialog, IDOK);
            return;
        }
        secondTime = true;
        photograph(dialog, "change-mapping");
        HWND drives = GetDlgItem(dialog, IDC_MAPPING_DRIVES);
        for (int line = 0; line < 2; ++line)
            selectable.push_back(static_cast<DWORD_PTR>(
                SendMessageA(drives, LB_GETITEMDATA, static_cast<WPARAM>(line), 0)));
        Robot::chooseListItem(dialog, IDC_MAPPING_DRIVES, 1);
        selectionOnFull = static_cast<int>(SendMessageA(drives, LB_GETCURSEL, 0, 0));
        okOnFull = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        Robot::chooseListItem(dialog, IDC_MAPPING_DRIVES, 0);
        Robot::typeInto(dialog, IDC_PATH_ON_DRIVE, "..\\Elsewhere");
        Robot::click(dialog, IDOK);
        stayedOnDots = IsWindow(dialog) && IsWindowVisible(dialog);
        Robot::typeInto(dialog, IDC_PATH_ON_DRIVE, "Copies");
        Robot::click(dialog, IDOK);
    };
    runWizard([&](CHalvardDlg& sheet) {
        ASSERT_TRUE(nextTo(sheet, CHalvardDlg::kDevices));
        driveLines = listLines(sheet.availableDevicesPage.m_hWnd, IDC_DRIVE_LIST);
        next(sheet);
        HWND page = sheet.mappingPage.m_hWnd;
        before = listLines(page, IDC_MAPPING_LIST);
        Robot::chooseListItem(page, IDC_MAPPING_LIST, 0);
        Robot::click(page, IDC_CHANGE_DRIVE);
        after = listLines(page, IDC_MAPPING_LIST);
        Robot::chooseListItem(page, IDC_MAPPING_LIST, 0);
        Robot::click(page, IDC_CHANGE_DRIVE);
        atTheRoot = listLines(page, IDC_MAPPING_LIST);
        Robot::click(sheet.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(driveLines, (std::vector<std::string>{"c:\\BRIMOLTData  ( 3.500 GB Free Space)",
                                                    "f:\\BRIMOLTData  ( 0.000 GB Free Space)"}));
    EXPECT_EQ(before, (std::vector<std::string>{"BRIMP2611 will be copied to c:\\BRIMOLTData"}));
    EXPECT_EQ(selectable, (std::vector<DWORD_PTR>{1, 0}));
    EXPECT_EQ(selectionOnFull, LB_ERR);
    EXPECT_FALSE(okOnFull);
    EXPECT_TRUE(stayedOnDots);
    EXPECT_EQ(after, (std::vector<std::string>{"BRIMP2611 will be copied to c:\\Copies"}));
    EXPECT_EQ(atTheRoot, (std::vector<std::string>{"BRIMP2611 will be copied to c:\\"}));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages().front(), "0 The folder:\n\n..\\Elsewhere\n\nis invalid. Please reenter.");
}

// Only data folders outside the installation are offered for removal.
TEST_F(HalvardWizardTest, OnlyDataFoldersOutsideTheInstallationAreOffered)
{
    platform::Drives::define({'I', dir_.path(), DRIVE_FIXED, "INSTALL", 3});
    drives_.push_back('I');
    dir_.write("install/brimolt.ver", "Brimolt installation\r\n");
    fs::create_directories(installation_->file("drive_c/Plain"));
    dir_.write("install/drive_c/Plain/notes.txt", "not data");
    platform::ProfileFile settings(installation_->settingsPath());
    settings.write("DeviceWindow", "Device_2", "C:\\,0");
    settings.write("DeviceWindow", "Device_3", "I:\\install,0");
    settings.write("DeviceWindow", "Device_4", "C:\\Plain,0");
    std::vector<std::string> offers;
    runWizard([&](CHalvardDlg& sheet) {
        ASSERT_TRUE(nextTo(sheet, CHalvardDlg::kInstalled));
        auto& list = sheet.installedDiscsPage.installedList;
        for (int line = 0; line < list.GetCount(); ++line) {
            CString text;
            list.GetText(line, text);
            std::string folder(text);
            folder = folder.substr(folder.rfind('(') + 1);
            offers.push_back(folder + (list.IsEnabled(line) ? " offered" : " not offered") +
                             (list.GetCheck(line) ? " checked" : ""));
        }
        Robot::click(sheet.m_hWnd, IDCANCEL);
    });
    EXPECT_EQ(offers, (std::vector<std::string>{"C:\\BRIMOLTData\\BRDOM2611) offered",
                                                "C:\\) not offered", "I:\\install) not offered",
                                                "C:\\Plain) not offered"}));
}

// Network mode: the folders found below a chosen folder become the data sources; Back on the
// summary reopens the dialog.
TEST_F(HalvardWizardTest, NetworkDataFoldersReplaceTheCopies)
{
    defineDrive('N', DRIVE_REMOTE);
    writeOnDrive('N', "Data/Disc/brimolt.ver", "Brimolt Domestic 11/2026\r\n");
    writeOnDrive('N', "Data/Inner/Two/brimolt.ver", "Brimolt Import 11/2026\r\n");
    writeOnDrive('N', "Data/Empty/readme.txt", "");
    std::error_code ignored;
    fs::create_directory_symlink("..", onDrive('N', "Data/Inner/Two/Loop"), ignored);
    fs::create_directory_symlink("..", onDrive('N', "Data/Empty/Up"), ignored);
    Robot::answerMessageBoxes({IDOK, IDOK});
    int networkDialogs = 0;
    BOOL okWhenEmpty = TRUE;
    std::vector<std::string> found;
    onDialog = [&](HWND dialog) {
        if (GetDlgItem(dialog, kFolderBrowserTree)) {
            Robot::typeInto(dialog, kFolderBrowserEdit, "n:\\Data");
            photograph(dialog, "folder-browser");
            Robot::click(dialog, IDOK);
            return;
        }
        if (++networkDialogs > 1) {
            Robot::click(dialog, IDCANCEL);
            return;
        }
        okWhenEmpty = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        Robot::click(dialog, IDC_BROWSE_DATA);
        found = listLines(dialog, IDC_NETWORK_LIST);
        photograph(dialog, "network-data");
        Robot::click(dialog, IDOK);
    };
    std::vector<std::string> summary;
    int afterBack = -1;
    std::string log;
    runWizard([&](CHalvardDlg& sheet) {
        next(sheet);
        Robot::click(sheet.availableDiscsPage.m_hWnd, IDC_USE_NETWORK_DATA);
        Robot::pump();
        summary = listLines(sheet.summaryPage.m_hWnd, IDC_SUMMARY_LIST);
        back(sheet);
        afterBack = sheet.GetActiveIndex();
        next(sheet);
        waitForFinish(sheet);
        log = sheet.actionPage.logText();
        Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZFINISH));
    });
    EXPECT_FALSE(okWhenEmpty);
    // In the order the file system lists the folders.
    ASSERT_EQ(found.size(), 2u);
    std::vector<std::string> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"n:\\Data\\Disc", "n:\\Data\\Inner\\Two"}));
    EXPECT_EQ(summary, (std::vector<std::string>{
                           "Use " + found[0] + " as a data source",
                           "Use " + found[1] + " as a data source",
                           "Update Brimolt Configuration file with new disc information"}));
    EXPECT_EQ(networkDialogs, 2);
    EXPECT_EQ(afterBack, CHalvardDlg::kSummary);
    EXPECT_EQ(log, "Adding network drives... Done.\r\nUpdating Brimolt Configuration file... Done.\r\n");
    EXPECT_NE(configuration().find("Device_1=" + found[0] + ",0\nDevice_2=" + found[1] + ",0"),
              std::string::npos)
        << configuration();
}

// The progress page's log at the end of runs that did not simply copy.
TEST_F(HalvardWizardTest, ProgressLogs)
{
    const std::string copying = "Copying BRIMP2611 to c:\\BRIMOLTData\\BRIMP2611... ";
    const std::string updating = "Updating Brimolt Configuration file... ";
    enum Setup { insertAtPrompt, cancelAtPrompt, cancelDuringCopy, settingsUnwritable };
    struct Case {
        const char* what;
        Setup setup;
        std::string log;
    };
    const Case cases[] = {
        {"the disc inserted at the worker's prompt", insertAtPrompt,
         copying + "Done.\r\n" + updating + "Done.\r\n"},
        {"the prompt cancelled", cancelAtPrompt, copying + "Cancelled.\r\n" + updating + "Done.\r\n"},
        {"Cancel Current Operation during the copy", cancelDuringCopy,
         copying + "Cancelled.\r\n" + updating + "Done.\r\n"},
        {"a settings file that cannot be written", settingsUnwritable,
         copying + "Done.\r\n" + updating + "Failed.\r\n"},
    };
    const std::string importDisc = installation_->file("discs/BRIMP2611");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A server that started since the last case makes the set-up skip the test.
        if (IsSkipped())
            return;
        platform::MessageBoxes::clearLog();
        if (c.setup == insertAtPrompt || c.setup == cancelAtPrompt) {
            platform::Drives::ejectDisc('D');
            platform::MessageBoxes::setPresenter(
                [&](HWND, const std::string&, const std::string&, UINT, DWORD helpId) {
                    if (helpId == 2002 && c.setup == insertAtPrompt)
                        platform::Drives::insertDisc('D', importDisc, "BRIMP2611");
                    return c.setup == insertAtPrompt ? IDOK : IDCANCEL;
                });
        }
        if (c.setup == cancelDuringCopy) {
            kez::sample::growDisc(importDisc, 16'000'000);
            kez::sample::writeDiscListSample(*installation_);
        }
        std::string log;
        runWizard([&](CHalvardDlg& sheet) {
            ASSERT_TRUE(nextTo(sheet, CHalvardDlg::kSummary));
            if (c.setup == settingsUnwritable) {
                fs::remove(installation_->settingsPath());
                fs::create_symlink(dir_.file("missing/kez.ini"), installation_->settingsPath());
            }
            if (c.setup == cancelDuringCopy) {
                // The user cancels when the bar shows the copy's first progress: the worker
                // waits for the bar meanwhile, so the cancel lands in the middle of the copy.
                // The bar exists once the page shows, when the worker is started.
                sheet.actionPage.setThreadMaker([&sheet](std::function<void()> job) {
                    static HWND page;
                    static WNDPROC barProc;
                    page = sheet.actionPage.m_hWnd;
                    barProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                        GetDlgItem(page, IDC_PROGRESS), GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT m, WPARAM w,
                                                       LPARAM l) -> LRESULT {
                            if (m == PBM_SETPOS && page) {
                                HWND clicked = page;
                                page = nullptr;
                                // What the button's click sends its page, at once.
                                SendMessageA(clicked, WM_COMMAND,
                                             MAKEWPARAM(IDC_CANCEL_OPERATION, BN_CLICKED),
                                             reinterpret_cast<LPARAM>(
                                                 GetDlgItem(clicked, IDC_CANCEL_OPERATION)));
                            }
                            return CallWindowProcA(barProc, hwnd, m, w, l);
                        })));
                    return std::thread(std::move(job));
                });
            }
            next(sheet);
            waitForFinish(sheet);
            log = sheet.actionPage.logText();
            Robot::click(sheet.m_hWnd, static_cast<int>(ID_WIZFINISH));
        });
        EXPECT_EQ(log, c.log);
        if (c.setup == settingsUnwritable) {
            ASSERT_FALSE(messages().empty());
            EXPECT_NE(messages().back().find("kez.ini could not be written"), std::string::npos)
                << messages().back();
        }
        platform::MessageBoxes::setPresenter({});
        TearDown();
    }
}

TEST_F(HalvardWizardTest, HelpOpensTheTopicOfTheMessage)
{
    platform::MessageBoxes::setPresenter(platform::showMessageBoxWindow);
    onBox = [](HWND box) {
        Robot::click(box, IDHELP);
        Robot::click(box, IDOK);
    };
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Global\\KIVAppRunning");
    runWizard([&](CHalvardDlg& sheet) {
        next(sheet);
        Robot::click(sheet.m_hWnd, IDCANCEL);
    });
    CloseHandle(mutex);
    ASSERT_FALSE(platform::Desktop::requests().empty());
    const auto& request = platform::Desktop::requests().back();
    EXPECT_EQ(request.kind, "help");
    EXPECT_TRUE(request.file.ends_with(".CHM")) << request.file;
    EXPECT_EQ(request.command, HH_HELP_CONTEXT);
    EXPECT_EQ(request.data, 2014u);
}

// The version line from a program file: none, the English block of code page 1252, or only
// another language's block.
TEST(HalvardVersionText, ComesFromTheEnglishStringTable)
{
    kez::test::TempDir dir;
    auto withTable = [](const char* language) {
        platform::VersionInfo info;
        info.productVersion[0] = 11;
        info.strings.push_back({language, {{"ProductVersion", "11.26.0.1"}}});
        return "MZ" + platform::encodeVersionInfo(info) + "tail";
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"no version resource", "MZ plain program", "Version Not Available"},
        {"the English block", withTable("040904e4"), "Version 11.26.0.1"},
        {"another language's block only", withTable("040704b0"), "Product Version Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("program", c.bytes);
        EXPECT_EQ(kez::IntroPage::getVersionText(dir.file("program")), c.expected);
    }
    EXPECT_EQ(kez::IntroPage::getVersionText(std::string(KEZ_BIN) + "/halvard"),
              "Version 11.26.0.1");
}

TEST(HalvardFolderNames, TypedFoldersAreCheckedNameByName)
{
    using kez::CPathDialog;
    struct Case {
        const char* folder;
        CPathDialog::FolderCheck check;
    };
    const Case cases[] = {
        {"c:\\", CPathDialog::kValid},
        {"c:\\BRIMOLTData\\Disc", CPathDialog::kValid},
        {"c:\\BRIMOLTData\\", CPathDialog::kInvalid},
        {"c:\\..\\x", CPathDialog::kInvalid},
        {"c:\\.hidden", CPathDialog::kInvalid},
        {"c:\\what?", CPathDialog::kInvalid},
        {"c:\\a \\b", CPathDialog::kInvalid},
        {"\\\\server\\share", CPathDialog::kInvalid},
        {"c:", CPathDialog::kInvalid},
        {"1:\\x", CPathDialog::kInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPathDialog::checkOrCreateFolder(c.folder, CPathDialog::FolderMode::checkOnly),
                  c.check)
            << c.folder;
    EXPECT_TRUE(kez::isValidFolderPath("BRIMOLTData\\Copies"));
    EXPECT_FALSE(kez::isValidFolderPath("..\\Other"));
    EXPECT_FALSE(kez::isValidFolderPath(""));
}

}  // namespace
