// The update-agent link: the agent's scheduler kept running, and the events of the program's
// life reported to the agent.

#include <cstring>

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Shell.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Processes.h"
#include "resources/kez/KezResources.h"
#include "shell/app/KezApp.h"
#include "shell/app/UpdateAgentLink.h"

namespace kez {

namespace {

constexpr DWORD kProcessListRoom = 1024;

// Takes a snapshot of the process ids and compares each process's base module name with the
// scheduler's. A failed listing counts as not running, which makes ensureUpdateAgent try a start.
bool schedulerRuns()
{
    DWORD ids[kProcessListRoom];
    DWORD bytes = 0;
    if (!EnumProcesses(ids, sizeof ids, &bytes))
        return false;
    // EnumProcesses reports bytes, not entries: 480 bytes filled in means 120 ids of four bytes.
    // Slots past that count are uninitialised and must not be read.
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        if (ids[i] == 0)
            continue;
        // Processes this user may not query yield no handle and are passed over.
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
        if (!process)
            continue;
        char name[MAX_PATH] = {};
        bool match = GetModuleBaseNameA(process, nullptr, name, sizeof name) > 0 &&
                     std::strcmp(name, kUpdateSchedulerProcess) == 0;
        CloseHandle(process);
        if (match)
            return true;
    }
    return false;
}

}  // namespace

// True when the scheduler already runs or its launch was accepted; the launch isn't waited for, so
// true doesn't mean the scheduler is ready yet.
bool KezApp::ensureUpdateAgent()
{
    if (schedulerRuns())
        return true;
    char folder[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, folder)))
        return false;
    std::string scheduler = std::string(folder) + kUpdateSchedulerPath;
    auto result = reinterpret_cast<std::intptr_t>(
        ShellExecuteA(nullptr, "open", scheduler.c_str(), "-scheduler", nullptr, SW_SHOWNORMAL));
    // ShellExecute returns a number dressed as a handle: values above 32 mean success, the others
    // are error codes.
    return result > 32;
}

// The event id doubles as the string resource id of the event's name. COM must already be
// initialised on the calling thread.
void KezApp::reportToUpdateAgent(UINT event, const std::string& text)
{
    auto missing = [this] {
        AfxMessageBox(IDS_UPDATE_AGENT_MISSING, MB_ICONERROR | MB_HELP | MB_SETFOREGROUND,
                      static_cast<UINT>(-1));
        endProcess(1);
    };
    if (!ensureUpdateAgent())
        missing();
    IUpdateAgent* agent = nullptr;
    if (FAILED(CoCreateInstance(CLSID_UpdateAgent, nullptr, CLSCTX_ALL, IUpdateAgent::iid,
                                reinterpret_cast<void**>(&agent))) ||
        !agent)
        missing();

    BSTR publisher = platform::com::bstrFromAnsi(edition_ == 1 ? "Varek" : "Brimolt");
    BSTR productCode = platform::com::bstrFromAnsi(fw::loadResourceString(IDS_PRODUCT_CODE));
    BSTR eventName = platform::com::bstrFromAnsi(fw::loadResourceString(event));
    VARIANT eventText;
    VariantInit(&eventText);
    eventText.vt = VT_BSTR;
    // The variant owns this string from here on, so VariantClear below frees it, while the three
    // plain strings need their own SysFreeString.
    eventText.bstrVal = platform::com::bstrFromAnsi(text);

    agent->ReportEvent(productCode, publisher, eventName, kUpdateReportNumber, eventText);

    agent->Release();
    SysFreeString(publisher);
    SysFreeString(productCode);
    SysFreeString(eventName);
    VariantClear(&eventText);
}

}  // namespace kez
