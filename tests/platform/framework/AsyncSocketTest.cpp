// The asynchronous sockets: which notifications arrive, in which order, and when they are held
// back until the call that re-enables them. Each scenario's recording is compared whole.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/AsyncSocket.h"
#include "platform/gui/Messages.h"
#include "tests/support/LoopbackClient.h"

namespace {

using kez::test::LoopbackClient;
using kez::test::pumpFor;
using kez::test::pumpUntil;

using Log = std::vector<std::string>;

// Sets up CAsyncSocket pairs over loopback and checks what their callbacks report. RecordingSocket
// writes every callback as a line with its socket's name into one log, which the listener and the
// accepted sockets share, so order across sockets shows too. Each test that needs a connection
// gets it from the fixture's connect(), which empties the log before returning. Waiting follows
// two patterns: pumpUntil for a notification that must come, and pumpFor(50) to show that no
// further one does.
class RecordingSocket : public CAsyncSocket {
public:
    RecordingSocket(Log& log, std::string name) : log_(log), name_(std::move(name)) {}

protected:
    void OnAccept(int error) override { record("accept", error); }
    void OnReceive(int error) override { record("read", error); }
    void OnSend(int error) override { record("write", error); }
    void OnClose(int error) override { record("close", error); }

private:
    void record(const char* what, int error)
    {
        // An error of 0 adds no number, so a plain close reads "connection close" while a reset
        // reads the same followed by its error code.
        log_.push_back(name_ + " " + what + (error ? " " + std::to_string(error) : ""));
    }

    Log& log_;
    std::string name_;
};

class AsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxSocketInit());
        // Port 0 lets the system pick a free port; GetSockName below reads back which one, for the
        // clients to connect to.
        ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
        ASSERT_TRUE(listener.Listen());
        std::string address;
        ASSERT_TRUE(listener.GetSockName(address, port));
        EXPECT_EQ(address, "127.0.0.1");
    }

    // A client connected and accepted into `connection`, selecting read and close.
    std::unique_ptr<LoopbackClient> connect(RecordingSocket& connection)
    {
        auto client = std::make_unique<LoopbackClient>(static_cast<int>(port));
        size_t before = log.size();
        // Accept needs a connection that has already arrived, so this waits for the listener's own
        // "accept" line first.
        EXPECT_TRUE(pumpUntil([&] { return log.size() > before; }));
        EXPECT_TRUE(listener.Accept(connection));
        EXPECT_TRUE(connection.AsyncSelect(FD_READ | FD_CLOSE));
        // Drops the "listener accept" line, so that tests compare only what the connection
        // records.
        log.clear();
        return client;
    }

    std::string receive(CAsyncSocket& socket, int length)
    {
        std::string bytes(static_cast<size_t>(length), '\0');
        int n = socket.Receive(bytes.data(), length);
        // Both 0 (the peer closed) and SOCKET_ERROR give an empty string; a short read gives just
        // the bytes that came.
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return bytes;
    }

    // Declared before the listener, which holds a reference to it: members are destroyed in
    // reverse, so the log outlives the socket.
    Log log;
    RecordingSocket listener{log, "listener"};
    UINT port = 0;
};

TEST_F(AsyncSocketTest, ReadIsNotifiedOnceUntilReceiveReenablesIt)
{
    RecordingSocket connection(log, "connection");
    auto client = connect(connection);
    client->send("abc");
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    client->send("def");
    pumpFor(50);
    // The second send adds no line, because the first notification has not yet been answered by a
    // Receive.
    EXPECT_EQ(log, (Log{"connection read"}));

    // Takes 2 of the 6 bytes. The 4 left over make this Receive bring a second notification; the
    // next one empties the socket, so only the close follows.
    EXPECT_EQ(receive(connection, 2), "ab");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(receive(connection, 100), "cdef");
    client->close();
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 3; }));
    pumpFor(50);
    EXPECT_EQ(log, (Log{"connection read", "connection read", "connection close"}));
    EXPECT_EQ(receive(connection, 10), "");
}

