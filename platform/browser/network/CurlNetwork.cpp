// The fetcher's network module over libcurl: one transfer per call, on the caller's thread, and
// the cookie jar every transfer of the process shares.

#include <curl/curl.h>
#include <mutex>

#include "platform/browser/FetcherNetwork.h"
#include "platform/os/Text.h"

namespace platform::browser {

namespace {

// libcurl's global state and the cookie jar every transfer shares.
class Network {
public:
    static Network& instance()
    {
        static Network* network = new Network;  // lives as long as the process and its threads
        return *network;
    }

    CURLSH* share() const { return share_; }

private:
    Network()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl_share_init();
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        // Transfers on several threads use the one share handle, and libcurl leaves its locking to
        // these callbacks; without them the cookie and DNS data would be raced on.
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        // Cookies and DNS entries fall on different mutexes, so a thread busy with one does not
        // hold up the other; the remainder keeps the index within the 8 locks. Shared and
        // exclusive access are treated alike.
        static_cast<Network*>(self)->locks_[data % kLocks].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self)
    {
        static_cast<Network*>(self)->locks_[data % kLocks].unlock();
    }

    static constexpr int kLocks = 8;
    CURLSH* share_ = nullptr;
    std::mutex locks_[kLocks];
};

// What the callbacks share with transfer() for one request. It lives on that function's stack, and
// libcurl hands its address back as the user pointer.
struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* cancelled = nullptr;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // A block that would go past the bound is dropped whole: with maxBytes 100 and 90 bytes held,
    // a block of 20 leaves the body at 90. Returning 0 for it makes libcurl stop with
    // CURLE_WRITE_ERROR, and tooLarge lets transfer() tell this from other write errors.
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    // A non-zero answer makes libcurl abort. The code it then returns has no case in statusOfCurl,
    // so a cancelled transfer ends as kDownloadFailure.
    return t->cancelled && t->cancelled->load() ? 1 : 0;
}

std::int32_t statusOfCurl(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return fetch_status::kResourceNotFound;
    case CURLE_COULDNT_CONNECT: return fetch_status::kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return fetch_status::kConnectionTimeout;
    case CURLE_UNSUPPORTED_PROTOCOL: return fetch_status::kUnknownProtocol;
    case CURLE_TOO_MANY_REDIRECTS: return fetch_status::kRedirectFailed;
    case CURLE_URL_MALFORMAT: return fetch_status::kInvalidRequest;
    default: return fetch_status::kDownloadFailure;
    }
}

void splitContentType(const char* header, FetchResult& result)
{
    if (!header)
        return;
    // Lower case makes the search independent of how the server wrote the header: "Text/HTML;
    // charset=UTF-8" gives the type text/html and the charset utf-8. Without a semicolon the whole
    // value is the type, and the charset search starts at the end and finds nothing.
    std::string value = toLower(header);
    size_t semicolon = value.find(';');
    result.contentType = std::string(trim(std::string_view(value).substr(0, semicolon)));
    size_t charset = value.find("charset=", semicolon == std::string::npos ? value.size() : semicolon);
    if (charset != std::string::npos) {
        std::string c = value.substr(charset + 8);
        size_t end = c.find_first_of("; \"'");
        c = c.substr(c[0] == '"' || c[0] == '\'' ? 1 : 0, end);
        if (!c.empty() && (c.back() == '"' || c.back() == '\''))
            c.pop_back();
        result.charset = c;
    }
}

// Runs f with an easy handle that uses the shared cookie jar.
template <typename F>
auto withJar(F&& f)
{
    // The handle lasts for one call; a cookie that f adds stays, because the cookies belong to the
    // share and not to the handle.
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_SHARE, Network::instance().share());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    auto result = f(curl);
    curl_easy_cleanup(curl);
    return result;
}

FetchResult transfer(const FetchRequest& request, const FetchTimeouts& timeouts,
                     const std::atomic<bool>& cancelled)
{
    Transfer transfer;
    transfer.maxBytes = request.maxBytes;
    transfer.cancelled = &cancelled;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_SHARE, Network::instance().share());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have a list of their own, which keeps a server from leading the transfer to
    // another scheme such as file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_HTTP09_ALLOWED, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeouts.totalSeconds);
    // Less than 1 byte per second for stallSeconds ends the transfer as a timeout, so a silent
    // server does not hold the thread for the whole of totalSeconds.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeouts.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl leaves the progress callback off by default; it has to be on for the cancelled flag
    // to be looked at.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (!request.userAgent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (!request.referrer.empty())
        curl_easy_setopt(curl, CURLOPT_REFERER, request.referrer.c_str());
    if (!request.postData.empty()) {
        // The size is given because the data may hold zero bytes. libcurl keeps just the pointer
        // to POSTFIELDS, so request.postData has to stay unchanged until the transfer is done.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.postData.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.postData.data());
    }
    curl_slist* headers = nullptr;
    // Header lines as the host wrote them: separated by line ends, or run together.
    const std::string& all = request.headers;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = all.size();
        // A CR LF pair ends two lines, the second of them empty; that one has no colon and is
        // skipped.
        std::string line(trim(std::string_view(all).substr(start, end - start)));
        // A user-agent header replaces libcurl's own.
        if (startsWithIgnoreCase(line, "user-agent:"))
            curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(trim(line.substr(11))).c_str());
        else if (line.find(':') != std::string::npos)
            headers = curl_slist_append(headers, line.c_str());
        start = end + 1;
    }
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode code = curl_easy_perform(curl);
    FetchResult result;
    char* finalUrl = nullptr;
    // This string and the content type belong to the handle, so both are copied into result before
    // the clean-up.
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &finalUrl);
    result.url = finalUrl ? finalUrl : request.url;
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    splitContentType(type, result);
    long http = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);
    if (code == CURLE_WRITE_ERROR && transfer.tooLarge)
        code = CURLE_OK;  // the page is cut at the bound
    // A libcurl failure takes precedence over the HTTP status. A page cut at the bound counts as
    // CURLE_OK here, but still reports a status of 400 or above.
    if (code != CURLE_OK)
        result.status = statusOfCurl(code);
    else if (http >= 400)
        result.status = static_cast<std::int32_t>(http);
    result.body = std::move(transfer.body);
    result.cutShort = transfer.tooLarge;
    // libcurl does not copy the header list, so it is freed after the transfer and not before.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

bool addCookie(const std::string& line)
{
    return withJar([&](CURL* curl) {
        return curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
    });
}

std::vector<std::string> cookies()
{
    return withJar([](CURL* curl) {
        curl_slist* list = nullptr;
        // The list is the caller's to free. Its lines, in the Netscape cookie-file format, are
        // copied out first.
        curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list);
        std::vector<std::string> lines;
        for (curl_slist* item = list; item; item = item->next)
            lines.emplace_back(item->data);
        curl_slist_free_all(list);
        return lines;
    });
}

constexpr NetworkModule kModule{kNetworkModuleVersion, transfer, addCookie, cookies};

}  // namespace

}  // namespace platform::browser

// Hands out the table through which the fetcher calls this module. The table has static storage,
// so the caller has nothing to release.
const platform::browser::NetworkModule* kezNetworkModule()
{
    platform::browser::Network::instance();  // libcurl's global set-up, on the loading thread
    return &platform::browser::kModule;
}
