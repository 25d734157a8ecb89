#include "platform/gui/MessageLog.h"

#include <algorithm>
#include <cstdio>

#include "platform/gui/Window.h"
#include "platform/gui/controls/CommonBase.h"
#include "platform/gui/internal/WindowManager.h"

namespace platform {

namespace {

struct Name {
    UINT message;
    const char* name;
};

constexpr Name kNames[] = {
    {WM_NULL, "WM_NULL"},
    {WM_CREATE, "WM_CREATE"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_MOVE, "WM_MOVE"},
    {WM_SIZE, "WM_SIZE"},
    {WM_ACTIVATE, "WM_ACTIVATE"},
    {WM_SETFOCUS, "WM_SETFOCUS"},
    {WM_KILLFOCUS, "WM_KILLFOCUS"},
    {WM_ENABLE, "WM_ENABLE"},
    {WM_SETREDRAW, "WM_SETREDRAW"},
    {WM_SETTEXT, "WM_SETTEXT"},
    {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
    {WM_PAINT, "WM_PAINT"},
    {WM_CLOSE, "WM_CLOSE"},
    {WM_QUIT, "WM_QUIT"},
    {WM_ERASEBKGND, "WM_ERASEBKGND"},
    {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
    {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
    {WM_CANCELMODE, "WM_CANCELMODE"},
    {WM_SETCURSOR, "WM_SETCURSOR"},
    {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
    {WM_CHILDACTIVATE, "WM_CHILDACTIVATE"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_DRAWITEM, "WM_DRAWITEM"},
    {WM_MEASUREITEM, "WM_MEASUREITEM"},
    {WM_SETFONT, "WM_SETFONT"},
    {WM_GETFONT, "WM_GETFONT"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_NOTIFY, "WM_NOTIFY"},
    {WM_HELP, "WM_HELP"},
    {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
    {WM_STYLECHANGING, "WM_STYLECHANGING"},
    {WM_STYLECHANGED, "WM_STYLECHANGED"},
    {WM_GETICON, "WM_GETICON"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_NCDESTROY, "WM_NCDESTROY"},
    {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
    {WM_NCHITTEST, "WM_NCHITTEST"},
    {WM_NCPAINT, "WM_NCPAINT"},
    {WM_NCACTIVATE, "WM_NCACTIVATE"},
    {WM_GETDLGCODE, "WM_GETDLGCODE"},
    {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
    {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
    {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
    {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
    {WM_KEYDOWN, "WM_KEYDOWN"},
    {WM_KEYUP, "WM_KEYUP"},
    {WM_CHAR, "WM_CHAR"},
    {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
    {WM_SYSKEYUP, "WM_SYSKEYUP"},
    {WM_SYSCHAR, "WM_SYSCHAR"},
    {WM_INITDIALOG, "WM_INITDIALOG"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
    {WM_TIMER, "WM_TIMER"},
    {WM_HSCROLL, "WM_HSCROLL"},
    {WM_VSCROLL, "WM_VSCROLL"},
    {WM_INITMENU, "WM_INITMENU"},
    {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
    {WM_MENUSELECT, "WM_MENUSELECT"},
    {WM_UNINITMENUPOPUP, "WM_UNINITMENUPOPUP"},
    {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
    {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
    {WM_LBUTTONUP, "WM_LBUTTONUP"},
    {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
    {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
    {WM_RBUTTONUP, "WM_RBUTTONUP"},
    {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"},
    {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
    {WM_MBUTTONUP, "WM_MBUTTONUP"},
    {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
    {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
    {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
    {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
    {WM_USER, "WM_USER"},
};

bool sameDirection(unsigned expected, unsigned actual)
{
    constexpr unsigned kCompared = kSent | kPosted | kParent | kDefWindowProc;
    if ((expected & kCompared) != (actual & kCompared))
        return false;
    return !(expected & kBeginPaint) || (actual & kBeginPaint);
}

std::string describe(const LoggedMessage& m)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s%s%s%s%s wParam=0x%lx lParam=0x%lx",
                  MessageLog::messageName(m.message).c_str(), (m.flags & kSent) ? " sent" : "",
                  (m.flags & kPosted) ? " posted" : "", (m.flags & kParent) ? " parent" : "",
                  (m.flags & kDefWindowProc) ? " defwinproc" : "",
                  static_cast<unsigned long>(m.wParam), static_cast<unsigned long>(m.lParam));
    return buffer;
}

std::string describe(const ExpectedMessage& e)
{
    LoggedMessage m{nullptr, e.message, e.flags, e.wParam, e.lParam};
    std::string s = describe(m);
    if (e.flags & kOptional)
        s += " (optional)";
    return s;
}

}  // namespace

MessageLog::MessageLog()
{
    gui::setDeliveryObserver([this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    unsigned flags) { record(hwnd, message, wParam, lParam, flags); });
}

MessageLog::~MessageLog() { gui::setDeliveryObserver({}); }

void MessageLog::watch(HWND hwnd, bool asParent) { watched_.emplace_back(hwnd, asParent); }

void MessageLog::ignore(UINT message) { ignored_.push_back(message); }

void MessageLog::clear() { messages_.clear(); }

void MessageLog::record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, unsigned flags)
{
    if (std::find(ignored_.begin(), ignored_.end(), message) != ignored_.end())
        return;
    unsigned logged = 0;
    if (flags & gui::kDeliverSent)
        logged |= kSent;
    if (flags & gui::kDeliverPosted)
        logged |= kPosted;
    if (flags & gui::kDeliverDefWindowProc)
        logged |= kDefWindowProc;
    if (flags & gui::kDeliverBeginPaint)
        logged |= kBeginPaint;
    auto it = std::find_if(watched_.begin(), watched_.end(),
                           [hwnd](const auto& w) { return w.first == hwnd; });
    bool onlyParents = std::all_of(watched_.begin(), watched_.end(),
                                   [](const auto& w) { return w.second; });
    if (it == watched_.end() && !onlyParents)
        return;
    if (it != watched_.end() && it->second)
        logged |= kParent;
    if ((message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) && lParam)
        wParam = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
    if (message == WM_NOTIFY && lParam)
        lParam = notifyCode(reinterpret_cast<const NMHDR*>(lParam)->code);
    messages_.push_back({hwnd, message, logged, wParam, lParam});
}

std::string MessageLog::check(const ExpectedMessage* expected, const std::string& context)
{
    std::vector<LoggedMessage> actual = std::move(messages_);
    messages_.clear();
    size_t i = 0;
    size_t j = 0;
    std::string problem;
    while (expected[i].message || j < actual.size()) {
        const ExpectedMessage& e = expected[i];
        if (!e.message) {
            problem = "unexpected " + describe(actual[j]);
            break;
        }
        if (j == actual.size()) {
            if (e.flags & kOptional) {
                ++i;
                continue;
            }
            problem = "missing " + describe(e);
            break;
        }
        const LoggedMessage& a = actual[j];
        bool match = e.message == a.message && sameDirection(e.flags, a.flags) &&
                     (!(e.flags & kCheckWParam) || e.wParam == a.wParam) &&
                     (!(e.flags & kCheckLParam) || e.lParam == a.lParam);
        if (match) {
            ++i;
            ++j;
        } else if (e.flags & kOptional) {
            ++i;
        } else {
            problem = "expected " + describe(e) + ", got " + describe(a);
            break;
        }
    }
    if (problem.empty())
        return {};
    std::string report = context + ": " + problem + "\nrecorded:\n";
    for (const auto& m : actual)
        report += "  " + describe(m) + "\n";
    return report;
}

std::string MessageLog::messageName(UINT message)
{
    for (const auto& n : kNames)
        if (n.message == message)
            return n.name;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04x", message);
    return buffer;
}

}  // namespace platform
