#pragma once
// One accepted connection of the HTTP server. It reads one request in pieces of at most 8192
// bytes, sends the response (continuing on write notifications when the socket takes only part
// of it), then shuts down and closes, deleting itself. A client that may still be sending is
// drained first, so that closing does not reset the connection under the response. A connection
// that closes, fails, stays silent too long or takes too long over its request head is deleted.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/framework/AsyncSocket.h"
#include "shopserver/http/HTTPProtocol.h"

namespace kez {

class HTTPListenSocket;

class HTTPRequestSocket : public CAsyncSocket {
public:
    static constexpr int kReceiveSize = 8192;

    // Objects are made with new and delete themselves; the listener deletes those still open
    // when it goes.
    HTTPRequestSocket(RequestCallback callback, HTTPListenSocket& listener,
                      std::shared_ptr<const WebFiles> files);
    ~HTTPRequestSocket() override;

    int Send(const void* buffer, int length, int flags = 0) override;

    // The bytes before the first "\n" of the buffer with every "\r" dropped; they and the "\n"
    // leave the buffer. The buffer must hold a "\n".
    static std::string takeLine(std::string& received);

    // Answers 503 at once (a connection past the limit) and closes.
    void refuse();
    // Ends the connection when it has been quiet too long, or its request head is still not
    // complete at its deadline (milliseconds of the clock); true when it was ended (and deleted).
    bool endIfIdle(std::uint64_t now);
    // A serving connection whose request head has not all come yet.
    bool waitingForHead() const { return serving_ && !answering_ && !draining_; }
    // Since when (clock milliseconds) a serving connection has been waiting for its client: for
    // its request head, or to take more of an answer it stopped taking; nullopt while it is
    // answered or drained.
    std::optional<std::uint64_t> waitingSince() const;
    // Gives its place to a new connection: answers 503 and closes.
    void giveUpSlot();

protected:
    void OnReceive(int errorCode) override;
    void OnSend(int errorCode) override;
    void OnAccept(int errorCode) override {}
    void OnConnect(int errorCode) override {}
    void OnClose(int errorCode) override;

private:
    void receive(int errorCode);
    // After the whole response: shut down and close, or drain the client first.
    void finish();
    void sendMore();
    void end() { delete this; }

    friend class HTTPListenSocket;

    std::unique_ptr<HTTPProtocol> protocol_;
    RequestCallback callback_;
    HTTPListenSocket& listener_;
    std::shared_ptr<const WebFiles> files_;
    bool serving_ = true;  // false for a connection that is refused
    bool sending_ = false;  // the answer waits for write notifications
    bool draining_ = false;
    bool answering_ = false;  // the whole request head has come
    std::uint64_t opened_ = 0;
    std::uint64_t lastActivity_ = 0;
    std::uint32_t address_ = 0;  // the client's IPv4 address
};

}  // namespace kez