TEST_F(AsyncSocketTest, CloseWaitsUntilTheDataIsRead)
{
    RecordingSocket connection(log, "connection");
    auto client = connect(connection);
    client->send("last words");
    client->close();
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    pumpFor(50);
    // The peer has closed already, but the close is held back while the 10 bytes are unread.
    EXPECT_EQ(log, (Log{"connection read"}));
    EXPECT_EQ(receive(connection, 100), "last words");
    ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (Log{"connection read", "connection close"}));
}

TEST_F(AsyncSocketTest, AResetClosesWithItsError)
{
    RecordingSocket connection(log, "connection");
    auto client = connect(connection);
    client->reset();
    ASSERT_TRUE(pumpUntil([&] { return !log.empty(); }));
    pumpFor(50);
    EXPECT_EQ(log, (Log{"connection close " + std::to_string(WSAECONNRESET)}));
}

TEST_F(AsyncSocketTest, WriteIsNotifiedWhenRoomReturnsAfterAFullBuffer)
{
    RecordingSocket connection(log, "connection");
    auto client = connect(connection);
    const std::string block(65536, 'x');
    size_t sent = 0;
    // The client reads nothing here, so the buffers between the two ends fill until a Send would
    // block.
    for (;;) {
        int n = connection.Send(block.data(), static_cast<int>(block.size()));
        if (n == SOCKET_ERROR) {
            EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
            break;
        }
        sent += static_cast<size_t>(n);
    }
    // Selecting write while the buffer is full must stay silent; the notification is due only once
    // the client has made room.
    ASSERT_TRUE(connection.AsyncSelect(FD_WRITE | FD_CLOSE));
    pumpFor(50);
    EXPECT_TRUE(log.empty());

    size_t read = 0;
    std::vector<char> buffer(1 << 20);
    ASSERT_TRUE(pumpUntil([&] {
        pollfd p{client->fd(), POLLIN, 0};
        // Polling with a zero timeout keeps recv from blocking, so control returns to pumpUntil
        // and messages go on being dispatched between drains.
        while (::poll(&p, 1, 0) > 0) {
            ssize_t n = ::recv(client->fd(), buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            read += static_cast<size_t>(n);
        }
        return !log.empty();
    }));
    EXPECT_EQ(log, (Log{"connection write"}));
    EXPECT_GT(sent, 0u);
}

TEST_F(AsyncSocketTest, ANotificationForAClosedSocketReachesNoLaterSocket)
{
    auto first = std::make_unique<RecordingSocket>(log, "first");
    auto client = connect(*first);
    client->send("x");
    // The notification is posted (the queue is looked at) but not yet dispatched.
    MSG msg;
    ASSERT_TRUE(pumpUntil([&] { return PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0; }));
    // Destroys the socket while its read notification is still queued. Both ends are closed, so
    // their descriptor numbers are free for the next sockets to take.
    first.reset();
    client.reset();

    RecordingSocket second(log, "second");
    auto secondClient = connect(second);
    pumpFor(50);
    // log.front() is evaluated only when the check fails, and then the log has a line.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(AsyncSocketTest, ADeselectedKindIsDropped)
{
    RecordingSocket connection(log, "connection");
    auto client = connect(connection);
    client->send("x");
    MSG msg;
    ASSERT_TRUE(pumpUntil([&] { return PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != 0; }));
    // The read message is already in the queue, so the new selection has to count at dispatch, not
    // only when posting.
    ASSERT_TRUE(connection.AsyncSelect(FD_CLOSE));
    pumpFor(50);
    EXPECT_TRUE(log.empty());
}

TEST_F(AsyncSocketTest, CreateReportsAPortInUse)
{
    RecordingSocket second(log, "second");
    // The clash may show in Create or only in Listen; the && accepts either and leaves the failing
    // call's error to be read.
    bool listening = second.Create(port, SOCK_STREAM, FD_ACCEPT, "127.0.0.1") && second.Listen();
    EXPECT_FALSE(listening);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEADDRINUSE);
}

}  // namespace
