#include "shopserver/http/HTTPListenSocket.h"

#include <map>
#include <netinet/in.h>
#include <vector>

#include "platform/gui/Messages.h"
#include "platform/os/Clock.h"
#include "shopserver/http/HTTPRequestSocket.h"
#include "shopserver/http/WebFiles.h"

namespace kez {

namespace {

// The thread timers of the listeners; a timer procedure learns only its id.
thread_local std::map<UINT_PTR, HTTPListenSocket*> t_sweepTimers;

}  // namespace

HTTPListenSocket::HTTPListenSocket(RequestCallback callback, int maxConnections)
    : callback_(std::move(callback)), maxConnections_(maxConnections)
{
}

HTTPListenSocket::~HTTPListenSocket()
{
    if (sweepTimer_) {
        KillTimer(nullptr, sweepTimer_);
        t_sweepTimers.erase(sweepTimer_);
    }
    std::vector<HTTPRequestSocket*> open(connections_.begin(), connections_.end());
    for (HTTPRequestSocket* connection : open)
        delete connection;
    Close();
}

bool HTTPListenSocket::listenOn(int port)
{
    port_ = port;
    if (!Create(static_cast<UINT>(port), SOCK_STREAM, FD_ACCEPT) || !Listen(kListenBacklog))
        return false;
    std::string address;
    UINT bound = 0;
    if (port == 0 && GetSockName(address, bound))
        port_ = static_cast<int>(bound);
    files_ = WebFiles::ofInstallation();
    if (!sweepTimer_) {
        sweepTimer_ = SetTimer(nullptr, 0, kSweepInterval, onSweepTimer);
        t_sweepTimers[sweepTimer_] = this;
    }
    return true;
}

void HTTPListenSocket::OnAccept(int errorCode)
{
    if (serving_ >= maxConnections_ && openConnections() >= 2 * maxConnections_ &&
        !oldestWaiting(nullptr)) {
        // Past every bound the connection is closed unanswered.
        CAsyncSocket dropped;
        if (Accept(dropped))
            dropped.Close();
        return;
    }
    auto* connection = new HTTPRequestSocket(callback_, *this, files_);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!Accept(*connection, reinterpret_cast<sockaddr*>(&address), &length)) {
        delete connection;
        return;
    }
    connection->address_ = address.sin_addr.s_addr;
    bool serving = makeRoom(connection->address_);
    opened(connection, serving);
    if (serving)
        connection->AsyncSelect(FD_READ | FD_CLOSE);
    else
        connection->refuse();
}

void HTTPListenSocket::opened(HTTPRequestSocket* connection, bool serving)
{
    connection->serving_ = serving;
    connections_.insert(connection);
    if (serving)
        ++serving_;
}

bool HTTPListenSocket::makeRoom(std::uint32_t address)
{
    int fromAddress = 0;
    for (const HTTPRequestSocket* c : connections_)
        if (c->serving_ && c->address_ == address)
            ++fromAddress;
    HTTPRequestSocket* making = nullptr;
    if (fromAddress >= kMaxPerAddress)
        making = oldestWaiting(&address);
    else if (serving_ >= maxConnections_)
        making = oldestWaiting(nullptr);
    else
        return true;
    if (!making)
        return false;
    if (openConnections() >= 2 * maxConnections_)
        making->end();  // past every bound it is closed unanswered
    else
        making->giveUpSlot();
    return true;
}

HTTPRequestSocket* HTTPListenSocket::oldestWaiting(const std::uint32_t* address) const
{
    const std::uint64_t now = platform::Clock::ticks();
    HTTPRequestSocket* oldest = nullptr;
    for (HTTPRequestSocket* c : connections_)
        if (c->waitingForHead() && now - c->opened_ >= kHeadStartBeforeMakingRoom &&
            (!address || c->address_ == *address) && (!oldest || c->opened_ < oldest->opened_))
            oldest = c;
    return oldest;
}

void HTTPListenSocket::closed(HTTPRequestSocket* connection, bool serving)
{
    if (connections_.erase(connection) && serving)
        --serving_;
}

void HTTPListenSocket::endIdleConnections()
{
    std::uint64_t now = platform::Clock::ticks();
    std::vector<HTTPRequestSocket*> open(connections_.begin(), connections_.end());
    for (HTTPRequestSocket* connection : open)
        connection->endIfIdle(now);
}

void HTTPListenSocket::onSweepTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    auto it = t_sweepTimers.find(id);
    if (it != t_sweepTimers.end())
        it->second->endIdleConnections();
}

}  // namespace kez
