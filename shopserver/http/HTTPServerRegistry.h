#pragma once
// The registry of BRiShop's server objects in front of its embedded HTTP server. Server objects
// register when they are made and unregister before they go; the first registration starts the
// listening socket on the port of the settings ("rUvir"/"HTTPPort", default 56134; 0 takes a
// port the system chooses), and a failed start is tried again at the next registration. Each
// registered object has a random positive 31-bit id that the registry issues: URLs name it
// ("http://" computer ":" port "/BRiSHOP." id "/" command), and a request path is routed to the
// object only when its id is found among the registered ones. Objects are held by address, never
// owned.

#include <memory>
#include <string>
#include <vector>

#include "shopserver/http/iSHOPHTTPServerInterface.h"

namespace kez {

class HTTPListenSocket;

class HTTPServerRegistry {
public:
    static constexpr int kDefaultPort = 56134;

    // The process's registry, made on first use on the calling thread (its sockets belong to
    // that thread) and kept until the process ends.
    static HTTPServerRegistry& instance();

    // Reads the computer name and the port; listens on nothing yet.
    HTTPServerRegistry();
    // The same on a port given in place of the settings'.
    explicit HTTPServerRegistry(int port);
    ~HTTPServerRegistry();
    HTTPServerRegistry(const HTTPServerRegistry&) = delete;
    HTTPServerRegistry& operator=(const HTTPServerRegistry&) = delete;

    // Starts the server if needed; false (the object not listed) when it cannot listen. The same
    // object registered twice is listed twice, under one id.
    bool registerServer(iSHOPHTTPServerInterface* server);
    // Removes the first entry of the object; an object not listed is ignored.
    void unregisterServer(iSHOPHTTPServerInterface* server);
    // "http://" computer ":" port "/", then "BRiSHOP." id "/" when the object is listed.
    std::string getURL(const iSHOPHTTPServerInterface* server) const;
    // The page of an upper-cased request path "/BRISHOP.<id>/<command>": the command (from the
    // "/" behind the id) answered by the listed object of that id; empty otherwise.
    std::string dispatch(const std::string& path) { return answer(path).body; }
    // The same with the object's status and content type; 404 when no object is listed.
    HTTPPage answer(const std::string& path);
    // The request callback given to the listening socket.
    void onRequest(const std::string& path, HTTPPage& page) { page = answer(path); }
    bool start();

    bool started() const { return started_; }
    int port() const { return port_; }
    const std::string& computerName() const { return computerName_; }
    HTTPListenSocket* listener() const { return listener_.get(); }

private:
    struct Entry {
        iSHOPHTTPServerInterface* server;
        long id;
    };

    long idOf(const iSHOPHTTPServerInterface* server) const;
    long issueId();

    std::vector<Entry> servers_;
    bool started_ = false;
    std::string computerName_;
    std::unique_ptr<HTTPListenSocket> listener_;
    std::string portText_;
    int port_ = kDefaultPort;
};

}  // namespace kez
