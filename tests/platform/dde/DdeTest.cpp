/*
 * Runs DDE conversations both within one process and between the test and spawned peer programs,
 * with the test as server or as client. What reaches the test's instance goes through one
 * callback, which records it in a Seen that the test then inspects. The callback runs only while
 * the test's thread handles messages, so tests wait through pumpUntil, pumpFor, readLine or a
 * synchronous transaction. String handles, the size bound, the user check, advise links, timeouts
 * and a killed server are covered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dde/Dde.h"
#include "platform/gui/Messages.h"
#include "tests/platform/dde/DdePeerProcess.h"
#include "tests/support/LoopbackClient.h"

namespace kez::test {
namespace {

HDDEDATA handleOf(std::uintptr_t value) { return reinterpret_cast<HDDEDATA>(value); }

// What the test's own instance saw, for the callback to fill in.
struct Seen {
    std::vector<std::vector<BYTE>> executes;
    std::vector<DdeCallbackUlong> advreqLeft;  // data1 of each XTYP_ADVREQ
    std::vector<std::string> advdata;
    int advstarts = 0;
    int disconnects = 0;
    int completions = 0;
    // For XTYP_XACT_COMPLETE, data1 is the transaction's id and data2 its status flags. The id
    // must equal the one DdeClientTransaction gave out.
    DdeCallbackUlong completedId = 0;
    DdeCallbackUlong completedStatus = 0;
    std::string answer = "answer";
    // The callback is not told which instance it runs for, yet needs it to create a data handle.
    DWORD instance = 0;
};
// The callback is a plain function with no argument for user data, so it finds the current test's
// record here. Set from SetUp to TearDown, it must not be null while an instance exists.
Seen* g_seen = nullptr;

// Serves both ends: connect, advise start, execute and advise request arrive as server, advise
// data and completion as client. It accepts any topic and item; a test that needs a refusal would
// have to add one.
HDDEDATA testCallback(UINT type, UINT format, HCONV, HSZ, HSZ item, HDDEDATA data,
                      DdeCallbackUlong data1, DdeCallbackUlong data2)
{
    Seen& seen = *g_seen;
    switch (type) {
    case XTYP_CONNECT: return handleOf(1);
    case XTYP_ADVSTART: ++seen.advstarts; return handleOf(1);
    case XTYP_EXECUTE: {
        // With no buffer the call only returns the size; the second call then copies that many
        // bytes.
        DWORD size = DdeGetData(data, nullptr, 0, 0);
        std::vector<BYTE> bytes(size);
        DdeGetData(data, bytes.data(), size, 0);
        seen.executes.push_back(std::move(bytes));
        return handleOf(DDE_FACK);
    }
    case XTYP_ADVREQ:
        // data1 counts the requests still to come for the same post, so three links give 2, 1, 0.
        seen.advreqLeft.push_back(data1);
        return DdeCreateDataHandle(seen.instance,
                                   reinterpret_cast<LPBYTE>(seen.answer.data()),
                                   static_cast<DWORD>(seen.answer.size()), 0, item, format, 0);
    case XTYP_ADVDATA: {
        DWORD size = 0;
        BYTE* bytes = DdeAccessData(data, &size);
        // Built from pointer and size, as the data may hold zero bytes and need not end in one.
        seen.advdata.emplace_back(reinterpret_cast<char*>(bytes), size);
        return handleOf(DDE_FACK);
    }
    case XTYP_DISCONNECT: ++seen.disconnects; return nullptr;
    case XTYP_XACT_COMPLETE:
        ++seen.completions;
        seen.completedId = data1;
        seen.completedStatus = data2;
        return nullptr;
    default: return nullptr;
    }
}

class DdeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before DdeInitializeA, since the callback follows this pointer without a
        // check.
        g_seen = &seen_;
        ASSERT_EQ(DdeInitializeA(&instance_, &testCallback, APPCLASS_STANDARD, 0),
                  DMLERR_NO_ERROR);
        seen_.instance = instance_;
        service_ = DdeCreateStringHandleA(instance_, serviceName_.c_str(), CP_WINANSI);
        topic_ = DdeCreateStringHandleA(instance_, "Topic", CP_WINANSI);
        item_ = DdeCreateStringHandleA(instance_, "Item", CP_WINANSI);
    }
    void TearDown() override
    {
        // Uninitialising ends open conversations and may still call the callback, so the record is
        // let go only afterwards.
        DdeUninitialize(instance_);
        g_seen = nullptr;
    }
    void registerService()
    {
        ASSERT_TRUE(DdeNameService(instance_, service_, nullptr, DNS_REGISTER));
    }
    // The peer's arguments are its role, the service, the topic, then the remaining words:
    // {"server", "400"} becomes "server", the service name, "topic", "400". The topic is in lower
    // case while the test's handle says "Topic", so each conversation also relies on names
    // matching in any case.
    DdePeerProcess peer(const std::vector<std::string>& words)
    {
        std::vector<std::string> all{KEZ_DDE_TESTPEER, words[0], serviceName_, "topic"};
        all.insert(all.end(), words.begin() + 1, words.end());
        return DdePeerProcess(all);
    }

    Seen seen_;
    DWORD instance_ = 0;
    // Each test its own name, as other test programs may run beside it.
    std::string serviceName_ =
        std::string("Test") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    HSZ service_ = nullptr;
    HSZ topic_ = nullptr;
    HSZ item_ = nullptr;
};

TEST_F(DdeTest, StringHandlesAreOnePerNameWhateverTheCase)
{
    HSZ upper = DdeCreateStringHandleA(instance_, "ESTIMATE", CP_WINANSI);
    HSZ lower = DdeCreateStringHandleA(instance_, "estimate", CP_WINANSI);
    EXPECT_EQ(DdeCmpStringHandles(upper, lower), 0);
    EXPECT_NE(DdeCmpStringHandles(upper, topic_), 0);
    char text[4];
    // The result is the full length, 8, though only three characters and the terminator fit. They
    // read "EST" through the lower-case handle because the name keeps the spelling it was first
    // created with.
    EXPECT_EQ(DdeQueryStringA(instance_, lower, text, sizeof text, CP_WINANSI), 8u);
    EXPECT_STREQ(text, "EST");
    // Counted: the name stays until its last handle is freed.
    EXPECT_TRUE(DdeFreeStringHandle(instance_, upper));
    EXPECT_EQ(DdeQueryStringA(instance_, lower, nullptr, 0, CP_WINANSI), 8u);
    EXPECT_TRUE(DdeFreeStringHandle(instance_, lower));
    EXPECT_EQ(DdeQueryStringA(instance_, lower, nullptr, 0, CP_WINANSI), 0u);
    // A name may have 255 characters at most, so 256 is the first length refused.
    EXPECT_EQ(DdeCreateStringHandleA(instance_, std::string(256, 'x').c_str(), CP_WINANSI),
              nullptr);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_INVALIDPARAMETER);
}

TEST_F(DdeTest, OnlyTheSameUserIsAPeer)
{
    EXPECT_TRUE(platform::dde::peerAllowed(::geteuid()));
    EXPECT_FALSE(platform::dde::peerAllowed(::geteuid() + 1));
    // Root is no exception: user 0 is refused too, unless the test itself runs as root.
    EXPECT_FALSE(platform::dde::peerAllowed(0) && ::geteuid() != 0);
}

// The instance talks to itself: a thread waiting on its synchronous transaction serves its own
// server meanwhile. Data is carried byte for byte up to the bound, and refused beyond it.
TEST_F(DdeTest, ExecuteCarriesBytesUpToTheBound)
{
    registerService();
    HCONV conversation = DdeConnect(instance_, service_, topic_, nullptr);
    ASSERT_NE(conversation, nullptr);
    // Zero bytes at the start and inside, and bytes above 0x7f, would expose any handling of the
    // data as text.
    std::vector<BYTE> small{0, 0xff, 'A', 0, 0x80, 7};
    std::vector<BYTE> largest(platform::dde::kMaxTransactionData, 0x5a);
    largest.back() = 0;
    for (const auto& bytes : {small, largest}) {
        DWORD status = 0;
        EXPECT_TRUE(DdeClientTransaction(const_cast<BYTE*>(bytes.data()),
                                         static_cast<DWORD>(bytes.size()), conversation, nullptr,
                                         1, XTYP_EXECUTE, 20000, &status));
        EXPECT_EQ(status, DDE_FACK);
        ASSERT_FALSE(seen_.executes.empty());
        // Compared inside EXPECT_TRUE so that a failure does not print both vectors, the larger of
        // which is as long as the bound.
        EXPECT_TRUE(seen_.executes.back() == bytes);
    }
    std::vector<BYTE> tooLarge(platform::dde::kMaxTransactionData + 1);
    EXPECT_FALSE(DdeClientTransaction(tooLarge.data(), static_cast<DWORD>(tooLarge.size()),
                                      conversation, nullptr, 1, XTYP_EXECUTE, 20000, nullptr));
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeCreateDataHandle(instance_, nullptr, static_cast<DWORD>(tooLarge.size()), 0,
                                  nullptr, 1, 0),
              nullptr);
    // Still the two accepted sends: the oversized one was turned down before it reached the server
    // side.
    EXPECT_EQ(seen_.executes.size(), 2u);
}

TEST_F(DdeTest, ExecuteFromAnotherProcess)
{
    registerService();
    DdePeerProcess client = peer({"execute", "00ff41420000"});
    // Waiting for the line also pumps messages, which is what lets this thread serve the execute.
    // The 8000 is DDE_FACK in hexadecimal, the value the callback returned.
    EXPECT_EQ(client.readLine(), "ack 8000");
    ASSERT_EQ(seen_.executes.size(), 1u);
    EXPECT_TRUE((seen_.executes[0] == std::vector<BYTE>{0, 0xff, 'A', 'B', 0, 0}));
    EXPECT_EQ(client.exitCode(), 0);
}

// Every linked client gets each answer once, and the server's ADVREQ ran for each before the
// post returned.
TEST_F(DdeTest, PostAdviseAnswersEveryLinkedClientOnce)
{
    registerService();
    std::vector<DdePeerProcess> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(peer({"client", "ITEM", "1"}));
    // All three links must stand before the post; a client linking later would miss it and upset
    // the countdown.
    for (auto& client : clients)
        ASSERT_EQ(client.readLine(), "linked");
    EXPECT_EQ(seen_.advstarts, 3);
    ASSERT_TRUE(DdePostAdvise(instance_, topic_, item_));
    EXPECT_EQ(seen_.advreqLeft, (std::vector<DdeCallbackUlong>{2, 1, 0}));
    for (auto& client : clients) {
        // The hexadecimal digits are the bytes of "answer": 61 is 'a', 6e is 'n', and so on.
        EXPECT_EQ(client.readLine(), "data 616e73776572");
        EXPECT_EQ(client.exitCode(), 0);  // it saw no second answer
    }
    // Their conversations ended with them: a further post asks for nothing.
    pumpUntil([&] { return seen_.disconnects == 3; });
    ASSERT_TRUE(DdePostAdvise(instance_, topic_, item_));
    EXPECT_EQ(seen_.advreqLeft.size(), 3u);
}

// The server runs a nested message loop for a while before it acknowledges; an asynchronous
// execute returns at once and completes afterwards, a synchronous one times out meanwhile.
TEST_F(DdeTest, AsynchronousAndTimedOutExecutes)
{
    DdePeerProcess server = peer({"server", "400"});
    ASSERT_EQ(server.readLine(), "ready");
    HCONV conversation = DdeConnect(instance_, service_, topic_, nullptr);
    ASSERT_NE(conversation, nullptr);
    BYTE bytes[] = {1, 2, 3};
    DWORD id = 0;
    auto start = std::chrono::steady_clock::now();
    // With TIMEOUT_ASYNC the last argument receives the transaction's id, not a status. Returning
    // within 200 ms shows that the call did not wait for the server's 400.
    ASSERT_TRUE(DdeClientTransaction(bytes, sizeof bytes, conversation, nullptr, 1, XTYP_EXECUTE,
                                     TIMEOUT_ASYNC, &id));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    ASSERT_TRUE(pumpUntil([&] { return seen_.completions == 1; }));
    EXPECT_EQ(seen_.completedId, id);
    EXPECT_EQ(seen_.completedStatus, DDE_FACK);

    start = std::chrono::steady_clock::now();
    // The 100 ms timeout runs out well before the server answers at about 400, and the 350 ms
    // limit below proves that the call did not stay for that answer.
    EXPECT_FALSE(DdeClientTransaction(bytes, sizeof bytes, conversation, nullptr, 1, XTYP_EXECUTE,
                                      100, nullptr));
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_EXECACKTIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
    // The late answer is dropped; the conversation goes on.
    pumpFor(500);
    DWORD status = 0;
    EXPECT_TRUE(DdeClientTransaction(bytes, sizeof bytes, conversation, nullptr, 1, XTYP_EXECUTE,
                                     5000, &status));
    EXPECT_EQ(status, DDE_FACK);
    // Only the asynchronous execute reports a completion; the synchronous ones and the late answer
    // add none.
    EXPECT_EQ(seen_.completions, 1);
}

// A killed server ends the transaction waiting on it and its conversation; its name entry goes
// with the next connection attempt.
TEST_F(DdeTest, KilledServerEndsItsConversations)
{
    // The server holds back its acknowledgement for ten seconds, so the first execute is still
    // open when the process is killed.
    DdePeerProcess server = peer({"server", "10000"});
    ASSERT_EQ(server.readLine(), "ready");
    HCONV conversation = DdeConnect(instance_, service_, topic_, nullptr);
    ASSERT_NE(conversation, nullptr);
    BYTE bytes[] = {1};
    DWORD id = 0;
    ASSERT_TRUE(DdeClientTransaction(bytes, sizeof bytes, conversation, nullptr, 1, XTYP_EXECUTE,
                                     TIMEOUT_ASYNC, &id));
    pumpFor(100);
    server.kill();
    auto start = std::chrono::steady_clock::now();
    // The failure must come from the broken conversation: five seconds is far below the 20-second
    // timeout.
    EXPECT_FALSE(DdeClientTransaction(bytes, sizeof bytes, conversation, nullptr, 1, XTYP_EXECUTE,
                                      20000, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(seen_.disconnects, 1);
    // The open asynchronous execute is dropped with its conversation; the callback hears of the
    // disconnect only.
    EXPECT_EQ(seen_.completions, 0);
    EXPECT_EQ(DdeConnect(instance_, service_, topic_, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_NO_CONV_ESTABLISHED);
    std::string stem = "dde-" + serviceName_;
    // The entries' file names are in lower case, so the stem is lowered too; otherwise the search
    // below would find nothing even if an entry were left.
    for (char& c : stem)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::filesystem::path folder = std::getenv("KEZ_COM_RUNTIME_DIR");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(stem), std::string::npos);
}

}  // namespace
}  // namespace kez::test
