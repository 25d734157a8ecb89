// BRiShopClient's registered servers as the registry lists them, the fallback entry, host names
// written back, the AAIA value typed and the texts of failed calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/os/Registry.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"
#include "vehicleserver/client/ServerList.h"

namespace kez::client {
namespace {

using platform::Registry;

constexpr const char* kAaia = "HKEY_LOCAL_MACHINE\\Software\\AAIA";
// Under a kind's key here, each value's data names a server key below kServers for the same kind,
// so a listed server needs an entry in both trees.
const std::string kClients = "HKEY_LOCAL_MACHINE\\Software\\AAIA\\RUvir\\Clients\\Default\\";
const std::string kServers = "HKEY_LOCAL_MACHINE\\Software\\AAIA\\RUvir\\Servers\\";

// Both servers get the same ProgId, so the tests below tell them apart by title.
void addServer(const std::string& name, const std::string& title, bool withHost)
{
    const std::string key = kServers + kPartsLabor + "\\" + name;
    Registry::writeString(key, "ProgId", "KIV.rUvirPartsServer");
    Registry::writeString(key, "ApplicationTitle", title);
    if (withHost)
        Registry::writeString(key, "HostName", "shop-pc");
}

TEST(ServerListTest, ServersAreListedInValueOrder)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> values;  // value name, server key
        // This is also the result expected of loadServerList, which reports whether the key exists
        // and not whether anything was listed: the "100" case expects true with an empty list.
        bool keyPresent;
        std::vector<std::string> titles;
    };
    // Values are written in the order given here, so the case with "07" before "02" shows that the
    // list follows the value names and not the order of writing.
    const Case cases[] = {
        {"no clients key", {}, false, {}},
        {"only 05", {{"05", "Brimolt"}}, true, {"Brimolt Parts"}},
        {"in value order", {{"07", "Other"}, {"02", "Brimolt"}}, true,
         {"Brimolt Parts", "Other Parts"}},
        {"a value naming no key", {{"01", "Missing"}, {"03", "Brimolt"}}, true, {"Brimolt Parts"}},
        {"100 is not read", {{"100", "Brimolt"}}, true, {}},
    };
    for (const Case& c : cases) {
        // Without a fresh tree, values of earlier cases would stay: "05" from the second case
        // would add a second Brimolt to the third.
        Registry::deleteTree(kAaia);
        addServer("Brimolt", "Brimolt Parts", false);
        addServer("Other", "Other Parts", true);
        // Writing a value is what makes the clients key. A case without values leaves it absent
        // although both server keys exist.
        for (const auto& [name, server] : c.values)
            Registry::writeString(kClients + kPartsLabor, name, server);
        std::vector<ProviderInfo> list;
        EXPECT_EQ(loadServerList(list, kPartsLabor), c.keyPresent) << c.label;
        std::vector<std::string> titles;
        for (const ProviderInfo& entry : list)
            titles.push_back(entry.title);
        EXPECT_EQ(titles, c.titles) << c.label;
    }

    // A server key without "HostName" is created on this computer.
    Registry::deleteTree(kAaia);
    addServer("Brimolt", "Brimolt Parts", false);
    Registry::writeString(kClients + kPartsLabor, "01", "Brimolt");
    std::vector<ProviderInfo> list;
    ASSERT_TRUE(loadServerList(list, kPartsLabor));
    // Stops the test here on a wrong size, because the lines below index the first entry.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].hostName, "");
    EXPECT_EQ(list[0].progId, "KIV.rUvirPartsServer");

    // A host typed for it is written back; the fallback has no key to write to.
    list[0].hostName = "bay-3";
    EXPECT_TRUE(saveHostName(list[0]));
    EXPECT_EQ(Registry::readString(list[0].registryKey, "Hostname"), "bay-3");
    EXPECT_FALSE(saveHostName(fallbackServer(kPartsLabor)));
    Registry::deleteTree(kAaia);
}

