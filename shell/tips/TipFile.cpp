/*
 * Reads a tip file whole into memory and hands out tips by byte offset. load() parses three text
 * lines, then a binary table of little-endian offsets; installTip() and tip() look up an offset
 * and tipAt() decodes the text there. Damaged files yield fewer tips or none rather than an error.
 */
#include "shell/tips/TipFile.h"

#include <cstdio>

#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

constexpr size_t kMaxLine = 79;
constexpr size_t kMaxFileSize = 64u << 20;  // far beyond any tip file

}  // namespace

// False only when the file cannot be opened; a malformed one loads as having no tips. Binary mode
// matters because the offsets count raw bytes.
bool TipFile::load(const std::string& path)
{
    bytes_.clear();
    installOffset_ = 0;
    offsets_.clear();
    std::FILE* file = platform::openFile(path, "rb");
    if (!file)
        return false;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes_.size() < kMaxFileSize)
        bytes_.append(buffer, n);
    std::fclose(file);

    // Three lines; the third holds N.
    size_t at = 0;
    std::string third;
    for (int line = 0; line < 3; ++line) {
        size_t end = bytes_.find('\n', at);
        if (end == std::string::npos || end - at > kMaxLine)
            return true;  // no tips
        if (line == 2)
            third = bytes_.substr(at, end - at);
        at = end + 1;
    }
    long count = std::strtol(third.c_str(), nullptr, 10);
    if (count < 0 || bytes_.size() < at + 8)
        return true;
    installOffset_ = platform::getLE32(bytes_.data() + at);
    at += 8;  // the install tip's offset, and one not used
    // Limits the count to the entries present: 40 bytes left hold 10 offsets, even if the third
    // line says 12.
    size_t fit = (bytes_.size() - at) / 4;
    for (long i = 0; i < count && static_cast<size_t>(i) < fit; ++i)
        offsets_.push_back(platform::getLE32(bytes_.data() + at + 4 * static_cast<size_t>(i)));
    return true;
}

// A tip is a decimal length followed directly by its text, so "5Hello" gives "Hello". Offset 0
// means no tip.
std::optional<std::string> TipFile::tipAt(std::uint32_t offset) const
{
    size_t at = offset;
    if (offset == 0 || at >= bytes_.size())
        return std::nullopt;
    while (at < bytes_.size() && (bytes_[at] == ' ' || bytes_[at] == '\t' || bytes_[at] == '\r' ||
                                  bytes_[at] == '\n'))
        ++at;
    size_t length = 0;
    size_t digits = 0;
    // Nine digits at most keep the length within a 32-bit size_t.
    while (at < bytes_.size() && bytes_[at] >= '0' && bytes_[at] <= '9' && digits < 9) {
        length = length * 10 + static_cast<size_t>(bytes_[at] - '0');
        ++at;
        ++digits;
    }
    // Subtracting from the size avoids the overflow that at + length could bring.
    if (digits == 0 || length > bytes_.size() - at)
        return std::nullopt;
    return bytes_.substr(at, length);
}

std::optional<std::string> TipFile::installTip() const
{
    return tipAt(installOffset_);
}

std::optional<std::string> TipFile::tip(int number) const
{
    if (number < 1 || number > count())
        return std::nullopt;
    return tipAt(offsets_[static_cast<size_t>(number - 1)]);
}

// Wraps within 1 to count: of 5 tips, forward from 5 gives 1 and back from 1 gives 5. An
// out-of-range current counts as 0, so it leads to the first or last tip.
int TipFile::step(int current, int count, bool forward)
{
    if (count <= 0)
        return 0;
    if (current < 1 || current > count)
        current = 0;
    if (forward)
        return current >= count ? 1 : current + 1;
    return current <= 1 ? count : current - 1;
}

}  // namespace kez
