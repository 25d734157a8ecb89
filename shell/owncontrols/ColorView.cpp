/*
 * Fills its window with one colour and keeps that window as large as its parent's content. The fit
 * is made at creation and checked again at each paint, so a parent that has changed size is caught
 * when the swatch next paints.
 */
#include "shell/owncontrols/ColorView.h"

#include <algorithm>

#include "platform/framework/View.h"

namespace kez {

BEGIN_MESSAGE_MAP(ColorView, GuiControl)
    ON_WM_CREATE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

ColorView::ColorView(const RECT& rect, COLORREF color) : GuiControl(rect, 0), color_(color)
{
    // Clipping siblings keeps the fill from painting over controls that lie above the swatch.
    style_ = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
}

bool ColorView::create(CWnd* parent, POINT) { return GuiControl::create(parent, POINT{0, 0}); }

bool ColorView::fitToParent()
{
    CWnd* parent = GetParent();
    if (!parent)
        return false;
    CRect target;
    parent->GetClientRect(&target);
    // The larger measure wins in each direction: a client area of 300 by 200 with a scroll area of
    // 800 by 150 gives 800 by 200.
    if (auto* view = dynamic_cast<CScrollView*>(parent)) {
        CSize total = view->GetTotalSize();
        target.right = std::max(target.right, static_cast<LONG>(total.cx));
        target.bottom = std::max(target.bottom, static_cast<LONG>(total.cy));
    }
    CRect client;
    GetClientRect(&client);
    // Both rectangles start at 0, 0, so this compares sizes and not positions.
    if (EqualRect(&client, &target))
        return false;
    SetWindowPos(nullptr, target.left, target.top, target.Width(), target.Height(),
                 SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
    return true;
}

int ColorView::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    fitToParent();
    return 0;
}

void ColorView::OnPaint()
{
    CPaintDC dc(this);
    if (fitToParent()) {
        // The resize was made without redrawing, so the whole window is marked for another paint,
        // which finds the size right and fills it. This must follow the making of the CPaintDC,
        // which clears the pending area.
        Invalidate();
        return;
    }
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, color_);
}

}  // namespace kez
