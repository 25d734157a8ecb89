// The "Edit" class: one line (scrolling sideways) or many (lines ended by CR LF, wrapped at the
// right edge unless ES_AUTOHSCROLL, scrolled by lines), a selection with the caret at its moving
// end, typing, deleting and the clipboard keys, read-only and number-only edits, a length
// limit, tab stops, and the notifications EN_SETFOCUS, EN_KILLFOCUS, EN_UPDATE, EN_CHANGE and
// EN_MAXTEXT. Texts and positions are CP1252 bytes.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gui/Clipboard.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/Control.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

constexpr int kMargin = 2;
constexpr size_t kNoLimit = 0x7FFFFFFE;

class Edit : public Control {
public:
    Edit(HWND hwnd, const CREATESTRUCTA& create);

protected:
    LRESULT onCreate(const CREATESTRUCTA&) override;
    void onPaint(HDC hdc, const PAINTSTRUCT&) override { paint(hdc); }
    LRESULT onGetDlgCode() override;
    void onFontChanged() override;
    LRESULT onSize(int, int) override;
    LRESULT onSetText(const char* text) override;
    LRESULT onSetFocus(HWND) override;
    LRESULT onKillFocus(HWND) override;
    LRESULT onChar(WPARAM c) override
    {
        typeCharacter(static_cast<char>(c));
        return 0;
    }
    LRESULT onKey(UINT message, WPARAM key) override;
    LRESULT onMouse(UINT message, WPARAM keys, LPARAM lParam) override;
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Line {
        size_t start;
        size_t length;  // without the line break
    };

    bool multiLine() const { return style() & ES_MULTILINE; }
    bool readOnly() const { return style() & ES_READONLY; }
    size_t selStart() const { return std::min(anchor_, caret_); }
    size_t selEnd() const { return std::max(anchor_, caret_); }

    void layOut();
    size_t lineOf(size_t position) const;
    int lineHeight() const;
    int visibleLines() const;
    int textWidth(HDC hdc, size_t start, size_t length) const;
    POINT positionOf(size_t position) const;
    size_t positionAt(POINT client) const;

    // Replaces the selection as a user edit: the limit, EN_MAXTEXT, EN_UPDATE and EN_CHANGE.
    void replaceSelection(std::string text, bool byUser);
    void setSelection(size_t anchor, size_t caret);
    void moveCaret(size_t position, bool extend);
    void scrollToCaret();
    void scrollLines(int lines);
    void updateScrollBar();
    void copy() const;
    void typeCharacter(char c);
    void keyDown(UINT key);
    void scrollBy(WPARAM request);
    void clipboardMessage(UINT message);
    LRESULT textMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT lineMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HDC hdc);

    std::string text_;
    size_t anchor_ = 0;
    size_t caret_ = 0;
    size_t limit_ = kNoLimit;
    bool modified_ = false;
    std::vector<int> tabStops_;  // dialog units; empty: every 32
    std::vector<Line> lines_{{0, 0}};
    int firstLine_ = 0;
    int xOffset_ = 0;
    bool verticalBar_;  // WS_VSCROLL at creation: the bar shows when the lines need it
    bool inDialog_ = false;  // the dialog manager passes keys to it
};

Edit::Edit(HWND hwnd, const CREATESTRUCTA& create)
    : Control(hwnd), verticalBar_(static_cast<DWORD>(create.style) & WS_VSCROLL)
{
    if (create.lpszName)
        text_ = create.lpszName;
}

LRESULT Edit::onCreate(const CREATESTRUCTA&)
{
    layOut();
    return 0;
}

