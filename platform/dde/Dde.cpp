/*
 * Carries DDE conversations between processes of one user over Unix-domain stream sockets and
 * offers them through the Dde* calls at the end. A server instance listens on a socket file named
 * after its service; a client lists the matching files, connects and sends a Hello.
 * readConversation cuts the incoming bytes into frames, dispatch hands them on in order, and
 * handleFrame turns them into calls of the instance's callback and answers to the peer.
 * Descriptors are served through watchDescriptor, or by serveUntil while a connect or a
 * synchronous transaction waits. Strings, data blocks and instances live in process-wide tables,
 * each with its own lock, and callbacks run with none of these locks held.
 */
#include "platform/dde/Dde.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/com/RemoteApartment.h"
#include "platform/com/RemoteWire.h"
#include "platform/gui/Messages.h"

namespace platform::dde {

// Demands the same effective user, with no exception for root: a process of user 1000 refuses a
// peer of user 0.
bool peerAllowed(uid_t peerUid) { return peerUid == ::geteuid(); }

namespace {

using com::WireReader;
using com::WireWriter;

// The longest service, topic or item name in bytes. The frame limit below leaves 2 * (255 + 8) +
// 64 = 590 bytes for everything besides the transaction data.
constexpr std::size_t kMaxName = 255;
// A frame: u32 length of what follows, u8 kind, then the kind's fields.
constexpr std::size_t kMaxFrame = kMaxTransactionData + 2 * (kMaxName + 8) + 64;
// How long a connection waits for the server's answer, and a send for a peer that reads nothing.
constexpr int kConnectWaitMs = 10000;
// Bounds one stall and not a whole send: sendFrame starts this time anew whenever the socket is
// full again.
constexpr int kSendWaitMs = 10000;

// These values travel as one byte, so both ends must agree on them. Adding a kind anywhere but at
// the end renumbers the ones after it.
enum class FrameKind : std::uint8_t {
    Hello = 1,        // client: service, topic
    Welcome,          // server: accepted (u8)
    Execute,          // client: id, format, data
    AdviseStart,      // client: id, format, no-data flag, item
    AdviseStop,       // client: id, format, item
    Ack,              // server: id, status word
    AdviseData,       // server: format, has-data flag, item, data
};

// The key for comparing names without regard to case. The cast to unsigned char is needed because
// tolower is undefined for negative char values.
std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ---- string handles (one table for the process) ----

struct Atom {
    std::string name;
    // addAtom and keepAtom add one, releaseAtom takes one away; the name goes when this reaches
    // zero.
    int refs = 0;
};

// Two views of the same names: byKey goes from the lower-case name to the handle value, byId from
// the handle value to the entry. Both change together under the lock.
struct Atoms {
    std::mutex lock;
    std::unordered_map<std::string, std::uintptr_t> byKey;
    std::unordered_map<std::uintptr_t, Atom> byId;
    // Handle values count up from here and a released one is not given out again, so a stale
    // handle finds nothing instead of another name.
    std::uintptr_t next = 0xC000;
};

Atoms& atoms()
{
    // Allocated once and not deleted, so the table still works while static objects are destroyed
    // at exit.
    static Atoms* table = new Atoms;
    return *table;
}

// Names that differ only in case share one handle, and the first spelling is kept: adding "Prices"
// and then "PRICES" gives the same handle with two references, and its name stays "Prices".
HSZ addAtom(const std::string& name)
{
    Atoms& t = atoms();
    std::lock_guard guard(t.lock);
    auto [it, added] = t.byKey.try_emplace(lowered(name), 0);
    if (added) {
        it->second = t.next++;
        t.byId[it->second].name = name;
    }
    ++t.byId[it->second].refs;
    return reinterpret_cast<HSZ>(it->second);
}

bool releaseAtom(HSZ hsz)
{
    Atoms& t = atoms();
    std::lock_guard guard(t.lock);
    auto it = t.byId.find(reinterpret_cast<std::uintptr_t>(hsz));
    if (it == t.byId.end())
        return false;
    if (--it->second.refs == 0) {
        // The key is computed from the name inside the entry, so it has to be erased before the
        // entry itself.
        t.byKey.erase(lowered(it->second.name));
        t.byId.erase(it);
    }
    return true;
}

bool keepAtom(HSZ hsz)
{
    Atoms& t = atoms();
    std::lock_guard guard(t.lock);
    auto it = t.byId.find(reinterpret_cast<std::uintptr_t>(hsz));
    if (it == t.byId.end())
        return false;
    ++it->second.refs;
    return true;
}

// Copies the name under the lock, so the caller's text outlives a release by another thread. A
// null handle fails here like any unknown one, since handle values start well above zero.
bool atomName(HSZ hsz, std::string& name)
{
    Atoms& t = atoms();
    std::lock_guard guard(t.lock);
    auto it = t.byId.find(reinterpret_cast<std::uintptr_t>(hsz));
    if (it == t.byId.end())
        return false;
    name = it->second.name;
    return true;
}

// A handle held for as long as a callback runs.
class HeldAtom {
public:
    // An empty name gives a null handle and takes no reference. A callback that wants the handle
    // for longer must add its own reference with DdeKeepStringHandle.
    explicit HeldAtom(const std::string& name) : hsz_(name.empty() ? nullptr : addAtom(name)) {}
    ~HeldAtom()
    {
        if (hsz_)
            releaseAtom(hsz_);
    }
    // A copy would release the same reference a second time.
    HeldAtom(const HeldAtom&) = delete;
    HeldAtom& operator=(const HeldAtom&) = delete;
    HSZ get() const { return hsz_; }

private:
    HSZ hsz_;
};

// ---- data handles ----

struct DataBlock {
    std::vector<BYTE> bytes;
    std::string item;
    UINT format = 0;
    // False means the library frees the block once DdeClientTransaction or DdePostAdvise has used
    // it; true leaves the freeing to the application.
    bool appOwned = false;
};

// A data handle is the address of its block. This set tells which addresses are valid, so a handle
// can be checked without touching the memory it points to.
struct Blocks {
    std::mutex lock;
    std::unordered_set<DataBlock*> live;
};

Blocks& blocks()
{
    static Blocks* table = new Blocks;
    return *table;
}

HDDEDATA newBlock(std::vector<BYTE> bytes, std::string item, UINT format, bool appOwned)
{
    auto* block = new DataBlock{std::move(bytes), std::move(item), format, appOwned};
    std::lock_guard guard(blocks().lock);
    blocks().live.insert(block);
    return reinterpret_cast<HDDEDATA>(block);
}

// Compares the pointer value only, so null, the success mark 1 or a freed handle gives null. The
// lock covers just the lookup: the block returned stays valid as long as nobody frees the handle
// meanwhile.
DataBlock* findBlock(HDDEDATA data)
{
    auto* block = reinterpret_cast<DataBlock*>(data);
    std::lock_guard guard(blocks().lock);
    return blocks().live.count(block) ? block : nullptr;
}

bool freeBlock(HDDEDATA data)
{
    auto* block = reinterpret_cast<DataBlock*>(data);
    {
        std::lock_guard guard(blocks().lock);
        // Removal from the set decides who deletes: when a handle is freed twice, the second call
        // finds nothing and returns false.
        if (!blocks().live.erase(block))
            return false;
    }
    delete block;
    return true;
}

// A block the library made for a callback: freed afterwards.
class LentBlock {
public:
    LentBlock(std::vector<BYTE> bytes, std::string item, UINT format)
        : data_(newBlock(std::move(bytes), std::move(item), format, false))
    {
    }
    ~LentBlock() { freeBlock(data_); }
    LentBlock(const LentBlock&) = delete;
    LentBlock& operator=(const LentBlock&) = delete;
    HDDEDATA get() const { return data_; }

private:
    HDDEDATA data_;
};

// ---- instances and conversations ----

struct Instance;

// What a client asked to be told about. A conversation holds at most one link for an item and
// format; with noData set, the client gets a notice without the value.
struct AdviseLink {
    std::string item;
    UINT format = 0;
    bool noData = false;
};

// One end of a conversation; its address serves as the HCONV. The instance's list owns it, and
// code that calls out holds its own shared pointer, because a callback may end the conversation at
// any time.
struct Conversation {
    Instance* instance = nullptr;
    // Goes back to -1 when the conversation ends, which is how code finds out after a callback or
    // a send.
    int fd = -1;
    bool server = false;
    bool welcomed = false;  // client: the server accepted; server: the client said hello
    // Set on both sides once the server has said yes. Without it, no XTYP_DISCONNECT is reported.
    bool accepted = false;
    std::string service;
    std::string topic;
    // Received bytes that do not yet make a whole frame.
    std::vector<char> input;
    std::deque<std::vector<char>> frames;  // complete frames not yet handled
    // Keeps frames in order: while one is being handled, a nested read only queues the next ones.
    bool dispatching = false;
    bool peerEnded = false;                // read to its end: ended once its frames are handled
    std::vector<AdviseLink> links;         // server side
    // Starts at 1 because a waitingId of 0 means that nothing is waited for.
    std::uint32_t nextId = 1;
    std::uint32_t waitingId = 0;           // the synchronous transaction waited for
    bool answered = false;
    std::uint32_t answer = 0;
    struct Pending {
        UINT type;
        UINT format;
        std::string item;
    };
    std::map<std::uint32_t, Pending> async;  // client: transactions answered later
};

using ConversationPtr = std::shared_ptr<Conversation>;

struct Listener {
    std::string name;
    std::string path;
    int fd = -1;
};

struct Instance {
    DWORD id = 0;
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
    UINT lastError = DMLERR_NO_ERROR;
    std::vector<ConversationPtr> conversations;
    std::vector<Listener> listeners;
    int wakeFd = -1;  // readable when read frames wait to be handled
};

struct Instances {
    // Guards the conversations list of every instance as well as the map. It is not recursive, so
    // it must be released before endConversation or a callback is called, as both may take it
    // again.
    std::mutex lock;
    std::unordered_map<DWORD, std::shared_ptr<Instance>> byId;
    // Starts at 1, since DdeInitializeA reads an id of 0 as a request for a new instance.
    DWORD next = 1;
};

Instances& instances()
{
    static Instances* table = new Instances;
    return *table;
}

// The shared pointer keeps the instance alive for the caller even if a callback uninitializes it
// meanwhile.
std::shared_ptr<Instance> findInstance(DWORD id)
{
    std::lock_guard guard(instances().lock);
    auto it = instances().byId.find(id);
    return it == instances().byId.end() ? nullptr : it->second;
}

// Searches all instances, because calls that take an HCONV need not name one. The handle is
// compared and not followed, so one whose conversation has ended, and so left its list, gives
// null.
ConversationPtr findConversation(HCONV handle)
{
    std::lock_guard guard(instances().lock);
    for (auto& [id, instance] : instances().byId)
        for (auto& c : instance->conversations)
            if (reinterpret_cast<HCONV>(c.get()) == handle)
                return c;
    return nullptr;
}

HCONV handleOf(const Conversation& c)
{
    return reinterpret_cast<HCONV>(const_cast<Conversation*>(&c));
}

HDDEDATA call(Instance& instance, UINT type, UINT format, HCONV conversation, HSZ hsz1,
              HSZ hsz2, HDDEDATA data, DdeCallbackUlong data1 = 0, DdeCallbackUlong data2 = 0)
{
    // DdeUninitialize clears the callback. The null returned then reads as a refusal for
    // XTYP_CONNECT and as no data for XTYP_ADVREQ.
    if (!instance.callback)
        return nullptr;
    return instance.callback(type, format, conversation, hsz1, hsz2, data, data1, data2);
}

// ---- frames ----

WireWriter startFrame(FrameKind kind)
{
    WireWriter out;
    // Holds the place of the length, which sendFrame writes once the size is known.
    out.put(std::uint32_t{0});
    out.put(static_cast<std::uint8_t>(kind));
    return out;
}

void endConversation(const ConversationPtr& c, bool tell);
void readConversation(const ConversationPtr& c);

// While a send waits for its peer to read, the instance reads what its own conversations
// bring (its peer may be sending too, or be this very instance); the frames are handled once
// the instance's wake-up descriptor is served.
void readWhileSending(Instance& instance)
{
    // Works on a copy, since reading may end a conversation and thereby change the instance's
    // list.
    std::vector<ConversationPtr> open;
    {
        std::lock_guard guard(instances().lock);
        open = instance.conversations;
    }
    std::vector<pollfd> polled;
    for (auto& c : open)
        polled.push_back({c->fd, POLLIN, 0});
    // A timeout of zero only looks at what is ready now; the waiting is done by sendFrame.
    if (::poll(polled.data(), polled.size(), 0) <= 0)
        return;
    bool queued = false;
    // The descriptor is checked again for each entry, because a disconnect callback run for an
    // earlier one may have ended this one.
    for (std::size_t i = 0; i < open.size(); ++i)
        if (polled[i].revents && open[i]->fd >= 0) {
            readConversation(open[i]);
            queued = queued || !open[i]->frames.empty() || open[i]->peerEnded;
        }
    if (queued) {
        // The bytes are already off the sockets, so those descriptors will not signal them again.
        // Making wakeFd readable gets serveWake to handle the queued frames later.
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(instance.wakeFd, &one, sizeof one);
    }
}

// Sends a whole frame; a peer that died or reads nothing for long ends the conversation.
bool sendFrame(const ConversationPtr& c, WireWriter& frame)
{
    if (c->fd < 0)
        return false;
    // The length does not count its own four bytes: an Ack is 4 + 1 + 4 + 4 = 13 bytes long and
    // carries the length 9.
    frame.patch(0, static_cast<std::uint32_t>(frame.size() - 4));
    const char* at = frame.bytes().data();
    std::size_t left = frame.size();
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here; without it SIGPIPE could
        // kill the process.
        ssize_t sent = ::send(c->fd, at, left, MSG_NOSIGNAL);
        if (sent > 0) {
            at += sent;
            left -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendWaitMs);
            bool writable = false;
            while (!writable && c->fd >= 0 && std::chrono::steady_clock::now() < deadline) {
                // Two peers that both send into full buffers would wait for each other if neither
                // read. The short 10 ms poll below keeps the reading going, and the descriptor is
                // tested again because the reading may have ended this conversation.
                readWhileSending(*c->instance);
                pollfd p{c->fd, POLLOUT, 0};
                if (c->fd >= 0 && ::poll(&p, 1, 10) > 0)
                    writable = !(p.revents & (POLLERR | POLLHUP));
            }
            if (writable)
                continue;
        }
        // Part of the frame may be out already, and the peer could not find the start of the next
        // one, so the stream cannot be used further.
        endConversation(c, true);
        return false;
    }
    return true;
}

