/*
 * Drives the program from command-line options: it answers the vehicle chooser from a list of ids
 * and runs a sequence of commands and clicks. takeStartupScript parses the options into a script,
 * and installStartupScript sets the chooser and wraps the start-up tip so that a StepRunner starts
 * just before the tip. The runner posts itself one message per step; a click step looks through
 * the main window's child windows for the text. A click that finds nothing ends the run and sets
 * the flag that startupScriptFailed returns.
 */
#include "shell/features/StartupScript.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <memory>

#include "data/CarDb.h"
#include "data/VehicleSeams.h"
#include "platform/framework/WinApp.h"
#include "shell/app/ShellServices.h"
#include "shell/features/GuiControl.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/owncontrols/JumpStore.h"
#include "shell/owncontrols/TocText.h"

namespace kez {

namespace {

// Accepts a text that is a decimal number from end to end: from_chars stops at the first character
// it cannot use, so "12x" fails on at == end, and a leading space or plus sign fails at once. Too
// large a number gives an error code rather than a wrapped value.
bool parseNumber(const std::string& text, long long low, long long high, long long& value)
{
    const char* end = text.data() + text.size();
    auto [at, failure] = std::from_chars(text.data(), end, value);
    return failure == std::errc() && at == end && !text.empty() && value >= low && value <= high;
}

// Appends the commands of "ID,ID,..."; false with the item that is not a command id.
bool takeCommands(const std::string& value, std::vector<StartupStep>& steps, std::string& error)
{
    size_t start = 0;
    // The condition still holds when start equals the size, so "5," yields an empty last item and
    // is rejected, as is an empty value. Items taken before a bad one stay in steps.
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string item = value.substr(start, comma == std::string::npos ? std::string::npos
                                                                           : comma - start);
        long long number = 0;
        // Command ids travel in the low 16 bits of WM_COMMAND's wParam, hence the upper bound.
        if (!parseNumber(item, 1, 0xFFFF, number)) {
            error = "not a command id: " + item;
            return false;
        }
        steps.push_back({static_cast<UINT>(number), {}});
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

class ScriptedVehicleChooser : public VehicleChooser {
public:
    explicit ScriptedVehicleChooser(std::vector<std::int32_t> cars) : cars_(std::move(cars)) {}

    NewCarChoice chooseNew(CarDb& db, CarHistory&, const Car&, const CoverageCallback&,
                           bool) override
    {
        NewCarChoice choice;
        // Each call uses up one id; once the list is exhausted the choice goes back without a car
        // set here.
        if (next_ < cars_.size())
            choice.car = db.find(cars_[next_++], true);
        return choice;
    }

private:
    std::vector<std::int32_t> cars_;
    size_t next_ = 0;
};

// A button's text as it reads: without the mnemonic marks and the spaces around it.
std::string buttonText(HWND button)
{
    char buffer[256] = {};
    ::GetWindowTextA(button, buffer, sizeof buffer);
    std::string text;
    // A single mark is dropped and a doubled one gives one ampersand: "Save && E&xit" reads "Save
    // & Exit".
    for (const char* c = buffer; *c; ++c)
        if (*c != '&' || c[1] == '&')
            text += *c == '&' ? *++c : *c;
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isButton(HWND window)
{
    char name[32] = {};
    ::GetClassNameA(window, name, sizeof name);
    return strcasecmp(name, "Button") == 0;
}

// Where a click on the text lands: the window, and the point a control is pressed at.
struct ClickTarget {
    const std::string* text = nullptr;
    HWND window = nullptr;
    POINT at{};
    bool button = false;
};

// EnumChildWindows calls this for each descendant window; TRUE goes on and FALSE stops, so the
// first match wins. Windows without a GuiControl behind them are matched as plain buttons by
// label, while controls are tried by their links first and then by their row text or caption.
BOOL findClickTarget(HWND window, LPARAM param)
{
    auto& target = *reinterpret_cast<ClickTarget*>(param);
    if (!::IsWindowVisible(window) || !::IsWindowEnabled(window))
        return TRUE;
    auto* control = dynamic_cast<GuiControl*>(CWnd::FromHandlePermanent(window));
    if (!control) {
        if (isButton(window) && buttonText(window) == *target.text) {
            target.window = window;
            target.button = true;
            return FALSE;
        }
        return TRUE;
    }
    if (JumpStore* links = control->jumpStore()) {
        for (int n = 1; n <= links->count(); ++n) {
            auto* link = dynamic_cast<const KbJumpLink*>(links->linkAt(n));
            if (link && link->text == *target.text) {
                target.window = window;
                target.at = POINT{link->rect.left, link->rect.top};
                return FALSE;
            }
        }
    }
    auto* row = dynamic_cast<TocText*>(control);
    auto* caption = dynamic_cast<ITButton*>(control);
    if ((row && row->isClickable() && row->text() == *target.text) ||
        (caption && caption->caption() == *target.text)) {
        target.window = window;
        target.at = POINT{control->focusRect()->left, control->focusRect()->top};
        return FALSE;
    }
    return TRUE;
}

constexpr UINT kNextStepMessage = WM_APP + 1;

bool scriptFailed = false;

// Runs the steps one at a time from a message-only window of its own: each step is posted
// behind whatever the step before it posted, so a click finds the page the commands before it
// opened.
class StepRunner : public CWnd {
public:
    explicit StepRunner(std::vector<StartupStep> steps) : steps_(std::move(steps)) {}

    void start()
    {
        if (CreateEx(0, CWnd::RegisterClass(0, nullptr, nullptr, nullptr), "", WS_POPUP, 0, 0, 0,
                     0, HWND_MESSAGE, nullptr))
            PostMessage(kNextStepMessage);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kNextStepMessage)
            return CWnd::WindowProc(message, wParam, lParam);
        CWnd* main = AfxGetMainWnd();
        if (next_ >= steps_.size() || !main || !main->m_hWnd)
            return 0;
        const StartupStep& step = steps_[next_++];
        // takeStartupScript refuses an empty click text, so an empty text marks a command step.
        if (step.text.empty()) {
            main->SendMessage(WM_COMMAND, step.command);
        } else if (!clickText(*main, step.text)) {
            std::fprintf(stderr, "kez: nothing shows \"%s\" to click; the script ends\n",
                         step.text.c_str());
            scriptFailed = true;
            next_ = steps_.size();
        }
        // The next message is posted only after the step has returned, so a modal dialog that a
        // command opens holds up the remaining steps until it closes.
        if (next_ < steps_.size())
            PostMessage(kNextStepMessage);
        return 0;
    }

private:
    std::vector<StartupStep> steps_;
    size_t next_ = 0;
};

}  // namespace

bool takeStartupScript(std::vector<char*>& args, StartupScript& script, std::string& error)
{
    std::vector<char*> kept;
    for (size_t i = 0; i < args.size(); ++i) {
        const char* arg = args[i];
        bool vehicle = arg && std::strcmp(arg, "--vehicle") == 0;
        bool commands = arg && std::strcmp(arg, "--commands") == 0;
        bool click = arg && std::strcmp(arg, "--click") == 0;
        if (!vehicle && !commands && !click) {
            kept.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size() || !args[i + 1]) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        // Moving i on consumes the value, so it is neither kept nor read as an option.
        std::string value = args[++i];
        if (click) {
            if (value.empty()) {
                error = "--click needs a text";
                return false;
            }
            script.steps.push_back({0, value});
        } else if (commands) {
            if (!takeCommands(value, script.steps, error))
                return false;
        } else {
            long long number = 0;
            if (!parseNumber(value, 1, INT32_MAX, number)) {
                error = "not a car id: " + value;
                return false;
            }
            script.vehicles.push_back(static_cast<std::int32_t>(number));
        }
    }
    // args changes only on success; after a failure the caller still has its full argument list,
    // though script may hold part of the input.
    args = std::move(kept);
    return true;
}

bool clickText(CWnd& window, const std::string& text)
{
    ClickTarget target;
    target.text = &text;
    ::EnumChildWindows(window.m_hWnd, findClickTarget, reinterpret_cast<LPARAM>(&target));
    if (!target.window)
        return false;
    // A plain button takes BM_CLICK, which needs no position; a control gets a left-button press
    // at the corner of its link or focus rectangle, which the message reads as client coordinates.
    if (target.button)
        ::SendMessageA(target.window, BM_CLICK, 0, 0);
    else
        ::SendMessageA(target.window, WM_LBUTTONDOWN, MK_LBUTTON,
                       MAKELPARAM(target.at.x, target.at.y));
    return true;
}

bool startupScriptFailed()
{
    return scriptFailed;
}

void installStartupScript(const StartupScript& script)
{
    if (!script.vehicles.empty()) {
        // setVehicleChooser is handed a bare pointer, so the static keeps the chooser alive after
        // this function returns.
        static std::unique_ptr<ScriptedVehicleChooser> chooser;
        chooser = std::make_unique<ScriptedVehicleChooser>(script.vehicles);
        setVehicleChooser(chooser.get());
    }
    if (script.steps.empty())
        return;
    ShellServices& services = shellServices();
    auto tip = services.showStartupTip;
    // The first step is queued before the tip opens: the tip's own message loop runs the
    // steps, so a tip waiting for a user on a screen holds them up no more than headless,
    // where it closes unanswered.
    services.showStartupTip = [tip, steps = script.steps] {
        // Kept static because the runner's window has to outlive this call: its steps arrive as
        // messages.
        static std::unique_ptr<StepRunner> runner;
        runner = std::make_unique<StepRunner>(steps);
        runner->start();
        if (tip)
            tip();
    };
}

}  // namespace kez
