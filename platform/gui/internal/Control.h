#pragma once
// What every control of the window system shares: the object that holds a control's state, the
// window procedure that creates it on WM_NCCREATE and deletes it after WM_NCDESTROY, the class
// registration, the font from WM_SETFONT, and the notifications to the parent (WM_COMMAND and
// WM_NOTIFY, or to another window set as the control's notify window). registerControlClass<T>()
// makes a control's window class, and registerControlClasses() (ControlClasses.cpp) lists every
// control class, so that the first lookup of any class name finds them registered as Windows'
// own classes are.
//
// Control::handle() answers the messages every control shares and hands the rest to named
// handlers a control overrides: painting (WM_PAINT between BeginPaint and EndPaint, and
// WM_ERASEBKGND left to the paint, which covers the whole client area), WM_ENABLE (a redraw in
// the new look), WM_SETFONT and WM_GETFONT, WM_SETTEXT, WM_GETDLGCODE, focus, keys, the mouse,
// size, and the control's own messages in onMessage(). A named handler a control leaves alone
// passes its message to onMessage(), and onMessage() to DefWindowProc (byDefault()).
//
// The state pointer lives in the first bytes of the window's extra memory (cbWndExtra), which a
// program that superclasses the control keeps by asking for at least as many; GWLP_USERDATA
// stays the program's.

#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Input.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"

namespace platform::gui {

class Control {
public:
    // `defaultFont` is the stock font drawn with until WM_SETFONT gives one: the system font
    // for the standard controls, DEFAULT_GUI_FONT for the common controls.
    explicit Control(HWND hwnd, int defaultFont = SYSTEM_FONT)
        : hwnd_(hwnd), defaultFont_(defaultFont)
    {
    }
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Answers a message: the shared ones here, the rest through the handlers below.
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd() const { return hwnd_; }
    DWORD style() const;
    DWORD exStyle() const;
    int id() const;
    HWND parent() const;
    std::string text() const;
    RECT client() const;
    bool enabled() const;
    bool focused() const;
    // The font set with WM_SETFONT, else the default stock font.
    HFONT font() const;

    // WM_COMMAND to the parent: the control's id and `code`, the control's handle.
    void notify(WORD code) const;
    // WM_NOTIFY to the parent with a structure that starts with the header; fills the header.
    template <typename Header>
    LRESULT notify(UINT code, Header& header) const
    {
        return notifyHeader(code, &header);
    }
    // WM_NOTIFY with nothing but the header.
    LRESULT notifyCode(UINT code) const
    {
        NMHDR header{};
        return notifyHeader(code, &header);
    }
    // The brush the parent answers to a WM_CTLCOLOR* message, with the colours it set on hdc.
    HBRUSH parentBrush(HDC hdc, UINT ctlColorMessage) const;

    // Notifications and owner requests go to this window instead of the parent (a combo box's
    // dropped list tells the combo box).
    void setNotifyWindow(HWND hwnd) { notifyWindow_ = hwnd; }

    void invalidate(bool erase = false) const;
    // Repaints at once (state changes the user must see before the next message).
    void redrawNow() const;

protected:
    // The message being handled as the window procedure got it.
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Message& current() const { return current_; }
    // DefWindowProc's answer to the message being handled: what onMessage() does by default.
    LRESULT byDefault() const;
    // onMessage()'s answer to the message being handled: what the named handlers do by default,
    // so that a control may answer any message in onMessage().
    LRESULT otherwise() { return onMessage(current_.message, current_.wParam, current_.lParam); }

    virtual LRESULT onCreate(const CREATESTRUCTA&) { return otherwise(); }
    // Draws the parts of the client area in ps.rcPaint; nothing is erased before.
    virtual void onPaint(HDC, const PAINTSTRUCT&) {}
    // The window was enabled or disabled: by default it is drawn again in its new look.
    virtual void onEnable(bool) { invalidate(true); }
    // WM_SETFONT has kept the new font (font() draws with it) and redraws after this if asked.
    virtual void onFontChanged() {}
    // WM_SETTEXT: by default the text is kept and the control drawn again.
    virtual LRESULT onSetText(const char* text);
    virtual LRESULT onGetDlgCode() { return otherwise(); }
    virtual LRESULT onSetFocus(HWND) { return otherwise(); }
    virtual LRESULT onKillFocus(HWND) { return otherwise(); }
    virtual LRESULT onSize(int, int) { return otherwise(); }
    // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP: `message` tells which.
    virtual LRESULT onKey(UINT, WPARAM) { return otherwise(); }
    virtual LRESULT onChar(WPARAM) { return otherwise(); }
    // The client-area mouse messages (buttons, moves, the wheel), with the point in lParam
    // and the keys held in wParam as the message has them.
    virtual LRESULT onMouse(UINT, WPARAM, LPARAM) { return otherwise(); }
    // WM_COMMAND and WM_NOTIFY from the control's own children.
    virtual LRESULT onCommand(WPARAM, LPARAM) { return otherwise(); }
    virtual LRESULT onNotify(WPARAM, LPARAM) { return otherwise(); }
    // The control's own messages and every other one.
    virtual LRESULT onMessage(UINT, WPARAM, LPARAM) { return byDefault(); }

    // A drag with the mouse captured: startDrag() captures the mouse, endDrag() lets it go, and
    // losing the capture (WM_CAPTURECHANGED) ends the drag too.
    void startDrag();
    void endDrag();
    bool dragging() const { return dragging_; }

    // For controls that handle WM_SETFONT and WM_GETFONT themselves: the font given (null for
    // the default), which font() then draws with.
    void keepFont(HFONT font) { font_ = font; }
    HFONT keptFont() const { return font_; }

private:
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT notifyHeader(UINT code, void* header) const;

    HWND hwnd_;
    HFONT font_ = nullptr;
    int defaultFont_;
    HWND notifyWindow_ = nullptr;
    Message current_{};
    bool dragging_ = false;

    friend LRESULT dispatchToControl(Control*, HWND, UINT, WPARAM, LPARAM);
    int depth_ = 0;
    bool destroyed_ = false;
};

// The control of a window of a control class (null for other windows).
Control* controlOf(HWND hwnd);
void attachControl(HWND hwnd, Control* control);
// Calls the control's handle(), deleting it once WM_NCDESTROY has been handled and no call to
// it is running.
LRESULT dispatchToControl(Control* control, HWND hwnd, UINT message, WPARAM wParam,
                          LPARAM lParam);

template <typename T>
LRESULT controlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Control* control = controlOf(hwnd);
    if (!control) {
        if (message != WM_NCCREATE)
            return DefWindowProcA(hwnd, message, wParam, lParam);
        control = new T(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
        attachControl(hwnd, control);
    }
    return dispatchToControl(control, hwnd, message, wParam, lParam);
}

inline constexpr int kControlExtraBytes = sizeof(void*);

// Registers a control class once (as a system class: the program cannot unregister it).
// `background` is a system colour index, or -1 for no class brush.
void registerControlClass(const char* name, WNDPROC proc, UINT classStyle,
                          const char* cursor = IDC_ARROW, int background = -1, int extraBytes = 0);
template <typename T>
void registerControlClass(const char* name, UINT classStyle, const char* cursor = IDC_ARROW,
                          int background = -1)
{
    registerControlClass(name, controlWindowProc<T>, classStyle, cursor, background);
}

// Tab stops given in dialog units of a font (quarters of its average character width) as
// pixels; none means one every 32 units.
std::vector<int> tabStopsInPixels(const std::vector<int>& dialogUnits, HFONT font);

// Every control class of the window system, registered on the first class lookup.
void registerControlClasses();

}  // namespace platform::gui
