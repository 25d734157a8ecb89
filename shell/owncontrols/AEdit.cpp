/*
 * Sets up bordered edit and up-down controls that start hidden, fixing their style in the
 * constructor and making the window later in create.
 */
#include "shell/owncontrols/AEdit.h"

#include "platform/gui/Controls.h"

namespace kez {

AFieldControl::AFieldControl(const char* windowClass, const RECT& rect, int controlId,
                             CommandStringFigure* figure, DWORD extraStyle)
    : GuiControl(rect, controlId), windowClass_(windowClass)
{
    if (controlId != kNoControlId)
        registerFigure(controlId, figure, this);
    // WS_VISIBLE is cleared after extraStyle is merged in, so a caller cannot make the field start
    // visible through that argument.
    style_ = ((style_ | extraStyle) & ~WS_VISIBLE) | WS_BORDER;
}

bool AFieldControl::create(CWnd* parent, POINT origin)
{
    return CreateEx(WS_EX_CLIENTEDGE, windowClass_, "", style_, windowRectAt(rect_, origin), parent,
                    static_cast<UINT>(controlId_)) != FALSE;
}

AEdit::AEdit(const RECT& rect, int controlId, CommandStringFigure* figure, DWORD extraStyle)
    : AFieldControl("Edit", rect, controlId, figure, extraStyle)
{
}

int AEdit::setLogFont(const LOGFONTA& logFont, bool redraw)
{
    // The base call comes first because font_ is read for the message afterwards; without a
    // window, no message is sent.
    const int made = AFieldControl::setLogFont(logFont, redraw);
    if (m_hWnd)
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), redraw);
    return made;
}

ASpinControl::ASpinControl(const RECT& rect, int controlId, CommandStringFigure* figure,
                           DWORD extraStyle)
    : AFieldControl("msctls_updown32", rect, controlId, figure, extraStyle)
{
}

void setEditSelection(CWnd* window, int start, int end)
{
    // By the rules of EM_SETSEL, 0 and -1 select all the text, and a start of -1 removes the
    // selection.
    if (window && window->m_hWnd)
        window->SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
}

}  // namespace kez
