#pragma once
// The HTTP server's listening socket: it accepts connections while fewer than its limit are open,
// hands every connection the request callback and the installation's web files, and ends
// connections that stay silent: a client that sends or takes nothing for kIdleTimeout, one whose
// request head is not complete kHeadTimeout after it connected (however often it sends a byte),
// and a client being drained after its answer kDrainTimeout after the answer. When the limit is
// reached, or one client address has kMaxPerAddress connections, the connection that has waited
// longest for its request head is answered 503 and closed to make room, once it has waited
// kHeadStartBeforeMakingRoom: a client that sends its whole request at once is answered long
// before that, so clients trickling their heads from any number of addresses cannot keep it
// out. With none to close the new connection is answered 503.

#include <cstdint>
#include <memory>
#include <unordered_set>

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
    static constexpr std::uint64_t kIdleTimeout = 30'000;
    static constexpr std::uint64_t kHeadTimeout = 10'000;
    // How long a connection must have waited for its head to give up its place.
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

protected:
    void OnAccept(int errorCode) override;
    void OnClose(int errorCode) override {}

private:
    friend class HTTPRequestSocket;
    void opened(HTTPRequestSocket* connection, bool serving);
    // Makes room for a connection from the address: true when it may be served.
    bool makeRoom(std::uint32_t address);
    // The connection waiting longest for its request head, among all or one address's.
    HTTPRequestSocket* oldestWaiting(const std::uint32_t* address) const;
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
