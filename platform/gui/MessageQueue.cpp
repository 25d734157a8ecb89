// Message queues, sending and posting, the message loop functions and timers.

#include "platform/gui/internal/MessageQueue.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/gui/Modal.h"
#include "platform/gui/internal/DisplayBackend.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/Clock.h"
#include "platform/os/LastError.h"

namespace platform::gui {

namespace {

constexpr LONG ERROR_INVALID_THREAD_ID = 1444;
constexpr LONG ERROR_INVALID_TIMER = 1402;

struct Queues {
    std::mutex mutex;
    std::map<DWORD, std::weak_ptr<MessageQueue>> byThread;
    std::map<std::string, UINT, CaseInsensitiveLess> registeredMessages;
    UINT nextRegistered = 0xC000;
    UINT_PTR nextTimerId = 1;
};

Queues& queues()
{
    static auto* q = new Queues;
    return *q;
}

void wakeAll()
{
    auto& q = queues();
    std::vector<std::shared_ptr<MessageQueue>> all;
    {
        std::lock_guard lock(q.mutex);
        for (auto& [id, weak] : q.byThread)
            if (auto queue = weak.lock())
                all.push_back(queue);
    }
    for (auto& queue : all)
        queue->wake();
}

thread_local std::shared_ptr<MessageQueue> t_queue;

// Looks at the descriptors without sleeping for a moment (BriefLook): the number of ready ones, 0
// when none became ready meanwhile.
int pollAWhile(std::vector<pollfd>& fds)
{
    const auto until = std::chrono::steady_clock::now() + BriefLook::kMoment;
    do {
        int ready = ::poll(fds.data(), fds.size(), 0);
        if (ready != 0)
            return ready;
    } while (std::chrono::steady_clock::now() < until);
    return 0;
}

// Windows whose update region asks for WM_PAINT, parents before children.
HWND findPaintWindow(HWND hwnd, HWND filter, const std::shared_ptr<MessageQueue>& queue)
{
    auto w = findWindow(hwnd);
    if (!w || w->queue != queue || !(w->style & WS_VISIBLE) || w->redrawOff)
        return nullptr;
    bool inFilter = !filter || hwnd == filter || IsChild(filter, hwnd);
    if (inFilter && (!w->update.empty() || w->internalPaint || w->framePending))
        return hwnd;
    for (HWND child : w->children)
        if (HWND found = findPaintWindow(child, filter, queue))
            return found;
    return nullptr;
}

std::vector<HWND> windowsFor(HWND hwnd)
{
    if (hwnd == HWND_BROADCAST)
        return topLevelOrder();
    return {hwnd};
}

}  // namespace

MessageQueue::MessageQueue() : wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    threadId = static_cast<DWORD>(::syscall(SYS_gettid));
}

MessageQueue::~MessageQueue()
{
    // Senders waiting on this thread get an answer of 0.
    for (auto& sent : sent_) {
        sent->done = true;
        if (sent->sender)
            sent->sender->replied();
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void MessageQueue::wake()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void MessageQueue::postSent(std::shared_ptr<SentMessage> message)
{
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(std::move(message));
    }
    wake();
}

bool MessageQueue::post(const MSG& msg)
{
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(msg);
    }
    // The owning thread posting to itself is not waiting: it sees the message when it next
    // looks.
    if (t_queue.get() != this)
        wake();
    return true;
}

void MessageQueue::postInput(const InputEvent& event)
{
    {
        std::lock_guard lock(mutex_);
        input_.push_back(event);
    }
    wake();
}

void MessageQueue::postQuit(int code)
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        quitCode_ = code;
    }
    wake();
}

void MessageQueue::replied() { wake(); }

void MessageQueue::waitForReply(const SentMessage& message, HWND target)
{
    while (!message.done) {
        answerSentMessages();
        if (message.done || !IsWindow(target))
            return;
        pollfd fd{wakeFd_, POLLIN, 0};
        ::poll(&fd, 1, 100);
        std::uint64_t drained;
        [[maybe_unused]] auto n = ::read(wakeFd_, &drained, sizeof drained);
    }
}

