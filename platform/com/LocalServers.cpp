// Local servers: the runtime folder, the running-class table, starting a server program for a
// class, and the hooks by which activation reaches all this (setOutOfProcessActivation).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/com/Activation.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/RemoteApartment.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Guid.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/os/TrustedFiles.h"
#include "platform/os/Text.h"

namespace platform::com::remote {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr int kPollMs = 10;
const std::string kClasses = "HKEY_CLASSES_ROOT\\";

HRESULT comError(HRESULT hr, const std::string& text)
{
    return setErrorInfo(hr, text, "COM", IID_NULL);
}

bool processEnded(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    // A process that ended but was not collected yet.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// The words of a LocalServer32 command: the program (in quotes when its path has blanks, or
// the whole command when that names a program) and its arguments.
std::vector<std::string> commandWords(const std::string& command)
{
    std::string_view text = trim(command);
    if (!text.empty() && text.front() != '"' && ::access(std::string(text).c_str(), X_OK) == 0)
        return {std::string(text)};
    return commandLineWords(text);
}

// Why the words of a LocalServer32 command may not be run as this user; empty when they may.
// The program is named by its full path and must be a file no other user can change. The
// words go to it as they stand, never to a shell; but a hive that others may write (one shared
// with a group) could make a trusted program run anything with them (a shell's "-c"), so a
// command with arguments from such a hive is not run at all.
std::string commandRefusal(const std::vector<std::string>& words)
{
    const std::string& program = words.front();
    if (!program.starts_with('/'))
        return "The server " + program +
               " is not started: LocalServer32 must name it by its full path.";
    // A program that other users can change is not started: it would run as this user.
    if (::access(program.c_str(), F_OK) == 0) {
        if (std::string reason = untrustedReason(program); !reason.empty())
            return "The server " + program + " is not started: " + reason + ".";
    }
    if (words.size() > 1) {
        if (std::string reason = untrustedReason(Registry::hivePath()); !reason.empty())
            return "The server " + program + " is not started with the arguments LocalServer32 "
                   "gives it: other users may change them (" + reason + ").";
    }
    return {};
}

// Starts the server detached from this process (its own session, standard streams on
// /dev/null, its working folder the program's own, collected by the system when it ends): its
// process id, or the error of exec.
HRESULT startServer(const std::string& command, pid_t& pid)
{
    std::vector<std::string> words = commandWords(command);
    if (words.empty())
        return comError(CO_E_SERVER_EXEC_FAILURE, "The class's LocalServer32 command is empty");
    if (std::string refusal = commandRefusal(words); !refusal.empty())
        return comError(E_ACCESSDENIED, refusal);
    // The working folder this client happens to be in (a shared installation folder) is none
    // of the server's: a program looks there for what it loads by a bare name.
    const std::string folder = words[0].substr(0, std::max<std::size_t>(words[0].rfind('/'), 1));
    words.push_back("-Embedding");
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return E_FAIL;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return E_FAIL;
    }
    if (child == 0) {
        ::setsid();
        pid_t server = ::fork();
        if (server == 0) {
            if (::chdir(folder.c_str()) != 0 && ::chdir("/") != 0)
                ::_exit(127);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::close_range(3, static_cast<unsigned>(report[1]) - 1, 0);
            ::close_range(static_cast<unsigned>(report[1]) + 1, ~0u, 0);
            ::execv(argv[0], argv.data());
            int error = errno;
            [[maybe_unused]] auto w = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        [[maybe_unused]] auto w = ::write(report[1], &server, sizeof server);
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    pid_t server = -1;
    int execError = 0;
    bool havePid = ::read(report[0], &server, sizeof server) == sizeof server && server > 0;
    bool execFailed = havePid && ::read(report[0], &execError, sizeof execError) ==
                                     static_cast<ssize_t>(sizeof execError);
    ::close(report[0]);
    if (!havePid)
        return comError(CO_E_SERVER_EXEC_FAILURE, "Cannot start the server " + command);
    if (execFailed)
        return comError(CO_E_SERVER_EXEC_FAILURE,
                        "Cannot start the server " + command + ": " + std::strerror(execError));
    pid = server;
    return S_OK;
}

// Holds the start of one class for this process, so that clients arriving together start one
// server.
class StartLock {
public:
    StartLock(const std::string& folder, REFCLSID clsid)
        : fd_(::open((classEntryPath(folder, clsid) + ".lock").c_str(),
                     O_CREAT | O_RDWR | O_CLOEXEC, 0600))
    {
    }
    ~StartLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    bool tryLock() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

private:
    int fd_;
};

// Asks the server in the running-class table for the class object. `running` says whether a
// live server has the class; entries of servers that are gone are removed.
HRESULT askRunningClass(Apartment& apartment, const std::string& folder, REFCLSID clsid,
                        REFIID riid, void** object, bool& running)
{
    running = false;
    std::string entry = classEntryPath(folder, clsid);
    char target[kMaxNameLength + 1];
    ssize_t n = ::readlink(entry.c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) > kMaxNameLength)
        return S_FALSE;
    std::string name(target, static_cast<std::size_t>(n));
    if (!isApartmentName(name))
        return S_FALSE;
    std::shared_ptr<Channel> channel;
    std::vector<char> reply;
    HRESULT hr = apartment.channelTo(name, channel);
    if (SUCCEEDED(hr)) {
        WireWriter request;
        Apartment::beginFrame(request);
        request.put(clsid);
        request.put(riid);
        hr = apartment.call(*channel, FrameType::GetClassObject, request, reply);
    }
    if (hr == RPC_E_DISCONNECTED) {  // the server is gone: its entry goes too
        char again[kMaxNameLength + 1];
        ssize_t m = ::readlink(entry.c_str(), again, sizeof again);
        if (m == n && std::memcmp(again, target, static_cast<std::size_t>(n)) == 0)
            ::unlink(entry.c_str());
        return S_FALSE;
    }
    running = true;
    if (FAILED(hr))
        return hr;
    WireReader in(reply.data(), reply.size());
    HRESULT answer = RPC_X_BAD_STUB_DATA;
    if (!in.get(answer))
        return RPC_X_BAD_STUB_DATA;
    if (answer == CLASS_E_CLASSNOTAVAILABLE) {
        running = false;  // revoked while this client came: the server is ending
        return S_FALSE;
    }
    if (FAILED(answer))
        return answer;
    ChannelMarshaller marshaller(apartment, *channel);
    return marshaller.unmarshal(in, riid, object);
}

std::string textOf(LPCOLESTR text) { return text ? utf16ToCp1252(text) : std::string(); }

bool isThisComputer(std::string name)
{
    std::string_view n = trim(name);
    while (n.starts_with('\\'))
        n.remove_prefix(1);
    if (n.empty() || n == "." || equalsIgnoreCase(n, "localhost") || n == "127.0.0.1" ||
        n == "::1")
        return true;
    char computer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof computer;
    if (GetComputerNameA(computer, &size) && equalsIgnoreCase(n, computer))
        return true;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) {
        std::string_view h = host;
        if (equalsIgnoreCase(n, h) || equalsIgnoreCase(n, h.substr(0, h.find('.'))))
            return true;
    }
    return false;
}

HRESULT startTimedOut(const std::string& command)
{
    return comError(CO_E_SERVER_EXEC_FAILURE,
                    "The server " + command + " did not register its class object within 30 seconds");
}

// The servers this thread has started and waits for, by their class entries, with their
// processes.
std::map<std::string, pid_t>& startsOnThisThread()
{
    thread_local std::map<std::string, pid_t> starts;
    return starts;
}

// A start this thread waits for, listed while it lives.
class StartOnThisThread {
public:
    StartOnThisThread(std::string entry, pid_t pid) : entry_(std::move(entry))
    {
        startsOnThisThread()[entry_] = pid;
    }
    ~StartOnThisThread() { startsOnThisThread().erase(entry_); }
    StartOnThisThread(const StartOnThisThread&) = delete;
    StartOnThisThread& operator=(const StartOnThisThread&) = delete;

private:
    std::string entry_;
};

HRESULT awaitRegistration(Apartment& apartment, const std::string& folder, REFCLSID clsid,
                          REFIID riid, void** object, const std::string& command, pid_t pid,
                          std::chrono::steady_clock::time_point deadline);

HRESULT getClassObject(REFCLSID clsid, const std::string& command, void* serverInfo,
                       REFIID riid, void** object)
{
    if (auto* info = static_cast<COSERVERINFO*>(serverInfo); info && info->pwszName) {
        std::string host = textOf(info->pwszName);
        if (!isThisComputer(host))
            return comError(RPC_S_SERVER_UNAVAILABLE,
                            "Activation on another computer (" + host + ") is not available");
    }
    Apartment* apartment = Apartment::current();
    if (!apartment)
        return CO_E_NOTINITIALIZED;
    std::string folder;
    if (HRESULT hr = runtimeFolder(folder); FAILED(hr))
        return hr;
    bool running = false;
    HRESULT hr = askRunningClass(*apartment, folder, clsid, riid, object, running);
    if (running)
        return hr;

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // A call that came in while this thread waits for the server it started (a second client
    // of this apartment's server wanting the same class) waits for that start: the start lock
    // is this thread's already, held further down its stack.
    const std::string entry = classEntryPath(folder, clsid);
    if (auto found = startsOnThisThread().find(entry); found != startsOnThisThread().end())
        return awaitRegistration(*apartment, folder, clsid, riid, object, command, found->second,
                                 deadline);
    StartLock lock(folder, clsid);
    while (!lock.tryLock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return startTimedOut(command);
        apartment->pump(kPollMs);
    }
    // Another client may have started the server while this one waited for the lock.
    hr = askRunningClass(*apartment, folder, clsid, riid, object, running);
    if (running)
        return hr;
    pid_t pid = 0;
    if (hr = startServer(command, pid); FAILED(hr))
        return hr;
    StartOnThisThread started(entry, pid);
    return awaitRegistration(*apartment, folder, clsid, riid, object, command, pid, deadline);
}

HRESULT awaitRegistration(Apartment& apartment, const std::string& folder, REFCLSID clsid,
                          REFIID riid, void** object, const std::string& command, pid_t pid,
                          std::chrono::steady_clock::time_point deadline)
{
    bool running = false;
    for (;;) {
        HRESULT hr = askRunningClass(apartment, folder, clsid, riid, object, running);
        if (running)
            return hr;
        if (processEnded(pid))
            return comError(CO_E_SERVER_EXEC_FAILURE,
                            "The server " + command + " ended without registering its class");
        if (std::chrono::steady_clock::now() >= deadline)
            return startTimedOut(command);
        apartment.pump(kPollMs);
    }
}

HRESULT classObjectRegistered(REFCLSID clsid, IUnknown* classObject, DWORD flags, DWORD cookie)
{
    Apartment* apartment = Apartment::current();
    if (!apartment)
        return CO_E_NOTINITIALIZED;
    return apartment->registerClass(clsid, classObject, flags, cookie);
}

void classObjectRevoked(DWORD cookie)
{
    if (Apartment* apartment = Apartment::existing())
        apartment->revokeClass(cookie);
}

[[maybe_unused]] const bool installed = [] {
    setOutOfProcessActivation({&getClassObject, &classObjectRegistered, &classObjectRevoked});
    return true;
}();

}  // namespace

