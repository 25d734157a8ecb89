#pragma once
// Registers the usage log with the shell's services: start-up makes it over the running
// application's current vehicle and data base.

namespace kez {

struct ShellServices;

void registerUsageLog(ShellServices& services);

}  // namespace kez
