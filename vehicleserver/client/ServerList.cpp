/*
 * Turns registry entries into a list of servers and a chosen entry into a running COM object.
 * loadServerList() follows each numbered client value to a server key and fills a ProviderInfo.
 * createServerOnHost() resolves such an entry's ProgID and activates the class, while
 * saveHostName() uses the registryKey kept in it to write back. A failed activation leaves as a
 * ComError, which comErrorText() can turn into words for the user.
 */
#include "vehicleserver/client/ServerList.h"

#include <cstdio>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/os/Registry.h"

namespace kez::client {

namespace {

constexpr const char* kMachine = "HKEY_LOCAL_MACHINE\\";
constexpr const char* kClients = "Software\\AAIA\\RUvir\\Clients\\Default\\";
constexpr const char* kServers = "Software\\AAIA\\RUvir\\Servers\\";
// Exclusive limit: 1027 bytes is the longest text accepted, and one of 1028 counts as missing.
constexpr size_t kMaxValue = 1028;

// A string value that fits the client's buffer; nothing otherwise.
std::optional<std::string> valueOf(const std::string& key, const std::string& name)
{
    std::optional<std::string> text = platform::Registry::readString(key, name);
    if (text && text->size() >= kMaxValue)
        return std::nullopt;
    return text;
}

bool keyExists(const std::string& subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

bool loadServerList(std::vector<ProviderInfo>& list, const std::string& kind)
{
    const std::string clients = std::string(kClients) + kind;
    if (!keyExists(clients))
        return false;
    for (int n = 1; n <= 99; ++n) {
        char name[4];
        std::snprintf(name, sizeof name, "%02d", n);
        // A gap does not end the scan: with "01" and "03" present, "03" is still looked up.
        std::optional<std::string> server = valueOf(kMachine + clients, name);
        if (!server)
            continue;
        const std::string key = std::string(kServers) + kind + "\\" + *server;
        if (!keyExists(key))
            continue;
        const std::string path = kMachine + key;
        list.push_back({valueOf(path, "ApplicationTitle").value_or(""),
                        valueOf(path, "ProgId").value_or(""),
                        valueOf(path, "HostName").value_or(""), path});
    }
    return true;
}

ProviderInfo fallbackServer(const std::string& kind)
{
    // The standard's default names, not BRiShop's own: the fallback reaches a server only where
    // one is registered under exactly these, and an exchange says so otherwise.
    return {"Default Server",
            kind == kRepair ? "KIV.IiShopRepairServer" : "KIV.IiShopPartsServer", "", ""};
}

bool saveHostName(const ProviderInfo& entry)
{
    if (entry.registryKey.empty())
        return false;
    return platform::Registry::writeString(entry.registryKey, "Hostname", entry.hostName);
}

platform::com::ComPtr<IUnknown> createServerOnHost(const ProviderInfo& entry, REFIID iid)
{
    using platform::com::Bstr;
    CLSID clsid{};
    if (HRESULT hr = CLSIDFromProgID(Bstr::fromAnsi(entry.progId).get(), &clsid); FAILED(hr))
        throw platform::com::ComError(hr);
    // host has to outlive the activation, since COSERVERINFO keeps only its pointer.
    Bstr host = Bstr::fromAnsi(entry.hostName);
    // No authentication or authorisation service, no principal, identity or capabilities.
    COAUTHINFO authentication{0, 0, nullptr, RPC_C_AUTHN_LEVEL_NONE,
                              RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, 0};
    COSERVERINFO server{0, host.get(), &authentication, 0};
    MULTI_QI answer{&iid, nullptr, S_OK};
    HRESULT hr =
        CoCreateInstanceEx(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                           entry.hostName.empty() ? nullptr : &server, 1, &answer);
    platform::com::ComPtr<IUnknown> made = platform::com::ComPtr<IUnknown>::attach(answer.pItf);
    // A failed activation says why; a made object without the interface answers for it.
    if (FAILED(hr) && hr != E_NOINTERFACE)
        throw platform::com::ComError(hr);
    // With one interface asked for, E_NOINTERFACE says no more than answer.hr, which decides here;
    // a null pointer counts as a failure too.
    if (FAILED(answer.hr) || !made)
        throw platform::com::ComError(FAILED(answer.hr) ? answer.hr : E_NOINTERFACE);
    return made;
}

std::optional<long> aaiaValue(const std::string& text)
{
    // Ten digits at most keep the sum within long long, and leading zeros count: "0000000007"
    // gives 7, while an eleventh digit is refused. "2147483648" passes here and fails the range
    // check.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 2147483647LL)
        return std::nullopt;
    return static_cast<long>(value);
}

std::string comErrorText(const platform::com::ComError& error)
{
    std::string text = platform::com::systemMessageText(error.error());
    // Text made only of line breaks becomes empty here and falls through to the next source.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty())
        text = error.errorMessage();
    // 0x80070005 has 7 in these bits and qualifies for the description; 0x80004005 has 0 there and
    // does not.
    const unsigned long bits = static_cast<unsigned long>(error.error());
    if (text.empty() && (bits & 0xF0000UL) != 0)
        text = error.description();
    return text;
}

}  // namespace kez::client
