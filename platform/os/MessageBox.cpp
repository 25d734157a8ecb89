#include "platform/os/MessageBox.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace platform {

namespace {

struct BoxState {
    std::mutex mutex;
    MessageBoxes::Presenter presenter;
    std::deque<int> script;
    std::vector<MessageBoxRecord> log;
    bool quiet = false;
    std::string defaultCaption = "Kez";
    std::function<std::string()> captionSource;
};

BoxState& state()
{
    static BoxState s;
    return s;
}

const char* answerName(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    case IDTRYAGAIN: return "Try Again";
    case IDCONTINUE: return "Continue";
    default: return "?";
    }
}

}  // namespace

void MessageBoxes::setPresenter(Presenter presenter)
{
    std::lock_guard lock(state().mutex);
    state().presenter = std::move(presenter);
}

void MessageBoxes::script(std::vector<int> answers)
{
    std::lock_guard lock(state().mutex);
    state().script.assign(answers.begin(), answers.end());
}

void MessageBoxes::clearScript()
{
    std::lock_guard lock(state().mutex);
    state().script.clear();
}

const std::vector<MessageBoxRecord>& MessageBoxes::log() { return state().log; }

void MessageBoxes::clearLog()
{
    std::lock_guard lock(state().mutex);
    state().log.clear();
}

void MessageBoxes::setQuiet(bool quiet)
{
    std::lock_guard lock(state().mutex);
    state().quiet = quiet;
}

void MessageBoxes::setDefaultCaption(std::string caption)
{
    std::lock_guard lock(state().mutex);
    state().defaultCaption = std::move(caption);
}

void MessageBoxes::setDefaultCaptionSource(std::function<std::string()> source)
{
    std::lock_guard lock(state().mutex);
    state().captionSource = std::move(source);
}

std::string MessageBoxes::defaultCaption()
{
    std::function<std::string()> source;
    {
        std::lock_guard lock(state().mutex);
        source = state().captionSource;
    }
    if (std::string caption = source ? source() : std::string(); !caption.empty())
        return caption;
    std::lock_guard lock(state().mutex);
    return state().defaultCaption;
}

int MessageBoxes::defaultAnswer(UINT type)
{
    static const std::vector<std::vector<int>> buttons = {
        {IDOK},                         // MB_OK
        {IDOK, IDCANCEL},               // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO},                  // MB_YESNO
        {IDRETRY, IDCANCEL},            // MB_RETRYCANCEL
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE},  // MB_CANCELTRYCONTINUE
    };
    UINT set = type & MB_TYPEMASK;
    if (set >= buttons.size())
        return IDOK;
    const auto& row = buttons[set];
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < row.size() ? row[index] : row.front();
}

int showMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
                   DWORD helpId)
{
    auto& s = state();
    MessageBoxRecord record{text, caption.empty() ? MessageBoxes::defaultCaption() : caption, type,
                            helpId, 0};
    MessageBoxes::Presenter presenter;
    bool scripted = false;
    bool quiet = false;
    {
        std::lock_guard lock(s.mutex);

        if (!s.script.empty()) {
            record.answer = s.script.front();
            s.script.pop_front();
            scripted = true;
        }
        presenter = s.presenter;
        quiet = s.quiet;
    }
    if (!scripted) {
        if (presenter)
            record.answer = presenter(owner, record.text, record.caption, type, helpId);
        else
            record.answer = MessageBoxes::defaultAnswer(type);
    }
    if ((scripted || !presenter) && !quiet)
        std::fprintf(stderr, "[%s] %s -> %s\n", record.caption.c_str(), record.text.c_str(),
                     answerName(record.answer));
    std::lock_guard lock(s.mutex);
    s.log.push_back(record);
    return record.answer;
}

}  // namespace platform

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    return platform::showMessageBox(owner, text ? text : "", caption ? caption : "Error", type);
}
