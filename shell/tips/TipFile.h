#pragma once
// The tip file: three text lines (the third holds the number of tips N), then little-endian
// 32-bit offsets: the install tip's (0: none), one not used, and tips 1 to N. At each offset the
// tip's length L in decimal text (blanks before it skipped) and right after the last digit L
// bytes of rich text. A file that breaks any of this answers no tip there, never more than the
// file holds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kez {

class TipFile {
public:
    // Reads the whole file (a tip file is small); false when it cannot be opened.
    bool load(const std::string& path);

    int count() const { return static_cast<int>(offsets_.size()); }
    bool hasInstallTip() const { return installOffset_ != 0; }
    std::optional<std::string> installTip() const;
    // Tip 1 to N.
    std::optional<std::string> tip(int number) const;

    // The number after `current` going forward (N wraps to 1) or backward (1 wraps to N); a
    // number outside 1 to N counts as 0 (so forward gives tip 1).
    static int step(int current, int count, bool forward);

private:
    std::optional<std::string> tipAt(std::uint32_t offset) const;

    std::string bytes_;
    std::uint32_t installOffset_ = 0;
    std::vector<std::uint32_t> offsets_;
};

}  // namespace kez