// A callback may have ended the conversation before its answer is due; sendFrame then returns
// without sending.
void sendAck(const ConversationPtr& c, std::uint32_t id, std::uint32_t status)
{
    WireWriter frame = startFrame(FrameKind::Ack);
    frame.put(id);
    frame.put(status);
    sendFrame(c, frame);
}

void handleFrame(const ConversationPtr& c, const std::vector<char>& frame);

// Handles queued frames in the order they came. A nested call, from a callback that waits for
// something else, returns at once and leaves its frames to the outer loop.
void dispatch(const ConversationPtr& c)
{
    if (c->dispatching)
        return;
    c->dispatching = true;
    while (!c->frames.empty() && c->fd >= 0) {
        // Taken off the queue before handling, because the handler may add frames or, by ending
        // the conversation, clear the queue.
        std::vector<char> frame = std::move(c->frames.front());
        c->frames.pop_front();
        handleFrame(c, frame);
    }
    c->dispatching = false;
    // Tested after the loop, so the last frames a peer sent before closing still reach the
    // callback.
    if (c->peerEnded)
        endConversation(c, true);
}

// Reads what arrived and splits it into frames. Answers to a waited transaction are taken at
// once (the waiting thread may be inside a callback of this very conversation); the others wait
// for dispatch().
void readConversation(const ConversationPtr& c)
{
    char buffer[65536];
    for (;;) {
        // Reads until the socket is empty. A result of 0 means the peer closed its end and falls
        // through to the ending below.
        ssize_t got = ::recv(c->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            c->input.insert(c->input.end(), buffer, buffer + got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The peer ended or failed: what it sent before is still handled (dispatch), then the
        // conversation ends. Its descriptor, readable for good now, is no longer watched.
        c->peerEnded = true;
        unwatchDescriptor(c->fd);
        break;
    }
    // Takes whole frames and leaves the rest: with 16 bytes holding a 13-byte Ack and 3 bytes of
    // the next frame, the loop stops at 13 and the 3 bytes stay for the next read.
    std::size_t at = 0;
    while (c->input.size() - at >= 4) {
        std::uint32_t length = 0;
        std::memcpy(&length, c->input.data() + at, 4);
        // A length of zero would leave no kind byte, which the code below and handleFrame read
        // without a further check.
        if (length == 0 || length > kMaxFrame) {
            endConversation(c, true);  // no peer of ours sends that
            return;
        }
        if (c->input.size() - at - 4 < length)
            break;
        std::vector<char> frame(c->input.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                c->input.begin() + static_cast<std::ptrdiff_t>(at + 4 + length));
        at += 4 + length;
        // Nine bytes are the kind, the id and the status word. An Ack for any other id goes into
        // the queue and reaches serveAck.
        if (static_cast<FrameKind>(frame[0]) == FrameKind::Ack && frame.size() >= 9) {
            std::uint32_t id = 0;
            std::memcpy(&id, frame.data() + 1, 4);
            if (c->waitingId != 0 && id == c->waitingId) {
                std::memcpy(&c->answer, frame.data() + 5, 4);
                c->answered = true;
                continue;
            }
        }
        c->frames.push_back(std::move(frame));
    }
    c->input.erase(c->input.begin(), c->input.begin() + static_cast<std::ptrdiff_t>(at));
}

// The descriptor may be gone already when an earlier entry of the same poll round ended this
// conversation.
void serveConversation(const ConversationPtr& c)
{
    if (c->fd < 0)
        return;
    readConversation(c);
    dispatch(c);
}

// Handles the frames read while the instance was sending.
void serveWake(Instance& instance)
{
    std::uint64_t count = 0;
    // Reading sets the counter back to zero. It comes before the handling, so a wake-up written
    // during a callback makes the descriptor readable again.
    [[maybe_unused]] auto got = ::read(instance.wakeFd, &count, sizeof count);
    std::vector<ConversationPtr> open;
    {
        std::lock_guard guard(instances().lock);
        open = instance.conversations;
    }
    for (auto& c : open)
        if (!c->frames.empty() || c->peerEnded)
            dispatch(c);
}

void watchConversation(const ConversationPtr& c)
{
    // The watch holds a weak pointer, so it does not keep an ended conversation alive.
    std::weak_ptr<Conversation> weak = c;
    watchDescriptor(
        c->fd,
        [weak] {
            if (auto c = weak.lock())
                serveConversation(c);
        },
        DescriptorTraffic::Conversation);
}

// May be called repeatedly; only the first call acts. Pass a pointer of your own and not the
// element of the instance's list, which is erased here. With tell false the callback hears
// nothing, as when the application itself asked for the end.
void endConversation(const ConversationPtr& c, bool tell)
{
    if (c->fd < 0)
        return;
    // The watch goes before the close, because the system may give the same descriptor number to
    // something new right after it.
    unwatchDescriptor(c->fd);
    ::close(c->fd);
    // Cleared before the callback below, so that an end requested from inside it returns at once.
    c->fd = -1;
    c->frames.clear();
    Instance* instance = c->instance;
    {
        std::lock_guard guard(instances().lock);
        std::erase(instance->conversations, c);
    }
    if (tell && c->accepted && !(instance->flags & CBF_SKIP_DISCONNECTS))
        call(*instance, XTYP_DISCONNECT, 0, handleOf(*c), nullptr, nullptr, nullptr, 0, 0);
}

// An accepted connection does not record which listener it came through, so the service named in
// the Hello is checked against all of the instance's names.
bool hasListener(const Instance& instance, const std::string& service)
{
    return std::any_of(instance.listeners.begin(), instance.listeners.end(),
                       [&](const Listener& l) { return lowered(l.name) == lowered(service); });
}

void serveHello(const ConversationPtr& c, WireReader& in)
{
    Instance& instance = *c->instance;
    std::string service;
    std::string topic;
    // The strings are read in the order connectTo wrote them. A second Hello finds welcomed
    // already set, is refused and so ends the conversation.
    bool ok = in.text(service, kMaxName) && in.text(topic, kMaxName) && !c->welcomed &&
              hasListener(instance, service) && !(instance.flags & CBF_FAIL_CONNECTIONS);
    c->welcomed = true;
    if (ok) {
        c->service = service;
        c->topic = topic;
        HeldAtom hszTopic(topic);
        HeldAtom hszService(service);
        // Any non-null result accepts. The callback gets no conversation handle yet;
        // XTYP_CONNECT_CONFIRM brings it.
        ok = call(instance, XTYP_CONNECT, 0, nullptr, hszTopic.get(), hszService.get(), nullptr,
                  0, 0) != nullptr;
    }
    WireWriter frame = startFrame(FrameKind::Welcome);
    frame.put(static_cast<std::uint8_t>(ok));
    if (!sendFrame(c, frame))
        return;
    if (!ok) {
        endConversation(c, false);
        return;
    }
    // Set after the Welcome has gone out, so a failed send does not report the end of a
    // conversation that the application never got.
    c->accepted = true;
    if (!(instance.flags & CBF_SKIP_CONNECT_CONFIRMS)) {
        HeldAtom hszTopic(topic);
        HeldAtom hszService(service);
        call(instance, XTYP_CONNECT_CONFIRM, 0, handleOf(*c), hszTopic.get(), hszService.get(),
             nullptr);
    }
}

void serveExecute(const ConversationPtr& c, WireReader& in)
{
    std::uint32_t id = 0;
    std::uint32_t format = 0;
    if (!in.get(id) || !in.get(format))
        return endConversation(c, true);
    // The data has no length of its own: it is whatever remains of the frame.
    std::vector<BYTE> bytes(in.remaining());
    in.raw(bytes.data(), bytes.size());
    std::uint32_t status = 0;
    Instance& instance = *c->instance;
    if (!(instance.flags & CBF_FAIL_EXECUTES)) {
        LentBlock data(std::move(bytes), std::string(), format);
        HeldAtom hszTopic(c->topic);
        auto result = reinterpret_cast<std::uintptr_t>(
            call(instance, XTYP_EXECUTE, format, handleOf(*c), hszTopic.get(), nullptr, data.get()));
        // Only the two flags of the callback's result reach the client. A callback that returns 1
        // instead of DDE_FACK sends status 0, which the client sees as DMLERR_NOTPROCESSED.
        status = static_cast<std::uint32_t>(result) & (DDE_FACK | DDE_FBUSY);
    }
    sendAck(c, id, status);
}

void serveAdvise(const ConversationPtr& c, WireReader& in, bool start)
{
    std::uint32_t id = 0;
    std::uint32_t format = 0;
    std::uint8_t noData = 0;
    std::string item;
    // Only AdviseStart carries the no-data byte, so it must be read only then; otherwise the item
    // would be read from the wrong place.
    if (!in.get(id) || !in.get(format) || (start && !in.get(noData)) || !in.text(item, kMaxName))
        return endConversation(c, true);
    Instance& instance = *c->instance;
    auto same = [&](const AdviseLink& l) {
        return l.format == format && lowered(l.item) == lowered(item);
    };
    HeldAtom hszTopic(c->topic);
    HeldAtom hszItem(item);
    std::uint32_t status = DDE_FACK;
    if (start) {
        bool ok = !(instance.flags & CBF_FAIL_ADVISES) &&
                  call(instance, XTYP_ADVSTART, format, handleOf(*c), hszTopic.get(),
                       hszItem.get(), nullptr) != nullptr;
        // The callback may have ended the conversation. Replacing a link with the same item and
        // format keeps a repeated start from sending each change twice, and takes over the new
        // no-data flag.
        if (ok && c->fd >= 0) {
            std::erase_if(c->links, same);
            c->links.push_back({item, format, noData != 0});
        }
        status = ok ? DDE_FACK : 0;
    } else {
        // Removed before the callback, so a DdePostAdvise made from inside it no longer serves
        // this link. The stop is acknowledged whether or not there was one.
        std::erase_if(c->links, same);
        call(instance, XTYP_ADVSTOP, format, handleOf(*c), hszTopic.get(), hszItem.get(), nullptr);
    }
    sendAck(c, id, status);
}

// Gets the answers that readConversation did not take for a waiting transaction, and reports them
// as XTYP_XACT_COMPLETE with the id that DdeClientTransaction returned.
void serveAck(const ConversationPtr& c, WireReader& in)
{
    std::uint32_t id = 0;
    std::uint32_t status = 0;
    if (!in.get(id) || !in.get(status))
        return endConversation(c, true);
    auto it = c->async.find(id);
    if (it == c->async.end())
        return;  // a late answer to a transaction that timed out or was abandoned
    Conversation::Pending pending = std::move(it->second);
    // Taken out before the callback, which may start or abandon transactions and so change the
    // map.
    c->async.erase(it);
    HeldAtom hszTopic(c->topic);
    HeldAtom hszItem(pending.item);
    auto acknowledged = reinterpret_cast<HDDEDATA>(std::uintptr_t{(status & DDE_FACK) ? 1u : 0u});
    call(*c->instance, XTYP_XACT_COMPLETE, pending.format, handleOf(*c), hszTopic.get(),
         hszItem.get(), acknowledged, id, status);
}

// Nothing is sent back for advise data, and the callback's result is not used. A notice without
// data passes a null handle, while data of zero length passes a handle to an empty block.
void serveAdviseData(const ConversationPtr& c, WireReader& in)
{
    std::uint32_t format = 0;
    std::uint8_t hasData = 0;
    std::string item;
    if (!in.get(format) || !in.get(hasData) || !in.text(item, kMaxName))
        return endConversation(c, true);
    std::vector<BYTE> bytes(in.remaining());
    in.raw(bytes.data(), bytes.size());
    HeldAtom hszTopic(c->topic);
    HeldAtom hszItem(item);
    if (hasData) {
        LentBlock data(std::move(bytes), item, format);
        call(*c->instance, XTYP_ADVDATA, format, handleOf(*c), hszTopic.get(), hszItem.get(),
             data.get());
    } else {
        call(*c->instance, XTYP_ADVDATA, format, handleOf(*c), hszTopic.get(), hszItem.get(),
             nullptr);
    }
}

// The frame has at least its kind byte, as readConversation ensures. Each side takes only the
// kinds meant for it; any other ends the conversation.
void handleFrame(const ConversationPtr& c, const std::vector<char>& frame)
{
    WireReader in(frame.data() + 1, frame.size() - 1);
    auto kind = static_cast<FrameKind>(frame[0]);
    if (c->server) {
        if (kind == FrameKind::Hello)
            return serveHello(c, in);
        if (!c->accepted)
            return endConversation(c, false);
        switch (kind) {
        case FrameKind::Execute: return serveExecute(c, in);
        case FrameKind::AdviseStart: return serveAdvise(c, in, true);
        case FrameKind::AdviseStop: return serveAdvise(c, in, false);
        default: return endConversation(c, true);
        }
    }
    switch (kind) {
    case FrameKind::Welcome: {
        std::uint8_t ok = 0;
        in.get(ok);
        // Set for a refusal too: it ends the wait in connectTo, which then looks at accepted.
        c->welcomed = true;
        c->accepted = ok != 0;
        return;
    }
    case FrameKind::Ack: return serveAck(c, in);
    case FrameKind::AdviseData: return serveAdviseData(c, in);
    default: return endConversation(c, true);
    }
}

// ---- names and connections ----

bool ownedByUs(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    // If the credentials cannot be read, the peer is refused.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && peerAllowed(cred.uid);
}

// Takes all waiting clients in one go, until accept4 finds none and fails. Each conversation stays
// unaccepted until its Hello has been served.
void acceptClients(const std::shared_ptr<Instance>& instance, int listenFd)
{
    for (;;) {
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!ownedByUs(fd)) {
            ::close(fd);
            continue;
        }
        auto c = std::make_shared<Conversation>();
        c->instance = instance.get();
        c->fd = fd;
        c->server = true;
        {
            std::lock_guard guard(instances().lock);
            instance->conversations.push_back(c);
        }
        watchConversation(c);
    }
}

// The part of an entry's file name that stands for the service name.
std::string entryStem(const std::string& service)
{
    std::string stem = "dde-";
    // Everything but letters, digits, '_' and '.' becomes a percent code: "My App" gives
    // "dde-my%20app-". A '/' therefore cannot lead out of the folder, and a '-' becomes %2D, so
    // the dash at the end marks where the name stops.
    for (unsigned char ch : lowered(service)) {
        if (std::isalnum(ch) || ch == '_' || ch == '.') {
            stem += static_cast<char>(ch);
        } else {
            // Room for '%', two digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            stem += hex;
        }
    }
    return stem + "-";
}

// The entries of the servers that registered the name (removing those whose server died).
std::vector<std::string> serverEntries(const std::string& folder, const std::string& service)
{
    std::vector<std::string> found;
    const std::string stem = entryStem(service);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // After the stem come the process id, a dash and a number, as in "dde-prices-4242-1", so a
        // name without a further dash is no entry.
        if (name.compare(0, stem.size(), stem) != 0 ||
            name.find('-', stem.size()) == std::string::npos)
            continue;
        std::string path = folder + "/" + name;
        // Connecting is the test for life, so a running server sees a short connection that closes
        // without a Hello. Only a refused connection or a vanished file leads to removal; other
        // errors leave the entry in place.
        int fd = platform::com::remote::connectSocket(path);
        if (fd < 0) {
            if (errno == ECONNREFUSED || errno == ENOENT)
                ::unlink(path.c_str());
            continue;
        }
        ::close(fd);
        found.push_back(path);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes clients try the servers in a fixed one. It compares
    // text, so process 1000 comes before 999.
    std::sort(found.begin(), found.end());
    return found;
}

bool registerName(const std::shared_ptr<Instance>& instance, const std::string& name)
{
    std::string folder;
    if (FAILED(platform::com::remote::runtimeFolder(folder)))
        return false;
    serverEntries(folder, name);  // clears what dead servers left
    // Together with the process id this makes each path unique, so several instances of a process
    // can register the same name.
    static std::uint32_t sequence = 0;
    std::string path = folder + "/" + entryStem(name) + std::to_string(::getpid()) + "-" +
                       std::to_string(++sequence);
    sockaddr_un address{};
    // The path and its terminating zero must fit into sun_path. Each escaped character takes three
    // bytes there, so a long name with many of them fails sooner.
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str());
    // bind fails on an existing path, hence the removal before it: an earlier process with the
    // same id may have left one. The mode is set before listen, so nobody can connect until it
    // applies.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    instance->listeners.push_back({name, path, fd});
    // The watch holds the instance weakly, and the descriptor by value because the list entry may
    // move or go.
    std::weak_ptr<Instance> weak = instance;
    watchDescriptor(fd, [weak, fd] {
        if (auto i = weak.lock())
            acceptClients(i, fd);
    });
    return true;
}

