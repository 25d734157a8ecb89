#pragma once
// A scoped timing entry for tracing slow work: the constructor keeps a label and the tick count
// and deepens the process-wide nesting; the destructor formats "%-50s%ld ticks" (indented two
// blanks a remaining level) and writes it to the trace stream, when one is set. Kez sets none,
// so nothing is written.

#include <cstdint>
#include <ostream>
#include <string>

namespace kez {

class TimingLog {
public:
    explicit TimingLog(std::string label);
    ~TimingLog();
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;

    // The stream the entries go to (none: they are formatted and dropped).
    static void setTrace(std::ostream* trace);
    static int depth();
    // One entry's line without its indentation.
    static std::string format(const std::string& label, long ticks);

private:
    std::string label_;
    std::uint64_t start_;
};

}  // namespace kez
