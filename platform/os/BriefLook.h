#pragma once
// Whether a thread about to wait for a peer's next message should first look for it for a
// moment without sleeping. On a busy virtual machine a sleep and the wake-up after it cost some
// 15 to 30 microseconds, more than a peer in another process usually needs to answer a call;
// looking pays as long as the messages mostly come within the moment. When they do not (the peer
// is busy with other work, or waits for the processor this thread is looking on), the thread
// sleeps at once and looks again only now and then, to notice when looking pays again.
//
// One per waiting thread and kind of wait; not shared between threads.

#include <algorithm>
#include <chrono>

namespace platform {

class BriefLook {
public:
    static constexpr auto kMoment = std::chrono::microseconds(50);

    // Whether to look before the next wait.
    bool worthIt()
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
    // A miss costs as much as four finds: looking goes on while more than four of five looks
    // find the message.
    static constexpr int kFullScore = 32;
    static constexpr int kMissCost = 4;
    static constexpr unsigned kTryEvery = 16;
    int score_ = kFullScore / 2;
    unsigned sinceTry_ = 0;
};

}  // namespace platform