LRESULT Edit::onGetDlgCode()
{
    // The dialog manager asks with the message it is about to pass on: the edit works in a
    // dialog from then on (Escape and Tab of a multiline text below).
    if (current().lParam)
        inDialog_ = true;
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (multiLine() && (style() & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
    return code;
}

void Edit::onFontChanged()
{
    layOut();
    invalidate();
}

LRESULT Edit::onSize(int, int)
{
    onFontChanged();
    return 0;
}

LRESULT Edit::onSetText(const char* text)
{
    text_ = text ? text : "";
    anchor_ = caret_ = 0;
    firstLine_ = xOffset_ = 0;
    modified_ = false;
    layOut();
    invalidate();
    notify(EN_UPDATE);
    notify(EN_CHANGE);
    return TRUE;
}

LRESULT Edit::onSetFocus(HWND)
{
    invalidate();
    notify(EN_SETFOCUS);
    return 0;
}

LRESULT Edit::onKillFocus(HWND)
{
    invalidate();
    notify(EN_KILLFOCUS);
    return 0;
}

LRESULT Edit::onKey(UINT message, WPARAM key)
{
    if (message != WM_KEYDOWN)
        return byDefault();
    keyDown(static_cast<UINT>(key));
    return 0;
}

LRESULT Edit::onMouse(UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd());
        startDrag();
        moveCaret(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}),
                  GetKeyState(VK_SHIFT) < 0);
        return 0;
    case WM_MOUSEMOVE:
        if (dragging())
            moveCaret(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
        return 0;
    case WM_LBUTTONUP:
        endDrag();
        return 0;
    default: return byDefault();
    }
}

LRESULT Edit::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETTEXT: {
        if (!lParam || wParam == 0)
            return 0;
        size_t n = std::min(text_.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text_.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
    case WM_VSCROLL: scrollBy(wParam); return 0;
    case WM_COPY:
    case WM_CUT:
    case WM_CLEAR:
    case WM_PASTE: clipboardMessage(message); return 0;
    case EM_GETLINECOUNT:
    case EM_GETFIRSTVISIBLELINE:
    case EM_LINEFROMCHAR:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_GETLINE:
    case EM_LINESCROLL:
    case EM_SCROLL:
    case EM_SCROLLCARET:
    case EM_SETTABSTOPS:
    case EM_POSFROMCHAR:
    case EM_CHARFROMPOS: return lineMessage(message, wParam, lParam);
    default: return textMessage(message, wParam, lParam);
    }
}

void Edit::scrollBy(WPARAM request)
{
    int visible = visibleLines();
    switch (LOWORD(request)) {
    case SB_LINEUP: scrollLines(-1); break;
    case SB_LINEDOWN: scrollLines(1); break;
    case SB_PAGEUP: scrollLines(-visible); break;
    case SB_PAGEDOWN: scrollLines(visible); break;
    case SB_TOP: scrollLines(-firstLine_); break;
    case SB_BOTTOM: scrollLines(static_cast<int>(lines_.size())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: scrollLines(static_cast<SHORT>(HIWORD(request)) - firstLine_); break;
    default: break;
    }
}

void Edit::clipboardMessage(UINT message)
{
    switch (message) {
    case WM_COPY: copy(); break;
    case WM_CUT:
        if (!readOnly()) {
            copy();
            replaceSelection({}, true);
        }
        break;
    case WM_CLEAR:
        if (!readOnly())
            replaceSelection({}, true);
        break;
    case WM_PASTE:
        if (!readOnly() && OpenClipboard(hwnd())) {
            std::string pasted;
            if (HANDLE data = GetClipboardData(CF_TEXT))
                if (const char* p = static_cast<const char*>(GlobalLock(data))) {
                    pasted.assign(p, strnlen(p, GlobalSize(data)));
                    GlobalUnlock(data);
                }
            CloseClipboard();
            if (!multiLine())
                pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
            replaceSelection(pasted, true);
        }
        break;
    default: break;
    }
}

// The selection, the replacing of text, the limit, the modified flag and read-only.
LRESULT Edit::textMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selStart());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selEnd());
        return MAKELONG(static_cast<WORD>(std::min<size_t>(selStart(), 0xFFFF)),
                        static_cast<WORD>(std::min<size_t>(selEnd(), 0xFFFF)));
    case EM_SETSEL: {
        auto start = static_cast<long>(static_cast<int>(wParam));
        auto end = static_cast<long>(static_cast<int>(lParam));
        if (start < 0) {
            setSelection(caret_, caret_);  // -1 removes the selection
            return 0;
        }
        auto size = static_cast<long>(text_.size());
        if (end < 0 || end > size)
            end = size;
        start = std::min(start, size);
        setSelection(static_cast<size_t>(std::min(start, end)),
                     static_cast<size_t>(std::max(start, end)));
        return 0;
    }
    case EM_REPLACESEL:
        replaceSelection(lParam ? reinterpret_cast<const char*>(lParam) : "", false);
        return 0;
    case EM_LIMITTEXT:
        limit_ = wParam ? static_cast<size_t>(wParam) : kNoLimit;
        return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit_);
    case EM_GETMODIFY: return modified_;
    case EM_SETMODIFY: modified_ = wParam != 0; return 0;
    case EM_SETREADONLY: {
        DWORD s = style();
        SetWindowLongA(hwnd(), GWL_STYLE, static_cast<LONG>(wParam ? s | ES_READONLY : s & ~ES_READONLY));
        invalidate();
        return TRUE;
    }
    default: return byDefault();
    }
}

