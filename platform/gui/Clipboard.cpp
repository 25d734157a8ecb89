// The process's clipboard.

#include "platform/gui/Clipboard.h"

#include <map>
#include <mutex>

#include "platform/os/LastError.h"

namespace {

// Keeps one map from format to memory block for the whole process, guarded by a mutex and an open
// flag. Emptying, storing and reading fail with kClipboardNotOpen as the last error until
// OpenClipboard has set the flag, while the format test works either way. Closing only clears the
// flag, so the blocks stay for the next opening.
inline constexpr LONG kClipboardNotOpen = 1418;  // ERROR_CLIPBOARD_NOT_OPEN

struct Clipboard {
    std::mutex mutex;
    bool open = false;
    std::map<UINT, HANDLE> data;
};

Clipboard& clipboard()
{
    // Made on first use and never deleted, so it can still be used while other static objects are
    // being destroyed.
    static auto* c = new Clipboard;
    return *c;
}

}  // namespace

BOOL OpenClipboard(HWND)
{
    auto& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (c.open) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    auto& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        SetLastError(kClipboardNotOpen);
        return FALSE;
    }
    c.open = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    auto& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        SetLastError(kClipboardNotOpen);
        return FALSE;
    }
    for (auto& [format, data] : c.data)
        GlobalFree(data);
    c.data.clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    auto& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        SetLastError(kClipboardNotOpen);
        return nullptr;
    }
    // A block replaced under the same format is freed, but storing the same handle again must not
    // free it.
    if (auto it = c.data.find(format); it != c.data.end() && it->second != data)
        GlobalFree(it->second);
    c.data[format] = data;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    auto& c = clipboard();
    std::lock_guard lock(c.mutex);
    if (!c.open) {
        SetLastError(kClipboardNotOpen);
        return nullptr;
    }
    auto it = c.data.find(format);
    return it == c.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    auto& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.data.count(format) != 0;
}
