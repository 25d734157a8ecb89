/*
 * Sets up COM, the settings path, the data host and the display when constructed, and takes down
 * the display, host and COM in reverse when destroyed.
 */
#include "catalog/fennix/CFennixApp.h"

#include "platform/com/Apartment.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"

namespace kez::fennix {

namespace {

constexpr const char* kSettingsName = "kez.ini";

}  // namespace

CFennixApp::CFennixApp(const platform::DisplayOptions& display)
{
    // S_FALSE, for a thread where COM is already up, counts as success too and needs its own
    // CoUninitialize.
    comInitialised_ = SUCCEEDED(CoInitialize(nullptr));
    const std::string folder = installationPathValue(kMaxFolderBytes).value_or("");
    profileFile_ = folder.empty() ? std::string(".\\") + kSettingsName
                                  : platform::joinPath(folder, kSettingsName);
    useProfile();
    setDataHost(&host_);
    displayStarted_ = platform::Display::start(display);
}

CFennixApp::~CFennixApp()
{
    if (displayStarted_)
        platform::Display::stop();
    // A host installed since by other code stays.
    if (&dataHost() == &host_)
        setDataHost(nullptr);
    if (comInitialised_)
        CoUninitialize();
}

void CFennixApp::useProfile() const { setProfileFile(profileFile_); }

}  // namespace kez::fennix
