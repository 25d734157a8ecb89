// The registry of server objects: ids, URLs, routing of request paths, and starting the server.

#include <gtest/gtest.h>

#include <string>

#include "shopserver/http/HTTPServerRegistry.h"
#include "tests/shopserver/http/HttpFixture.h"
#include "tests/support/ScopedEnvironment.h"

namespace kez::test {
namespace {

using RegistryTest = HttpServerTest;

// The id in a URL path "/BRiSHOP.<id>/".
std::string idOf(const std::string& urlPath)
{
    // The part before the id has 9 characters, and the final slash is the tenth to leave out:
    // "/BRiSHOP.123/" is 13 long and gives 3 characters from position 9.
    return urlPath.substr(9, urlPath.size() - 10);
}

// The id is read as a number: blanks and a plus sign before it are skipped, and letters behind it
// are ignored up to the next slash. Zero, a negative number, one too large or none at all reaches
// no object. The command starts at the slash behind the id, so a path without that slash is not
// routed either.
TEST_F(RegistryTest, RoutesRequestPathsToTheObjectOfTheirId)
{
    PageServer a("page of A");
    PageServer b("page of B");
    std::string idA = idOf(registerServer(a));
    std::string idB = idOf(registerServer(b));
    ASSERT_NE(idA, idB);

    struct Case {
        std::string path;
        std::string page;
        std::string command;  // what the object was asked; empty: nothing
    };
    const Case cases[] = {
        {"/BRISHOP." + idA + "/NAVCOLLECTION", "page of A", "/NAVCOLLECTION"},
        {"/BRISHOP." + idB + "/PLDATA", "page of B", "/PLDATA"},
        {"/BRISHOP." + idA + "/", "page of A", "/"},
        {"/BRISHOP." + idA + "/NAVCOLLECTION.3.1/X", "page of A", "/NAVCOLLECTION.3.1/X"},
        {"/BRISHOP. +" + idA + "/X", "page of A", "/X"},
        {"/BRISHOP." + idA + "X/Y", "page of A", "/Y"},
        {"/HTML/BRISHOP." + idB + "/X", "page of B", "/X"},
        {"/BRISHOP." + idA, "", ""},
        {"/BRISHOP/" + idA + "/X", "", ""},
        {"/BRISHOP.0/X", "", ""},
        {"/BRISHOP.-" + idA + "/X", "", ""},
        {"/BRISHOP.99999999999999999999999/X", "", ""},
        {"/BRISHOP./X", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Both objects serve all cases, so what earlier ones asked must be cleared first.
        a.commands.clear();
        b.commands.clear();
        EXPECT_EQ(registry->dispatch(c.path), c.page) << c.path;
        std::vector<std::string> asked = a.commands;
        asked.insert(asked.end(), b.commands.begin(), b.commands.end());
        // The lists of both objects are joined, so a request that reached the wrong one as well
        // would show as a second entry.
        EXPECT_EQ(asked, c.command.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{c.command})
            << c.path;
    }
}

TEST_F(RegistryTest, IdsAreNotCountedFromOne)
{
    // Ids are random positive 31-bit numbers, so one server's id says nothing of another's.
    PageServer servers[3];
    std::vector<long> ids;
    for (PageServer& server : servers)
        ids.push_back(std::stol(idOf(registerServer(server))));
    for (long id : ids) {
        EXPECT_GT(id, 0);
        EXPECT_LE(id, 0x7FFFFFFFL);
    }
    EXPECT_FALSE(ids[0] == 1 && ids[1] == 2 && ids[2] == 3);
    // Random ids could follow one another by chance, but the odds for three in a row are
    // negligible.
    EXPECT_FALSE(ids[1] == ids[0] + 1 && ids[2] == ids[1] + 1);
}

TEST_F(RegistryTest, URLsNameListedObjectsOnly)
{
    PageServer listed;
    PageServer other;
    std::string path = registerServer(listed);
    std::string base = "http://" + registry->computerName() + ":" + std::to_string(port()) + "/";
    EXPECT_FALSE(registry->computerName().empty());
    // Null and an object that is not listed both give the server's root address, so a caller gets
    // a usable URL but none that leads to a page.
    EXPECT_EQ(registry->getURL(nullptr), base);
    EXPECT_EQ(registry->getURL(&other), base);
    // The root address ends with a slash and the path begins with one, so one of them is taken
    // off.
    EXPECT_EQ(registry->getURL(&listed), base.substr(0, base.size() - 1) + path);
    EXPECT_NE(port(), 0);
}

// Page addresses carry the whole host name, not the computer name cut at 15 characters, which
// need not resolve to this computer.
TEST_F(RegistryTest, URLsCarryTheWholeHostName)
{
    struct Case {
        const char* host;  // as the host-name seam gives it
        const char* inURL;
    };
    const Case cases[] = {
        {"shop-computer1", "shop-computer1"},       // 14 characters
        {"shop-computer12", "shop-computer12"},     // 15
        {"shop-computer123", "shop-computer123"},   // 16
        {"Service-Bay-Computer-2", "Service-Bay-Computer-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // Set before the registry is made, and a new registry is made for each name, so a name
        // kept from an earlier case cannot slip in.
        ScopedEnvironment host("KEZ_COMPUTERNAME", c.host);
        HTTPServerRegistry named(0);
        PageServer server;
        // An object that is not registered would get the root address, which lacks the part
        // compared below.
        ASSERT_TRUE(named.registerServer(&server));
        const std::string url = named.getURL(&server);
        const std::string start = std::string("http://") + c.inURL + ":" +
                                  std::to_string(named.port()) + "/BRiSHOP.";
        // Compares the beginning only, because the random id behind it is not known here.
        EXPECT_EQ(url.compare(0, start.size(), start), 0) << url;
    }
}

TEST_F(RegistryTest, AnObjectRemovedLosesItsId)
{
    PageServer gone("gone");
    PageServer staying("staying");
    std::string goneId = idOf(registerServer(gone));
    registerServer(staying);
    registry->unregisterServer(&gone);
    registry->unregisterServer(&gone);  // not listed: ignored
    EXPECT_EQ(registry->dispatch("/BRISHOP." + goneId + "/X"), "");
    EXPECT_TRUE(gone.commands.empty());
    // Without its listing the object is treated like one that was never registered.
    EXPECT_EQ(registry->getURL(&gone), registry->getURL(nullptr));
}

TEST_F(RegistryTest, AnObjectRegisteredTwiceIsListedTwiceUnderOneId)
{
    PageServer twice("twice");
    std::string first = registerServer(twice);
    std::string second = registerServer(twice);
    EXPECT_EQ(first, second);
    registry->unregisterServer(&twice);
    // One of the two listings is left, so the object still answers under the same id. Each
    // registration needs its own removal before the object may go away.
    EXPECT_EQ(registry->dispatch("/BRISHOP." + idOf(first) + "/X"), "twice");
    registry->unregisterServer(&twice);
    EXPECT_EQ(registry->dispatch("/BRISHOP." + idOf(first) + "/X"), "");
}

TEST_F(RegistryTest, ThePortComesFromTheSettingsWithItsDefault)
{
    install.write("kez.ini", "[Options]\r\nNotSplash=1\r\n");
    // Made without a port, the registry takes it from the settings. It knows the port and can
    // build URLs before the server has started.
    HTTPServerRegistry fresh;
    EXPECT_EQ(fresh.port(), HTTPServerRegistry::kDefaultPort);
    EXPECT_FALSE(fresh.started());
    EXPECT_EQ(fresh.getURL(nullptr), "http://" + fresh.computerName() + ":56134/");

    install.write("kez.ini", "[rUvir]\r\nHTTPPort=8123\r\n");
    // A new registry is needed to see the change; the one above was made under the old settings.
    EXPECT_EQ(HTTPServerRegistry().port(), 8123);
}

TEST_F(RegistryTest, AFailedStartIsTriedAgainAtTheNextRegistration)
{
    CAsyncSocket blocker;
    // Port 0 lets the system choose a free port, which GetSockName then tells. Listening on it
    // keeps the registry from opening the same port.
    ASSERT_TRUE(blocker.Create(0, SOCK_STREAM, FD_ACCEPT));
    ASSERT_TRUE(blocker.Listen());
    std::string address;
    UINT taken = 0;
    ASSERT_TRUE(blocker.GetSockName(address, taken));
    install.write("kez.ini", "[rUvir]\r\nHTTPPort=" + std::to_string(taken) + "\r\n");
    HTTPServerRegistry busy;
    PageServer server("served");

    EXPECT_FALSE(busy.registerServer(&server));
    EXPECT_FALSE(busy.started());
    // After the failed start the object has no address of its own.
    EXPECT_EQ(busy.getURL(&server), busy.getURL(nullptr));

    blocker.Close();
    // The same call is the retry: there is no separate start, and a registry that failed once is
    // not spoiled by it.
    EXPECT_TRUE(busy.registerServer(&server));
    EXPECT_TRUE(busy.started());
    // The retry must use the configured port and not move to another free one.
    EXPECT_EQ(busy.port(), static_cast<int>(taken));
}

TEST_F(RegistryTest, ARegisteredObjectsPageGoesOverTheWireUnchanged)
{
    // Holds a byte above 127 and a tab, which a change of character set or white space would
    // alter. The tab also ends the hex escape, which would otherwise take in the c of the next
    // word.
    const std::string page = "<html><body>Navigation \xE9\tcollection</body></html>";
    PageServer server(page);
    std::string path = registerServer(server);
    std::string raw = exchange({"GET " + path + "NAVCOLLECTION HTTP/1.0\r\nAccept: */*\r\n"
                                "User-Agent: test\r\n\r\n"});
    // Compares the raw bytes, which fixes the order and spelling of the answer's headers as well.
    // The length counts bytes, so E9 counts as one.
    EXPECT_EQ(raw, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                       std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    EXPECT_EQ(server.commands, std::vector<std::string>{"/NAVCOLLECTION"});
}

}  // namespace
}  // namespace kez::test
