/*
 * Draws a strip of two lines inside a control bar: a caption above, and below it an optional
 * picture, a left text and a right text that starts at the split. Most setters store a value and
 * invalidate, and the drawing itself waits for OnPaint. Size travels in a circle: the strip works
 * out its height from its fonts and picture, resizes itself and asks the bar to place it, while
 * the bar derives its own fixed height from the strip's. The strip owns the two fonts it makes but
 * only borrows its bitmap.
 */
#include "shell/frame/TitleBar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/framework/WinApp.h"
#include "platform/os/System.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/WindowFont.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

const char* stripClass()
{
    // No background brush is given, so both windows using this class must fill their background in
    // OnEraseBkgnd.
    return AfxRegisterWndClass(CS_PARENTDC | CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW));
}

// Text height less internal leading, plus one.
int lineHeight(HDC dc, HFONT font)
{
    // The old font goes back before returning, because the caller may delete the measured font
    // later. A height of 16 with an internal leading of 3 gives 14.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA m{};
    GetTextMetricsA(dc, &m);
    SelectObject(dc, old);
    return m.tmHeight - m.tmInternalLeading + 1;
}

// How much of the text fits in the width in the selected font: up to the last blank that lets
// it fit, else as many characters as fit; the whole text when it fits.
size_t fittingPart(CDC& dc, const std::string& text, int width)
{
    const auto widthOf = [&](size_t n) {
        return dc.GetTextExtent(text.c_str(), static_cast<int>(n)).cx;
    };
    if (widthOf(text.size()) <= width)
        return text.size();
    // With "Oil filter cap" and room for 12 characters, the search back from index 12 finds the
    // blank at 10, so the piece is "Oil filter". Starting at index fits itself, not one before it,
    // keeps a word whole when the blank right after it is the first character that no longer fits.
    size_t fits = 0;
    while (fits < text.size() && widthOf(fits + 1) <= width)
        ++fits;
    const size_t blank = text.rfind(' ', fits);
    // The result is at least 1 even when not one character fits. The wrapping loop in OnPaint
    // needs that to move forward and end.
    return blank != std::string::npos && blank > 0 ? blank : std::max<size_t>(fits, 1);
}

}  // namespace

void showFeatureMenu()
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kFeatureMenuCommand);
}

// --- TitleWnd -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TitleWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

TitleWnd::TitleWnd() : background_(colors().buttonFace), textColor_(colors().windowText) {}

TitleWnd::~TitleWnd()
{
    if (captionFont_)
        DeleteObject(captionFont_);
    if (sideFont_)
        DeleteObject(sideFont_);
}

BOOL TitleWnd::create(CWnd* parent)
{
    // Must be set before layout() runs: the bar places the strip by height(), which is 0 while it
    // is not shown.
    shown_ = true;
    BITMAP phone{};
    HBITMAP minimum = findBitmap("phonew");
    // The height of this bitmap, or 20 without it, is the least height of the second line, so the
    // strip does not shrink when it has no picture.
    minSecondLine_ = minimum && GetObjectA(minimum, sizeof phone, &phone) ? phone.bmHeight : 20;
    if (!CreateEx(0, stripClass(), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, 0xFFFF))
        return FALSE;
    layout();
    return TRUE;
}

int TitleWnd::height() const
{
    if (!shown_ || !m_hWnd)
        return 0;
    CRect r;
    GetClientRect(&r);
    return r.Height();
}