// The lines: counts, positions, scrolling and tab stops.
LRESULT Edit::lineMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_GETLINECOUNT: return multiLine() ? static_cast<LRESULT>(lines_.size()) : 1;
    case EM_GETFIRSTVISIBLELINE: return multiLine() ? firstLine_ : 0;
    case EM_LINEFROMCHAR:
        return static_cast<LRESULT>(lineOf(static_cast<int>(wParam) < 0 ? caret_ : static_cast<size_t>(wParam)));
    case EM_LINEINDEX: {
        int line = static_cast<int>(wParam);
        if (line < 0)
            line = static_cast<int>(lineOf(caret_));
        return line < static_cast<int>(lines_.size()) ? static_cast<LRESULT>(lines_[static_cast<size_t>(line)].start) : -1;
    }
    case EM_LINELENGTH: {
        size_t position = static_cast<int>(wParam) < 0 ? caret_ : static_cast<size_t>(wParam);
        return static_cast<LRESULT>(lines_[lineOf(position)].length);
    }
    case EM_GETLINE: {
        auto line = static_cast<size_t>(wParam);
        if (line >= lines_.size() || !lParam)
            return 0;
        auto* buffer = reinterpret_cast<char*>(lParam);
        WORD size;
        std::memcpy(&size, buffer, sizeof size);
        size_t n = std::min<size_t>(size, lines_[line].length);
        std::memcpy(buffer, text_.data() + lines_[line].start, n);
        return static_cast<LRESULT>(n);
    }
    case EM_LINESCROLL:
        if (multiLine())
            scrollLines(static_cast<int>(lParam));
        return TRUE;
    case EM_SCROLL:
        SendMessageA(hwnd(), WM_VSCROLL, wParam, 0);
        return TRUE;
    case EM_SCROLLCARET: scrollToCaret(); return TRUE;
    case EM_SETTABSTOPS: {
        tabStops_.clear();
        const auto* stops = reinterpret_cast<const int*>(lParam);
        for (WPARAM i = 0; stops && i < wParam; ++i)
            tabStops_.push_back(stops[i]);
        layOut();
        invalidate();
        return TRUE;
    }
    case EM_POSFROMCHAR: {
        POINT p = positionOf(std::min(static_cast<size_t>(wParam), text_.size()));
        return MAKELRESULT(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        size_t position = positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return MAKELRESULT(static_cast<WORD>(position), static_cast<WORD>(lineOf(position)));
    }
    default: return byDefault();
    }
}

int Edit::lineHeight() const { return std::max(1, fontHeight(font())); }

int Edit::visibleLines() const
{
    return std::max(1, static_cast<int>(rectHeight(client())) / lineHeight());
}

