#pragma once
// What every control of the window system shares: the object that holds a control's state, the
// window procedure that creates it on WM_NCCREATE and deletes it after WM_NCDESTROY, the class
// registration, the font from WM_SETFONT, and the notifications to the parent (WM_COMMAND and
// WM_NOTIFY, or to another window set as the control's notify window). A control class
// is a subclass of Control that answers handle(); registerControlClass<T>() makes its window
// class, and registerControlClasses() (ControlClasses.cpp) lists every control class, so that
// the first lookup of any class name finds them registered as Windows' own classes are.
//
// The state pointer lives in the first bytes of the window's extra memory (cbWndExtra), which a
// program that superclasses the control keeps by asking for at least as many; GWLP_USERDATA
// stays the program's.

#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Input.h"
#include "platform/gui/SystemMetrics.h"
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

    // The control's messages; what it leaves goes to Control::handle, which answers the
    // font messages and passes the rest to DefWindowProc.
    virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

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
    // The part of handle() a control usually wants first: WM_SETFONT, WM_GETFONT.
    LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam);
    // For controls that handle WM_SETFONT and WM_GETFONT themselves: the font given (null for
    // the default), which font() then draws with.
    void keepFont(HFONT font) { font_ = font; }
    HFONT keptFont() const { return font_; }

private:
    LRESULT notifyHeader(UINT code, void* header) const;

    HWND hwnd_;
    HFONT font_ = nullptr;
    int defaultFont_;
    HWND notifyWindow_ = nullptr;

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
