#pragma once
// What the article converter keeps from one conversion to the next: the open style and the
// centring state of the line parser, the list numbering of the layout recognition and the
// conversion log. One context serves the whole process unless a caller brings its own (a test
// case, or a program that converts unrelated articles side by side). Not locked: conversions that
// share a context must not run at the same time.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kez {

// How sure the converter is that it recognised the layout, with the reasons it is less sure.
struct ConversionReport {
    std::int32_t confidence = 100;
    std::string text;
};

// Per list kind (0 "A.", 1 "a.", 2 "I.", 3 "i.", 4 "1.") the last index written and the nesting
// depth of the list that uses it.
struct ListNumbering {
    struct Entry {
        std::int32_t last = -2;
        std::int32_t depth = 0;
    };
    static constexpr int kKinds = 5;
    std::array<Entry, kKinds> entries;

    void reset() { entries = {}; }
    Entry& operator[](std::int32_t kind) { return entries[static_cast<size_t>(kind)]; }
};

// Where the converter's diagnostics go.
enum class DiagnosticStream { Output, Error };

class ConversionContext {
public:
    // The context of the process.
    static ConversionContext& process();

    // Takes n from the confidence (never below 0) and appends the message to the log.
    void lowerConfidence(std::int32_t n, std::string_view message);
    // Confidence 0, and the message appended to the log.
    void loseConfidence(std::string_view message);
    // Writes a diagnostic as it stands (a line end only where the text has one) to the
    // process's standard output or error stream, or hands it to `diagnostics` when one is set.
    void diagnose(DiagnosticStream stream, std::string_view text) const;

    // The log keeps this many bytes of messages; later messages only lower the confidence, so
    // that a long-running server does not grow without bound.
    static constexpr size_t kLogLimit = 64 * 1024;

    ConversionReport conversionLog;
    std::int32_t openStyle = 1;  // the style whose tag is open: 1 none, 2 bold, 3 italic, 4 underline
    std::int32_t centring = 0;   // 0 none, 1 centred without a tag, 2 "<CENTER>" open
    ListNumbering listNumbering;
    std::function<void(DiagnosticStream, std::string_view)> diagnostics;

private:
    void appendToLog(std::string_view message);
};

}  // namespace kez
