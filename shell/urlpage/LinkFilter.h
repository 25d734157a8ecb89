#pragma once
// Where an address a URL window is asked to show goes. The window keeps its own site: on a
// network page "about:blank" and the addresses of the online base (scheme, host and port
// compared parsed and in any case, the path under the base's path); on a local page
// "about:blank" and its start file. While the window's first load is under way the start
// address is inside as well. Of the rest the desktop gets web addresses (http, https, mailto)
// and, from a local page, local documents; everything else (script addresses, shared folders,
// program links nobody handled, files from a network page) is refused.
//
// The online vehicle ids are read from the addresses the window shows: the digits after the
// last "~M" (the car) and the last "~C" (the online id), in any case, each a positive 32-bit
// number.

#include <cstdint>
#include <optional>
#include <string>

namespace kez {

enum class LinkRoute {
    Inside,    // the window navigates
    Browser,   // a web address handed to the desktop's browser
    Document,  // a local document handed to the desktop's opener, never run
    Refused,   // nobody shows it
};

struct LinkRules {
    bool localPage = false;   // a local page keeps only its start file
    std::string baseUrl;      // the online base of a network page
    std::string startUrl;     // the window's start address
    bool firstLoad = false;   // the start address is loading
};

LinkRoute routeLink(const LinkRules& rules, const std::string& url);

// Whether `url` lies on the site of `baseUrl` under its path (see above).
bool isUnderBase(const std::string& baseUrl, const std::string& url);

// The path of a local file address ("file:" without another machine's name, a drive path or a
// host path): escapes decoded, "/" for "\\", no query or fragment; none for other addresses.
std::optional<std::string> localFilePath(const std::string& url);

struct VehicleIds {
    // With both "~M" and "~C": the car id and the online id; with "~C" alone: that id and 0.
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// The ids of an address; none without "~C", or when a number does not fit 32 bits.
std::optional<VehicleIds> parseVehicleIds(const std::string& url);

}  // namespace kez
