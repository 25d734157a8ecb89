#pragma once
// Addresses as the control takes them: absolute URLs of any scheme, Windows paths (a file
// address such as "C:\Kez\page.htm"), "file:" URLs in their many written forms, and references
// relative to a page's address.

#include <optional>
#include <string>
#include <string_view>

namespace platform::browser {

struct Url {
    std::string scheme;  // lower case, without ':'
    std::string authority;
    std::string path;
    std::string query;     // without '?'
    std::string fragment;  // without '#'
    bool hasAuthority = false;
    bool hasQuery = false;
    bool hasFragment = false;

    std::string text() const;
};

// The parts of an absolute URL; nullopt for text without a scheme.
std::optional<Url> parseUrl(std::string_view text);

// The scheme of an address in lower case ("file" for a Windows path); empty when it has none.
std::string schemeOf(std::string_view address);

// An address in the form the control reports: Windows paths become "file:///C:/..." URLs, host
// paths ("/home/...") "file:///home/..."; backslashes in file URLs become slashes; other
// addresses stay as they are.
std::string normaliseAddress(std::string_view address);

// A reference resolved against a base address (RFC 3986); an absolute reference or a Windows
// path stands for itself.
std::string resolveUrl(std::string_view base, std::string_view reference);

// The file a "file:" address names, as a path the platform opens ("C:\Kez\x.htm" or
// "/home/x.htm"), with %-escapes decoded; nullopt for other addresses.
std::optional<std::string> filePathOf(std::string_view address);

// Whether a page may load an address as a frame, picture or style sheet. A page fetched from
// the network (http, https) loads only from the network and "about:" pages, never local files
// or drive paths, as its redirects do; other pages load anything.
bool mayLoadPart(std::string_view page, std::string_view address);

// The address without its fragment.
std::string withoutFragment(std::string_view address);

std::string percentDecode(std::string_view text);

}  // namespace platform::browser
