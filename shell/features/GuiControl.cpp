/*
 * Creates the controls' child windows, fills their background and keeps their font. setFont looks
 * a font up in the application's window font table and setLogFont builds it; the size and flags
 * stay stored, so reapplyFont can repeat the choice when the fonts-changed command arrives. Right
 * clicks are passed up to the parent window.
 */
#include "shell/features/GuiControl.h"

#include "shell/app/KezApp.h"
#include "shell/controls/Colors.h"
#include "shell/controls/WindowFont.h"

namespace kez {

namespace {

constexpr char kControlClass[] = "BR:GuiControl";

// Registered on first use; a failed registration is tried again at the next creation.
void registerControlClass()
{
    WNDCLASSA existing{};
    if (GetClassInfoA(AfxGetInstanceHandle(), kControlClass, &existing))
        return;
    WNDCLASSA wc{};
    wc.style = CS_PARENTDC | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kControlClass;
    RegisterClassA(&wc);
}

}  // namespace

BEGIN_MESSAGE_MAP(GuiControl, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(kFontsChangedCommand, OnFontsChanged)
END_MESSAGE_MAP()

GuiControl::GuiControl(const RECT& rect, int controlId) : rect_(rect), controlId_(controlId) {}

GuiControl::~GuiControl()
{
    if (font_)
        DeleteObject(font_);
    if (m_hWnd)
        DestroyWindow();
}

bool GuiControl::create(CWnd* parent, POINT origin)
{
    registerControlClass();
    // The rectangle is in content coordinates, so the scroll origin comes off: a top of 200 in a
    // view scrolled down by 150 gives a window top of 50.
    RECT r{rect_.left - origin.x, rect_.top - origin.y, rect_.right - origin.x,
           rect_.bottom - origin.y};
    return CreateEx(WS_EX_LEFT, kControlClass, "", style_, r, parent,
                    static_cast<UINT>(controlId_)) != FALSE;
}

int GuiControl::setLogFont(const LOGFONTA& logFont, bool redraw)
{
    if (font_)
        DeleteObject(font_);
    font_ = CreateFontIndirectA(&logFont);
    if (redraw)
        refresh();
    return font_ != nullptr;
}

int GuiControl::setFont(int pointSize, int flags, bool redraw)
{
    // Stored before the table is looked for, so a call made while there is no window font still
    // leaves a size for reapplyFont to use later.
    fontSize_ = pointSize;
    fontFlags_ = flags;
    KezApp* app = KezApp::instance();
    WindowFont* table = app ? app->windowFont() : nullptr;
    if (!table)
        return 0;
    table->select(pointSize, kProportionalFont, flags);
    return setLogFont(table->current().logFont, redraw);
}

void GuiControl::reapplyFont()
{
    // A size of 0 means setFont has not chosen a font; one given straight to setLogFont is left
    // alone.
    if (fontSize_ != 0)
        setFont(fontSize_, fontFlags_, true);
}

BOOL GuiControl::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, colors().window);
    return TRUE;
}

void GuiControl::OnRButtonDown(UINT flags, CPoint point)
{
    // The view shows the page's context menu.
    CWnd* parent = GetParent();
    if (!parent)
        return;
    // The point goes through screen coordinates because the parent reads it relative to its own
    // client area.
    ClientToScreen(&point);
    parent->ScreenToClient(&point);
    parent->SendMessage(WM_RBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
}

}  // namespace kez
