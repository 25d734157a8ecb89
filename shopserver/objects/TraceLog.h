#pragma once
// BRiShop's trace file: one timed line per traced step, written when the machine registry's
// "Software\QSCommercial\QSCatalog" value "LogLevel" (a decimal text) holds a positive mask.
// A line is written when its level shares a bit with the mask: 3072 for the server
// implementation base, 1024 for the flavours and the data objects. The file is
// "c:\qsCatalogLibrary.log" (through the drive table), emptied when tracing starts.

#include <chrono>
#include <cstdio>
#include <string>

namespace kez::shop {

inline constexpr int kBaseTraceLevel = 3072;
inline constexpr int kFlavourTraceLevel = 1024;

class TraceLog {
public:
    // The process's log (off until init()).
    static TraceLog& instance();

    TraceLog();
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Reads the mask and opens the file, once; later calls do nothing.
    void init();
    // One line "%-75s%7.3f ms %7.3f ms" with the milliseconds since the last line and since the
    // start, when the level matches the mask and the file is open; returns at once otherwise.
    void write(int level, const std::string& text);

    bool enabled(int level) const { return file_ && (level & mask_) != 0; }
    int mask() const { return mask_; }

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* file_ = nullptr;
    int mask_ = 0;
    bool initialised_ = false;
    Clock::time_point last_{};
    Clock::time_point start_{};
};

// The trace calls of the server objects: printf-style formats filled only when the line is
// written.
void trace(int level, const char* text);
void traceInt(int level, const char* format, long value);
void traceText(int level, const char* format, const std::string& text);
void traceTextInt(int level, const char* format, const std::string& text, long value);

}  // namespace kez::shop
