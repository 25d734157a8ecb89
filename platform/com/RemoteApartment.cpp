#include "platform/com/RemoteApartment.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/com/Apartment.h"
#include "platform/com/ErrorInfo.h"

namespace platform::com {

namespace {

std::mutex& hooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

MessageLoopHooks& loopHooks()
{
    static MessageLoopHooks hooks;
    return hooks;
}

MessageLoopHooks currentLoopHooks()
{
    std::lock_guard lock(hooksMutex());
    return loopHooks();
}

thread_local const CallerCredentials* t_caller = nullptr;
thread_local std::optional<std::chrono::milliseconds> t_callDeadline;

}  // namespace

CallDeadline::CallDeadline(std::chrono::milliseconds limit) : outer_(t_callDeadline)
{
    t_callDeadline = limit;
}

CallDeadline::~CallDeadline() { t_callDeadline = outer_; }

std::optional<std::chrono::milliseconds> CallDeadline::current() { return t_callDeadline; }

void setMessageLoop(const MessageLoopHooks& hooks)
{
    std::lock_guard lock(hooksMutex());
    loopHooks() = hooks;
}

std::optional<CallerCredentials> callerCredentials()
{
    if (!t_caller)
        return std::nullopt;
    return *t_caller;
}

bool peersHoldObjects()
{
    const remote::Apartment* apartment = remote::Apartment::existing();
    return apartment && apartment->exportsHeld();
}

}  // namespace platform::com

namespace platform::com::remote {

namespace {

constexpr std::uint64_t kWakeKey = 0;
constexpr std::uint64_t kListenerKey = 1;
constexpr std::uint64_t kDeadlineTimerKey = 2;
constexpr std::uint64_t kWritableKey = 3;  // connections' serials start above it
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kKeptBuffer = 1 << 20;

thread_local std::unique_ptr<Apartment> t_apartment;
std::atomic<int> g_sendDeadlineMs{kSendDeadlineMs};

std::uint64_t monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000;
}

std::string newApartmentName()
{
    static std::atomic<unsigned> sequence{0};
    std::uint32_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random)
        random = static_cast<std::uint32_t>(::getpid()) * 2654435761u ^ sequence.load();
    char name[48];
    std::snprintf(name, sizeof name, "%d-%u-%08x", static_cast<int>(::getpid()), ++sequence,
                  random);
    return name;
}

CallerCredentials peerCredentials(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    CallerCredentials c;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0) {
        c.pid = cred.pid;
        c.uid = cred.uid;
        c.gid = cred.gid;
    }
    return c;
}

void putHeader(WireWriter& frame, FrameType type, std::uint32_t callId)
{
    frame.patch(0, static_cast<std::uint32_t>(frame.size() - 4));
    frame.patch(4, static_cast<std::uint8_t>(type));
    frame.patch(5, callId);
}

void writeObjectRef(WireWriter& out, const std::string& exporter, std::uint64_t id, REFIID iid,
                    std::uint32_t refs, const std::string& donor, const std::vector<IID>& known)
{
    out.put(std::uint8_t{1});
    out.text(exporter);
    out.put(id);
    out.put(iid);
    out.put(refs);
    out.text(donor);
    auto count = static_cast<std::uint8_t>(std::min<std::size_t>(known.size(), kMaxKnownInterfaces));
    out.put(count);
    for (std::size_t i = 0; i < count; ++i)
        out.put(known[i]);
}

}  // namespace

int sendDeadlineMs() { return g_sendDeadlineMs.load(std::memory_order_relaxed); }

void setSendDeadlineMs(int milliseconds)
{
    g_sendDeadlineMs.store(milliseconds, std::memory_order_relaxed);
}

bool isApartmentName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
    });
}

pid_t apartmentProcess(std::string_view name)
{
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9)
        return 0;
    pid_t pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// ---- Channel ---------------------------------------------------------------------------------

std::optional<std::uint64_t> Channel::deadline() const
{
    if (closed)
        return std::nullopt;
    std::optional<std::uint64_t> due;
    auto owes = [&](std::uint64_t when) {
        if (!due || when < *due)
            due = when;
    };
    if (inbound && !greeted)
        owes(acceptedAt + kHelloDeadlineMs);
    if (inbound && partSince)
        owes(partSince + kFrameDeadlineMs);
    if (waitingSince && !awaitingReplies)
        owes(waitingSince + static_cast<std::uint64_t>(sendDeadlineMs()));
    return due;
}

DeadlineSweep sweepDeadlines(const std::vector<std::shared_ptr<Channel>>& channels,
                             std::uint64_t now)
{
    DeadlineSweep sweep;
    for (const auto& channel : channels) {
        const std::optional<std::uint64_t> due = channel->deadline();
        if (!due)
            continue;
        if (*due <= now)
            sweep.late.push_back(channel);
        else if (!sweep.next || *due < sweep.next)
            sweep.next = *due;
    }
    return sweep;
}

void Channel::notePart()
{
    if (end_ == start_ || hasFrame())
        partSince = 0;
    else if (!partSince)
        partSince = monotonicMs();
}

std::size_t Channel::wanted() const
{
    const std::size_t have = end_ - start_;
    if (!awaitingHello()) {
        // The rest of a large frame, and nothing behind it until the frame is handled; small
        // frames up to a chunk, the rest once those are handled.
        if (have >= 4) {
            std::uint32_t length;
            std::memcpy(&length, input_.data() + start_, 4);
            const std::size_t frame = 4 + static_cast<std::size_t>(length);
            if (frame > kReadChunk)
                return have < frame ? std::min(kReadChunk, frame - have) : 0;
        }
        return have < kReadChunk ? kReadChunk - have : 0;
    }
    std::size_t frame = kFrameHeader;
    if (allowed && have >= 4) {
        std::uint32_t length;
        std::memcpy(&length, input_.data() + start_, 4);
        frame = 4 + static_cast<std::size_t>(length);
    }
    return have < frame ? frame - have : 0;
}

