#include "shell/features/GuiView.h"

#include <algorithm>

#include "platform/framework/WinApp.h"
#include "shell/app/KezApp.h"
#include "shell/controls/Colors.h"
#include "shell/features/GuiControl.h"
#include "shell/features/Page.h"

namespace kez {

namespace {

constexpr char kViewClass[] = "BR:GuiView";

void registerViewClass()
{
    WNDCLASSA existing{};
    if (GetClassInfoA(AfxGetInstanceHandle(), kViewClass, &existing))
        return;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(2));
    wc.lpszClassName = kViewClass;
    RegisterClassA(&wc);
}

}  // namespace

IMPLEMENT_DYNCREATE(GuiView, CScrollView)

BEGIN_MESSAGE_MAP(GuiView, CScrollView)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

GuiView::GuiView() = default;

GuiView::~GuiView()
{
    controls_.clear();
    dropPage();
}

void GuiView::dropPage()
{
    Page* page = page_;
    page_ = nullptr;
    if (page && ownsPage_) {
        page->forgetView();
        delete page;
    }
}

void GuiView::addControl(GuiControl* control)
{
    if (!control)
        return;
    controls_.emplace_back(control);
    control->create(this, GetScrollPosition());
}

void GuiView::deleteControl(GuiControl* control)
{
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [control](const auto& c) { return c.get() == control; });
    if (it != controls_.end())
        controls_.erase(it);
}

void GuiView::deleteAllControls() { controls_.clear(); }

void GuiView::setPage(Page* page, bool owns)
{
    page_ = page;
    ownsPage_ = owns;
}

void GuiView::setShown(bool shown)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, shown ? kPaneShownCommand : kPaneHiddenCommand);
    ShowWindow(shown ? SW_SHOW : SW_HIDE);
    EnableWindow(shown);
    shown_ = shown;
}

BOOL GuiView::PreCreateWindow(CREATESTRUCTA& cs)
{
    CScrollView::PreCreateWindow(cs);
    registerViewClass();
    cs.lpszClass = kViewClass;
    cs.style |= WS_CLIPCHILDREN;
    return TRUE;
}

int GuiView::OnCreate(CREATESTRUCTA* cs)
{
    if (CScrollView::OnCreate(cs) == -1)
        return -1;
    SetScrollSizes(MM_TEXT, CSize(100, 100), CSize(100, 150), CSize(25, 30));
    return 0;
}

BOOL GuiView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (page_ && page_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL GuiView::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, colors().window);
    return TRUE;
}

}  // namespace kez
