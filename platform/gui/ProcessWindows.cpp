/*
 * Asks and answers questions about top-level windows between processes of one machine, over
 * Unix-domain stream sockets named after process ids in a common folder. A connection carries one
 * line each way: a verb, a blank and a class name, then "1" with a program name, or "0". On the
 * answering side share makes the listening socket, kept in g_server until stopSharing, and the
 * message loop calls serveOne for a connection. On the asking side askAll blocks in ask on one
 * socket after another until one says yes.
 */
#include "platform/gui/ProcessWindows.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/gui/Messages.h"
#include "platform/gui/Window.h"
#include "platform/os/NamedMutex.h"
#include "platform/os/Paths.h"

namespace platform {

namespace {

constexpr int kAnswerTimeoutMs = 2000;
constexpr size_t kMaxRequest = 512;

// A negative fd means that this process does not share. The path is kept because closing a socket
// leaves its file in the folder.
struct Server {
    int fd = -1;
    std::string path;
};
Server g_server;

std::string socketFolder()
{
    std::string folder = machineRuntimeFolder() + "/windows";
    ::mkdir(folder.c_str(), 0777);
    return folder;
}

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing null too: with the 108 bytes of Linux, 107 characters
    // fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// What this process answers: "1" and its program's name when it has the window (and, for
// "activate", brought it forward), else "0".
bool answer(std::string_view request)
{
    size_t blank = request.find(' ');
    if (blank == std::string_view::npos)
        return false;
    std::string verb(request.substr(0, blank));
    // Only the first blank divides, so a class name may hold blanks: "find My Class" asks for "My
    // Class".
    std::string className(request.substr(blank + 1));
    HWND hwnd = FindWindowA(className.c_str(), nullptr);
    if (!hwnd)
        return false;
    if (verb == "activate") {
        if (IsIconic(hwnd))
            ShowWindow(hwnd, SW_RESTORE);
        HWND popup = GetLastActivePopup(hwnd);
        SetForegroundWindow(popup ? popup : hwnd);
    }
    return true;
}

// What the other end sends up to its first line break (kMaxRequest bytes at the most, each
// wait kAnswerTimeoutMs): what came when it stops sending, closes or takes too long.
std::string readLine(int fd)
{
    std::string line;
    char buffer[kMaxRequest];
    while (line.find('\n') == std::string::npos && line.size() < kMaxRequest) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kAnswerTimeoutMs) <= 0)
            break;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<size_t>(n));
    }
    return line;
}

void serveOne()
{
    // The listening socket does not block, so a client that has gone by now gives -1 here instead
    // of halting the message loop.
    int client = ::accept4(g_server.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    std::string request = readLine(client);
    size_t end = request.find('\n');
    std::string reply = "0\n";
    if (end != std::string::npos && answer(std::string_view(request).substr(0, end)))
        reply = "1 " + namePart(programPath()) + "\n";
    ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(client);
}

// Asks one process: 1 (with its program's name) or 0, -1 when it cannot be reached (a socket
// left by a process that ended is removed).
int ask(const std::string& path, const std::string& request, std::string* program)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return -1;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Refused means that the file is there but nobody listens on it; after other errors the
        // file stays.
        if (errno == ECONNREFUSED)
            ::unlink(path.c_str());
        ::close(fd);
        return -1;
    }
    std::string line = request + "\n";
    ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    std::string reply = readLine(fd);
    ::close(fd);
    if (reply.empty())
        return -1;
    if (reply[0] != '1')
        return 0;
    if (program) {
        // In "1 brutil" with its line break at 8, the 6 characters from position 2 give "brutil".
        size_t end = reply.find('\n');
        *program = reply.size() > 2 ? reply.substr(2, end == std::string::npos ? end : end - 2) : "";
    }
    return 1;
}

bool askAll(const std::string& verb, const std::string& className, std::string* program = nullptr)
{
    std::string folder = socketFolder();
    // This process is left out: its own loop cannot answer while it waits here.
    std::string own = std::to_string(::getpid()) + ".sock";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    // The names are gathered first because ask may remove files from the folder.
    std::vector<std::string> sockets;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".sock") == 0 && name != own)
            sockets.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    for (const auto& path : sockets)
        if (ask(path, verb + " " + className, program) == 1)
            return true;
    return false;
}

}  // namespace

bool ProcessWindows::share()
{
    if (g_server.fd >= 0)
        return true;
    // An ended process with the same id may have left this file, and bind fails on an existing
    // path, so it is unlinked first.
    std::string path = socketFolder() + "/" + std::to_string(::getpid()) + ".sock";
    sockaddr_un address;
    if (!fillAddress(path, address))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    g_server = {fd, path};
    watchDescriptor(fd, serveOne);
    return true;
}

void ProcessWindows::stopSharing()
{
    if (g_server.fd < 0)
        return;
    // Unwatched before it is closed, so the loop does not wait on a closed or reused descriptor
    // number.
    unwatchDescriptor(g_server.fd);
    ::close(g_server.fd);
    ::unlink(g_server.path.c_str());
    g_server = {};
}

bool ProcessWindows::find(const std::string& className) { return askAll("find", className); }

bool ProcessWindows::activate(const std::string& className, std::string* program)
{
    return askAll("activate", className, program);
}

}  // namespace platform
