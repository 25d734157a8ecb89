#pragma once
// The BRiShop program: its command line, its registration and its life as a local server. The
// program (apps/brishop) is runBRiShop() and nothing else.
//
// "-RegServer" or "/UnregServer" (any case, ending the command line) run the registry scripts
// (resources of type REGISTRY in brishop.res beside the program: 22000 the application, 22006
// to 22029 the classes) and the type library KIVLib; a failure exits 1 naming the script.
// Anything else serves: the 23 class objects of the object map are registered for every
// client. Started by COM ("-Embedding", "-Automation") the program ends when the last object
// is released; started by hand it shows the box "Press me when done..." (on a display; without
// one the text goes to standard error and SIGINT or SIGTERM close the box) and ends when the
// box is closed, whatever objects clients hold.

#include <string>
#include <vector>

#include "platform/com/objects/ObjectMap.h"

namespace kez::shop {

inline constexpr int kApplicationScript = 22000;
inline constexpr const char* kStartedByHandText = "Press me when done...";

// The registry scripts in the order of the object map (the application's first).
const std::vector<int>& registryScriptIds();
// A script of the program's resources; empty when missing.
std::string registryScript(int id);

// The classes BRiShop serves, with their scripts and KIVLib.
platform::com::ObjectMap& brishopObjectMap();

// Runs the application's script and every class's, then the type library (register) or the
// same backwards (unregister): S_OK, or the failure with the text naming the script in error.
HRESULT registerBRiShop(bool unregister, std::string& error);

// The installation folder the registry names becomes the working folder and its "kez.ini" the
// settings file; the data layer answers as a server (no current vehicle, no disc dialog) and
// loads the data locations from the settings. A missing key leaves the folder as it is.
void enterInstallation();

// The program: registers, unregisters or serves; the exit code.
int runBRiShop(int argc, char** argv);

}  // namespace kez::shop
