/*
 * Readies the document's first view after the framework's own step: it must be a GuiView, loses
 * its border and becomes the current view of the panes service.
 */
#include "shell/frame/KezDoc.h"

#include "shell/features/GuiView.h"
#include "shell/services/AppServices.h"
#include "shell/services/PaneViews.h"

namespace kez {

IMPLEMENT_DYNCREATE(KezDoc, CDocument)

BOOL KezDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    POSITION position = GetFirstViewPosition();
    auto* view = dynamic_cast<GuiView*>(GetNextView(position));
    if (!view)
        return FALSE;
    view->ModifyStyle(WS_BORDER, 0);
    if (PaneViews* panes = paneViews())
        panes->setCurrentView(view);
    return TRUE;
}

}  // namespace kez
