#pragma once
// The progress page's rules on a text log, and a page without windows built on them.

#include <cstdint>
#include <string>

#include "copywizard/ActionPageInterface.h"

namespace kez {

// The page's log rules on its text, for the page's edit control and for ActionLog: the text
// before the first "In Progress" (all of it when there is none), then "Done.\r\n" or
// "Cancelled.\r\n".
std::string completeAction(const std::string& log, bool done);

// A page without windows: the log is a text and the progress bar two numbers. The command-line
// copier and the tests run the worker against it; a subclass sees every change.
class ActionLog : public ActionPageInterface {
public:
    explicit ActionLog(WizardState& state) : state_(state) {}

    WizardState& wizardState() override { return state_; }
    void setProgressRange(int count) override;
    void setProgressPos(int position) override;
    void setProgressRangeBytes(std::int64_t bytes) override;
    void setProgressPosBytes(std::int64_t bytes) override;
    void appendLog(const std::string& text) override;
    void endAction(bool done) override;
    void finish() override;

    const std::string& log() const { return log_; }
    int progressRange() const { return range_; }
    int progressPos() const { return position_; }
    bool finished() const { return finished_; }
    // Whether the run's end wrote the configuration.
    bool configured() const { return configured_; }

protected:
    virtual void logChanged() {}
    virtual void progressChanged() {}

private:
    WizardState& state_;
    std::string log_;
    int range_ = 0;
    int position_ = 0;
    bool finished_ = false;
    bool configured_ = false;
};

}  // namespace kez
