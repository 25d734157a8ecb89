#pragma once
// The options program's one action: switching estimating, and maintenance with parts and
// labor, off or on in the "kez.ini" beside the program. The file is first copied to "kez2.ini";
// the three keys are then written in one replacement of the file, all or none.

#include <string>

namespace kez {

struct KnobsetChoice {
    bool disableEstimating = true;
    bool disableMaintenance = true;  // maintenance, parts and labor
};

enum class KnobsetResult { Saved, NoSettingsFile, CopyFailed, WriteFailed };

KnobsetResult saveKnobsetOptions(const std::string& folder, const KnobsetChoice& choice);

// The message a result shows; a settings file missing, or one that could not be copied, is
// named with its folder.
std::string knobsetMessage(KnobsetResult result, const std::string& folder);

}  // namespace kez
