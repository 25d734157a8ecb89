// Requests and answers: the parse of request lines, requests that arrive in pieces, the methods,
// error answers, large answers, closing, silent and surplus clients.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "platform/os/Clock.h"
#include "shopserver/http/HTTPProtocol.h"
#include "shopserver/http/HTTPRequestSocket.h"
#include "tests/shopserver/http/HttpFixture.h"

namespace kez::test {
namespace {

// The request line is taken apart as soon as its line end is there; without one even the method
// stays None. Method names match in either case and paths come out in upper case. A line whose
// first word is not a known method gets 501 and counts as complete, since nothing that follows
// could change the answer.
TEST(HTTPProtocolTest, RequestLinesGiveMethodAndPath)
{
    struct Case {
        const char* request;
        int method;
        // At most one of the two paths is filled: a path holding BRISHOP goes to dynamicPath,
        // another one to filePath.
        const char* filePath;
        const char* dynamicPath;
        // True once no more input is needed: after the blank line that ends the headers, or at
        // once for a refused method or a request line without a version.
        bool complete;
        int status;  // of an answer given without building one; 0 otherwise
    };
    const Case cases[] = {
        {"GET /html/a.gif HTTP/1.0\r\n\r\n", HTTPProtocol::Get, "/HTML/A.GIF", "", true, 0},
        {"get /html/a.gif http/1.1\nhost: x\n\n", HTTPProtocol::Get, "/HTML/A.GIF", "", true, 0},
        {"HEAD /x.htm HTTP/1.0\r\n\r\n", HTTPProtocol::Head, "/X.HTM", "", true, 0},
        {"POST /brishop.1/plData HTTP/1.0\r\n\r\n", HTTPProtocol::Post, "", "/BRISHOP.1/PLDATA",
         true, 0},
        // The method is the line's first word, wherever else a method's name stands.
        {"GET /POST HTTP/1.0\r\n\r\n", HTTPProtocol::Get, "/POST", "", true, 0},
        {"XGETX /a b\r\n\r\n", HTTPProtocol::None, "", "", true, 501},
        {"DELETE /a HTTP/1.0\r\n\r\n", HTTPProtocol::None, "", "", true, 501},
        {"OPTIONS / HTTP/1.0\r\n", HTTPProtocol::None, "", "", true, 501},
        {"hello\r\nGET /y.htm HTTP/1.0\r\n\r\n", HTTPProtocol::None, "", "", true, 501},
        // A path that holds BRISHOP anywhere is dynamic.
        {"GET /BRISHOP HTTP/1.0\r\n\r\n", HTTPProtocol::Get, "", "/BRISHOP", true, 0},
        // No blank behind the path: an empty path, and no headers to wait for.
        {"GET /x.htm\r\n", HTTPProtocol::Get, "", "", true, 0},
        // Requests not yet complete.
        {"GET /x.htm HTTP/1.0\r\nHost: a\r\n", HTTPProtocol::Get, "/X.HTM", "", false, 0},
        {"GET /x.htm HTTP/1.0", HTTPProtocol::None, "", "", false, 0},
        // Blank lines before the request line are skipped.
        {"\r\n\nGET /y.htm HTTP/1.0\r\n\r\n", HTTPProtocol::Get, "/Y.HTM", "", true, 0},
        // Carriage returns are dropped wherever they stand.
        {"GET /a\r.htm HTTP/1.0\r\n\r\r\n", HTTPProtocol::Get, "/A.HTM", "", true, 0},
    };
    for (const auto& c : cases) {
        // Parsing uses neither constructor argument, so the protocol can be tested without a
        // connection.
        HTTPProtocol protocol(nullptr, nullptr);
        protocol.addReceived(c.request);
        EXPECT_EQ(protocol.method(), c.method) << c.request;
        EXPECT_EQ(protocol.filePath(), c.filePath) << c.request;
        EXPECT_EQ(protocol.dynamicPath(), c.dynamicPath) << c.request;
        EXPECT_EQ(protocol.status(), c.status) << c.request;
        EXPECT_EQ(protocol.isComplete(), c.complete) << c.request;
    }
}

TEST(HTTPProtocolTest, HeadersAndADeclaredBodyAreCounted)
{
    HTTPProtocol protocol(nullptr, nullptr);
    protocol.addReceived("POST /a HTTP/1.0\r\nX-Length: 3\r\nContent-length:  12\r\n\r\nab\r\ncd");
    EXPECT_EQ(protocol.headers().size(), 2u);
    EXPECT_EQ(protocol.declaredLength(), 12);
    EXPECT_EQ(protocol.receivedLength(), 2);
    // 12 bytes are declared and fewer have been counted, so the client is still expected to send.
    EXPECT_TRUE(protocol.clientMaySend());

    StringArrayAccess headers;
    headers.add("Content-Length: 5");
    headers.add("content-length: 6");
    headers.add("X: Content-length: -7");
    // The name is searched for with its exact case and anywhere in a line. The first two headers
    // differ in case, so the third is found; behind its first colon stands no number, which gives
    // 0. Length is found inside the first header and gives 5.
    EXPECT_EQ(headers.findNumber("Content-length"), 0);  // the number after the first colon
    EXPECT_EQ(headers.findNumber("Length"), 5);
    EXPECT_EQ(headers.findNumber("Missing"), -1);
}

TEST(HTTPProtocolTest, ARequestHeadOver64KBIsRefused)
{
    HTTPProtocol longLine(nullptr, nullptr);
    // The line is 5 bytes longer than the limit and has no line end. The first 40000 bytes are
    // within the limit, and the rest must be refused without waiting for the line to finish.
    std::string line = "GET /" + std::string(HTTPProtocol::kMaxRequestHead, 'a');
    EXPECT_EQ(longLine.addReceived(line.substr(0, 40000)), HTTPProtocol::Received::NeedMore);
    EXPECT_EQ(longLine.addReceived(line.substr(40000)), HTTPProtocol::Received::TooLarge);

    HTTPProtocol manyHeaders(nullptr, nullptr);
    manyHeaders.addReceived("GET / HTTP/1.0\r\n");
    HTTPProtocol::Received last = HTTPProtocol::Received::NeedMore;
    for (int i = 0; i < 2000 && last == HTTPProtocol::Received::NeedMore; ++i)
        last = manyHeaders.addReceived("X-Filler: " + std::string(40, 'x') + "\r\n");
    EXPECT_EQ(last, HTTPProtocol::Received::TooLarge);
}

// The limit itself is still a head; one byte more is not, whether the line is whole or coming.
TEST(HTTPProtocolTest, AHeadOfExactly64KBIsTakenAndOneByteMoreRefused)
{
    const std::string start = "GET / HTTP/1.0\r\n";
    const std::string end = "\r\n\r\n";
    // Fills one header so that the whole head has the wanted size: 16 bytes of request line, 3 for
    // the header's name, 4 for the end and the rest x. For 65536 bytes that is 65513 times x.
    auto head = [&](size_t size) {
        return start + "X: " + std::string(size - start.size() - 3 - end.size(), 'x') + end;
    };
    for (size_t size : {HTTPProtocol::kMaxRequestHead, HTTPProtocol::kMaxRequestHead + 1}) {
        SCOPED_TRACE(size);
        HTTPProtocol whole(nullptr, nullptr);
        std::string bytes = head(size);
        ASSERT_EQ(bytes.size(), size);
        EXPECT_EQ(whole.addReceived(bytes), size == HTTPProtocol::kMaxRequestHead
                                                ? HTTPProtocol::Received::Complete
                                                : HTTPProtocol::Received::TooLarge);

        HTTPProtocol coming(nullptr, nullptr);
        // Without a line end the head is not complete even at the limit, so the parser waits; the
        // next byte could only make it too large.
        EXPECT_EQ(coming.addReceived(std::string(size, 'a')), size == HTTPProtocol::kMaxRequestHead
                                                                 ? HTTPProtocol::Received::NeedMore
                                                                 : HTTPProtocol::Received::TooLarge);
    }
}

using ConnectionTest = HttpServerTest;

TEST_F(ConnectionTest, ARequestSplitAcrossManyReadsIsAnsweredWhole)
{
    PageServer server("the page");
    std::string path = registerServer(server);
    std::string request = "GET " + path + "NAVCOLLECTION HTTP/1.0\r\nHost: test\r\n\r\n";
    std::vector<std::string> bytes;
    // One piece per character, so line ends and the blank line are split as well.
    for (char c : request)
        bytes.emplace_back(1, c);
    Response r = parseResponse(exchange(bytes, 2));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "the page");
    // A single entry shows that the object was asked once, after the request was whole, and got
    // the path without the part that names it.
    EXPECT_EQ(server.commands, std::vector<std::string>{"/NAVCOLLECTION"});
}

// HEAD builds the page like GET, so its Content-Length is that of the page although no body
// follows. The body of a POST is accepted but has no effect on the answer.
TEST_F(ConnectionTest, HeadAndPostAreAnsweredAsGet)
{
    PageServer server("<p>page</p>");
    std::string path = registerServer(server);
    std::string get = exchange({"GET " + path + "X HTTP/1.0\r\n\r\n"});
    Response head = parseResponse(exchange({"HEAD " + path + "X HTTP/1.0\r\n\r\n"}));
    Response post = parseResponse(exchange(
        {"POST " + path + "X HTTP/1.0\r\nContent-Length: 7\r\n\r\n", "a=1&b=2"}, 20));
    EXPECT_EQ(post.body, "<p>page</p>");
    EXPECT_EQ(post.headers, parseResponse(get).headers);
    EXPECT_EQ(head.headers, parseResponse(get).headers);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(server.commands, (std::vector<std::string>{"/X", "/X", "/X"}));
}

TEST_F(ConnectionTest, ErrorsAreAnsweredWithTheirStatus)
{
    PageServer server;
    // Two ways to fail: an exception gives 500, while an empty page means that the object has
    // nothing under this command and gives 404.
    server.page = [](const std::string& command) -> std::string {
        if (command == "/FAIL")
            throw std::runtime_error("no data base");
        return command == "/EMPTY" ? "" : "page";
    };
    std::string path = registerServer(server);
    struct Case {
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"GET " + path + "EMPTY HTTP/1.0\r\n\r\n", 404},
        {"GET /BRiSHOP.77777/X HTTP/1.0\r\n\r\n", 404},
        {"GET " + path + "FAIL HTTP/1.0\r\n\r\n", 500},
        {"GET " + path + "PAGE\r\n", 404},  // no blank behind the path: an empty path
        {"GET " + path + "PAGE HTTP/1.0\r\n\r\n", 200},
    };
    for (const auto& c : cases) {
        Response r = parseResponse(exchange({c.request}));
        EXPECT_TRUE(r.valid) << c.request;
        EXPECT_EQ(r.status, c.status) << c.request;
        // Error answers carry a body too, and its length must be right for the client to find the
        // end.
        EXPECT_EQ(r.headers["Content-Length"], std::to_string(r.body.size())) << c.request;
        EXPECT_EQ(r.headers["Connection"], "close");
    }
}

