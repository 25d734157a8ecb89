/*
 * Sorts navigations and completions by startNavigated_: while it is false they stay inside the
 * control, and once onUrlLoaded has raised it they go to the container. showStartUrl lowers it
 * again for a further start address. Download and progress events do not look at the flag and are
 * passed on whenever there is a container.
 */
#include "shell/urlpage/HtmlURLCtrl.h"

#include "platform/com/Bstr.h"

namespace kez {

HtmlURLCtrl::HtmlURLCtrl(const RECT& rect, int controlId, const std::string& startUrl,
                         IHtmlURLCtrlContainer* container)
    : HtmlControl(rect, controlId, startUrl.c_str()), container_(container)
{
    setContextMenuToWindow(true);
    setSendUserAgent(true);
}

void HtmlURLCtrl::showStartUrl(const std::string& url)
{
    // Both are set before navigate, so the navigation's own events already find the flag down and
    // its completion reports onUrlLoaded, which raises it again.
    startNavigated_ = false;
    expectUrlLoaded();
    navigate(url);
}

bool HtmlURLCtrl::print()
{
    platform::com::ComPtr<IHTMLDocument2> document;
    platform::com::ComPtr<IOleCommandTarget> target;
    if (!getDocument(document) ||
        FAILED(document->QueryInterface(IOleCommandTarget::iid, target.outVoid())) || !target)
        return false;
    BSTR title = nullptr;
    std::string text;
    // The title may hold the browser's header codes: "A & B" is passed on as "A && B" to print
    // unchanged.
    if (SUCCEEDED(document->get_title(&title)) && title)
        text = platform::com::bstrToUtf8(title);
    // SysFreeString accepts null, so a failed or missing title needs no branch of its own.
    SysFreeString(title);
    // A page without a title prints an empty column as its header.
    return SUCCEEDED(printWithProgramFooter(target.get(), text.empty() ? "&b" : headerCodesOf(text)));
}

void HtmlURLCtrl::onDocumentComplete(const std::string& url)
{
    HtmlControl::onDocumentComplete(url);
    if (startNavigated_ && container_)
        container_->documentComplete();
}

bool HtmlURLCtrl::onBeforeNavigate(const std::string& url, LONG, const std::string&,
                                   const std::vector<BYTE>&, const std::string&)
{
    // The blank page and the start address load here; program links are not answered.
    return startNavigated_ && container_ && container_->beforeNavigate(url);
}

void HtmlURLCtrl::onDownloadBegin()
{
    if (container_)
        container_->downloadBegin();
}

void HtmlURLCtrl::onDownloadComplete()
{
    if (container_)
        container_->downloadComplete();
}

void HtmlURLCtrl::onProgressChange(LONG progress, LONG progressMax)
{
    if (container_)
        container_->progressChange(progress, progressMax);
}

}  // namespace kez
