#include "platform/com/local/LocalServer.h"

#include <atomic>
#include <string_view>

#include "platform/com/ComObject.h"
#include "platform/com/Remote.h"
#include "platform/gui/Messages.h"
#include "platform/os/Text.h"

namespace platform::com {

namespace {

std::atomic<DWORD> quitThread{0};

void postQuit() { PostThreadMessageA(quitThread.load(), WM_QUIT, 0, 0); }

// How often a server COM started looks whether anyone uses it, while nobody has made an object.
constexpr UINT kIdleLookMs = 5000;

// A server nobody uses ends too: no objects and no locks, and no client holding a class object
// it may still make one with (one started for a client that another server of the class
// answered first, or whose client died before it took anything).
void endWhenUnused(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (moduleLock().count() == 0 && !peersHoldObjects()) {
        KillTimer(nullptr, timer);
        postQuit();
    }
}

bool isSwitch(std::string_view argument, std::string_view name)
{
    return argument.size() == name.size() + 1 && (argument[0] == '-' || argument[0] == '/') &&
           equalsIgnoreCase(argument.substr(1), name);
}

bool hasSwitch(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i < argc; ++i)
        if (isSwitch(argv[i], name))
            return true;
    return false;
}

void watch(int fd, void (*onReadable)(void*, int), void* context, bool conversation)
{
    platform::watchDescriptor(fd, [onReadable, context, fd] { onReadable(context, fd); },
                              conversation ? platform::DescriptorTraffic::Conversation
                                           : platform::DescriptorTraffic::Occasional);
}

void unwatch(int fd) { platform::unwatchDescriptor(fd); }

}  // namespace

std::optional<RegistrationSwitch> registrationSwitch(int argc, char** argv)
{
    if (hasSwitch(argc, argv, "RegServer"))
        return RegistrationSwitch::Register;
    if (hasSwitch(argc, argv, "UnregServer"))
        return RegistrationSwitch::Unregister;
    return std::nullopt;
}

ServerAction commandLineAction(std::string_view commandLine)
{
    std::size_t at = 0;
    while ((at = commandLine.find_first_of("-/", at)) != std::string_view::npos) {
        std::string_view token = commandLine.substr(at + 1);
        if (equalsIgnoreCase(token, "UnregServer"))
            return ServerAction::Unregister;
        if (equalsIgnoreCase(token, "RegServer"))
            return ServerAction::Register;
        ++at;
    }
    return ServerAction::Serve;
}

std::string joinedCommandLine(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        if (i)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

bool startedByCom(int argc, char** argv)
{
    return hasSwitch(argc, argv, "Embedding") || hasSwitch(argc, argv, "Automation");
}

void quitWhenLastObjectReleased()
{
    quitThread = GetCurrentThreadId();
    moduleLock().setUnlockedHandler(&postQuit);
    SetTimer(nullptr, 0, kIdleLookMs, &endWhenUnused);
}

}  // namespace platform::com

// Linked into every program that links kez_com_local (its link options name this symbol), so
// that the runtime's connections are served from the window system's message loop.
extern "C" const bool kez_com_message_loop = [] {
    platform::com::setMessageLoop({&platform::com::watch, &platform::com::unwatch});
    return true;
}();
