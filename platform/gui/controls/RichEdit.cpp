// The rich edit control.

#include <algorithm>
#include <memory>
#include <string>

#include "platform/gui/Input.h"
#include "platform/gui/RichEdit.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/internal/ControlSupport.h"
#include "platform/gui/internal/RichText.h"

namespace platform::gui {

namespace {

// The edit messages the rich edit control answers as an edit control does.
constexpr UINT kEmGetSel = 0x00B0;
constexpr UINT kEmSetSel = 0x00B1;
constexpr UINT kEmLineScroll = 0x00B6;
constexpr UINT kEmScrollCaret = 0x00B7;
constexpr UINT kEmGetLineCount = 0x00BA;
constexpr UINT kEmLineIndex = 0x00BB;
constexpr UINT kEmLineLength = 0x00C1;
constexpr UINT kEmLineFromChar = 0x00C9;
constexpr UINT kEmGetFirstVisibleLine = 0x00CE;
constexpr UINT kEmSetReadOnly = 0x00CF;
constexpr DWORD kEsReadOnly = 0x0800;

// Pixels kept free at each edge of the client area. The layout width, the number of lines that fit
// and the clip rectangle in onPaint all use it, so they must change together.
constexpr int kMargin = 2;
// Tested before each callback in streamIn, so the text can pass this size by part of the last
// buffer.
constexpr size_t kMaxStream = 16 * 1024 * 1024;

// The product is taken in 64 bits because a large twip value times the dpi can overflow an int.
// The division drops the fraction: 100 twips at 96 dpi give 6 pixels.
int twipsToPixels(int twips, int dpi)
{
    return static_cast<int>(static_cast<long long>(twips) * dpi / 1440);
}
// A zero dpi gives 0 instead of a division by zero. Going to pixels and back can lose a little:
// 100 twips become 6 pixels at 96 dpi, and those become 90 twips.
int pixelsToTwips(int pixels, int dpi)
{
    return dpi ? static_cast<int>(static_cast<long long>(pixels) * 1440 / dpi) : 0;
}

// Owns the document and two layouts made from it, one for the window and one for printing. The
// pieces of a layout point at character styles inside document_, so a layout must never be used
// after the document is replaced.
class RichEdit : public Control {
public:
    RichEdit(HWND hwnd, const CREATESTRUCTA& create) : Control(hwnd)
    {
        // readRtf falls back to plain text when the RTF header is missing, so either kind of
        // window text can be given at creation.
        if (create.lpszName && *create.lpszName)
            document_ = readRtf(create.lpszName);
    }

    void onFontChanged() override { setFont(keptFont()); }

    LRESULT onSetText(const char* value) override
    {
        // RTF is read as RTF; other text takes the control's font.
        std::string_view text = value ? value : "";
        // The same five characters decide in readRtf whether the text is parsed as RTF, so the
        // plain flag agrees with how the text was read.
        replace(readRtf(text), text.substr(0, 5) != "{\\rtf");
        return TRUE;
    }

    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SIZE:
            // Line breaks depend on the client width, so the old layout is dropped first.
            // updateScrollBar then counts the lines of a new one.
            view_.reset();
            updateScrollBar();
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN: SetFocus(hwnd()); return 0;
        case WM_KEYDOWN: key(static_cast<UINT>(wParam)); return 0;
        case WM_VSCROLL: vscroll(LOWORD(wParam)); return 0;
        case WM_MOUSEWHEEL: scrollTo(first_ + wheelLines(wParam)); return 0;
        // wParam is the buffer size with the terminator included. With a size of 5 and the text
        // "abcdefg", "abcd" is copied and 4 is returned.
        case WM_GETTEXT: {
            if (!lParam || wParam == 0)
                return 0;
            std::string text = document_.text();
            size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
            text.copy(reinterpret_cast<char*>(lParam), n);
            reinterpret_cast<char*>(lParam)[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return document_.length();
        case EM_STREAMIN: return streamIn(wParam, reinterpret_cast<EDITSTREAM*>(lParam));
        case EM_FORMATRANGE:
            return formatRange(wParam != 0, reinterpret_cast<FORMATRANGE*>(lParam));
        default: return editMessage(message, wParam, lParam);
        }
        return byDefault();
    }

