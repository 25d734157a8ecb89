/*
 * Keeps a progress page in memory as log text and two numbers, calling a hook after each change to
 * them. The closing sequence also lives here: finish runs writeFinishLines, which logs around
 * updateConfiguration.
 */
#include "copywizard/ActionLog.h"

#include "copywizard/INIUpdate.h"
#include "copywizard/ShowMessage.h"

namespace kez {

namespace {

constexpr std::int64_t kBytesPerStep = 1000;

}  // namespace

std::string completeAction(const std::string& log, bool done)
{
    // Whatever follows the marker is dropped too, so an action must be ended before further text
    // is appended.
    std::string text = log.substr(0, log.find("In Progress"));
    return text + (done ? "Done.\r\n" : "Cancelled.\r\n");
}

void ActionLog::setProgressRange(int count)
{
    range_ = count;
    progressChanged();
}

void ActionLog::setProgressPos(int position)
{
    position_ = position;
    progressChanged();
}

void ActionLog::setProgressRangeBytes(std::int64_t bytes)
{
    // Dividing before narrowing keeps large totals within int: 5,000,000,000 bytes become
    // 5,000,000 steps. Remainders are dropped, so 1,999 bytes count as 1.
    setProgressRange(static_cast<int>(bytes / kBytesPerStep));
}

void ActionLog::setProgressPosBytes(std::int64_t bytes)
{
    setProgressPos(static_cast<int>(bytes / kBytesPerStep));
}

void ActionLog::appendLog(const std::string& text)
{
    log_ += text;
    logChanged();
}

void ActionLog::endAction(bool done)
{
    log_ = completeAction(log_, done);
    logChanged();
}

void ActionLog::finish()
{
    // Runs before finished_ is set, so logChanged still sees an unfinished page during these last
    // lines.
    configured_ = writeFinishLines();
    finished_ = true;
}

bool ActionPageInterface::updateConfiguration()
{
    INIUpdate update(wizardState());
    if (update.run())
        return true;
    showMessage("The Brimolt Configuration could not be updated: " + update.failure() +
                    " could not be written.",
                MB_OK | MB_ICONSTOP, 0);
    return false;
}

bool ActionPageInterface::writeFinishLines()
{
    std::vector<std::string> networkFolders;
    getNetworkDataFolders(networkFolders);
    if (!networkFolders.empty())
        appendLog("Adding network drives... Done.\r\n");
    appendLog("Updating Brimolt Configuration file... ");
    bool written = updateConfiguration();
    appendLog(written ? "Done.\r\n" : "Failed.\r\n");
    return written;
}

}  // namespace kez
