#pragma once
// Top-level windows of the other processes of this machine. Window messages never cross
// processes, so a program that must reach another program's window by its class name (a second
// copy of a program bringing the first copy's main window forward; a utility that asks whether
// the main program runs) asks the processes that share their windows: each such process listens
// on a Unix-domain socket in the machine's runtime folder and answers for its own top-level
// windows from its message loop.

#include <string>

namespace platform {

class ProcessWindows {
public:
    // Makes this process answer the others' questions while its thread's message loop runs
    // (the calling thread's). False when the socket cannot be made.
    static bool share();
    static void stopSharing();

    // Whether another process has a top-level window of the class.
    static bool find(const std::string& className);
    // Asks the process that has a top-level window of the class to restore it when minimised
    // and to bring its last active popup to the foreground; false when no process has one.
    // `program`, when given, receives the name of that process's program file ("brutil").
    static bool activate(const std::string& className, std::string* program = nullptr);
};

}  // namespace platform
