#pragma once
// Inside the out-of-process half (Remote.h says what it does): one apartment's connections,
// exported objects and proxies. Every function here runs on the apartment's own thread.
//
// A connection carries frames, each
//
//   u32 length (of what follows)   u8 type   u32 call id   payload
//
// Requests (Hello, GetClassObject, QueryInterface, AddRef, Call) are answered by a Reply with
// the same call id, whose payload starts with the HRESULT. Release and Transfer are one-way.
// The first frame on a connection is the connector's Hello, which the accepting side answers
// after checking the connector's credentials.
//
// An object reference on the wire (ObjectRef) names the exporting apartment, the object's id
// there, the interface, and how many references it brings for the receiver: counted on the
// receiver's account by the exporter itself (donor empty), or on the account of a third
// apartment that passed the reference on (the receiver then asks the exporter to move them to
// its own account with Transfer). A reference going home brings none. The reference also lists
// interfaces the object is known to answer, so that the receiver's proxy answers QueryInterface
// for them without asking.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/Remote.h"
#include "platform/com/RemoteWire.h"
#include "platform/com/TypeDescription.h"
#include "platform/os/BriefLook.h"

namespace platform::com::remote {

enum class FrameType : std::uint8_t {
    Hello = 1,           // u16 version, text apartment name -> HRESULT, text name
    GetClassObject = 2,  // CLSID, IID -> HRESULT, ObjectRef
    QueryInterface = 3,  // u64 object, IID -> HRESULT
    AddRef = 4,          // u64 object, u32 count -> HRESULT
    Call = 5,            // u64 object, IID, u16 slot, arguments -> HRESULT, results or error
    Release = 6,         // u64 object, u32 count
    Transfer = 7,        // u64 object, text donor, u32 count
    Reply = 8,
};

inline constexpr std::size_t kFrameHeader = 9;
// The longest frame: room for the largest values the programs pass (a photo of up to 16 MB as a
// byte array) several times over. A connection never buffers more than one such frame.
inline constexpr std::uint32_t kMaxFrame = 64u << 20;
// How long an accepted connection may take to send its Hello; later it is closed unanswered.
inline constexpr int kHelloDeadlineMs = 5000;
// How long a connecting peer may take over the rest of a frame once its first bytes came; later
// the connection is closed, and with it what it held of the frame.
inline constexpr int kFrameDeadlineMs = 10'000;
// How long a peer may take nothing of what is sent to it: once a frame cannot be sent whole at
// once, the rest waits for the peer, and a peer that takes none of it for that long is dropped
// (one that reads, however slowly, is not), as is one for which more than kMaxWaitingOutput
// already waits behind the frame it is taking when another frame joins. A connection on which
// this thread waits for an answer is exempt: the call's own deadline governs it. Nothing is
// ever waited for: the apartment serves its other peers meanwhile.
inline constexpr int kSendDeadlineMs = 10'000;
inline constexpr std::size_t kMaxWaitingOutput = 1u << 20;
// The send deadline in force (kSendDeadlineMs unless a test shortened it for the process).
int sendDeadlineMs();
void setSendDeadlineMs(int milliseconds);
inline constexpr std::uint16_t kProtocolVersion = 2;
// The most interfaces an object reference lists as known.
inline constexpr std::uint8_t kMaxKnownInterfaces = 16;
inline constexpr std::size_t kMaxNameLength = 64;
// The longest Hello a connector sends (version, name): the limit of a frame before the greeting.
inline constexpr std::uint32_t kMaxHelloFrame = kFrameHeader - 4 + 2 + 4 + kMaxNameLength;

// Whether a text may be an apartment name (it becomes a file name in the runtime folder).
bool isApartmentName(std::string_view name);
// The process an apartment name belongs to ("<pid>-<n>-<random>"); 0 when it names none. A
// peer's Hello must give a name of the process that connected.
pid_t apartmentProcess(std::string_view name);

class Channel;
// The connections past their deadline at `now` (ms of CLOCK_MONOTONIC), and the earliest
// deadline still to come (0: none).
struct DeadlineSweep {
    std::vector<std::shared_ptr<Channel>> late;
    std::uint64_t next = 0;
};
DeadlineSweep sweepDeadlines(const std::vector<std::shared_ptr<Channel>>& channels,
                             std::uint64_t now);

struct Frame {
    FrameType type{};
    std::uint32_t callId = 0;
    std::vector<char> payload;
};

class Channel {
public:
    int fd = -1;
    std::uint64_t serial = 0;
    bool inbound = false;
    bool greeted = false;  // the Hello exchange is done
    bool eof = false;      // the peer closed; buffered frames are still handled
    bool closed = false;
    std::string peer;      // the peer apartment's name
    CallerCredentials credentials;
    bool allowed = true;   // the peer's user may call this apartment (checked on accepting)
    std::uint64_t acceptedAt = 0;  // CLOCK_MONOTONIC, ms, of an inbound connection
    // When the first bytes of a frame that has not all come were read (CLOCK_MONOTONIC, ms);
    // 0 while no frame is part way.
    std::uint64_t partSince = 0;
    // Since when output has waited for the peer with nothing taken (CLOCK_MONOTONIC, ms): when
    // it began to wait or the peer last took some of it; 0 while none waits.
    std::uint64_t waitingSince = 0;
    // The calls of this thread waiting for their answer on the connection.
    unsigned awaitingReplies = 0;

