#pragma once
// What the data-location windows and the folders dialog tell the user from the resource
// library's messages.

#include <string>

#include "platform/os/WinTypes.h"

namespace kez {

// The message of the resource library with its "%s" replaced by the text.
std::string resourceMessage(UINT id, const std::string& text);
// Tells the user that settings could not be written; one line of `lines` per failed change.
void reportUnsavedSettings(const std::string& lines);

}  // namespace kez
