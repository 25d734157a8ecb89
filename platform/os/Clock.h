#pragma once
// The process clock: the tick count and the wall-clock time every part of the system reads.
// Tests switch it to manual mode and step it; timers of the window system follow it.

#include <cstdint>
#include <ctime>
#include <functional>

#include "platform/os/WinTypes.h"

DWORD GetTickCount();
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
void Sleep(DWORD milliseconds);

namespace platform {

class Clock {
public:
    // Milliseconds since an arbitrary start; wraps like GetTickCount after 49.7 days.
    static std::uint64_t ticks();
    // Seconds since 1970 (UTC), as time() gives them.
    static std::time_t now();
    // The local broken-down time of a time value.
    static std::tm localTime(std::time_t t);

    // Manual mode: the clock stands still until advanced. The tick count starts at `ticks` and
    // the wall clock at `wallTime`.
    static void setManual(std::uint64_t ticks, std::time_t wallTime);
    static void setReal();
    static bool isManual();
    static void advance(std::uint64_t milliseconds);
    static void setWallTime(std::time_t wallTime);

    // Called after every manual advance (the window system fires due timers from it).
    static void setAdvanceListener(std::function<void()> listener);
};

SYSTEMTIME toSystemTime(const std::tm& tm, int milliseconds = 0);

}  // namespace platform