    // When the connection must have done what it owes: an inbound one its Hello
    // kHelloDeadlineMs after it was accepted and the rest of a frame kFrameDeadlineMs after its
    // first bytes; a peer that output waits for and no call of this thread waits on,
    // sendDeadlineMs() after waitingSince. nullopt when nothing is owed.
    std::optional<std::uint64_t> deadline() const;

    // Reads what the socket holds into the input buffer; false at end of input or error. A
    // frame whose length is over the limit ends the connection as soon as its length is read.
    // What is buffered is one chunk of small frames, or one large frame, in room made for it
    // once its length is known: the rest waits in the socket until the frames read are handled.
    // Until the greeting an inbound connection is read one frame at a time, and from a peer
    // that is not allowed only the frame's header: its Hello is refused without its body.
    bool readAvailable();
    bool nextFrame(Frame& frame);
    bool hasFrame() const;
    // Drops what was read and not yet handled (the peer is being dropped).
    void discardInput();

    // Sends what it can of a frame at once and keeps the rest, after what already waits; false
    // when the peer has gone or leaves too much unread (kMaxWaitingOutput).
    bool queueOutput(const std::vector<char>& frame, std::uint64_t now);
    // Sends what waits, as far as the peer takes it (what it takes restarts waitingSince at
    // `now`); false when the peer has gone.
    bool flushOutput(std::uint64_t now);
    bool outputWaiting() const { return sent_ < output_.size(); }

private:
    bool awaitingHello() const { return inbound && !greeted; }
    std::uint32_t frameLimit() const { return awaitingHello() ? kMaxHelloFrame : kMaxFrame; }
    // How many more bytes to read now (0: none until the buffered frame is handled).
    std::size_t wanted() const;
    // Checks the lengths of the frames buffered so far; false when one is over the limit.
    bool lengthsWithinLimit();
    // Notes when a frame that has not all come started (partSince).
    void notePart();

    std::vector<char> input_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t checked_ = 0;  // where the first frame whose length is not yet checked starts

    std::vector<char> output_;     // frames, or the rest of one, waiting for the peer
    std::size_t sent_ = 0;         // how much of output_ has gone
    std::size_t takingEnd_ = 0;    // where the frame the peer is taking ends in output_
};

struct ProxyManager;
struct ProxyTable;

// One interface of a proxy: what its vtable slots reach.
struct InterfaceProxy {
    const void* const* vtable;
    ProxyManager* manager;
    const ProxyTable* table;
    IID iid;
};

// The proxy of one remote object in this apartment: its identity and its interfaces.
struct ProxyManager {
    class Apartment* apartment = nullptr;  // null once the apartment has ended
    std::string exporter;
    std::uint64_t id = 0;
    std::shared_ptr<Channel> channel;
    ULONG refs = 0;
    std::uint32_t remoteRefs = 0;  // references held on the exporter for this apartment
    InterfaceProxy identity{};
    std::vector<std::unique_ptr<InterfaceProxy>> interfaces;
    std::vector<IID> refused;  // interfaces the object answered E_NOINTERFACE for