bool Channel::lengthsWithinLimit()
{
    checked_ = std::max(checked_, start_);
    while (end_ - checked_ >= 4) {
        std::uint32_t length;
        std::memcpy(&length, input_.data() + checked_, 4);
        if (length < kFrameHeader - 4 || length > frameLimit())
            return false;
        if (end_ - checked_ < 4 + static_cast<std::size_t>(length))
            break;
        checked_ += 4 + length;
    }
    return true;
}

bool Channel::readAvailable()
{
    for (;;) {
        if (start_ == end_)
            start_ = end_ = checked_ = 0;
        const std::size_t want = wanted();
        if (want == 0)
            return true;
        if (input_.size() - end_ < want) {
            if (start_ > 0) {
                std::copy(input_.begin() + static_cast<std::ptrdiff_t>(start_),
                          input_.begin() + static_cast<std::ptrdiff_t>(end_), input_.begin());
                end_ -= start_;
                checked_ -= std::min(checked_, start_);
                start_ = 0;
            }
            if (input_.size() - end_ < want) {
                // Room for the whole of a large frame at once (growing by halves would copy it
                // and could hold twice it); only what arrives is written.
                if (end_ - start_ >= 4) {
                    std::uint32_t length;
                    std::memcpy(&length, input_.data() + start_, 4);
                    const std::size_t frameEnd = start_ + 4 + static_cast<std::size_t>(length);
                    if (frameEnd > input_.capacity())
                        input_.reserve(frameEnd);
                }
                input_.resize(std::min(end_ + std::max(want, kReadChunk),
                                       std::max(input_.capacity(), end_ + want)));
            }
        }
        std::size_t space = std::min(input_.size() - end_, awaitingHello() ? want : SIZE_MAX);
        ssize_t n = ::recv(fd, input_.data() + end_, space, MSG_DONTWAIT);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            if (!lengthsWithinLimit()) {
                // Not our protocol, or more than a peer may send: the connection ends unread.
                start_ = end_ = checked_ = 0;
                std::vector<char>().swap(input_);
                eof = true;
                partSince = 0;
                return false;
            }
            notePart();
            if (static_cast<std::size_t>(n) < space)
                return true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        eof = true;
        return false;
    }
}

bool Channel::hasFrame() const
{
    if (end_ - start_ < 4)
        return false;
    if (awaitingHello() && !allowed)
        return end_ - start_ >= kFrameHeader;
    std::uint32_t length;
    std::memcpy(&length, input_.data() + start_, 4);
    return end_ - start_ >= 4 + static_cast<std::size_t>(length);
}

bool Channel::nextFrame(Frame& frame)
{
    if (!hasFrame())
        return false;
    std::uint32_t length;
    std::memcpy(&length, input_.data() + start_, 4);
    if (length < kFrameHeader - 4 || length > frameLimit()) {
        eof = true;  // not our protocol: the connection ends
        start_ = end_ = checked_ = 0;
        return false;
    }
    const char* at = input_.data() + start_;
    std::uint8_t type;
    std::memcpy(&type, at + 4, 1);
    frame.type = static_cast<FrameType>(type);
    std::memcpy(&frame.callId, at + 5, 4);
    if (awaitingHello() && !allowed) {
        // The header is enough to refuse the peer; its body is never read.
        frame.payload.clear();
        start_ = end_ = checked_ = 0;
        return true;
    }
    frame.payload.assign(at + kFrameHeader, at + 4 + length);
    start_ += 4 + length;
    if (start_ == end_) {
        start_ = end_ = checked_ = 0;
        if (input_.size() > kKeptBuffer)
            std::vector<char>().swap(input_);
    }
    // A frame behind it that has not all come is owed from now.
    partSince = 0;
    notePart();
    return true;
}

void Channel::discardInput()
{
    start_ = end_ = checked_ = 0;
    std::vector<char>().swap(input_);
    partSince = 0;
}

bool Channel::queueOutput(const std::vector<char>& frame, std::uint64_t now)
{
    // A peer at its end of input may still take a last answer (a refusal, say).
    if (closed)
        return false;
    if (outputWaiting()) {
        // Behind the frame the peer is taking: a peer that reads goes on taking it. What already
        // waits there is bounded, not the frame joining it: a call's own large argument or
        // answer may follow the frame in flight, while a flood of answers piles up behind it.
        if (output_.size() - takingEnd_ > kMaxWaitingOutput)
            return false;
        output_.insert(output_.end(), frame.begin(), frame.end());
        return true;
    }
    output_.clear();
    sent_ = 0;
    std::size_t at = 0;
    while (at < frame.size()) {
        ssize_t n = ::send(fd, frame.data() + at, frame.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            output_.assign(frame.begin() + static_cast<std::ptrdiff_t>(at), frame.end());
            takingEnd_ = output_.size();
            waitingSince = now;
            return true;
        } else {
            return false;
        }
    }
    return true;
}

