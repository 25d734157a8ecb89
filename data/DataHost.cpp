#include "data/DataHost.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "data/FindDlg.h"
#include "platform/os/Registry.h"
#include "platform/os/WinTypes.h"

namespace kez {

namespace {

DataHost headlessHost;
DataHost* currentHost = &headlessHost;
DiscDialogWindow& discDialogWindow()
{
    static DiscDialogWindow window;
    return window;
}

// The registry holds at most this much of the date text.
constexpr size_t kMaxReleaseDateText = 255;

}  // namespace

std::optional<std::string> installationPathValue(std::size_t maxBytes)
{
    HKEY key = nullptr;
    const std::string subKey =
        std::string(kInstallationKey).substr(std::string_view("HKEY_LOCAL_MACHINE\\").size());
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<char> buffer(maxBytes + 1, 0);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(maxBytes);
    const LONG status = RegQueryValueExA(key, "Path", nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::string();
    return std::string(buffer.data());
}

std::optional<ReleaseDate> DataHost::releaseDate()
{
    auto text = platform::Registry::readString(kInstallationKey, "ReleaseDate");
    if (!text || text->size() > kMaxReleaseDateText)
        return std::nullopt;
    ReleaseDate date;
    if (std::sscanf(text->c_str(), "%02d/%02d/%04d", &date.month, &date.day, &date.year) != 3)
        return std::nullopt;
    return date;
}

int DataHost::runDiscDialog(FindDlg& dialog)
{
    if (discDialogWindow())
        return discDialogWindow()(dialog);
    return dialog.onCommand(IDCANCEL);
}

void setDiscDialogWindow(DiscDialogWindow window) { discDialogWindow() = std::move(window); }

void DataHost::endProgram(int exitCode) { std::exit(exitCode); }

DataHost& dataHost() { return *currentHost; }

void setDataHost(DataHost* host) { currentHost = host ? host : &headlessHost; }

}  // namespace kez
