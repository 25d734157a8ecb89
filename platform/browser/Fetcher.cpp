/*
 * Reads file addresses at once and runs http and https transfers on detached worker threads
 * through a module opened with dlopen. Fetcher::fetch registers an id and a cancel flag in Shared,
 * then either builds the result directly or queues the request, and startWaiting moves queued
 * requests to the pool as slots come free. Results of both ways pass through deliver, which posts
 * them to the owner's queue, where cancellation is checked once more. Shared is reference-counted,
 * so workers and posted tasks can outlast their Fetcher. The cookie functions exchange
 * tab-separated lines with the same module.
 */
#include "platform/browser/Fetcher.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <dlfcn.h>
#include <map>
#include <thread>
#include <vector>

#include "platform/browser/FetcherNetwork.h"
#include "platform/browser/Url.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace platform::browser {

namespace {

// The network module, looked for beside the program (programModulePaths). Loaded once, on first
// use; null when it cannot be, the reason written to standard error.
const NetworkModule* loadNetworkModule()
{
    std::vector<std::string> paths = programModulePaths(kNetworkModuleFile);
    // Needs at least two entries from programModulePaths. The first path that exists decides: if
    // it fails to load or has the wrong version, the next one is not tried.
    std::string reason = "not found as " + paths[0] + " or " + paths[1];
    for (const std::string& path : paths) {
        if (!fileExists(path))
            continue;
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a transfer.
        // The handle of an accepted module stays open, because its functions are called until the
        // process ends.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            reason = error ? error : path;
            break;
        }
        auto entry =
            reinterpret_cast<decltype(&kezNetworkModule)>(::dlsym(handle, kNetworkModuleEntry));
        const NetworkModule* module = entry ? entry() : nullptr;
        if (module && module->version == kNetworkModuleVersion)
            return module;
        reason = path + " is not this program's network module";
        break;
    }
    std::fprintf(stderr,
                 "cannot load the network module %s (%s): no http or https page can be fetched\n",
                 kNetworkModuleFile, reason.c_str());
    return nullptr;
}

// Lets cookiesFor look at the module without causing it to load. Null before the first load and
// also after a failed one.
std::atomic<const NetworkModule*> loadedModule{nullptr};
// Counts waiting fetches as well as those on threads, over all fetchers. Each one is counted in
// runNetwork and taken off once: when dropped from a waiting list, or when its job ends.
std::atomic<std::size_t> networkFetches{0};

// The process's network threads: made as jobs come, up to their number, and kept for later
// jobs. Made once and never destroyed, so that no thread outlives its pool at exit.
class NetworkPool {
public:
    static NetworkPool& instance()
    {
        static NetworkPool* pool = new NetworkPool;
        return *pool;
    }

    void run(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (idle_ > 0) {
            ready_.notify_one();
        } else if (threads_ < Fetcher::kNetworkThreads) {
            // No notify is needed for a new thread: the job is already queued, and wait tests its
            // condition before sleeping. With all threads busy the job stays in jobs_ until one of
            // them returns to the queue.
            ++threads_;
            std::thread([this] { work(); }).detach();
        }
    }

private:
    // Holds mutex_ except while a job runs, so jobs can call run themselves, as startWaiting does.
    // A job must not throw: an exception leaving a detached thread ends the process.
    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [&] { return !jobs_.empty(); });
            --idle_;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::size_t threads_ = 0;
    std::size_t idle_ = 0;
};

const NetworkModule* networkModule()
{
    // The static runs the load once even when several threads arrive together. A failure is kept
    // too, so later calls return null without trying again.
    static const NetworkModule* module = [] {
        const NetworkModule* found = loadNetworkModule();
        loadedModule = found;
        return found;
    }();
    return module;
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
        // A file of exactly maxBytes is not marked as cut. With maxBytes 100000 and a longer file,
        // the first read adds 65536 bytes, and a full second read adds only 34464 and sets
        // cutShort.
        if (result.body.size() + n > request.maxBytes) {
            result.body.append(buffer, request.maxBytes - result.body.size());
            result.cutShort = true;
            break;
        }
        result.body.append(buffer, n);
    }
    std::fclose(f);
    // The type comes from the extension alone; with any other extension contentType stays empty.
    std::string lower = toLower(*path);
    if (endsWithIgnoreCase(lower, ".htm") || endsWithIgnoreCase(lower, ".html"))
        result.contentType = "text/html";
    else if (endsWithIgnoreCase(lower, ".txt"))
        result.contentType = "text/plain";
    else if (endsWithIgnoreCase(lower, ".css"))
        result.contentType = "text/css";
    return result;
}