// Closes the socket and removes its file, so clients no longer find the name. The caller drops the
// entry from the list.
void unregister(const Listener& l)
{
    unwatchDescriptor(l.fd);
    ::close(l.fd);
    ::unlink(l.path.c_str());
}

// Serves the instance's own descriptors until `done` holds or the time is up.
bool serveUntil(const std::shared_ptr<Instance>& instance, const std::function<bool()>& done,
                int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the time, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            return false;
        // Built anew each round, since callbacks may add or end conversations and listeners. Both
        // lists run in parallel; a null owner marks the wake-up descriptor or a listener.
        std::vector<pollfd> polled;
        std::vector<ConversationPtr> owners;
        polled.push_back({instance->wakeFd, POLLIN, 0});
        owners.push_back(nullptr);
        // Listeners are served as well, which lets an instance connect to a service of its own:
        // the accept and the Hello are handled inside the client's wait.
        for (const Listener& l : instance->listeners) {
            polled.push_back({l.fd, POLLIN, 0});
            owners.push_back(nullptr);
        }
        {
            std::lock_guard guard(instances().lock);
            for (auto& c : instance->conversations) {
                polled.push_back({c->fd, POLLIN, 0});
                // The shared pointer keeps the object valid if an earlier entry of this round ends
                // the conversation.
                owners.push_back(c);
            }
        }
        int ready = ::poll(polled.data(), polled.size(), static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            return false;
        // After a timeout or an interrupted poll no entry is looked at, and the loop goes back to
        // test the condition.
        for (std::size_t i = 0; i < polled.size() && ready > 0; ++i) {
            if (!(polled[i].revents & (POLLIN | POLLERR | POLLHUP)))
                continue;
            if (owners[i])
                serveConversation(owners[i]);
            else if (polled[i].fd == instance->wakeFd)
                serveWake(*instance);
            else
                acceptClients(instance, polled[i].fd);
        }
    }
    return true;
}

