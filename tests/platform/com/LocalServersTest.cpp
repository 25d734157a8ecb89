// Local servers: starting and sharing them, how they end, what happens when one dies,
// references across three processes, the runtime folder and the callers a server accepts.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <filesystem>
#include <fstream>
#include <latch>
#include <optional>
#include <sstream>
#include <pwd.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/RemoteApartment.h"
#include "platform/os/Guid.h"
#include "tests/platform/com/RemoteFixture.h"

using namespace platform::com;
using platform::Registry;
using namespace kez::test;
using namespace std::chrono_literals;

namespace {

class LocalServers : public RemoteFixture {
protected:
    // The socket of the running test server's apartment.
    std::string serverSocket() const
    {
        char name[128] = {};
        if (::readlink(classEntry(CLSID_RemoteTest).c_str(), name, sizeof name - 1) <= 0)
            return {};
        return runtimeFolder() + "/" + name;
    }
    // The process of the running first or second test server (its apartment's name begins
    // with it); 0: none.
    pid_t serverProcess(REFCLSID clsid = CLSID_RemoteTest) const
    {
        char name[128] = {};
        if (::readlink(classEntry(clsid).c_str(), name, sizeof name - 1) <= 0)
            return 0;
        return remote::apartmentProcess(name);
    }
    pid_t peerServerProcess() const { return serverProcess(CLSID_RemoteTest2); }
};

bool entryExists(const std::string& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string errorDescription()
{
    ComPtr<IErrorInfo> info = takeErrorInfo(nullptr, IID_NULL);
    Bstr description;
    if (info)
        info->GetDescription(description.out());
    return description.ansi();
}

// A raw connection to a socket, with a time limit on each send and receive; -1 on failure.
int rawConnection(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A frame's header: the length of what follows it, a Hello's type and call id 1.
std::string helloHeader(std::uint32_t length)
{
    std::string header(platform::com::remote::kFrameHeader, '\0');
    std::memcpy(header.data(), &length, 4);
    header[4] = static_cast<char>(platform::com::remote::FrameType::Hello);
    header[5] = 1;
    return header;
}

// A process's resident memory in kB.
long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

TEST_F(LocalServers, StartsTheServerOnceAndSharesItWithOtherClients)
{
    EXPECT_FALSE(entryExists(classEntry(CLSID_RemoteTest)));
    auto object = create();
    ASSERT_TRUE(object);
    pid_t server = processOf(object.get());
    EXPECT_NE(server, ::getpid());
    EXPECT_TRUE(entryExists(classEntry(CLSID_RemoteTest)));

    EXPECT_EQ(programOutput(std::string(KEZ_COM_TESTCLIENT) + " pid"),
              "pid " + std::to_string(server));
    auto second = create();
    EXPECT_EQ(processOf(second.get()), server);
}

TEST_F(LocalServers, ServerStartedByComEndsWithItsLastObjectAndLock)
{
    auto object = create();
    pid_t server = processOf(object.get());
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_RemoteTest, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                               factory.outVoid()),
              S_OK);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    object.reset();
    factory.reset();
    EXPECT_FALSE(waitForEnd(server, 300ms)) << "the lock keeps the server";

    ASSERT_EQ(CoGetClassObject(CLSID_RemoteTest, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                               factory.outVoid()),
              S_OK);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory.reset();
    EXPECT_TRUE(waitForEnd(server));
    EXPECT_FALSE(entryExists(classEntry(CLSID_RemoteTest)));
}

TEST_F(LocalServers, ServerStartedByHandKeepsRunningAndIsReplacedWhenItDies)
{
    pid_t server = spawnProgram({KEZ_COM_TESTSERVER});
    ASSERT_GT(server, 0);
    for (int i = 0; i < 500 && !entryExists(classEntry(CLSID_RemoteTest)); ++i)
        std::this_thread::sleep_for(10ms);
    auto object = create();
    EXPECT_EQ(processOf(object.get()), server);
    object.reset();
    EXPECT_FALSE(waitForEnd(server, 300ms));

    // Killed, it leaves its entry in the table behind; the next client starts a new server.
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    auto again = create();
    ASSERT_TRUE(again);
    EXPECT_NE(processOf(again.get()), server);
}

TEST_F(LocalServers, ServerKilledMidCallFailsTheCallAtOnce)
{
    auto object = create();
    pid_t server = processOf(object.get());
    std::thread killer([server] {
        std::this_thread::sleep_for(200ms);
        ::kill(server, SIGKILL);
    });
    auto start = std::chrono::steady_clock::now();
    HRESULT hr = object->Sleep(30000);
    auto elapsed = std::chrono::steady_clock::now() - start;
    killer.join();
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);
    EXPECT_LT(elapsed, 1200ms);
    LONG sum = 0;
    EXPECT_EQ(object->Add(1, 2, &sum), RPC_E_DISCONNECTED);
}

// Under a deadline a call that outlasts it fails at the deadline; the late reply is dropped, and
// the connection serves the next call; a call within the deadline, and one made after the
// deadline's scope, take their time.
TEST_F(LocalServers, CallsUnderADeadlineFailWhenItPasses)
{
    auto object = create();
    struct Case {
        const char* name;
        std::optional<std::chrono::milliseconds> deadline;
        LONG sleep;
        HRESULT result;
        std::chrono::milliseconds atLeast, below;
    };
    const Case cases[] = {
        {"past the deadline", 300ms, 2000, RPC_E_TIMEOUT, 290ms, 1500ms},
        {"within the deadline", 2000ms, 100, S_OK, 100ms, 1500ms},
        {"without a deadline", std::nullopt, 600, S_OK, 600ms, 5000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CallDeadline> scope;
        if (c.deadline)
            scope.emplace(*c.deadline);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(object->Sleep(c.sleep), c.result);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, c.atLeast);
        EXPECT_LT(elapsed, c.below);
        scope.reset();
        LONG sum = 0;
        EXPECT_EQ(object->Add(1, 2, &sum), S_OK);  // waits for the server to finish the sleep
        EXPECT_EQ(sum, 3);
    }
    EXPECT_FALSE(CallDeadline::current());
}

