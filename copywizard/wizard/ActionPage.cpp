#include "copywizard/wizard/ActionPage.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

#include "copywizard/ActionLog.h"
#include "copywizard/wizard/HalvardApp.h"
#include "copywizard/wizard/HalvardResources.h"

namespace kez {

namespace {

constexpr UINT WM_WORKER_REQUEST = WM_APP + 61;
constexpr std::int64_t kBytesPerStep = 1000;
constexpr int kVisibleSteps = 200;
// The bar moves at most this often while a disc copies: each move waits for the interface
// thread, which may be painting.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

// Brings the end of the log into view, moving it no further than it must.
void showEnd(CEdit& log)
{
    const int end = log.GetWindowTextLength();
    log.SetSel(end, end);
    log.SendMessage(EM_SCROLLCARET);
}

}  // namespace

BEGIN_MESSAGE_MAP(ActionPage, CPropertyPage)
    ON_BN_CLICKED(IDC_CANCEL_OPERATION, onCancelCurrentOperation)
    ON_MESSAGE(WM_WORKER_REQUEST, onWorkerRequest)
END_MESSAGE_MAP()

ActionPage::ActionPage() : CPropertyPage(IDD_ACTION) {}

ActionPage::~ActionPage() = default;

void ActionPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROGRESS, progress);
    DDX_Control(dx, IDC_LOG, log);
}

WizardState& ActionPage::wizardState() { return halvardApp().state(); }

template <typename Action>
void ActionPage::onPageThread(Action action)
{
    std::function<void()> request = action;
    ::SendMessageA(m_hWnd, WM_WORKER_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
}

LRESULT ActionPage::onWorkerRequest(WPARAM, LPARAM request)
{
    (*reinterpret_cast<std::function<void()>*>(request))();
    return 0;
}

BOOL ActionPage::OnSetActive()
{
    GetSheet()->SetWizardButtons(PSWIZB_DISABLEDFINISH);
    GetSheet()->GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    if (!worker_) {
        worker_ = std::make_unique<ActionThread>(*this, makeThread_);
        if (!worker_->start()) {
            // Nothing was done: the user may only leave.
            appendLog("The copy could not be started: the system has no room for another "
                      "thread.\r\n");
            GetSheet()->SetWizardButtons(PSWIZB_FINISH);
            GetDlgItem(IDC_CANCEL_OPERATION)->EnableWindow(FALSE);
        }
    }
    return CPropertyPage::OnSetActive();
}

void ActionPage::onCancelCurrentOperation()
{
    if (worker_)
        worker_->requestCancel();
}

void ActionPage::setProgressRange(int count)
{
    range_ = count;
    shownPosition_ = -1;
    latestPosition_ = -1;
    onPageThread([this, count] { progress.SetRange32(0, count); });
}

void ActionPage::setProgressPos(int position)
{
    onPageThread([this, position] { progress.SetPos(position); });
}

void ActionPage::setProgressRangeBytes(std::int64_t bytes)
{
    setProgressRange(static_cast<int>(bytes / kBytesPerStep));
}

void ActionPage::setProgressPosBytes(std::int64_t bytes)
{
    // A file's copy reports every chunk: the bar moves when it moves by a 200th of its range
    // and its last move is a moment ago, so the worker does not wait on the interface thread
    // for nothing. The position held back last is shown when the action ends.
    const int position = static_cast<int>(bytes / kBytesPerStep);
    const int step = std::max(1, range_ / kVisibleSteps);
    latestPosition_ = position;
    if (shownPosition_ >= 0 && position != range_ &&
        (std::abs(position - shownPosition_) < step ||
         std::chrono::steady_clock::now() - shownAt_ < kProgressInterval))
        return;
    showPosition(position);
}

void ActionPage::showPosition(int position)
{
    shownPosition_ = position;
    shownAt_ = std::chrono::steady_clock::now();
    onPageThread([this, position] {
        if (progress.m_hWnd)
            progress.SetPos(position);
    });
}

std::string ActionPage::logText() const
{
    CString text;
    log.GetWindowText(text);
    return std::string(text);
}

void ActionPage::appendLog(const std::string& text)
{
    onPageThread([this, &text] {
        log.SetWindowText((logText() + text).c_str());
        showEnd(log);
    });
}

void ActionPage::endAction(bool done)
{
    // The bar ends where the action got to, also when the last moves came too soon after the
    // one shown.
    if (latestPosition_ >= 0 && latestPosition_ != shownPosition_)
        showPosition(latestPosition_);
    onPageThread([this, done] {
        log.SetWindowText(completeAction(logText(), done).c_str());
        showEnd(log);
    });
}

void ActionPage::finish()
{
    writeFinishLines();
    GetSheet()->SetWizardButtons(PSWIZB_FINISH);
    onPageThread([this] {
        GetDlgItem(IDC_CANCEL_OPERATION)->EnableWindow(FALSE);
        progress.ShowWindow(SW_HIDE);
        finished_ = true;
    });
}

}  // namespace kez
