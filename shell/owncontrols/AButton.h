#pragma once
// A button of a page: push button, radio button or check box with a caption, or an owner-drawn
// button that shows its caption or a named bitmap, optionally latching (a click leaves it
// pushed in until the page raises it). While the button carries the keyboard focus mark of a
// link its bitmap is drawn inverted, its caption in the button-highlight colour.

#include <cstdint>
#include <string>

#include "shell/owncontrols/GuiControl.h"

namespace kez {

class AButton : public GuiControl {
public:
    enum Flags : std::uint32_t {
        kPushButton = 0x1,  // takes precedence over the next three
        kRadioButton = 0x2,
        kCheckBox = 0x4,
        kThreeState = 0x8,
        kOwnerDrawn = 0x10,
        kLatching = 0x20,   // owner-drawn; a click inside sets pressed
        kTextLeft = 0x40,
        kHidden = 0x80,
        kChecked = 0x100,
        kBitmapButton = 0x1000,  // owner-drawn; the caption names a bitmap
    };

    // Registers the figure for the id unless the id is kNoControlId.
    AButton(const RECT& rect, std::string caption, int controlId, CommandStringFigure* figure,
            std::uint32_t flags);

    bool create(CWnd* parent, POINT scrollOrigin) override;
    virtual void drawItem(DRAWITEMSTRUCT* item);
    // Stores and repaints at once without erasing.
    void setPressed(int pressed);
    // A new id (a figure orders its buttons): the window's commands and the figure registered
    // for the id follow it.
    void setControlId(int id);
    int pressed() const { return pressed_; }
    // Stores; callers invalidate.
    void setHighlight(int highlight) { highlight_ = highlight; }
    int highlight() const { return highlight_; }
    std::uint32_t flags() const { return flags_; }
    const std::string& caption() const { return caption_; }

    // The window style the flags give.
    static DWORD windowStyle(std::uint32_t flags);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    void drawBitmap(HDC dc, const RECT& item, bool sunken);

    std::uint32_t flags_;
    std::string caption_;
    HBITMAP bitmap_ = nullptr;  // a named bitmap, not owned
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
    int pressed_ = 0;
    int threeDimensional_ = 0;
    int mouseDown_ = 0;
    int highlight_ = 0;
};

// Whether the system draws pushed buttons with an inner frame (Windows above version 3).
bool threeDimensionalLook();

}  // namespace kez
