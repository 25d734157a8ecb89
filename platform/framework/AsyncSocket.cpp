// Asynchronous sockets over epoll. Each thread that uses sockets has one notifier: an epoll set
// that the thread's message queue watches, and a hidden window that receives the notifications.
// Every descriptor is registered one-shot, so that a report disarms it until the notifier arms it
// again with what is still wanted; a kind that was posted is not wanted until it is re-enabled.

#include "platform/framework/AsyncSocket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/sendfile.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/gui/Messages.h"
#include "platform/gui/Window.h"
#include "platform/os/LastError.h"

namespace {

constexpr char kNotifyWindowClass[] = "KezSocketNotify";
constexpr int kEventsPerWait = 64;

int wsaErrorFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EINPROGRESS: return WSAEINPROGRESS;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case EPIPE: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    default: return WSAEINVAL;
    }
}

// Records errno as the thread's last socket error.
void setLastErrorFromErrno(int err) { WSASetLastError(wsaErrorFromErrno(err)); }

// Handles carry a generation above the descriptor, so a notification posted for a socket that
// has since closed never reaches a later socket on the same descriptor.
std::atomic<std::uint32_t> nextGeneration{1};

SOCKET makeHandle(int fd)
{
    std::uint64_t generation = nextGeneration.fetch_add(1, std::memory_order_relaxed);
    return static_cast<SOCKET>((generation << 32) | static_cast<std::uint32_t>(fd));
}

int descriptorOf(SOCKET socket)
{
    return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket & 0xFFFFFFFFu);
}

struct SocketState {
    CAsyncSocket* socket = nullptr;
    int fd = -1;
    bool listening = false;
    long selected = 0;
    long posted = 0;          // kinds posted and not re-enabled since
    bool peerGone = false;    // the peer closed or the connection failed
    bool registered = false;  // known to the epoll set
    std::uint32_t armed = 0;  // the mask the descriptor is armed with; 0: disarmed
};

class SocketNotifier {
public:
    SocketNotifier();
    ~SocketNotifier();

    static SocketNotifier& current();
    // The calling thread's notifier when it has one.
    static SocketNotifier* existing();

    void add(SOCKET socket, CAsyncSocket* owner, int fd, long events, bool listening);
    void remove(SOCKET socket);
    SocketState* find(SOCKET socket);
    void select(SOCKET socket, long events);
    void reenable(SOCKET socket, long kind);
    // The socket that a notification is for, or null when it is dropped (the socket closed, or
    // the kind is no longer selected). Arming waits until the matching endDispatch.
    CAsyncSocket* beginDispatch(SOCKET socket, long kind);
    void endDispatch();

private:
    static LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::uint32_t wantedMask(const SocketState& state) const;
    // Arms the descriptor with what it still wants; during a dispatch, after the handler.
    void rearm(SOCKET socket, SocketState& state);
    void arm(SOCKET socket, SocketState& state);
    void collect();
    void report(SOCKET socket, SocketState& state, std::uint32_t events);
    void post(SOCKET socket, SocketState& state, long kind, int error);
    HWND window();

    int epollFd_ = -1;
    HWND window_ = nullptr;
    std::unordered_map<SOCKET, SocketState> sockets_;
    int dispatching_ = 0;
    std::vector<SOCKET> rearmAfterDispatch_;
};

// The pointer is trivially destructible, so it can be read even while the thread's objects go
// away; the owner deletes the notifier at thread exit and leaves the pointer null.
thread_local SocketNotifier* t_notifier = nullptr;
struct NotifierOwner {
    ~NotifierOwner()
    {
        delete t_notifier;
        t_notifier = nullptr;
    }
};
thread_local NotifierOwner t_notifierOwner;

SocketNotifier::SocketNotifier() : epollFd_(::epoll_create1(EPOLL_CLOEXEC))
{
    platform::watchDescriptor(epollFd_, [this] { collect(); });
}

SocketNotifier::~SocketNotifier()
{
    platform::unwatchDescriptor(epollFd_);
    ::close(epollFd_);
    if (window_ && IsWindow(window_))
        DestroyWindow(window_);
}