bool Channel::flushOutput(std::uint64_t now)
{
    bool taken = false;
    while (outputWaiting()) {
        ssize_t n = ::send(fd, output_.data() + sent_, output_.size() - sent_,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
            taken = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            return false;
        }
    }
    // The frames the peer has taken whole; the next one is the one it is taking.
    while (sent_ >= takingEnd_ && output_.size() - takingEnd_ >= 4) {
        std::uint32_t length;
        std::memcpy(&length, output_.data() + takingEnd_, 4);
        takingEnd_ += 4 + static_cast<std::size_t>(length);
    }
    if (!outputWaiting()) {
        sent_ = takingEnd_ = 0;
        std::vector<char>().swap(output_);
        waitingSince = 0;
        return true;
    }
    if (taken)
        waitingSince = now;  // a peer that reads is given time for the rest
    if (sent_ >= kReadChunk && sent_ * 2 >= output_.size()) {
        // What has gone is let go of, so that a peer that reads keeps only what waits.
        output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(sent_));
        takingEnd_ -= sent_;
        sent_ = 0;
    }
    return true;
}

// ---- Exports -----------------------------------------------------------------------------------

std::uint32_t Export::total() const
{
    std::uint32_t sum = 0;
    for (const auto& [peer, count] : accounts)
        sum += count;
    return sum;
}

ExportedInterface* Export::interfaceFor(REFIID iid)
{
    for (auto& x : interfaces)
        if (x.iid == iid)
            return &x;
    const InterfaceDesc* description = findInterfaceDescription(iid);
    return description ? interfaceFor(*description) : nullptr;
}

ExportedInterface* Export::interfaceFor(const InterfaceDesc& description)
{
    IID iid = description.iid();
    for (auto& x : interfaces)
        if (x.iid == iid)
            return &x;
    ComPtr<IUnknown> pointer;
    if (FAILED(identity->QueryInterface(iid, pointer.outVoid())) || !pointer)
        return nullptr;
    interfaces.push_back({iid, std::move(pointer), &description});
    return &interfaces.back();
}

void Export::probeDescribedInterfaces()
{
    if (probed)
        return;
    probed = true;
    interfaceFor(supportErrorInfoDescription());
    for (const InterfaceDesc* description : addedInterfaceDescriptions())
        interfaceFor(*description);
}

// ---- The apartment ---------------------------------------------------------------------------

Apartment* Apartment::current()
{
    if (!t_apartment) {
        if (!inApartment())
            return nullptr;
        t_apartment.reset(new Apartment());
        atApartmentExit(&exitApartment, nullptr);
    }
    return t_apartment.get();
}

Apartment* Apartment::existing() { return t_apartment.get(); }

Apartment::Apartment() : name_(newApartmentName())
{
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeKey;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    writable_ = ::epoll_create1(EPOLL_CLOEXEC);
    event.data.u64 = kWritableKey;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, writable_, &event);
    deadlineTimer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    event.data.u64 = kDeadlineTimerKey;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, deadlineTimer_, &event);
    if (MessageLoopHooks hooks = currentLoopHooks(); hooks.watch && hooks.unwatch)
        loop_ = hooks;
    loopWatch(wake_, false);
    loopWatch(writable_, false);
    loopWatch(deadlineTimer_, false);
}

// Runs as the thread ends: the thread's message queue may already be gone, and its watches go
// with it, so the loop is not asked to stop watching.
Apartment::~Apartment()
{
    loop_ = {};
    shutdown(false);
}

void Apartment::exitApartment(void*)
{
    std::unique_ptr<Apartment> ending = std::move(t_apartment);
    if (ending)
        ending->shutdown(true);
}

// The message loop watches each descriptor itself, so that a request on a connection takes one
// wait, one read and one write.
void Apartment::onLoopReadable(void* context, int fd)
{
    auto* apartment = static_cast<Apartment*>(context);
    if (apartment->epoll_ < 0)
        return;
    apartment->readReady(fd);
    apartment->handleBuffered();
}

void Apartment::loopWatch(int fd, bool conversation)
{
    if (loop_.watch)
        loop_.watch(fd, &Apartment::onLoopReadable, this, conversation);
}

void Apartment::loopUnwatch(int fd)
{
    if (loop_.unwatch)
        loop_.unwatch(fd);
}

void Apartment::shutdown(bool releaseObjects)
{
    if (epoll_ < 0)
        return;
    loopUnwatch(wake_);
    loopUnwatch(writable_);
    if (listener_ >= 0)
        loopUnwatch(listener_);
    if (deadlineTimer_ >= 0)
        loopUnwatch(deadlineTimer_);
    for (auto& channel : channels_)
        loopUnwatch(channel->fd);
    loop_ = {};
    for (auto& [key, manager] : proxies_) {
        manager->apartment = nullptr;
        manager->channel.reset();
    }
    proxies_.clear();
    std::vector<ClassRegistration> classes = std::move(classes_);
    for (const auto& c : classes)
        if (!c.entry.empty()) {
            char target[256];
            ssize_t n = ::readlink(c.entry.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string_view(target, static_cast<std::size_t>(n)) == name_)
                ::unlink(c.entry.c_str());
        }
    for (auto& channel : channels_) {
        ::close(channel->fd);
        channel->closed = true;
    }
    channels_.clear();
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(endpoint_.c_str());
        listener_ = -1;
    }
    if (deadlineTimer_ >= 0) {
        ::close(deadlineTimer_);
        deadlineTimer_ = -1;
    }
    ::close(wake_);
    ::close(writable_);
    ::close(epoll_);
    wake_ = writable_ = epoll_ = -1;
    auto exports = std::move(exports_);
    exportIds_.clear();
    if (!releaseObjects) {
        // The process is ending: objects are left as they are rather than destroyed late.
        for (auto& [id, e] : exports) {
            e->identity.detach();
            for (auto& x : e->interfaces)
                x.pointer.detach();
        }
        for (auto& c : classes)
            c.classObject.detach();
    }
    // exports and classes are released here, after the apartment's state is gone.
}

