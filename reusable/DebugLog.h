#pragma once
// The reusable library's error log "kiv_debugmsg.log" in the installation folder: time-stamped
// entries with a context, a message and a system error code. The log never reports its own
// failures; it is written through no link (platform::openWithoutLinks) and only to a regular
// file.

#include <string>

#include "platform/os/WinTypes.h"

namespace BRReusable {

// The log file's full path, computed on the first call and kept for the process.
std::string debugLogPath();
void appendDebugLog(const std::string& entry);
void logSystemError(const std::string& context, const std::string& message, DWORD code);

// Forgets the cached path (tests and tools that switch installations).
void resetDebugLogPath();

}  // namespace BRReusable