SocketNotifier& SocketNotifier::current()
{
    if (!t_notifier) {
        // The notifier first: it makes the thread's message queue, which must outlive the
        // owner made next (thread objects go in the reverse order).
        auto* notifier = new SocketNotifier;
        (void)&t_notifierOwner;
        t_notifier = notifier;
    }
    return *t_notifier;
}

SocketNotifier* SocketNotifier::existing() { return t_notifier; }

HWND SocketNotifier::window()
{
    // Windows of a thread can be destroyed wholesale (a test tearing down its windows); the
    // notification window is then made again.
    if (window_ && IsWindow(window_))
        return window_;
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = windowProc;
        wc.lpszClassName = kNotifyWindowClass;
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    window_ = CreateWindowExA(0, kNotifyWindowClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, nullptr, nullptr);
    return window_;
}

LRESULT SocketNotifier::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SOCKET_NOTIFY) {
        CAsyncSocket::DoCallBack(static_cast<SOCKET>(wParam), lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void SocketNotifier::add(SOCKET socket, CAsyncSocket* owner, int fd, long events, bool listening)
{
    SocketState& state = sockets_[socket];
    state.socket = owner;
    state.fd = fd;
    state.listening = listening;
    state.selected = events;
    rearm(socket, state);
}

// Closing the descriptor, which follows, takes it out of the epoll set.
void SocketNotifier::remove(SOCKET socket) { sockets_.erase(socket); }

SocketState* SocketNotifier::find(SOCKET socket)
{
    auto it = sockets_.find(socket);
    return it == sockets_.end() ? nullptr : &it->second;
}

void SocketNotifier::select(SOCKET socket, long events)
{
    if (SocketState* state = find(socket)) {
        state->selected = events;
        state->posted = 0;
        rearm(socket, *state);
    }
}

void SocketNotifier::reenable(SOCKET socket, long kind)
{
    SocketState* state = find(socket);
    if (!state || !(state->posted & kind))
        return;
    state->posted &= ~kind;
    rearm(socket, *state);
}

std::uint32_t SocketNotifier::wantedMask(const SocketState& state) const
{
    auto wants = [&](long kind) { return (state.selected & kind) && !(state.posted & kind); };
    std::uint32_t mask = 0;
    if (state.listening)
        return wants(FD_ACCEPT) ? std::uint32_t{EPOLLIN} : 0u;
    if (!state.peerGone) {
        if (wants(FD_READ))
            mask |= EPOLLIN | EPOLLRDHUP;
        // While a read notification waits to be taken, the peer's close is reported after it.
        else if (wants(FD_CLOSE) && !(state.selected & FD_READ))
            mask |= EPOLLRDHUP;
    }
    if (wants(FD_WRITE))
        mask |= EPOLLOUT;
    return mask;
}

void SocketNotifier::rearm(SOCKET socket, SocketState& state)
{
    if (dispatching_) {
        rearmAfterDispatch_.push_back(socket);
        return;
    }
    arm(socket, state);
}

void SocketNotifier::arm(SOCKET socket, SocketState& state)
{
    std::uint32_t mask = wantedMask(state);
    // Nothing wanted needs no call: a descriptor still armed with an older mask reports at most
    // once more, and that report finds nothing to post.
    if (mask == state.armed || !mask)
        return;
    epoll_event event{};
    event.events = mask | EPOLLONESHOT;
    event.data.u64 = socket;
    int op = state.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
    if (::epoll_ctl(epollFd_, op, state.fd, &event) == 0) {
        state.registered = true;
        state.armed = mask;
    }
}

void SocketNotifier::collect()
{
    epoll_event events[kEventsPerWait];
    for (;;) {
        int count = ::epoll_wait(epollFd_, events, kEventsPerWait, 0);
        if (count <= 0)
            return;
        for (int i = 0; i < count; ++i) {
            SOCKET socket = static_cast<SOCKET>(events[i].data.u64);
            if (SocketState* state = find(socket)) {
                state->armed = 0;
                report(socket, *state, events[i].events);
                arm(socket, *state);
            }
        }
        if (count < kEventsPerWait)
            return;
    }
}

void SocketNotifier::report(SOCKET socket, SocketState& state, std::uint32_t events)
{
    auto wants = [&](long kind) { return (state.selected & kind) && !(state.posted & kind); };
    if (state.listening) {
        if (wants(FD_ACCEPT))
            post(socket, state, FD_ACCEPT, 0);
        return;
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
        int error = 0;
        if (events & EPOLLERR) {
            socklen_t length = sizeof error;
            ::getsockopt(state.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            error = wsaErrorFromErrno(error ? error : ECONNRESET);
        }
        // Data readable with the peer still sending is all a plain read report says; after a
        // hang-up what is left to read decides between a read and the close.
        const bool hangUp = events & (EPOLLRDHUP | EPOLLHUP);
        int unread = 0;
        if (!error && hangUp)
            ::ioctl(state.fd, FIONREAD, &unread);
        else if (!error && (events & EPOLLIN))
            unread = 1;
        if (unread > 0 && (state.selected & FD_READ)) {
            if (wants(FD_READ))
                post(socket, state, FD_READ, 0);
        } else if (error || hangUp) {
            state.peerGone = true;
            if (wants(FD_CLOSE))
                post(socket, state, FD_CLOSE, error);
        }
    }
    if ((events & EPOLLOUT) && wants(FD_WRITE))
        post(socket, state, FD_WRITE, 0);
}

void SocketNotifier::post(SOCKET socket, SocketState& state, long kind, int error)
{
    state.posted |= kind;
    PostMessageA(window(), WM_SOCKET_NOTIFY, static_cast<WPARAM>(socket),
                 static_cast<LPARAM>(kind | (static_cast<long>(error) << 16)));
}

CAsyncSocket* SocketNotifier::beginDispatch(SOCKET socket, long kind)
{
    SocketState* state = find(socket);
    if (!state || !(state->selected & kind))
        return nullptr;
    ++dispatching_;
    return state->socket;
}

void SocketNotifier::endDispatch()
{
    if (--dispatching_ > 0)
        return;
    // The handler may have closed or deleted sockets: only the table is looked at.
    auto pending = std::move(rearmAfterDispatch_);
    rearmAfterDispatch_.clear();
    for (SOCKET socket : pending)
        if (SocketState* state = find(socket))
            arm(socket, *state);
}

}  // namespace

// ---- CAsyncSocket ----

int WSAGetLastError() { return static_cast<int>(GetLastError()); }

void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

BOOL AfxSocketInit()
{
    // A peer that went away makes a send fail, never end the program (sendfile cannot be told
    // so per call).
    static const bool sigpipeIgnored = [] {
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)sigpipeIgnored;
    SocketNotifier::current();
    return TRUE;
}

CAsyncSocket::CAsyncSocket() { AfxSocketInit(); }

CAsyncSocket::~CAsyncSocket()
{
    if (m_hSocket != INVALID_SOCKET)
        CAsyncSocket::Close();
}

int CAsyncSocket::fd() const { return descriptorOf(m_hSocket); }

void CAsyncSocket::attach(int descriptor, long events, bool listening)
{
    m_hSocket = makeHandle(descriptor);
    SocketNotifier::current().add(m_hSocket, this, descriptor, events, listening);
}

BOOL CAsyncSocket::Create(UINT port, int type, long events, const char* address)
{
    if (m_hSocket != INVALID_SOCKET || type != SOCK_STREAM) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        setLastErrorFromErrno(errno);
        return FALSE;
    }
    // Windows lets a server bind its port again while old connections linger in TIME_WAIT;
    // Linux does so with this option (it still refuses a second listener).
    int on = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address && ::inet_pton(AF_INET, address, &local.sin_addr) != 1) {
        ::close(descriptor);
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        int err = errno;
        ::close(descriptor);
        setLastErrorFromErrno(err);
        return FALSE;
    }
    attach(descriptor, events, false);
    return TRUE;
}