HRESULT Apartment::ensureEndpoint()
{
    if (listener_ >= 0)
        return S_OK;
    std::string folder;
    if (HRESULT hr = runtimeFolder(folder); FAILED(hr))
        return hr;
    removeStaleEntries(folder);
    std::string path = folder + "/" + name_;
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return setErrorInfo(E_FAIL, "The COM runtime folder's path is too long: " + folder,
                            "COM", IID_NULL);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return E_FAIL;
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return setErrorInfo(E_ACCESSDENIED, "Cannot listen at " + path, "COM", IID_NULL);
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenerKey;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    loopWatch(fd, false);
    listener_ = fd;
    endpoint_ = path;
    return S_OK;
}

std::shared_ptr<Channel> Apartment::addChannel(int fd, bool inbound)
{
    auto channel = std::make_shared<Channel>();
    channel->fd = fd;
    channel->inbound = inbound;
    channel->serial = ++nextSerial_ + kWritableKey;
    channel->credentials = peerCredentials(fd);
    channel->allowed = !inbound || peerAllowed(channel->credentials.uid);
    if (inbound)
        channel->acceptedAt = monotonicMs();
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.u64 = channel->serial;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    loopWatch(fd, true);
    channels_.push_back(channel);
    return channel;
}

void Apartment::closeChannel(const std::shared_ptr<Channel>& channel)
{
    if (channel->closed)
        return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, channel->fd, nullptr);
    loopUnwatch(channel->fd);
    ::close(channel->fd);
    channel->closed = true;
    std::erase(channels_, channel);
    if (!channel->greeted || channel->peer.empty())
        return;
    for (const auto& other : channels_)
        if (other->peer == channel->peer)
            return;
    dropPeer(channel->peer);
}

void Apartment::acceptConnections()
{
    for (;;) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        addChannel(fd, true);
    }
    armDeadlineTimer(monotonicMs());
}

void Apartment::endLateConnections()
{
    const std::uint64_t now = monotonicMs();
    for (const auto& channel : sweepDeadlines(channels_, now).late) {
        // What waited in the socket while this thread was busy counts as come in time, and a
        // peer that takes more now as reading: its time restarts.
        if (!channel->eof)
            channel->readAvailable();
        if (channel->outputWaiting() && channel->flushOutput(now))
            watchWritable(*channel, channel->outputWaiting());
        if (const auto due = channel->deadline(); due && *due <= now)
            closeChannel(channel);
    }
    timerDue_ = 0;
    armDeadlineTimer(now);
}

void Apartment::armDeadlineTimer(std::uint64_t now)
{
    if (deadlineTimer_ < 0)
        return;
    std::uint64_t next = 0;
    for (const auto& channel : channels_)
        if (const auto due = channel->deadline(); due && (!next || *due < next))
            next = *due;
    if (next == timerDue_)
        return;
    timerDue_ = next;
    itimerspec when{};
    if (next) {
        // A deadline already past fires at once (a zero time would stop the timer).
        const std::uint64_t wait = next > now ? next - now : 1;
        when.it_value.tv_sec = static_cast<time_t>(wait / 1000);
        when.it_value.tv_nsec = static_cast<long>(wait % 1000) * 1'000'000;
    }
    ::timerfd_settime(deadlineTimer_, 0, &when, nullptr);
}

HRESULT Apartment::connect(const std::string& path, std::shared_ptr<Channel>& channel)
{
    int fd = connectSocket(path);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? E_ACCESSDENIED : RPC_S_SERVER_UNAVAILABLE;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::shared_ptr<Channel> made = addChannel(fd, false);
    WireWriter hello;
    beginFrame(hello);
    hello.put(kProtocolVersion);
    hello.text(name_);
    std::vector<char> reply;
    HRESULT hr = call(*made, FrameType::Hello, hello, reply);
    WireReader in(reply.data(), reply.size());
    HRESULT answer = RPC_X_BAD_STUB_DATA;
    std::string peer;
    if (SUCCEEDED(hr) && in.get(answer) && SUCCEEDED(answer)) {
        if (in.text(peer, kMaxNameLength) && isApartmentName(peer)) {
            made->peer = peer;
            made->greeted = true;
            channel = made;
            return S_OK;
        }
        answer = RPC_X_BAD_STUB_DATA;
    }
    closeChannel(made);
    return FAILED(hr) ? hr : answer;
}

HRESULT Apartment::channelTo(const std::string& peer, std::shared_ptr<Channel>& channel)
{
    for (const auto& c : channels_)
        if (!c->closed && c->greeted && c->peer == peer) {
            channel = c;
            return S_OK;
        }
    if (!isApartmentName(peer))
        return RPC_X_BAD_STUB_DATA;
    std::string folder;
    if (HRESULT hr = runtimeFolder(folder); FAILED(hr))
        return hr;
    HRESULT hr = connect(folder + "/" + peer, channel);
    if (hr == RPC_S_SERVER_UNAVAILABLE)
        return RPC_E_DISCONNECTED;  // the exporting apartment has ended
    if (SUCCEEDED(hr) && channel->peer != peer) {
        closeChannel(channel);
        channel.reset();
        return RPC_E_DISCONNECTED;
    }
    return hr;
}

void Apartment::beginFrame(WireWriter& out)
{
    out.bytes().assign(kFrameHeader, 0);
}