    HRESULT queryInterface(REFIID riid, void** object);
    ULONG release();
    // The proxy of an interface the object is known to answer (no remote question).
    InterfaceProxy* knownInterface(const InterfaceDesc& description, REFIID iid);
};

// The proxy manager behind an interface pointer, or null when it is not a proxy.
ProxyManager* proxyManagerOf(IUnknown* object);

// The members the marshaller carries by hand.
enum class SpecialMember : std::uint8_t {
    None,
    GetTypeInfoCount,
    GetTypeInfo,
    GetIDsOfNames,
    Invoke,
    CreateInstance,
    LockServer,
    InterfaceSupportsErrorInfo,
    EnumNext,
};
SpecialMember specialMember(const InterfaceDesc& description, int slot);

// What the vtable of a proxy of one interface holds: an entry per slot, the member of each.
struct ProxyTable {
    const InterfaceDesc* description = nullptr;
    std::vector<const void*> vtable;
    std::vector<const MemberDesc*> members;
    std::vector<SpecialMember> special;
};
const ProxyTable& proxyTable(const InterfaceDesc& description);

// An interface of an exported object, as calls reach it.
struct ExportedInterface {
    IID iid{};
    ComPtr<IUnknown> pointer;
    const InterfaceDesc* description = nullptr;
};

struct Export {
    std::uint64_t id = 0;
    ComPtr<IUnknown> identity;
    std::vector<std::pair<std::string, std::uint32_t>> accounts;  // peer -> references
    std::vector<ExportedInterface> interfaces;
    bool probed = false;  // the described interfaces have been asked for

    std::uint32_t total() const;
    // The interface, asked of the object the first time; null when it does not answer it or
    // calls could not reach it (no description).
    ExportedInterface* interfaceFor(REFIID iid);
    ExportedInterface* interfaceFor(const InterfaceDesc& description);
    // Asks the object, once, for every interface described in this process, so that references
    // to it can tell the receiver which ones it answers.
    void probeDescribedInterfaces();
};

struct ClassRegistration {
    DWORD cookie = 0;
    CLSID clsid{};
    ComPtr<IUnknown> classObject;
    DWORD flags = 0;
    std::string entry;  // the running-class table entry this registration made; empty if none
};

class Apartment {
public:
    // The calling thread's, made on first use (the thread must be in an apartment); existing()
    // does not make one.
    static Apartment* current();
    static Apartment* existing();

    const std::string& name() const { return name_; }
    // Whether a peer holds a reference to an object of this apartment.
    bool exportsHeld() const { return !exports_.empty(); }

    // The listening socket in the runtime folder, made on first need.
    HRESULT ensureEndpoint();
    // A greeted connection to a peer apartment, made when there is none.
    HRESULT channelTo(const std::string& peer, std::shared_ptr<Channel>& channel);
    // Connects to a listening socket and exchanges Hello.
    HRESULT connect(const std::string& path, std::shared_ptr<Channel>& channel);

    // A request: the writer starts with the frame header (beginFrame) and holds the payload;
    // answers the transport's failure, or S_OK with the reply's payload. A call made while
    // serving a call whose caller has gone is given up (RPC_E_CALL_CANCELED): the work done for
    // it ends rather than hold the process.
    static void beginFrame(WireWriter& out);
    HRESULT call(Channel& channel, FrameType type, WireWriter& request, std::vector<char>& reply);
    void sendOneWay(Channel& channel, FrameType type, WireWriter& message);

    // Serves what has arrived, waiting up to timeoutMs (-1: until something arrives).
    void pump(int timeoutMs);

    // Object references.
    HRESULT marshalInterface(WireWriter& out, IUnknown* object, REFIID iid, Channel& to);
    HRESULT unmarshalInterface(WireReader& in, REFIID iid, void** object, Channel& from);

    // Class objects offered to other processes.
    HRESULT registerClass(REFCLSID clsid, IUnknown* classObject, DWORD flags, DWORD cookie);
    void revokeClass(DWORD cookie);

    void forgetProxy(ProxyManager& manager);
    ~Apartment();

private:
    Apartment();
    static void exitApartment(void*);
    static void onLoopReadable(void* context, int fd);
    void shutdown(bool releaseObjects);
    // Asks the thread's message loop to watch a descriptor of this apartment, or to stop.
    void loopWatch(int fd, bool conversation);
    void loopUnwatch(int fd);
    // Reads what a readable descriptor brought (a wake-up, connections, a peer's frames).
    void readReady(int fd);
    // Handles the frames read so far and closes the connections whose peer has gone; false when
    // there was no frame.
    bool handleBuffered();