ConversationPtr connectTo(const std::shared_ptr<Instance>& instance, const std::string& path,
                          const std::string& service, const std::string& topic)
{
    int fd = platform::com::remote::connectSocket(path);
    if (fd < 0)
        return nullptr;
    if (!ownedByUs(fd)) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto c = std::make_shared<Conversation>();
    c->instance = instance.get();
    c->fd = fd;
    c->service = service;
    c->topic = topic;
    {
        std::lock_guard guard(instances().lock);
        instance->conversations.push_back(c);
    }
    WireWriter hello = startFrame(FrameKind::Hello);
    hello.text(service);
    hello.text(topic);
    if (!sendFrame(c, hello))
        return nullptr;
    // The new conversation is not watched yet; serveUntil polls it through the instance's list. A
    // server that closes without a Welcome ends the wait early.
    serveUntil(instance, [&] { return c->welcomed || c->fd < 0; }, kConnectWaitMs);
    if (c->accepted && c->fd >= 0) {
        watchConversation(c);
        // Frames already read raise no new signal on the socket, so any still queued are handled
        // now.
        dispatch(c);
        return c;
    }
    endConversation(c, false);
    return nullptr;
}

UINT ackTimeoutError(UINT type)
{
    // The flags are stripped first, so XTYP_ADVSTART with XTYPF_NODATA still gives the advise
    // error. The default serves XTYP_ADVSTOP, the one other type DdeClientTransaction lets
    // through.
    switch (type & ~(XTYPF_NODATA | XTYPF_ACKREQ)) {
    case XTYP_EXECUTE: return DMLERR_EXECACKTIMEOUT;
    case XTYP_ADVSTART: return DMLERR_ADVACKTIMEOUT;
    default: return DMLERR_UNADVACKTIMEOUT;
    }
}

}  // namespace
}  // namespace platform::dde

