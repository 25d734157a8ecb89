#include "pages/gdi/GdiFont.h"

#include <cstring>

namespace kez {

namespace {

constexpr int kPointsPerInch = 72;
constexpr const char* kProportionalFace = "Arial";
constexpr const char* kFixedFace = "Courier New";

}  // namespace

GdiFont::GdiFont(HDC dc, int pointOffset) : KezFont(pointOffset), dc_(dc) {}

GdiFont::~GdiFont()
{
    for (HFONT font : handles_)
        DeleteObject(font);
}

HFONT GdiFont::handle(int number) const
{
    if (number < 0 || number >= static_cast<int>(handles_.size()))
        return nullptr;
    return handles_[static_cast<size_t>(number)];
}

std::optional<FontMetrics> GdiFont::realize(int points, int family, int style)
{
    int dpi = GetDeviceCaps(dc_, LOGPIXELSY);
    if (dpi <= 0)
        return std::nullopt;
    LOGFONTA description{};
    description.lfHeight = -((points * dpi + kPointsPerInch / 2) / kPointsPerInch);
    description.lfWeight = (style & kBold) ? FW_BOLD : FW_NORMAL;
    description.lfItalic = (style & kItalic) ? 1 : 0;
    description.lfUnderline = (style & kUnderline) ? 1 : 0;
    description.lfCharSet = ANSI_CHARSET;
    bool fixed = family != kProportionalFamily;
    description.lfPitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
    std::strncpy(description.lfFaceName, fixed ? kFixedFace : kProportionalFace,
                 sizeof description.lfFaceName - 1);
    HFONT font = CreateFontIndirectA(&description);
    if (!font)
        return std::nullopt;

    HGDIOBJ previous = SelectObject(dc_, font);
    FontMetrics metrics;
    TEXTMETRICA textMetrics{};
    bool measured = previous && GetTextMetricsA(dc_, &textMetrics) &&
                    GetCharWidth32A(dc_, 0, 255, metrics.advances.data());
    if (previous)
        SelectObject(dc_, previous);
    if (!measured) {
        DeleteObject(font);
        return std::nullopt;
    }
    metrics.lineHeight = textMetrics.tmHeight;
    handles_.push_back(font);
    return metrics;
}

}  // namespace kez