    // The edit messages: read-only, the selection, lines, colours and events.
    LRESULT editMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case kEmSetReadOnly: {
            // The read-only state lives in the window style and has no member of its own, so code
            // that reads the style sees it too.
            DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_STYLE));
            SetWindowLongA(hwnd(), GWL_STYLE,
                           static_cast<LONG>(wParam ? style | kEsReadOnly : style & ~kEsReadOnly));
            return TRUE;
        }
        case kEmSetSel:
            setSelection(static_cast<LONG>(wParam), static_cast<LONG>(lParam));
            return 0;
        case EM_EXSETSEL: {
            auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
            if (range)
                setSelection(range->cpMin, range->cpMax);
            return selection_.cpMax;
        }
        // Either pointer may be null. The packed result has 16 bits for each end, so positions
        // above 65535 are whole only through the pointers.
        case kEmGetSel:
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selection_.cpMin);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selection_.cpMax);
            return MAKELONG(static_cast<WORD>(selection_.cpMin),
                            static_cast<WORD>(selection_.cpMax));
        case EM_EXGETSEL:
            if (lParam)
                *reinterpret_cast<CHARRANGE*>(lParam) = selection_;
            return 0;
        case EM_GETTEXTRANGE: return textRange(reinterpret_cast<TEXTRANGEA*>(lParam));
        case kEmGetLineCount: return static_cast<LRESULT>(view().lines().size());
        case kEmGetFirstVisibleLine: return first_;
        // lParam counts lines relative to the present first line; scrollTo limits the result. The
        // horizontal amount in wParam is ignored.
        case kEmLineScroll: scrollTo(first_ + static_cast<int>(lParam)); return TRUE;
        // No caret position is kept, so the start of the selection stands for it, here and in the
        // line messages below.
        case kEmScrollCaret: ensureVisible(view().lineOf(selection_.cpMin)); return 0;
        case kEmLineIndex: {
            int line = static_cast<int>(wParam);
            // A negative index asks for the line with the start of the selection. An index past
            // the last line gives -1.
            if (line < 0)
                line = view().lineOf(selection_.cpMin);
            const auto& lines = view().lines();
            return line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)].cpStart
                                                         : -1;
        }
        // wParam is a character position, not a line number; past the end it means the last line.
        // The break is left out: "abc" before a paragraph break covers positions 0 to 5 with a
        // break of 2, which gives 3.
        case kEmLineLength: {
            int cp = static_cast<int>(wParam);
            const auto& line =
                view().lines()[static_cast<size_t>(view().lineOf(cp < 0 ? selection_.cpMin : cp))];
            return line.cpEnd - line.cpStart - line.breakLength;
        }
        case kEmLineFromChar:
        case EM_EXLINEFROMCHAR: {
            // The older message carries the position in wParam, the extended one in lParam.
            auto cp =
                static_cast<int>(message == kEmLineFromChar ? static_cast<LPARAM>(wParam) : lParam);
            return view().lineOf(cp < 0 ? selection_.cpMin : cp);
        }
        case EM_SETBKGNDCOLOR: {
            // CLR_DEFAULT means that the system window colour is used. The caller gets the real
            // colour in that case, not the marker.
            COLORREF old = background_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : background_;
            background_ = wParam ? CLR_DEFAULT : static_cast<COLORREF>(lParam);
            InvalidateRect(hwnd(), nullptr, TRUE);
            return static_cast<LRESULT>(old);
        }
        case EM_SETEVENTMASK: {
            DWORD old = eventMask_;
            eventMask_ = static_cast<DWORD>(lParam);
            return old;
        }
        case EM_GETEVENTMASK: return eventMask_;
        case EM_EXLIMITTEXT: return 0;
        case EM_SETTARGETDEVICE: return TRUE;
        default: return byDefault();
        }
    }

