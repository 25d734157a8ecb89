/*
 * Sorts an address into a route by taking its text apart, without asking the network or the disk.
 * routeLink compares the address with the window's start page or base through localFilePath,
 * isUnderBase and sameWebAddress, and what matches none of them is sorted by its scheme. Web
 * addresses are compared in the parts parseWebAddress yields, so a spelling that differs only in
 * host case or a written default port still matches. parseVehicleIds stands apart and scans the
 * raw text. No state is kept between calls.
 */
#include "shell/urlpage/LinkFilter.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/os/Text.h"

namespace kez {

namespace {

// The scheme before the first ":", lower case; empty when the text has none. A single letter
// is a drive, not a scheme.
std::string schemeOf(const std::string& url)
{
    size_t colon = url.find(':');
    // A colon at index 1 is the drive case: "C:/a" has no scheme, while "br:x" with its colon at
    // index 2 has one.
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return platform::toLower(url.substr(0, colon));
}

struct WebAddress {
    std::string scheme;
    std::string host;
    int port = 0;
    std::string path;
    std::string query;  // with the fragment
    // Set when the authority held an "@". The user part itself is dropped; isUnderBase turns such
    // an address down, and sameWebAddress accepts it only as identical text.
    bool userInfo = false;
};

int defaultPort(const std::string& scheme) { return scheme == "https" ? 443 : 80; }

// An http or https address taken apart; none when it is no such address or has no host.
std::optional<WebAddress> parseWebAddress(const std::string& url)
{
    WebAddress address;
    address.scheme = schemeOf(url);
    if (address.scheme != "http" && address.scheme != "https")
        return std::nullopt;
    std::string rest = url.substr(address.scheme.size() + 1);
    // Browsers read a backslash in a web address as a slash, so "http:\\host\a" has to split at
    // the same places here.
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (!rest.starts_with("//"))
        return std::nullopt;
    rest.erase(0, 2);
    size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    std::string tail = end == std::string::npos ? std::string() : rest.substr(end);
    if (size_t at = authority.rfind('@'); at != std::string::npos) {
        address.userInfo = true;
        authority.erase(0, at + 1);
    }
    address.port = defaultPort(address.scheme);
    size_t bracket = authority.rfind(']');
    size_t colon = authority.rfind(':');
    // A colon inside brackets belongs to an IPv6 host: "[::1]" has no port, "[::1]:8080" has port
    // 8080.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        std::string digits = authority.substr(colon + 1);
        authority.resize(colon);
        // An empty port, as in "host:", keeps the scheme's default; "80x", "0" and "65536" make
        // the whole address invalid.
        if (!digits.empty()) {
            auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), address.port);
            if (error != std::errc() || last != digits.data() + digits.size() || address.port < 1 ||
                address.port > 65535)
                return std::nullopt;
        }
    }
    if (authority.empty())
        return std::nullopt;
    address.host = platform::toLower(authority);
    // Without "?" or "#" the search gives npos, which min turns into the tail's length: the path
    // takes everything and the query stays empty.
    size_t pathEnd = std::min(tail.find_first_of("?#"), tail.size());
    address.path = tail.substr(0, pathEnd);
    address.query = tail.substr(pathEnd);
    if (address.path.empty())
        address.path = "/";
    return address;
}

