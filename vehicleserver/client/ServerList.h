#pragma once
// BRiShopClient's side without windows: the shop-system servers registered under the AAIA key,
// the entry offered when none is, the AAIA value typed by the user, and the text of a failed
// COM call as the client's message boxes show it.
//
// Registry (HKEY_LOCAL_MACHINE): "Software\AAIA\RUvir\Clients\Default\<kind>" holds the values
// "01" to "99", each naming a key under "Software\AAIA\RUvir\Servers\<kind>\" whose values
// "ProgId", "ApplicationTitle" and "HostName" describe one server. The kinds are "PartsLabor"
// and "Repair".

#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"

namespace kez::client {

struct ProviderInfo {
    std::string title;
    std::string progId;
    std::string hostName;     // empty: this computer
    std::string registryKey;  // the server's key under HKEY_LOCAL_MACHINE; empty for the fallback
};

inline constexpr const char* kPartsLabor = "PartsLabor";
inline constexpr const char* kRepair = "Repair";

// Appends the servers of the kind in value order ("01" first); a value naming no key is passed
// over, a missing text is empty. False, with the list unchanged, when the clients key of the
// kind is missing.
bool loadServerList(std::vector<ProviderInfo>& list, const std::string& kind);
// "Default Server" with the ProgID under which BRiShop registers the kind's maker server.
ProviderInfo fallbackServer(const std::string& kind);
// Writes the host name as "Hostname" into a registered server's key; nothing for the fallback.
bool saveHostName(const ProviderInfo& entry);
// The entry's class made on its host (this computer when the host is empty) in a local or
// remote server process, asked for the interface alone; a ComError with the failure otherwise
// (a host other than this computer: RPC_S_SERVER_UNAVAILABLE, at once).
platform::com::ComPtr<IUnknown> createServerOnHost(const ProviderInfo& entry, REFIID iid);
// The AAIA value typed: digits only, at most 2147483647; nothing for anything else (an empty
// text included).
std::optional<long> aaiaValue(const std::string& text);
// The system's text of the failure, else the runtime's ("IDispatch error #n", "Unknown error
// 0x..."); the error information's description when that is empty and the code has bits 16 to
// 19 set.
std::string comErrorText(const platform::com::ComError& error);

}  // namespace kez::client
