#pragma once
// The base of the program's own controls in a GuiView: one window class, a rectangle in the
// view's content coordinates (not its window coordinates: the window is placed at the rectangle
// less the view's scroll origin), a font from the application's window font, which the control
// makes again when the user chooses another font (command 305 reaches every window), keyboard
// focus marks for the whole control or for one group of its jump links, and the keyboard model
// in which the arrow keys move the mouse pointer.
//
// Jump links are numbered from 1 in the order of the control's JumpStore; consecutive links
// with one key form a group (a link text that runs over several lines), marked as one.

#include <memory>
#include <utility>

#include "platform/framework/Wnd.h"
#include "shell/owncontrols/JumpStore.h"
#include "shell/services/ShellCommands.h"

namespace kez {

class CommandStringFigure;
class WindowFont;

// The id of a control that has none.
inline constexpr int kNoControlId = 0xFFFF;

class GuiControl : public CWnd {
public:
    GuiControl(const RECT& rect, int controlId);
    // Deletes the font, destroys the window and drops the control's figure.
    ~GuiControl() override;

    virtual void enable(bool on) { EnableWindow(on); }
    virtual void show(bool on) { ShowWindow(on ? SW_SHOW : SW_HIDE); }
    // Creates the window at the control's rectangle less the scroll origin.
    virtual bool create(CWnd* parent, POINT scrollOrigin);
    virtual RECT* rect() { return &rect_; }
    // Replaces the rectangle; the window is not moved.
    virtual void setRect(const RECT& r) { rect_ = r; }
    // Redraws after a font change.
    virtual void refresh() {}
    virtual int setLogFont(const LOGFONTA& logFont, bool redraw);
    // The window-font entry (size, proportional, flags), with the user's point offset added.
    virtual int setFont(int pointSize, int flags, bool redraw);
    virtual void reapplyFont();
    // The view was resized to this client size.
    virtual void parentResized(int width, int height) {}
    // Whether the focus keys move among the control's jump links rather than over the control.
    virtual bool hasLinks() { return false; }
    // Where Enter clicks the control.
    virtual RECT* focusRect() { return rect(); }
    virtual JumpStore* jumpStore() { return nullptr; }
    // Redraws the control so that its focus mark shows or goes.
    virtual void showFocus();

    int controlId() const { return controlId_; }
    int fontSize() const { return fontSize_; }
    int fontFlags() const { return fontFlags_; }
    HFONT font() const { return font_; }
    void setFocused(int focused) { focused_ = focused; }
    int isFocused() const { return focused_; }
    // The focused link's number (controls with links), or 1 while the control holds the focus;
    // 0 for no focus.
    void setCurrentLink(int link) { keyboardFocus_ = link; }
    int currentLink() const { return keyboardFocus_; }
    // Focuses the first link with the key and kind; without one the focus is only kept within
    // the number of links.
    void selectLink(int key, int kind);
    // The first and last number of the group of link n (both n when there is no such link).
    std::pair<int, int> linkRange(int n);
    // Draws or removes the focus mark on every link of the focused group.
    void showLinkFocus(bool on);
    // The keyboard model in which Enter clicks at the pointer and the arrows move it.
    void handleKey(UINT virtualKey);
    // Inserts before the first link whose top is lower; the store owns it.
    void addJumpLink(std::unique_ptr<KbJumpLink> link);
    // The font table text links are redrawn from.
    void setLinkFontTable(WindowFont* table) { linkFonts_ = table; }
    WindowFont* linkFontTable() const { return linkFonts_; }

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
    int focused_ = 0;
    int keyboardFocus_ = 0;
    WindowFont* linkFonts_ = nullptr;

private:
    void markLink(const KbJumpLink& link, bool on);
};

// The control-figure map: the figure each control id stands for, registered by the control. A
// second registration of an id replaces the first; a control's destruction erases its id while
// the entry is still the control's own.
void registerFigure(int controlId, CommandStringFigure* figure, const GuiControl* control);
CommandStringFigure* figureForControl(int controlId);

// Passes a right press on to the parent at the same place, so that the view shows the page's
// context menu.
void passRightPressToParent(CWnd& window, UINT flags, CPoint point);

// Whether a window shows its vertical (SB_VERT) or horizontal scroll bar.
bool hasScrollBar(HWND hwnd, int bar);

// The window rectangle of a content rectangle in a view scrolled to `origin`.
RECT windowRectAt(const RECT& content, POINT origin);

}  // namespace kez
