// Descriptors watched by the message loop: the callback of the descriptor that became readable
// runs from GetMessage, and a loop that has just served a conversation still goes to sleep; and
// when looking for the next message before sleeping is worth it.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "platform/gui/Messages.h"
#include "platform/os/BriefLook.h"

using platform::DescriptorTraffic;
using namespace std::chrono_literals;

namespace {

class Pipe {
public:
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            read_ = fds[0];
            write_ = fds[1];
        }
    }
    ~Pipe()
    {
        ::close(read_);
        ::close(write_);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readEnd() const { return read_; }
    void put(char c) const { [[maybe_unused]] auto n = ::write(write_, &c, 1); }
    char take() const
    {
        char c = 0;
        [[maybe_unused]] auto n = ::read(read_, &c, 1);
        return c;
    }

private:
    int read_ = -1;
    int write_ = -1;
};

// Watches a pipe whose callback posts WM_APP + tag with the byte it read.
void watchPipe(const Pipe& pipe, WPARAM tag, DescriptorTraffic traffic)
{
    platform::watchDescriptor(
        pipe.readEnd(),
        [&pipe, tag] {
            PostThreadMessageA(GetCurrentThreadId(), WM_APP + static_cast<UINT>(tag),
                               static_cast<WPARAM>(pipe.take()), 0);
        },
        traffic);
}

// Does something from another thread after a pause, while this one waits in GetMessage.
std::jthread later(std::chrono::milliseconds pause, std::function<void()> action)
{
    return std::jthread([pause, action = std::move(action)] {
        std::this_thread::sleep_for(pause);
        action();
    });
}

double threadProcessorSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST(WatchedDescriptors, TheReadableDescriptorsCallbackRunsFromTheLoop)
{
    for (DescriptorTraffic traffic : {DescriptorTraffic::Occasional,
                                      DescriptorTraffic::Conversation}) {
        SCOPED_TRACE(traffic == DescriptorTraffic::Occasional ? "occasional" : "conversation");
        const DWORD thread = GetCurrentThreadId();
        // A callback that never runs fails the test rather than leaving it waiting.
        const UINT_PTR deadline = SetTimer(nullptr, 0, 5000, nullptr);
        Pipe first, second;
        watchPipe(first, 0, traffic);
        watchPipe(second, 1, traffic);
        MSG msg{};

        // Readable while the loop sleeps: only its own callback runs.
        {
            auto writer = later(30ms, [&] { second.put('b'); });
            ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
        }
        EXPECT_EQ(msg.message, WM_APP + 1u);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>('b'));
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << msg.message;

        // Readable before the loop looks.
        first.put('a');
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
        EXPECT_EQ(msg.message, WM_APP + 0u);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));

        // No longer watched: the loop wakes for the posted message only.
        platform::unwatchDescriptor(second.readEnd());
        second.put('c');
        {
            auto poster = later(30ms, [thread] { PostThreadMessageA(thread, WM_USER, 7, 0); });
            ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
        }
        EXPECT_EQ(msg.message, UINT{WM_USER});
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << msg.message;
        platform::unwatchDescriptor(first.readEnd());
        KillTimer(nullptr, deadline);
    }
}

TEST(WatchedDescriptors, AfterServingAConversationTheLoopSleepsUntilWorkComes)
{
    const DWORD thread = GetCurrentThreadId();
    Pipe pipe;
    watchPipe(pipe, 0, DescriptorTraffic::Conversation);
    pipe.put('r');
    MSG msg{};
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    ASSERT_EQ(msg.message, WM_APP + 0u);

    const double before = threadProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    {
        auto poster = later(400ms, [thread] { PostThreadMessageA(thread, WM_USER, 0, 0); });
        ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    }
    EXPECT_EQ(msg.message, UINT{WM_USER});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
    EXPECT_LT(threadProcessorSeconds() - before, 0.1) << "the loop kept looking instead of sleeping";
    platform::unwatchDescriptor(pipe.readEnd());
}

// Looking before sleeping stops when looks keep missing (the peer may be waiting for this very
// processor), is tried again now and then, and goes on once it finds again.
TEST(BriefLook, StopsAfterMissesTriesNowAndThenAndResumesWhenItFinds)
{
    platform::BriefLook look;
    int misses = 0;
    while (look.paysOff() && misses < 100) {
        look.found(false);
        ++misses;
    }
    EXPECT_LT(misses, 20) << "kept looking although every look missed";

    int tries = 0;
    for (int wait = 0; wait < 160; ++wait)
        if (look.paysOff()) {
            ++tries;
            look.found(false);
        }
    EXPECT_GE(tries, 2) << "never tried again";
    EXPECT_LE(tries, 20) << "tried again too often";

    while (!look.paysOff()) {
    }
    look.found(true);
    for (int wait = 0; wait < 50; ++wait) {
        ASSERT_TRUE(look.paysOff()) << wait;
        look.found(wait % 3 != 2);  // two of three looks find
    }
}

}  // namespace
