#pragma once
// What the HTTP server registry keeps and calls: BRiShop's server implementation objects register
// themselves under it and answer the pages of their URLs.

#include <string>

namespace kez {

class iSHOPHTTPServerInterface {
public:
    virtual ~iSHOPHTTPServerInterface() = default;
    // The page for a command: the upper-cased request path from the "/" behind the object's id
    // ("/NAVCOLLECTION"). An empty page is answered as not found.
    virtual std::string HTTPCommand(const std::string& command) = 0;
};

}  // namespace kez
