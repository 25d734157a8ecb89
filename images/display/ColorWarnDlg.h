#pragma once
// The warning shown when a colour image meets a screen of 16 colours or fewer, until the user
// ticks "do not show this again" ("Options"/"DoNotShowColorWarningDialog").

#include "platform/framework/Dialog.h"
#include "resources/kez/AnnotationResources.h"

namespace kez {

class ColorWarnDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_COLOR_WARNING;
    static constexpr UINT kDoNotShow = IDC_COLOR_WARNING_DONT_SHOW;

    explicit ColorWarnDlg(CWnd* parent = nullptr);

protected:
    void OnDoNotShow();
    void OnHelp();
    DECLARE_MESSAGE_MAP()
};

// Whether a piece of a kind warrants the warning on a screen of that many colours (negative:
// the screen keeps no colour table and is never warned about).
bool colorWarningDue(int kind, int screenColours);

// Shows the warning when it is due for a kind on this screen.
void warnAboutColours(int kind);

}  // namespace kez
