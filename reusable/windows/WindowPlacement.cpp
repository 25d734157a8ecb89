/*
 * Carries a window's placement between the window and one line of text in the settings file.
 * capture, parse and setDefault fill the structure and decide whether it is valid; apply and save
 * do nothing with an invalid one. A typical start calls load, falls back to setDefault when that
 * returns false, then calls apply.
 */
#include "reusable/windows/WindowPlacement.h"

#include <cstdio>

#include "platform/gdi/SystemMetrics.h"
#include "settings/ProfileFunctions.h"

namespace BRReusable::MFCHelpers {

namespace {
// Three UINTs, two POINTs and a RECT: 12 + 16 + 16 bytes. The size of this derived class would
// also count valid_, and Windows checks the length.
constexpr UINT kPlacementSize = 44;
constexpr UINT kSetMinPosition = 0x0001;

std::string entryName(const std::string& entry)
{
    return entry.empty() ? "WindowPlacement" : entry;
}
}  // namespace

WindowPlacement::WindowPlacement() : WINDOWPLACEMENT{}
{
    length = kPlacementSize;
}

void WindowPlacement::capture(HWND window)
{
    length = kPlacementSize;
    // A failed call also invalidates a placement that was valid before.
    valid_ = GetWindowPlacement(window, this) != FALSE;
}

void WindowPlacement::apply(HWND window)
{
    if (!window || !valid_)
        return;
    length = kPlacementSize;
    SetWindowPlacement(window, this);
}

std::string WindowPlacement::format() const
{
    // Large enough: two numbers of up to 10 digits, eight of up to 11 characters, nine commas and
    // the null make 118.
    char text[160];
    std::snprintf(text, sizeof text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", flags, showCmd,
                  static_cast<int>(ptMinPosition.x), static_cast<int>(ptMinPosition.y),
                  static_cast<int>(ptMaxPosition.x), static_cast<int>(ptMaxPosition.y),
                  static_cast<int>(rcNormalPosition.left), static_cast<int>(rcNormalPosition.top),
                  static_cast<int>(rcNormalPosition.right),
                  static_cast<int>(rcNormalPosition.bottom));
    return text;
}

bool WindowPlacement::parse(const std::string& text)
{
    unsigned f = 0, show = 0;
    int v[8] = {};
    int used = 0;
    const int count = std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%n", &f, &show, &v[0],
                                  &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &used);
    // The %n is not counted, so 10 means that every number was read. On failure the old numbers
    // stay but no longer count as valid.
    valid_ = count == 10;
    if (!valid_)
        return false;
    length = kPlacementSize;
    flags = f;
    showCmd = show == static_cast<unsigned>(SW_SHOWMINIMIZED) ? SW_SHOWNORMAL : show;
    ptMinPosition = {v[0], v[1]};
    ptMaxPosition = {v[2], v[3]};
    rcNormalPosition = {v[4], v[5], v[6], v[7]};
    return true;
}

bool WindowPlacement::load(const std::string& section, const std::string& entry)
{
    return parse(kez::getProfileString(section, entryName(entry), ""));
}

bool WindowPlacement::save(const std::string& section, const std::string& entry) const
{
    if (!valid_)
        return false;
    return kez::writeProfileString(section, entryName(entry), format()) != 0;
}

void WindowPlacement::setDefault(HWND reference, bool cascade, bool maximized, int divisor)
{
    length = kPlacementSize;
    showCmd = maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    flags = kSetMinPosition;
    ptMinPosition = {-1, -1};
    ptMaxPosition = {-1, -1};
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    if (reference) {
        RECT rect{};
        GetWindowRect(reference, &rect);
        if (cascade) {
            OffsetRect(&rect, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYCAPTION));
            // A divisor of 0 or less keeps the size; 2 makes 800 by 600 into 400 by 300 at the
            // same top left corner.
            if (divisor > 0) {
                rect.right = rect.left + (rect.right - rect.left) / divisor;
                rect.bottom = rect.top + (rect.bottom - rect.top) / divisor;
            }
            if (rect.bottom > work.bottom)
                rect.top = work.top;
            if (rect.right > work.right)
                rect.left = work.left;
        }
        rcNormalPosition = rect;
    } else {
        // A work area of 1600 by 800 at the origin gives 200, 100, 1400, 700.
        rcNormalPosition = {work.right / 8, work.bottom / 8, work.right * 7 / 8,
                            work.bottom * 7 / 8};
    }
    valid_ = true;
}

}  // namespace BRReusable::MFCHelpers