HRESULT Apartment::call(Channel& channel, FrameType type, WireWriter& request,
                        std::vector<char>& reply)
{
    if (channel.closed || channel.eof)
        return RPC_E_DISCONNECTED;
    std::uint32_t callId = nextCallId_++;
    if (callId == 0)
        callId = nextCallId_++;
    putHeader(request, type, callId);
    Pending pending{callId, &channel, false, {}};
    pending_.push_back(&pending);
    // While the call waits, what it sends waits for the peer without the send deadline: the
    // call's own deadline governs the peer (RPC_E_TIMEOUT), and without one the call waits.
    ++channel.awaitingReplies;
    struct Unlist {
        Apartment& apartment;
        Channel& channel;
        Pending* p;
        ~Unlist()
        {
            std::erase(apartment.pending_, p);
            if (--channel.awaitingReplies == 0 && channel.outputWaiting()) {
                // The peer's time for what still waits for it starts now.
                channel.waitingSince = monotonicMs();
                apartment.armDeadlineTimer(channel.waitingSince);
            }
        }
    } unlist{*this, channel, &pending};
    if (!send(channel, request.bytes()))
        return RPC_E_DISCONNECTED;
    // The answer usually comes within microseconds: worth a look before sleeping. The look
    // reads this connection only (and serves the call-backs that come on it); other peers wait
    // for the moment it takes.
    if (!channel.outputWaiting() && replyLook_.worthIt()) {
        const auto until = std::chrono::steady_clock::now() + BriefLook::kMoment;
        while (!pending.done && !channel.closed && epoll_ >= 0 &&
               std::chrono::steady_clock::now() < until) {
            channel.readAvailable();
            handleBuffered();
        }
        replyLook_.found(pending.done);
    }
    const auto limit = CallDeadline::current();
    const auto deadline = std::chrono::steady_clock::now() +
                          limit.value_or(std::chrono::milliseconds::zero());
    while (!pending.done) {
        if (channel.closed)
            return RPC_E_DISCONNECTED;
        if (std::any_of(serving_.begin(), serving_.end(), [](const auto& c) { return c->closed; }))
            return RPC_E_CALL_CANCELED;
        int wait = -1;
        if (limit) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return RPC_E_TIMEOUT;
            wait = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
        }
        pump(wait);
    }
    reply = std::move(pending.payload);
    return S_OK;
}

void Apartment::sendOneWay(Channel& channel, FrameType type, WireWriter& message)
{
    if (channel.closed || channel.eof)
        return;
    putHeader(message, type, 0);
    send(channel, message.bytes());
}

bool Apartment::send(Channel& channel, std::vector<char>& bytes)
{
    const bool waited = channel.outputWaiting();
    if (!channel.queueOutput(bytes, monotonicMs())) {
        dropChannel(channel);
        return false;
    }
    if (!waited && channel.outputWaiting()) {
        watchWritable(channel, true);
        armDeadlineTimer(channel.waitingSince);
    }
    return true;
}

void Apartment::watchWritable(Channel& channel, bool waiting)
{
    epoll_event event{};
    event.events = EPOLLOUT;
    event.data.u64 = channel.serial;
    ::epoll_ctl(writable_, waiting ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, channel.fd,
                waiting ? &event : nullptr);
}

void Apartment::flushWritable()
{
    epoll_event events[32];
    int n = ::epoll_wait(writable_, events, 32, 0);
    for (int i = 0; i < n; ++i)
        for (const auto& channel : channels_)
            if (channel->serial == events[i].data.u64) {
                if (!channel->flushOutput(monotonicMs()))
                    dropChannel(*channel);
                else if (!channel->outputWaiting())
                    watchWritable(*channel, false);
                break;
            }
}

void Apartment::dropChannel(Channel& channel)
{
    if (channel.outputWaiting())
        watchWritable(channel, false);
    channel.discardInput();
    channel.eof = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto w = ::write(wake_, &one, sizeof one);
}

bool Apartment::handleBuffered()
{
    if (std::none_of(channels_.begin(), channels_.end(),
                     [](const auto& c) { return c->eof || c->hasFrame(); })) {
        armDeadlineTimer(monotonicMs());
        return false;
    }
    bool any = false;
    for (bool progress = true; progress;) {
        progress = false;
        std::vector<std::shared_ptr<Channel>> snapshot = channels_;
        for (const auto& channel : snapshot) {
            Frame frame;
            if (channel->closed || !channel->nextFrame(frame))
                continue;
            progress = any = true;
            handleFrame(channel, frame);
            if (epoll_ < 0)
                return any;
        }
    }
    std::vector<std::shared_ptr<Channel>> ended;
    for (const auto& channel : channels_)
        if (channel->eof && !channel->hasFrame())
            ended.push_back(channel);
    for (const auto& channel : ended)
        closeChannel(channel);
    // Frames read or handled change what the connections owe.
    armDeadlineTimer(monotonicMs());
    return any;
}

void Apartment::readReady(int fd)
{
    if (fd == wake_) {
        std::uint64_t drained;
        [[maybe_unused]] auto r = ::read(wake_, &drained, sizeof drained);
    } else if (fd == listener_) {
        acceptConnections();
    } else if (fd == deadlineTimer_) {
        std::uint64_t expirations;
        [[maybe_unused]] auto r = ::read(deadlineTimer_, &expirations, sizeof expirations);
        endLateConnections();
    } else if (fd == writable_) {
        flushWritable();
    } else {
        for (const auto& channel : channels_)
            if (channel->fd == fd) {
                channel->readAvailable();
                break;
            }
    }
}

