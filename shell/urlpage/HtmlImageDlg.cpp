/*
 * Answers the control's navigation question: true after handing the address to the opener, so the
 * popup keeps its page, and false when there is none.
 */
#include "shell/urlpage/HtmlImageDlg.h"

namespace kez {

HtmlImageDlg::HtmlImageDlg(const std::string& url, CWnd* parent, IHtmlURLDlgOwner* owner,
                           IRemoteNavigatable* opener, std::string name)
    : HtmlURLDlg(url, parent, owner, std::move(name)), opener_(opener)
{
}

void HtmlImageDlg::restorePlacement() { applyPlacement(1); }

bool HtmlImageDlg::beforeNavigate(const std::string& url)
{
    if (!opener_)
        return false;
    opener_->navigateTo(url);
    return true;
}

}  // namespace kez
