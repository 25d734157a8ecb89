#pragma once
// Message boxes. The window system installs the on-screen box; without it (headless programs and
// tests) a box is answered from a script, else by its default button, and every box is recorded.

#include <functional>
#include <string>
#include <vector>

#include "platform/os/WinTypes.h"

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

namespace platform {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
    DWORD helpId = 0;
    int answer = 0;
};

// Shows a box; with MB_HELP its Help button opens the topic of helpId.
int showMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
                   DWORD helpId = 0);

class MessageBoxes {
public:
    using Presenter = std::function<int(HWND, const std::string& text, const std::string& caption,
                                        UINT type, DWORD helpId)>;

    // The on-screen implementation; an empty presenter restores the headless one.
    static void setPresenter(Presenter presenter);

    // Answers for the next boxes, used in order before any presenter is asked.
    static void script(std::vector<int> answers);
    static void clearScript();

    static const std::vector<MessageBoxRecord>& log();
    static void clearLog();

    // Headless boxes are also written to standard error unless quiet.
    static void setQuiet(bool quiet);

    // The caption of boxes shown without one (the application's title): what the source
    // answers when it answers a text (the framework's application title, which a program may
    // change during its start-up), else the caption set.
    static void setDefaultCaption(std::string caption);
    static void setDefaultCaptionSource(std::function<std::string()> source);
    static std::string defaultCaption();

    // The answer of a box's default button (MB_DEFBUTTONn of its button set).
    static int defaultAnswer(UINT type);
};

}  // namespace platform
