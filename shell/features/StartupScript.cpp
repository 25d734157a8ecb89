#include "shell/features/StartupScript.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "data/CarDb.h"
#include "data/VehicleSeams.h"
#include "platform/framework/WinApp.h"
#include "shell/app/ShellServices.h"

namespace kez {

namespace {

bool parseNumber(const std::string& text, long long low, long long high, long long& value)
{
    const char* end = text.data() + text.size();
    auto [at, failure] = std::from_chars(text.data(), end, value);
    return failure == std::errc() && at == end && !text.empty() && value >= low && value <= high;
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

}  // namespace

bool takeStartupScript(std::vector<char*>& args, StartupScript& script, std::string& error)
{
    std::vector<char*> kept;
    for (size_t i = 0; i < args.size(); ++i) {
        const char* arg = args[i];
        bool vehicle = arg && std::strcmp(arg, "--vehicle") == 0;
        bool commands = arg && std::strcmp(arg, "--commands") == 0;
        if (!vehicle && !commands) {
            kept.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size() || !args[i + 1]) {
            error = std::string(arg) + " needs a value";
            return false;
        }
        std::string value = args[++i];
        long long number = 0;
        if (vehicle) {
            if (!parseNumber(value, 1, INT32_MAX, number)) {
                error = "not a car id: " + value;
                return false;
            }
            script.vehicles.push_back(static_cast<std::int32_t>(number));
            continue;
        }
        size_t start = 0;
        while (start <= value.size()) {
            size_t comma = value.find(',', start);
            std::string item = value.substr(start, comma == std::string::npos ? std::string::npos
                                                                               : comma - start);
            if (!parseNumber(item, 1, 0xFFFF, number)) {
                error = "not a command id: " + item;
                return false;
            }
            script.commands.push_back(static_cast<UINT>(number));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    args = std::move(kept);
    return true;
}

void installStartupScript(const StartupScript& script)
{
    if (!script.vehicles.empty()) {
        static std::unique_ptr<ScriptedVehicleChooser> chooser;
        chooser = std::make_unique<ScriptedVehicleChooser>(script.vehicles);
        setVehicleChooser(chooser.get());
    }
    if (script.commands.empty())
        return;
    ShellServices& services = shellServices();
    auto tip = services.showStartupTip;
    // The commands are queued before the tip opens: the tip's own message loop runs them, so a
    // tip waiting for a user on a screen holds them up no more than headless, where it closes
    // unanswered.
    services.showStartupTip = [tip, commands = script.commands] {
        if (CWnd* main = AfxGetMainWnd())
            for (UINT command : commands)
                main->PostMessage(WM_COMMAND, command);
        if (tip)
            tip();
    };
}

}  // namespace kez
