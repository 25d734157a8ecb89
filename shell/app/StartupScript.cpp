#include "shell/app/StartupScript.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <memory>

#include "data/CarDb.h"
#include "data/VehicleSeams.h"
#include "platform/framework/Controls.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Modal.h"
#include "shell/owncontrols/GuiControl.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/owncontrols/JumpStore.h"
#include "shell/owncontrols/TocText.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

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
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string item = value.substr(start, comma == std::string::npos ? std::string::npos
                                                                           : comma - start);
        long long number = 0;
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

// The middle of the label of the tree's item that shows the text in view; false when none does.
bool findTreeItem(const CTreeCtrl& tree, const std::string& text, POINT& at)
{
    CRect client;
    tree.GetClientRect(&client);
    for (HTREEITEM item = tree.GetNextItem(nullptr, TVGN_FIRSTVISIBLE); item;
         item = tree.GetNextItem(item, TVGN_NEXTVISIBLE)) {
        CRect label;
        if (!tree.GetItemRect(item, &label, TRUE) || label.top >= client.bottom)
            return false;
        if (tree.GetItemText(item).GetString() == text) {
            at = POINT{label.left + 2, label.CenterPoint().y};
            return true;
        }
    }
    return false;
}

// Where a click on the text lands: the window, and the point a control is pressed at.
struct ClickTarget {
    const std::string* text = nullptr;
    HWND window = nullptr;
    POINT at{};
    bool button = false;
};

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
        auto* tree = dynamic_cast<CTreeCtrl*>(CWnd::FromHandlePermanent(window));
        if (tree && findTreeItem(*tree, *target.text, target.at)) {
            target.window = window;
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

// What shows the text among the window's descendants; no window when nothing does.
ClickTarget findTarget(HWND window, const std::string& text)
{
    ClickTarget target;
    target.text = &text;
    ::EnumChildWindows(window, findClickTarget, reinterpret_cast<LPARAM>(&target));
    return target;
}

bool clickIn(HWND window, const std::string& text)
{
    ClickTarget target = findTarget(window, text);
    if (!target.window)
        return false;
    if (target.button)
        ::SendMessageA(target.window, BM_CLICK, 0, 0);
    else
        ::SendMessageA(target.window, WM_LBUTTONDOWN, MK_LBUTTON,
                       MAKELPARAM(target.at.x, target.at.y));
    return true;
}

constexpr UINT kNextStepMessage = WM_APP + 1;

bool scriptFailed = false;

// Runs the steps one at a time from a message-only window of its own: each step is posted
// behind whatever the step before it posted, so a click finds the page the commands before it
// opened. A dialog a step opens takes the clicks that follow while it is open.
class StepRunner : public CWnd {
public:
    explicit StepRunner(std::vector<StartupStep> steps) : steps_(std::move(steps)) {}

    void start()
    {
        if (CreateEx(0, CWnd::RegisterClass(0, nullptr, nullptr, nullptr), "", WS_POPUP, 0, 0, 0,
                     0, HWND_MESSAGE, nullptr))
            postNextStep();
    }

    // A modal window waits for its user: the script goes on in it when its next step clicks
    // what that window shows; otherwise the window is left to its user (or, with none, closes
    // unanswered) and the script goes on after it.
    void continueIn(HWND modal)
    {
        if (posted_ || next_ >= steps_.size() || steps_[next_].text.empty() ||
            !findTarget(modal, steps_[next_].text).window)
            return;
        modal_ = modal;
        postNextStep();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kNextStepMessage)
            return CWnd::WindowProc(message, wParam, lParam);
        posted_ = false;
        CWnd* main = AfxGetMainWnd();
        if (next_ >= steps_.size() || !main || !main->m_hWnd)
            return 0;
        const StartupStep& step = steps_[next_++];
        if (modal_ && !::IsWindowVisible(modal_))
            modal_ = nullptr;
        HWND clicked = modal_ ? modal_ : main->m_hWnd;
        if (step.text.empty()) {
            main->SendMessage(WM_COMMAND, step.command);
        } else if (!clickIn(clicked, step.text)) {
            std::fprintf(stderr, "kez: nothing shows \"%s\" to click; the script ends\n",
                         step.text.c_str());
            scriptFailed = true;
            next_ = steps_.size();
        }
        if (next_ < steps_.size() && !posted_)
            postNextStep();
        return 0;
    }

private:
    void postNextStep()
    {
        posted_ = true;
        PostMessage(kNextStepMessage);
    }

    std::vector<StartupStep> steps_;
    size_t next_ = 0;
    bool posted_ = false;  // a step message waits in the queue
    HWND modal_ = nullptr;  // the modal window the script went on in last
};

std::unique_ptr<StepRunner>& stepRunner()
{
    static std::unique_ptr<StepRunner> runner;
    return runner;
}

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
    args = std::move(kept);
    return true;
}

bool clickText(CWnd& window, const std::string& text)
{
    return clickIn(window.m_hWnd, text);
}

bool startupScriptFailed()
{
    return scriptFailed;
}

void installStartupScript(const StartupScript& script)
{
    if (!script.vehicles.empty()) {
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
        stepRunner() = std::make_unique<StepRunner>(steps);
        stepRunner()->start();
        platform::ModalLoops::setHandler([](HWND modal) {
            if (stepRunner())
                stepRunner()->continueIn(modal);
        });
        if (tip)
            tip();
    };
}

}  // namespace kez
