#pragma once
// KillProcessByName's results. The codes of the process-status and snapshot libraries (605,
// 606, 607, 700, 702, 703, 704) belong to systems that load those at run time; here the process
// list comes from /proc, and only the codes below occur.

#include <sys/types.h>

#include <cstdint>
#include <functional>

namespace gatemoor {

inline constexpr std::int32_t kKillDone = 0;
inline constexpr std::int32_t kKillFailed = 602;        // opened, but ending it failed
inline constexpr std::int32_t kKillNotFound = 603;      // no process of that name
inline constexpr std::int32_t kKillOpenFailed = 604;    // found, but it cannot be opened to end it
inline constexpr std::int32_t kKillListUnreadable = 701;  // the process list cannot be read

// Tests: called with each process of the name before KillProcessByName opens it (a test ends
// one there, as if it had ended after the list was read). Empty: none.
void setKillCandidateHook(std::function<void(pid_t)> hook);

}  // namespace gatemoor