void Apartment::pump(int timeoutMs)
{
    if (epoll_ < 0)
        return;
    if (handleBuffered())
        timeoutMs = 0;
    if (epoll_ < 0)
        return;
    epoll_event events[32];
    int n = ::epoll_wait(epoll_, events, 32, timeoutMs);
    for (int i = 0; i < n; ++i) {
        std::uint64_t key = events[i].data.u64;
        if (key == kWakeKey) {
            readReady(wake_);
        } else if (key == kListenerKey) {
            readReady(listener_);
        } else if (key == kDeadlineTimerKey) {
            readReady(deadlineTimer_);
        } else if (key == kWritableKey) {
            readReady(writable_);
        } else {
            for (const auto& channel : channels_)
                if (channel->serial == key) {
                    channel->readAvailable();
                    break;
                }
        }
    }
    handleBuffered();
}

void Apartment::handleFrame(const std::shared_ptr<Channel>& channel, Frame& frame)
{
    if (frame.type == FrameType::Reply) {
        for (Pending* p : pending_)
            if (p->callId == frame.callId && p->channel == channel.get() && !p->done) {
                p->payload = std::move(frame.payload);
                p->done = true;
                return;
            }
        return;  // an answer nobody waits for any more
    }
    if (channel->inbound && !channel->greeted && frame.type != FrameType::Hello) {
        channel->eof = true;
        return;
    }
    switch (frame.type) {
    case FrameType::Hello:
    case FrameType::GetClassObject:
    case FrameType::QueryInterface:
    case FrameType::AddRef:
    case FrameType::Call:
        serveRequest(channel, frame);
        return;
    case FrameType::Release: {
        WireReader in(frame.payload.data(), frame.payload.size());
        applyRelease(*channel, in);
        return;
    }
    case FrameType::Transfer: {
        WireReader in(frame.payload.data(), frame.payload.size());
        applyTransfer(*channel, in);
        return;
    }
    default:
        channel->eof = true;
    }
}

void Apartment::serveRequest(const std::shared_ptr<Channel>& channel, Frame& frame)
{
    WireReader in(frame.payload.data(), frame.payload.size());
    WireWriter out;
    beginFrame(out);
    const std::size_t resultAt = out.size();
    out.put(HRESULT{0});
    const CallerCredentials* outerCaller = t_caller;
    t_caller = &channel->credentials;
    serving_.push_back(channel);
    HRESULT hr = RPC_X_BAD_STUB_DATA;
    switch (frame.type) {
    case FrameType::Hello:
        hr = serveHello(*channel, in, out);
        break;
    case FrameType::GetClassObject:
        hr = serveGetClassObject(*channel, in, out);
        break;
    case FrameType::QueryInterface: {
        std::uint64_t id = 0;
        IID iid{};
        if (in.get(id) && in.get(iid)) {
            Export* e = findExport(id);
            hr = !e ? RPC_E_DISCONNECTED : e->interfaceFor(iid) ? S_OK : E_NOINTERFACE;
        }
        break;
    }
    case FrameType::AddRef: {
        std::uint64_t id = 0;
        std::uint32_t count = 0;
        if (in.get(id) && in.get(count)) {
            Export* e = findExport(id);
            hr = e ? S_OK : RPC_E_DISCONNECTED;
            if (e)
                account(*e, channel->peer) += count;
        }
        break;
    }
    case FrameType::Call:
        hr = serveCall(*channel, in, out);
        break;
    default:
        break;
    }
    t_caller = outerCaller;
    if (!serving_.empty())
        serving_.pop_back();
    if (epoll_ < 0 || channel->closed)
        return;
    out.patch(resultAt, hr);
    putHeader(out, FrameType::Reply, frame.callId);
    send(*channel, out.bytes());
}

HRESULT Apartment::serveHello(Channel& channel, WireReader& in, WireWriter& out)
{
    std::uint16_t version = 0;
    std::string peer;
    if (channel.inbound && !channel.greeted && !channel.allowed) {
        channel.eof = true;
        return E_ACCESSDENIED;
    }
    if (!channel.inbound || channel.greeted || !in.get(version) ||
        version != kProtocolVersion || !in.text(peer, kMaxNameLength) || !isApartmentName(peer)) {
        channel.eof = true;
        return RPC_X_BAD_STUB_DATA;
    }
    // The name is the connecting process's own: references are counted by it, and another
    // process saying it would release what the named apartment holds.
    if (apartmentProcess(peer) == 0 || apartmentProcess(peer) != channel.credentials.pid) {
        channel.eof = true;
        return E_ACCESSDENIED;
    }
    channel.peer = peer;
    channel.greeted = true;
    out.text(name_);
    return S_OK;
}

HRESULT Apartment::serveGetClassObject(Channel& channel, WireReader& in, WireWriter& out)
{
    CLSID clsid{};
    IID iid{};
    if (!in.get(clsid) || !in.get(iid))
        return RPC_X_BAD_STUB_DATA;
    auto it = std::find_if(classes_.begin(), classes_.end(),
                           [&](const ClassRegistration& c) { return c.clsid == clsid; });
    if (it == classes_.end())
        return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IUnknown> classObject = it->classObject;
    if ((it->flags & (REGCLS_MULTIPLEUSE | REGCLS_MULTI_SEPARATE)) == 0 && !it->entry.empty()) {
        // A single-use class object serves one client: the next one starts a new server.
        ::unlink(it->entry.c_str());
        it->entry.clear();
    }
    return marshalInterface(out, classObject.get(), iid, channel);
}

