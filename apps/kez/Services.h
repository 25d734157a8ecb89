#pragma once
// Registers the parts of the program that exist with the shell's services (ShellServices.h).

namespace kez {

void registerServices();

}  // namespace kez