// The width of part of the text, its tabs expanded.
int Edit::textWidth(HDC hdc, size_t start, size_t length) const
{
    if (length == 0)
        return 0;
    std::vector<int> stops = tabStopsInPixels(tabStops_, font());
    DWORD extent = GetTabbedTextExtentA(hdc, text_.data() + start, static_cast<int>(length),
                                        static_cast<int>(stops.size()), stops.data());
    return LOWORD(extent);
}

// Splits the text into lines: at CR LF (or a lone LF), and at the right edge when a multi-line
// edit wraps words.
void Edit::layOut()
{
    lines_.clear();
    if (!multiLine()) {
        lines_.push_back({0, text_.size()});
        return;
    }
    bool wrap = !(style() & ES_AUTOHSCROLL);
    int width = static_cast<int>(rectWidth(client())) - 2 * kMargin;
    HDC hdc = GetDC(hwnd());
    HGDIOBJ old = SelectObject(hdc, font());
    size_t start = 0;
    while (true) {
        size_t end = text_.find('\n', start);
        size_t stop = end == std::string::npos ? text_.size() : end;
        size_t contentEnd = stop > start && text_[stop - 1] == '\r' ? stop - 1 : stop;
        size_t lineStart = start;
        while (wrap && width > 0 && contentEnd > lineStart &&
               textWidth(hdc, lineStart, contentEnd - lineStart) > width) {
            // The longest run of whole words that fits; one word alone is cut where it must.
            size_t fit = lineStart + 1;
            size_t lastBreak = 0;
            while (fit < contentEnd && textWidth(hdc, lineStart, fit + 1 - lineStart) <= width) {
                if (text_[fit] == ' ')
                    lastBreak = fit + 1;
                ++fit;
            }
            size_t next = lastBreak > lineStart ? lastBreak : fit;
            lines_.push_back({lineStart, next - lineStart});
            lineStart = next;
        }
        lines_.push_back({lineStart, contentEnd - lineStart});
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd(), hdc);
    firstLine_ = std::clamp(firstLine_, 0, std::max(0, static_cast<int>(lines_.size()) - 1));
    updateScrollBar();
}

size_t Edit::lineOf(size_t position) const
{
    for (size_t i = lines_.size(); i-- > 0;)
        if (lines_[i].start <= position)
            return i;
    return 0;
}

POINT Edit::positionOf(size_t position) const
{
    size_t line = lineOf(position);
    HDC hdc = GetDC(hwnd());
    HGDIOBJ old = SelectObject(hdc, font());
    size_t count = std::min(position - lines_[line].start, lines_[line].length);
    int x = kMargin + textWidth(hdc, lines_[line].start, count) - xOffset_;
    SelectObject(hdc, old);
    ReleaseDC(hwnd(), hdc);
    int y = (static_cast<int>(line) - firstLine_) * lineHeight() + (multiLine() ? 0 : 1);
    return {x, y};
}

size_t Edit::positionAt(POINT p) const
{
    int row = firstLine_ + std::max(0, static_cast<int>(p.y) / lineHeight());
    size_t line = std::min(static_cast<size_t>(row), lines_.size() - 1);
    const Line& l = lines_[line];
    HDC hdc = GetDC(hwnd());
    HGDIOBJ old = SelectObject(hdc, font());
    size_t best = l.start + l.length;
    for (size_t n = 0; n <= l.length; ++n) {
        int x = kMargin + textWidth(hdc, l.start, n) - xOffset_;
        int next = n < l.length ? kMargin + textWidth(hdc, l.start, n + 1) - xOffset_ : x;
        if (p.x < (x + next) / 2 || n == l.length) {
            best = l.start + n;
            break;
        }
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd(), hdc);
    return best;
}

void Edit::setSelection(size_t anchor, size_t caret)
{
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
    scrollToCaret();
    invalidate();
}

void Edit::moveCaret(size_t position, bool extend)
{
    setSelection(extend ? anchor_ : position, position);
}

