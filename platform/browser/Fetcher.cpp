#include "platform/browser/Fetcher.h"

#include <cstdio>
#include <curl/curl.h>
#include <map>
#include <thread>
#include <vector>

#include "platform/browser/Url.h"
#include "platform/os/Paths.h"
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
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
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
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_SHARE, Network::instance().share());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    auto result = f(curl);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace

FetchResult readFile(const FetchRequest& request)
{
    FetchResult result;
    result.url = request.url;
    auto path = filePathOf(request.url);
    std::FILE* f = path ? openFile(*path, "rb") : nullptr;
    if (!f) {
        result.status = fetch_status::kObjectNotFound;
        return result;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (result.body.size() + n > request.maxBytes) {
            result.body.append(buffer, request.maxBytes - result.body.size());
            result.cutShort = true;
            break;
        }
        result.body.append(buffer, n);
    }
    std::fclose(f);
    std::string lower = toLower(*path);
    if (endsWithIgnoreCase(lower, ".htm") || endsWithIgnoreCase(lower, ".html"))
        result.contentType = "text/html";
    else if (endsWithIgnoreCase(lower, ".txt"))
        result.contentType = "text/plain";
    else if (endsWithIgnoreCase(lower, ".css"))
        result.contentType = "text/css";
    return result;
}

namespace {

std::atomic<std::size_t> networkFetches{0};

}  // namespace

std::size_t networkFetchesRunning()
{
    return networkFetches.load();
}

struct Fetcher::Shared {
    std::mutex mutex;
    TaskQueue* tasks = nullptr;  // null once the fetcher is gone
    std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> running;
    std::uint64_t next = 1;

    // Hands a result to the owner's thread, unless the fetch was cancelled meanwhile.
    void deliver(const std::shared_ptr<Shared>& self, std::uint64_t id, Callback callback,
                 FetchResult result)
    {
        std::lock_guard lock(mutex);
        if (!tasks)
            return;
        tasks->post([self, id, callback = std::move(callback),
                     result = std::move(result)]() mutable {
            {
                std::lock_guard lock(self->mutex);
                auto found = self->running.find(id);
                if (found == self->running.end() || found->second->load())
                    return;
                self->running.erase(found);
            }
            callback(std::move(result));
        });
    }
};

Fetcher::Fetcher(TaskQueue& tasks, FetchTimeouts timeouts)
    : shared_(std::make_shared<Shared>()), timeouts_(timeouts)
{
    shared_->tasks = &tasks;
}

Fetcher::~Fetcher()
{
    std::lock_guard lock(shared_->mutex);
    shared_->tasks = nullptr;
    for (auto& [id, flag] : shared_->running)
        flag->store(true);
    shared_->running.clear();
}

std::uint64_t Fetcher::fetch(FetchRequest request, Callback callback)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t id;
    {
        std::lock_guard lock(shared_->mutex);
        id = shared_->next++;
        shared_->running[id] = flag;
    }
    request.url = normaliseAddress(request.url);
    std::string scheme = schemeOf(request.url);
    if (scheme == "http" || scheme == "https") {
        runNetwork(id, std::move(request), std::move(callback));
        return id;
    }
    FetchResult result;
    if (scheme == "file") {
        result = readFile(request);
    } else if (scheme == "about") {
        result.url = request.url;  // about:blank and any other about: page are empty
        result.contentType = "text/html";
    } else {
        result.url = request.url;
        result.status = fetch_status::kUnknownProtocol;
    }
    shared_->deliver(shared_, id, std::move(callback), std::move(result));
    return id;
}