BOOL CAsyncSocket::Listen(int backlog)
{
    if (::listen(fd(), backlog) != 0) {
        setLastErrorFromErrno(errno);
        return FALSE;
    }
    if (SocketState* state = SocketNotifier::current().find(m_hSocket)) {
        state->listening = true;
        SocketNotifier::current().select(m_hSocket, state->selected);
    }
    return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& connected, sockaddr* address, socklen_t* length)
{
    if (connected.m_hSocket != INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    int descriptor = ::accept4(fd(), address, length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    int err = errno;
    SocketNotifier& notifier = SocketNotifier::current();
    notifier.reenable(m_hSocket, FD_ACCEPT);
    if (descriptor < 0) {
        setLastErrorFromErrno(err);
        return FALSE;
    }
    SocketState* listener = notifier.find(m_hSocket);
    connected.attach(descriptor, listener ? listener->selected : 0, false);
    return TRUE;
}

BOOL CAsyncSocket::AsyncSelect(long events)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    SocketNotifier::current().select(m_hSocket, events);
    return TRUE;
}

int CAsyncSocket::Receive(void* buffer, int length, int flags)
{
    ssize_t n = ::recv(fd(), buffer, static_cast<size_t>(length), flags);
    int err = errno;
    SocketNotifier::current().reenable(m_hSocket, FD_READ);
    if (n < 0) {
        setLastErrorFromErrno(err);
        return SOCKET_ERROR;
    }
    return static_cast<int>(n);
}

int CAsyncSocket::Send(const void* buffer, int length, int flags)
{
    ssize_t n = ::send(fd(), buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    int err = errno;
    if (n < length)
        SocketNotifier::current().reenable(m_hSocket, FD_WRITE);
    if (n < 0) {
        setLastErrorFromErrno(err);
        return SOCKET_ERROR;
    }
    return static_cast<int>(n);
}

int CAsyncSocket::TransmitFile(int fileDescriptor, long long& offset, int count)
{
    off_t at = static_cast<off_t>(offset);
    ssize_t n = ::sendfile(fd(), fileDescriptor, &at, static_cast<size_t>(count));
    int err = errno;
    if (n < count)
        SocketNotifier::current().reenable(m_hSocket, FD_WRITE);
    if (n < 0) {
        setLastErrorFromErrno(err);
        return SOCKET_ERROR;
    }
    offset = at;
    return static_cast<int>(n);
}

BOOL CAsyncSocket::ShutDown(int how)
{
    int mode = how == receives ? SHUT_RD : how == sends ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(fd(), mode) != 0) {
        setLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

void CAsyncSocket::Close()
{
    if (m_hSocket == INVALID_SOCKET)
        return;
    if (SocketNotifier* notifier = SocketNotifier::existing())
        notifier->remove(m_hSocket);
    ::close(fd());
    m_hSocket = INVALID_SOCKET;
}

BOOL CAsyncSocket::GetSockName(std::string& address, UINT& port)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        setLastErrorFromErrno(errno);
        return FALSE;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    address = text;
    port = ntohs(local.sin_port);
    return TRUE;
}

BOOL CAsyncSocket::IOCtl(long command, DWORD* argument)
{
    if (!argument) {
        WSASetLastError(WSAEFAULT);
        return FALSE;
    }
    if (command == static_cast<long>(FIONBIO))
        return TRUE;
    if (command != static_cast<long>(FIONREAD)) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    int count = 0;
    if (::ioctl(fd(), FIONREAD, &count) != 0) {
        setLastErrorFromErrno(errno);
        return FALSE;
    }
    *argument = static_cast<DWORD>(count);
    return TRUE;
}

void CAsyncSocket::DoCallBack(SOCKET socket, LPARAM lParam)
{
    SocketNotifier* notifier = SocketNotifier::existing();
    long kind = WSAGETSELECTEVENT(lParam);
    CAsyncSocket* owner = notifier ? notifier->beginDispatch(socket, kind) : nullptr;
    if (!owner)
        return;
    struct EndDispatch {
        SocketNotifier* notifier;
        ~EndDispatch() { notifier->endDispatch(); }
    } end{notifier};
    int error = WSAGETSELECTERROR(lParam);
    switch (kind) {
    case FD_ACCEPT: owner->OnAccept(error); break;
    case FD_READ: owner->OnReceive(error); break;
    case FD_WRITE: owner->OnSend(error); break;
    case FD_CLOSE: owner->OnClose(error); break;
    case FD_OOB: owner->OnOutOfBandData(error); break;
    case FD_CONNECT: owner->OnConnect(error); break;
    }
}