private:
    void setFont(HFONT font)
    {
        LOGFONTA lf{};
        // Without a font, or when its data can't be read, defaultStyle_ keeps its former values.
        if (font && GetObjectA(font, sizeof lf, &lf)) {
            defaultStyle_.face = lf.lfFaceName;
            HDC screen = GetDC(nullptr);
            int dpi = GetDeviceCaps(screen, LOGPIXELSY);
            ReleaseDC(nullptr, screen);
            // A negative height measures the characters and a positive one the cell. Only the size
            // is used, so both are treated alike.
            int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
            // There are 144 half points to the inch: a height of 13 pixels at 96 dpi gives 13 *
            // 144 / 96 = 19. The lower limit is one point.
            defaultStyle_.halfPoints = std::max(2, height * 144 / std::max(1, dpi));
            defaultStyle_.bold = lf.lfWeight >= FW_BOLD;
            defaultStyle_.italic = lf.lfItalic;
            defaultStyle_.underline = lf.lfUnderline;
        }
        // Text read as RTF keeps the fonts it names; only plain text follows the control's font.
        if (plain_)
            restyle();
        view_.reset();
        InvalidateRect(hwnd(), nullptr, TRUE);
    }

    // Plain text takes the control's font.
    void restyle()
    {
        for (Paragraph& p : document_.paragraphs) {
            for (TextRun& r : p.runs)
                r.style = defaultStyle_;
            // The end style gives an empty paragraph's line its height, so it has to follow the
            // font as well.
            p.endStyle = defaultStyle_;
        }
    }

    // New text from WM_SETTEXT and EM_STREAMIN comes through here, so that everything derived from
    // the old document is reset in one place.
    void replace(RichDocument document, bool plain)
    {
        document_ = std::move(document);
        plain_ = plain;
        if (plain_)
            restyle();
        // Both layouts hold pointers into the old document's runs. They must be gone before the
        // scroll bar or a repaint asks for lines.
        view_.reset();
        print_.reset();
        // Set before updateScrollBar, which passes first_ on as the bar's position.
        first_ = 0;
        selection_ = {0, 0};
        updateScrollBar();
        InvalidateRect(hwnd(), nullptr, TRUE);
    }

    LRESULT streamIn(WPARAM format, EDITSTREAM* stream)
    {
        // Without a callback the present document stays as it is.
        if (!stream || !stream->pfnCallback)
            return 0;
        std::string bytes;
        BYTE buffer[4096];
        stream->dwError = 0;
        while (bytes.size() < kMaxStream) {
            LONG read = 0;
            DWORD error = stream->pfnCallback(stream->dwCookie, buffer, sizeof buffer, &read);
            // An error ends the reading, but the bytes received so far still become the document.
            // The caller finds the code in dwError.
            if (error) {
                stream->dwError = error;
                break;
            }
            if (read <= 0)
                break;
            // The count comes from the callback, so it is limited to the buffer to keep the append
            // from reading past it.
            bytes.append(reinterpret_cast<const char*>(buffer),
                         static_cast<size_t>(std::min<LONG>(read, sizeof buffer)));
        }
        // Both the format flag and the header are needed. RTF source streamed in as plain text is
        // shown as source, and text without the header is read as plain even with SF_RTF.
        bool rtf = (format & SF_RTF) && bytes.compare(0, 5, "{\\rtf") == 0;
        replace(rtf ? readRtf(bytes) : readPlainText(bytes), !rtf);
        return static_cast<LRESULT>(bytes.size());
    }

    LRESULT textRange(TEXTRANGEA* range) const
    {
        if (!range || !range->lpstrText)
            return 0;
        std::string text = document_.text();
        LONG length = static_cast<LONG>(text.size());
        LONG from = std::clamp<LONG>(range->chrg.cpMin, 0, length);
        // A negative end means the end of the text: with 10 characters, the range 3 to -1 copies
        // 7. An end before the start gives an empty string. The buffer must have room for the
        // terminator as well.
        LONG to =
            range->chrg.cpMax < 0 ? length : std::clamp<LONG>(range->chrg.cpMax, from, length);
        text.copy(range->lpstrText, static_cast<size_t>(to - from), static_cast<size_t>(from));
        range->lpstrText[to - from] = '\0';
        return to - from;
    }

    void setSelection(LONG from, LONG to)
    {
        LONG length = document_.length();
        // A start of -1 removes the selection by collapsing it to its end.
        if (from == -1) {
            selection_ = {selection_.cpMax, selection_.cpMax};
            return;
        }
        // An end of -1 means the end of the text, so 0 to -1 selects everything.
        if (to == -1 || to > length)
            to = length;
        from = std::clamp<LONG>(from, 0, length);
        // The ends may come in either order: 8 and 3 are kept as 3 and 8.
        selection_ = {std::min(from, to), std::max(from, to)};
    }

    // The layout for the window: the client width less the margins, on the screen.
    const RichLayout& view()
    {
        // Built on first use after a reset, so several changes in a row cost one layout.
        if (!view_) {
            RECT r;
            GetClientRect(hwnd(), &r);
            HDC hdc = GetDC(hwnd());
            view_ = std::make_unique<RichLayout>(document_, hdc, rectWidth(r) - 2 * kMargin);
            // The device context is needed only for measuring while the layout is built; draw is
            // given its own.
            ReleaseDC(hwnd(), hdc);
        }
        return *view_;
    }

    // How many lines fit in the window from line `from` on.
    int linesFitting(int from)
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        const auto& lines = view().lines();
        if (from >= static_cast<int>(lines.size()))
            return 0;
        int top = lines[static_cast<size_t>(from)].top;
        int n = 0;
        // Tops are compared with that of the starting line, as line heights may differ. With lines
        // of 16 pixels and a client height of 52, 48 pixels are usable and 3 lines fit.
        for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i, ++n)
            if (lines[i].top - top + lines[i].height > r.bottom - 2 * kMargin)
                break;
        // At least one, so that paging still moves when a single line is taller than the window.
        return std::max(1, n);
    }

    void scrollTo(int line)
    {
        // The limit is the last line itself, so the text can be scrolled until only that line is
        // left at the top.
        int last = std::max(0, static_cast<int>(view().lines().size()) - 1);
        line = std::clamp(line, 0, last);
        if (line == first_)
            return;
        first_ = line;
        SetScrollPos(hwnd(), SB_VERT, first_, TRUE);
        InvalidateRect(hwnd(), nullptr, TRUE);
    }

    void ensureVisible(int line)
    {
        if (line < first_)
            scrollTo(line);
        else if (line >= first_ + linesFitting(first_))
            scrollTo(line - linesFitting(first_) + 1);
    }

    void vscroll(WORD code)
    {
        scrollTo(scrollRequest(hwnd(), SB_VERT, code, first_, linesFitting(first_), static_cast<int>(view().lines().size())));
    }

    // The keys move the view and leave the selection alone. Home and End act only together with
    // Control.
    void key(UINT vk)
    {
        bool control = GetKeyState(VK_CONTROL) < 0;
        switch (vk) {
        case VK_UP: scrollTo(first_ - 1); break;
        case VK_DOWN: scrollTo(first_ + 1); break;
        case VK_PRIOR: vscroll(SB_PAGEUP); break;
        case VK_NEXT: vscroll(SB_PAGEDOWN); break;
        case VK_HOME:
            if (control)
                scrollTo(0);
            break;
        case VK_END:
            if (control)
                vscroll(SB_BOTTOM);
            break;
        default: break;
        }
    }

    void updateScrollBar()
    {
        // Changing the bar can send WM_SIZE, whose handler calls this method again. The flag stops
        // that recursion; the layout dropped by the inner call is built again at its next use.
        if (!(GetWindowLongA(hwnd(), GWL_STYLE) & WS_VSCROLL) || updatingBar_)
            return;
        updatingBar_ = true;
        // The range includes its upper end, so 40 lines give 0 to 39. A bar that isn't needed is
        // disabled and not hidden, which keeps the client width, and with it the line breaks, from
        // changing.
        SCROLLINFO info{sizeof info,
                        SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                        0,
                        std::max(0, static_cast<int>(view().lines().size()) - 1),
                        static_cast<UINT>(linesFitting(0)),
                        first_,
                        0};
        SetScrollInfo(hwnd(), SB_VERT, &info, TRUE);
        updatingBar_ = false;
    }

    // Used for pieces without a colour of their own, so disabling the control leaves text coloured
    // by the RTF as it is.
    COLORREF textColor() const
    {
        return GetSysColor(IsWindowEnabled(hwnd()) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    }

    void onPaint(HDC hdc, const PAINTSTRUCT&) override
    {
        RECT r;
        GetClientRect(hwnd(), &r);
        HBRUSH back =
            CreateSolidBrush(background_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : background_);
        // The whole client area is filled before the clip is narrowed; otherwise the margins would
        // not get the background colour.
        FillRect(hdc, &r, back);
        DeleteObject(back);
        IntersectClipRect(hdc, kMargin, kMargin, r.right - kMargin, r.bottom - kMargin);
        const RichLayout& layout = view();
        // The last line shown may be cut by the bottom edge.
        const auto& lines = layout.lines();
        int last = first_;
        while (last < static_cast<int>(lines.size()) &&
               lines[static_cast<size_t>(last)].top - lines[static_cast<size_t>(first_)].top <
                   r.bottom)
            ++last;
        // The end index is exclusive: last is the first line that is not drawn.
        layout.draw(hdc, first_, last, kMargin, kMargin, textColor());
    }

    // Lays out one page of the range, draws it if asked, and returns the position where the next
    // page starts. A null range releases the print layout.
    LRESULT formatRange(bool render, FORMATRANGE* range)
    {
        if (!range) {
            print_.reset();
            return 0;
        }
        HDC hdc = range->hdc ? range->hdc : range->hdcTarget;
        int dpiX = GetDeviceCaps(hdc, LOGPIXELSX);
        int dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
        if (dpiX <= 0 || dpiY <= 0)
            return 0;
        // The rectangle is in twips, while the layout and the drawing work in device pixels.
        RECT area{twipsToPixels(range->rc.left, dpiX), twipsToPixels(range->rc.top, dpiY),
                  twipsToPixels(range->rc.right, dpiX), twipsToPixels(range->rc.bottom, dpiY)};
        int width = std::max<LONG>(1, rectWidth(area));
        // The layout is kept from page to page, so line breaks stay the same and each page starts
        // where the one before it ended. A new width, resolution or device needs new measurements.
        if (!print_ || print_->width() != width || print_->dpi() != dpiY || printDc_ != hdc) {
            print_ = std::make_unique<RichLayout>(document_, hdc, width);
            printDc_ = hdc;
        }
        int length = document_.length();
        int from = std::clamp<int>(range->chrg.cpMin, 0, length);
        int to = range->chrg.cpMax < 0 ? length : std::clamp<int>(range->chrg.cpMax, from, length);
        const auto& lines = print_->lines();
        // Nothing is left to print: the used height becomes zero, and returning the length tells
        // the caller to stop.
        if (from >= length || lines.empty()) {
            range->rc.bottom = range->rc.top;
            return length;
        }
        // A start inside a line is taken back to the beginning of that line.
        int first = print_->lineOf(from);
        int origin = lines[static_cast<size_t>(first)].top;
        int end = first;
        // Whole lines that fit; the first one always, so that printing goes on.
        while (end < static_cast<int>(lines.size()) &&
               lines[static_cast<size_t>(end)].cpStart < to &&
               (end == first || lines[static_cast<size_t>(end)].top - origin +
                                        lines[static_cast<size_t>(end)].height <=
                                    rectHeight(area)))
            ++end;
        if (render)
            print_->draw(hdc, first, end, area.left, area.top, RGB(0, 0, 0));
        const LaidOutLine& last = lines[static_cast<size_t>(end - 1)];
        // The caller learns the height really used, in twips: lines of 40 pixels in all at 96 dpi
        // move the bottom to 600 twips below the top.
        range->rc.bottom = range->rc.top + pixelsToTwips(last.top - origin + last.height, dpiY);
        return std::min(last.cpEnd, length);
    }

    RichDocument document_;
    // True when the text carries no formatting of its own, so that setFont may overwrite its
    // styles.
    bool plain_ = false;
    CharStyle defaultStyle_;
    // Null means that it has to be laid out again; use view() and not this field.
    std::unique_ptr<RichLayout> view_;
    std::unique_ptr<RichLayout> print_;
    // Kept only to be compared with the next call's device; the control does not own it.
    HDC printDc_ = nullptr;
    // Index of the layout line at the top of the window, not a pixel offset.
    int first_ = 0;
    CHARRANGE selection_{0, 0};
    COLORREF background_ = CLR_DEFAULT;
    DWORD eventMask_ = 0;
    bool updatingBar_ = false;
};

}  // namespace

}  // namespace platform::gui

bool LoadRichEdit()
{
    using namespace platform::gui;
    // Both class names lead to the same control. They must be registered before a window or a
    // dialog template uses either of them.
    registerControlClass<RichEdit>(RICHEDIT_CLASS10A, CS_DBLCLKS, IDC_ARROW, COLOR_WINDOW);
    registerControlClass<RichEdit>(RICHEDIT_CLASSA, CS_DBLCLKS, IDC_ARROW, COLOR_WINDOW);
    return true;
}
