/*
 * Loads HTML templates through a cache shared by the whole process and fills in their tags. A load
 * first tries the cached lines without touching the disk, then opens the file and compares its
 * size and time with the cached ones, and reads it only when they differ. The lock covers the
 * cache but not the opening and reading, so a slow disk does not hold up other threads.
 * Substitutions wait in the object until the text is asked for.
 */
#include "shopserver/pages/TemplateFile.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os/Paths.h"

namespace kez {

namespace {

// Template files by path, read again when their size or modification time changes. A file
// last changed well before it was looked at is trusted for a second without looking again; one
// changed just before is looked at each time (a change within the same tick of the file
// system's clock would not show in its time).
constexpr std::int64_t kTrustedNanoseconds = 1'000'000'000;
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;

// The time in modified comes from the file system and is compared with the wall clock; checked
// comes from the steady clock. The two must not be mixed.
struct CachedTemplate {
    std::int64_t size = -1;
    std::int64_t modified = 0;
    std::string lines;
    bool settled = false;
    std::int64_t checked = 0;
};

std::mutex cacheLock;
// Callers must hold cacheLock for as long as they use the map or an entry in it.
std::map<std::string, CachedTemplate>& cache()
{
    static std::map<std::string, CachedTemplate> templates;
    return templates;
}

std::string linesOf(std::FILE* file)
{
    std::string bytes;
    char buffer[8192];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, n);
    std::string text;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        // The test of end against start keeps an empty line from looking at the byte before it.
        // One carriage return is dropped, so "a\r\nb" becomes "a\nb\n".
        size_t lineEnd = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
        text.append(bytes, start, lineEnd - start);
        text += '\n';
        start = end + 1;
    }
    return text;
}

std::int64_t nanosecondsOf(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

std::int64_t systemClock(clockid_t clock)
{
    timespec now {};
    return clock_gettime(clock, &now) == 0 ? nanosecondsOf(now) : 0;
}

std::atomic<std::int64_t (*)()> wallClock{nullptr};
std::atomic<std::int64_t (*)()> steadyClock{nullptr};

std::int64_t wallNow()
{
    // Loaded once, so the pointer tested is the pointer called even if setTemplateClocks runs in
    // between.
    auto clock = wallClock.load();
    return clock ? clock() : systemClock(CLOCK_REALTIME);
}

std::int64_t steadyNow()
{
    auto clock = steadyClock.load();
    return clock ? clock() : systemClock(CLOCK_MONOTONIC);
}

// Whether the file was last changed long enough before now to be trusted for a while.
bool settledAt(std::int64_t modified)
{
    // A modification time ahead of the clock gives a negative age, so such a file is not settled.
    return wallNow() - modified >= kSettledNanoseconds;
}

}  // namespace

void setTemplateClocks(const TemplateClocks& clocks)
{
    wallClock = clocks.wall;
    steadyClock = clocks.steady;
}

bool TemplateFile::load(const std::string& path)
{
    {
        std::lock_guard<std::mutex> hold(cacheLock);
        auto found = cache().find(path);
        // The file is not opened here, so a change or removal shows only once the second is over.
        if (found != cache().end() && found->second.settled &&
            steadyNow() - found->second.checked < kTrustedNanoseconds) {
            text_ += found->second.lines;
            return true;
        }
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openFile(path, "rb"),
                                                         std::fclose);
    if (!file)
        return false;
    struct stat status {};
    // A pipe or other special file is read afresh on each load and never cached, as its size and
    // time do not describe its contents.
    if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        text_ += linesOf(file.get());
        return true;
    }
    // Taken before the bytes are read, so a change during the reading shows up as a difference at
    // a later look.
    const std::int64_t modified = nanosecondsOf(status.st_mtim);
    const bool settled = settledAt(modified);
    {
        std::lock_guard<std::mutex> hold(cacheLock);
        auto found = cache().find(path);
        if (found != cache().end() && found->second.size == status.st_size &&
            found->second.modified == modified) {
            // A file that was too fresh at the last look can become settled here without being
            // read again.
            found->second.settled = settled;
            found->second.checked = steadyNow();
            text_ += found->second.lines;
            return true;
        }
    }
    std::string lines = linesOf(file.get());
    text_ += lines;
    std::lock_guard<std::mutex> hold(cacheLock);
    // The lines are already in text_, so they can be moved into the cache.
    cache()[path] = {static_cast<std::int64_t>(status.st_size), modified, std::move(lines), settled,
                     steadyNow()};
    return true;
}

void TemplateFile::substitute(const std::string& tag, const char* value)
{
    substituteString(tag, value ? value : "");
}

void TemplateFile::substituteString(const std::string& tag, const std::string& value)
{
    for (auto& pending : substitutions_)
        if (pending.tag == tag) {
            pending.value = value;
            return;
        }
    substitutions_.push_back({tag, value});
}

std::string TemplateFile::text()
{
    for (const auto& [tag, value] : substitutions_) {
        // An empty tag would be found at every position without moving on, and the loop below
        // would never end.
        if (tag.empty())
            continue;
        std::string result;
        size_t from = 0;
        // The search runs over the old text while the result is built apart, so a value that
        // contains its own tag is not replaced again. With A set to "xB" and then B to "y", the
        // text "AB" becomes "xBB" and then "xyy".
        for (size_t at; (at = text_.find(tag, from)) != std::string::npos; from = at + tag.size()) {
            result.append(text_, from, at - from);
            result += value;
        }
        result.append(text_, from, std::string::npos);
        text_ = std::move(result);
    }
    substitutions_.clear();
    return text_;
}

}  // namespace kez
