#include "shopserver/http/HTTPRequestSocket.h"

#include "platform/os/Clock.h"
#include "shopserver/http/HTTPListenSocket.h"

namespace kez {

HTTPRequestSocket::HTTPRequestSocket(RequestCallback callback, HTTPListenSocket& listener,
                                     std::shared_ptr<const WebFiles> files)
    : callback_(std::move(callback)), listener_(listener), files_(std::move(files)),
      opened_(platform::Clock::ticks()), lastActivity_(opened_)
{
}

HTTPRequestSocket::~HTTPRequestSocket() { listener_.closed(this, serving_); }

int HTTPRequestSocket::Send(const void* buffer, int length, int flags)
{
    return CAsyncSocket::Send(buffer, length, flags);
}

std::string HTTPRequestSocket::takeLine(std::string& received)
{
    size_t end = received.find('\n');
    std::string line;
    line.reserve(end);
    for (size_t i = 0; i < end; ++i)
        if (received[i] != '\r')
            line += received[i];
    received.erase(0, end + 1);
    return line;
}

void HTTPRequestSocket::OnReceive(int errorCode)
{
    try {
        receive(errorCode);
    } catch (...) {
        // Whatever fails on the way to the answer ends this connection, never the server.
        end();
    }
}

void HTTPRequestSocket::receive(int errorCode)
{
    char buffer[kReceiveSize];
    int n = Receive(buffer, sizeof buffer);
    if (n == SOCKET_ERROR && GetLastError() == WSAEWOULDBLOCK)
        return;
    if (n <= 0 || errorCode) {
        // The client has gone, or the connection failed.
        end();
        return;
    }
    // A client being drained has a fixed time to close, however much it still sends.
    if (draining_)
        return;
    lastActivity_ = platform::Clock::ticks();
    if (!protocol_)
        protocol_ = std::make_unique<HTTPProtocol>(callback_, files_);
    // A head too large is answered with its error as a complete request is.
    protocol_->addReceived(std::string_view(buffer, static_cast<size_t>(n)));
    if (protocol_->isComplete()) {
        answering_ = true;
        sendMore();
    }
}

void HTTPRequestSocket::OnSend(int errorCode)
{
    if (errorCode) {
        end();
        return;
    }
    lastActivity_ = platform::Clock::ticks();
    try {
        sendMore();
    } catch (...) {
        end();
    }
}

void HTTPRequestSocket::OnClose(int errorCode)
{
    // A client that only stopped sending still takes the rest of its answer; a send that
    // fails ends the connection.
    if (!errorCode && sending_)
        return;
    end();
}

void HTTPRequestSocket::sendMore()
{
    if (protocol_->sendResponse(*this)) {
        finish();
        return;
    }
    // The rest goes out on write notifications; what the client sends meanwhile waits.
    sending_ = true;
    AsyncSelect(FD_WRITE | FD_CLOSE);
}

std::optional<std::uint64_t> HTTPRequestSocket::waitingSince() const
{
    if (waitingForHead())
        return opened_;
    // Every write notification is progress: the last one is when the client last took some.
    if (serving_ && sending_ && !draining_)
        return lastActivity_;
    return std::nullopt;
}

void HTTPRequestSocket::giveUpSlot()
{
    listener_.closed(this, serving_);
    listener_.opened(this, false);
    refuse();
}

void HTTPRequestSocket::refuse()
{
    answering_ = true;
    protocol_ = std::make_unique<HTTPProtocol>(callback_, files_);
    protocol_->setError(503);
    sendMore();
}

void HTTPRequestSocket::finish()
{
    sending_ = false;
    DWORD unread = 0;
    bool clientMaySend = protocol_->clientMaySend() || !serving_ ||
                         (IOCtl(FIONREAD, &unread) && unread > 0);
    if (!clientMaySend) {
        ShutDown(both);
        end();
        return;
    }
    // Closing with unread bytes would reset the connection and could destroy the answer before
    // the client reads it: the answer is ended with a shutdown and the client's bytes are read
    // and dropped until it closes.
    ShutDown(sends);
    draining_ = true;
    lastActivity_ = platform::Clock::ticks();
    AsyncSelect(FD_READ | FD_CLOSE);
}

bool HTTPRequestSocket::endIfIdle(std::uint64_t now)
{
    std::uint64_t limit = draining_ ? HTTPListenSocket::kDrainTimeout : HTTPListenSocket::kIdleTimeout;
    const bool headLate = !answering_ && now - opened_ >= HTTPListenSocket::kHeadTimeout;
    if (now - lastActivity_ < limit && !headLate)
        return false;
    end();
    return true;
}

}  // namespace kez
