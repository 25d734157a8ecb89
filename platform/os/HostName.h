#pragma once
// This computer's name as host look-ups know it.

#include <string>

namespace platform {

// This computer's whole host name, up to its first "." (KEZ_COMPUTERNAME when that is set):
// the name that resolves to this computer, which GetComputerNameA cuts at 15 characters.
std::string hostName();

}  // namespace platform