    std::shared_ptr<Channel> addChannel(int fd, bool inbound);
    void closeChannel(const std::shared_ptr<Channel>& channel);
    void acceptConnections();
    // Closes the inbound connections that have not sent what they owe by their deadline (their
    // Hello, the rest of a frame), and sets the timer for the next deadline.
    void endLateConnections();
    // Sets the timer for the earliest deadline of the connections, when it is not set for it.
    void armDeadlineTimer(std::uint64_t now);
    // Sends a frame, or keeps what the peer does not take at once until it is writable; false
    // (and the peer dropped) when it has gone or leaves too much unread.
    bool send(Channel& channel, std::vector<char>& bytes);
    // Sends what waits for the peers that can take more now.
    void flushWritable();
    // Watches for the connection to take more while output waits for it, or stops.
    void watchWritable(Channel& channel, bool waiting);
    // Ends a connection at the next handling: what it sent and what waits for it are dropped.
    void dropChannel(Channel& channel);
    void handleFrame(const std::shared_ptr<Channel>& channel, Frame& frame);
    void serveRequest(const std::shared_ptr<Channel>& channel, Frame& frame);
    HRESULT serveHello(Channel& channel, WireReader& in, WireWriter& out);
    HRESULT serveGetClassObject(Channel& channel, WireReader& in, WireWriter& out);
    HRESULT serveCall(Channel& channel, WireReader& in, WireWriter& out);
    void applyRelease(Channel& channel, WireReader& in);
    void applyTransfer(Channel& channel, WireReader& in);
    bool peerAllowed(uid_t uid) const;

    Export* findExport(std::uint64_t id);
    Export& exportObject(const ComPtr<IUnknown>& identity);
    std::uint32_t& account(Export& e, const std::string& peer);
    void removeExportsWithoutReferences();
    void dropPeer(const std::string& peer);

    struct Pending {
        std::uint32_t callId;
        Channel* channel;
        bool done = false;
        std::vector<char> payload;
    };

    std::string name_;
    int epoll_ = -1;
    int wake_ = -1;
    int listener_ = -1;
    int deadlineTimer_ = -1;  // fires at the next connection's deadline
    int writable_ = -1;       // an epoll set of the connections that output waits for
    std::uint64_t timerDue_ = 0;  // the deadline the timer is set for; 0: none
    std::string endpoint_;
    MessageLoopHooks loop_;  // the message loop watching the descriptors, when there is one
    BriefLook replyLook_;
    std::uint64_t nextSerial_ = 1;
    std::uint32_t nextCallId_ = 1;
    std::vector<std::shared_ptr<Channel>> channels_;
    // The connections of the calls this thread is serving, the innermost last: a call made for
    // a caller that has gone is given up.
    std::vector<std::shared_ptr<Channel>> serving_;
    std::vector<Pending*> pending_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Export>> exports_;
    std::unordered_map<IUnknown*, std::uint64_t> exportIds_;
    std::uint64_t nextExportId_ = 1;
    std::map<std::pair<std::string, std::uint64_t>, ProxyManager*> proxies_;
    std::vector<ClassRegistration> classes_;

    friend struct ProxyManager;
    friend class Stub;
};

// The InterfaceMarshaller for the values of one message on one connection.
class ChannelMarshaller final : public InterfaceMarshaller {
public:
    ChannelMarshaller(Apartment& apartment, Channel& channel)
        : apartment_(apartment), channel_(channel)
    {
    }
    HRESULT marshal(WireWriter& out, IUnknown* object, REFIID iid) override
    {
        return apartment_.marshalInterface(out, object, iid, channel_);
    }
    HRESULT unmarshal(WireReader& in, REFIID iid, void** object) override
    {
        return apartment_.unmarshalInterface(in, iid, object, channel_);
    }

private:
    Apartment& apartment_;
    Channel& channel_;
};

// Serving a Call request: runs the member and writes the reply (RemoteCalls.cpp).
HRESULT serveMemberCall(Apartment& apartment, Channel& channel, ExportedInterface& target,
                        int slot, WireReader& in, WireWriter& out);

// The runtime folder (made when missing and checked); failures leave an error object.
HRESULT runtimeFolder(std::string& path);
// The running-class table entry of a class.
std::string classEntryPath(const std::string& folder, REFCLSID clsid);
// A socket connected to the listening socket at the path; -1 with errno set when none answers.
int connectSocket(const std::string& path);
// Whether a listening socket answers at the path.
bool endpointAnswers(const std::string& path);
// Removes the sockets of processes that have ended and links to them.
void removeStaleEntries(const std::string& folder);
// Whether an "AllowedUsers" list (names or numeric ids, "*" for all) names the user.
bool userListAllows(std::string_view list, uid_t uid);

}  // namespace platform::com::remote
