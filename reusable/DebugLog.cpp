/*
 * Appends stamped entries to a log file in the installation folder, which it looks up in the
 * registry. logSystemError turns a code into text and hands the finished entry to appendDebugLog,
 * which asks debugLogPath for the file and writes the stamp and the entry. The path is computed
 * under a mutex and then kept, so a changed registry value is noticed only after
 * resetDebugLogPath.
 */
#include "reusable/DebugLog.h"

#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/System.h"
#include "platform/os/TrustedFiles.h"
#include "reusable/RegistryKey.h"

namespace BRReusable {

namespace {

constexpr const char* kInstallKey = "Software\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";
constexpr const char* kPathValue = "Path";
constexpr const char* kLogName = "kiv_debugmsg.log";

std::mutex pathMutex;
std::string cachedPath;

}  // namespace

std::string debugLogPath()
{
    std::lock_guard lock(pathMutex);
    if (!cachedPath.empty())
        return cachedPath;
    // Without the key or its value the log goes to the root of drive C, as C:\kiv_debugmsg.log.
    std::string folder = "C:";
    RegistryKey key = RegistryKey::localMachine().openSubKey(kInstallKey, KEY_QUERY_VALUE);
    if (key.isOpen()) {
        char buffer[260] = {};
        // One byte less than the buffer, so its last zero survives and ends the text even when the
        // stored value has no terminator.
        DWORD size = sizeof buffer - 1;
        if (RegQueryValueExA(key.handle(), kPathValue, nullptr, nullptr,
                             reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS)
            folder = buffer;  // up to the first terminator
    }
    cachedPath = folder + "\\" + kLogName;
    return cachedPath;
}

void resetDebugLogPath()
{
    std::lock_guard lock(pathMutex);
    cachedPath.clear();
}

void appendDebugLog(const std::string& entry)
{
    std::string path = debugLogPath();
    std::tm now = platform::Clock::localTime(platform::Clock::now());
    char stamp[260];
    // strftime returns 0 when the result does not fit and leaves the buffer's content undefined,
    // so it is emptied.
    if (std::strftime(stamp, sizeof stamp, "Message logged on: %A, %d %B %Y, at %X", &now) == 0)
        stamp[0] = '\0';
    // Written by the privileged installer too, in a folder its users may have been given: the
    // log follows no link one of them could have planted in its place, and a FIFO there is
    // refused at once instead of waited on.
    auto host = platform::hostPath(path);
    int fd = host ? platform::openWithoutLinks(*host, O_WRONLY | O_APPEND | O_CREAT, 0644) : -1;
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (!file) {
        // Without a FILE the descriptor still has to be closed here; otherwise fclose closes both.
        if (fd >= 0)
            ::close(fd);
        return;
    }
    std::fputs(stamp, file);
    std::fputs("\n", file);
    std::fwrite(entry.data(), 1, entry.size(), file);
    std::fclose(file);
}

void logSystemError(const std::string& context, const std::string& message, DWORD code)
{
    char text[1024];
    std::string systemText;
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       0, text, sizeof text, nullptr) > 0)
        systemText = text;
    else
        systemText = "<Unknown error>\n";
    char codeText[16];
    std::snprintf(codeText, sizeof codeText, "0x%x", code);
    appendDebugLog("Context: " + context + "\n" + message + "\n" + "Error Code: " + codeText +
                   ": " + systemText + "-------------------------------------" + "\n");
}

}  // namespace BRReusable