// Whether a path climbs out of its folder with a ".." segment, written plainly or escaped.
bool climbs(const std::string& path)
{
    // Lower case first, so that "%2E" is found as well. Each replacement shortens the text by two,
    // which ends the loop: "/a/%2E./b" becomes "/a/../b" and climbs.
    std::string plain = platform::toLower(path);
    for (size_t at; (at = plain.find("%2e")) != std::string::npos;)
        plain.replace(at, 3, ".");
    size_t start = 0;
    while (start <= plain.size()) {
        size_t end = plain.find('/', start);
        // Only a whole segment counts, so "/a..b/" does not climb. On the last segment end is npos
        // and substr takes the rest.
        if (plain.substr(start, end - start) == "..")
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Whether two texts name one web address, written alike or differing only where the browser
// writes it in its own way (the case of scheme and host, a default port, an empty path).
bool sameWebAddress(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    auto first = parseWebAddress(a);
    auto second = parseWebAddress(b);
    return first && second && !first->userInfo && !second->userInfo &&
           first->scheme == second->scheme && first->host == second->host &&
           first->port == second->port && first->path == second->path &&
           first->query == second->query;
}

}  // namespace

std::optional<std::string> localFilePath(const std::string& url)
{
    std::string path = url;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string scheme = schemeOf(path);
    if (scheme == "file") {
        path.erase(0, 5);
        if (path.starts_with("//") && !path.starts_with("///")) {
            // "file://host/..." names another machine unless the host is this one or a drive.
            std::string rest = path.substr(2);
            std::string host = platform::toLower(rest.substr(0, rest.find('/')));
            bool drive = host.size() == 2 && std::isalpha(static_cast<unsigned char>(host[0])) && host[1] == ':';
            if (host != "localhost" && !drive)
                return std::nullopt;
            path = drive ? rest : rest.substr(host.size());
        }
        // "///C:/a" becomes "C:/a"; "///home/a" becomes "home/a" and gets one slash back, since it
        // has no drive.
        path.erase(0, path.find_first_not_of('/'));
        if (!(path.size() >= 2 && path[1] == ':'))
            path.insert(0, "/");
    } else if (!scheme.empty() || path.starts_with("//")) {
        return std::nullopt;
    } else if (!(path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                 path[1] == ':' && path[2] == '/') &&
               !path.starts_with("/")) {
        return std::nullopt;
    }
    // Cut before decoding, so that an escaped "%23" or "%3F" stays part of the file name.
    path = path.substr(0, path.find_first_of("?#"));
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        int value = 0;
        // Both characters after "%" must be consumed as a hexadecimal number: "%20" becomes a
        // space, while "%4g" or a "%" at the end stays as written.
        if (path[i] == '%' && i + 2 < path.size() &&
            std::from_chars(path.data() + i + 1, path.data() + i + 3, value, 16).ptr == path.data() + i + 3) {
            decoded += static_cast<char>(value);
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    return decoded;
}

bool isUnderBase(const std::string& baseUrl, const std::string& url)
{
    auto base = parseWebAddress(baseUrl);
    auto address = parseWebAddress(url);
    // Climbing paths are turned down because the prefix test below reads the path as written:
    // "/app/../x" starts with "/app/".
    if (!base || !address || address->userInfo || base->scheme != address->scheme ||
        base->host != address->host || base->port != address->port || climbs(address->path))
        return false;
    const std::string& folder = base->path;
    if (folder.back() == '/')
        return address->path.starts_with(folder);
    // The added slash keeps siblings out: with the base path "/app", "/app/x" is under it and
    // "/apple" is not.
    return address->path == folder || address->path.starts_with(folder + "/");
}

LinkRoute routeLink(const LinkRules& rules, const std::string& url)
{
    // Control characters are refused before the text is compared or parsed. The unsigned parameter
    // keeps bytes from 0x80 up from counting as below 0x20.
    if (url.empty() || std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return LinkRoute::Refused;
    if (platform::toLower(url) == "about:blank" || (rules.firstLoad && sameWebAddress(url, rules.startUrl)))
        return LinkRoute::Inside;
    auto file = localFilePath(url);
    if (rules.localPage) {
        auto start = localFilePath(rules.startUrl);
        // localFilePath has removed query and fragment on both sides, so a jump to "#part" of the
        // start file stays inside.
        if (file && start && platform::toLower(*file) == platform::toLower(*start))
            return LinkRoute::Inside;
    } else if (isUnderBase(rules.baseUrl, url)) {
        return LinkRoute::Inside;
    }
    std::string scheme = schemeOf(url);
    if ((scheme == "http" || scheme == "https") && parseWebAddress(url))
        return LinkRoute::Browser;
    if (scheme == "mailto")
        return LinkRoute::Browser;
    if (rules.localPage && file)
        return LinkRoute::Document;
    return LinkRoute::Refused;
}

std::optional<VehicleIds> parseVehicleIds(const std::string& url)
{
    // The digits after the last marker; none when the marker is missing or the number too big.
    auto lastNumber = [&url](char marker, bool& found) -> std::optional<std::int32_t> {
        found = false;
        for (size_t at = url.size(); at-- > 0;) {
            // Scanned from the end, so the last marker with a digit behind it wins and a bare one
            // is passed over: "a~C5~Cx" gives 5.
            if (url[at] != '~' || at + 2 > url.size() ||
                std::toupper(static_cast<unsigned char>(url[at + 1])) != marker ||
                at + 2 >= url.size() || !std::isdigit(static_cast<unsigned char>(url[at + 2])))
                continue;
            found = true;
            const char* first = url.data() + at + 2;
            const char* last = first;
            while (last != url.data() + url.size() && std::isdigit(static_cast<unsigned char>(*last)))
                ++last;
            std::int32_t value = 0;
            if (std::from_chars(first, last, value).ec != std::errc())
                return std::nullopt;
            return value;
        }
        return std::nullopt;
    };
    bool found = false;
    auto online = lastNumber('C', found);
    if (!online)
        return std::nullopt;
    VehicleIds ids{*online, 0};
    auto car = lastNumber('M', found);
    // found tells a missing "~M" from one whose number is too big: the first leaves the online id
    // with 0, the second voids the whole result.
    if (found && !car)
        return std::nullopt;
    // "x~M12~C34" gives 12 and 34, "x~C34" gives 34 and 0, so a caller has to look at second to
    // know what first holds.
    if (car)
        ids = VehicleIds{*car, *online};
    return ids;
}

}  // namespace kez
