// Many slow clients at once: each is answered or refused, none is left hanging, and the server
// goes on serving.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/shopserver/http/HttpFixture.h"

namespace kez::test {
namespace {

using SlowClientsTest = HttpServerTest;

// One client's progress through driveSlowClients: how much of the request has gone out, all that
// came back, and whether the connection was seen to end. A client still open when the time limit
// strikes keeps finished false, which the test reports as left hanging.
struct SlowClient {
    int fd = -1;
    size_t sent = 0;
    std::string received;
    bool finished = false;
};

// Connects the clients at once and sends each request a few bytes at a time, reading what comes
// back, until every client has seen its connection end or the time is up.
void driveSlowClients(std::vector<SlowClient>& clients, int port, const std::string& request,
                      std::chrono::seconds limit)
{
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The sockets are non-blocking, so connect returns before the connection stands. The loop
    // below copes with that, because a send or recv that comes too early just fails and is tried
    // again on the next pass.
    for (auto& c : clients) {
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(c.fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
    }
    // Four bytes per pass with a 10 ms sleep between passes: a request of 60 bytes needs 15
    // passes, so it takes at least about 150 ms to arrive.
    constexpr size_t kBytesPerStep = 4;
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Counts the clients not yet finished. Finished ones are skipped in the loop, so each is
    // subtracted once and the count cannot fall below zero.
    size_t open = clients.size();
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        for (auto& c : clients) {
            if (c.finished)
                continue;
            if (c.sent < request.size()) {
                size_t n = std::min(kBytesPerStep, request.size() - c.sent);
                // Only bytes the socket took advance c.sent, so after a failed or short send the
                // next pass goes on from the right byte. MSG_NOSIGNAL matters because a refused
                // client may write to a closed connection, and SIGPIPE would end the whole test
                // program.
                ssize_t sent = ::send(c.fd, request.data() + c.sent, n, MSG_NOSIGNAL);
                if (sent > 0)
                    c.sent += static_cast<size_t>(sent);
            }
            char buffer[4096];
            // Reads until nothing more is waiting, also while the request is still going out,
            // since a refusal can arrive before the request is complete.
            for (;;) {
                ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                if (n > 0) {
                    c.received.append(buffer, static_cast<size_t>(n));
                    continue;
                }
                // The test for 0 comes first because errno means something only after a failure.
                // EAGAIN, EINPROGRESS and ENOTCONN say that nothing is there yet; another error,
                // such as a reset, ends the client just as an orderly close does.
                if (n == 0 || (errno != EAGAIN && errno != EINPROGRESS && errno != ENOTCONN)) {
                    c.finished = true;
                    --open;
                }
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Closes every socket, including those that had not finished when the time ran out.
    for (auto& c : clients)
        ::close(c.fd);
}

TEST_F(SlowClientsTest, TwoHundredSlowClientsAreAllAnsweredOrRefused)
{
    PageServer server("<html>the page</html>");
    std::string path = registerServer(server);
    std::string request = "GET " + path + "NAVCOLLECTION HTTP/1.0\r\nHost: test\r\n\r\n";

    std::vector<SlowClient> clients(200);
    std::atomic<bool> done{false};
    // The clients need a thread of their own because the server runs on this thread's message
    // loop, inside pumpUntil. The driver gives up after 40 s, well within the 60 s pumped here, so
    // it can finish by itself even when clients hang.
    std::thread driver([&] {
        driveSlowClients(clients, port(), request, std::chrono::seconds(40));
        done = true;
    });
    bool ended = pumpUntil([&] { return done.load(); }, 60000);
    // The join comes before the assertion: a failing ASSERT returns from the test, and destroying
    // a thread that is still joinable would end the program.
    driver.join();
    ASSERT_TRUE(ended);

    int answered = 0;
    int refused = 0;
    for (const auto& c : clients) {
        EXPECT_TRUE(c.finished) << "a client was left hanging";
        // A client that received nothing parses to status 0 and so lands in the failure branch,
        // not among the refused.
        Response r = parseResponse(c.received);
        if (r.status == 200 && r.body == "<html>the page</html>")
            ++answered;
        else if (r.status == 503)
            ++refused;
        else
            ADD_FAILURE() << "unexpected answer: " << c.received.substr(0, 80);
    }
    EXPECT_EQ(answered + refused, 200);
    // All come from one address.
    EXPECT_GE(answered, HTTPListenSocket::kMaxPerAddress);

    // Once the crowd has gone, the listener must count no open connections, and an ordinary
    // request must still get its page.
    EXPECT_TRUE(pumpUntil([&] { return registry->listener()->openConnections() == 0; }));
    EXPECT_EQ(get(path + "AFTER").status, 200);
}

TEST_F(SlowClientsTest, ARealClientIsServedPastSlowOrSilentOnes)
{
    // One way of occupying the server: how many clients connect and what each sends before falling
    // silent. The first text stops after a header line without the blank line that ends a head, so
    // the request stays incomplete.
    struct Case {
        const char* what;
        int count;
        const char* sent;
    };
    const Case cases[] = {
        {"200 clients part way through their heads", 200, "GET / HTTP/1.0\r\nX-Slow: 1\r\n"},
        {"130 silent clients", 130, ""},
    };
    PageServer server("<html>the page</html>");
    std::string path = registerServer(server);
    auto* listener = registry->listener();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<LoopbackClient>> slow;
        for (int i = 0; i < c.count; ++i) {
            slow.push_back(std::make_unique<LoopbackClient>(port()));
            slow.back()->send(c.sent);
            // Pumps after every 16th connection, at i = 15, 31, 47 and so on, because the server
            // accepts only while this thread runs its loop.
            if (i % 16 == 15)
                pumpFor(20);  // the server accepts them as they come
        }
        // Lets the waiting clients grow older on the server before the real one arrives; this test
        // runs on the real clock.
        pumpFor(1500);
        auto start = std::chrono::steady_clock::now();
        Response r = get(path + "REAL");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "<html>the page</html>");
        // An answer within a second shows that the real client did not have to wait for the slow
        // ones to go away.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        // Drops the clients and waits for the count to reach zero, so the next case does not start
        // with places still taken.
        slow.clear();
        EXPECT_TRUE(pumpUntil([&] { return listener->openConnections() == 0; }));
    }
}

TEST_F(SlowClientsTest, ClientsTricklingTheirHeadsFromManyAddressesLeaveRoomForARealOne)
{
    // Each client sends one byte of its head every half second: none is ever quiet, and spread
    // over addresses none reaches the limit of one address.
    PageServer server("<html>the page</html>");
    std::string path = registerServer(server);
    auto* listener = registry->listener();
    const char* addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    // The head has 88 characters and no blank line, so however many of its bytes arrive, the
    // request is never complete.
    const std::string head = "GET / HTTP/1.0\r\nX-Slow: " + std::string(64, 's');
    std::vector<std::unique_ptr<LoopbackClient>> slow;
    for (const char* from : addresses)
        for (int i = 0; i < HTTPListenSocket::kMaxPerAddress; ++i)
            slow.push_back(std::make_unique<LoopbackClient>(port(), from));
    // One position shared by all clients, moved on once per round. A client that reconnects
    // continues from the common position instead of starting at the first byte. With 4 tries of 3
    // steps, 12 of the 88 bytes are sent.
    size_t sent = 0;
    auto trickle = [&] {
        for (auto& client : slow)
            client->send(head.substr(sent % head.size(), 1));
        ++sent;
    };
    int served = 0;
    const int tries = 4;
    // Each try lets 1.5 s pass in three steps with one byte per client in each, then brings the
    // slow clients back before the real one asks. The real client thus meets a refilled server
    // every time.
    for (int i = 0; i < tries; ++i) {
        for (int step = 0; step < 3; ++step) {
            trickle();
            pumpFor(500);
        }
        // Slow clients that were answered or closed come back at once.
        for (size_t c = 0; c < slow.size(); ++c) {
            // Readable means that an answer or the end of the connection has arrived. The slots
            // were filled address by address, so the division finds the slot's own address again:
            // with 32 per address, slot 70 gives 70 / 32 = 2, which is 127.0.0.4.
            pollfd p{slow[c]->fd(), POLLIN, 0};
            if (::poll(&p, 1, 0) > 0)
                slow[c] = std::make_unique<LoopbackClient>(
                    port(), addresses[c / HTTPListenSocket::kMaxPerAddress]);
        }
        if (get(path + "REAL").status == 200)
            ++served;
    }
    EXPECT_EQ(served, tries);
    slow.clear();
    EXPECT_TRUE(pumpUntil([&] { return listener->openConnections() == 0; }));
}

// Places held by the addresses as a case gives them: `count` connections of `address`, each
// waiting for its client `waited` milliseconds (nullopt: being answered).
struct Held {
    std::uint32_t address;
    int count;
    std::optional<std::uint64_t> waited;
};

// Feeds choosePlace with plain lists of places and a fixed time, so the limits can be checked to
// the exact millisecond and place without sockets or pumping.
TEST(ConnectionSharesTest, ANewConnectionIsServedOrTakesThePlaceOfOneThatWaited)
{
    using Choice = HTTPListenSocket::Choice;
    // Larger than any wait in the table, because kNow - waited is unsigned and would wrap around
    // otherwise.
    constexpr std::uint64_t kNow = 1'000'000;
    constexpr std::uint64_t kStart = HTTPListenSocket::kHeadStartBeforeMakingRoom;
    constexpr int kFew = HTTPListenSocket::kFewPerAddress;
    constexpr std::uint32_t A = 1, B = 2, C = 3, D = 4;
    struct Case {
        const char* what;
        int limit;
        std::vector<Held> held;
        std::uint32_t from;
        Choice::Kind kind;
        // The index counts single places, not Held entries. In the last row B has index 0 and the
        // answered places of A have 1 to 31, so the waiting place of A is 32. B has waited three
        // times as long, yet an address at its own limit can only trade a place of its own.
        std::size_t place;  // of TakePlace: the index among the places, in the order held
    };
    // An empty optional, so that the rows read as words. In the rows where many are past their
    // share, A holds 6 + 1 = 7 places against a share of 6. Trading one for another would leave it
    // at 7, so the new connection is refused even though one has waited long enough.
    const std::optional<std::uint64_t> answered;
    // With a limit of 8, addresses holding many share 6 places and 2 are kept for those that
    // hold few.
    const Case cases[] = {
        {"below the limit", 8, {{A, 3, answered}, {B, 3, answered}}, D, Choice::Serve, 0},
        {"full, one waited one below the head start", 8,
         {{A, 3, answered}, {B, 3, answered}, {C, 1, kStart - 1}, {C, 1, answered}}, D,
         Choice::Refuse, 0},
        {"full, one waited the head start", 8,
         {{A, 3, answered}, {B, 3, answered}, {C, 1, kStart}, {C, 1, answered}}, D,
         Choice::TakePlace, 6},
        {"full, the one that waited longest gives up its place", 8,
         {{A, 3, answered}, {B, 3, answered}, {C, 1, kStart}, {C, 1, kStart + 1}}, D,
         Choice::TakePlace, 7},
        {"full, a connection accepted just now keeps its place", 8,
         {{C, 1, 0}, {A, 3, answered}, {B, 3, answered}, {C, 1, answered}}, D, Choice::Refuse, 0},
        {"full, one accepted just now keeps it beside one that waited", 8,
         {{C, 1, 0}, {A, 3, answered}, {B, 3, answered}, {C, 1, 5000}}, D, Choice::TakePlace, 7},
        {"addresses of many at their share", 8, {{A, 6, answered}}, A, Choice::Refuse, 0},
        {"addresses of many one below their share", 8, {{A, 5, answered}}, A, Choice::Serve, 0},
        {"an address of one below many there", 8, {{A, kFew - 1, answered}, {B, 3, answered}}, A,
         Choice::Serve, 0},
        {"an address of few takes a kept place", 8, {{A, 6, answered}, {B, 1, answered}}, B,
         Choice::Serve, 0},
        {"a new address takes a kept place", 8, {{A, 6, answered}, {B, 1, answered}}, D,
         Choice::Serve, 0},
        {"addresses of many never take a kept place", 8,
         {{A, 5, answered}, {B, 3, kStart * 2}}, A, Choice::Refuse, 0},
        {"addresses of many at their share take a place of theirs that waited", 8,
         {{A, 5, answered}, {A, 1, kStart}}, A, Choice::TakePlace, 5},
        {"addresses of many past their share wait for their places to end", 8,
         {{A, 6, answered}, {A, 1, kStart * 2}}, A, Choice::Refuse, 0},
        {"a new address beside many past their share", 8, {{A, 6, answered}, {A, 1, kStart * 2}},
         D, Choice::Serve, 0},
        {"an address of few takes one of many that waited", 8,
         {{A, 5, answered}, {A, 1, kStart}, {B, 2, answered}}, D, Choice::TakePlace, 5},
        {"an address at its own limit", 128,
         {{A, HTTPListenSocket::kMaxPerAddress, answered}}, A, Choice::Refuse, 0},
        {"an address one below its own limit", 128,
         {{A, HTTPListenSocket::kMaxPerAddress - 1, answered}}, A, Choice::Serve, 0},
        {"an address at its own limit takes its own place that waited", 128,
         {{B, 1, kStart * 3}, {A, HTTPListenSocket::kMaxPerAddress - 1, answered},
          {A, 1, kStart}},
         A, Choice::TakePlace, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Spreads each Held into count places in the order listed, and turns the length of a wait
        // into the moment it began: 5000 ms becomes 1'000'000 - 5000 = 995'000.
        std::vector<HTTPListenSocket::Place> places;
        for (const Held& h : c.held)
            for (int i = 0; i < h.count; ++i)
                places.push_back(
                    {h.address, h.waited ? std::optional(kNow - *h.waited) : std::nullopt});
        Choice choice = HTTPListenSocket::choosePlace(places, c.from, kNow, c.limit);
        EXPECT_EQ(choice.kind, c.kind);
        // The place has a meaning only for TakePlace; the 0 in the other rows is a filler and is
        // not compared.
        if (c.kind == Choice::TakePlace) {
            EXPECT_EQ(choice.place, c.place);
        }
    }
}

TEST_F(SlowClientsTest, AClientThatStopsTakingItsAnswerGivesUpItsPlace)
{
    // Declared first so that it is destroyed last, after the listener and the clients that run
    // under it.
    ManualClock clock;
    // 24 MiB, far more than the socket buffers hold, so an answer nobody reads stays unfinished.
    PageServer server(std::string(24 << 20, 'p'));
    std::string path = registerServer(server);
    // A second listener with room for just 4 connections. It hands its requests to the same
    // registry, so the path obtained from registerServer works on its port too.
    HTTPListenSocket small(
        [&](const std::string& p, HTTPPage& page) { registry->onRequest(p, page); }, 4);
    ASSERT_TRUE(small.listenOn(0));
    // Four clients of one address ask for the large page and never read it.
    std::vector<std::unique_ptr<LoopbackClient>> stalled;
    for (int i = 0; i < 4; ++i) {
        stalled.push_back(std::make_unique<LoopbackClient>(small.port(), "127.0.0.2"));
        stalled.back()->send("GET " + path + "BIG HTTP/1.0\r\n\r\n");
    }
    // All four must be in the middle of their answers before the clock moves; otherwise the probe
    // could find a free place.
    ASSERT_TRUE(pumpUntil([&] { return small.servingConnections() == 4; }));
    pumpFor(200);  // their sockets fill
    // The server is full: a client of another address takes the place of one that stalled.
    auto ask = [&] {
        // The probe comes from another address than the four and is closed on return, so it holds
        // no place afterwards. Only the status is looked at, since the page for X is the same 24
        // MiB.
        LoopbackClient probe(small.port(), "127.0.0.3");
        probe.send("GET " + path + "X HTTP/1.0\r\n\r\n");
        return parseResponse(answerOf(probe)).status;
    };
    // Checks both sides of the limit: one millisecond short of the head start the probe is
    // refused, and at exactly the head start it gets a place. The pumping above adds nothing to
    // the wait because the clock is set by hand.
    platform::Clock::advance(HTTPListenSocket::kHeadStartBeforeMakingRoom - 1);
    EXPECT_EQ(ask(), 503);
    platform::Clock::advance(1);
    EXPECT_EQ(ask(), 200);
    // One of the four was closed for it; the others still wait for their clients.
    EXPECT_TRUE(pumpUntil([&] { return small.openConnections() == 3; }));
    EXPECT_EQ(small.servingConnections(), 3);
}

}  // namespace
}  // namespace kez::test