HRESULT Apartment::serveCall(Channel& channel, WireReader& in, WireWriter& out)
{
    std::uint64_t id = 0;
    IID iid{};
    std::uint16_t slot = 0;
    if (!in.get(id) || !in.get(iid) || !in.get(slot))
        return RPC_X_BAD_STUB_DATA;
    Export* e = findExport(id);
    if (!e)
        return RPC_E_DISCONNECTED;
    ExportedInterface* x = e->interfaceFor(iid);
    if (!x)
        return E_NOINTERFACE;
    // The peer may release the object while the call runs (from a nested call): the call keeps
    // what it uses.
    ExportedInterface target = *x;
    return serveMemberCall(*this, channel, target, slot, in, out);
}

void Apartment::applyRelease(Channel& channel, WireReader& in)
{
    std::uint64_t id = 0;
    std::uint32_t count = 0;
    if (!in.get(id) || !in.get(count))
        return;
    if (Export* e = findExport(id)) {
        std::uint32_t& held = account(*e, channel.peer);
        held -= std::min(held, count);
        removeExportsWithoutReferences();
    }
}

void Apartment::applyTransfer(Channel& channel, WireReader& in)
{
    std::uint64_t id = 0;
    std::string donor;
    std::uint32_t count = 0;
    if (!in.get(id) || !in.text(donor, kMaxNameLength) || !in.get(count))
        return;
    // References move only from an apartment of the same user that is connected now: a peer
    // cannot take another user's by naming it.
    const bool donorOfTheSameUser =
        std::any_of(channels_.begin(), channels_.end(), [&](const auto& c) {
            return !c->closed && c->greeted && c->peer == donor &&
                   c->credentials.uid == channel.credentials.uid;
        });
    if (!donorOfTheSameUser)
        return;
    if (Export* e = findExport(id)) {
        std::uint32_t& given = account(*e, donor);
        std::uint32_t moved = std::min(given, count);
        given -= moved;
        account(*e, channel.peer) += moved;
        removeExportsWithoutReferences();
    }
}

Export* Apartment::findExport(std::uint64_t id)
{
    auto it = exports_.find(id);
    return it == exports_.end() ? nullptr : it->second.get();
}

Export& Apartment::exportObject(const ComPtr<IUnknown>& identity)
{
    if (auto it = exportIds_.find(identity.get()); it != exportIds_.end())
        return *exports_[it->second];
    auto e = std::make_unique<Export>();
    e->id = nextExportId_++;
    e->identity = identity;
    Export& made = *e;
    exportIds_[identity.get()] = e->id;
    exports_[e->id] = std::move(e);
    return made;
}

std::uint32_t& Apartment::account(Export& e, const std::string& peer)
{
    for (auto& [name, count] : e.accounts)
        if (name == peer)
            return count;
    e.accounts.emplace_back(peer, 0);
    return e.accounts.back().second;
}

void Apartment::removeExportsWithoutReferences()
{
    std::vector<std::unique_ptr<Export>> ended;
    for (auto it = exports_.begin(); it != exports_.end();) {
        Export& e = *it->second;
        std::erase_if(e.accounts, [](const auto& a) { return a.second == 0; });
        if (e.accounts.empty()) {
            exportIds_.erase(e.identity.get());
            ended.push_back(std::move(it->second));
            it = exports_.erase(it);
        } else {
            ++it;
        }
    }
    // Released last: an object's destructor may call back into the apartment.
    ended.clear();
}

void Apartment::dropPeer(const std::string& peer)
{
    for (auto& [id, e] : exports_)
        std::erase_if(e->accounts, [&](const auto& a) { return a.first == peer; });
    removeExportsWithoutReferences();
}

// ---- Object references -----------------------------------------------------------------------

HRESULT Apartment::marshalInterface(WireWriter& out, IUnknown* object, REFIID iid, Channel& to)
{
    if (!object) {
        out.put(std::uint8_t{0});
        return S_OK;
    }
    if (ProxyManager* manager = proxyManagerOf(object)) {
        if (manager->apartment != this)
            return RPC_E_WRONG_THREAD;
        if (!manager->channel || manager->channel->closed)
            return RPC_E_DISCONNECTED;
        if (to.peer == manager->exporter) {  // going home
            writeObjectRef(out, manager->exporter, manager->id, iid, 0, {}, {});
            return S_OK;
        }
        // Passed on: the receiver gets one of this apartment's references on the exporter.
        if (manager->remoteRefs > 1) {
            --manager->remoteRefs;
        } else {
            WireWriter request;
            beginFrame(request);
            request.put(manager->id);
            request.put(std::uint32_t{1});
            std::vector<char> reply;
            std::shared_ptr<Channel> keep = manager->channel;
            HRESULT hr = call(*keep, FrameType::AddRef, request, reply);
            WireReader in(reply.data(), reply.size());
            HRESULT answer = RPC_X_BAD_STUB_DATA;
            if (FAILED(hr) || !in.get(answer) || FAILED(answer))
                return FAILED(hr) ? hr : answer;
        }
        std::vector<IID> known;
        for (const auto& p : manager->interfaces)
            known.push_back(p->iid);
        writeObjectRef(out, manager->exporter, manager->id, iid, 1, name_, known);
        return S_OK;
    }
    ComPtr<IUnknown> identity;
    if (HRESULT hr = object->QueryInterface(IID_IUnknown, identity.outVoid()); FAILED(hr))
        return hr;
    if (HRESULT hr = ensureEndpoint(); FAILED(hr))
        return hr;
    Export& e = exportObject(identity);
    if (!e.interfaceFor(iid)) {
        removeExportsWithoutReferences();
        return E_NOINTERFACE;
    }
    account(e, to.peer) += 1;
    e.probeDescribedInterfaces();
    std::vector<IID> known;
    for (const auto& x : e.interfaces)
        known.push_back(x.iid);
    writeObjectRef(out, name_, e.id, iid, 1, {}, known);
    return S_OK;
}