void Edit::scrollToCaret()
{
    if (multiLine()) {
        int line = static_cast<int>(lineOf(caret_));
        int visible = visibleLines();
        if (line < firstLine_)
            scrollLines(line - firstLine_);
        else if (line >= firstLine_ + visible)
            scrollLines(line - firstLine_ - visible + 1);
        return;
    }
    POINT p = positionOf(caret_);
    int width = static_cast<int>(rectWidth(client()));
    if (p.x < kMargin)
        xOffset_ = std::max(0, xOffset_ - (kMargin - static_cast<int>(p.x)) - width / 4);
    else if (p.x > width - kMargin)
        xOffset_ += static_cast<int>(p.x) - (width - kMargin) + width / 4;
}

void Edit::scrollLines(int lines)
{
    int last = std::max(0, static_cast<int>(lines_.size()) - 1);
    int first = std::clamp(firstLine_ + lines, 0, last);
    if (first == firstLine_)
        return;
    firstLine_ = first;
    updateScrollBar();
    invalidate();
}

void Edit::updateScrollBar()
{
    if (!verticalBar_)
        return;
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                    static_cast<int>(lines_.size()) - 1, static_cast<UINT>(visibleLines()),
                    firstLine_, 0};
    SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
}

void Edit::replaceSelection(std::string text, bool byUser)
{
    size_t start = selStart();
    size_t removed = selEnd() - start;
    size_t room = limit_ - std::min(limit_, text_.size() - removed);
    bool cut = text.size() > room;
    if (cut && byUser)
        text.resize(room);
    if (removed == 0 && text.empty()) {
        if (cut)
            notify(EN_MAXTEXT);
        return;
    }
    text_.replace(start, removed, text);
    anchor_ = caret_ = start + text.size();
    modified_ = true;
    layOut();
    scrollToCaret();
    notify(EN_UPDATE);
    invalidate();
    notify(EN_CHANGE);
    if (cut)
        notify(EN_MAXTEXT);
}

void Edit::copy() const
{
    if (selStart() == selEnd() || !OpenClipboard(hwnd()))
        return;
    EmptyClipboard();
    std::string part = text_.substr(selStart(), selEnd() - selStart());
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, part.size() + 1);
    if (auto* p = static_cast<char*>(GlobalLock(memory))) {
        std::memcpy(p, part.c_str(), part.size() + 1);
        GlobalUnlock(memory);
        SetClipboardData(CF_TEXT, memory);
    }
    CloseClipboard();
}

void Edit::typeCharacter(char c)
{
    switch (c) {
    case 0x01: setSelection(0, text_.size()); return;            // Ctrl+A
    case 0x03: copy(); return;                                   // Ctrl+C
    case 0x16: SendMessageA(hwnd(), WM_PASTE, 0, 0); return;     // Ctrl+V
    case 0x18: SendMessageA(hwnd(), WM_CUT, 0, 0); return;       // Ctrl+X
    default: break;
    }
    if (readOnly()) {
        MessageBeep(0);
        return;
    }
    if (c == '\b') {
        if (selStart() == selEnd() && caret_ > 0) {
            size_t back = caret_ >= 2 && text_.compare(caret_ - 2, 2, "\r\n") == 0 ? 2 : 1;
            anchor_ = caret_ - back;
        }
        replaceSelection({}, true);
        return;
    }
    if (c == '\r') {
        if (multiLine())
            replaceSelection("\r\n", true);
        return;
    }
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
        return;
    if ((style() & ES_NUMBER) && (c < '0' || c > '9')) {
        MessageBeep(0);
        return;
    }
    if (style() & ES_UPPERCASE)
        c = asciiUpper(c);
    replaceSelection(std::string(1, c), true);
}

