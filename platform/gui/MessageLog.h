#pragma once
// Recording of the messages windows receive, compared with static tables of expected messages:
// the way window behaviour is tested here. A table lists the messages in order, each with flags
// saying how it arrived (sent, posted, sent from inside DefWindowProc, to a window watched as
// the parent), whether it may be missing, and whether its wParam or lParam must match. For
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED the recorded wParam is the WINDOWPOS flags; for
// WM_NOTIFY the recorded lParam is the notification code (as notifyCode gives it).

#include <string>
#include <vector>

#include "platform/gui/Messages.h"

namespace platform {

enum MessageFlags : unsigned {
    kSent = 0x01,
    kPosted = 0x02,
    kDefWindowProc = 0x04,  // sent while a DefWindowProc of this thread runs
    kBeginPaint = 0x08,     // sent from inside BeginPaint
    kParent = 0x10,         // received by a window watched as a parent
    kOptional = 0x100,
    kCheckWParam = 0x200,
    kCheckLParam = 0x400,
};

// A WM_NOTIFY code as the log records it in lParam.
inline constexpr LPARAM notifyCode(UINT code)
{
    return static_cast<LPARAM>(static_cast<int>(code));
}

struct ExpectedMessage {
    UINT message;
    unsigned flags;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct LoggedMessage {
    HWND hwnd;
    UINT message;
    unsigned flags;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageLog {
public:
    // Starts recording the messages delivered on this thread; stops when destroyed.
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // Once a window is watched (not as a parent) only watched windows are recorded; windows
    // watched as parents are recorded with kParent, beside all others while only parents are
    // watched (so that a child created later is recorded too).
    void watch(HWND hwnd, bool asParent = false);
    void ignore(UINT message);
    void clear();
    const std::vector<LoggedMessage>& messages() const { return messages_; }

    // Compares the recording with a table ended by a zero message and clears the recording.
    // Empty when they match, else a report that names `context`, the first difference and
    // the whole recording.
    std::string check(const ExpectedMessage* expected, const std::string& context);

    static std::string messageName(UINT message);

private:
    void record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned flags);

    std::vector<LoggedMessage> messages_;
    std::vector<std::pair<HWND, bool>> watched_;
    std::vector<UINT> ignored_;
};

}  // namespace platform
