/*
 * Prints HTML through the browser's print command, either a document already shown or one loaded
 * into an unseen window. printDocument() creates that window and pumps messages until
 * onHtmlLoaded() has set printed_, so the printing itself happens in the control's callbacks.
 * printHtmlArticleTree() does this for a node with the articles below it and turns an outcome
 * other than Printed into a PrinterException.
 */
#include "html/article/HtmlPrintWnd.h"

#include <thread>

#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Messages.h"
#include "reusable/windows/WaitDialog.h"

namespace kez {

namespace {

using platform::com::ComPtr;
using platform::com::Variant;

constexpr int kTimeoutError = 1460;
constexpr int kCancelledError = 1223;
// Rounds of messages after printing, so that the print job is handed on before the window goes.
constexpr int kRoundsAfterPrinting = 10000;

}  // namespace

// "Doors & Locks" followed by a line break and more text gives "Doors && Locks"; a title without a
// line break is taken whole.
std::string printHeaderTitle(const std::string& title)
{
    std::string header;
    for (char c : title.substr(0, title.find_first_of("\r\n")))
        header += c == '&' ? std::string("&&") : std::string(1, c);
    return header;
}

HRESULT printWithHeaderFooter(IHTMLDocument2* document, const std::string& title)
{
    auto target = ComPtr<IHTMLDocument2>(document).as<IOleCommandTarget>();
    return printThroughCommandTarget(target.get(), Variant::fromAnsi(printHeaderTitle(title)),
                                     Variant::fromAnsi("&b&bPage &p of &P"));
}

HtmlPrintWnd::HtmlPrintWnd() : HtmlControl(RECT{0, 0, 0, 0}, kNoControlId, nullptr)
{
    // A popup without WS_VISIBLE, of no size, so that nothing appears on the screen.
    style_ = WS_POPUP;
}

HtmlPrintWnd::~HtmlPrintWnd()
{
    // The sink unadvises while the browser window it listens to still exists.
    sink_.reset();
    if (m_hWnd)
        DestroyWindow();
}

HtmlPrintWnd::Result HtmlPrintWnd::printDocument(const std::string& title,
                                                 const std::string& document,
                                                 const ArticleImageMap& imageMap,
                                                 std::chrono::milliseconds timeLimit)
{
    // The callbacks read these fields, so they are set before create() can lead to the first of
    // them.
    imageMap_ = imageMap;
    title_ = title;
    document_ = document;
    loaded_ = printed_ = false;
    figuresLeftOut_.clear();
    if (!create(AfxGetMainWnd(), POINT{0, 0}))
        return {};
    // The steady clock keeps the limit right when the system time is changed. The limit is checked
    // between rounds of messages, so it does not break off a callback that is running.
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    while (!printed_) {
        if (std::chrono::steady_clock::now() >= deadline) {
            stop();
            return {Outcome::TimedOut, figuresLeftOut_};
        }
        // The program is ending, but a document that was printed in this last round still counts
        // as Printed.
        if (!BRReusable::MFCHelpers::pumpWaitMessages())
            return {printed_ && SUCCEEDED(printResult_) ? Outcome::Printed : Outcome::Quit,
                    figuresLeftOut_};
        if (!printed_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int round = 0; round < kRoundsAfterPrinting && !platform::isIdle(); ++round)
        if (!BRReusable::MFCHelpers::pumpWaitMessages())
            break;
    return {SUCCEEDED(printResult_) ? Outcome::Printed : Outcome::Failed, figuresLeftOut_};
}

std::string HtmlPrintWnd::initialHtml()
{
    // Tells onHtmlLoaded() that the document is already on its way, so that the next load it hears
    // of is printed.
    loaded_ = true;
    return document_;
}

void HtmlPrintWnd::onDocumentComplete(const std::string& url)
{
    sink_.reset();
    ComPtr<IHTMLDocument2> document;
    ComPtr<IHTMLWindow2> window;
    if (getDocument(document) && SUCCEEDED(document->get_parentWindow(window.out())) && window) {
        sink_ = std::make_unique<HtmlWindowEventsSink>(&imageMap_, document.get());
        if (!sink_->advise(window.get()))
            sink_.reset();
    }
    HtmlControl::onDocumentComplete(url);
}

void HtmlPrintWnd::onHtmlLoaded()
{
    // Reached when initialHtml() was not asked for the document: this load is some other page, so
    // the document is loaded now and printed on the next call.
    if (!loaded_) {
        loadHtml(document_);
        loaded_ = true;
        return;
    }
    ComPtr<IHTMLDocument2> document;
    if (webBrowser() && getDocument(document)) {
        if (sink_)
            sink_->setTextOnly(false);
        printResult_ = kez::printWithHeaderFooter(document.get(), title_);
        // Read after the print command, because the sink empties and refills its list in
        // OnBeforePrint().
        if (sink_)
            figuresLeftOut_ = sink_->figuresLeftOut();
    }
    // Set even when there was no document to print, or printDocument() would wait for its whole
    // time limit.
    printed_ = true;
}

void printHtmlArticleTree(const DbNode& node, const std::string& title)
{
    CWaitCursor wait;
    ArticleImageMap imageMap;
    const std::string document = articleTreeHtml(node, imageMap);
    HtmlPrintWnd window;
    HtmlPrintWnd::Result result = window.printDocument(title, document, imageMap);
    switch (result.outcome) {
    case HtmlPrintWnd::Outcome::Printed:
        reportFiguresLeftOut(result.figuresLeftOut);
        return;
    case HtmlPrintWnd::Outcome::TimedOut:
        throw PrinterException(MessageCode::PrinterFailed, kTimeoutError);
    case HtmlPrintWnd::Outcome::Quit:
        throw PrinterException(MessageCode::PrinterFailed, kCancelledError);
    // Failed and NoWindow both end here, without an error code.
    default: throw PrinterException(MessageCode::PrinterFailed, 0);
    }
}

}  // namespace kez
