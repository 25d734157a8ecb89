#include "data/FindDlg.h"

#include "data/ConnectionManager.h"
#include "data/DataHost.h"
#include "data/DataPathList.h"
#include "data/DiscInfo.h"
#include "data/KezException.h"
#include "platform/os/StringTable.h"

namespace kez {

namespace {

bool running = false;
UINT dialogFirstId = 0;
UINT dialogSecondId = 0;
DWORD dialogHelpId = FindDlg::StandardHelp;

std::string loadString(UINT id)
{
    return id && platform::StringTable::contains(id) ? platform::StringTable::text(id) : "";
}

}  // namespace

void setDiscDialogIds(UINT firstStringId, UINT secondStringId, DWORD helpId)
{
    dialogFirstId = firstStringId;
    dialogSecondId = secondStringId;
    dialogHelpId = helpId;
}

FindDlg::FindDlg(UINT firstStringId, UINT secondStringId, DWORD helpId)
    : firstText_(loadString(firstStringId)),
      secondText_(loadString(secondStringId)),
      helpId_(helpId)
{
}

FindDlg::FindDlg() : FindDlg(dialogFirstId, dialogSecondId, dialogHelpId) {}

void FindDlg::setPromptAndDisc(const std::string& prompt, const std::string& discName)
{
    prompt_ = prompt;
    discName_ = discName;
}

void FindDlg::setPrompt(const std::string& prompt) { prompt_ = prompt; }

bool FindDlg::isRunning() { return running; }

int FindDlg::DoModal()
{
    if (running)
        return 0;
    struct Running {
        Running() { running = true; }
        ~Running() { running = false; }
    } guard;
    return dataHost().runDiscDialog(*this);
}

void FindDlg::OnInitDialog()
{
    currentDisc_.clear();
    ConnectionManager& manager = connectionManager();
    presentMask_ = manager.presentMask();
    DOSDevice* onlyCd = nullptr;
    for (int i = 0; i < manager.deviceCount(); ++i) {
        if (manager.device(i).driveType() != DRIVE_CDROM)
            continue;
        if (onlyCd)
            return;
        onlyCd = &manager.device(i);
    }
    if (!onlyCd)
        return;
    try {
        currentDisc_ = kCurrentDiscCaption + DiscInfo::read(*onlyCd, DiscInfo::kMarkerName)->name();
    } catch (const KezException&) {
    }
    onlyCd->endAccess();
}

bool FindDlg::onTimer()
{
    std::uint32_t mask = connectionManager().presentMask();
    std::uint32_t arrived = mask & ~presentMask_;
    presentMask_ = mask;
    if (!arrived)
        return false;
    answer_ = 1;
    return true;
}

int FindDlg::onCommand(int id)
{
    switch (id) {
    case DiscPresent:
        answer_ = 1;
        return IDOK;
    case RebuildCache: {
        WaitCursor wait;
        rebuildCarIndexCache();
        answer_ = 1;
        return IDOK;
    }
    case IDCANCEL:
        answer_ = 0;
        return IDCANCEL;
    default:
        return 0;
    }
}

}  // namespace kez
