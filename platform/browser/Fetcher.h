#pragma once
// Fetching what pages name: "file:" addresses and Windows paths (the installation's own pages,
// read through the platform's drive table) and "http:" and "https:" through the network module
// (FetcherNetwork.h: loaded on the first network fetch; without it such a fetch fails with
// kDownloadFailure), on the worker threads of one pool for the whole process
// (kNetworkThreads), each fetcher with at most kMaxFetchesInFlight of its fetches there at once
// and the rest waiting in order. Results come back through the owner's task queue, on the
// owner's thread, never inside the call that started the fetch.
//
// Network fetches send the host's user agent and the process's cookies (a jar that
// setCookie writes into and that servers' Set-Cookie headers fill), follow redirects only to
// http and https (never from the network to a file), give up after the timeouts, and stop at
// a size bound. A body without status line and headers (what the shop server sends) is taken
// as the page.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform::browser {

// Runs tasks later on the thread that owns a browser; safe to call from any thread.
class TaskQueue {
public:
    virtual ~TaskQueue() = default;
    virtual void post(std::function<void()> task) = 0;
};

// Status codes of failed fetches: the browser's own codes (HRESULTs), or an HTTP status.
namespace fetch_status {
inline constexpr std::int32_t kCannotConnect = static_cast<std::int32_t>(0x800C0004);
inline constexpr std::int32_t kResourceNotFound = static_cast<std::int32_t>(0x800C0005);
inline constexpr std::int32_t kObjectNotFound = static_cast<std::int32_t>(0x800C0006);
inline constexpr std::int32_t kDownloadFailure = static_cast<std::int32_t>(0x800C0008);
inline constexpr std::int32_t kConnectionTimeout = static_cast<std::int32_t>(0x800C000B);
inline constexpr std::int32_t kInvalidRequest = static_cast<std::int32_t>(0x800C000C);
inline constexpr std::int32_t kUnknownProtocol = static_cast<std::int32_t>(0x800C000D);
inline constexpr std::int32_t kRedirectFailed = static_cast<std::int32_t>(0x800C0014);
}  // namespace fetch_status

struct FetchRequest {
    std::string url;
    std::string postData;  // non-empty: a POST
    std::string headers;   // extra header lines, as the host gives them
    std::string userAgent;
    std::string referrer;
    size_t maxBytes = 4u << 20;
};

struct FetchResult {
    std::string url;             // where the content came from, after redirects
    std::int32_t status = 0;     // 0 when fetched; else a fetch_status code or HTTP status
    std::string contentType;     // lower case, without parameters
    std::string charset;
    std::string body;            // also the server's text of an HTTP error
    bool cutShort = false;       // the body stops at the request's maxBytes: there was more
    bool ok() const { return status == 0; }
};

// A local file as a fetch gives it, at once: kObjectNotFound when it cannot be read.
FetchResult readFile(const FetchRequest& request);

struct FetchTimeouts {
    long connectSeconds = 15;
    long totalSeconds = 120;
    long stallSeconds = 30;  // no byte for this long ends the fetch
};

class Fetcher {
public:
    using Callback = std::function<void(FetchResult)>;

    // The threads that run the network fetches of the whole process.
    static constexpr std::size_t kNetworkThreads = 8;
    // A fetcher's network fetches handed to the threads at once; the others wait their turn.
    static constexpr std::size_t kMaxFetchesInFlight = 6;

    explicit Fetcher(TaskQueue& tasks, FetchTimeouts timeouts = {});
    // Fetches still running are cancelled; their callbacks are not called.
    ~Fetcher();
    Fetcher(const Fetcher&) = delete;
    Fetcher& operator=(const Fetcher&) = delete;

    // Starts a fetch; the id cancels it.
    std::uint64_t fetch(FetchRequest request, Callback callback);
    void cancel(std::uint64_t id);
    void cancelAll();

private:
    struct Shared;
    struct NetworkFetch;
    void runNetwork(std::uint64_t id, FetchRequest request, Callback callback);
    // Hands waiting fetches to the threads while the fetcher has room in flight.
    static void startWaiting(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    FetchTimeouts timeouts_;
};

// Network fetches of the whole process whose worker has not yet handed its result to the owner's
// queue; an unattended run waits for them before it calls itself idle.
std::size_t networkFetchesRunning();

// The process's cookie jar (WinINet's InternetSetCookie writes into it). A cookie without
// expiry lives as long as the process.
bool setCookie(const std::string& url, const std::string& name, const std::string& value);
// "name=value; name2=value2" as a request to the address would send them.
std::string cookiesFor(const std::string& url);

}  // namespace platform::browser
