#pragma once
// What the copy worker needs of the progress page that started it. Every operation is called on
// the worker's thread and returns once the page has carried it out (the wizard's page does so by
// synchronous window messages to its controls).
//
// The worker writes one log line per action, "<verb> <object> <preposition> <place>... In
// Progress", and completes it with endAction: the page then replaces "In Progress" by "Done." or
// "Cancelled.". The progress bar counts entries (removals) or thousands of bytes (copies).

#include <cstdint>
#include <string>
#include <vector>

#include "copywizard/WizardState.h"

namespace kez {

class ActionPageInterface {
public:
    virtual ~ActionPageInterface() = default;

    // The application's shared state.
    virtual WizardState& wizardState() = 0;

    virtual void setProgressRange(int count) = 0;
    virtual void setProgressPos(int position) = 0;
    // Range and position in bytes; the bar shows thousands of bytes.
    virtual void setProgressRangeBytes(std::int64_t bytes) = 0;
    virtual void setProgressPosBytes(std::int64_t bytes) = 0;
    // Adds the text at the end of the log.
    virtual void appendLog(const std::string& text) = 0;
    // Completes the current action's line.
    virtual void endAction(bool done) = 0;
    // The last step of every run: writes the configuration (the settings update) and lets the
    // user leave the wizard.
    virtual void finish() = 0;
    // Writes the run's data locations into the settings and the registry; false after telling
    // the user which could not be written.
    virtual bool updateConfiguration();

    // The log lines of every run's end, around updateConfiguration: "Adding network drives...
    // Done." in network mode, then "Updating Brimolt Configuration file... " completed with
    // "Done." or "Failed.". Answers whether the configuration was written.
    bool writeFinishLines();

    InstalledDiscs& getInstalledDiscs() { return wizardState().getInstalledDiscs(); }
    CopyPlan& getCopyPlan() { return wizardState().getCopyPlan(); }
    AvailableDiscs& getAvailableDiscs() { return wizardState().getAvailableDiscs(); }
    void getNetworkDataFolders(std::vector<std::string>& folders)
    {
        wizardState().getNetworkDataFolders(folders);
    }
    std::string getSourceDrive() { return getAvailableDiscs().getSourceDrive(); }
};

}  // namespace kez