TEST(ServerListTest, TheSampleInstallationListsTheMakersServersFirst)
{
    test::TempDir dir;
    sample::writeSampleInstallation(dir.file("shop"));
    // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
    const std::string saved = std::getenv("KEZ_REGISTRY") ? std::getenv("KEZ_REGISTRY") : "";
    ::setenv("KEZ_REGISTRY", dir.file("shop/registry.reg").c_str(), 1);
    // Both kinds are appended to one vector, so the comparison checks the order within each kind
    // as well as the titles.
    std::vector<std::pair<std::string, std::string>> found;
    for (const char* kind : {kPartsLabor, kRepair}) {
        std::vector<ProviderInfo> list;
        EXPECT_TRUE(loadServerList(list, kind));
        for (const ProviderInfo& entry : list)
            found.emplace_back(entry.title, entry.progId);
    }
    ::setenv("KEZ_REGISTRY", saved.c_str(), 1);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Brimolt Parts", "KIV.rUvirPartsServer"},
        {"QSCommercial Parts", "QSCommercial.rUvirPartsServer"},
        {"Brimolt Repair", "KIV.rUvirRepairServer"},
        {"QSCommercial Repair", "QSCommercial.rUvirRepairServer"},
    };
    EXPECT_EQ(found, expected);
}

TEST(ServerListTest, TheFallbackNamesTheStandardsDefaultServers)
{
    EXPECT_EQ(fallbackServer(kPartsLabor).progId, "KIV.IiShopPartsServer");
    EXPECT_EQ(fallbackServer(kRepair).progId, "KIV.IiShopRepairServer");
    EXPECT_EQ(fallbackServer(kRepair).title, "Default Server");
}

TEST(ServerListTest, ServersOnOtherHostsFailAtOnce)
{
    // S_OK is expected rather than S_FALSE, so COM must not already be initialized on this thread;
    // the CoUninitialize at the end keeps that true for later tests.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The ProgId has to resolve to a class, or the second case would fail with the first one's
    // CO_E_CLASSSTRING before its host mattered.
    Registry::writeString("HKEY_CLASSES_ROOT\\Kez.TestServer\\CLSID", "",
                          "{0C8E3F0A-5A7B-4C2E-9D2B-6A1E2F3B4C5D}");
    Registry::writeString(
        "HKEY_CLASSES_ROOT\\CLSID\\{0C8E3F0A-5A7B-4C2E-9D2B-6A1E2F3B4C5D}\\LocalServer32", "",
        "/bin/false");
    struct Case {
        ProviderInfo entry;
        HRESULT error;
    };
    // The first ProgId is registered nowhere. The second is registered, but names under "invalid"
    // are reserved never to resolve, so its host can't be reached.
    const Case cases[] = {
        {{"Missing", "Kez.NoSuchServer", "", ""}, CO_E_CLASSSTRING},
        {{"Elsewhere", "Kez.TestServer", "bay-3.invalid", ""}, RPC_S_SERVER_UNAVAILABLE},
    };
    for (const Case& c : cases) {
        try {
            createServerOnHost(c.entry, IID_IUnknown);
            // Reached only when the call returns without throwing.
            ADD_FAILURE() << c.entry.title << " was made";
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.error(), c.error) << c.entry.title;
        }
    }
    // Only this test's own keys are removed, since other classes may be registered under the same
    // root.
    Registry::deleteTree("HKEY_CLASSES_ROOT\\Kez.TestServer");
    Registry::deleteTree("HKEY_CLASSES_ROOT\\CLSID\\{0C8E3F0A-5A7B-4C2E-9D2B-6A1E2F3B4C5D}");
    CoUninitialize();
}

TEST(ServerListTest, AaiaValuesStayInsideTheirRange)
{
    EXPECT_EQ(aaiaValue("12345"), 12345);
    EXPECT_EQ(aaiaValue("0"), 0);
    EXPECT_EQ(aaiaValue("2147483647"), 2147483647L);
    // 2147483648 is one past the largest signed 32-bit value. 4294967297 is 2^32 + 1 and would
    // pass as 1 if it were cut to 32 bits. Refused text gives nullopt, which stays distinct from
    // the valid value 0.
    for (const char* refused : {"", "2147483648", "4294967297", "99999999999", "-1", "12a"})
        EXPECT_EQ(aaiaValue(refused), std::nullopt) << refused;
}

TEST(ServerListTest, ErrorTextsOfFailedCalls)
{
    // The system's text without its line break; the runtime's text for a dispatch error.
    const std::string pointer = comErrorText(platform::com::ComError(E_POINTER));
    // Calling back() on an empty string is undefined, so the test must stop here if there is no
    // text.
    ASSERT_FALSE(pointer.empty());
    EXPECT_NE(pointer.back(), '\n');
    // Dispatch error codes are counted from 0x80040200, so 0x80040201 gives number 1.
    EXPECT_EQ(comErrorText(platform::com::ComError(static_cast<HRESULT>(0x80040201L))),
              "IDispatch error #1");
}

}  // namespace
}  // namespace kez::client