std::size_t networkFetchesRunning()
{
    return networkFetches.load();
}

struct Fetcher::NetworkFetch {
    std::uint64_t id;
    FetchRequest request;
    Callback callback;
    // The same flag object as in Shared::running, so a cancel still reaches the worker after the
    // map entry is erased.
    std::shared_ptr<std::atomic<bool>> cancelled;
};

struct Fetcher::Shared {
    std::mutex mutex;
    TaskQueue* tasks = nullptr;  // null once the fetcher is gone
    // Fetches of every scheme that are neither cancelled nor at their callback yet. A missing id
    // therefore means that the callback must not run.
    std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> running;
    std::uint64_t next = 1;
    const NetworkModule* module = nullptr;
    FetchTimeouts timeouts;
    std::deque<NetworkFetch> waiting;  // network fetches not yet handed to the threads
    std::size_t inFlight = 0;

    // Forgets the waiting fetches that were cancelled (the mutex held): they will not run.
    void dropCancelledWaiting()
    {
        // The count is lowered inside the predicate, which erase_if applies exactly once to each
        // element.
        std::erase_if(waiting, [](const NetworkFetch& f) {
            if (!f.cancelled->load())
                return false;
            --networkFetches;
            return true;
        });
    }

    // Hands a result to the owner's thread, unless the fetch was cancelled meanwhile.
    void deliver(const std::shared_ptr<Shared>& self, std::uint64_t id, Callback callback,
                 FetchResult result)
    {
        std::lock_guard lock(mutex);
        if (!tasks)
            return;
        // Posted with the mutex held, so the queue must not run the task inside post: the task
        // locks the same mutex. Holding it also keeps the destructor from clearing tasks between
        // the test and the post.
        tasks->post([self, id, callback = std::move(callback),
                     result = std::move(result)]() mutable {
            {
                std::lock_guard lock(self->mutex);
                auto found = self->running.find(id);
                if (found == self->running.end() || found->second->load())
                    return;
                self->running.erase(found);
            }
            // Called after the lock is released, so the callback may start or cancel fetches on
            // the same fetcher.
            callback(std::move(result));
        });
    }
};

Fetcher::Fetcher(TaskQueue& tasks, FetchTimeouts timeouts)
    : shared_(std::make_shared<Shared>()), timeouts_(timeouts)
{
    // Kept as a plain pointer, so the queue must outlive the fetcher.
    shared_->tasks = &tasks;
}

Fetcher::~Fetcher()
{
    std::lock_guard lock(shared_->mutex);
    // From here on deliver posts nothing, and tasks already posted find running empty. Workers are
    // not waited for; they hold Shared themselves.
    shared_->tasks = nullptr;
    for (auto& [id, flag] : shared_->running)
        flag->store(true);
    shared_->running.clear();
    shared_->dropCancelledWaiting();
}

std::uint64_t Fetcher::fetch(FetchRequest request, Callback callback)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t id;
    {
        std::lock_guard lock(shared_->mutex);
        id = shared_->next++;
        // Registered before any work starts, because the posted task looks the id up and drops the
        // result when it is absent.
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
        // Reads on the calling thread, so a large or slow file holds up the caller; only the
        // callback is deferred.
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
    const NetworkModule* module = networkModule();
    if (!module) {
        FetchResult result;
        result.url = request.url;
        result.status = fetch_status::kDownloadFailure;
        shared_->deliver(shared_, id, std::move(callback), std::move(result));
        return;
    }
    // Counted before the fetch is visible in waiting: a cancel could otherwise lower the unsigned
    // counter first and wrap it below zero.
    ++networkFetches;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->module = module;
        shared_->timeouts = timeouts_;
        shared_->waiting.push_back({id, std::move(request), std::move(callback), flag});
    }
    startWaiting(shared_);
}

