/*
 * Creates, sizes and paints a text row as a child window and turns clicks on it into commands for
 * the main window. Creating the window looks up the icons and then fits the row to its text,
 * because the fit needs the icon's size; later changes of text or icon can repeat the fit.
 * Painting chooses icon and colours from the style bits, the visited state and the keyboard focus.
 * Rows with pooled ids share one program-wide pool, which gets the id back when the row is
 * destroyed.
 */
#include "shell/owncontrols/TocText.h"

#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gdi/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/WindowFont.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"

namespace kez {

namespace {

// The pool of row ids: ids never handed out start at the next fresh one; returned ids are
// handed out again, the last returned first.
struct IdPool {
    int nextFresh = TocText::kFirstPooledId;
    std::vector<int> returned;
};

// The static local makes one pool for all rows, built on first use; access to it is not locked.
IdPool& idPool()
{
    static IdPool pool;
    return pool;
}

using platform::gui::drawBitmap;

// A one-pixel frame whose right and bottom edges lie one pixel inside the area: sunken (dark
// top and left), raised (dark bottom and right) or plain (dark all round).
void drawFrame(CDC& dc, const RECT& area, std::uint32_t sunken, std::uint32_t raised,
               std::uint32_t plain, std::uint32_t style)
{
    if (!(style & (sunken | raised | plain)))
        return;
    const ColorTable& c = colors();
    // The plain style picks the colour of the dark edges, so combined with sunken or raised it
    // still changes them. Sunken wins when raised is set too.
    COLORREF dark = (style & plain) ? c.windowFrame : c.buttonShadow;
    COLORREF topLeft = dark, bottomRight = dark;
    if (style & sunken)
        bottomRight = c.buttonHighlight;
    else if (style & raised)
        topLeft = c.buttonHighlight, bottomRight = dark;
    int w = area.right - area.left, h = area.bottom - area.top;
    dc.FillSolidRect(area.left, area.top, w, 1, topLeft);
    dc.FillSolidRect(area.left, area.top, 1, h, topLeft);
    // Drawn after the top and left edges, so the top right and bottom left corner pixels take the
    // bottom right colour.
    dc.FillSolidRect(area.left, area.bottom - 1, w, 1, bottomRight);
    dc.FillSolidRect(area.right - 1, area.top, 1, h, bottomRight);
}

}  // namespace

int TocText::takePooledId()
{
    IdPool& pool = idPool();
    // If 2000 and 2001 are out and 2000 comes back, the next row gets 2000, and 2002 is used only
    // once no returned id is left.
    if (!pool.returned.empty()) {
        int id = pool.returned.back();
        pool.returned.pop_back();
        return id;
    }
    if (pool.nextFresh > kLastPooledId)
        return kNoControlId;
    return pool.nextFresh++;
}

// Nothing is checked here: give back only an id that was taken, and only once, or two rows could
// end up with the same command.
void TocText::returnPooledId(int id) { idPool().returned.push_back(id); }

BEGIN_MESSAGE_MAP(TocText, GuiControl)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

TocText::TocText(const RECT& rect, std::string text, int controlId, const LOGFONTA* font,
                 COLORREF textColour, std::string iconName, int iconGap, std::uint32_t style,
                 std::int32_t key, COLORREF background, bool suppressUnderline)
    : GuiControl(rect, controlId), text_(std::move(text)), iconName_(std::move(iconName)),
      iconGap_(iconGap), textColour_(textColour), background_(background), rowStyle_(style),
      suppressUnderline_(suppressUnderline), key_(key)
{
    // Runs after the members are set, because the underline is decided from the colour, the style
    // and the suppress flag.
    if (font)
        setLogFont(*font, false);
}

TocText::TocText(PoolTag, bool takeId, const RECT& rect, std::string text, const LOGFONTA* font,
                 COLORREF textColour, std::string iconName, int iconGap, std::uint32_t style,
                 std::int32_t key, COLORREF background, bool suppressUnderline)
    : TocText(rect, std::move(text), takeId ? takePooledId() : kNoControlId, font, textColour,
              std::move(iconName), iconGap, style, key, background, suppressUnderline)
{
    // Stays false when no id was asked for or none was free, so the destructor gives back only an
    // id that was really taken.
    pooledId_ = controlId_ != kNoControlId;
}

std::unique_ptr<TocText> TocText::pooled(bool takeId, const RECT& rect, std::string text,
                                         const LOGFONTA* font, COLORREF textColour,
                                         std::string iconName, int iconGap, std::uint32_t style,
                                         std::int32_t key, COLORREF background,
                                         bool suppressUnderline)
{
    return std::unique_ptr<TocText>(new TocText(PoolTag{}, takeId, rect, std::move(text), font,
                                                textColour, std::move(iconName), iconGap, style,
                                                key, background, suppressUnderline));
}

TocText::~TocText()
{
    // Members are destroyed in reverse order of declaration, so without this the tip's text would
    // go before the tip itself.
    tooltip_.reset();
    if (pooledId_)
        returnPooledId(controlId_);
}

bool TocText::isLinkColoured() const
{
    return textColour_ == colors().jump;
}

// Works on a copy of the caller's font. Suppression is applied last and so also clears an
// underline the caller asked for.
int TocText::setLogFont(const LOGFONTA& logFont, bool redraw)
{
    LOGFONTA font = logFont;
    if (isLinkColoured() || isClickable())
        font.lfUnderline = 1;
    if (suppressUnderline_)
        font.lfUnderline = 0;
    return GuiControl::setLogFont(font, redraw);
}

// Here the link colour alone adds the underline, not clickability, and an underline flag passed in
// by the caller is kept.
int TocText::setFont(int pointSize, int flags, bool redraw)
{
    if (isLinkColoured() && !suppressUnderline_)
        flags |= kUnderlineFont;
    return GuiControl::setFont(pointSize, flags, redraw);
}

bool TocText::create(CWnd* parent, POINT origin)
{
    // CS_DBLCLKS makes Windows report the second press of a double click as a message of its own,
    // which the row handles as another click. The static registers the class once.
    static const char* const windowClass = AfxRegisterWndClass(CS_PARENTDC | CS_DBLCLKS);
    DWORD style = WS_CHILD;
    if (!(rowStyle_ & kHidden))
        style |= WS_VISIBLE;
    // A disabled window gets no mouse input; setClickable switches this later.
    if (!isClickable())
        style |= WS_DISABLED;
    return CreateEx(0, windowClass, "", style, windowRectAt(rect_, origin), parent,
                    static_cast<UINT>(controlId_)) != FALSE;
}

int TocText::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    if (!iconName_.empty())
        lookUpIcons();
    fitToText();
    return 0;
}

