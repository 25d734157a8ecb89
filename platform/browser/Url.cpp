/*
 * Takes addresses apart, rewrites the loose forms of local ones as file URLs and resolves
 * references against a base. parseUrl splits a text into a Url and Url::text joins it again.
 * normaliseAddress looks at the raw text first, because a drive path such as "C:\x" would
 * otherwise parse as scheme "c". resolveUrl and filePathOf build on both, and nothing here keeps
 * state between calls.
 */
#include "platform/browser/Url.h"

#include <vector>

#include "platform/os/Text.h"

namespace platform::browser {

namespace {

bool isSchemeChar(char c, bool first)
{
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// "C:\..." or "C:/..." (a one-letter scheme is a drive letter).
bool isWindowsPath(std::string_view text)
{
    // Three characters are needed, so "C:" and "C:x" do not count and parseUrl reads them as
    // scheme "c".
    return text.size() >= 3 && isSchemeChar(text[0], true) && text[1] == ':' &&
           (text[2] == '\\' || text[2] == '/');
}

bool isUncPath(std::string_view text)
{
    return text.size() > 2 && text[0] == '\\' && text[1] == '\\';
}

std::string forwardSlashes(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

// Works through the segments with out as a stack: ".." pops one and "." is dropped. "/a/b/../c"
// gives "/a/c", and a ".." at the root has nothing to pop and vanishes.
std::string removeDotSegments(std::string_view path)
{
    std::vector<std::string> out;
    bool absolute = !path.empty() && path[0] == '/';
    size_t i = absolute ? 1 : 0;
    bool trailing = false;
    // The <= lets an ending slash yield one last empty segment, so "/a/" becomes "a" and "" and is
    // joined back as "/a/".
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(i, end - i);
        trailing = false;
        if (segment == "..") {
            if (!out.empty())
                out.pop_back();
            trailing = true;
        } else if (segment == ".") {
            trailing = true;
        } else {
            out.emplace_back(segment);
        }
        i = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t k = 0; k < out.size(); ++k) {
        if (k)
            result += '/';
        result += out[k];
    }
    // A path ending in "." or ".." names a directory: "/a/b/.." leaves "/a" and gets its slash
    // back here.
    if (trailing && !result.empty() && result.back() != '/')
        result += '/';
    return result;
}

// Replaces what follows the base's last slash: "/a/b.htm" with "c.htm" gives "/a/c.htm". A host
// with an empty path needs the slash added, or the reference would run into the host name.
std::string mergePaths(const Url& base, std::string_view reference)
{
    if (base.hasAuthority && base.path.empty())
        return "/" + std::string(reference);
    size_t slash = base.path.rfind('/');
    if (slash == std::string::npos)
        return std::string(reference);
    return base.path.substr(0, slash + 1) + std::string(reference);
}

}  // namespace

std::string Url::text() const
{
    std::string out = scheme + ":";
    if (hasAuthority)
        out += "//" + authority;
    out += path;
    if (hasQuery)
        out += "?" + query;
    if (hasFragment)
        out += "#" + fragment;
    return out;
}

std::optional<Url> parseUrl(std::string_view text)
{
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    // A '/', '?' or '#' before the first colon fails here, so "a/b:c" is taken as relative.
    for (size_t i = 0; i < colon; ++i)
        if (!isSchemeChar(text[i], i == 0))
            return std::nullopt;
    Url url;
    url.scheme = toLower(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);
    // The fragment is cut off first because it may hold a '?': "x:a#b?c" has the fragment "b?c"
    // and no query.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = rest.substr(hash + 1);
        url.hasFragment = true;
        rest = rest.substr(0, hash);
    }
    if (size_t q = rest.find('?'); q != std::string_view::npos) {
        url.query = rest.substr(q + 1);
        url.hasQuery = true;
        rest = rest.substr(0, q);
    }
    if (rest.substr(0, 2) == "//") {
        rest = rest.substr(2);
        size_t slash = rest.find('/');
        url.authority = rest.substr(0, slash);
        url.hasAuthority = true;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    url.path = rest;
    return url;
}

std::string schemeOf(std::string_view address)
{
    if (isWindowsPath(address) || isUncPath(address))
        return "file";
    auto url = parseUrl(address);
    return url ? url->scheme : std::string();
}

bool mayLoadPart(std::string_view page, std::string_view address)
{
    std::string from = schemeOf(page);
    if (from != "http" && from != "https")
        return true;
    // A relative address has no scheme and is refused for a network page, so it must be resolved
    // before it is passed in.
    std::string to = schemeOf(address);
    return to == "http" || to == "https" || to == "about";
}

std::string normaliseAddress(std::string_view address)
{
    std::string_view text = trim(address);
    if (isWindowsPath(text))
        return "file:///" + forwardSlashes(text);
    if (isUncPath(text))
        return "file:" + forwardSlashes(text);
    // Two leading slashes are left alone: "//h/x" names a host, not a path.
    if (!text.empty() && text[0] == '/' && (text.size() < 2 || text[1] != '/'))
        return "file://" + std::string(text);  // a host path
    if (startsWithIgnoreCase(text, "file:")) {
        std::string rest = forwardSlashes(text.substr(5));
        // "file:C:/x" and "file://C:/x" name a drive path.
        size_t skip = rest.find_first_not_of('/');
        // When rest is empty or all slashes there is no other character to find, and the view
        // starts at 0.
        std::string_view after = std::string_view(rest).substr(skip == std::string::npos ? 0 : skip);
        if (isWindowsPath(after))
            return "file:///" + std::string(after);
        if (rest.substr(0, 2) != "//")
            return "file://" + (rest.empty() || rest[0] != '/' ? "/" + rest : rest);
        return "file:" + rest;
    }
    return std::string(text);
}

std::string resolveUrl(std::string_view base, std::string_view reference)
{
    std::string_view ref = trim(reference);
    if (isWindowsPath(ref) || isUncPath(ref))
        return normaliseAddress(ref);
    // An absolute reference is returned as written, dot segments included; only file URLs are
    // still normalised.
    if (auto absolute = parseUrl(ref)) {
        if (absolute->scheme == "file")
            return normaliseAddress(ref);
        return std::string(ref);
    }
    auto b = parseUrl(normaliseAddress(base));
    if (!b)
        return std::string(ref);
    std::string refText = b->scheme == "file" ? forwardSlashes(ref) : std::string(ref);
    Url target;
    target.scheme = b->scheme;
    std::string_view r = refText;
    std::string fragment;
    bool hasFragment = false;
    if (size_t hash = r.find('#'); hash != std::string_view::npos) {
        fragment = r.substr(hash + 1);
        hasFragment = true;
        r = r.substr(0, hash);
    }
    std::string query;
    bool hasQuery = false;
    if (size_t q = r.find('?'); q != std::string_view::npos) {
        query = r.substr(q + 1);
        hasQuery = true;
        r = r.substr(0, q);
    }
    if (r.substr(0, 2) == "//") {
        auto parsed = parseUrl(target.scheme + ":" + std::string(r));
        target.authority = parsed->authority;
        target.hasAuthority = true;
        target.path = removeDotSegments(parsed->path);
    } else {
        target.authority = b->authority;
        target.hasAuthority = b->hasAuthority;
        if (r.empty()) {
            target.path = b->path;
            if (!hasQuery) {
                query = b->query;
                hasQuery = b->hasQuery;
            }
        } else if (r[0] == '/') {
            // With the base path "/C:/d/a.htm" the drive is lost at first: "/i.png" stays "/i.png"
            // until the check below makes it "/C:/i.png".
            target.path = removeDotSegments(r);
        } else {
            target.path = removeDotSegments(mergePaths(*b, r));
        }
    }
    // A drive letter stays at the start of a file path.
    if (target.scheme == "file" && b->path.size() >= 3 && isWindowsPath(b->path.substr(1)) &&
        !isWindowsPath(target.path.substr(target.path.empty() ? 0 : 1)))
        target.path = b->path.substr(0, 3) + target.path;
    target.query = std::move(query);
    target.hasQuery = hasQuery;
    // The base's own fragment is not inherited.
    target.fragment = std::move(fragment);
    target.hasFragment = hasFragment;
    return target.text();
}

std::optional<std::string> filePathOf(std::string_view address)
{
    std::string normal = normaliseAddress(address);
    auto url = parseUrl(normal);
    if (!url || url->scheme != "file")
        return std::nullopt;
    // Decoded only after parsing, so "%23" becomes a '#' in the file name instead of starting a
    // fragment.
    std::string path = percentDecode(url->path);
    if (!url->authority.empty() && !equalsIgnoreCase(url->authority, "localhost"))
        return "\\\\" + url->authority + path;  // a share: the platform may not reach it
    if (path.size() >= 3 && path[0] == '/' && isWindowsPath(path.substr(1))) {
        std::string windows = path.substr(1);
        for (char& c : windows)
            if (c == '/')
                c = '\\';
        return windows;
    }
    return path;
}

std::string withoutFragment(std::string_view address)
{
    size_t hash = address.find('#');
    return std::string(address.substr(0, hash));
}

std::string percentDecode(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
            hexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            // Skipping both digits keeps the result from being decoded twice: "%2541" gives "%41".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace platform::browser
