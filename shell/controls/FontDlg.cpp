#include "shell/controls/FontDlg.h"

#include "platform/framework/WinApp.h"

namespace kez {

namespace {

FontDlg::Runner& runner()
{
    static FontDlg::Runner r;
    return r;
}

}  // namespace

void setFontDialogRunner(FontDlg::Runner r) { runner() = std::move(r); }

FontDlg::FontDlg(LOGFONTA& font, DWORD flags, int pointSizeTenths) : font_(font)
{
    request_.logFont = font;
    request_.flags = flags | CF_LIMITSIZE | CF_ENABLETEMPLATE | CF_SHOWHELP | CF_SCREENFONTS;
    request_.pointSizeTenths = pointSizeTenths;
    request_.sizeMin = 2;
    request_.sizeMax = 24;
    request_.templateId = kFontDialogTemplate;
}

int FontDlg::DoModal()
{
    if (!runner() || !runner()(request_))
        return IDCANCEL;
    font_ = request_.logFont;
    return IDOK;
}

void FontDlg::onHelp()
{
    if (CWinApp* app = AfxGetApp())
        app->HtmlHelp(kFontDialogHelpTopic);
}

}  // namespace kez