TEST_F(LocalServers, ClientThatDiesReleasesItsReferences)
{
    auto object = create();
    auto objectCount = [&] {
        LONG count = -1;
        object->get_ObjectCount(&count);
        return count;
    };
    auto waitForCount = [&](LONG wanted) {
        for (int i = 0; i < 500 && objectCount() != wanted; ++i)
            std::this_thread::sleep_for(10ms);
        return objectCount();
    };
    pid_t client = spawnProgram({KEZ_COM_TESTCLIENT, "hold"});
    ASSERT_GT(client, 0);
    ASSERT_EQ(waitForCount(2), 2) << "the client's object";
    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, 0);
    EXPECT_EQ(waitForCount(1), 1);
}

// Processor time a process has used (user and system), in seconds.
double processorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {  // utime and stime are fields 14 and 15
        if (i == 14)
            user = std::stoul(field);
        if (i == 15)
            system = std::stoul(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double threadProcessorSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Both ends look for the next message for a moment before they sleep: neither may keep looking,
// whether a call takes long, a connection stays open unused, or one has closed.
TEST_F(LocalServers, CallerAndServerSleepWhileNothingComes)
{
    auto object = create();
    pid_t server = processOf(object.get());
    EXPECT_EQ(programOutput(std::string(KEZ_COM_TESTCLIENT) + " pid"),
              "pid " + std::to_string(server));

    const double caller = threadProcessorSeconds();
    ASSERT_EQ(object->Sleep(400), S_OK);
    EXPECT_LT(threadProcessorSeconds() - caller, 0.1) << "the caller kept looking for the answer";

    const double served = processorSeconds(server);
    std::this_thread::sleep_for(600ms);
    EXPECT_LT(processorSeconds(server) - served, 0.1) << "the idle server kept looking";
}

TEST_F(LocalServers, ServerThatCannotStartOrDoesNotRegisterFails)
{
    constexpr CLSID kBroken = guid("3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6BFF");
    const char* commands[] = {"/nonexistent/kez-server", "/bin/true"};
    for (const char* command : commands) {
        Registry::writeString("HKEY_CLASSES_ROOT\\CLSID\\" + platform::guidText(kBroken) +
                                  "\\LocalServer32",
                              "", command);
        ComPtr<IUnknown> object;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(CoCreateInstance(kBroken, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                   object.outVoid()),
                  CO_E_SERVER_EXEC_FAILURE);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_NE(errorDescription().find(command), std::string::npos) << command;
    }
}

TEST_F(LocalServers, ServerProgramOthersCanChangeIsNotStarted)
{
    constexpr CLSID kCopied = guid("3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6BFE");
    std::string folder = dir_.file("open");
    std::filesystem::create_directory(folder);
    std::string program = folder + "/server";
    std::filesystem::copy_file(KEZ_COM_TESTSERVER, program);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    Registry::writeString("HKEY_CLASSES_ROOT\\CLSID\\" + platform::guidText(kCopied) +
                              "\\LocalServer32",
                          "", program);
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(kCopied, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               object.outVoid()),
              E_ACCESSDENIED);
    std::string description = errorDescription();
    EXPECT_NE(description.find(program), std::string::npos) << description;
    EXPECT_NE(description.find("can be written by all users"), std::string::npos) << description;
}

TEST_F(LocalServers, NamedHostMustBeThisComputer)
{
    COSERVERINFO elsewhere{0, const_cast<LPOLESTR>(u"elsewhere.example"), nullptr, 0};
    MULTI_QI answer{&IRemoteTest::iid, nullptr, S_OK};
    EXPECT_EQ(CoCreateInstanceEx(CLSID_RemoteTest, nullptr, CLSCTX_REMOTE_SERVER, &elsewhere, 1,
                                 &answer),
              RPC_S_SERVER_UNAVAILABLE);
    EXPECT_NE(errorDescription().find("elsewhere.example"), std::string::npos);

    COSERVERINFO here{0, const_cast<LPOLESTR>(u"localhost"), nullptr, 0};
    ASSERT_EQ(CoCreateInstanceEx(CLSID_RemoteTest, nullptr, CLSCTX_REMOTE_SERVER, &here, 1,
                                 &answer),
              S_OK);
    ASSERT_EQ(answer.hr, S_OK);
    auto object = ComPtr<IRemoteTest>::attach(static_cast<IRemoteTest*>(answer.pItf));
    servers_.push_back(processOf(object.get()));
}

TEST_F(LocalServers, RuntimeFolderIsPrivateToTheUser)
{
    TempDir other;
    ::chmod(other.path().c_str(), 0755);
    {
        ScopedEnvironment shared("KEZ_COM_RUNTIME_DIR", other.path());
        ComPtr<IRemoteTest> object;
        EXPECT_EQ(CoCreateInstance(CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER,
                                   IRemoteTest::iid, object.outVoid()),
                  E_ACCESSDENIED);
        EXPECT_NE(errorDescription().find("not private"), std::string::npos);
    }
    create();
    struct stat info{};
    ASSERT_EQ(::stat(runtimeFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(RuntimeFolder, WithoutTheEnvironmentsFolderItIsOneNoOtherUserCanMakeFirst)
{
    // Run as another user when the test may, with that user's name in /tmp taken by root first
    // (as a hostile user would take it); else as this user.
    constexpr uid_t kOther = 65534;
    const bool asOther = ::geteuid() == 0;
    const uid_t user = asOther ? kOther : ::geteuid();
    TempDir home;
    ::chmod(home.path().c_str(), 0755);
    const std::string taken = "/tmp/kez-com-" + std::to_string(user);
    const bool planted = asOther && ::mkdir(taken.c_str(), 0755) == 0;
    if (asOther) {
        ASSERT_EQ(::chown(home.path().c_str(), kOther, kOther), 0);
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asOther && (::setgid(kOther) != 0 || ::setuid(kOther) != 0))
            ::_exit(3);
        ::setenv("HOME", home.path().c_str(), 1);
        for (const char* name : {"KEZ_COM_RUNTIME_DIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            ::unsetenv(name);
        std::string folder;
        struct stat info{};
        bool made = SUCCEEDED(remote::runtimeFolder(folder)) &&
                    folder == home.path() + "/.config/kez/com" &&
                    ::stat(folder.c_str(), &info) == 0 && (info.st_mode & 0777) == 0700;
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (planted)
        ::rmdir(taken.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the runtime folder is not the user's own";
    if (asOther)
        std::filesystem::remove_all(home.path() + "/.config");
}

TEST_F(LocalServers, ReferencesPassedOnReachTheExporterAndOutliveTheMiddle)
{
    auto vehicle = create(CLSID_RemoteTest);
    auto shop = create(CLSID_RemoteTest2);
    pid_t vehicleServer = processOf(vehicle.get());
    pid_t shopServer = processOf(shop.get());
    ASSERT_NE(vehicleServer, shopServer);

    ASSERT_EQ(shop->put_Peer(vehicle.get()), S_OK);
    vehicle.reset();  // only the shop holds the vehicle now
    LONG pid = 0;
    ASSERT_EQ(shop->PeerProcessId(&pid), S_OK);
    EXPECT_EQ(pid, vehicleServer);
    ASSERT_EQ(shop->PeerCallerProcessId(&pid), S_OK);
    EXPECT_EQ(pid, shopServer) << "the shop calls the vehicle's server itself";

    ComPtr<IRemoteTest> first, second;
    ASSERT_EQ(shop->get_Peer(first.out()), S_OK);
    ASSERT_EQ(shop->get_Peer(second.out()), S_OK);
    EXPECT_EQ(first.get(), second.get()) << "one proxy per remote object";
    ASSERT_EQ(first->get_CallerProcessId(&pid), S_OK);
    EXPECT_EQ(pid, ::getpid());

    // Handed back to its own server, the vehicle is the object itself there: its call to
    // itself is a plain call inside the one this process makes, not one from its own process.
    ASSERT_EQ(first->put_Peer(first.get()), S_OK);
    ASSERT_EQ(first->PeerCallerProcessId(&pid), S_OK);
    EXPECT_EQ(pid, ::getpid());
    ASSERT_EQ(first->put_Peer(nullptr), S_OK);

    ::kill(shopServer, SIGKILL);
    ASSERT_TRUE(waitForEnd(shopServer));
    EXPECT_EQ(shop->get_ProcessId(&pid), RPC_E_DISCONNECTED);
    EXPECT_EQ(processOf(first.get()), vehicleServer);
    LONG objects = 0;
    ASSERT_EQ(first->get_ObjectCount(&objects), S_OK);
    EXPECT_EQ(objects, 1);
}

TEST_F(LocalServers, CallsAreServedWhileTheServerShowsAMessageBox)
{
    auto object = create();
    pid_t client = spawnProgram({KEZ_COM_TESTCLIENT, "add", "300"});
    LONG served = 0;
    ASSERT_EQ(object->WaitInMessageBox(2000, &served), S_OK);
    int status = 0;
    ASSERT_EQ(::waitpid(client, &status, 0), client);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(served, 1);
}

TEST_F(LocalServers, CallerOfAnotherUserIsRefusedUnlessTheAppIdAllowsIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a client as another user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody";
    uid_t uid = nobody->pw_uid;
    gid_t gid = nobody->pw_gid;
    auto object = create();
    ASSERT_TRUE(object);

    // The other user reaches the server's socket as if the folder were shared with it.
    std::string socket = serverSocket();
    ASSERT_FALSE(socket.empty());
    ::chmod(dir_.path().c_str(), 0711);
    ::chmod(runtimeFolder().c_str(), 0711);
    ::chmod(socket.c_str(), 0666);
    int clientStatus = 0;
    auto helloAsNobody = [&] {
        int out[2];
        if (::pipe(out) != 0)
            return std::string("no pipe");
        pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out[1], 1);
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(126);
            ::execl(KEZ_COM_TESTCLIENT, KEZ_COM_TESTCLIENT, "hello", socket.c_str(), nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        std::string text;
        char buffer[128];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        ::close(out[0]);
        ::waitpid(child, &clientStatus, 0);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    };
    std::string refused = helloAsNobody();
    // A build inside a folder that only its owner may enter (a private temporary folder) keeps
    // the other user from starting the test client at all.
    if (WIFEXITED(clientStatus) && WEXITSTATUS(clientStatus) == 127)
        GTEST_SKIP() << "user nobody cannot run the test client from this build folder";
    EXPECT_EQ(refused, "hello 0x80070005");
    Registry::writeString("HKEY_CLASSES_ROOT\\AppID\\" + platform::guidText(APPID_RemoteTest),
                          "AllowedUsers", "someone, nobody");
    EXPECT_EQ(helloAsNobody(), "hello 0x00000000");
}

// A Hello as a peer apartment of the calling process sends it.
std::string helloFrame()
{
    std::string hello = helloHeader(0);
    const std::string name = std::to_string(::getpid()) + "-2-abc";
    const std::uint16_t version = remote::kProtocolVersion;
    const auto nameLength = static_cast<std::uint32_t>(name.size());
    hello.append(reinterpret_cast<const char*>(&version), 2);
    hello.append(reinterpret_cast<const char*>(&nameLength), 4);
    hello += name;
    const auto length = static_cast<std::uint32_t>(hello.size() - 4);
    std::memcpy(hello.data(), &length, 4);
    return hello;
}

TEST_F(LocalServers, OversizeFrameEndsTheConnectionBeforeTheServerReadsIt)
{
    struct Case {
        const char* what;
        bool greeted;  // the frame follows a Hello the server answered
        remote::FrameType type;
        std::uint32_t length;
    };
    const Case cases[] = {
        {"a length past any frame's limit", false, remote::FrameType::Hello, 0xFFFFFFFFu},
        {"a greeting longer than any Hello", false, remote::FrameType::Hello, 64u << 20},
        {"a frame longer than any call needs", true, remote::FrameType::Release, 128u << 20},
    };
    auto object = create();
    ASSERT_TRUE(object);
    pid_t server = processOf(object.get());
    const long before = residentKb(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = rawConnection(serverSocket());
        ASSERT_GE(fd, 0);
        if (c.greeted) {
            const std::string hello = helloFrame();
            ASSERT_EQ(::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(hello.size()));
            char reply[256];
            ASSERT_GT(::recv(fd, reply, sizeof reply, 0), 13) << "no answer to the Hello";
        }
        std::string header = helloHeader(c.length);
        header[4] = static_cast<char>(c.type);
        ASSERT_EQ(::send(fd, header.data(), header.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(header.size()));
        // The server stops reading at the header: the body's first megabytes find no reader.
        const std::string chunk(64 * 1024, 'x');
        std::size_t sent = 0;
        while (sent < (64u << 20)) {
            ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        ::close(fd);
        EXPECT_LT(sent, 4u << 20);
    }
    EXPECT_LT(residentKb(server) - before, 8 * 1024);
    LONG sum = 0;
    EXPECT_EQ(object->Add(2, 3, &sum), S_OK);
}

TEST_F(LocalServers, AConnectionThatSaysNoHelloIsClosedAtItsDeadline)
{
    auto object = create();
    ASSERT_TRUE(object);
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i)
        silent.push_back(rawConnection(serverSocket()));
    const auto start = std::chrono::steady_clock::now();
    for (int fd : silent) {
        ASSERT_GE(fd, 0);
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, remote::kHelloDeadlineMs + 3000), 1) << "still open";
        char byte;
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "closed unanswered";
        ::close(fd);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(remote::kHelloDeadlineMs - 500));
    LONG sum = 0;
    EXPECT_EQ(object->Add(2, 3, &sum), S_OK);
}

TEST(ConnectionDeadlines, EachConnectionIsLateAtItsOwnDeadlineTheEarliestComingFirst)
{
    constexpr std::uint64_t kStart = 1'000'000;
    constexpr std::uint64_t kHello = remote::kHelloDeadlineMs;
    constexpr std::uint64_t kFrame = remote::kFrameDeadlineMs;
    // Connections as a case makes them: accepted at kStart + `accepted`; `greeted` once it
    // said Hello; a frame part way since kStart + `part` (0: none); output waiting for the
    // peer since kStart + `waiting` (0: none).
    struct Made {
        std::uint64_t accepted;
        bool greeted;
        std::uint64_t part;
        bool inbound = true;
        std::uint64_t waiting = 0;
        unsigned awaiting = 0;  // calls of this side waiting on it for their answer
    };
    constexpr std::uint64_t kSend = remote::kSendDeadlineMs;
    struct Case {
        const char* what;
        std::vector<Made> made;
        std::uint64_t now;  // after kStart
        std::vector<std::size_t> late;
        std::uint64_t next;  // after kStart; 0: none
    };
    const Case cases[] = {
        {"silent ones, one below the first deadline",
         {{0, false, 0}, {1000, false, 0}, {2000, false, 0}}, kHello - 1, {}, kHello},
        {"silent ones, at the first deadline",
         {{0, false, 0}, {1000, false, 0}, {2000, false, 0}}, kHello, {0}, kHello + 1000},
        {"silent ones, one past the second deadline",
         {{2000, false, 0}, {0, false, 0}, {1000, false, 0}}, kHello + 1001, {1, 2},
         kHello + 2000},
        {"greeted ones owe nothing", {{0, true, 0}, {0, false, 0, false}}, kHello * 10, {}, 0},
        {"a frame part way, one below its deadline", {{0, true, 100}}, 100 + kFrame - 1, {},
         100 + kFrame},
        {"a frame part way, at its deadline", {{0, true, 100}}, 100 + kFrame, {0}, 0},
        {"a frame part way before the Hello is owed by the Hello's deadline",
         {{0, false, 10}}, kHello, {0}, 0},
        {"the earliest of frames and Hellos comes first", {{0, true, 50}, {3000, false, 0}},
         1000, {}, 3000 + kHello},
        {"output unread, one below its deadline", {{0, true, 0, true, 200}}, 200 + kSend - 1, {},
         200 + kSend},
        {"output unread by a peer this side called, at its deadline",
         {{0, true, 0, false, 200}}, 200 + kSend, {0}, 0},
        {"output unread by a peer a call waits on, long past its deadline",
         {{0, true, 0, false, 200, 1}}, 200 + kSend * 10, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<remote::Channel>> channels;
        for (const Made& m : c.made) {
            auto channel = std::make_shared<remote::Channel>();
            channel->inbound = m.inbound;
            channel->greeted = m.greeted;
            channel->acceptedAt = kStart + m.accepted;
            channel->partSince = m.part ? kStart + m.part : 0;
            channel->waitingSince = m.waiting ? kStart + m.waiting : 0;
            channel->awaitingReplies = m.awaiting;
            channels.push_back(channel);
        }
        remote::DeadlineSweep sweep = remote::sweepDeadlines(channels, kStart + c.now);
        std::vector<std::size_t> late;
        for (const auto& channel : sweep.late)
            late.push_back(static_cast<std::size_t>(
                std::find(channels.begin(), channels.end(), channel) - channels.begin()));
        EXPECT_EQ(late, c.late);
        EXPECT_EQ(sweep.next, c.next ? kStart + c.next : 0);
    }
}

// Output for a peer over a socket pair: what already waits behind the frame the peer is taking
// is bounded, not the frame joining it, so a large frame may follow the one in flight while
// frames piling up behind it are refused; and the peer's time restarts whenever it takes some.
TEST(ChannelOutput, BoundsWhatWaitsBehindTheFrameInFlightAndRestartsWhenThePeerTakesSome)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    remote::Channel channel;
    channel.fd = ends[0];
    auto frame = [](std::size_t payload) {
        std::vector<char> bytes(remote::kFrameHeader + payload);
        const auto length = static_cast<std::uint32_t>(bytes.size() - 4);
        std::memcpy(bytes.data(), &length, 4);
        bytes[4] = static_cast<char>(remote::FrameType::Reply);
        return bytes;
    };
    // What the peer takes now; false once it has nothing more to take.
    std::vector<char> sink(1 << 20);
    auto peerReads = [&] {
        return ::recv(ends[1], sink.data(), sink.size(), MSG_DONTWAIT) > 0;
    };

    ASSERT_TRUE(channel.queueOutput(frame(4 << 20), 1000));
    ASSERT_TRUE(channel.outputWaiting()) << "more than the socket holds";
    EXPECT_EQ(channel.waitingSince, 1000u);
    EXPECT_TRUE(channel.queueOutput(frame(16), 1001));
    EXPECT_TRUE(channel.queueOutput(frame(2 << 20), 1002)) << "a large frame behind";
    EXPECT_FALSE(channel.queueOutput(frame(16), 1003)) << "more than the bound behind";

    EXPECT_TRUE(channel.flushOutput(2000));
    EXPECT_EQ(channel.waitingSince, 1000u) << "nothing taken";
    ASSERT_TRUE(peerReads());
    EXPECT_TRUE(channel.flushOutput(3000));
    EXPECT_EQ(channel.waitingSince, 3000u) << "some taken";

    // The peer takes the rest: nothing waits, nothing is owed.
    for (std::uint64_t now = 4000; channel.outputWaiting() && now < 100'000; ++now) {
        while (peerReads()) {
        }
        ASSERT_TRUE(channel.flushOutput(now));
    }
    EXPECT_FALSE(channel.outputWaiting());
    EXPECT_EQ(channel.waitingSince, 0u);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(LocalServers, APeerThatStopsPartWayThroughAFrameIsClosedAtTheFramesDeadline)
{
    auto object = create();
    ASSERT_TRUE(object);
    pid_t server = processOf(object.get());
    const long before = residentKb(server);
    int fd = rawConnection(serverSocket());
    ASSERT_GE(fd, 0);
    const std::string hello = helloFrame();
    ASSERT_EQ(::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(hello.size()));
    char reply[256];
    ASSERT_GT(::recv(fd, reply, sizeof reply, 0), 13) << "no answer to the Hello";
    // A frame of 48 MB of which 24 MB come, and then nothing. Its deadline counts from its
    // first byte, which the server may read while the rest is still being sent.
    std::string header = helloHeader(48u << 20);
    header[4] = static_cast<char>(remote::FrameType::Call);
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(::send(fd, header.data(), header.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(header.size()));
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(chunk.size()));
    // It holds what came, not room for twice the frame.
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(residentKb(server) - before, 56 * 1024);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, remote::kFrameDeadlineMs + 3000), 1) << "still open";
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "closed unanswered";
    EXPECT_GE(std::chrono::steady_clock::now() - began,
              std::chrono::milliseconds(remote::kFrameDeadlineMs - 500));
    ::close(fd);
    // The server lets go of what it held a moment after it closed the connection.
    long held = residentKb(server) - before;
    for (int i = 0; i < 100 && held >= 8 * 1024; ++i) {
        std::this_thread::sleep_for(20ms);
        held = residentKb(server) - before;
    }
    EXPECT_LT(held, 8 * 1024) << "what it held is let go";
    LONG sum = 0;
    EXPECT_EQ(object->Add(2, 3, &sum), S_OK);
}

TEST_F(LocalServers, HelloOfAnotherUserIsRefusedOnItsHeaderAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody";
    auto object = create();
    ASSERT_TRUE(object);
    std::string socket = serverSocket();
    ::chmod(dir_.path().c_str(), 0711);
    ::chmod(runtimeFolder().c_str(), 0711);
    ::chmod(socket.c_str(), 0666);
    // The other user sends a Hello's header and no body; the refusal comes all the same.
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
            ::setuid(nobody->pw_uid) != 0)
            ::_exit(2);
        int fd = rawConnection(socket);
        std::string header = helloHeader(60);
        if (fd < 0 || ::send(fd, header.data(), header.size(), MSG_NOSIGNAL) != 9)
            ::_exit(3);
        char reply[13];
        std::size_t got = 0;
        for (ssize_t n; got < sizeof reply && (n = ::recv(fd, reply + got, sizeof reply - got, 0)) > 0;)
            got += static_cast<std::size_t>(n);
        HRESULT hr = 0;
        std::memcpy(&hr, reply + 9, 4);
        ::_exit(got == sizeof reply && reply[4] == 8 && hr == E_ACCESSDENIED ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A frame as a peer sends it: its header, then the payload.
std::string peerFrame(remote::FrameType type, std::uint32_t callId, const std::string& payload)
{
    std::string frame = helloHeader(static_cast<std::uint32_t>(remote::kFrameHeader - 4 +
                                                               payload.size()));
    frame[4] = static_cast<char>(type);
    std::memcpy(frame.data() + 5, &callId, 4);
    return frame + payload;
}

// A QueryInterface of an object no one exported: answered at once (RPC_E_DISCONNECTED).
std::string queryFrame(std::uint32_t callId)
{
    return peerFrame(remote::FrameType::QueryInterface, callId, std::string(8 + 16, '\0'));
}

// A raw connection to the test server that has said its Hello and had the answer; -1 when not.
int greetedConnection(const std::string& socket)
{
    int fd = rawConnection(socket);
    const std::string hello = helloFrame();
    char reply[256];
    if (fd < 0 || ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) !=
                      static_cast<ssize_t>(hello.size()) ||
        ::recv(fd, reply, sizeof reply, 0) <= 13) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end has closed the connection (nothing is read from it).
bool peerClosed(int fd, int waitMs = 0)
{
    pollfd p{fd, POLLRDHUP, 0};
    return ::poll(&p, 1, waitMs) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// A frame whose bytes come one at a time, each well inside the frame's deadline, is closed at
// the deadline counted from its first byte; one sent whole is answered and the connection
// stays.
TEST_F(LocalServers, AFrameIsOwedWholeByTheDeadlineFromItsFirstByte)
{
    auto object = create();
    ASSERT_TRUE(object);
    struct Case {
        const char* what;
        bool trickled;
        int fd = -1;
        std::optional<std::chrono::steady_clock::duration> closedAfter;
    };
    Case cases[] = {{"a whole frame", false}, {"a frame a byte each 400 ms", true}};
    const std::string frame = queryFrame(7);
    for (Case& c : cases) {
        c.fd = greetedConnection(serverSocket());
        ASSERT_GE(c.fd, 0) << c.what;
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::send(cases[0].fd, frame.data(), frame.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(frame.size()));
    // The trickle would last past the deadline: 33 bytes, 13 s.
    for (std::size_t sent = 0; sent < frame.size(); ++sent) {
        if (::send(cases[1].fd, frame.data() + sent, 1, MSG_NOSIGNAL) != 1 ||
            peerClosed(cases[1].fd, 400))
            break;
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (peerClosed(c.fd, c.trickled ? 1000 : 0))
            c.closedAfter = std::chrono::steady_clock::now() - start;
        if (!c.trickled) {
            EXPECT_FALSE(c.closedAfter) << "the connection stays";
            char reply[64];
            EXPECT_EQ(::recv(c.fd, reply, sizeof reply, MSG_DONTWAIT), 13) << "answered";
        } else {
            ASSERT_TRUE(c.closedAfter) << "a trickle outlived the frame's deadline";
            EXPECT_GE(*c.closedAfter, std::chrono::milliseconds(remote::kFrameDeadlineMs - 500));
            EXPECT_LT(*c.closedAfter, std::chrono::milliseconds(remote::kFrameDeadlineMs + 1500));
        }
        ::close(c.fd);
    }
    LONG sum = 0;
    EXPECT_EQ(object->Add(2, 3, &sum), S_OK);
}

// Peers that never read what they asked for: one that goes on asking is dropped once the
// answers waiting for it pass their bound, one that stops is dropped at the send deadline.
// Meanwhile the server answers its other clients at once, and holds little for either.
TEST_F(LocalServers, APeerThatDoesNotReadIsDroppedWhileOthersAreServed)
{
    auto object = create();
    ASSERT_TRUE(object);
    const pid_t server = processOf(object.get());
    const long before = residentKb(server);
    struct Case {
        const char* what;
        std::size_t requests;  // 0: until dropped
        std::chrono::milliseconds earliest, latest;  // when it must be dropped
        std::atomic<long> droppedMs{-1};
    };
    Case cases[] = {
        {"asks on and on", 0, 0ms, 5000ms},
        // 520 KB of answers: more than the socket takes, less than may wait.
        {"asks 40,000 times and stops", 40'000,
         std::chrono::milliseconds(remote::kSendDeadlineMs - 500),
         std::chrono::milliseconds(remote::kSendDeadlineMs + 3000)},
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> peers;
    for (Case& c : cases) {
        int fd = greetedConnection(serverSocket());
        ASSERT_GE(fd, 0) << c.what;
        peers.emplace_back([&c, fd, start] {
            std::string batch;
            for (std::uint32_t i = 0; i < 1000; ++i)
                batch += queryFrame(i + 1);
            std::size_t sent = 0;
            while (!c.requests || sent < c.requests) {
                if (::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL) <= 0 ||
                    std::chrono::steady_clock::now() - start > 30s)
                    break;
                sent += 1000;
            }
            while (!peerClosed(fd, 100) && std::chrono::steady_clock::now() - start < 30s) {
            }
            if (peerClosed(fd))
                c.droppedMs = static_cast<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count());
            ::close(fd);
        });
    }
    auto slowest = 0ms;
    long held = 0;
    while (std::any_of(std::begin(cases), std::end(cases), [](const Case& c) {
        return c.droppedMs < 0;
    }) && std::chrono::steady_clock::now() - start < 30s) {
        const auto asked = std::chrono::steady_clock::now();
        LONG sum = 0;
        EXPECT_EQ(object->Add(2, 3, &sum), S_OK);
        slowest = std::max(slowest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - asked));
        held = std::max(held, residentKb(server) - before);
        std::this_thread::sleep_for(100ms);
    }
    for (auto& peer : peers)
        peer.join();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.droppedMs, 0) << "still connected";
        EXPECT_GE(c.droppedMs, c.earliest.count());
        EXPECT_LE(c.droppedMs, c.latest.count());
    }
    EXPECT_LT(slowest, 2000ms) << "the other client waited";
    EXPECT_LT(held, 16 * 1024) << "kB held for peers that do not read";
}

// Shortens the send deadline in this process and in the servers COM starts meanwhile.
class ShortSendDeadline {
public:
    explicit ShortSendDeadline(int milliseconds)
        : servers_("KEZ_TEST_SEND_DEADLINE_MS", std::to_string(milliseconds))
    {
        remote::setSendDeadlineMs(milliseconds);
    }
    ~ShortSendDeadline() { remote::setSendDeadlineMs(remote::kSendDeadlineMs); }

private:
    ScopedEnvironment servers_;
};

// A frame far larger than the sockets hold outlasts the send deadline while its reader is busy
// in another client's call, as long as the reader takes it when it can: a large argument for a
// server that spends longer than the deadline in another call (this side waits on the call, with
// no deadline of its own), and a large answer from a server that, having sent the start of it,
// spends that long in another call (this client reads all along). Both arrive, and the proxy
// serves on.
TEST_F(LocalServers, ALargeFrameOutlastsTheSendDeadlineWhileItsReaderServesAnotherClient)
{
    constexpr int kDeadline = 1000;
    ShortSendDeadline shortDeadline(kDeadline);
    auto object = create();
    ASSERT_TRUE(object);
    constexpr LONG kBusy = kDeadline + 800;  // the other client's call
    constexpr LONG kChars = 2 << 20;         // 4 MB on the wire
    struct Case {
        const char* what;
        std::chrono::milliseconds otherAt, ownAt;  // when each client's call starts
        bool largeAnswer;  // TextAfter's answer; else StringLength's argument
    };
    const Case cases[] = {
        {"a large argument for a server busy in another client's call", 0ms, 300ms, false},
        // The server works 500 ms on this call; the other one's comes in meanwhile and is
        // served as soon as the start of the answer has gone.
        {"a large answer from a server then busy in another client's call", 200ms, 0ms, true},
    };
    // One run of a case: how long this client's call took. Both calls must succeed and the
    // frame arrive whole.
    auto run = [&](const Case& c) {
        std::latch connected(2);
        HRESULT otherResult = E_FAIL;
        std::thread other([&] {
            CoInitialize(nullptr);
            {
                ComPtr<IRemoteTest> theirs;
                HRESULT hr = CoCreateInstance(CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER,
                                              IRemoteTest::iid, theirs.outVoid());
                connected.arrive_and_wait();
                std::this_thread::sleep_for(c.otherAt);
                otherResult = SUCCEEDED(hr) ? theirs->Sleep(kBusy) : hr;
            }
            CoUninitialize();
        });
        connected.arrive_and_wait();
        std::this_thread::sleep_for(c.ownAt);
        const auto start = std::chrono::steady_clock::now();
        HRESULT hr = E_FAIL;
        LONG chars = 0;
        if (c.largeAnswer) {
            Bstr text;
            hr = object->TextAfter(500, kChars, text.out());
            chars = static_cast<LONG>(text.length());
        } else {
            const Bstr text(std::u16string(kChars, u'x'));
            LONG bytes = 0;
            hr = object->StringLength(text.get(), &bytes);
            chars = bytes / 2;
        }
        const auto took = std::chrono::steady_clock::now() - start;
        other.join();
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(chars, kChars);
        EXPECT_EQ(otherResult, S_OK);
        LONG sum = 0;
        EXPECT_EQ(object->Add(2, 3, &sum), S_OK) << "the proxy serves on";
        return took;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other call must come while the frame is under way; on a loaded machine its thread
        // may start too late for that, and the case is run again.
        std::chrono::steady_clock::duration took{};
        for (int attempt = 0; attempt < 3 && took <= std::chrono::milliseconds(kDeadline); ++attempt)
            took = run(c);
        EXPECT_GT(took, std::chrono::milliseconds(kDeadline)) << "the frame outlasted the deadline";
    }
}

// A peer may say Hello only in the name of an apartment of its own process: one that takes
// another client's name is refused, and what it then releases in its own name is its own. A
// peer of another user, allowed to call, cannot move the client's references to itself by
// naming the client as the one who passed them on.
TEST_F(LocalServers, AHelloMustNameAnApartmentOfTheProcessThatConnected)
{
    auto object = create();
    ASSERT_TRUE(object);
    const std::string socket = serverSocket();
    const std::string victim = remote::Apartment::current()->name();
    struct Case {
        const char* what;
        bool ownName;
        HRESULT answer;
        bool otherUser = false;  // as user nobody, allowed by the AppID, moving references
    };
    const Case cases[] = {
        {"another client's name", false, E_ACCESSDENIED},
        {"its own name", true, S_OK},
        {"another user's peer in its own name", true, S_OK, true},
    };
    // Moves from the client's account to the peer's, then releases, of everything the server
    // may have exported, many times over.
    std::string transfers, releases;
    for (std::uint64_t id = 1; id <= 32; ++id) {
        const std::uint32_t count = 1000;
        const auto donorLength = static_cast<std::uint32_t>(victim.size());
        std::string payload(8, '\0');
        std::memcpy(payload.data(), &id, 8);
        payload.append(reinterpret_cast<const char*>(&donorLength), 4);
        payload += victim;
        payload.append(reinterpret_cast<const char*>(&count), 4);
        transfers += peerFrame(remote::FrameType::Transfer, 0, payload);
        std::string release(12, '\0');
        std::memcpy(release.data(), &id, 8);
        std::memcpy(release.data() + 8, &count, 4);
        releases += peerFrame(remote::FrameType::Release, 0, release);
    }
    const passwd* nobody = ::getpwnam("nobody");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherUser) {
            if (::geteuid() != 0 || !nobody) {
                std::printf("left out: %s needs root and user nobody\n", c.what);
                continue;
            }
            Registry::writeString("HKEY_CLASSES_ROOT\\AppID\\" +
                                      platform::guidText(APPID_RemoteTest),
                                  "AllowedUsers", "nobody");
            ::chmod(dir_.path().c_str(), 0711);
            ::chmod(runtimeFolder().c_str(), 0711);
            ::chmod(socket.c_str(), 0666);
        }
        const std::string after = c.otherUser ? transfers + releases : releases;
        pid_t child = ::fork();
        if (child == 0) {
            // Only what needs no allocation from here: the parent may hold the allocator.
            if (c.otherUser && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                                ::setuid(nobody->pw_uid) != 0))
                ::_exit(5);
            char name[64];
            const int length = c.ownName
                                   ? std::snprintf(name, sizeof name, "%d-9-abc", ::getpid())
                                   : std::snprintf(name, sizeof name, "%s", victim.c_str());
            char hello[128];
            const std::uint32_t nameLength = static_cast<std::uint32_t>(length);
            const std::uint32_t frameLength = 5 + 2 + 4 + nameLength;
            const std::uint16_t version = remote::kProtocolVersion;
            const std::uint32_t callId = 1;
            std::memcpy(hello, &frameLength, 4);
            hello[4] = static_cast<char>(remote::FrameType::Hello);
            std::memcpy(hello + 5, &callId, 4);
            std::memcpy(hello + 9, &version, 2);
            std::memcpy(hello + 11, &nameLength, 4);
            std::memcpy(hello + 15, name, nameLength);
            int fd = rawConnection(socket);
            if (fd < 0 || ::send(fd, hello, 4 + frameLength, MSG_NOSIGNAL) < 0)
                ::_exit(2);
            char reply[256];
            if (::recv(fd, reply, sizeof reply, 0) < 13)
                ::_exit(3);
            HRESULT hr = 0;
            std::memcpy(&hr, reply + 9, 4);
            [[maybe_unused]] auto sent = ::send(fd, after.data(), after.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            while (::recv(fd, reply, sizeof reply, 0) > 0) {
            }
            ::_exit(hr == c.answer ? 0 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        LONG sum = 0;
        EXPECT_EQ(object->Add(2, 3, &sum), S_OK) << "the client's object is still its own";
    }
}

// A server COM started that no client uses ends: one that another server of the class answered
// first, and one whose client was killed in the middle of a call, be it one the server works
// on itself or one for which it waits on another server.
TEST_F(LocalServers, AServerWithNoObjectsAndNoLocksLeftEnds)
{
    auto object = create();
    ASSERT_TRUE(object);
    const pid_t first = processOf(object.get());
    pid_t second = spawnProgram({KEZ_COM_TESTSERVER, "-Embedding"});
    ASSERT_GT(second, 0);
    EXPECT_TRUE(waitForEnd(second, 8s)) << "the server nobody took anything of";
    LONG sum = 0;
    EXPECT_EQ(object->Add(2, 3, &sum), S_OK);
    object.reset();
    ASSERT_TRUE(waitForEnd(first));

    // Killed by SIGTERM while the server sleeps 2 s in its call, and while it waits 30 s for
    // the second server's Sleep: it gives up the wait at once.
    struct Case {
        const char* what;
        const char* mode;
        std::chrono::milliseconds ends;
    };
    const Case cases[] = {
        {"a call the server works on", "sleep", 5000ms},
        {"a call that waits on another server", "peersleep", 3000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t client = spawnProgram({KEZ_COM_TESTCLIENT, c.mode,
                                     c.mode[0] == 's' ? "2000" : "30000"});
        ASSERT_GT(client, 0);
        pid_t server = 0;
        for (int i = 0; i < 500 && !(server = serverProcess()); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_GT(server, 0);
        std::this_thread::sleep_for(1000ms);
        ::kill(client, SIGTERM);
        ::waitpid(client, nullptr, 0);
        EXPECT_TRUE(waitForEnd(server, c.ends)) << "the server of the killed client";
        for (pid_t started : {server, peerServerProcess()})
            if (started > 0 && !waitForEnd(started, 1ms))
                ::kill(started, SIGKILL);  // the second server still sleeps for the first
    }
}

// The words of a server's command are its program's, run as they stand; a command with
// arguments from a hive others may change is not run, so no shell gets its "-c".
TEST_F(LocalServers, ServerArgumentsComeOnlyFromAHiveNoOtherUserMayChange)
{
    constexpr CLSID kScripted = guid("3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6BFD");
    const std::string marker = dir_.file("ran");
    struct Case {
        const char* what;
        std::string command;
        mode_t hiveMode;
        bool runs;
    };
    const Case cases[] = {
        {"a shell's command from the user's own hive", "/bin/sh -c \"touch " + marker + "\"",
         0600, true},
        {"a shell's command from a hive the group may change",
         "/bin/sh -c \"touch " + marker + "\"", 0660, false},
        {"a program named without its folder", "sh", 0600, false},
    };
    const std::string hive = std::getenv("KEZ_REGISTRY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(marker.c_str());
        ASSERT_EQ(::chmod(hive.c_str(), 0600), 0);
        ASSERT_TRUE(Registry::writeString(
            "HKEY_CLASSES_ROOT\\CLSID\\" + platform::guidText(kScripted) + "\\LocalServer32", "",
            c.command));
        ASSERT_EQ(::chmod(hive.c_str(), c.hiveMode), 0);
        ComPtr<IUnknown> object;
        HRESULT hr = CoCreateInstance(kScripted, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                      object.outVoid());
        EXPECT_TRUE(FAILED(hr));
        for (int i = 0; i < 100 && c.runs && !entryExists(marker); ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_EQ(entryExists(marker), c.runs);
        if (!c.runs) {
            EXPECT_TRUE(hr == E_ACCESSDENIED || hr == REGDB_E_CLASSNOTREG) << std::hex << hr;
        }
    }
    ASSERT_EQ(::chmod(hive.c_str(), 0600), 0);
}

}  // namespace
