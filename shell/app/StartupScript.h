#pragma once
// A script for an unattended run of the program: the vehicles the new-vehicle dialog answers
// with, in order, and the steps run in the main window once start-up has finished: commands,
// and clicks on what shows a text (a row, a link, a caption or a button), as a user reaches
// what has no fixed command.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/WinTypes.h"

class CWnd;

namespace kez {

// A command sent to the main window, or with a text a click on what shows it.
struct StartupStep {
    UINT command = 0;
    std::string text;

    bool operator==(const StartupStep&) const = default;
};

struct StartupScript {
    std::vector<std::int32_t> vehicles;
    std::vector<StartupStep> steps;
};

// Reads "--vehicle ID" (repeatable), "--commands ID,ID,..." and "--click TEXT" (both
// repeatable, their steps in the order given) out of the arguments, which keep the others;
// false with a message in `error` for a malformed value.
bool takeStartupScript(std::vector<char*>& args, StartupScript& script, std::string& error);

// Installs the script: the vehicle dialog answers from it, and the steps run at the end of
// start-up, one after the other, each once what the step before it set off has been handled.
// A dialog a step opens takes the clicks that follow while it is open, when it shows the text
// of the first of them (a button, a tree item); else it is left to its user. A text that
// nothing in the main window (or that dialog) shows ends the script with a message on stderr.
void installStartupScript(const StartupScript& script);
// Whether a step of the installed script could not be done (a text nothing shows): the run
// then ends with a failure status.
bool startupScriptFailed();

// Clicks what shows the text in the window's descendants: a clickable row, a caption or a
// link of the program's controls (pressed as Enter on it presses it), a button (its text read
// without "&" and the spaces around it), or an item of a tree in view. False when nothing
// visible and enabled shows it.
bool clickText(CWnd& window, const std::string& text);

}  // namespace kez
