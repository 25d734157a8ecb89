#include "shopserver/http/HTTPProtocol.h"

#include <cstdio>

#include "platform/framework/AsyncSocket.h"
#include "platform/os/Text.h"
#include "shopserver/http/HTTPRequestSocket.h"
#include "shopserver/http/WebFiles.h"

namespace kez {

namespace {

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

std::string errorPage(int status)
{
    std::string title = std::to_string(status) + " " + reasonPhrase(status);
    return "<html><head><title>" + title + "</title></head><body><h1>" + title +
           "</h1></body></html>\n";
}

// The whole file, or nothing when it cannot be read.
bool readFile(const std::string& path, std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(file) : -1;
    ok = length >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(length));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

}  // namespace

HTTPProtocol::HTTPProtocol(RequestCallback callback, std::shared_ptr<const WebFiles> files)
    : callback_(std::move(callback)), files_(std::move(files))
{
}

HTTPProtocol::~HTTPProtocol() = default;

HTTPProtocol::Received HTTPProtocol::addReceived(std::string_view piece)
{
    if (complete_) {
        trailingBytes_ = trailingBytes_ || !piece.empty();
        return Received::Complete;
    }
    pending_.append(piece);
    while (pending_.find('\n') != std::string::npos) {
        size_t before = pending_.size();
        std::string line = HTTPRequestSocket::takeLine(pending_);
        if (!complete_) {
            headBytes_ += before - pending_.size();
            if (headBytes_ > kMaxRequestHead)
                return Received::TooLarge;
        } else if (state_ != Body) {
            // Lines behind a request that has no headers are not the client's to send.
            trailingBytes_ = true;
            continue;
        }
        addLine(line);
    }
    if (complete_) {
        trailingBytes_ = trailingBytes_ || !pending_.empty();
        pending_.clear();
        return Received::Complete;
    }
    if (headBytes_ + pending_.size() > kMaxRequestHead)
        return Received::TooLarge;
    return Received::NeedMore;
}

void HTTPProtocol::addLine(const std::string& line)
{
    switch (state_) {
    case RequestLine: {
        std::string upper = line;
        for (char& c : upper)
            c = platform::asciiUpper(c);
        if (upper.find("POST") != std::string::npos)
            method_ = Post;
        else if (upper.find("GET") != std::string::npos)
            method_ = Get;
        else if (upper.find("HEAD") != std::string::npos)
            method_ = Head;
        else
            return;
        size_t blank = upper.find(' ');
        size_t end = blank == std::string::npos ? blank : upper.find(' ', blank + 1);
        storePath(end == std::string::npos ? std::string() : upper.substr(blank + 1, end - blank - 1));
        state_ = Headers;
        // A request line without a protocol version has no headers to wait for.
        if (end == std::string::npos)
            complete_ = true;
        break;
    }
    case Headers:
        if (!line.empty()) {
            headers_.add(line);
            break;
        }
        state_ = Body;
        declaredLength_ = headers_.findNumber("Content-length");
        if (declaredLength_ < 0)
            declaredLength_ = 0;
        complete_ = true;
        break;
    case Body:
        receivedLength_ += static_cast<std::int32_t>(line.size());
        break;
    }
}

void HTTPProtocol::storePath(const std::string& path)
{
    if (path.find("BRISHOP") != std::string::npos)
        dynamicPath_ = path;
    else
        filePath_ = path;
}

bool HTTPProtocol::isComplete()
{
    if (!complete_)
        return false;
    if (!built_) {
        built_ = true;
        if (filePath_.empty())
            runCommand();
        else
            loadFile(filePath_);
    }
    return true;
}

void HTTPProtocol::loadFile(const std::string& path)
{
    WebFiles::Lookup lookup;
    if (files_)
        lookup = files_->find(path);
    switch (lookup.outcome) {
    case WebFiles::Outcome::Found: {
        std::string bytes;
        if (readFile(lookup.hostPath, bytes))
            respond(200, lookup.contentType, std::move(bytes));
        else
            respond(404, "text/html", errorPage(404));
        break;
    }
    case WebFiles::Outcome::Forbidden: respond(403, "text/html", errorPage(403)); break;
    case WebFiles::Outcome::BadRequest: respond(400, "text/html", errorPage(400)); break;
    case WebFiles::Outcome::NotFound: respond(404, "text/html", errorPage(404)); break;
    }
}

void HTTPProtocol::runCommand()
{
    std::string page;
    try {
        if (callback_)
            callback_(dynamicPath_, page);
    } catch (...) {
        // A page that fails to build is this request's failure only.
        respond(500, "text/html", errorPage(500));
        return;
    }
    if (page.empty())
        respond(404, "text/html", errorPage(404));
    else
        respond(200, "text/html", std::move(page));
}

void HTTPProtocol::setError(int status)
{
    complete_ = built_ = true;
    respond(status, "text/html", errorPage(status));
}

void HTTPProtocol::respond(int status, const char* contentType, std::string body)
{
    status_ = status;
    char head[256];
    int length = std::snprintf(head, sizeof head,
                               "HTTP/1.0 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
                               "Connection: close\r\n\r\n",
                               status, reasonPhrase(status), contentType, body.size());
    response_.assign(head, static_cast<size_t>(length));
    if (method_ != Head)
        response_ += body;
    sent_ = 0;
}

bool HTTPProtocol::sendResponse(HTTPRequestSocket& connection)
{
    size_t remaining = response_.size() - sent_;
    if (remaining == 0)
        return true;
    int n = connection.Send(response_.data() + sent_, static_cast<int>(remaining));
    if (n == SOCKET_ERROR)
        return CAsyncSocket::GetLastError() != WSAEWOULDBLOCK;
    sent_ += static_cast<size_t>(n);
    return sent_ == response_.size();
}

}  // namespace kez
