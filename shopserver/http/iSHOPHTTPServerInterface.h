#pragma once
// What the HTTP server registry keeps and calls: BRiShop's server implementation objects register
// themselves under it and answer the pages of their URLs.

#include <string>

namespace kez {

// An answer with its status and content type. An error status with no body is sent with the
// server's own error page.
struct HTTPPage {
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
};

class iSHOPHTTPServerInterface {
public:
    virtual ~iSHOPHTTPServerInterface() = default;
    // The page for a command: the upper-cased request path from the "/" behind the object's id
    // ("/NAVCOLLECTION"). An empty page is answered as not found.
    virtual std::string HTTPCommand(const std::string& command) = 0;
    // The whole answer to a command; by default HTTPCommand's page as HTML, 404 when empty.
    virtual HTTPPage HTTPAnswer(const std::string& command)
    {
        HTTPPage page;
        page.body = HTTPCommand(command);
        if (page.body.empty())
            page.status = 404;
        return page;
    }
};

}  // namespace kez
