#pragma once
// A picture-and-caption link button: a picture button beside a caption that works as a link.
// Component pages offer their information types with these under control ids 400 to 499;
// clicking the caption or the picture sends the control id to the main window as a command.
// While enabled the caption is drawn in the link colour, underlined (and bold) when the
// control has a font of its own, with the hand cursor over it; disabled, it is plain text that
// ignores clicks.

#include <string>

#include "platform/framework/Controls.h"
#include "resources/kez/PageViewResources.h"
#include "shell/owncontrols/GuiControl.h"

namespace kez {

// The picture of an ITButton: an owner-drawn button with a normal and a disabled bitmap (named
// bitmaps, not owned).
class ITBitmapButton : public CButton {
public:
    ITBitmapButton();
    void setBitmaps(HBITMAP normal, HBITMAP disabled);
    void DrawItem(DRAWITEMSTRUCT* item) override;

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnEraseBkgnd(CDC* dc) override { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    bool threeDimensional_;
    HBITMAP normal_ = nullptr;
    HBITMAP disabled_ = nullptr;
};

class ITButton : public GuiControl {
public:
    // Command ids of the buttons of component pages: the information types, then the diagrams.
    static constexpr int kFirstCommand = ID_INFO_TYPE_BUTTON_FIRST;
    static constexpr int kLastCommand = ID_FIGURE_BUTTON_LAST;

    // With a font, its underline follows the enabled flag.
    ITButton(const RECT& rect, std::string bitmapBaseName, std::string caption, int controlId,
             const LOGFONTA* logFont = nullptr);

    bool create(CWnd* parent, POINT scrollOrigin) override;
    void setCaption(const std::string& text);
    const std::string& caption() const { return caption_; }
    // Enables or disables the window and stores the flag; the font stays as it is.
    void enableWindow(bool on);
    // Also makes the caption bold and underlined (enabled) or plain, when it has a font.
    void enable(bool on) override;
    bool isEnabled() const { return enabled_ != 0; }
    void refresh() override { layoutCaption(); }
    int setLogFont(const LOGFONTA& logFont, bool redraw) override;
    int setFont(int pointSize, int flags, bool redraw) override;
    RECT* focusRect() override { return &captionRect_; }
    void showFocus() override;
    ITBitmapButton& picture() { return picture_; }

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void layoutCaption();
    void clicked(CPoint point);

    int enabled_ = 1;
    std::string caption_;
    std::string bitmapBaseName_;
    RECT captionRect_{};
    ITBitmapButton picture_;
};

// The hand cursor of links (cursor IDC_LINK_CURSOR of the resource library; the system's hand without it).
HCURSOR linkCursor();

}  // namespace kez
