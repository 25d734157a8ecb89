#pragma once
// The HTTP server's listening socket: it accepts connections, hands every connection the request
// callback and the installation's web files, and ends connections that stay silent: a client
// that sends or takes nothing for kIdleTimeout, one whose request head is not complete
// kHeadTimeout after it connected (however often it sends a byte), and a client being drained
// after its answer kDrainTimeout after the answer.
//
// Places are shared out by client address (choosePlace). One address holds at most
// kMaxPerAddress connections; addresses that hold kFewPerAddress or more share all but a quarter
// of the limit, the rest kept for addresses that hold few however fast the others come back. A
// new connection past its share takes the place of the one that has waited longest for its
// client (for its request head, or to take more of its answer), once that has waited
// kHeadStartBeforeMakingRoom: one of its own address at that address's limit, one of an address
// that holds many for such an address, any for an address that holds few. A client that sends
// its whole request at once and reads its answer is served long before that. The connection
// giving up its place is answered 503 while it waits for its head, and closed when it stalled in
// its answer. With none to give up its place the new connection is answered 503; past twice the
// limit of open connections it is closed unanswered.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/framework/AsyncSocket.h"
#include "platform/gui/Messages.h"
#include "shopserver/http/HTTPProtocol.h"

namespace kez {

class HTTPRequestSocket;
class WebFiles;

class HTTPListenSocket : public CAsyncSocket {
public:
    static constexpr int kMaxConnections = 128;
    static constexpr int kMaxPerAddress = 32;
    // An address holding this many connections or more no longer takes the places kept for
    // addresses that hold few (a quarter of the limit).
    static constexpr int kFewPerAddress = 4;
    static constexpr int kKeptForFewShare = 4;
    static constexpr std::uint64_t kIdleTimeout = 30'000;
    static constexpr std::uint64_t kHeadTimeout = 10'000;
    // How long a connection must have waited for its client to give up its place.
    static constexpr std::uint64_t kHeadStartBeforeMakingRoom = 1'000;
    static constexpr std::uint64_t kDrainTimeout = 2'000;
    static constexpr unsigned kSweepInterval = 1'000;
    // Connection attempts the system queues until they are accepted.
    static constexpr int kListenBacklog = 128;

    explicit HTTPListenSocket(RequestCallback callback, int maxConnections = kMaxConnections);
    // Closes the open connections and the socket.
    ~HTTPListenSocket() override;

    // A stream socket on the port (0: one the system chooses) on all local addresses, listening;
    // the web files are those of the installation at this moment.
    bool listenOn(int port);
    // The port listened on (80 before listenOn).
    int port() const { return port_; }
    // Connections being answered, and all connections (refused ones included).
    int servingConnections() const { return serving_; }
    int openConnections() const { return static_cast<int>(connections_.size()); }

    // A serving connection as the sharing of places sees it: its client's address, and since
    // when (clock milliseconds) it has been waiting for its client; nullopt while it is answered
    // or drained.
    struct Place {
        std::uint32_t address = 0;
        std::optional<std::uint64_t> waitingSince;
    };
    struct Choice {
        enum Kind { Serve, Refuse, TakePlace } kind = Refuse;
        std::size_t place = 0;  // TakePlace: the index of the place given up
    };
    // What a new connection from `address` gets, the serving connections being `places`.
    static Choice choosePlace(const std::vector<Place>& places, std::uint32_t address,
                              std::uint64_t now, int maxConnections);

protected:
    void OnAccept(int errorCode) override;
    void OnClose(int errorCode) override {}

private:
    friend class HTTPRequestSocket;
    void opened(HTTPRequestSocket* connection, bool serving);
    // Makes room for a connection from the address: true when it may be served.
    bool makeRoom(std::uint32_t address);
    void closed(HTTPRequestSocket* connection, bool serving);
    void endIdleConnections();
    static void onSweepTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

    RequestCallback callback_;
    int maxConnections_;
    int port_ = 80;
    std::shared_ptr<const WebFiles> files_;
    std::unordered_set<HTTPRequestSocket*> connections_;
    int serving_ = 0;
    UINT_PTR sweepTimer_ = 0;
};

}  // namespace kez
