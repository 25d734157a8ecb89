/*
 * Reads kez.ini whole, writes the same bytes to kez2.ini and only then changes the keys, stopping
 * at the first step that fails. Each stop has its own result, which knobsetMessage turns into the
 * text for the user.
 */
#include "utility/KnobsetOptions.h"

#include "platform/os/AtomicFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Profile.h"
#include "utility/UtilityFolders.h"

namespace kez {

KnobsetResult saveKnobsetOptions(const std::string& folder, const KnobsetChoice& choice)
{
    std::string settings = hostFolder(platform::joinPath(folder, "kez.ini"));
    std::string bytes;
    // A file that exists but cannot be read gives the same result as a missing one; neither case
    // creates a file.
    if (!platform::fileExists(settings) || !platform::readWholeFile(settings, bytes))
        return KnobsetResult::NoSettingsFile;
    if (!platform::writeFileAtomically(hostFolder(platform::joinPath(folder, "kez2.ini")), bytes))
        return KnobsetResult::CopyFailed;
    // A "1" switches a function off. With only estimating ticked, NoEWS becomes 1 while NoMaint
    // and NoPNL, which share one choice, both become 0.
    const char* estimating = choice.disableEstimating ? "1" : "0";
    const char* maintenance = choice.disableMaintenance ? "1" : "0";
    platform::ProfileFile file(settings);
    bool written = file.apply({{"Options", "NoEWS", estimating},
                               {"Options", "NoMaint", maintenance},
                               {"Options", "NoPNL", maintenance}});
    return written ? KnobsetResult::Saved : KnobsetResult::WriteFailed;
}

std::string knobsetMessage(KnobsetResult result, const std::string& folder)
{
    switch (result) {
    case KnobsetResult::Saved:
        return "Setting has been saved";
    case KnobsetResult::NoSettingsFile:
        return "Error saving setting\n\nThere is no kez.ini in " + folder + ".";
    case KnobsetResult::CopyFailed:
        return "Error saving setting\n\nkez.ini could not be copied to kez2.ini in " + folder +
               ".\nNothing has been written.";
    case KnobsetResult::WriteFailed:
        // Leaves the switch for the plain text at the end, which names no cause.
        break;
    }
    return "Error saving setting";
}

}  // namespace kez