void TitleWnd::layout()
{
    if (!m_hWnd)
        return;
    HDC dc = ::GetDC(nullptr);
    // A line without a font keeps the height measured last, or 0 if there was none.
    if (captionFont_)
        captionLineHeight_ = lineHeight(dc, captionFont_);
    if (sideFont_)
        sideLineHeight_ = lineHeight(dc, sideFont_);
    ::ReleaseDC(nullptr, dc);
    // With a side line of 14, a picture of 24 and a minimum of 20 the second line is 24 high; a
    // caption line of 17 makes the strip 41.
    int second = std::max({sideLineHeight_, bitmapHeight_, minSecondLine_});
    CRect client;
    GetClientRect(&client);
    // The resize can bring WM_SIZE and so call layout() again through OnSize. This settles because
    // the next pass asks for the size the window already has.
    SetWindowPos(nullptr, 0, 0, client.Width(), captionLineHeight_ + second,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
    if (auto* bar = dynamic_cast<TitleBar*>(GetParent()))
        bar->layoutTitle();
}

void TitleWnd::setCaption(const std::string& text)
{
    caption_ = text;
    if (m_hWnd)
        Invalidate();
}

void TitleWnd::setSideText(int side, const std::string& text)
{
    (side == 0 ? leftText_ : rightText_) = text;
    if (m_hWnd)
        Invalidate();
}

void TitleWnd::setSplit(int x)
{
    // An unchanged split causes no repaint, so callers may set it repeatedly at no cost.
    if (x == split_)
        return;
    split_ = x;
    if (m_hWnd)
        Invalidate();
}

void TitleWnd::setBackground(COLORREF color)
{
    background_ = color;
    if (m_hWnd)
        Invalidate();
}

void TitleWnd::setBitmap(HBITMAP bitmap, int width, int height)
{
    // The caller keeps ownership. Nothing is measured or repainted here, so a picture of another
    // height changes the strip only at the next layout().
    bitmap_ = bitmap;
    bitmapWidth_ = bitmap ? width : 0;
    bitmapHeight_ = bitmap ? height : 0;
}

HFONT TitleWnd::makeFont(int size, int flags) const
{
    ProgramSession* session = programSession();
    WindowFont* table = session ? session->windowFont() : nullptr;
    if (!table)
        return nullptr;
    // createFont() takes no arguments and builds what select() has just chosen, so the two calls
    // belong together. The caller owns the font returned.
    table->select(size, kProportionalFont, flags);
    return table->createFont();
}

void TitleWnd::setCaptionFont(int size, int flags, bool relayout)
{
    if (size == 0 || !m_hWnd)
        return;
    if (captionFont_)
        DeleteObject(captionFont_);
    // Size and flags are remembered so that reapplyFonts() can make the same font again from the
    // table.
    captionSize_ = size;
    captionFlags_ = flags;
    captionFont_ = makeFont(size, flags);
    if (relayout)
        layout();
}

void TitleWnd::setSideFont(int size, int flags, bool relayout)
{
    if (size == 0 || !m_hWnd)
        return;
    if (sideFont_)
        DeleteObject(sideFont_);
    sideSize_ = size;
    sideFlags_ = flags;
    sideFont_ = makeFont(size, flags);
    if (relayout)
        layout();
}

void TitleWnd::reapplyFonts()
{
    // Both fonts are replaced without a layout and measured once at the end. A size of 0 means
    // that the font was never set.
    if (captionSize_ != 0)
        setCaptionFont(captionSize_, captionFlags_, false);
    if (sideSize_ != 0)
        setSideFont(sideSize_, sideFlags_, false);
    layout();
}

BOOL TitleWnd::OnEraseBkgnd(CDC* dc)
{
    if (shown_) {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, background_);
    }
    // TRUE tells Windows that the background is done, also for a hidden strip that fills nothing.
    return TRUE;
}

void TitleWnd::OnPaint()
{
    // Constructed before the test for a hidden strip, since it validates the window; otherwise
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!shown_)
        return;
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, background_);
    HGDIOBJ before = captionFont_ ? dc.SelectObject(captionFont_) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColor_);
    // From here on, the y given to ExtTextOut is the bottom of the text, not its top.
    UINT oldAlign = dc.SetTextAlign(TA_BOTTOM);

    int x = client.left + 6;
    // A caption on its own is centred: in a strip 40 high with a line of 16 its bottom is at 20 +
    // 8 = 28. With anything on the second line it stays in the first, with its bottom at 16.
    int captionBottom = (bitmap_ || !leftText_.empty() || !rightText_.empty())
                            ? client.top + captionLineHeight_
                            : client.top + client.Height() / 2 + captionLineHeight_ / 2;
    dc.ExtTextOut(x, captionBottom, ETO_CLIPPED, &client, caption_.c_str(),
                  static_cast<UINT>(caption_.size()), nullptr);
    // Where the caption's text ends (0 without one).
    const int captionEnd =
        caption_.empty()
            ? 0
            : x + dc.GetTextExtent(caption_.c_str(), static_cast<int>(caption_.size())).cx;
    if (split_ > 0 && bitmap_) {
        // Centres the picture in the space below the caption: for a bottom of 40, a picture of 20
        // and a caption line of 16, y is (40 - 20 - 16) / 2 + 16 = 18, leaving 2 pixels above and
        // below.
        int y = (client.bottom - bitmapHeight_ - captionBottom) / 2 + captionLineHeight_;
        CDC source;
        source.CreateCompatibleDC(&dc);
        HGDIOBJ old = source.SelectObject(bitmap_);
        dc.BitBlt(x, y, bitmapWidth_, bitmapHeight_, &source, 0, 0, SRCCOPY);
        // The borrowed bitmap must leave the memory DC before that is destroyed, so that it can be
        // selected elsewhere.
        source.SelectObject(old);
        x += bitmapWidth_;
    }
    if (sideFont_)
        dc.SelectObject(sideFont_);
    // Clipped only to the whole strip, so a long left text may run past the split. The right text
    // is drawn afterwards and covers the overflow with its own background.
    if (split_ > 0 && !leftText_.empty())
        dc.ExtTextOut(x, client.bottom, ETO_CLIPPED, &client, leftText_.c_str(),
                      static_cast<UINT>(leftText_.size()), nullptr);
    // Undoes the shift made for the picture; the right text's position depends on the split alone.
    x = client.left + 6;
    if (x + split_ < client.right && !rightText_.empty()) {
        // A right text too long for its line (a figure's caption in a narrow window) wraps at
        // its blanks over the second pane, upwards into the caption's line as far as the strip
        // is high: its last line stands on the strip's bottom, the start above it. A caption
        // that runs past the split keeps its line: the right text then has only the strip
        // below it, and its last line holds the rest, clipped at the edge.
        const int left = x + split_ + 2;
        const int lineHeight = std::max(sideLineHeight_, 1);
        const int top = captionEnd > split_ ? captionBottom : client.top;
        // A strip 40 high with lines of 14 holds two lines; if only the 24 pixels below the
        // caption are free, it holds one.
        const size_t most = static_cast<size_t>(std::max((client.bottom - top) / lineHeight, 1));
        std::vector<std::string> lines;
        for (size_t at = 0; at < rightText_.size();) {
            const std::string rest = rightText_.substr(at);
            // Lines before the last allowed one are cut to fit, and the last takes all that
            // remains.
            const size_t cut =
                lines.size() + 1 < most ? fittingPart(dc, rest, client.right - left) : rest.size();
            std::string line = rest.substr(0, cut);
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
            const size_t next = rightText_.find_first_not_of(' ', at + cut);
            at = next == std::string::npos ? rightText_.size() : next;
        }
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(background_);
        // The first line's bottom is set so that the last one ends on the strip's bottom: three
        // lines of 14 in a strip 60 high end at 32, 46 and 60.
        int bottom = client.bottom - static_cast<int>(lines.size() - 1) * lineHeight;
        for (const std::string& line : lines) {
            CRect area(split_, bottom - lineHeight, client.right, bottom);
            dc.FillSolidRect(&area, background_);
            dc.ExtTextOut(left, bottom, ETO_OPAQUE | ETO_CLIPPED, &area, line.c_str(),
                          static_cast<UINT>(line.size()), nullptr);
            bottom += lineHeight;
        }
    }
    dc.SetTextAlign(oldAlign);
    if (before)
        dc.SelectObject(before);
}

void TitleWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (type == SIZE_RESTORED)
        layout();
}

void TitleWnd::OnRButtonDown(UINT flags, CPoint point)
{
    if (GetParent())
        showFeatureMenu();
    else
        CWnd::OnRButtonDown(flags, point);
}

// --- TitleBar -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TitleBar, CControlBar)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

TitleBar::TitleBar()
{
    OSVERSIONINFOA info{};
    // GetVersionExA fails unless the structure's size is filled in first.
    info.dwOSVersionInfoSize = sizeof info;
    threeD_ = GetVersionExA(&info) && info.dwMajorVersion > 3;
}

BOOL TitleBar::create(CWnd* parent, DWORD style, UINT id)
{
    SetBarStyle(style);
    // Pages put buttons of their own over the bar, above it: it draws around them.
    return CreateEx(0, stripClass(), "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0),
                    parent, id);
}

BOOL TitleBar::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!CControlBar::PreCreateWindow(cs))
        return FALSE;
    if (threeD_)
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

CSize TitleBar::CalcFixedLayout(BOOL, BOOL)
{
    // The huge width lets the bar span the frame. A strip of 41 with borders of 1 and 1 gives a
    // height of 48; a hidden strip counts as 0.
    return CSize(32767, title_.height() + m_cyTopBorder + m_cyBottomBorder + 5);
}

void TitleBar::layoutTitle()
{
    if (!title_.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    int width = client.Width();
    // The bar is created with an empty rectangle, so until it has been laid out the parent's width
    // stands in for its own.
    if (width <= 0 && GetParent()) {
        CRect parent;
        GetParent()->GetClientRect(&parent);
        width = parent.Width();
    }
    title_.SetWindowPos(nullptr, client.left, client.top + 2, width, title_.height(),
                        SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
}

BOOL TitleBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A null pHandlerInfo means the command is really being carried out, not just looked up. It
    // counts as handled even when there is no parent frame.
    if (nID == kFontsChangedCommand && nCode == CN_COMMAND && !pHandlerInfo) {
        if (CFrameWnd* frame = GetParentFrame())
            frame->SendMessage(WM_COMMAND, kFontsChangedCommand);
        return TRUE;
    }
    return CControlBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL TitleBar::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, highlightBarsOn() ? colors().jump : colors().buttonFace);
    return TRUE;
}

// Only validates the window; the colour comes from OnEraseBkgnd, and the strip paints itself as a
// child window.
void TitleBar::OnPaint() { CPaintDC dc(this); }

void TitleBar::OnRButtonDown(UINT flags, CPoint point)
{
    if (GetParent())
        showFeatureMenu();
    else
        CControlBar::OnRButtonDown(flags, point);
}

}  // namespace kez