TEST_F(ConnectionTest, APageLargerThanTheSocketTakesIsSentWhole)
{
    std::string page(24 << 20, '\0');
    // The letter changes from byte to byte, and the pattern shifts with every 4096 bytes: byte 0
    // is a, byte 1 is h, byte 4096 is v. A block lost, repeated or swapped on the way therefore
    // shows in the comparison.
    for (size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    PageServer server(page);
    std::string path = registerServer(server);
    // The client reads only after a while, so that the socket fills and the rest waits for
    // write notifications; a client that stops sending after its request still gets it all.
    for (bool halfClose : {false, true}) {
        Response r = parseResponse(
            exchange({"GET " + path + "BIG HTTP/1.0\r\n\r\n"}, 0, 300, halfClose));
        EXPECT_EQ(r.status, 200) << "half-closed: " << halfClose;
        // Ends the test on a wrong size before the contents are compared.
        ASSERT_EQ(r.body.size(), page.size()) << "half-closed: " << halfClose;
        // EXPECT_EQ would print both 24 MB strings on a mismatch.
        EXPECT_TRUE(r.body == page);
    }
}

TEST_F(ConnectionTest, AnUnknownMethodOrAHeadTooLargeIsAnsweredAtOnce)
{
    PageServer server("page");
    std::string path = registerServer(server);
    struct Case {
        const char* what;
        // Sent one after the other. The DELETE request has no blank line and the last one no line
        // end, so neither head is ever complete.
        std::vector<std::string> pieces;
        int status;
    };
    const Case cases[] = {
        {"an unknown method", {"DELETE " + path + "X HTTP/1.0\r\n"}, 501},
        {"a method's name inside another word", {"XGETX " + path + "X HTTP/1.0\r\n\r\n"}, 501},
        {"a head of 64 KB and more",
         {"GET " + path + "X HTTP/1.0\r\n", "Cookie: " + std::string(70000, 'c') + "\r\n\r\n"},
         431},
        {"a request line of 64 KB and more, still coming",
         {"GET /" + std::string(HTTPProtocol::kMaxRequestHead, 'a')}, 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An answer that waited for more of the request would come at the head's deadline.
        const auto start = std::chrono::steady_clock::now();
        Response r = parseResponse(exchange(c.pieces));
        EXPECT_EQ(r.status, c.status);
        // Real time, well below the ten seconds of the head's deadline, so a late answer cannot
        // pass for an immediate one.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // The requests were refused from their heads alone; no object was asked for a page.
    EXPECT_TRUE(server.commands.empty());
}

// The deadline runs from the connection and not from the last bytes received, so a client that
// sends a header line now and then is closed like a silent one.
TEST_F(ConnectionTest, AClientIsClosedWhoseHeadIsNotCompleteInTenSeconds)
{
    struct Case {
        const char* what;
        const char* first;  // sent at once
        const char* every;  // sent every four seconds
    };
    const Case cases[] = {
        {"silent", "", ""},
        {"the rest of its head never comes", "GET / HTTP/1.0\r\n", ""},
        {"a header line now and then", "GET / HTTP/1.0\r\n", "X-Slow: 1\r\n"},
    };
    // Time stands still unless the test advances it, so the ten seconds pass without waiting. It
    // must exist before the first client connects, as the deadline is counted on this clock.
    ManualClock clock;
    PageServer server("page");
    registerServer(server);
    auto* listener = registry->listener();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackClient client(port());
        client.send(c.first);
        // The deadline must be running before the clock moves. The count of 1 also relies on the
        // previous case having ended with its connection closed.
        ASSERT_TRUE(pumpUntil([&] { return listener->openConnections() == 1; }));
        for (int i = 0; i < 2; ++i) {
            platform::Clock::advance(4000);
            client.send(c.every);
            // Lets the server take in the bytes and its timers at this time before the clock goes
            // on.
            pumpFor(50);
        }
        // Two steps of 4000 have passed; this one leads to 9000 ms, one second before the
        // deadline, and the next to 11000, one second past it.
        platform::Clock::advance(HTTPListenSocket::kHeadTimeout - 8000 - 1000);
        pumpFor(50);
        EXPECT_EQ(listener->openConnections(), 1);
        platform::Clock::advance(2000);
        EXPECT_TRUE(pumpUntil([&] { return listener->openConnections() == 0; }));
        EXPECT_TRUE(client.closedByServer());
    }
}

TEST_F(ConnectionTest, ConnectionsPastTheLimitAreAnswered503)
{
    PageServer server("page");
    std::string path = registerServer(server);
    // A second listener that allows two connections. It passes requests to the fixture's registry,
    // so the path registered there is valid on this port too.
    HTTPListenSocket small(
        [&](const std::string& p, HTTPPage& page) { registry->onRequest(p, page); }, 2);
    ASSERT_TRUE(small.listenOn(0));
    LoopbackClient first(small.port());
    LoopbackClient second(small.port());
    // Both places must be taken before the third client comes, or it could get one of them. The
    // two send nothing: an idle connection counts as well.
    ASSERT_TRUE(pumpUntil([&] { return small.servingConnections() == 2; }));

    LoopbackClient third(small.port());
    third.send("GET " + path + "X HTTP/1.0\r\n\r\n");
    // The surplus client is told 503 instead of being dropped without an answer.
    EXPECT_EQ(parseResponse(answerOf(third)).status, 503);

    first.close();
    // The place is free only when the server has noticed the close; a client connecting earlier
    // could still get 503.
    ASSERT_TRUE(pumpUntil([&] { return small.servingConnections() == 1; }));
    LoopbackClient fourth(small.port());
    fourth.send("GET " + path + "X HTTP/1.0\r\n\r\n");
    EXPECT_EQ(parseResponse(answerOf(fourth)).body, "page");
}

}  // namespace
}  // namespace kez::test
