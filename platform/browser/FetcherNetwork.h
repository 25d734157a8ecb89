#pragma once
// What the fetcher asks of its network module (libkez_browser_network.so, from network/): the
// transfers over http and https and the process's cookie jar, through libcurl. The fetcher loads
// the module the first time a page needs the network or the host sets a cookie, so a program
// that shows only its own pages never maps libcurl and the libraries it stands on.

#include <atomic>
#include <string>
#include <vector>

#include "platform/browser/Fetcher.h"

namespace platform::browser {

struct NetworkModule {
    int version;
    // One transfer, on the calling thread; a cancelled flag set meanwhile ends it early.
    FetchResult (*transfer)(const FetchRequest& request, const FetchTimeouts& timeouts,
                            const std::atomic<bool>& cancelled);
    // Adds a cookie to the jar, given as one line of the Netscape cookie file.
    bool (*addCookie)(const std::string& line);
    // The jar's cookies, one Netscape cookie-file line each.
    std::vector<std::string> (*cookies)();
};

// Raised whenever NetworkModule or the structures it passes change, so that a module left
// from another build is refused instead of called.
inline constexpr int kNetworkModuleVersion = 1;
inline constexpr char kNetworkModuleFile[] = "libkez_browser_network.so";
inline constexpr char kNetworkModuleEntry[] = "kezNetworkModule";

}  // namespace platform::browser

// The module's one export.
extern "C" const platform::browser::NetworkModule* kezNetworkModule();
