#include "copywizard/ActionLog.h"

#include "copywizard/INIUpdate.h"

namespace kez {

namespace {

constexpr std::int64_t kBytesPerStep = 1000;

}  // namespace

std::string completeAction(const std::string& log, bool done)
{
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
    std::vector<std::string> networkFolders;
    getNetworkDataFolders(networkFolders);
    if (!networkFolders.empty())
        appendLog("Adding network drives... Done.\r\n");
    appendLog("Updating Brimolt Configuration file... ");
    updateConfiguration();
    appendLog("Done.\r\n");
    finished_ = true;
}

void ActionLog::updateConfiguration()
{
    INIUpdate update(wizardState());
    update.run();
}

}  // namespace kez
