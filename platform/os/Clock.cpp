/*
 * Gives the process one clock that reads either the system's time or a time set by hand, and
 * builds the Win32-style time calls on it. The settings sit in one mutex-guarded state, whose
 * manual flag ticks and now check on each call. In manual mode time stands still until setManual,
 * setWallTime or advance moves it, and Sleep advances it instead of waiting.
 */
#include "platform/os/Clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct ClockState {
    std::mutex mutex;
    bool manual = false;
    std::uint64_t manualTicks = 0;
    std::time_t manualWallTime = 0;
    std::uint64_t manualWallMillis = 0;  // milliseconds past manualWallTime
    std::function<void()> listener;
};

ClockState& state()
{
    // Built on first use, so even another file's static initialiser can call the clock.
    static ClockState s;
    return s;
}

}  // namespace

std::uint64_t Clock::ticks()
{
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.manual)
            return s.manualTicks;
    }
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, but its start is arbitrary: only
    // differences between ticks mean something.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::time_t Clock::now()
{
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.manual)
            return s.manualWallTime;
    }
    return std::time(nullptr);
}

std::tm Clock::localTime(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

void Clock::setManual(std::uint64_t ticks, std::time_t wallTime)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.manual = true;
    s.manualTicks = ticks;
    s.manualWallTime = wallTime;
    s.manualWallMillis = 0;
}

void Clock::setReal()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.manual = false;
}

bool Clock::isManual()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.manual;
}

void Clock::advance(std::uint64_t milliseconds)
{
    auto& s = state();
    std::function<void()> listener;
    {
        std::lock_guard lock(s.mutex);
        if (!s.manual)
            return;
        s.manualTicks += milliseconds;
        s.manualWallMillis += milliseconds;
        // Whole seconds move to the wall time and the rest is kept, so short steps add up: two
        // advances of 700 ms give 0 s with 700 left, then 1 s with 400 left.
        s.manualWallTime += static_cast<std::time_t>(s.manualWallMillis / 1000);
        s.manualWallMillis %= 1000;
        // Copied here and called after the lock is released: a listener that reads the clock would
        // otherwise deadlock on the non-recursive mutex.
        listener = s.listener;
    }
    if (listener)
        listener();
}

void Clock::setWallTime(std::time_t wallTime)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The ticks stay as they are, so measured intervals do not notice the change.
    s.manualWallTime = wallTime;
    s.manualWallMillis = 0;
}

void Clock::setAdvanceListener(std::function<void()> listener)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.listener = std::move(listener);
}

SYSTEMTIME toSystemTime(const std::tm& tm, int milliseconds)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    st.wSecond = static_cast<WORD>(tm.tm_sec);
    st.wMilliseconds = static_cast<WORD>(milliseconds);
    return st;
}

}  // namespace platform

// Keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(platform::Clock::ticks()); }

void GetLocalTime(SYSTEMTIME* time)
{
    *time = platform::toSystemTime(platform::Clock::localTime(platform::Clock::now()));
}

void GetSystemTime(SYSTEMTIME* time)
{
    std::time_t t = platform::Clock::now();
    std::tm tm{};
    gmtime_r(&t, &tm);
    *time = platform::toSystemTime(tm);
}

void Sleep(DWORD milliseconds)
{
    if (platform::Clock::isManual())
        platform::Clock::advance(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
