/*
 * Accepts clients, decides which of them are served, and ends those that have gone silent. A new
 * connection goes through makeRoom, which lists the serving connections as places, lets
 * choosePlace decide and frees a place if one is to be given up; opened then records it, and it
 * starts reading or is refused. Connections report back through closed, which keeps the set of
 * open ones and the serving count in step. A thread timer set by listenOn drives the sweep for
 * silent connections.
 */
#include "shopserver/http/HTTPListenSocket.h"

#include <algorithm>
#include <map>
#include <netinet/in.h>
#include <unordered_map>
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
    // The map holds a bare pointer to this listener, so its entry has to go before the object
    // does. The map is thread-local: the entry is found on the thread that called listenOn.
    if (sweepTimer_) {
        KillTimer(nullptr, sweepTimer_);
        t_sweepTimers.erase(sweepTimer_);
    }
    // Each destructor calls closed, which erases from connections_, so the loop runs over a copy.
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
    // Until opened records it, this pointer alone holds the connection, so both early returns
    // delete it. Its destructor still calls closed, which finds nothing to erase and leaves the
    // count as it was.
    auto* connection = new HTTPRequestSocket(callback_, *this, files_);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!Accept(*connection, reinterpret_cast<sockaddr*>(&address), &length)) {
        delete connection;
        return;
    }
    connection->address_ = address.sin_addr.s_addr;
    bool serving = makeRoom(connection->address_);
    if (!serving && openConnections() >= 2 * maxConnections_) {
        // Past every bound the connection is closed unanswered.
        delete connection;
        return;
    }
    // opened sets serving_ before an answer can start, because finish reads it: a refused
    // connection is drained, as its request was not read.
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

HTTPListenSocket::Choice HTTPListenSocket::choosePlace(const std::vector<Place>& places,
                                                       std::uint32_t address, std::uint64_t now,
                                                       int maxConnections)
{
    std::unordered_map<std::uint32_t, int> held;
    for (const Place& p : places)
        ++held[p.address];
    const int own = held[address];
    auto holdsFew = [&](std::uint32_t a) { return held[a] < kFewPerAddress; };
    // The place that has waited longest for its client, long enough to give it up, among those
    // of the addresses `from` accepts.
    auto longestWaiting = [&](auto from) {
        Choice choice;
        std::optional<std::uint64_t> since;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const Place& p = places[i];
            if (p.waitingSince && now - *p.waitingSince >= kHeadStartBeforeMakingRoom &&
                from(p.address) && (!since || *p.waitingSince < *since)) {
                since = p.waitingSince;
                choice = {Choice::TakePlace, i};
            }
        }
        return choice;
    };
    if (own >= kMaxPerAddress)
        return longestWaiting([&](std::uint32_t a) { return a == address; });
    const int total = static_cast<int>(places.size());
    if (own < kFewPerAddress) {
        if (total < maxConnections)
            return {Choice::Serve};
        return longestWaiting([](std::uint32_t) { return true; });
    }
    // Those that hold many share what is not kept for those that hold few, and never take a
    // place of those. Past their share (an address that held few came to hold many) they wait
    // until their own places end.
    const int share = maxConnections - maxConnections / kKeptForFewShare;
    // Counts connections, not addresses. With a limit of 128 the share is 96: if 96 are held this
    // way and another address goes from three connections to four, its four count too, many
    // becomes 100, and its next connection is refused below.
    const int many = static_cast<int>(std::count_if(
        places.begin(), places.end(), [&](const Place& p) { return !holdsFew(p.address); }));
    if (many < share && total < maxConnections)
        return {Choice::Serve};
    if (many > share)
        return {Choice::Refuse};
    // Reached with the share exactly used, or with the limit full below it. One such place goes
    // for the one that comes, so the swap never raises their number.
    return longestWaiting([&](std::uint32_t a) { return !holdsFew(a); });
}

bool HTTPListenSocket::makeRoom(std::uint32_t address)
{
    const std::uint64_t now = platform::Clock::ticks();
    std::vector<Place> places;
    std::vector<HTTPRequestSocket*> holders;
    for (HTTPRequestSocket* c : connections_) {
        if (!c->serving_)
            continue;
        places.push_back({c->address_, c->waitingSince()});
        holders.push_back(c);
    }
    // The new connection is not yet in connections_, so it is not among the places. The chosen
    // index fits holders because both lists were filled together.
    Choice choice = choosePlace(places, address, now, maxConnections_);
    if (choice.kind != Choice::TakePlace)
        return choice.kind == Choice::Serve;
    // giveUpSlot keeps the connection open but records it again as not serving, so serving_ falls
    // by one while openConnections() stays the same.
    HTTPRequestSocket* giving = holders[choice.place];
    // Past every bound, or in the middle of its answer, it is closed unanswered.
    if (openConnections() >= 2 * maxConnections_ || !giving->waitingForHead())
        giving->end();
    else
        giving->giveUpSlot();
    return true;
}

void HTTPListenSocket::closed(HTTPRequestSocket* connection, bool serving)
{
    if (connections_.erase(connection) && serving)
        --serving_;
}

void HTTPListenSocket::endIdleConnections()
{
    std::uint64_t now = platform::Clock::ticks();
    // A copy again: a connection that ends may leave the set during the loop.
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