void Fetcher::runNetwork(std::uint64_t id, FetchRequest request, Callback callback)
{
    std::shared_ptr<std::atomic<bool>> flag;
    {
        std::lock_guard lock(shared_->mutex);
        flag = shared_->running[id];
    }
    Network::instance();
    ++networkFetches;
    std::thread([shared = shared_, id, request = std::move(request), callback = std::move(callback),
                 flag, timeouts = timeouts_]() mutable {
        Transfer transfer;
        transfer.maxBytes = request.maxBytes;
        transfer.cancelled = flag.get();
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_SHARE, Network::instance().share());
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(curl, CURLOPT_HTTP09_ALLOWED, 1L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeouts.totalSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeouts.stallSeconds);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        if (!request.userAgent.empty())
            curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
        if (!request.referrer.empty())
            curl_easy_setopt(curl, CURLOPT_REFERER, request.referrer.c_str());
        if (!request.postData.empty()) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.postData.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.postData.data());
        }
        curl_slist* headers = nullptr;
        // Header lines as the host wrote them: separated by line ends, or run together.
        std::string all = request.headers;
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = all.size();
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
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &finalUrl);
        result.url = finalUrl ? finalUrl : request.url;
        char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        splitContentType(type, result);
        long http = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);
        if (code == CURLE_WRITE_ERROR && transfer.tooLarge)
            code = CURLE_OK;  // the page is cut at the bound
        if (code != CURLE_OK)
            result.status = statusOfCurl(code);
        else if (http >= 400)
            result.status = static_cast<std::int32_t>(http);
        result.body = std::move(transfer.body);
        result.cutShort = transfer.tooLarge;
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (!flag->load())
            shared->deliver(shared, id, std::move(callback), std::move(result));
        --networkFetches;  // after the result is queued: a waiting caller finds it there
    }).detach();
}

void Fetcher::cancel(std::uint64_t id)
{
    std::lock_guard lock(shared_->mutex);
    auto found = shared_->running.find(id);
    if (found == shared_->running.end())
        return;
    found->second->store(true);
    shared_->running.erase(found);
}

void Fetcher::cancelAll()
{
    std::lock_guard lock(shared_->mutex);
    for (auto& [id, flag] : shared_->running)
        flag->store(true);
    shared_->running.clear();
}

bool setCookie(const std::string& url, const std::string& name, const std::string& value)
{
    auto parsed = parseUrl(url);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https") || name.empty() ||
        name.find_first_of("\t\r\n;=") != std::string::npos ||
        value.find_first_of("\t\r\n;") != std::string::npos)
        return false;
    std::string host = toLower(parsed->authority.substr(0, parsed->authority.rfind(':')));
    if (host.find('@') != std::string::npos)
        host = host.substr(host.find('@') + 1);
    std::string path = parsed->path.substr(0, parsed->path.rfind('/'));
    if (path.empty())
        path = "/";
    // One line of the Netscape cookie file: a host-only session cookie.
    std::string line = host + "\tFALSE\t" + path + "\tFALSE\t0\t" + name + "\t" + value;
    return withJar([&](CURL* curl) {
        return curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.c_str()) == CURLE_OK;
    });
}

std::string cookiesFor(const std::string& url)
{
    auto parsed = parseUrl(url);
    if (!parsed)
        return {};
    std::string host = toLower(parsed->authority.substr(0, parsed->authority.rfind(':')));
    std::string path = parsed->path.empty() ? "/" : parsed->path;
    return withJar([&](CURL* curl) {
        curl_slist* list = nullptr;
        curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list);
        std::string out;
        for (curl_slist* item = list; item; item = item->next) {
            // domain, tail match, path, secure, expiry, name, value
            std::vector<std::string> f;
            std::string line = item->data;
            size_t start = 0;
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                f.push_back(line.substr(start, tab - start));
            f.push_back(line.substr(start));
            if (f.size() < 7)
                continue;
            std::string domain = toLower(f[0]);
            if (startsWithIgnoreCase(domain, "#httponly_"))
                domain = domain.substr(10);
            bool tail = f[1] == "TRUE";
            if (!domain.empty() && domain[0] == '.')
                domain = domain.substr(1);
            bool hostMatch = host == domain ||
                             (tail && host.size() > domain.size() &&
                              endsWithIgnoreCase(host, "." + domain));
            if (!hostMatch || path.compare(0, f[2].size(), f[2]) != 0)
                continue;
            if (f[3] == "TRUE" && parsed->scheme != "https")
                continue;
            out += (out.empty() ? "" : "; ") + f[5] + "=" + f[6];
        }
        curl_slist_free_all(list);
        return out;
    });
}

}  // namespace platform::browser