void Edit::keyDown(UINT key)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    size_t line = lineOf(caret_);
    // A multiline text in a dialog takes every key, but Escape still cancels the dialog and Tab
    // still moves on to the next control (Shift+Tab back), as on Windows.
    if (multiLine() && inDialog_ && (key == VK_ESCAPE || key == VK_TAB)) {
        if (HWND dialog = GetParent(hwnd()); dialog && key == VK_ESCAPE)
            PostMessageA(dialog, WM_CLOSE, 0, 0);
        else if (dialog && GetKeyState(VK_CONTROL) >= 0)
            SendMessageA(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        return;
    }
    switch (key) {
    case VK_LEFT:
        moveCaret(caret_ > 0 ? caret_ - (caret_ >= 2 && text_.compare(caret_ - 2, 2, "\r\n") == 0 ? 2 : 1) : 0, shift);
        break;
    case VK_RIGHT:
        moveCaret(std::min(text_.size(), caret_ + (text_.compare(caret_, 2, "\r\n") == 0 ? 2 : 1)), shift);
        break;
    case VK_HOME: moveCaret(lines_[line].start, shift); break;
    case VK_END: moveCaret(lines_[line].start + lines_[line].length, shift); break;
    case VK_UP:
    case VK_DOWN: {
        if (!multiLine())
            break;
        size_t target = key == VK_UP ? (line == 0 ? 0 : line - 1)
                                     : std::min(line + 1, lines_.size() - 1);
        size_t column = caret_ - lines_[line].start;
        moveCaret(lines_[target].start + std::min(column, lines_[target].length), shift);
        break;
    }
    case VK_DELETE:
        if (readOnly())
            break;
        if (selStart() == selEnd() && caret_ < text_.size())
            caret_ += text_.compare(caret_, 2, "\r\n") == 0 ? 2 : 1;
        replaceSelection({}, true);
        break;
    default: break;
    }
}

void Edit::paint(HDC hdc)
{
    RECT r = client();
    bool grey = readOnly() || !enabled();
    HBRUSH brush = parentBrush(hdc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    COLORREF textColor = GetTextColor(hdc);
    FillRect(hdc, &r, brush);
    HGDIOBJ old = SelectObject(hdc, font());
    SetBkMode(hdc, TRANSPARENT);
    int height = lineHeight();
    std::vector<int> stops = tabStopsInPixels(tabStops_, font());
    bool showSelection = focused() || (style() & ES_NOHIDESEL);
    int y = multiLine() ? 0 : 1;
    for (size_t i = static_cast<size_t>(firstLine_); i < lines_.size() && y < r.bottom; ++i, y += height) {
        const Line& line = lines_[i];
        std::string shown = text_.substr(line.start, line.length);
        if (style() & ES_PASSWORD)
            shown.assign(shown.size(), '*');
        int x = kMargin - xOffset_;
        SetTextColor(hdc, enabled() ? textColor : GetSysColor(COLOR_GRAYTEXT));
        TabbedTextOutA(hdc, x, y, shown.c_str(), static_cast<int>(shown.size()),
                       static_cast<int>(stops.size()), stops.data(), x);
        // The selected part of the line, drawn over in the highlight colours.
        size_t from = std::max(selStart(), line.start);
        size_t to = std::min(selEnd(), line.start + line.length);
        if (showSelection && from < to) {
            int left = x + textWidth(hdc, line.start, from - line.start);
            int right = x + textWidth(hdc, line.start, to - line.start);
            RECT band{left, y, right, y + height};
            fillSysColor(hdc, band, COLOR_HIGHLIGHT);
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            int save = SaveDC(hdc);
            IntersectClipRect(hdc, band.left, band.top, band.right, band.bottom);
            TabbedTextOutA(hdc, x, y, shown.c_str(), static_cast<int>(shown.size()),
                           static_cast<int>(stops.size()), stops.data(), x);
            RestoreDC(hdc, save);
        }
    }
    if (focused() && selStart() == selEnd()) {
        POINT caret = positionOf(caret_);
        RECT bar{caret.x, caret.y, caret.x + 1, caret.y + height};
        InvertRect(hdc, &bar);
    }
    SelectObject(hdc, old);
}

}  // namespace

void registerEditClass()
{
    registerControlClass<Edit>(WC_EDITA, CS_DBLCLKS, IDC_IBEAM, -1);
}

}  // namespace platform::gui