HRESULT runtimeFolder(std::string& path)
{
    std::string folder;
    if (const char* own = std::getenv("KEZ_COM_RUNTIME_DIR"); own && *own)
        folder = own;
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        folder = std::string(runtime) + "/kez-com";
    else {
        // A folder of the user's own: a name in a folder all users share could be taken first.
        platform::makeFolders(platform::defaultConfigFolder());
        folder = platform::defaultConfigFolder() + "/com";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return comError(E_ACCESSDENIED, "Cannot make the COM runtime folder " + folder + ": " +
                                            std::strerror(errno));
    struct stat info{};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return comError(E_ACCESSDENIED,
                        "The COM runtime folder " + folder + " is not private to this user");
    path = folder;
    return S_OK;
}

std::string classEntryPath(const std::string& folder, REFCLSID clsid)
{
    return folder + "/class-" + guidText(clsid);
}

int connectSocket(const std::string& path)
{
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool endpointAnswers(const std::string& path)
{
    int fd = connectSocket(path);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

void removeStaleEntries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        std::string path = folder + "/" + name;
        if (name.starts_with("class-") && !name.ends_with(".lock")) {
            struct stat info{};
            if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
                ::unlink(path.c_str());  // a link to an apartment that is gone
        } else if (isApartmentName(name) && name.find('-') != std::string::npos) {
            pid_t pid = static_cast<pid_t>(std::atol(name.c_str()));
            if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
                ::unlink(path.c_str());
        }
    }
    ::closedir(dir);
}

bool userListAllows(std::string_view list, uid_t uid)
{
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find_first_of(", ;\t", at);
        if (end == std::string_view::npos)
            end = list.size();
        std::string word(list.substr(at, end - at));
        at = end + 1;
        if (word.empty())
            continue;
        if (word == "*")
            return true;
        if (word.find_first_not_of("0123456789") == std::string::npos) {
            if (static_cast<uid_t>(std::stoul(word)) == uid)
                return true;
            continue;
        }
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (::getpwnam_r(word.c_str(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
            found->pw_uid == uid)
            return true;
    }
    return false;
}

bool Apartment::peerAllowed(uid_t uid) const
{
    if (uid == ::geteuid())
        return true;
    for (const auto& c : classes_) {
        auto appId = Registry::readString(kClasses + "CLSID\\" + guidText(c.clsid), "AppID");
        if (!appId)
            continue;
        auto users = Registry::readString(kClasses + "AppID\\" + *appId, "AllowedUsers");
        if (users && userListAllows(*users, uid))
            return true;
    }
    return false;
}

}  // namespace platform::com::remote
