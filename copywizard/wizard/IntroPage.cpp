/*
 * Decides whether the user may leave the wizard's first step. Activating the page fills the
 * version line and looks for installed discs. Next then runs its gates in a fixed order: running
 * programs, installation folder, disc list. The first gate that fails keeps the user on the page.
 * The main program is detected by a named mutex, the server by scanning processes and comparing
 * registry hives, unless a replacement check sits in the one static slot that setServerCheck
 * fills.
 */
#include "copywizard/wizard/IntroPage.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "copywizard/ShowMessage.h"
#include "copywizard/wizard/HalvardApp.h"
#include "copywizard/wizard/HalvardResources.h"
#include "platform/os/LastError.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Paths.h"
#include "platform/os/Processes.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/os/Text.h"

namespace kez {

namespace {

constexpr const char* kMainProgramMutex = "Global\\KIVAppRunning";
constexpr DWORD kMaxModulePath = 256;
constexpr DWORD kMaxProcesses = 4096;

// Returns a reference to one function-local object, so the setter and isServerRunning share it. It
// is built on first use and therefore ready whatever the order of static initialisation.
ServerCheck& serverCheck()
{
    static ServerCheck check;
    return check;
}

// The same file by its path (the hive is replaced whole when it is written, so the file a path
// names changes), or by its device and number (a path through a link).
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error) &&
        !error)
        return true;
    // The device is compared as well because an inode number is unique only within one file
    // system. If either path cannot be examined, the files count as different.
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether the process runs on this program's registry hive.
bool runsOnThisHive(DWORD id)
{
    std::optional<std::string> hive = platform::processEnvironmentValue(id, "KEZ_REGISTRY");
    const char* own = std::getenv("KEZ_REGISTRY");
    // An unset variable and an empty one are treated alike, on both sides. This branch also
    // guarantees that front() below sees at least one character.
    if (!hive || hive->empty())
        return (!own || !*own) && platform::processUserName(id) ==
                                      platform::processUserName(static_cast<DWORD>(::getpid()));
    std::string path = *hive;
    // A relative value means something only in the other process's working folder, not in this
    // one's: "reg/hive" from a server working in /srv/a becomes /srv/a/reg/hive.
    if (path.front() != '/')
        path = platform::processWorkingFolder(id) + "/" + path;
    return sameFile(path, platform::Registry::hivePath());
}

}  // namespace

IntroPage::IntroPage() : CPropertyPage(IDD_INTRO) {}

BOOL IntroPage::OnSetActive()
{
    CWaitCursor wait;
    GetSheet()->SetWizardButtons(PSWIZB_NEXT);
    SetDlgItemText(IDC_VERSION, getVersionText().c_str());
    halvardApp().getInstalledDiscs().findInstalled(false);
    return CPropertyPage::OnSetActive();
}

LRESULT IntroPage::OnWizardNext()
{
    // Returning -1 keeps the sheet on this page. The program check comes first, so the disc list
    // is loaded only when neither program was found.
    if (!neitherProgramRuns())
        return -1;
    CHalvardApp& app = halvardApp();
    // Without the installation folder the settings would go to a file that no program reads.
    if (app.installFolder().empty()) {
        showMessage(app.installError(), MB_OK | MB_ICONSTOP, kHelpRegistryError);
        return -1;
    }
    if (!app.getAvailableDiscs().loadDiscList())
        return -1;
    return CPropertyPage::OnWizardNext();
}

bool IntroPage::neitherProgramRuns()
{
    if (isMainProgramRunning()) {
        showMessage("You must stop Brimolt for Windows from running before you can continue this "
                    "process.",
                    MB_OK | MB_ICONSTOP, kHelpMainProgramRunning);
        return false;
    }
    if (isServerRunning()) {
        showMessage("You must stop the Brimolt rUvir Server from running before you can continue "
                    "this process.",
                    MB_OK | MB_ICONSTOP, kHelpServerRunning);
        return false;
    }
    return true;
}

bool IntroPage::isMainProgramRunning()
{
    // CreateMutexA opens the mutex if it exists and creates it otherwise; only the last error
    // tells the two apart. It must be read before another call can overwrite it. Closing the
    // handle matters too, since a handle left open would keep the mutex alive and make a later
    // probe report a running program.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kMainProgramMutex);
    bool running = mutex && GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex)
        CloseHandle(mutex);
    return running;
}

bool IntroPage::isServerRunning()
{
    return serverCheck() ? serverCheck()() : findRunningServer();
}

void IntroPage::setServerCheck(ServerCheck check) { serverCheck() = std::move(check); }

bool IntroPage::findRunningServer()
{
    std::vector<DWORD> ids(kMaxProcesses);
    DWORD bytes = 0;
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes))
        return false;
    // EnumProcesses reports bytes, not entries: 40 bytes written are 10 ids.
    for (size_t i = 0; i < bytes / sizeof(DWORD); ++i) {
        // Processes that this user may not open, or that have just ended, are passed over without
        // stopping the scan.
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
        if (!process)
            continue;
        char name[MAX_PATH] = {};
        // A null module asks for the process's main executable. On failure the length is 0, which
        // gives an empty name that matches neither spelling.
        DWORD length = GetModuleBaseNameA(process, nullptr, name, sizeof name);
        CloseHandle(process);
        const std::string program = platform::toLower(std::string(name, length));
        // The hive is compared only after the name matches, so the environment of unrelated
        // processes is never read.
        if ((program == "brishop" || program == "brishop.exe") && runsOnThisHive(ids[i]))
            return true;
    }
    return false;
}

std::string IntroPage::getVersionText(const std::string& moduleFile)
{
    std::string module = moduleFile;
    if (module.empty()) {
        // The array is zeroed and one character longer than the limit passed on, so even a path
        // that fills the limit ends in a terminator.
        char path[kMaxModulePath + 1] = {};
        if (GetModuleFileNameA(nullptr, path, kMaxModulePath) == 0)
            return "Unknown Module";
        module = path;
    }
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(module.c_str(), &handle);
    if (size == 0)
        return "Version Not Available";
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(module.c_str(), handle, size, block.data()))
        return "Version Info not read";
    void* value = nullptr;
    UINT length = 0;
    // The root query only proves that the resource has its fixed block. Its result is not used,
    // and the next query overwrites value and length.
    if (!VerQueryValueA(block.data(), "\\", &value, &length))
        return "Version fixed file not found";
    // The string is looked up under this one language and code page key; a resource that keeps its
    // strings under another key ends in the message below.
    if (!VerQueryValueA(block.data(), "\\StringFileInfo\\040904e4\\ProductVersion", &value,
                        &length) ||
        !value)
        return "Product Version Not Found";
    // The value points into block, so it is copied into the result before block is destroyed.
    return "Version " + std::string(static_cast<const char*>(value));
}

}  // namespace kez
