/*
 * Writes timed trace lines to one file per process. init reads the mask and opens the file; until
 * that succeeds, enabled() is false and the trace functions return without formatting anything.
 * Each line written moves last_ forward, so its first time is the step since the previous line and
 * its second the total since init.
 */
#include "shopserver/objects/TraceLog.h"

#include <cstdlib>
#include <vector>

#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "shopserver/objects/CatalogKey.h"

namespace kez::shop {

namespace {

constexpr const char* kTraceFile = "c:\\qsCatalogLibrary.log";
constexpr std::size_t kLevelTextLimit = 128;

template <class... A>
std::string format(const char* pattern, A... args)
{
    // The first pass only measures. The buffer needs one more character for the terminating zero,
    // which the returned string leaves out.
    int size = std::snprintf(nullptr, 0, pattern, args...);
    if (size <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    std::snprintf(buffer.data(), buffer.size(), pattern, args...);
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

double milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

TraceLog& TraceLog::instance()
{
    static TraceLog log;
    return log;
}

TraceLog::TraceLog() = default;

TraceLog::~TraceLog()
{
    if (file_)
        std::fclose(file_);
}

void TraceLog::init()
{
    if (initialised_)
        return;
    // Set before anything can fail, so a missing value or an unusable path is not tried again.
    initialised_ = true;
    auto level = platform::Registry::readString(kCatalogKey, "LogLevel");
    if (!level || level->size() >= kLevelTextLimit)
        return;
    // Text without a leading number gives 0 and leaves tracing off. A mask of 2048 passes level
    // 3072 but not 1024, which shares no bit with it.
    mask_ = static_cast<int>(std::strtol(level->c_str(), nullptr, 10));
    if (mask_ <= 0)
        return;
    auto path = platform::hostPath(kTraceFile);
    if (!path)
        return;
    file_ = std::fopen(path->c_str(), "w");
    start_ = last_ = Clock::now();
}

void TraceLog::write(int level, const std::string& text)
{
    if (!enabled(level))
        return;
    const auto now = Clock::now();
    std::fprintf(file_, "%-75s%7.3f ms %7.3f ms\n", text.c_str(), milliseconds(now - last_),
                 milliseconds(now - start_));
    // Flushed per line, so the lines written so far survive a crash of the process.
    std::fflush(file_);
    last_ = now;
}

void trace(int level, const char* text)
{
    if (TraceLog::instance().enabled(level))
        TraceLog::instance().write(level, text);
}

void traceInt(int level, const char* pattern, long value)
{
    if (TraceLog::instance().enabled(level))
        TraceLog::instance().write(level, format(pattern, value));
}

void traceText(int level, const char* pattern, const std::string& text)
{
    // The text goes on as a C string because printf-style arguments cannot take a std::string; the
    // pattern needs a matching %s.
    if (TraceLog::instance().enabled(level))
        TraceLog::instance().write(level, format(pattern, text.c_str()));
}

void traceTextInt(int level, const char* pattern, const std::string& text, long value)
{
    if (TraceLog::instance().enabled(level))
        TraceLog::instance().write(level, format(pattern, text.c_str(), value));
}

}  // namespace kez::shop
