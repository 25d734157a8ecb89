#include "shell/features/Page.h"

#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"

namespace kez {

Page::Page(GuiView* view, Feature* feature, int pageType)
    : view_(view), feature_(feature), type_(pageType)
{
    if (view_)
        view_->setPage(this, true);
}

Page::~Page()
{
    if (view_ && view_->page() == this)
        view_->setPage(nullptr, false);
}

void Page::moveTo(GuiView* view)
{
    if (view_ && view_->page() == this)
        view_->setPage(nullptr, false);
    view_ = view;
    if (view_)
        view_->setPage(this, true);
}

BOOL Page::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (feature_ && feature_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

}  // namespace kez
