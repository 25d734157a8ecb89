#pragma once
// The framework's asynchronous sockets: non-blocking TCP sockets whose network events arrive as
// notifications on the thread that created the socket, through that thread's message loop (a
// hidden window of the thread receives them as posted messages and calls the socket's On...
// handlers). The events follow the rules of asynchronous selection on Windows: after a
// notification of a kind is posted, no other of that kind is posted until the call that
// re-enables it (Accept for FD_ACCEPT, Receive for FD_READ, a Send that could not send all for
// FD_WRITE, AsyncSelect for all of them); FD_CLOSE is posted once, when the peer has closed and
// nothing remains to be read, or when the connection failed. A notification of a kind that is
// no longer selected when it is dispatched is dropped.
//
// A socket belongs to the thread that created it (Create, or Accept into it): every call on it
// comes from that thread, and its handlers run there.

#include <cstdint>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "platform/os/WinTypes.h"

using SOCKET = std::uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

// Network events.
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;

// Windows Sockets error codes.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSANOTINITIALISED = 10093;

// The message the hidden window receives: wParam the socket, lParam the event in the low word
// and the error code in the high word.
inline constexpr UINT WM_SOCKET_NOTIFY = 0x0373;
inline constexpr long WSAGETSELECTEVENT(LPARAM lParam) { return static_cast<long>(lParam & 0xFFFF); }
inline constexpr int WSAGETSELECTERROR(LPARAM lParam)
{
    return static_cast<int>((lParam >> 16) & 0xFFFF);
}

// The calling thread's last socket error (the thread's last-error code, as on Windows).
int WSAGetLastError();
void WSASetLastError(int error);

// Makes the calling thread ready for asynchronous sockets (its notification window). Sockets call
// it themselves; it may be called any number of times.
BOOL AfxSocketInit();

class CAsyncSocket {
public:
    enum { receives = 0, sends = 1, both = 2 };
    static constexpr long kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

    CAsyncSocket();
    // Closes the socket.
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Unique for the process's lifetime: a closed socket's handle is never given to another.
    SOCKET m_hSocket = INVALID_SOCKET;

    // A stream socket bound to the port (0: one the system chooses) on the address (null: all
    // local IPv4 addresses), with the events selected. False with the last error set.
    BOOL Create(UINT port = 0, int type = SOCK_STREAM, long events = kAllEvents,
                const char* address = nullptr);
    BOOL Listen(int backlog = 5);
    // Takes a pending connection into `connected`, which must not hold a socket; the new socket
    // has the listening socket's selected events. `address` and `length` may be null.
    virtual BOOL Accept(CAsyncSocket& connected, sockaddr* address = nullptr,
                        socklen_t* length = nullptr);
    // Selects the events to be notified of (replacing the earlier selection).
    BOOL AsyncSelect(long events = kAllEvents);
    // The bytes received (0: the peer has closed), or SOCKET_ERROR with the last error set
    // (WSAEWOULDBLOCK: nothing to read now).
    virtual int Receive(void* buffer, int length, int flags = 0);
    // The bytes sent, or SOCKET_ERROR with the last error set (WSAEWOULDBLOCK: no room now).
    virtual int Send(const void* buffer, int length, int flags = 0);
    // Sends up to `count` bytes of an open file from `offset` (advanced by what was sent)
    // without copying them through the program, as Winsock's TransmitFile does; the result and
    // the write notifications are those of Send.
    int TransmitFile(int fileDescriptor, long long& offset, int count);
    BOOL ShutDown(int how = sends);
    virtual void Close();
    // The local address and port.
    BOOL GetSockName(std::string& address, UINT& port);
    // FIONREAD (the bytes that can be read now) and FIONBIO (non-blocking, always on).
    BOOL IOCtl(long command, DWORD* argument);

    static int GetLastError() { return WSAGetLastError(); }

    // Runs on the socket's thread for its notifications (used by the notification window).
    static void DoCallBack(SOCKET socket, LPARAM lParam);

protected:
    virtual void OnReceive(int errorCode) {}
    virtual void OnSend(int errorCode) {}
    virtual void OnOutOfBandData(int errorCode) {}
    virtual void OnAccept(int errorCode) {}
    virtual void OnConnect(int errorCode) {}
    virtual void OnClose(int errorCode) {}

private:
    // Takes an open descriptor and registers it with the thread's notifier.
    void attach(int fd, long events, bool listening);
    int fd() const;
};
