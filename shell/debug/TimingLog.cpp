/*
 * Measures the life of a scope in clock ticks and writes one line at its end. All entries share
 * one depth counter and one trace stream, so nested entries come out before the one around them.
 */
#include "shell/debug/TimingLog.h"

#include <cstdio>

#include "platform/os/Clock.h"

namespace kez {

namespace {

int g_depth = 0;
std::ostream* g_trace = nullptr;

}  // namespace

TimingLog::TimingLog(std::string label) : label_(std::move(label)), start_(platform::Clock::ticks())
{
    ++g_depth;
}

TimingLog::~TimingLog()
{
    // Lowered before indenting, so an outermost entry gets no blanks and one inside it gets two.
    --g_depth;
    std::string line = std::string(2 * static_cast<size_t>(g_depth), ' ') +
                       format(label_, static_cast<long>(platform::Clock::ticks() - start_));
    if (g_trace) {
        *g_trace << line << '\n';
        g_trace->flush();
    }
}

void TimingLog::setTrace(std::ostream* trace)
{
    g_trace = trace;
}

int TimingLog::depth()
{
    return g_depth;
}

std::string TimingLog::format(const std::string& label, long ticks)
{
    char text[512];
    // snprintf cuts the line to 511 characters, so a long label cannot overrun the buffer.
    std::snprintf(text, sizeof text, "%-50s%ld ticks", label.c_str(), ticks);
    return text;
}

}  // namespace kez
