#pragma once
// COM between processes: local servers, calls over Unix-domain sockets, object references.
//
// Local servers. A class whose key has LocalServer32 is served by a program. CoGetClassObject
// (and so CoCreateInstance) with CLSCTX_LOCAL_SERVER looks the class up in the running-class
// table; when no live server has registered it, it starts the command LocalServer32 names with
// "-Embedding" appended, waits up to 30 seconds for the class to register, and fails with
// CO_E_SERVER_EXEC_FAILURE (the thread's error object saying why) when the program cannot
// start, ends first, or does not register in time. Starts of one class are taken one at a time,
// so clients that arrive together share one server; a call that reaches an apartment while it
// waits for a server it started, and asks for a class of that server, waits for the same start.
// The server program registers its class
// objects with CoRegisterClassObject(CLSCTX_LOCAL_SERVER); local/LocalServer.h says how a program
// becomes one.
//
// The runtime folder holds the running-class table and the apartments' sockets: the folder
// KEZ_COM_RUNTIME_DIR names, else $XDG_RUNTIME_DIR/kez-com, else "com" in the user's own folder
// of the stand-ins' files (platform/os/AtomicFile.h: ~/.config/kez/com), which no other user can
// make first, as one could a name of a shared folder such as /tmp. It is made with mode 0700 and refused (E_ACCESSDENIED) when it is not a folder of the calling user that
// only that user can open. Entries: "<pid>-<n>-<random>", the listening socket of one apartment;
// "class-{CLSID}", a link to the socket of the apartment serving the class (entries whose server
// is gone are removed by the next client that finds them).
//
// Remote activation by host name is not offered: a COSERVERINFO that names another computer
// fails with RPC_S_SERVER_UNAVAILABLE; this computer's own name, "localhost" and empty names
// activate here.
//
// Calls. Each apartment (thread) that calls or serves remote objects has one connection per
// peer apartment, and every call is a request answered by a reply on it. Calls are served on
// the thread that owns the object, one at a time: from the thread's message loop (the window
// system's queue watches the apartment's sockets, also inside modal loops and message boxes),
// and while the thread itself waits for the reply to one of its own calls, so that call-backs
// (client -> server -> client -> server) are served at any depth. A peer that ends or dies
// fails the calls waiting on it and every later call with RPC_E_DISCONNECTED, and releases all
// the references it held; a call that the apartment makes while serving one of the peer's
// fails at once with RPC_E_CALL_CANCELED, so that work for a client that has gone ends. The
// message loop watches each connection itself (a request takes one wait, one read and one
// write); while processors are idle, a caller looks for its answer, and a loop that has just
// answered looks for the next request, for a moment before sleeping (platform/os/BriefLook.h).
//
// Marshalling follows the interface descriptions (TypeDescription.h): both ends must know the
// description of an interface (a server adds its type library's with
// ObjectMap::registerClassObjects, a client with addInterfaceDescriptions), else
// QueryInterface on the proxy answers E_NOINTERFACE. IUnknown, IDispatch (GetTypeInfo answers
// the caller's own type information of the interface), IClassFactory (no aggregation across
// processes: CLASS_E_NOAGGREGATION), ISupportErrorInfo and IEnumVARIANT are built in. An [out]
// argument given a null pointer fails with RPC_X_NULL_REF_POINTER before anything is sent, so
// the server never sees one; after a failed call every [out] argument is zero (null, empty).
// The error object a failing member leaves travels with the reply and becomes the caller's
// thread error object.
//
// References. An object reference names the apartment that exports the object: a reference
// passed from A to B to C reaches A directly and stays valid when B ends. An object that comes
// back to its own apartment unmarshals to the object itself, and an apartment holds one proxy
// per remote object (so identities compare equal). Each peer's references are counted by the
// exporting apartment, which keeps an exported object alive while some peer holds one.
//
// Security. The apartment serving a call knows its caller's process and user from the socket
// (callerCredentials()). Connections from another user are refused (E_ACCESSDENIED) unless the
// AppID of a class the process serves allows that user: HKEY_CLASSES_ROOT\AppID\{appid}, value
// "AllowedUsers", a list of user names or numeric ids separated by commas or blanks ("*" for
// everyone). A peer's Hello must name an apartment of the process that connected (the name
// begins with its process id), so no peer can release what another holds by taking its name;
// references move from one peer's account to another's only between peers of one user. A peer
// never holds the apartment up: what it does not read waits while the apartment serves the
// others, and a peer that takes none of it for 10 s, or lets more than 1 MB gather behind the
// frame it is taking, is dropped (RemoteApartment.h); a peer that reads, however slowly, is
// not, nor one a call of this thread waits on (the call's CallDeadline governs that).

#include <chrono>
#include <optional>
#include <sys/types.h>

#include "platform/com/ComTypes.h"

namespace platform::com {

struct CallerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The process behind the call the calling thread is serving (the innermost one); nothing when
// the thread serves no call from another process.
std::optional<CallerCredentials> callerCredentials();

// Whether a peer holds a reference to an object of the calling thread's apartment (a class
// object, say, that a client took and has not used yet).
bool peersHoldObjects();

// A deadline for the calling thread's calls to objects of other processes while it lives: a
// call whose reply has not come within the time fails with RPC_E_TIMEOUT (the peer may still be
// working on it; its late reply is dropped). Each call gets the whole time; the innermost
// deadline holds.
class CallDeadline {
public:
    explicit CallDeadline(std::chrono::milliseconds limit);
    ~CallDeadline();
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

    // The calling thread's deadline; nothing without one.
    static std::optional<std::chrono::milliseconds> current();

private:
    std::optional<std::chrono::milliseconds> outer_;
};

// What the window system's message loop offers the runtime: watching a descriptor on the
// calling thread's queue. Installed by the kez_com_local library (local/LocalServer.h) that every
// program calling or serving objects across processes links; without it, calls reach a thread
// only while it waits inside a call of its own.
// A connection to a peer is watched as a conversation (the peer usually sends its next request
// right after the answer, so the loop looks again for a moment before it sleeps); onReadable
// gets the descriptor that became readable.
struct MessageLoopHooks {
    void (*watch)(int fd, void (*onReadable)(void* context, int fd), void* context,
                  bool conversation) = nullptr;
    void (*unwatch)(int fd) = nullptr;
};
void setMessageLoop(const MessageLoopHooks& hooks);

}  // namespace platform::com
