// Where the URL window sends an address (inside, the desktop or nowhere), the hand-off of local
// documents to the desktop, and the vehicle ids read from the addresses it shows.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/Shell.h"
#include "shell/urlpage/LinkFilter.h"
#include "tests/support/TempDir.h"

namespace kez {
namespace {

constexpr char kBase[] = "http://online.example:8080/kez/";
constexpr char kLocalStart[] = "C:\\pages\\start.htm";

struct RouteCase {
    const char* url;
    bool localPage;
    bool firstLoad;
    LinkRoute route;
};

TEST(LinkFilter, RoutesEachAddressByPageKindAndSite)
{
    using enum LinkRoute;
    const std::vector<RouteCase> cases = {
        // A network page under the base.
        {"about:blank", false, false, Inside},
        {"ABOUT:BLANK", true, false, Inside},
        {"http://online.example:8080/kez/car~M1~C2?x=1", false, false, Inside},
        {"HTTP://ONLINE.Example:8080/kez/a.htm#top", false, false, Inside},
        {"http://online.example:8080/kez", false, false, Browser},
        {"http://online.example:8080/kezzz/a", false, false, Browser},
        {"http://online.example/kez/a", false, false, Browser},
        {"http://online.example:80800/kez/a", false, false, Refused},
        {"https://online.example:8080/kez/a", false, false, Browser},
        {"https://elsewhere.example/", false, false, Browser},
        {"http://online.example.evil.example:8080/kez/", false, false, Browser},
        {"http://online.example:8080@evil.example/kez/", false, false, Browser},
        {"http://user@online.example:8080/kez/", false, false, Browser},
        {"http://online.example:8080/kez/../admin", false, false, Browser},
        {"http://online.example:8080/kez/%2E%2e/admin", false, false, Browser},
        {"mailto:shop@example.com", false, false, Browser},
        {"javascript:alert(1)", false, false, Refused},
        {"file:///C:/pages/start.htm", false, false, Refused},
        {"C:\\pages\\tool.exe", false, false, Refused},
        {"\\\\host\\share\\a.htm", false, false, Refused},
        {"br:popup=a.htm", false, false, Refused},
        {"http:", false, false, Refused},
        {"http://online.example:8080/kez/\nx", false, false, Refused},
        {"", false, false, Refused},
        // A local page keeps its start file only and hands documents to the desktop.
        {"file:///C:/pages/start.htm#part2", true, false, Inside},
        {"c:/PAGES/Start.htm", true, false, Inside},
        {"file:///C:/pages/alliance.htm", true, false, Document},
        {"C:\\pages\\chart%20one.pdf", true, false, Document},
        {"http://online.example:8080/kez/a", true, false, Browser},
        {"file://server/share/a.htm", true, false, Refused},
        {"\\\\server\\share\\a.htm", true, false, Refused},
        {"ftp://files.example/a", true, false, Refused},
        {"javascript:alert(1)", true, false, Refused},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.url);
        LinkRules rules{c.localPage, kBase, c.localPage ? kLocalStart : kBase, c.firstLoad};
        EXPECT_EQ(routeLink(rules, c.url), c.route);
    }
}

TEST(LinkFilter, TheFirstLoadExcusesTheStartAddressAlone)
{
    const std::string start = "http://custom.example:9000/start~C5";
    LinkRules loading{false, kBase, start, true};
    EXPECT_EQ(routeLink(loading, start), LinkRoute::Inside);
    EXPECT_EQ(routeLink(loading, "HTTP://Custom.Example:9000/start~C5"), LinkRoute::Inside);
    EXPECT_EQ(routeLink(LinkRules{false, kBase, "http://custom.example:80", true}, "http://custom.example/"),
              LinkRoute::Inside);
    EXPECT_EQ(routeLink(loading, "http://custom.example:9000/start~C5?more"), LinkRoute::Browser);
    EXPECT_EQ(routeLink(loading, "http://custom.example:9000/other"), LinkRoute::Browser);
    EXPECT_EQ(routeLink(loading, "file:///etc/passwd"), LinkRoute::Refused);
    LinkRules loaded = loading;
    loaded.firstLoad = false;
    EXPECT_EQ(routeLink(loaded, start), LinkRoute::Browser);

    LinkRules noBase{false, "", "about:blank", false};
    EXPECT_EQ(routeLink(noBase, "http://online.example/"), LinkRoute::Browser);
}

TEST(LinkFilter, LocalFileAddressesGiveTheirPath)
{
    EXPECT_EQ(localFilePath("file:///C:/My%20Pages/a.htm?x#y"), "C:/My Pages/a.htm");
    EXPECT_EQ(localFilePath("file:///tmp/a.htm"), "/tmp/a.htm");
    EXPECT_EQ(localFilePath("file://localhost/tmp/a.htm"), "/tmp/a.htm");
    EXPECT_EQ(localFilePath("C:\\pages\\a.htm"), "C:/pages/a.htm");
    EXPECT_EQ(localFilePath("file://server/share/a.htm"), std::nullopt);
    EXPECT_EQ(localFilePath("pages/a.htm"), std::nullopt);
    EXPECT_EQ(localFilePath("http://a/"), std::nullopt);
}

TEST(LinkFilter, OnlyExistingDocumentsReachTheDesktopNeverPrograms)
{
    test::TempDir dir;
    dir.write("chart.pdf", "%PDF-1.4");
    dir.write("tool.sh", "#!/bin/sh\n");
    ::chmod(dir.file("tool.sh").c_str(), 0755);
    dir.write("run.desktop", "[Desktop Entry]\n");
    platform::Desktop::clearRequests();

    EXPECT_TRUE(platform::Desktop::openDocument(dir.file("chart.pdf")));
    EXPECT_FALSE(platform::Desktop::openDocument(dir.file("tool.sh")));
    EXPECT_FALSE(platform::Desktop::openDocument(dir.file("run.desktop")));
    EXPECT_FALSE(platform::Desktop::openDocument(dir.file("missing.pdf")));
    EXPECT_FALSE(platform::Desktop::openDocument(dir.path()));
    EXPECT_TRUE(platform::Desktop::openUrl("http://elsewhere.example/a b"));

    const auto& requests = platform::Desktop::requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, "open");
    EXPECT_EQ(requests[0].file, dir.file("chart.pdf"));
    EXPECT_EQ(requests[1].kind, "url");
    EXPECT_EQ(requests[1].file, "http://elsewhere.example/a b");
}

struct IdCase {
    const char* url;
    std::optional<std::pair<std::int32_t, std::int32_t>> ids;
};

TEST(VehicleIds, TheLastMarkersGiveTheCarAndTheOnlineId)
{
    const std::vector<IdCase> cases = {
        {"http://h/kez/x~M123~C45", std::pair(123, 45)},
        {"http://h/kez/x~C45~M123/page", std::pair(123, 45)},
        {"http://h/kez/~c12", std::pair(12, 0)},
        {"http://h/~C1/~C2", std::pair(2, 0)},
        {"http://h/~C2147483647", std::pair(2147483647, 0)},
        {"http://h/~C2147483648", std::nullopt},
        {"http://h/~C5~M99999999999", std::nullopt},
        {"http://h/~M5", std::nullopt},
        {"http://h/~C", std::nullopt},
        {"http://h/~Cx~M", std::nullopt},
        {"~", std::nullopt},
        {"", std::nullopt},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.url);
        auto ids = parseVehicleIds(c.url);
        ASSERT_EQ(ids.has_value(), c.ids.has_value());
        if (ids) {
            EXPECT_EQ(ids->first, c.ids->first);
            EXPECT_EQ(ids->second, c.ids->second);
        }
    }
}

}  // namespace
}  // namespace kez
