#include "pages/LayoutContext.h"

#include <algorithm>

namespace kez {

KezFont::Entry& KezFont::current()
{
    // A font set that cannot realize even its default font measures nothing.
    static Entry nothing{FontSpec{}, FontMetrics{1, {}}};
    if (defaultFont() < 0)
        return nothing;
    if (current_ < 0)
        current_ = 0;
    return entries_[static_cast<size_t>(current_)];
}

int KezFont::addEntry(const FontSpec& spec)
{
    int points = std::clamp(spec.size + pointOffset_, kSmallestPoints, kLargestPoints);
    std::optional<FontMetrics> metrics = realize(points, spec.family, spec.style);
    if (!metrics)
        return -1;
    for (int& advance : metrics->advances)
        advance = std::max(advance, 0);
    metrics->lineHeight = std::max(metrics->lineHeight, 1);
    entries_.push_back({spec, *metrics});
    return static_cast<int>(entries_.size()) - 1;
}

int KezFont::defaultFont()
{
    if (entries_.empty() && addEntry(FontSpec{}) < 0)
        return -1;
    return 0;
}

int KezFont::selectFont(int size, int family, int style)
{
    if (defaultFont() < 0)
        return -1;
    FontSpec spec = current().spec;
    if (size != kKeepSize)
        spec.size = std::clamp(size, kSmallestPoints, kLargestPoints);
    if (family != kKeepFamily)
        spec.family = family == kProportionalFamily ? kProportionalFamily : kFixedFamily;
    if (style != kKeepStyle)
        spec.style = style & (kBold | kItalic | kUnderline);

    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].spec == spec) {
            current_ = static_cast<int>(i);
            return current_;
        }
    int number = addEntry(spec);
    if (number >= 0)
        current_ = number;
    return number;
}

void KezFont::setCurrentFont(int number)
{
    if (number >= 0 && number < fontCount())
        current_ = number;
}

int KezFont::currentFont()
{
    current();
    return current_;
}

int KezFont::lineHeight() { return current().metrics.lineHeight; }

const std::array<int, 256>& KezFont::advances() { return current().metrics.advances; }

int KezFont::textWidth(std::string_view text)
{
    const auto& table = advances();
    long long width = 0;
    for (char c : text)
        width += table[static_cast<unsigned char>(c)];
    return static_cast<int>(std::min<long long>(width, 0x7FFFFFFF));
}

FontSpec KezFont::spec(int number) const
{
    if (number < 0 || number >= fontCount())
        return FontSpec{};
    return entries_[static_cast<size_t>(number)].spec;
}

std::optional<FontMetrics> FixedMetricsFont::realize(int points, int, int)
{
    FontMetrics metrics;
    metrics.lineHeight = std::max(1, heightAt10_ * points / 10);
    metrics.advances.fill(std::max(1, widthAt10_ * points / 10));
    return metrics;
}

}  // namespace kez