HRESULT Apartment::unmarshalInterface(WireReader& in, REFIID iid, void** object, Channel& from)
{
    *object = nullptr;
    std::uint8_t kind = 0;
    if (!in.get(kind) || kind > 1)
        return in.fail(), RPC_X_BAD_STUB_DATA;
    if (kind == 0)
        return S_OK;
    std::string exporter, donor;
    std::uint64_t id = 0;
    IID tokenIid{};
    std::uint32_t refs = 0;
    if (!in.text(exporter, kMaxNameLength) || !in.get(id) || !in.get(tokenIid) || !in.get(refs) ||
        !in.text(donor, kMaxNameLength) || !isApartmentName(exporter) ||
        (!donor.empty() && !isApartmentName(donor)))
        return in.fail(), RPC_X_BAD_STUB_DATA;
    std::uint8_t knownCount = 0;
    if (!in.get(knownCount) || knownCount > kMaxKnownInterfaces)
        return in.fail(), RPC_X_BAD_STUB_DATA;
    std::vector<IID> known(knownCount);
    for (auto& k : known)
        if (!in.get(k))
            return RPC_X_BAD_STUB_DATA;

    if (exporter == name_) {  // home: the object itself
        Export* e = findExport(id);
        if (!e)
            return RPC_E_DISCONNECTED;
        if (refs && !donor.empty()) {
            std::uint32_t& given = account(*e, donor);
            given -= std::min(given, refs);
        }
        ComPtr<IUnknown> keep = e->identity;
        HRESULT hr = keep->QueryInterface(iid, object);
        removeExportsWithoutReferences();
        return hr;
    }

    ProxyManager* manager = nullptr;
    std::shared_ptr<Channel> channel;
    if (!proxies_.count({exporter, id}))
        if (HRESULT hr = channelTo(exporter, channel); FAILED(hr))
            return hr;
    // Connecting served other calls meanwhile, which may have made the proxy.
    if (auto it = proxies_.find({exporter, id}); it != proxies_.end()) {
        manager = it->second;
    } else {
        manager = new ProxyManager();
        manager->apartment = this;
        manager->exporter = exporter;
        manager->id = id;
        manager->channel = channel;
        manager->identity = {nullptr, manager, &proxyTable(unknownDescription()), IID_IUnknown};
        manager->identity.vtable = manager->identity.table->vtable.data();
        proxies_[{exporter, id}] = manager;
    }
    if (refs) {
        if (!donor.empty() && manager->channel) {
            WireWriter transfer;
            beginFrame(transfer);
            transfer.put(id);
            transfer.text(donor);
            transfer.put(refs);
            sendOneWay(*manager->channel, FrameType::Transfer, transfer);
        }
        manager->remoteRefs += refs;
    }
    if (const InterfaceDesc* description = findInterfaceDescription(tokenIid))
        manager->knownInterface(*description, tokenIid);
    for (const IID& k : known)
        if (const InterfaceDesc* description = findInterfaceDescription(k))
            manager->knownInterface(*description, k);
    ++manager->refs;  // held while asking, so that a failure can let it go
    HRESULT hr = manager->queryInterface(iid, object);
    manager->release();
    return hr;
}

void Apartment::forgetProxy(ProxyManager& manager)
{
    proxies_.erase({manager.exporter, manager.id});
    if (manager.channel && !manager.channel->closed && manager.remoteRefs) {
        WireWriter release;
        beginFrame(release);
        release.put(manager.id);
        release.put(manager.remoteRefs);
        sendOneWay(*manager.channel, FrameType::Release, release);
    }
}

// ---- Class objects -----------------------------------------------------------------------------

HRESULT Apartment::registerClass(REFCLSID clsid, IUnknown* classObject, DWORD flags, DWORD cookie)
{
    if (HRESULT hr = ensureEndpoint(); FAILED(hr))
        return hr;
    std::string folder;
    if (HRESULT hr = runtimeFolder(folder); FAILED(hr))
        return hr;
    ClassRegistration registration{cookie, clsid, ComPtr<IUnknown>(classObject), flags, {}};
    std::string entry = classEntryPath(folder, clsid);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::symlink(name_.c_str(), entry.c_str()) == 0) {
            registration.entry = entry;
            break;
        }
        if (errno != EEXIST)
            return setErrorInfo(E_ACCESSDENIED, "Cannot write the running-class table in " + folder,
                                "COM", IID_NULL);
        if (endpointAnswers(entry))
            break;  // a live server has the class; this process serves its own use only
        ::unlink(entry.c_str());
    }
    classes_.push_back(std::move(registration));
    return S_OK;
}

void Apartment::revokeClass(DWORD cookie)
{
    auto it = std::find_if(classes_.begin(), classes_.end(),
                           [&](const ClassRegistration& c) { return c.cookie == cookie; });
    if (it == classes_.end())
        return;
    if (!it->entry.empty()) {
        char target[256];
        ssize_t n = ::readlink(it->entry.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string_view(target, static_cast<std::size_t>(n)) == name_)
            ::unlink(it->entry.c_str());
    }
    ClassRegistration revoked = std::move(*it);
    classes_.erase(it);
}

}  // namespace platform::com::remote