using namespace platform::dde;

UINT DdeInitializeA(LPDWORD instance, PFNCALLBACK callback, DWORD flags, DWORD)
{
    if (!instance || !callback)
        return DMLERR_INVALIDPARAMETER;
    // With an existing id only the flags change; the callback given at the first call stays.
    if (*instance != 0) {
        auto existing = findInstance(*instance);
        if (!existing)
            return DMLERR_INVALIDPARAMETER;
        existing->flags = flags;
        return DMLERR_NO_ERROR;
    }
    auto made = std::make_shared<Instance>();
    made->callback = callback;
    made->flags = flags;
    made->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (made->wakeFd < 0)
        return DMLERR_SYS_ERROR;
    std::weak_ptr<Instance> weak = made;
    platform::watchDescriptor(made->wakeFd, [weak] {
        if (auto i = weak.lock())
            serveWake(*i);
    });
    std::lock_guard guard(instances().lock);
    made->id = instances().next++;
    instances().byId[made->id] = made;
    *instance = made->id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD id)
{
    auto instance = findInstance(id);
    if (!instance)
        return FALSE;
    // A copy, because each endConversation removes its entry from the instance's list.
    std::vector<ConversationPtr> open;
    {
        std::lock_guard guard(instances().lock);
        open = instance->conversations;
    }
    for (auto& c : open)
        endConversation(c, false);
    for (const Listener& l : instance->listeners)
        unregister(l);
    instance->listeners.clear();
    // Code further up the stack may still hold the instance, for example when a callback makes
    // this call; from here on it calls nothing.
    instance->callback = nullptr;
    platform::unwatchDescriptor(instance->wakeFd);
    ::close(instance->wakeFd);
    std::lock_guard guard(instances().lock);
    instances().byId.erase(id);
    return TRUE;
}

