#pragma once
// A window's placement kept in the settings file as one line of ten numbers ("flags, show
// command, minimized x, y, maximized x, y, normal left, top, right, bottom"), with a computed
// default for the first use.

#include <string>

#include "platform/gui/Window.h"

namespace BRReusable::MFCHelpers {

class WindowPlacement : public WINDOWPLACEMENT {
public:
    WindowPlacement();

    bool valid() const { return valid_; }
    void capture(HWND window);
    void apply(HWND window);
    // True when the value parses as ten numbers; a minimized show command becomes normal.
    bool load(const std::string& section, const std::string& entry);
    // Writes the value when valid; false when nothing was written.
    bool save(const std::string& section, const std::string& entry) const;
    // A reference window's rectangle (cascaded: moved by a scroll bar's width and a caption's
    // height, its size divided by n, kept in the work area), else the middle of the work area.
    void setDefault(HWND reference, bool cascade, bool maximized, int divisor);

    std::string format() const;
    bool parse(const std::string& text);

private:
    bool valid_ = false;
};

}  // namespace BRReusable::MFCHelpers