bool MessageQueue::answerSentMessages()
{
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> message;
        {
            std::lock_guard lock(mutex_);
            if (sent_.empty())
                return any;
            message = sent_.front();
            sent_.pop_front();
        }
        any = true;
        ++sendDepth;
        LRESULT result = callWindow(message->hwnd, message->message, message->wParam,
                                    message->lParam, kDeliverSent);
        --sendDepth;
        message->result = result;
        message->done = true;
        if (message->sender)
            message->sender->replied();
    }
}

bool MessageQueue::takePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    std::lock_guard lock(mutex_);
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (!messageMatches(it->hwnd, it->message, filter, min, max))
            continue;
        *msg = *it;
        if (remove)
            posted_.erase(it);
        return true;
    }
    return false;
}

bool MessageQueue::takeInput(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    for (;;) {
        InputEvent event;
        {
            std::lock_guard lock(mutex_);
            if (input_.empty())
                return false;
            event = input_.front();
            input_.pop_front();
        }
        MSG translated{};
        if (!translateInput(event, &translated))
            continue;
        if (messageMatches(translated.hwnd, translated.message, filter, min, max)) {
            *msg = translated;
            if (!remove) {
                std::lock_guard lock(mutex_);
                posted_.push_front(translated);
            }
            return true;
        }
        // Not asked for now: it waits with the posted messages, in order.
        std::lock_guard lock(mutex_);
        posted_.push_back(translated);
    }
}

bool MessageQueue::takePaint(MSG* msg, HWND filter, UINT min, UINT max)
{
    if ((min || max) && (WM_PAINT < min || WM_PAINT > max))
        return false;
    auto self = shared_from_this();
    for (HWND top : topLevelOrder())
        if (HWND hwnd = findPaintWindow(top, filter, self)) {
            *msg = MSG{};
            msg->hwnd = hwnd;
            msg->message = WM_PAINT;
            stampMessage(*msg);
            return true;
        }
    return false;
}

bool MessageQueue::takeTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    if ((min || max) && (WM_TIMER < min || WM_TIMER > max))
        return false;
    std::uint64_t now = Clock::ticks();
    Timer* due = nullptr;
    for (auto& timer : timers) {
        if (timer.due > now)
            continue;
        if (filter && timer.hwnd != filter && !IsChild(filter, timer.hwnd))
            continue;
        if (!due || timer.due < due->due)
            due = &timer;
    }
    if (!due)
        return false;
    *msg = MSG{};
    msg->hwnd = due->hwnd;
    msg->message = WM_TIMER;
    msg->wParam = due->id;
    msg->lParam = reinterpret_cast<LPARAM>(due->proc);
    stampMessage(*msg);
    // Timers that fell due several times while nobody asked give one message, as on Windows.
    if (remove)
        due->due = now + due->elapse;
    return true;
}

void MessageQueue::watchDescriptor(int fd, std::function<void()> onReadable,
                                   DescriptorTraffic traffic)
{
    unwatchDescriptor(fd);
    watched_.push_back({fd, std::move(onReadable), traffic});
    watchedPoll_.push_back({fd, POLLIN, 0});
}

void MessageQueue::unwatchDescriptor(int fd)
{
    std::erase_if(watched_, [fd](const WatchedDescriptor& w) { return w.fd == fd; });
    std::erase_if(watchedPoll_, [fd](const pollfd& p) { return p.fd == fd; });
    watchedPolled_ = false;
}

void MessageQueue::serviceDescriptors()
{
    // Right after a wait, its results say which descriptors are readable: no second look.
    bool polled = std::exchange(watchedPolled_, false);
    if (!polled && !descriptorReadable())
        return;
    std::vector<int> ready;
    for (const auto& p : watchedPoll_)
        if (p.revents & (POLLIN | POLLERR | POLLHUP))
            ready.push_back(p.fd);
    for (int fd : ready) {
        // A callback may change the list: find the descriptor again and call a copy.
        auto it = std::find_if(watched_.begin(), watched_.end(),
                               [fd](const WatchedDescriptor& w) { return w.fd == fd; });
        if (it != watched_.end()) {
            if (it->traffic == DescriptorTraffic::Conversation)
                conversing_ = true;
            auto callback = it->onReadable;
            callback();
        }
    }
}