UINT DdeGetLastError(DWORD id)
{
    auto instance = findInstance(id);
    if (!instance)
        return DMLERR_DLL_NOT_INITIALIZED;
    // Reading the error also resets it, so a second call returns DMLERR_NO_ERROR.
    return std::exchange(instance->lastError, DMLERR_NO_ERROR);
}

namespace {

// Records the error and passes the result through, so a caller can fail in one statement. A null
// instance is allowed and records nothing.
template <class T>
T failWith(const std::shared_ptr<Instance>& instance, UINT error, T result)
{
    if (instance)
        instance->lastError = error;
    return result;
}

}  // namespace

// The caller owns one reference and gives it back with DdeFreeStringHandle. Text above 255 bytes
// is refused here, because the receiving side would not read it.
HSZ DdeCreateStringHandleA(DWORD id, LPCSTR text, int)
{
    auto instance = findInstance(id);
    if (!instance)
        return nullptr;
    if (!text || std::strlen(text) > kMaxName)
        return failWith<HSZ>(instance, DMLERR_INVALIDPARAMETER, nullptr);
    return addAtom(text);
}

BOOL DdeFreeStringHandle(DWORD, HSZ hsz) { return hsz && releaseAtom(hsz); }

BOOL DdeKeepStringHandle(DWORD, HSZ hsz) { return hsz && keepAtom(hsz); }

DWORD DdeQueryStringA(DWORD, HSZ hsz, LPSTR text, DWORD count, int)
{
    std::string name;
    if (!atomName(hsz, name))
        return 0;
    if (text && count > 0) {
        std::size_t copied = std::min<std::size_t>(name.size(), count - 1);
        std::memcpy(text, name.data(), copied);
        text[copied] = '\0';
    }
    // The full length, even when the copy was cut: "prices" with a count of 4 stores "pri" and a
    // zero, and returns 6. A null buffer just asks for the length.
    return static_cast<DWORD>(name.size());
}

