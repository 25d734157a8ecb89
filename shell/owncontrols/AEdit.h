#pragma once
// The edit and spin fields of a page. Both are created hidden with a border: the page shows a
// field when it needs it. Each registers the figure it stands for under its control id.

#include "shell/owncontrols/GuiControl.h"

namespace kez {

// A standard control of a class at the control's rectangle, created with a client edge.
class AFieldControl : public GuiControl {
public:
    bool create(CWnd* parent, POINT scrollOrigin) override;

protected:
    AFieldControl(const char* windowClass, const RECT& rect, int controlId,
                  CommandStringFigure* figure, DWORD extraStyle);

private:
    const char* windowClass_;
};

class AEdit : public AFieldControl {
public:
    AEdit(const RECT& rect, int controlId, CommandStringFigure* figure, DWORD extraStyle);

    // The edit shows its text in the control's font, made again after a font change.
    int setLogFont(const LOGFONTA& logFont, bool redraw) override;
};

// An up-down control.
class ASpinControl : public AFieldControl {
public:
    ASpinControl(const RECT& rect, int controlId, CommandStringFigure* figure, DWORD extraStyle);
};

// Selects characters start to end of an edit window, when it exists.
void setEditSelection(CWnd* window, int start, int end);

}  // namespace kez
