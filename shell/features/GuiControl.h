#pragma once
// The base of the program's own controls in a GuiView: one window class, a rectangle in the
// view's content coordinates, and a font from the application's window font, which the control
// makes again when the user chooses another font (command 305 reaches every window).
//
// This is the part of the control base that the views and the font change use; the controls
// themselves derive from it.

#include "platform/framework/Wnd.h"
#include "shell/app/ShellCommands.h"

namespace kez {

class GuiControl : public CWnd {
public:
    GuiControl(const RECT& rect, int controlId);
    ~GuiControl() override;

    virtual void enable(bool on) { EnableWindow(on); }
    virtual void show(bool on) { ShowWindow(on ? SW_SHOW : SW_HIDE); }
    // Creates the window at the control's rectangle less the scroll origin.
    virtual bool create(CWnd* parent, POINT scrollOrigin);
    virtual RECT* rect() { return &rect_; }
    virtual void setRect(const RECT& r) { rect_ = r; }
    // Redraws after a font change.
    virtual void refresh() {}
    virtual int setLogFont(const LOGFONTA& logFont, bool redraw);
    // The window-font entry (size, proportional, flags), with the user's point offset added.
    virtual int setFont(int pointSize, int flags, bool redraw);
    virtual void reapplyFont();
    virtual void parentResized(int width, int height) {}

    int controlId() const { return controlId_; }
    int fontSize() const { return fontSize_; }
    HFONT font() const { return font_; }

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnFontsChanged() { reapplyFont(); }
    DECLARE_MESSAGE_MAP()

    DWORD style_ = WS_CHILD | WS_VISIBLE;
    RECT rect_;
    int controlId_;
    int fontSize_ = 0;
    int fontFlags_ = 0;
    HFONT font_ = nullptr;
};

}  // namespace kez