void TocText::lookUpIcons()
{
    icon_ = findBitmap(iconName_);
    // The visited bitmap has the icon's name with "read" added. Only the normal icon is measured,
    // and its size is used for whichever icon is painted.
    visitedIcon_ = (rowStyle_ & kVisitedMarking) ? findBitmap(iconName_ + "read") : nullptr;
    SIZE size = bitmapSize(icon_);
    iconWidth_ = size.cx;
    iconHeight_ = size.cy;
}

// Before the window exists this only stores the text, and the fit follows in OnCreate.
void TocText::setText(const std::string& text, bool resize)
{
    text_ = text;
    if (resize)
        fitToText();
    if (m_hWnd)
        Invalidate();
}

void TocText::setIcon(const std::string& iconName, bool resize)
{
    iconName_ = iconName;
    lookUpIcons();
    if (resize && icon_)
        fitToText();
    if (m_hWnd)
        Invalidate();
}

// The font is left alone: the underline follows clickability only when setLogFont is next called.
void TocText::setClickable(bool on)
{
    if (on)
        rowStyle_ |= kClickable;
    else
        rowStyle_ &= ~static_cast<std::uint32_t>(kClickable);
    if (m_hWnd)
        EnableWindow(on);
}

void TocText::setVisitedMarking(bool on)
{
    if (on)
        rowStyle_ |= kVisitedMarking;
    else
        rowStyle_ &= ~static_cast<std::uint32_t>(kVisitedMarking);
    // The visited bitmap is loaded only while the marking is on, so a change of the flag needs a
    // new lookup.
    if (!iconName_.empty())
        lookUpIcons();
}