// Static and given Shared, because workers call it when the Fetcher may already be gone. With ten
// fetches queued, six start and four wait; each job that ends lowers inFlight to five and lets the
// next one in.
void Fetcher::startWaiting(const std::shared_ptr<Shared>& shared)
{
    std::vector<NetworkFetch> starting;
    {
        std::lock_guard lock(shared->mutex);
        while (!shared->waiting.empty() && shared->inFlight < kMaxFetchesInFlight) {
            NetworkFetch next = std::move(shared->waiting.front());
            shared->waiting.pop_front();
            if (next.cancelled->load()) {
                --networkFetches;
                continue;
            }
            ++shared->inFlight;
            starting.push_back(std::move(next));
        }
    }
    for (NetworkFetch& fetch : starting) {
        NetworkPool::instance().run([shared, fetch = std::move(fetch)]() mutable {
            FetchResult result;
            // A fetch cancelled while it sat in the pool's queue skips the transfer but still goes
            // on to give back its slot and its count.
            if (!fetch.cancelled->load())
                result = shared->module->transfer(fetch.request, shared->timeouts, *fetch.cancelled);
            if (!fetch.cancelled->load())
                shared->deliver(shared, fetch.id, std::move(fetch.callback), std::move(result));
            {
                std::lock_guard lock(shared->mutex);
                --shared->inFlight;
            }
            --networkFetches;  // after the result is queued: a waiting caller finds it there
            startWaiting(shared);
        });
    }
}

void Fetcher::cancel(std::uint64_t id)
{
    std::lock_guard lock(shared_->mutex);
    auto found = shared_->running.find(id);
    if (found == shared_->running.end())
        return;
    // The flag must be set before dropCancelledWaiting, which looks only at flags. A fetch already
    // with a worker keeps its slot until its job ends; an unknown or finished id is ignored.
    found->second->store(true);
    shared_->running.erase(found);
    shared_->dropCancelledWaiting();
}

void Fetcher::cancelAll()
{
    std::lock_guard lock(shared_->mutex);
    for (auto& [id, flag] : shared_->running)
        flag->store(true);
    shared_->running.clear();
    shared_->dropCancelledWaiting();
}

bool setCookie(const std::string& url, const std::string& name, const std::string& value)
{
    auto parsed = parseUrl(url);
    // Tabs and line breaks would split the jar's line, and ';' or '=' in a name would garble the
    // "name=value; " list. A value may contain '='.
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https") || name.empty() ||
        name.find_first_of("\t\r\n;=") != std::string::npos ||
        value.find_first_of("\t\r\n;") != std::string::npos)
        return false;
    // "Shop.example:8080" gives "shop.example"; without a colon rfind returns npos and substr
    // keeps the whole text.
    std::string host = toLower(parsed->authority.substr(0, parsed->authority.rfind(':')));
    if (host.find('@') != std::string::npos)
        host = host.substr(host.find('@') + 1);
    // The cookie covers the page's directory: "/shop/cart/view.htm" gives "/shop/cart", while
    // "/index.htm" gives an empty string and so "/".
    std::string path = parsed->path.substr(0, parsed->path.rfind('/'));
    if (path.empty())
        path = "/";
    // One line of the Netscape cookie file: a host-only session cookie.
    std::string line = host + "\tFALSE\t" + path + "\tFALSE\t0\t" + name + "\t" + value;
    const NetworkModule* module = networkModule();
    return module && module->addCookie(line);
}

std::string cookiesFor(const std::string& url)
{
    auto parsed = parseUrl(url);
    if (!parsed)
        return {};
    std::string host = toLower(parsed->authority.substr(0, parsed->authority.rfind(':')));
    std::string path = parsed->path.empty() ? "/" : parsed->path;
    // Cookies are set through the module: before it is loaded the jar is empty.
    const NetworkModule* module = loadedModule.load();
    if (!module)
        return {};
    std::string out;
    for (const std::string& line : module->cookies()) {
        // domain, tail match, path, secure, expiry, name, value
        std::vector<std::string> f;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        // The loop stores only fields that end in a tab; this adds the last one, the value, even
        // when it is empty.
        f.push_back(line.substr(start));
        if (f.size() < 7)
            continue;
        std::string domain = toLower(f[0]);
        // The prefix marks an HttpOnly cookie and is ten characters long. Such cookies are kept,
        // since a request sends them.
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
    return out;
}

}  // namespace platform::browser
