#include "shell/features/MarkupWnd.h"

#include <algorithm>

#include "platform/framework/WinApp.h"
#include "shell/features/GuiView.h"
#include "shell/services/ProgramSession.h"

namespace kez {

MarkupWnd::~MarkupWnd()
{
    fonts_.reset();
    if (measureDc_)
        DeleteDC(measureDc_);
}

bool MarkupWnd::create(CWnd* parent, POINT origin)
{
    static const char* const windowClass = AfxRegisterWndClass(CS_PARENTDC | CS_DBLCLKS);
    const UINT id = windowId_ == WindowId::Control ? controlId_ : 0;
    return CreateEx(0, windowClass, "", style_, windowRectAt(rect_, origin), parent, id) != FALSE;
}

void MarkupWnd::makeFonts()
{
    measureDc_ = CreateCompatibleDC(nullptr);
    fonts_ = std::make_unique<GdiFont>(measureDc_, userFontOffset());
}

RECT MarkupWnd::visibleBand(int windowTop)
{
    RECT band{};
    GetClientRect(&band);
    if (auto* view = dynamic_cast<GuiView*>(GetParent())) {
        CRect client;
        view->GetClientRect(&client);
        POINT scrolled = view->GetScrollPosition();
        int top = std::max(0, static_cast<int>(scrolled.y) - windowTop);
        band = RECT{0, top, client.Width() + scrolled.x, top + client.Height()};
    }
    return band;
}

}  // namespace kez
