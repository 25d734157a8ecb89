#pragma once
// One connection's request and response. The request arrives in pieces; its lines are taken one
// by one: the request line (upper-cased; blank lines before it are skipped; the method is its
// first word, the path the text between its first and second blank), then the header lines up
// to the empty line, then body lines, which are only counted. The request is complete at the end
// of the headers, or right after a request line that names no protocol version (no blank behind
// its path). A method other than GET, HEAD and POST is answered 501 at once, a request line and
// headers longer than kMaxRequestHead 431.
//
// The response is an HTTP/1.0 answer with Content-Type, Content-Length and "Connection: close":
// a path that holds "BRISHOP" is a page of the request callback (404 when it is empty, 500 when
// building it fails); any other path is a web file of the installation folder (WebFiles: 403
// when refused, 404 when missing), sent from the open file after the headers. HEAD is answered
// like GET without the body; POST like GET.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shopserver/http/StringArrayAccess.h"
#include "shopserver/http/iSHOPHTTPServerInterface.h"

namespace kez {

class HTTPRequestSocket;
class WebFiles;

// Fills the page for a dynamic request path (empty: not found).
using RequestCallback = std::function<void(const std::string& path, HTTPPage& page)>;

class HTTPProtocol {
public:
    // The longest request line and header section a client may send.
    static constexpr size_t kMaxRequestHead = 64 * 1024;

    enum State { RequestLine = 0, Headers = 1, Body = 2 };
    enum Method { None = 0, Get = 1, Head = 2, Post = 3 };
    enum class Received { NeedMore, Complete, TooLarge };

    HTTPProtocol(RequestCallback callback, std::shared_ptr<const WebFiles> files);
    virtual ~HTTPProtocol();

    // A received piece: its lines are handed to addLine; the bytes behind its last line end wait
    // for the next piece. TooLarge once the request line and headers pass kMaxRequestHead: the
    // answer is then 431. Body lines that come with the end of the headers are counted; nothing
    // after that is read.
    Received addReceived(std::string_view piece);
    void addLine(const std::string& line);
    void storePath(const std::string& path);
    // Whether the request is complete; the first call that answers true builds the response.
    bool isComplete();
    // The response for a file of the installation folder, by its request path.
    void loadFile(const std::string& path);
    // The response for the dynamic path, from the request callback.
    void runCommand();
    // Sends what remains of the response; true when nothing remains (all sent, or the send
    // failed), false when the rest waits for the connection's next write notification.
    bool sendResponse(HTTPRequestSocket& connection);
    // A response that is not the answer to a request (503 to a connection past the limit, 501 to
    // an unknown method).
    void setError(int status);

    int state() const { return state_; }
    int method() const { return method_; }
    const std::string& filePath() const { return filePath_; }
    const std::string& dynamicPath() const { return dynamicPath_; }
    const StringArrayAccess& headers() const { return headers_; }
    std::int32_t declaredLength() const { return declaredLength_; }
    std::int32_t receivedLength() const { return receivedLength_; }
    int status() const { return status_; }
    // What is still to be sent: these bytes, then fileBytes() of the file that is answered.
    std::string_view response() const { return std::string_view(response_).substr(sent_); }
    long long fileBytes() const { return fileEnd_ - fileOffset_; }
    // Whether the client may still be sending: the request had bytes behind it that were not
    // taken, or declared a body. Its connection drains them before it closes.
    bool clientMaySend() const { return trailingBytes_ || declaredLength_ > 0; }

private:
    Received refuseHead();
    void respond(int status, const char* contentType, std::string body);
    // The status line and headers of an answer whose body is `length` bytes.
    void respondHead(int status, const char* contentType, size_t length);

    RequestCallback callback_;
    std::shared_ptr<const WebFiles> files_;
    int state_ = RequestLine;
    int method_ = None;
    std::string filePath_;
    std::string lookupPath_;  // the file path as the client wrote it
    std::string dynamicPath_;
    bool complete_ = false;
    bool built_ = false;
    StringArrayAccess headers_;
    std::int32_t declaredLength_ = 0;
    std::int32_t receivedLength_ = 0;
    std::string pending_;     // bytes behind the last line end received
    size_t headBytes_ = 0;    // bytes of the request line and headers so far
    bool trailingBytes_ = false;
    bool tooLarge_ = false;  // the head passed kMaxRequestHead
    int status_ = 0;
    std::string response_;
    size_t sent_ = 0;
    // A file answered is sent from the file itself, after the headers.
    int file_ = -1;
    long long fileOffset_ = 0;
    long long fileEnd_ = 0;
};

}  // namespace kez