// Equal handles are enough for equal names, as addAtom gives one handle per name regardless of
// case. The order is that of the handle values and not alphabetical.
int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2)
{
    if (hsz1 == hsz2)
        return 0;
    return reinterpret_cast<std::uintptr_t>(hsz1) < reinterpret_cast<std::uintptr_t>(hsz2) ? -1
                                                                                          : 1;
}

HDDEDATA DdeNameService(DWORD id, HSZ service, HSZ, UINT command)
{
    auto instance = findInstance(id);
    if (!instance)
        return nullptr;
    // A non-null mark for success and not a data block.
    auto done = reinterpret_cast<HDDEDATA>(std::uintptr_t{1});
    if (instance->flags & APPCMD_CLIENTONLY)
        return failWith<HDDEDATA>(instance, DMLERR_DLL_USAGE, nullptr);
    std::string name;
    if (service && !atomName(service, name))
        return failWith<HDDEDATA>(instance, DMLERR_INVALIDPARAMETER, nullptr);
    if (command & DNS_REGISTER) {
        if (!service || !registerName(instance, name))
            return failWith<HDDEDATA>(instance, DMLERR_SYS_ERROR, nullptr);
        return done;
    }
    if (command & DNS_UNREGISTER) {
        // The predicate also closes each matching listener before its entry is erased. A null
        // service matches all names, and conversations already open go on.
        std::erase_if(instance->listeners, [&](const Listener& l) {
            bool match = !service || lowered(l.name) == lowered(name);
            if (match)
                unregister(l);
            return match;
        });
        return done;
    }
    // The filter commands succeed without changing anything; serveHello checks the service name in
    // either case.
    return (command & (DNS_FILTERON | DNS_FILTEROFF))
               ? done
               : failWith<HDDEDATA>(instance, DMLERR_INVALIDPARAMETER, nullptr);
}

HCONV DdeConnect(DWORD id, HSZ service, HSZ topic, CONVCONTEXT*)
{
    auto instance = findInstance(id);
    if (!instance)
        return nullptr;
    std::string serviceName;
    std::string topicName;
    std::string folder;
    // Both handles must name something: a null service or topic fails here and does not act as a
    // wildcard.
    if (!atomName(service, serviceName) || !atomName(topic, topicName))
        return failWith<HCONV>(instance, DMLERR_INVALIDPARAMETER, nullptr);
    if (SUCCEEDED(platform::com::remote::runtimeFolder(folder)))
        for (const std::string& path : serverEntries(folder, serviceName))
            if (ConversationPtr c = connectTo(instance, path, serviceName, topicName))
                return handleOf(*c);
    return failWith<HCONV>(instance, DMLERR_NO_CONV_ESTABLISHED, nullptr);
}

BOOL DdeDisconnect(HCONV conversation)
{
    ConversationPtr c = findConversation(conversation);
    if (!c)
        return FALSE;
    // The application asked for this, so its own callback is not told; the peer learns of it when
    // its read reaches the end of the stream.
    endConversation(c, false);
    return TRUE;
}

HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV conversation, HSZ item, UINT format,
                              UINT type, DWORD timeout, LPDWORD result)
{
    // A data handle given instead of bytes belongs to the call.
    std::vector<BYTE> bytes;
    // This size means that data is a handle. It is used up before the checks below, so a block
    // that is not application-owned is gone even if the transaction then fails.
    if (size == 0xFFFFFFFF) {
        auto handle = reinterpret_cast<HDDEDATA>(data);
        if (DataBlock* block = findBlock(handle)) {
            bytes = std::move(block->bytes);
            if (!block->appOwned)
                freeBlock(handle);
        }
    } else if (data && size <= kMaxTransactionData) {
        bytes.assign(data, data + size);
    }
    ConversationPtr c = findConversation(conversation);
    if (!c || c->server || c->fd < 0)
        return nullptr;
    auto instance = findInstance(c->instance->id);
    if (size != 0xFFFFFFFF && size > kMaxTransactionData)
        return failWith<HDDEDATA>(instance, DMLERR_INVALIDPARAMETER, nullptr);
    std::string itemName;
    if (item)
        atomName(item, itemName);
    UINT base = type & ~(XTYPF_NODATA | XTYPF_ACKREQ);
    WireWriter frame;
    // Ids are unique within one conversation, not across the instance.
    std::uint32_t id = c->nextId++;
    switch (base) {
    case XTYP_EXECUTE:
        frame = startFrame(FrameKind::Execute);
        frame.put(id);
        frame.put(static_cast<std::uint32_t>(format));
        // The data comes last and without a length, because serveExecute takes the rest of the
        // frame.
        frame.raw(bytes.data(), bytes.size());
        break;
    case XTYP_ADVSTART:
    case XTYP_ADVSTOP:
        if (itemName.empty())
            return failWith<HDDEDATA>(instance, DMLERR_INVALIDPARAMETER, nullptr);
        frame = startFrame(base == XTYP_ADVSTART ? FrameKind::AdviseStart : FrameKind::AdviseStop);
        frame.put(id);
        frame.put(static_cast<std::uint32_t>(format));
        if (base == XTYP_ADVSTART)
            frame.put(static_cast<std::uint8_t>((type & XTYPF_NODATA) != 0));
        frame.text(itemName);
        break;
    default: return failWith<HDDEDATA>(instance, DMLERR_INVALIDPARAMETER, nullptr);
    }
    auto sent = reinterpret_cast<HDDEDATA>(std::uintptr_t{1});
    if (timeout == TIMEOUT_ASYNC) {
        // Recorded before the send, so the Ack finds its entry whenever it is handled.
        c->async[id] = {base, format, itemName};
        if (!sendFrame(c, frame))
            return failWith<HDDEDATA>(instance, DMLERR_SERVER_DIED, nullptr);
        if (result)
            *result = id;
        return sent;
    }
    // One synchronous transaction at a time per conversation: a callback that runs during the wait
    // may not start a second one, as there is room for just one answer.
    if (c->waitingId != 0)
        return failWith<HDDEDATA>(instance, DMLERR_REENTRANCY, nullptr);
    c->waitingId = id;
    c->answered = false;
    // peerEnded has to be tested too: inside a callback of this same conversation dispatch is
    // already running and cannot end it, so the descriptor would stay open until the timeout.
    bool answered = sendFrame(c, frame) &&
                    serveUntil(instance,
                               [&] { return c->answered || c->fd < 0 || c->peerEnded; },
                               static_cast<int>(std::min<DWORD>(timeout, 0x7FFFFFFF)));
    c->waitingId = 0;
    // An answer that arrived counts even if the server ended right after it; the cause is looked
    // for only without one.
    if (!c->answered) {
        UINT error = c->fd < 0 || c->peerEnded ? DMLERR_SERVER_DIED
                     : answered                ? DMLERR_SYS_ERROR
                                               : ackTimeoutError(type);
        return failWith<HDDEDATA>(instance, error, nullptr);
    }
    // The caller gets the raw status word for a refusal as well. DDE_FBUSY alone gives DMLERR_BUSY
    // below, and 0 gives DMLERR_NOTPROCESSED.
    if (result)
        *result = c->answer;
    if (c->answer & DDE_FACK)
        return sent;
    return failWith<HDDEDATA>(instance, (c->answer & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED,
                              nullptr);
}

BOOL DdeAbandonTransaction(DWORD id, HCONV conversation, DWORD transaction)
{
    auto instance = findInstance(id);
    if (!instance)
        return FALSE;
    // Only the client's record is dropped: the server is not told and may still carry out the
    // transaction, whose late Ack serveAck then ignores. A null conversation means all of the
    // instance's, and transaction 0 means all of theirs.
    std::lock_guard guard(instances().lock);
    for (auto& c : instance->conversations)
        if (!conversation || handleOf(*c) == conversation) {
            if (transaction == 0)
                c->async.clear();
            else
                c->async.erase(transaction);
        }
    return TRUE;
}

BOOL DdePostAdvise(DWORD id, HSZ topic, HSZ item)
{
    auto instance = findInstance(id);
    if (!instance)
        return FALSE;
    std::string topicName;
    std::string itemName;
    if ((topic && !atomName(topic, topicName)) || (item && !atomName(item, itemName)))
        return failWith<BOOL>(instance, DMLERR_INVALIDPARAMETER, FALSE);
    // Copies of what to send, since the callbacks below may change links and end conversations
    // while the loop runs.
    struct Due {
        ConversationPtr conversation;
        AdviseLink link;
    };
    std::vector<Due> due;
    {
        std::lock_guard guard(instances().lock);
        for (auto& c : instance->conversations) {
            // A null topic matches every conversation, and a null item below every link.
            if (!c->server || !c->accepted || (topic && lowered(c->topic) != lowered(topicName)))
                continue;
            for (const AdviseLink& l : c->links)
                if (!item || lowered(l.item) == lowered(itemName))
                    due.push_back({c, l});
        }
    }
    for (std::size_t i = 0; i < due.size(); ++i) {
        const ConversationPtr& c = due[i].conversation;
        const AdviseLink& link = due[i].link;
        // An earlier callback or a failed send in this loop may have ended this conversation.
        if (c->fd < 0)
            continue;
        WireWriter frame = startFrame(FrameKind::AdviseData);
        frame.put(static_cast<std::uint32_t>(link.format));
        if (link.noData) {
            frame.put(std::uint8_t{0});
            frame.text(link.item);
        } else {
            HeldAtom hszTopic(c->topic);
            HeldAtom hszItem(link.item);
            // The last argument is the number of links still to come: with three due, the calls
            // get 2, 1 and 0, and links without data count too.
            HDDEDATA answer = call(*instance, XTYP_ADVREQ, link.format, handleOf(*c),
                                   hszTopic.get(), hszItem.get(), nullptr, due.size() - i - 1);
            DataBlock* block = findBlock(answer);
            if (!block || block->bytes.size() > kMaxTransactionData) {
                if (block && !block->appOwned)
                    freeBlock(answer);
                continue;  // no data for this link
            }
            frame.put(std::uint8_t{1});
            frame.text(link.item);
            frame.raw(block->bytes.data(), block->bytes.size());
            // An application-owned block is kept, so the callback can return the same handle for
            // several links.
            if (!block->appOwned)
                freeBlock(answer);
        }
        sendFrame(c, frame);
    }
    return TRUE;
}

HDDEDATA DdeCreateDataHandle(DWORD id, LPBYTE source, DWORD size, DWORD offset, HSZ item,
                             UINT format, UINT flags)
{
    auto instance = findInstance(id);
    if (!instance)
        return nullptr;
    // Added in 64 bits: as DWORDs, 0xFFFFFFFF + 1 would wrap to 0 and pass the test.
    if (std::uint64_t{size} + offset > kMaxTransactionData)
        return failWith<HDDEDATA>(instance, DMLERR_MEMORY_ERROR, nullptr);
    // The vector starts zeroed. A size of 4 at offset 2 makes 6 bytes, the first two of them zero;
    // with a null source all stay zero.
    std::vector<BYTE> bytes(std::size_t{size} + offset);
    if (source)
        std::memcpy(bytes.data() + offset, source, size);
    std::string itemName;
    if (item)
        atomName(item, itemName);
    return newBlock(std::move(bytes), itemName, format, (flags & HDATA_APPOWNED) != 0);
}

HDDEDATA DdeAddData(HDDEDATA data, LPBYTE source, DWORD size, DWORD offset)
{
    DataBlock* block = findBlock(data);
    if (!block || std::uint64_t{size} + offset > kMaxTransactionData)
        return nullptr;
    // The block grows when needed and does not shrink. Growing may move the bytes, so a pointer
    // from DdeAccessData must be fetched again afterwards.
    if (block->bytes.size() < std::size_t{size} + offset)
        block->bytes.resize(std::size_t{size} + offset);
    if (source)
        std::memcpy(block->bytes.data() + offset, source, size);
    return data;
}

DWORD DdeGetData(HDDEDATA data, LPBYTE target, DWORD count, DWORD offset)
{
    DataBlock* block = findBlock(data);
    if (!block || offset > block->bytes.size())
        return 0;
    // Without a target the answer is the whole size, whatever the offset.
    if (!target)
        return static_cast<DWORD>(block->bytes.size());
    // Stops at the end of the block: with 10 bytes, offset 8 and a count of 5, two bytes are
    // copied. The check above keeps the subtraction from wrapping.
    std::size_t copied = std::min<std::size_t>(count, block->bytes.size() - offset);
    std::memcpy(target, block->bytes.data() + offset, copied);
    return static_cast<DWORD>(copied);
}

LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size)
{
    DataBlock* block = findBlock(data);
    if (!block)
        return nullptr;
    if (size)
        *size = static_cast<DWORD>(block->bytes.size());
    // Points into the block itself and not to a copy, so it is valid until the handle is freed or
    // DdeAddData makes the block larger.
    return block->bytes.data();
}

// DdeAccessData locks nothing, so there is nothing to undo; the result only tells whether the
// handle is live.
BOOL DdeUnaccessData(HDDEDATA data) { return findBlock(data) != nullptr; }

BOOL DdeFreeDataHandle(HDDEDATA data) { return freeBlock(data); }
