#pragma once
// A thread's message queue: messages sent from other threads (the sender waits for the answer),
// posted messages, input events, WM_QUIT and timers. Other threads add to it under its lock and
// wake it through an eventfd, which the waiting thread polls together with the display's
// connection and the next timer.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <vector>

#include "platform/gui/Input.h"
#include "platform/gui/Messages.h"
#include "platform/os/BriefLook.h"

namespace platform::gui {

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<bool> done = false;
    std::shared_ptr<class MessageQueue> sender;
};

struct InputEvent {
    enum class Kind { Move, Button, Wheel, Key } kind = Kind::Move;
    MouseButton button = MouseButton::Left;
    bool down = false;
    POINT pt{};
    int wheelDelta = 0;
    UINT virtualKey = 0;
    char character = 0;
    DWORD time = 0;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
};

class MessageQueue : public std::enable_shared_from_this<MessageQueue> {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    DWORD threadId = 0;

    // Filled by any thread.
    void postSent(std::shared_ptr<SentMessage> message);
    bool post(const MSG& msg);
    void postInput(const InputEvent& event);
    void postQuit(int code);
    void replied();  // a message this thread sent elsewhere got its answer
    void wake();
    // Waits for another thread to answer a message, answering what is sent here meanwhile.
    void waitForReply(const SentMessage& message, HWND target);

    // The calling (owning) thread.
    // Answers every message other threads sent; true when there was one.
    bool answerSentMessages();
    // The next message for GetMessage/PeekMessage (see Messages.h for the order).
    bool next(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
    // Blocks until something arrives, a timer falls due, the display has events or a watched
    // descriptor is readable.
    void waitForWork();
    bool hasWork();

    // Descriptors the owning thread's loop watches besides its own queue (sockets, pipes): when
    // one is readable as the queue is searched or waited on, its callback runs on the owning
    // thread, typically to post messages. Added and removed by the owning thread only.
    void watchDescriptor(int fd, std::function<void()> onReadable, DescriptorTraffic traffic);
    void unwatchDescriptor(int fd);

    std::vector<Timer> timers;
    int sendDepth = 0;  // inside a procedure called for another thread's SendMessage
    MSG lastMessage{};

private:
    bool takePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
    bool takeInput(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
    bool takePaint(MSG* msg, HWND filter, UINT min, UINT max);
    bool takeTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
    std::int64_t millisecondsToNextTimer() const;
    // Runs the callbacks of the watched descriptors that are readable now.
    void serviceDescriptors();
    bool descriptorReadable();
    // Messages, paint or a timer due, descriptors aside.
    bool hasQueuedWork();

    struct WatchedDescriptor {
        int fd = -1;
        std::function<void()> onReadable;
        DescriptorTraffic traffic = DescriptorTraffic::Occasional;
    };

    std::mutex mutex_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    std::deque<MSG> posted_;
    std::deque<InputEvent> input_;
    bool quit_ = false;
    int quitCode_ = 0;
    int wakeFd_ = -1;
    std::vector<WatchedDescriptor> watched_;
    std::vector<pollfd> watchedPoll_;  // the same descriptors, as poll takes them
    // watchedPoll_'s results come from the wait that just ended and are not used yet.
    bool watchedPolled_ = false;
    // A conversation's descriptor was served since the last wait.
    bool conversing_ = false;
    BriefLook conversationLook_;
    unsigned searchesSinceService_ = 0;
};

// The calling thread's queue, made on first use.
std::shared_ptr<MessageQueue> currentQueue();
std::shared_ptr<MessageQueue> queueOfThread(DWORD threadId);
// Removes the timers of a window that is going away.
void killWindowTimers(HWND hwnd);
// Fills in a message's time and cursor position.
void stampMessage(MSG& msg);
// Turns an input event into its window message, sending the messages that precede it (hit test,
// cursor, activation). False when the event produced nothing to return.
bool translateInput(const InputEvent& event, MSG* msg);
bool messageMatches(HWND msgWindow, UINT message, HWND filter, UINT min, UINT max);

}  // namespace platform::gui
