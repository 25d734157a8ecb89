#pragma once
// Binds the application's commands 32815 (the data-location window) and 32920 (the folders
// dialog) to the windows of this folder; Kez calls it at start-up.

namespace kez {

void registerDataLocationCommands();

}  // namespace kez
