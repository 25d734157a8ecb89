#pragma once
// The command line every windowed program shares: [--headless] [--screenshot FILE]
// [--quit-after SECONDS]. Off-screen (the default without a display) a program closes at the
// first idle moment unless --quit-after asks it to stay; --screenshot saves its window when it
// closes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/gui/Display.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "tools/ToolArguments.h"

namespace kez::tools {

class WindowedRun {
public:
    // Reads the options from args[1..]; `args` may hold more than argv when a program took its
    // own options out first. False on a wrong command line (the caller prints the usage).
    // `callersFolder` resolves a relative screenshot name when the program moves its working
    // folder before it saves (empty: as given).
    bool read(const std::vector<char*>& args, const std::filesystem::path& callersFolder = {})
    {
        program_ = args.empty() ? programFallback_ : args.front();
        for (std::size_t i = 1; i < args.size(); ++i) {
            const bool last = i + 1 == args.size();
            if (std::strcmp(args[i], "--quit-after") == 0 && !last) {
                if (!parseNumber(args[++i], quitAfterSeconds_, 0, 86400))
                    return false;
            } else if (std::strcmp(args[i], "--screenshot") == 0 && !last) {
                const std::filesystem::path name(args[++i]);
                screenshot_ = name.is_absolute() || callersFolder.empty()
                                  ? name.string()
                                  : (callersFolder / name).string();
            } else if (std::strcmp(args[i], "--headless") == 0) {
                headless_ = true;
            } else {
                return false;
            }
        }
        const char* display = std::getenv("DISPLAY");
        displayNamed_ = display && *display;
        // A display that is named but does not answer leaves the run off-screen, as one that is
        // not named does (the framework says which display failed).
        screen_ = !headless_ && displayNamed_ &&
                  platform::Display::start(platform::DisplayOptions{false, screenshot_});
        return true;
    }

    // Says so when the program runs headless without being asked to and no display was named
    // (the framework names a display that failed).
    void noteWhenNoDisplay(const char* name) const
    {
        if (!headless_ && !displayNamed_)
            noteNoDisplay(name);
    }

    int quitAfterSeconds() const { return quitAfterSeconds_; }
    bool onScreen() const { return screen_; }
    // Without a screen nobody can close the window: unless a time was given, the first idle
    // moment after start-up (the window painted) ends the run.
    bool closeWhenIdle() const { return !screen_ && quitAfterSeconds_ == 0; }
    const std::string& screenshot() const { return screenshot_; }

    // The command line the framework reads (program, --headless, --screenshot FILE); it points
    // into this object, which must outlive the run.
    std::vector<char*> frameworkArguments()
    {
        std::vector<char*> run{program_};
        if (headless_)
            run.push_back(headlessOption_);
        if (!screenshot_.empty()) {
            run.push_back(screenshotOption_);
            run.push_back(screenshot_.data());
        }
        run.push_back(nullptr);
        return run;
    }

    // The program's exit code after the framework returned `status`: a screenshot asked for and
    // not written is a failure.
    int finish(const char* name, int status) const
    {
        if (!platform::Display::screenshotFailed())
            return status;
        std::fprintf(stderr, "%s: the screenshot %s could not be written\n", name,
                     screenshot_.c_str());
        return status == 0 ? 1 : status;
    }

private:
    char* program_ = nullptr;
    bool headless_ = false;
    bool displayNamed_ = false;
    bool screen_ = false;
    int quitAfterSeconds_ = 0;
    std::string screenshot_;
    char programFallback_[1] = "";
    char headlessOption_[11] = "--headless";
    char screenshotOption_[13] = "--screenshot";
};

// Whether the registry hive (KEZ_REGISTRY) can be read; when not, says which and why. A program
// that keeps its settings there ends rather than start on an empty registry.
inline bool hiveReadable(const char* program)
{
    auto problem = platform::Registry::hiveProblem();
    if (problem)
        std::fprintf(stderr, "%s: %s\n", program, problem->c_str());
    return !problem;
}

// Whether the program's own resources (the pack beside it: its windows, menus and texts) load;
// when not, says which file and why. A windowed program ends rather than run without them.
inline bool programResourcesLoad(const char* program)
{
    auto problem = platform::ResourceModules::programPackProblem();
    if (problem)
        std::fprintf(stderr, "%s: its resources cannot be loaded: %s\n", program, problem->c_str());
    return !problem;
}

// The folder a program was started from, for `WindowedRun::read`: take it before anything moves
// the working folder.
inline std::filesystem::path startingFolder()
{
    std::error_code error;
    return std::filesystem::current_path(error);
}

}  // namespace kez::tools