bool MessageQueue::descriptorReadable()
{
    return !watchedPoll_.empty() && ::poll(watchedPoll_.data(), watchedPoll_.size(), 0) > 0;
}

bool MessageQueue::next(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    answerSentMessages();
    // Descriptors are looked at when no posted message waits, and now and then in between, so
    // that a stream of posted messages cannot keep them waiting; and right after a wait, whose
    // results are fresh.
    constexpr unsigned kServiceEvery = 16;
    bool postedWaiting;
    {
        std::lock_guard lock(mutex_);
        postedWaiting = !posted_.empty();
    }
    if (watchedPolled_ || !postedWaiting || ++searchesSinceService_ >= kServiceEvery) {
        searchesSinceService_ = 0;
        serviceDescriptors();
    }
    if (auto* display = displayBackend(); display && threadId == display->threadId())
        display->pumpEvents();
    if (takePosted(msg, filter, min, max, remove))
        return true;
    {
        std::unique_lock lock(mutex_);
        if (quit_ && (!min && !max ? true : (WM_QUIT >= min && WM_QUIT <= max))) {
            *msg = MSG{};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(quitCode_);
            if (remove)
                quit_ = false;
            return true;
        }
    }
    if (takeInput(msg, filter, min, max, remove))
        return true;
    if (takePaint(msg, filter, min, max))
        return true;
    return takeTimer(msg, filter, min, max, remove);
}

std::int64_t MessageQueue::millisecondsToNextTimer() const
{
    if (timers.empty() || Clock::isManual())
        return -1;
    std::uint64_t now = Clock::ticks();
    std::uint64_t next = UINT64_MAX;
    for (const auto& timer : timers)
        next = std::min(next, timer.due);
    return next <= now ? 0 : static_cast<std::int64_t>(next - now);
}

bool MessageQueue::hasWork() { return hasQueuedWork() || descriptorReadable(); }

bool MessageQueue::hasQueuedWork()
{
    {
        std::lock_guard lock(mutex_);
        if (!sent_.empty() || !posted_.empty() || !input_.empty() || quit_)
            return true;
    }
    auto self = shared_from_this();
    for (HWND top : topLevelOrder())
        if (findPaintWindow(top, nullptr, self))
            return true;
    std::uint64_t now = Clock::ticks();
    for (const auto& timer : timers)
        if (timer.due <= now)
            return true;
    return false;
}

void MessageQueue::waitForWork()
{
    // Show what was drawn before going to sleep.
    for (const auto& w : allWindows())
        if (!w->parent && w->surface && !w->dirty.empty() && w->queue.get() == this)
            displayPresent(*w);
    auto* display = displayBackend();
    bool displayThread = display && threadId == display->threadId();
    if (displayThread)
        display->pumpEvents();
    // The wait below returns at once for a watched descriptor that is readable.
    if (hasQueuedWork())
        return;
    std::vector<pollfd> fds = {{wakeFd_, POLLIN, 0}};
    if (displayThread && display->eventFd() >= 0)
        fds.push_back({display->eventFd(), POLLIN, 0});
    const std::size_t firstWatched = fds.size();
    fds.insert(fds.end(), watchedPoll_.begin(), watchedPoll_.end());
    std::int64_t timeout = millisecondsToNextTimer();
    int ready = 0;
    // A conversation's next request usually follows at once.
    if (std::exchange(conversing_, false) && timeout != 0 && conversationLook_.worthIt()) {
        ready = pollAWhile(fds);
        conversationLook_.found(ready != 0);
    }
    if (ready == 0)
        ready = ::poll(fds.data(), fds.size(),
                       timeout < 0 ? -1
                                   : static_cast<int>(std::min<std::int64_t>(timeout, INT32_MAX)));
    if (fds[0].revents & POLLIN) {
        std::uint64_t drained;
        [[maybe_unused]] auto n = ::read(wakeFd_, &drained, sizeof drained);
    }
    if (ready > 0) {
        for (std::size_t i = 0; i < watchedPoll_.size(); ++i)
            watchedPoll_[i].revents = fds[firstWatched + i].revents;
        watchedPolled_ = true;
    }
}

