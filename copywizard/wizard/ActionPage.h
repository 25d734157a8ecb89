#pragma once
// Step 6 of the wizard: starts the copy worker and is its only window on the user. The worker
// calls the page's operations on its own thread; each reaches the page window by a synchronous
// message, so only the interface thread touches the controls. The run's end writes the
// configuration and turns Finish on.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "copywizard/ActionPageInterface.h"
#include "copywizard/ActionThread.h"
#include "platform/framework/Controls.h"
#include "platform/framework/PropertySheet.h"

namespace kez {

class ActionPage : public CPropertyPage, public ActionPageInterface {
public:
    ActionPage();
    ~ActionPage() override;

    BOOL OnSetActive() override;
    // The page offers no way out while the worker runs.
    void OnCancel() override {}
    BOOL OnQueryCancel() override { return FALSE; }

    WizardState& wizardState() override;
    void setProgressRange(int count) override;
    void setProgressPos(int position) override;
    void setProgressRangeBytes(std::int64_t bytes) override;
    void setProgressPosBytes(std::int64_t bytes) override;
    void appendLog(const std::string& text) override;
    void endAction(bool done) override;
    void finish() override;

    void onCancelCurrentOperation();
    // How the worker's thread is made, for the next time the page shows.
    void setThreadMaker(ActionThread::ThreadMaker makeThread) { makeThread_ = std::move(makeThread); }

    std::string logText() const;
    // Whether the worker ran and the run ended.
    bool finished() const { return finished_; }

    CProgressCtrl progress;
    CEdit log;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The worker's requests, carried out on the interface thread.
    LRESULT onWorkerRequest(WPARAM, LPARAM request);
    // Runs `action` on the interface thread and returns when it is done.
    template <typename Action>
    void onPageThread(Action action);
    // Moves the bar to `position` (thousands of bytes) and notes it as shown.
    void showPosition(int position);

    ActionThread::ThreadMaker makeThread_;
    std::unique_ptr<ActionThread> worker_;
    bool finished_ = false;
    // The worker's side of the bar: its range, the position last shown and the last one asked
    // for (-1: none since the range was set).
    int range_ = 0;
    int shownPosition_ = -1;
    int latestPosition_ = -1;
    std::chrono::steady_clock::time_point shownAt_;
    DECLARE_MESSAGE_MAP()
};

}  // namespace kez
