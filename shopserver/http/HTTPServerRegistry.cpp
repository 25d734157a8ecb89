#include "shopserver/http/HTTPServerRegistry.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "platform/os/HostName.h"
#include "platform/os/System.h"
#include "settings/ProfileFunctions.h"
#include "shopserver/http/HTTPListenSocket.h"
#include "shopserver/http/StringArrayAccess.h"

namespace kez {

namespace {

constexpr char kIdElement[] = "BRISHOP.";

}  // namespace

HTTPServerRegistry& HTTPServerRegistry::instance()
{
    // Never destroyed: its sockets and timers belong to the thread's message queue, which is
    // gone before static objects are destroyed at exit.
    static HTTPServerRegistry* registry = new HTTPServerRegistry();
    return *registry;
}

HTTPServerRegistry::HTTPServerRegistry()
    : HTTPServerRegistry(getProfileInt("rUvir", "HTTPPort", kDefaultPort))
{
}

HTTPServerRegistry::HTTPServerRegistry(int port) : portText_(":" + std::to_string(port)), port_(port)
{
    // The whole host name: the computer name the platform gives is cut at 15 characters, and
    // a cut name need not resolve.
    computerName_ = platform::hostName();
}

HTTPServerRegistry::~HTTPServerRegistry() = default;

bool HTTPServerRegistry::start()
{
    if (started_)
        return true;
    listener_ = std::make_unique<HTTPListenSocket>(
        [this](const std::string& path, HTTPPage& page) { onRequest(path, page); });
    if (listener_->listenOn(port_)) {
        started_ = true;
        // Port 0 asked for any free port: the URLs carry the one that was taken.
        port_ = listener_->port();
        portText_ = ":" + std::to_string(port_);
    }
    return started_;
}

bool HTTPServerRegistry::registerServer(iSHOPHTTPServerInterface* server)
{
    if (!start())
        return false;
    long id = idOf(server);
    servers_.insert(servers_.begin(), {server, id ? id : issueId()});
    return true;
}

void HTTPServerRegistry::unregisterServer(iSHOPHTTPServerInterface* server)
{
    auto it = std::find_if(servers_.begin(), servers_.end(),
                           [server](const Entry& e) { return e.server == server; });
    if (it != servers_.end())
        servers_.erase(it);
}

long HTTPServerRegistry::idOf(const iSHOPHTTPServerInterface* server) const
{
    for (const auto& entry : servers_)
        if (entry.server == server)
            return entry.id;
    return 0;
}

long HTTPServerRegistry::issueId()
{
    // Ids are random positive 31-bit numbers: anyone reaching the port can send commands that
    // change a client's navigation, so an id must not be guessed from another. One still listed
    // is not issued again.
    std::random_device random;
    for (;;) {
        long id = static_cast<long>(random() & 0x7FFFFFFFu);
        if (id != 0 && std::none_of(servers_.begin(), servers_.end(),
                         [id](const Entry& e) { return e.id == id; }))
            return id;
    }
}

std::string HTTPServerRegistry::getURL(const iSHOPHTTPServerInterface* server) const
{
    std::string url = "http://" + computerName_ + portText_ + "/";
    if (long id = server ? idOf(server) : 0)
        url += "BRiSHOP." + std::to_string(id) + "/";
    return url;
}

HTTPPage HTTPServerRegistry::answer(const std::string& path)
{
    HTTPPage notFound;
    notFound.status = 404;
    size_t element = path.find(kIdElement);
    if (element == std::string::npos)
        return notFound;
    size_t number = element + sizeof kIdElement - 1;
    size_t slash = path.find('/', number + 1);
    if (slash == std::string::npos)
        return notFound;
    std::int64_t id = leadingNumber(std::string_view(path).substr(number, slash - number));
    for (const auto& entry : servers_)
        if (entry.id == id)
            return entry.server->HTTPAnswer(path.substr(slash));
    return notFound;
}

}  // namespace kez
