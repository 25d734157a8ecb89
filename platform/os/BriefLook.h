#pragma once
// Whether a thread about to wait for a peer's next message should first look for it for a
// moment without sleeping. On a busy virtual machine a sleep and the wake-up after it cost some
// 15 to 30 microseconds, more than a peer in another process usually needs to answer a call;
// looking pays as long as the messages often come within the moment. A look that finds nothing
// costs processor time but hardly any delay (the thread then sleeps as it would have); when looks
// keep finding nothing (the peer is busy with other work, or waits for the processor this thread
// is looking on), the thread sleeps at once and looks again only now and then, to notice when
// looking pays again. On a machine whose processors are all busy, looking takes a processor the
// peer may be waiting for: the thread then sleeps at once.
//
// One per waiting thread and kind of wait; not shared between threads.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace platform {

// Whether some processor is idle: fewer threads are runnable (/proc/loadavg's "running/total",
// this one among them) than there are processors. Looked up at most every 20 ms; idle when it
// cannot be told.
inline bool processorIdle()
{
    static std::atomic<std::int64_t> checkedAt{0};
    static std::atomic<bool> idle{true};
    static const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (now - checkedAt.load(std::memory_order_relaxed) >= 20) {
        checkedAt.store(now, std::memory_order_relaxed);
        long running = 0;
        if (std::FILE* loadavg = std::fopen("/proc/loadavg", "re")) {
            if (std::fscanf(loadavg, "%*s %*s %*s %ld/", &running) != 1)
                running = 0;
            std::fclose(loadavg);
        }
        idle.store(running < processors, std::memory_order_relaxed);
    }
    return idle.load(std::memory_order_relaxed);
}

class BriefLook {
public:
    static constexpr auto kMoment = std::chrono::microseconds(50);

    // Whether to look before the next wait.
    bool worthIt() { return processorIdle() && paysOff(); }

    // Whether recent looks found often enough (or it is time to try again).
    bool paysOff()
    {
        if (score_ > 0)
            return true;
        return ++sinceTry_ % kTryEvery == 0;
    }

    // What the look brought: the message, or nothing within the moment.
    void found(bool message)
    {
        score_ = message ? std::min(score_ + 1, kFullScore) : std::max(score_ - kMissCost, 0);
    }

private:
    // A miss costs as much as a find: looking goes on while at least half the looks find the
    // message.
    static constexpr int kFullScore = 16;
    static constexpr int kMissCost = 1;
    static constexpr unsigned kTryEvery = 16;
    int score_ = kFullScore / 2;
    unsigned sinceTry_ = 0;
};

}  // namespace platform