std::shared_ptr<MessageQueue> currentQueue()
{
    if (!t_queue) {
        t_queue = std::make_shared<MessageQueue>();
        auto& q = queues();
        {
            std::lock_guard lock(q.mutex);
            q.byThread[t_queue->threadId] = t_queue;
        }
        static std::once_flag once;
        std::call_once(once, [] { Clock::setAdvanceListener(wakeAll); });
    }
    return t_queue;
}

std::shared_ptr<MessageQueue> queueOfThread(DWORD threadId)
{
    auto& q = queues();
    std::lock_guard lock(q.mutex);
    auto it = q.byThread.find(threadId);
    return it == q.byThread.end() ? nullptr : it->second.lock();
}

void killWindowTimers(HWND hwnd)
{
    auto w = findWindow(hwnd);
    if (w && w->queue)
        std::erase_if(w->queue->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void stampMessage(MSG& msg)
{
    msg.time = static_cast<DWORD>(Clock::ticks());
    msg.pt = inputState().cursor;
}

bool messageMatches(HWND msgWindow, UINT message, HWND filter, UINT min, UINT max)
{
    if (filter && filter != reinterpret_cast<HWND>(-1) && msgWindow != filter &&
        !IsChild(filter, msgWindow))
        return false;
    if (filter == reinterpret_cast<HWND>(-1) && msgWindow)
        return false;
    if (min == 0 && max == 0)
        return true;
    return message >= min && message <= max;
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

DWORD GetCurrentThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : windowsFor(hwnd))
            SendMessageA(top, message, wParam, lParam);
        return 0;
    }
    auto w = windowOrError(hwnd);
    if (!w)
        return 0;
    auto self = currentQueue();
    auto target = w->queue;
    if (!target || target == self)
        return callWindow(hwnd, message, wParam, lParam, kDeliverSent);
    // Another thread's window: its thread answers while this one waits, still answering what
    // is sent to it meanwhile.
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = self;
    target->postSent(sent);
    target.reset();
    w.reset();
    self->waitForReply(*sent, hwnd);
    return sent->result;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = windowOrError(hwnd);
    if (!w)
        return FALSE;
    if (w->queue == currentQueue()) {
        callWindow(hwnd, message, wParam, lParam, kDeliverSent);
        return TRUE;
    }
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    w->queue->postSent(sent);
    return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
    for (HWND target : windowsFor(hwnd)) {
        auto w = windowOrError(target);
        if (!w)
            return FALSE;
        MSG msg{target, message, wParam, lParam, 0, {}, 0};
        stampMessage(msg);
        (w->queue ? w->queue : currentQueue())->post(msg);
    }
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto queue = threadId == GetCurrentThreadId() ? currentQueue() : queueOfThread(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    MSG msg{nullptr, message, wParam, lParam, 0, {}, 0};
    stampMessage(msg);
    return queue->post(msg);
}

void PostQuitMessage(int exitCode) { currentQueue()->postQuit(exitCode); }

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return -1;
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !windowOrError(hwnd))
        return -1;
    auto queue = currentQueue();
    while (!queue->next(msg, hwnd, filterMin, filterMax, true))
        queue->waitForWork();
    queue->lastMessage = *msg;
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !windowOrError(hwnd))
        return FALSE;
    auto queue = currentQueue();
    if (!queue->next(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0))
        return FALSE;
    if (removeFlags & PM_REMOVE)
        queue->lastMessage = *msg;
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    int character = static_cast<int>(msg->lPrivate & 0xFF);
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    if (!character)
        character = vkToChar(static_cast<UINT>(msg->wParam), GetKeyState(VK_SHIFT) < 0,
                             (GetKeyState(VK_CAPITAL) & 1) != 0);
    if (control && !alt && character) {
        int upper = character >= 'a' && character <= 'z' ? character - 32 : character;
        if (upper >= '@' && upper <= '_')
            character = upper & 0x1F;
        else if (msg->wParam != VK_RETURN && msg->wParam != VK_BACK && msg->wParam != VK_ESCAPE)
            character = 0;
    }
    if (!character)
        return TRUE;
    UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    MSG out{msg->hwnd, message, static_cast<WPARAM>(character), msg->lParam, msg->time, msg->pt, 0};
    auto w = findWindow(msg->hwnd);
    (w && w->queue ? w->queue : currentQueue())->post(out);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd || !IsWindow(msg->hwnd))
        return 0;
    if (msg->message != WM_PAINT)
        return callWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam, kDeliverPosted);
    // A procedure that paints without BeginPaint would get WM_PAINT for ever: what it left
    // invalid is validated.
    unsigned long painted = beginPaintCount();
    LRESULT result = callWindow(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam, kDeliverPosted);
    if (beginPaintCount() == painted)
        RedrawWindow(msg->hwnd, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOINTERNALPAINT |
                                                      RDW_NOCHILDREN);
    return result;
}

