#include "shell/features/MarkupWnd.h"

#include <algorithm>

#include "pages/CommandStringCursor.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "shell/controls/Colors.h"
#include "shell/features/GuiView.h"
#include "shell/services/ProgramSession.h"

namespace kez {

void drawLayout(CDC& dc, CommandString& layout, GdiFont& fonts, int bottom,
                const PlaceFigure& placeFigure)
{
    CommandStringCursor cursor(layout);
    HGDIOBJ oldFont = nullptr;
    int x = 0, y = 0;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        switch (cursor.kind()) {
        case XItem: x = cursor.value(); break;
        case LineItem: y = cursor.value(); break;
        case FontItem:
            if (HFONT handle = fonts.handle(cursor.value())) {
                HGDIOBJ was = dc.SelectObject(handle);
                if (!oldFont)
                    oldFont = was;
            }
            break;
        case TextItem:
            if (y <= bottom) {
                const std::string& text = cursor.item()->text();
                dc.TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
            }
            break;
        case FigureItem:
            if (placeFigure)
                placeFigure(cursor.item()->figure(), x, y);
            break;
        default: break;
        }
        if (y > bottom && !placeFigure)
            break;
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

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

void MarkupWnd::paintLayout(CDC& dc, CommandString* layout, const PlaceFigure& placeFigure)
{
    CRect band;
    GetClientRect(&band);
    const ColorTable& c = colors();
    dc.FillSolidRect(&band, c.window);
    if (!layout)
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(c.windowText);
    drawLayout(dc, *layout, *fonts_, band.bottom, placeFigure);
}

}  // namespace kez
