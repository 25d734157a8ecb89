/*
 * Turns the bytes of one connection into one request and sends one answer to it. addReceived cuts
 * the bytes into lines for addLine, which moves the state from request line through headers to
 * body. Once the request is complete, isComplete builds the answer a single time, from a web file
 * or from the callback, and sendResponse is called again until nothing remains. setError marks the
 * request complete and built as well, so its answer is not replaced by a later isComplete.
 */
#include "shopserver/http/HTTPProtocol.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "platform/framework/AsyncSocket.h"
#include "platform/os/Text.h"
#include "shopserver/http/HTTPRequestSocket.h"
#include "shopserver/http/WebFiles.h"

namespace kez {

namespace {

// The default serves statuses that a callback's page may set: 418 goes out as "418 Error".
const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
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

}  // namespace

HTTPProtocol::HTTPProtocol(RequestCallback callback, std::shared_ptr<const WebFiles> files)
    : callback_(std::move(callback)), files_(std::move(files))
{
}

// The descriptor taken from the lookup belongs to this object, also when the connection ends in
// the middle of the file.
HTTPProtocol::~HTTPProtocol()
{
    if (file_ >= 0)
        ::close(file_);
}

HTTPProtocol::Received HTTPProtocol::addReceived(std::string_view piece)
{
    // Bytes after the end of the request are not stored, just noted, so that clientMaySend makes
    // the connection drain them before it closes.
    if (complete_) {
        trailingBytes_ = trailingBytes_ || !piece.empty();
        return tooLarge_ ? Received::TooLarge : Received::Complete;
    }
    pending_.append(piece);
    while (pending_.find('\n') != std::string::npos) {
        // takeLine drops carriage returns and the line end, so the head is measured by how much
        // pending_ shrinks: "GET / HTTP/1.0" with CR LF counts 16 bytes, not 14.
        size_t before = pending_.size();
        std::string line = HTTPRequestSocket::takeLine(pending_);
        if (!complete_) {
            headBytes_ += before - pending_.size();
            if (headBytes_ > kMaxRequestHead)
                return refuseHead();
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
    // The unfinished line counts too, or a line that never ends could grow without limit: 65,000
    // bytes of finished lines and 600 pending ones pass the 65,536 allowed.
    if (headBytes_ + pending_.size() > kMaxRequestHead)
        return refuseHead();
    return Received::NeedMore;
}

HTTPProtocol::Received HTTPProtocol::refuseHead()
{
    setError(431);
    tooLarge_ = true;
    // The rest of the head is still coming: it is read and dropped after the answer.
    trailingBytes_ = true;
    pending_.clear();
    return Received::TooLarge;
}

void HTTPProtocol::addLine(const std::string& line)
{
    switch (state_) {
    case RequestLine: {
        // Blank lines before a request are skipped.
        if (line.empty())
            return;
        // Method and path are matched in upper case, while line keeps the client's spelling. Both
        // have the same length, so positions found in one fit the other: "get /Index.htm HTTP/1.0"
        // stores "/INDEX.HTM" as file path and "/Index.htm" for the lookup.
        std::string upper = line;
        for (char& c : upper)
            c = platform::asciiUpper(c);
        // The method is the line's first word.
        size_t blank = upper.find(' ');
        const std::string_view word = std::string_view(upper).substr(0, blank);
        if (word == "POST") {
            method_ = Post;
        } else if (word == "GET") {
            method_ = Get;
        } else if (word == "HEAD") {
            method_ = Head;
        } else {
            // state_ stays at RequestLine, so addReceived treats the lines that follow as trailing
            // bytes, not as headers.
            setError(501);
            return;
        }
        size_t end = blank == std::string::npos ? blank : upper.find(' ', blank + 1);
        if (end != std::string::npos) {
            storePath(upper.substr(blank + 1, end - blank - 1));
            // Files are found without regard to case; the name as sent is found at once.
            lookupPath_ = line.substr(blank + 1, end - blank - 1);
        }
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
        // The answer does not wait for a declared body; a length above zero makes clientMaySend
        // true instead.
        complete_ = true;
        break;
    case Body:
        receivedLength_ += static_cast<std::int32_t>(line.size());
        break;
    }
}

void HTTPProtocol::storePath(const std::string& path)
{
    // The path arrives in upper case, so the client may write the word in any case. One of the two
    // paths is set, and isComplete chooses by whether filePath_ is empty.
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
            loadFile(lookupPath_);
    }
    return true;
}

void HTTPProtocol::loadFile(const std::string& path)
{
    WebFiles::Lookup lookup;
    if (files_)
        lookup = files_->find(path);
    switch (lookup.outcome) {
    case WebFiles::Outcome::Found:
        respondHead(200, lookup.contentType, static_cast<size_t>(lookup.size));
        // For HEAD the file is not taken and fileBytes() stays 0, so the headers go out alone,
        // still with the file's full size as Content-Length.
        if (method_ != Head) {
            file_ = lookup.take();
            fileOffset_ = 0;
            fileEnd_ = lookup.size;
        }
        break;
    case WebFiles::Outcome::Forbidden: respond(403, "text/html", errorPage(403)); break;
    case WebFiles::Outcome::BadRequest: respond(400, "text/html", errorPage(400)); break;
    case WebFiles::Outcome::NotFound: respond(404, "text/html", errorPage(404)); break;
    }
}

void HTTPProtocol::runCommand()
{
    HTTPPage page;
    // A missing callback, or one that leaves the page untouched, thus ends as 404. An empty page
    // with another status, such as 403, gets the error page of that status.
    page.status = 404;
    try {
        if (callback_)
            callback_(dynamicPath_, page);
    } catch (...) {
        // A page that fails to build is this request's failure only.
        respond(500, "text/html", errorPage(500));
        return;
    }
    if (page.status == 200 && page.body.empty())
        page.status = 404;
    if (page.body.empty())
        respond(page.status, "text/html", errorPage(page.status));
    else
        respond(page.status, page.contentType.c_str(), std::move(page.body));
}

void HTTPProtocol::setError(int status)
{
    complete_ = built_ = true;
    respond(status, "text/html", errorPage(status));
}

void HTTPProtocol::respondHead(int status, const char* contentType, size_t length)
{
    status_ = status;
    char head[256];
    int size = std::snprintf(head, sizeof head,
                             "HTTP/1.0 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
                             "Connection: close\r\n\r\n",
                             status, reasonPhrase(status), contentType, length);
    response_.assign(head, static_cast<size_t>(size));
    // The new head replaces any earlier answer, so sending has to start again from its first byte.
    sent_ = 0;
}

void HTTPProtocol::respond(int status, const char* contentType, std::string body)
{
    respondHead(status, contentType, body.size());
    if (method_ != Head)
        response_ += body;
}

bool HTTPProtocol::sendResponse(HTTPRequestSocket& connection)
{
    if (sent_ < response_.size()) {
        // Headers followed by a file leave in the file's first segment.
        int flags = fileBytes() > 0 ? MSG_MORE : 0;
        int n = connection.Send(response_.data() + sent_, static_cast<int>(response_.size() - sent_),
                                flags);
        // A full send buffer means waiting for the next write notification; another error returns
        // true, as nothing more can be sent.
        if (n == SOCKET_ERROR)
            return CAsyncSocket::GetLastError() != WSAEWOULDBLOCK;
        sent_ += static_cast<size_t>(n);
        if (sent_ < response_.size())
            return false;
    }
    if (fileBytes() <= 0)
        return true;
    // The piece length is an int, so a file of 3 GiB takes at least three calls. Nothing else here
    // moves fileOffset_ during sending, so progress rests on TransmitFile advancing it.
    constexpr long long kMaxPiece = 1 << 30;
    int n = connection.TransmitFile(file_, fileOffset_,
                                    static_cast<int>(std::min(fileBytes(), kMaxPiece)));
    if (n == SOCKET_ERROR)
        return CAsyncSocket::GetLastError() != WSAEWOULDBLOCK;
    // A file that got shorter ends the answer where it ends.
    return n == 0 || fileBytes() <= 0;
}

}  // namespace kez
