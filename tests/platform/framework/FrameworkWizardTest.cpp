// A wizard of three pages whose middle page starts a worker thread; the worker writes into the
// page's controls and tells the page it is done through synchronous messages from its thread,
// and the page then turns Back and Next on.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/PropertySheet.h"
#include "platform/framework/WinApp.h"
#include "tests/platform/controls/ControlTestSupport.h"

using namespace kez::test;

namespace {

// Drives property sheets in wizard mode from a modal-loop handler, which presses buttons by
// message or by the Enter key and records the caption and enabled buttons as one string per step.
// In the copy test, activating the middle page creates a suspended worker, gives it the page's
// window and resumes it. The worker then waits at a shared gate until the handler opens it, and
// its messages are handled on the page's own thread. The gate pointer and the modal handler must
// both be in place before DoModal, since everything else happens inside that call.
constexpr UINT WM_COPY_DONE = WM_APP + 2;
constexpr int kProgress = 30;
constexpr int kName = 31;

platform::DialogTemplate page(const char* caption, std::vector<platform::DialogItemTemplate> items)
{
    platform::DialogTemplate t = dialogTemplate(std::move(items), 180, 80);
    t.title = caption;
    return t;
}

// Lets the test decide when the worker starts writing.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void wait()
    {
        std::unique_lock lock(mutex);
        // The predicate covers a release that comes before the wait: open is already true and the
        // wait returns at once. It also sends the thread back to sleep after a spurious wakeup.
        opened.wait(lock, [this] { return open; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the change cannot fall between a waiter's check of the flag and
        // its going to sleep.
        open = true;
        opened.notify_all();
    }
};
// A global because the framework creates the worker from its runtime class, which leaves no
// constructor argument to pass the gate in. It points at a local of the running test.
Gate* g_gate = nullptr;

class CopyWorker : public CWinThread {
    DECLARE_DYNCREATE(CopyWorker)
public:
    HWND page = nullptr;
    BOOL InitInstance() override { return TRUE; }
    // Replaces the thread's message loop, so the thread ends when this returns.
    int Run() override
    {
        g_gate->wait();
        HWND progress = ::GetDlgItem(page, kProgress);
        for (int copied = 1; copied <= 3; ++copied) {
            // The string may be a local of the loop: SendMessage returns after the receiving
            // thread has handled the text. The last pass leaves "3 of 3".
            std::string text = std::to_string(copied) + " of 3";
            ::SendMessageA(progress, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        ::SendMessageA(page, WM_COPY_DONE, 0, 0);
        return 0;
    }
};
IMPLEMENT_DYNCREATE(CopyWorker, CWinThread)

class WelcomePage : public CPropertyPage {
public:
    WelcomePage()
    {
        SetTemplate(page("Welcome", {item(platform::kStaticAtom, SS_LEFT, -1, 5, 5, 150, 10, "Copy the discs."),
                                     [] {
                                         // Built in a lambda because the class name has to be set
                                         // on the item after item() has made it.
                                         auto field = item(0, WS_TABSTOP | WS_BORDER, kName, 5, 20, 100, 12);
                                         field.className = kTestClass;
                                         return field;
                                     }()}));
    }
    CString name = "disc 1";
    BOOL OnSetActive() override
    {
        GetSheet()->SetWizardButtons(PSWIZB_NEXT);
        return CPropertyPage::OnSetActive();
    }
    // -1 keeps the wizard on this page, 0 lets it go on. The refusal of an emptied field shows
    // that name has already been refilled from the control by then, as it starts out as "disc 1".
    LRESULT OnWizardNext() override { return name.IsEmpty() ? -1 : 0; }

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kName, name); }
};

class CopyPage : public CPropertyPage {
public:
    CopyPage()
    {
        SetTemplate(page("Copying", {item(platform::kStaticAtom, SS_LEFT, kProgress, 5, 5, 150, 10, "")}));
    }
    std::thread::id doneOn;
    BOOL OnSetActive() override
    {
        GetSheet()->SetWizardButtons(0);
        // Created suspended so that the page's handle can be stored before Run reads it; a thread
        // started at once could still see null.
        auto* worker = static_cast<CopyWorker*>(
            AfxBeginThread(RUNTIME_CLASS(CopyWorker), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
        worker->page = m_hWnd;
        worker->ResumeThread();
        return CPropertyPage::OnSetActive();
    }
    // Runs on the thread that owns the page's window, while the worker stays blocked in its
    // SendMessage until this returns.
    LRESULT OnCopyDone(WPARAM, LPARAM)
    {
        doneOn = std::this_thread::get_id();
        GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CopyPage, CPropertyPage)
    ON_MESSAGE(WM_COPY_DONE, OnCopyDone)
END_MESSAGE_MAP()

class DonePage : public CPropertyPage {
public:
    DonePage() { SetTemplate(page("Done", {item(platform::kStaticAtom, SS_LEFT, -1, 5, 5, 150, 10, "Copied.")})); }
    bool finished = false;
    BOOL OnSetActive() override
    {
        GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        return CPropertyPage::OnSetActive();
    }
    // The assignment is also the result: TRUE lets the sheet close.
    BOOL OnWizardFinish() override { return finished = true; }
};

class FrameworkWizardTest : public GuiTest {
protected:
    void TearDown() override
    {
        // Drops the handler first, as the tests' lambdas capture locals by reference that are gone
        // by now.
        platform::ModalLoops::setHandler({});
        GuiTest::TearDown();
    }
    CWinApp app{"WizardTest"};
};

// The sheet made a wizard of the pages in order.
void makeWizard(CPropertySheet& sheet, std::initializer_list<CPropertyPage*> pages)
{
    for (CPropertyPage* page : pages)
        sheet.AddPage(page);
    sheet.SetWizardMode();
}

std::string textOf(HWND hwnd)
{
    char buffer[64] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The page caption and which of Back, Next and Finish are on.
std::string state(HWND sheet)
{
    // With no button on, the result is the caption and a colon, such as "Copying:".
    std::string s = textOf(sheet) + ":";
    for (auto [id, name] : {std::pair{ID_WIZBACK, " back"}, {ID_WIZNEXT, " next"}, {ID_WIZFINISH, " finish"}}) {
        HWND button = GetDlgItem(sheet, static_cast<int>(id));
        if (IsWindowVisible(button) && IsWindowEnabled(button))
            s += name;
    }
    return s;
}

TEST_F(FrameworkWizardTest, WorkerThreadFillsThePageAndTurnsTheButtonsOn)
{
    Gate gate;
    g_gate = &gate;
    WelcomePage welcome;
    CopyPage copying;
    DonePage done;
    CPropertySheet sheet("Copy wizard");
    makeWizard(sheet, {&welcome, &copying, &done});

    std::vector<std::string> states;
    std::string progress;
    platform::ModalLoops::setHandler([&](HWND window) {
        // The command is handled before SendMessage returns; the pump then clears what it posted,
        // so the recorded state is settled.
        auto press = [&](UINT id) {
            SendMessageA(window, WM_COMMAND, id, 0);
            platform::Robot::pump();
            states.push_back(state(window));
        };
        platform::Robot::pump();
        states.push_back(state(window));
        SetDlgItemTextA(welcome.m_hWnd, kName, "");
        press(ID_WIZNEXT);  // refused by the page: no name
        SetDlgItemTextA(welcome.m_hWnd, kName, "disc 2");
        press(ID_WIZNEXT);
        press(ID_WIZNEXT);  // off while the worker runs
        gate.release();
        // The pump is what lets the worker's messages through, as they wait for this thread. After
        // 5000 rounds the loop gives up, and the state recorded next makes the test fail instead
        // of hang.
        for (int i = 0; i < 5000 && state(window) != "Copying: back next"; ++i) {
            platform::Robot::pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        states.push_back(state(window));
        progress = textOf(GetDlgItem(copying.m_hWnd, kProgress));
        press(ID_WIZNEXT);
        // Sent without press, because finishing ends the sheet and leaves no state to record.
        SendMessageA(window, WM_COMMAND, ID_WIZFINISH, 0);
    });
    EXPECT_EQ(sheet.DoModal(), static_cast<INT_PTR>(ID_WIZFINISH));

    const std::vector<std::string> expected = {
        "Welcome: next", "Welcome: next", "Copying:", "Copying:", "Copying: back next",
        "Done: back finish",
    };
    EXPECT_EQ(states, expected);
    EXPECT_EQ(progress, "3 of 3");
    EXPECT_EQ(copying.doneOn, std::this_thread::get_id());  // the page ran on its own thread
    EXPECT_EQ(welcome.name, "disc 2");
    EXPECT_TRUE(done.finished);
    g_gate = nullptr;
}

// Enter presses the default button, Next (then Finish), whether the page has a control that takes
// the focus or only texts, as an introduction page does.
TEST_F(FrameworkWizardTest, EnterPressesNextOnAPageOfTextsAndOnAPageWithAField)
{
    struct Intro : CPropertyPage {
        Intro() { SetTemplate(page("Intro", {item(platform::kStaticAtom, SS_LEFT, -1, 5, 5, 150, 10, "Press Next.")})); }
        BOOL OnSetActive() override
        {
            GetSheet()->SetWizardButtons(PSWIZB_NEXT);
            return CPropertyPage::OnSetActive();
        }
    } intro;
    WelcomePage welcome;
    DonePage done;
    CPropertySheet sheet("Enter test");
    makeWizard(sheet, {&intro, &welcome, &done});
    std::vector<std::string> states;
    platform::ModalLoops::setHandler([&](HWND window) {
        platform::Robot::pump();
        // One Enter for each of the three pages; IsWindow ends the loop early if the sheet has
        // closed.
        for (int i = 0; i < 3 && IsWindow(window); ++i) {
            states.push_back(state(window));
            platform::Robot::key(VK_RETURN);
        }
    });
    EXPECT_EQ(sheet.DoModal(), static_cast<INT_PTR>(ID_WIZFINISH));
    EXPECT_EQ(states, (std::vector<std::string>{"Intro: next", "Welcome: next", "Done: back finish"}));
}

TEST_F(FrameworkWizardTest, CancelAsksThePageAndADisabledCancelDoesNothing)
{
    struct Refusing : DonePage {
        int asked = 0;
        // The first request gives 1 > 1 and is refused, the second gives 2 > 1 and is granted.
        BOOL OnQueryCancel() override { return ++asked > 1; }
    } last;
    CPropertySheet sheet("Cancel test");
    sheet.AddPage(&last);
    sheet.SetWizardMode();
    // Starts at -1, so the 0 expected below also proves that the handler ran.
    int askedWhileDisabled = -1;
    platform::ModalLoops::setHandler([&](HWND window) {
        EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
        SendMessageA(window, WM_CLOSE, 0, 0);
        platform::Robot::pump();
        askedWhileDisabled = last.asked;
        EnableWindow(GetDlgItem(window, IDCANCEL), TRUE);
        SendMessageA(window, WM_COMMAND, IDCANCEL, 0);  // refused by the page
        SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(askedWhileDisabled, 0);
    EXPECT_EQ(last.asked, 2);
}

}  // namespace