BOOL WaitMessage()
{
    auto queue = currentQueue();
    if (!queue->hasWork())
        queue->waitForWork();
    return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    auto queue = currentQueue();
    MSG msg;
    DWORD status = 0;
    if (queue->hasWork()) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (msg.message == WM_PAINT)
                status |= QS_PAINT;
            else if (msg.message == WM_TIMER)
                status |= QS_TIMER;
            else if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST))
                status |= QS_KEY;
            else if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)
                status |= QS_MOUSEBUTTON;
            else
                status |= QS_POSTMESSAGE;
        }
    }
    return (status & flags) | ((status & flags) << 16);
}

BOOL InSendMessage() { return currentQueue()->sendDepth > 0; }

LONG GetMessageTime() { return static_cast<LONG>(currentQueue()->lastMessage.time); }

DWORD GetMessagePos()
{
    POINT pt = currentQueue()->lastMessage.pt;
    return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

UINT RegisterWindowMessageA(const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& q = queues();
    std::lock_guard lock(q.mutex);
    auto [it, added] = q.registeredMessages.try_emplace(name, q.nextRegistered);
    if (added)
        ++q.nextRegistered;
    return it->second;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    std::shared_ptr<MessageQueue> queue;
    if (hwnd) {
        auto w = windowOrError(hwnd);
        if (!w)
            return 0;
        queue = w->queue;
    } else {
        queue = currentQueue();
    }
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    std::uint64_t due = platform::Clock::ticks() + elapse;
    for (auto& timer : queue->timers)
        if (timer.hwnd == hwnd && hwnd && timer.id == id) {
            timer.elapse = elapse;
            timer.proc = proc;
            timer.due = due;
            return id;
        }
    if (!hwnd) {
        if (id)
            for (auto& timer : queue->timers)
                if (!timer.hwnd && timer.id == id) {
                    timer.elapse = elapse;
                    timer.proc = proc;
                    timer.due = due;
                    return id;
                }
        auto& q = queues();
        std::lock_guard lock(q.mutex);
        id = q.nextTimerId++;
    }
    queue->timers.push_back({hwnd, id, elapse, proc, due});
    return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    std::shared_ptr<MessageQueue> queue = currentQueue();
    if (hwnd)
        if (auto w = findWindow(hwnd))
            queue = w->queue;
    auto before = queue->timers.size();
    std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (queue->timers.size() == before) {
        SetLastError(ERROR_INVALID_TIMER);
        return FALSE;
    }
    return TRUE;
}

namespace platform {

void watchDescriptor(int fd, std::function<void()> onReadable, DescriptorTraffic traffic)
{
    currentQueue()->watchDescriptor(fd, std::move(onReadable), traffic);
}

void unwatchDescriptor(int fd) { currentQueue()->unwatchDescriptor(fd); }

void quitOnSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    int fd = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    watchDescriptor(fd, [fd] {
        signalfd_siginfo info;
        while (::read(fd, &info, sizeof info) == sizeof info)
            PostQuitMessage(0);
    });
}

bool pumpMessages()
{
    auto queue = currentQueue();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (ModalLoops::filter(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    for (const auto& w : allWindows())
        if (!w->parent && w->surface && !w->dirty.empty() && w->queue == queue)
            displayPresent(*w);
    return true;
}

bool isIdle() { return !currentQueue()->hasWork(); }

}  // namespace platform
