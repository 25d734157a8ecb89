/*
 * Shows a progress bar inside the status bar during a long operation. beginProgress sets the text
 * and creates or moves the bar, setPos advances it and endProgress destroys its window. The
 * control object outlives that window, so another beginProgress can create it again.
 */
#include "reusable/windows/StatusBarEx.h"

#include "platform/gui/controls/Progress.h"

namespace BRReusable::MFCHelpers {

namespace {
constexpr UINT kProgressId = 1;
}

StatusBarEx::~StatusBarEx() = default;

CRect StatusBarEx::progressRect(const std::string& text)
{
    CRect bar;
    GetClientRect(&bar);
    CClientDC dc(this);
    HGDIOBJ old = nullptr;
    // The text is measured in the status bar's own font, as a new device context starts with the
    // system font.
    if (HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)))
        old = dc.SelectObject(font);
    CSize extent = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
    if (old)
        dc.SelectObject(old);
    CRect r;
    r.left = extent.cx + 10;
    r.top = 4;
    CRect pane;
    GetItemRect(0, &pane);
    // A text 100 wide puts the left edge at 110; with a pane of 80 and a bar of 400, the right
    // edge becomes 310.
    r.right = pane.Width() < r.left ? r.left + bar.Width() / 2 : pane.Width();
    r.bottom = bar.Height() - 2;
    return r;
}

bool StatusBarEx::beginProgress(int lower, int upper, const std::string& text)
{
    if (!progress_)
        progress_ = std::make_unique<CProgressCtrl>();
    progressText_ = text;
    SetPaneText(0, text.c_str(), TRUE);
    // Paints the text at once, since a long operation may not return to the message loop.
    UpdateWindow();
    CRect r = progressRect(text);
    if (!progress_->m_hWnd && !progress_->Create(WS_CHILD, r, this, kProgressId))
        return false;
    progress_->MoveWindow(&r);
    setRange(lower, upper);
    progress_->ShowWindow(SW_SHOW);
    return true;
}

void StatusBarEx::setRange(int lower, int upper)
{
    upper_ = upper;
    if (progress_ && progress_->m_hWnd)
        progress_->SetRange32(lower, upper);
}

void StatusBarEx::setPos(int position)
{
    if (!progress_ || !progress_->m_hWnd)
        return;
    SetPaneText(0, progressText_.c_str(), TRUE);
    progress_->SetPos(position == -1 ? upper_ : position);
}

void StatusBarEx::endProgress()
{
    if (progress_ && progress_->m_hWnd) {
        progress_->ShowWindow(SW_HIDE);
        progress_->DestroyWindow();
    }
    SetPaneText(0, "", TRUE);
}

}  // namespace BRReusable::MFCHelpers
