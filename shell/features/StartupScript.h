#pragma once
// A script for an unattended run of the program: the vehicles the new-vehicle dialog answers
// with, in order, and the commands sent to the main window once start-up has finished.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/WinTypes.h"

namespace kez {

struct StartupScript {
    std::vector<std::int32_t> vehicles;
    std::vector<UINT> commands;
};

// Reads "--vehicle ID" (repeatable) and "--commands ID,ID,..." out of the arguments, which keep
// the others; false with a message in `error` for a malformed value.
bool takeStartupScript(std::vector<char*>& args, StartupScript& script, std::string& error);

// Installs the script: the vehicle dialog answers from it, and the commands are posted to the
// main window at the end of start-up.
void installStartupScript(const StartupScript& script);

}  // namespace kez