void TocText::setTooltip(const std::string& text, bool on, HFONT font)
{
    // The old tip goes even when no new one can be made. A tip needs the row's window, so call
    // this after create.
    tooltip_.reset();
    tipText_.clear();
    if (!on || !m_hWnd)
        return;
    tipText_ = text;
    tooltip_ = std::make_unique<CToolTipCtrl>();
    if (!tooltip_->Create(this)) {
        tooltip_.reset();
        return;
    }
    if (font)
        tooltip_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    tooltip_->AddTool(this, tipText_.c_str());
    tooltip_->Activate(TRUE);
}

BOOL TocText::PreTranslateMessage(MSG* msg)
{
    // The tip sees the row's mouse messages only through this relay, before they are dispatched.
    if (tooltip_ && tooltip_->m_hWnd)
        tooltip_->RelayEvent(msg);
    return GuiControl::PreTranslateMessage(msg);
}

void TocText::offset(int dx, int dy)
{
    // Changes the stored rectangle only; the window stays where it is.
    OffsetRect(&rect_, dx, dy);
}

// The measuring rectangle is the client area less the icon and its gap; the text is measured
// in the row's font (wrapped with kWordWrap, else on one line) and limited to the client width;
// an icon taller than the text sets the height (icon + 6). Without kRightAligned the row only
// grows or shrinks to the right; with it, it also moves so that its right edge lies a parent's
// client width from its left edge.
void TocText::fitToText()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    RECT measure = client;
    int iconWidth = 0, iconHeight = 0;
    if (icon_) {
        iconWidth = iconWidth_;
        iconHeight = iconHeight_;
        // Narrowed before measuring, so that wrapped text breaks where the icon leaves off.
        measure.right -= iconWidth + iconGap_;
    }
    int gap = icon_ ? iconGap_ : 0;
    CClientDC dc(this);
    HGDIOBJ old = font_ ? dc.SelectObject(font_) : nullptr;
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP |
                  ((rowStyle_ & kWordWrap) ? DT_WORDBREAK : DT_SINGLELINE);
    dc.DrawText(text_.c_str(), static_cast<int>(text_.size()), &measure, format);
    if (old)
        dc.SelectObject(old);
    if (measure.right - measure.left > client.Width())
        measure.right = measure.left + client.Width();
    if (iconHeight > measure.bottom - measure.top)
        measure.bottom = measure.top + iconHeight + 6;
    // For a 16 by 16 icon, a gap of 4 and text measuring 80 by 13, the width is 80 + 16 + 4 + 1 =
    // 101. The icon is taller than the text, so the height is 16 + 6 + 1 = 23.
    int width = measure.right - measure.left + iconWidth + gap + 1;
    int height = measure.bottom - measure.top + 1;
    if (rowStyle_ & kRightAligned) {
        CWnd* parent = GetParent();
        CRect parentClient;
        if (parent)
            parent->GetClientRect(&parentClient);
        RECT placed;
        GetWindowRect(&placed);
        if (parent)
            parent->ScreenToClient(&placed);
        // With the row at 10, a parent 300 wide and a width of 101, the new left is 209 and the
        // right edge 310. The stored rectangle instead keeps its own right edge and moves its
        // left.
        int left = placed.left + parentClient.Width() - width;
        SetWindowPos(nullptr, left, placed.top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        rect_.left = rect_.right - width;
    } else {
        SetWindowPos(nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        rect_.right = rect_.left + width;
    }
    rect_.bottom = rect_.top + height;
}

void TocText::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    COLORREF background = background_ == kWindowBackground ? colors().window : background_;
    // The whole area is filled here because OnEraseBkgnd leaves the background unpainted.
    dc.FillSolidRect(&client, background);

    RECT textArea = client;
    COLORREF textColour = textColour_;
    if (icon_) {
        HBITMAP icon = icon_;
        FeatureStack* features = featureStack();
        // This sits inside the icon branch, so a row without an icon keeps its own text colour
        // even when visited.
        if ((rowStyle_ & kVisitedMarking) && !drawVisitedOff_ && visitedIcon_ && features &&
            features->isVisited(key_)) {
            textColour = colors().visitedLink;
            icon = visitedIcon_;
            if (features->isLastVisited(key_))
                if (HBITMAP last = findBitmap(iconName_ + "last"))
                    icon = last;
        }
        int x = (rowStyle_ & kIconRight) ? client.right - iconWidth_ - 1 : client.left;
        int y = client.top;
        RECT line{0, 0, 0, 0};
        HGDIOBJ old = font_ ? dc.SelectObject(font_) : nullptr;
        // Measures one line in the row's font, so a small icon is placed against the first line
        // and not the whole wrapped text. A line of 20 and an icon of 12 put it 8 / 2 + 2 = 6
        // pixels down; an icon at least as tall as the line stays at the top.
        dc.DrawText("X", 1, &line, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        if (old)
            dc.SelectObject(old);
        int lineHeight = line.bottom - line.top;
        if (iconHeight_ < lineHeight)
            y += (lineHeight - iconHeight_) / 2 + 2;
        drawBitmap(dc, icon, x, y);
        RECT around{x, y, x + iconWidth_, y + iconHeight_};
        drawFrame(dc, around, kIconSunken, kIconRaised, kIconFramed, rowStyle_);
        if (rowStyle_ & kIconRight)
            textArea.right -= iconWidth_ + iconGap_;
        else
            textArea.left += iconWidth_ + iconGap_;
    }

    // The focus colours replace the visited colour, and the highlight covers the text area but not
    // the icon.
    if (keyboardFocus_ != 0) {
        dc.FillSolidRect(&textArea, GetSysColor(COLOR_HIGHLIGHT));
        textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColour);
    HGDIOBJ old = font_ ? dc.SelectObject(font_) : nullptr;
    UINT format = DT_NOPREFIX | DT_NOCLIP |
                  ((rowStyle_ & kWordWrap) ? DT_WORDBREAK : DT_SINGLELINE) |
                  ((rowStyle_ & kRightAligned) ? DT_RIGHT : DT_LEFT);
    RECT r = textArea;
    dc.DrawText(text_.c_str(), static_cast<int>(text_.size()), &r, format);
    if (old)
        dc.SelectObject(old);

    // Frames come last so that no fill covers them. A frame round the whole row rules out one
    // round the text.
    if (rowStyle_ & (kSunken | kRaised | kFramed))
        drawFrame(dc, client, kSunken, kRaised, kFramed, rowStyle_);
    else
        drawFrame(dc, textArea, kTextSunken, kTextRaised, kTextFramed, rowStyle_);
}

BOOL TocText::OnSetCursor(CWnd*, UINT, UINT)
{
    SetCursor(isClickable() ? linkCursor() : LoadCursorA(nullptr, IDC_ARROW));
    // TRUE ends the handling, so no other window sets the cursor again.
    return TRUE;
}

void TocText::clicked()
{
    if (!isClickable() || controlId_ == kNoControlId)
        return;
    // SendMessage returns only after the command has been handled, and nothing of the row is
    // touched afterwards.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, static_cast<WPARAM>(controlId_));
}

void TocText::OnLButtonDown(UINT, CPoint) { clicked(); }
void TocText::OnLButtonDblClk(UINT, CPoint) { clicked(); }

}  // namespace kez
