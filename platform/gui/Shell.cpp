/*
 * Passes programs, documents, help files and web addresses from the application to the system, and
 * keeps a log of the requests. The public entry points check and record a request, then either
 * start a program directly or go through hand(), which picks the test hook, nothing at all
 * off-screen, or the desktop's opener. Desktop::open and Desktop::openHelp do not record, so their
 * callers do it first. The log and the hook are process-wide and live in function statics.
 */
#include "platform/gui/Shell.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/gui/Display.h"
#include "platform/os/CommandLine.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

namespace platform {

namespace {

std::vector<DesktopRequest>& log()
{
    static std::vector<DesktopRequest> requests;
    return requests;
}

// Keeps a request, and writes it as a line "KIND FILE" to the file KEZ_DESKTOP_LOG names, for a
// run watched from outside the program (control characters of the name as "?").
void record(DesktopRequest request)
{
    // Opened and closed for each request, so a watcher sees the line at once. If the file cannot
    // be opened, the request is still kept in memory.
    if (const char* name = std::getenv("KEZ_DESKTOP_LOG"); name && *name)
        if (std::FILE* file = std::fopen(name, "a")) {
            std::string line = request.kind + " " + request.file;
            auto isControl = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
            std::replace_if(line.begin(), line.end(), isControl, '?');
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    log().push_back(std::move(request));
}

// ShellExecuteA answers through a handle type whose value is just a number: above 32 for success,
// an error code otherwise.
HINSTANCE result(std::intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// Starts a program apart from this process, in a session of its own, without copying this
// process first: nothing here waits for it, and a thread reaps it when it ends, so it leaves no
// zombie. False when it could not be executed.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    // posix_spawn takes pointers to writable characters, so the strings are copied. argv points
    // into these copies, so `all` must not change once argv is filled. The program itself is
    // argument 0 and a null pointer ends the list.
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these in the order added: input is opened on /dev/null first, then output
    // is made a copy of it. Error output stays that of this process.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    // posix_spawn returns the error number itself and does not report through errno.
    const int error =
        ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    // The thread takes the process id by value, as it outlives this call. waitpid is repeated when
    // a signal interrupts it, or the child would stay unreaped.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

Desktop::Opener& opener()
{
    static Desktop::Opener hook;
    return hook;
}

// The hook comes first, so it also takes over on a display. Off-screen without a hook the answer
// is true, and callers go on as if the target had been shown.
bool hand(const std::string& target)
{
    if (opener())
        return opener()(target);
    if (!Display::interactive())
        return true;
    return startDetached(Desktop::kOpener, {target});
}

}  // namespace

void Desktop::setOpener(Opener hook) { opener() = std::move(hook); }

bool Desktop::open(const std::string& hostFile) { return hand(hostFile); }

bool Desktop::openHelp(const std::string& hostFile, const std::string& topic)
{
    if (topic.empty())
        return open(hostFile);
    // A file address, so that the anchor reaches the viewer.
    std::string address = "file://";
    // The bytes are taken as unsigned because isalnum needs that, and so that "%%%02X" gives
    // exactly two digits: with the percent sign and the end mark they fill the four characters.
    for (unsigned char c : hostFile) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            address += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            address += escaped;
        }
    }
    return hand(address + "#" + topic);
}

bool Desktop::openUrl(const std::string& url)
{
    // Recorded before it is handed on, so the request is in the log even when the opener fails.
    record(DesktopRequest{"url", url});
    return hand(url);
}

// Refused files are not recorded. The log gets the name as the caller gave it, the opener the host
// path.
bool Desktop::openDocument(const std::string& file)
{
    auto host = hostPath(file);
    struct stat info {};
    if (!host || ::stat(host->c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(host->c_str(), X_OK) == 0 || host->ends_with(".desktop"))
        return false;
    record(DesktopRequest{"open", file});
    return open(*host);
}

// This is the live log, not a copy: later requests and clearRequests change it, and references to
// its elements may then no longer hold.
const std::vector<DesktopRequest>& Desktop::requests() { return log(); }
void Desktop::clearRequests() { log().clear(); }

}  // namespace platform

using platform::Desktop;
using platform::DesktopRequest;

// Finds the host file, then takes one of two ways: a file this user may execute is started
// directly, anything else goes to the desktop if its type has a program.
HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters,
                        const char* directory, int)
{
    using platform::result;
    if (!file || !*file)
        return result(SE_ERR_FNF);
    // A null or empty verb counts as "open".
    if (verb && *verb && std::string(verb) != "open")
        return result(SE_ERR_NOASSOC);
    std::string path = file;
    if (directory && *directory && platform::folderPart(path).empty())
        path = platform::joinPath(directory, path);
    auto host = platform::hostPath(path);
    // Tells a missing file in an existing folder from a missing folder; a path without a host path
    // counts as the latter.
    if (!host || !platform::fileExists(*host))
        return result(host && platform::folderExists(platform::folderPart(*host)) ? SE_ERR_FNF
                                                                                  : SE_ERR_PNF);
    std::string arguments = parameters ? parameters : "";
    struct stat info {};
    if (::stat(host->c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(host->c_str(), X_OK) == 0) {
        // Recorded before the start, so a program that fails to start is in the log too.
        platform::record(DesktopRequest{"run", file, arguments});
        return result(platform::startDetached(*host, platform::commandLineWords(arguments))
                          ? 42
                          : ERROR_BAD_FORMAT);
    }
    char program[MAX_PATH];
    // Asks only whether a program is registered for the document; which one does not matter, as
    // the desktop's opener chooses. Answers up to 32 are errors, and such a document is not
    // recorded.
    if (reinterpret_cast<std::intptr_t>(FindExecutableA(host->c_str(), nullptr, program)) <= 32)
        return result(SE_ERR_NOASSOC);
    // The parameters are only logged here; the opener gets just the file.
    platform::record(DesktopRequest{"open", file, arguments});
    return result(Desktop::open(*host) ? 42 : SE_ERR_NOASSOC);
}

HWND HtmlHelpA(HWND caller, const char* file, UINT command, DWORD_PTR data)
{
    std::string name = file ? file : "";
    bool shows = command == HH_DISPLAY_TOPIC || command == HH_DISPLAY_TOC ||
                 command == HH_DISPLAY_SEARCH || command == HH_HELP_CONTEXT;
    if (!shows) {
        platform::record(DesktopRequest{"help", name, "", command, data});
        return nullptr;
    }
    std::string topic;
    // "manual.html::/setup" splits into the file "manual.html" and the topic "/setup", which loses
    // its slash below.
    if (size_t at = name.find("::"); at != std::string::npos) {
        topic = name.substr(at + 2);
        name.resize(at);
    }
    // A context number replaces a topic given after "::". The data is read as text only for
    // HH_DISPLAY_TOPIC, since with the other commands it is not a topic name.
    if (command == HH_HELP_CONTEXT)
        topic = std::to_string(data);
    else if (command == HH_DISPLAY_TOPIC && topic.empty() && data)
        topic = reinterpret_cast<const char*>(data);
    // A topic that is empty or all slashes finds no other character, and the limit to its size
    // then leaves it empty.
    topic.erase(0, std::min(topic.size(), topic.find_first_not_of('/')));
    // Keeps the name with its "::" part, and comes before the checks, so requests for missing
    // files are logged too.
    platform::record(DesktopRequest{"help", file ? file : "", "", command, data, topic});
    if (name.empty())
        return nullptr;  // the caller said what it could not find
    // What cannot be shown is said once a process for each file.
    auto tell = [&](const std::string& text) {
        // Both messages share this set: a file already reported as missing brings no second box if
        // it later exists but cannot be shown.
        static std::set<std::string> told;
        if (told.insert(name).second)
            MessageBoxA(caller, text.c_str(), "HTML Help", MB_OK | MB_ICONEXCLAMATION);
    };
    auto host = platform::hostPath(name);
    if (!host || !platform::fileExists(*host)) {
        tell("Cannot open the help file " + name + ".");
        return nullptr;
    }
    if (!Desktop::openHelp(*host, topic)) {
        tell("Cannot show the help file " + name + ": no program to show it could be started (" +
             Desktop::kOpener + ").");
        return nullptr;
    }
    return caller;
}
