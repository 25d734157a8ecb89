/*
 * Builds a message from the string resources, putting the caller's text in place of the first
 * "%s", and shows it in a warning box; a message without "%s" stays unchanged.
 */
#include "shell/dialogs/datalocation/SettingsReport.h"

#include "platform/framework/WinApp.h"
#include "resources/kez/DataLocationResources.h"

namespace kez {

std::string resourceMessage(UINT id, const std::string& text)
{
    std::string message = fw::loadResourceString(id);
    if (size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, text);
    return message;
}

void reportUnsavedSettings(const std::string& lines)
{
    AfxMessageBox(resourceMessage(IDS_SETTINGS_NOT_WRITTEN, lines).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace kez
