/*
 * Hosts the WebBrowser control in a window, loads addresses or HTML text into it, and offers
 * helpers for printing and for scrolling elements. HtmlControl::create() first opens a blank page;
 * the browser's completion events then drive onDocumentComplete(), which takes one pending step at
 * a time: initial content, scroll restoring, or a loaded notice. Browser events arrive through the
 * event sink map, are unpacked from variants and passed to the on... methods. The browser's user
 * interface questions come through HtmlControlSite, which forwards them to the containing window
 * if that window implements DocHostUIEvents.
 */
#include "shell/urlpage/HtmlControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/browser/com/WebBrowser2.h"
#include "platform/com/Bstr.h"
#include "platform/com/OleHosting.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/KezResources.h"
#include "shell/features/GuiView.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"
#include "reusable/SystemQueries.h"

namespace kez {

namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

// A variant of another type gives empty text; nothing is converted. longOf() treats numbers the
// same way, with 0.
std::string textOf(const VARIANT* v)
{
    return v && v->vt == VT_BSTR ? platform::com::bstrToAnsi(v->bstrVal) : std::string();
}

LONG longOf(const VARIANT* v)
{
    return v && v->vt == VT_I4 ? v->lVal : 0;
}

// The bytes of a post-data variant; none unless it holds an array.
std::vector<BYTE> bytesOf(const VARIANT* v)
{
    std::vector<BYTE> bytes;
    if (!v || !(v->vt & VT_ARRAY) || !v->parray)
        return bytes;
    SAFEARRAY* array = v->parray;
    // The starting bounds describe an empty array. Elements must be one byte wide, because the
    // count of elements is used below as a count of bytes.
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)) ||
        upper < lower || SafeArrayGetElemsize(array) != 1)
        return bytes;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return bytes;
    const auto* first = static_cast<const BYTE*>(data);
    // Both bounds are inclusive: 0 to 9 is 10 bytes. The copy lets the array be released from
    // access before returning.
    bytes.assign(first, first + (upper - lower + 1));
    SafeArrayUnaccessData(array);
    return bytes;
}

// Asks the element for another interface. The result is empty for a null element or an unsupported
// interface, so callers test the pointer and not an HRESULT.
template <class Interface>
ComPtr<Interface> interfaceOf(IHTMLElement* element)
{
    ComPtr<Interface> result;
    if (element)
        element->QueryInterface(Interface::iid, result.outVoid());
    return result;
}

// Shared edges count as inside, so a rectangle lies inside itself.
bool inside(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

// ---- the site ----

HtmlControlSite::HtmlControlSite(COleControlContainer* container) : COleControlSite(container) {}

// Adds the browser's user interface callbacks to the interfaces of the standard site, which
// answers the rest.
HRESULT HtmlControlSite::QueryExtraInterface(REFIID riid, void** object)
{
    if (riid != IDocHostUIHandler::iid)
        return COleControlSite::QueryExtraInterface(riid, object);
    *object = static_cast<IDocHostUIHandler*>(&handler_);
    // The caller receives a counted reference. The handler has no count of its own, so this one is
    // taken on the site, which therefore outlives the browser's use of the handler.
    handler_.AddRef();
    return S_OK;
}

// Looked up at each callback through the container's window; null when there is no container or
// its window does not implement DocHostUIEvents.
DocHostUIEvents* HtmlControlSite::Handler::events() const
{
    return site->m_pCtrlCont ? dynamic_cast<DocHostUIEvents*>(site->m_pCtrlCont->m_pWnd) : nullptr;
}

HRESULT HtmlControlSite::Handler::QueryInterface(REFIID riid, void** object)
{
    // Delegates to the site so that handler and site are one COM object with one identity and one
    // reference count.
    return site->ExternalQueryInterface(riid, object);
}
ULONG HtmlControlSite::Handler::AddRef() { return site->ExternalAddRef(); }
ULONG HtmlControlSite::Handler::Release() { return site->ExternalRelease(); }

// Each callback goes to the containing window; without one the browser does as it would alone.
#define KEZ_FORWARD_(call, fallback) \
    if (DocHostUIEvents* hostEvents_ = events()) \
        return hostEvents_->call;               \
    return fallback;

// In this and the following callbacks the fallback S_FALSE tells the browser that the host did not
// handle the matter, while S_OK is used where there is simply nothing to do.
HRESULT HtmlControlSite::Handler::ShowContextMenu(DWORD id, POINT* point, IUnknown* target,
                                                  IDispatch* object)
{
    KEZ_FORWARD_(ShowContextMenu(id, point, target, object), S_FALSE)
}
HRESULT HtmlControlSite::Handler::GetHostInfo(DOCHOSTUIINFO* info)
{
    KEZ_FORWARD_(GetHostInfo(info), S_OK)
}
HRESULT HtmlControlSite::Handler::ShowUI(DWORD id, IUnknown* active, IOleCommandTarget* target,
                                         IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document)
{
    KEZ_FORWARD_(ShowUI(id, active, target, frame, document), S_FALSE)
}
HRESULT HtmlControlSite::Handler::HideUI() { KEZ_FORWARD_(HideUI(), S_OK) }
HRESULT HtmlControlSite::Handler::UpdateUI() { KEZ_FORWARD_(UpdateUI(), S_OK) }
HRESULT HtmlControlSite::Handler::EnableModeless(BOOL enable)
{
    KEZ_FORWARD_(EnableModeless(enable), S_OK)
}
HRESULT HtmlControlSite::Handler::OnDocWindowActivate(BOOL activate)
{
    KEZ_FORWARD_(OnDocWindowActivate(activate), S_OK)
}
HRESULT HtmlControlSite::Handler::OnFrameWindowActivate(BOOL activate)
{
    KEZ_FORWARD_(OnFrameWindowActivate(activate), S_OK)
}
HRESULT HtmlControlSite::Handler::ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window,
                                               BOOL frameWindow)
{
    KEZ_FORWARD_(ResizeBorder(border, window, frameWindow), S_OK)
}
HRESULT HtmlControlSite::Handler::TranslateAccelerator(const MSG* message, const GUID* group,
                                                       DWORD command)
{
    KEZ_FORWARD_(TranslateAccelerator(message, group, command), S_FALSE)
}
HRESULT HtmlControlSite::Handler::GetOptionKeyPath(LPOLESTR* key, DWORD reserved)
{
    KEZ_FORWARD_(GetOptionKeyPath(key, reserved), S_FALSE)
}
HRESULT HtmlControlSite::Handler::GetDropTarget(IDropTarget* dropTarget,
                                                IDropTarget** replacement)
{
    KEZ_FORWARD_(GetDropTarget(dropTarget, replacement), S_FALSE)
}
HRESULT HtmlControlSite::Handler::GetExternal(IDispatch** external)
{
    KEZ_FORWARD_(GetExternal(external), S_FALSE)
}
HRESULT HtmlControlSite::Handler::TranslateUrl(DWORD translate, OLECHAR* url, OLECHAR** translated)
{
    KEZ_FORWARD_(TranslateUrl(translate, url, translated), S_FALSE)
}
HRESULT HtmlControlSite::Handler::FilterDataObject(IDataObject* object, IDataObject** filtered)
{
    KEZ_FORWARD_(FilterDataObject(object, filtered), S_FALSE)
}

#undef KEZ_FORWARD_

// ---- the window ----

BEGIN_MESSAGE_MAP(HtmlControl, GuiControl)
    ON_WM_SIZE()
    ON_COMMAND(ID_HTML_STOP, OnStop)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(HtmlControl, GuiControl)
    ON_EVENT(HtmlControl, kBrowserId, DISPID_DOCUMENTCOMPLETE, DocumentComplete)
    ON_EVENT(HtmlControl, kBrowserId, DISPID_BEFORENAVIGATE2, BeforeNavigate2)
    ON_EVENT(HtmlControl, kBrowserId, DISPID_NAVIGATECOMPLETE2, NavigateComplete2)
    ON_EVENT(HtmlControl, kBrowserId, DISPID_NAVIGATEERROR, NavigateError)
    ON_EVENT(HtmlControl, kBrowserId, DISPID_DOWNLOADBEGIN, DownloadBegin)
    ON_EVENT(HtmlControl, kBrowserId, DISPID_DOWNLOADCOMPLETE, DownloadComplete)
    ON_EVENT(HtmlControl, kBrowserId, DISPID_PROGRESSCHANGE, ProgressChange)
    ON_EVENT(HtmlControl, kBrowserId, DISPID_COMMANDSTATECHANGE, CommandStateChange)
END_EVENTSINK_MAP()

HtmlControl::HtmlControl(const RECT& rect, int controlId, const char* initialUrl)
    : GuiControl(rect, controlId), initialUrl_(initialUrl ? initialUrl : "")
{
    // Keeps the window from painting over the browser child that covers it.
    style_ |= WS_CLIPCHILDREN;
}

// The control and its window go before the window that holds them.
HtmlControl::~HtmlControl()
{
    // The interface is released before the control behind it is destroyed with its window.
    browser_.reset();
    if (host_.GetSafeHwnd())
        host_.DestroyWindow();
}

// Builds the window, then the browser control in it, then fetches the browser interface. A failure
// undoes the steps already made in reverse order, so false leaves no window behind.
bool HtmlControl::create(CWnd* parent, POINT scrollOrigin)
{
    CWaitCursor wait;
    if (!GuiControl::create(parent, scrollOrigin))
        return false;
    // Control hosting has to be switched on in the framework before CreateControl can work.
    AfxEnableControlContainer();
    const int width = rect_.right - rect_.left, height = rect_.bottom - rect_.top;
    MoveWindow(rect_.left - scrollOrigin.x, rect_.top - scrollOrigin.y, width, height, TRUE);
    if (!host_.CreateControl(CLSID_WebBrowser, "", WS_CHILD | WS_VISIBLE,
                             RECT{0, 0, width, height}, this, kBrowserId)) {
        DestroyWindow();
        return false;
    }
    IUnknown* control = host_.GetControlUnknown();
    if (!control || FAILED(control->QueryInterface(IWebBrowser2::iid, browser_.outVoid())) ||
        !browser_) {
        browser_.reset();
        host_.DestroyWindow();
        DestroyWindow();
        return false;
    }
    // Set before navigating so that the blank page's completion is recognised as the first step.
    // Loading HTML needs an existing document, which the blank page provides.
    initialLoadPending_ = true;
    navigate(defaultUrl());
    host_.SetFocus();
    return true;
}

// Makes the window exactly this size at the origin. Sizes outside 1 to kMaxSide, or a call before
// the window exists, change nothing.
void HtmlControl::fitToView(int width, int height)
{
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || !m_hWnd)
        return;
    rect_ = RECT{0, 0, width, height};
    // A scrolling parent must learn the new content size as well, or its scroll range would still
    // belong to the old one.
    if (auto* view = dynamic_cast<CScrollView*>(GetParent())) {
        if (auto* pane = dynamic_cast<GuiView*>(view))
            pane->setContentRect(rect_);
        view->SetScrollSizes(MM_TEXT, SIZE{width, height});
    }
    MoveWindow(0, 0, width, height, TRUE);
}

// Supplies the site type that answers for IDocHostUIHandler; with the standard site the user
// interface callbacks would not reach this window.
BOOL HtmlControl::CreateControlSite(COleControlContainer* container, COleControlSite** site,
                                    UINT, REFCLSID)
{
    *site = new HtmlControlSite(container);
    return TRUE;
}

BOOL HtmlControl::OnAmbientProperty(COleControlSite* site, std::int32_t dispid, VARIANT* value)
{
    if (dispid != DISPID_AMBIENT_USERAGENT || !sendUserAgent_)
        return GuiControl::OnAmbientProperty(site, dispid, value);
    // Detaching hands the string to the caller's variant, which then has to free it.
    Variant::fromAnsi(userAgent()).detach(value);
    return TRUE;
}

void HtmlControl::OnSize(UINT type, int cx, int cy)
{
    GuiControl::OnSize(type, cx, cy);
    // The browser child may not exist yet, as the window can be sized before CreateControl has
    // run. It fills the whole client area.
    if (CWnd* browser = GetDlgItem(kBrowserId))
        browser->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

// Sends the request with optional post data and headers. A length of 0 with post data given means
// null-terminated text, so data that contains zero bytes needs its length passed.
void HtmlControl::navigate(const std::string& url, LONG flags, const char* targetFrame,
                           const char* postData, size_t postDataLength, const char* headers)
{
    if (!browser_)
        return;
    Variant flagsValue(flags);
    Variant frame = Variant::fromAnsi(targetFrame ? targetFrame : "");
    Variant post;
    if (postData) {
        const size_t length = postDataLength ? postDataLength : std::strlen(postData);
        if (SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(length))) {
            // The array was just created and nobody else holds it, so its memory is filled
            // directly without locking.
            std::memcpy(array->pvData, postData, length);
            post.vt = VT_ARRAY | VT_UI1;
            post.parray = array;
        }
    }
    // The user agent has a line of its own after any headers given.
    std::string headerText = headers ? headers : "";
    if (sendUserAgent_) {
        // Header lines must end with a line break, or the user agent would run into the last one:
        // "A: 1" becomes "A: 1", a break, and then the user-agent line.
        if (!headerText.empty() && !headerText.ends_with("\r\n"))
            headerText += "\r\n";
        headerText += "user-agent:" + userAgent() + "\r\n";
    }
    Variant headerValue = Variant::fromAnsi(headerText);
    browser_->Navigate(Bstr::fromAnsi(url).get(), &flagsValue, &frame, &post, &headerValue);
}

void HtmlControl::loadHtml(const std::string& text)
{
    // The text is remembered and the notice made pending only if the document accepted it, so
    // html() keeps the last text loaded this way.
    if (canLoadHtml() && SUCCEEDED(SetDocumentHTML(text.c_str()))) {
        html_ = text;
        htmlLoadedPending_ = true;
    }
}

// Sets the current HTML anew and puts the scroll position back later. The position is read first,
// because replacing the document loses it.
void HtmlControl::reloadKeepingScroll()
{
    ComPtr<IHTMLDocument2> document;
    ComPtr<IHTMLElement> body;
    if (getDocument(document) && SUCCEEDED(document->get_body(body.out())) && body) {
        POINT at = elementScrollPosition(body.get());
        savedScrollX_ = at.x;
        savedScrollY_ = at.y;
    }
    SetDocumentHTML(html().c_str());
    // Scrolling has to wait for the completion event; before that the new content may not be laid
    // out far enough to scroll.
    restoreScrollPending_ = true;
}

void HtmlControl::scrollDocumentTo(POINT at)
{
    // While a reload is waiting, the new target replaces the saved position. Scrolling at once
    // would be undone when the saved position is restored.
    if (restoreScrollPending_) {
        savedScrollX_ = at.x;
        savedScrollY_ = at.y;
        return;
    }
    ComPtr<IHTMLDocument2> document;
    ComPtr<IHTMLElement> body;
    if (getDocument(document) && SUCCEEDED(document->get_body(body.out())) && body)
        setElementScrollPosition(body.get(), at.x, at.y);
}

bool HtmlControl::refreshCompletely()
{
    if (!browser_)
        return false;
    // This level asks the browser to fetch the page anew rather than take it from its cache.
    Variant level(REFRESH_COMPLETELY);
    return SUCCEEDED(browser_->Refresh2(&level));
}

void HtmlControl::stop()
{
    if (browser_)
        browser_->Stop();
}

// The output is cleared first, so after a false result it holds no document from an earlier call.
// The browser can also succeed and give no document, or one that is not HTML; both count as false.
bool HtmlControl::getDocument(ComPtr<IHTMLDocument2>& document) const
{
    document.reset();
    ComPtr<IDispatch> dispatch;
    if (!browser_ || FAILED(browser_->get_Document(dispatch.out())) || !dispatch)
        return false;
    return SUCCEEDED(dispatch->QueryInterface(IHTMLDocument2::iid, document.outVoid())) &&
           document;
}

// On success the caller owns one reference and must release it; on FALSE the output is left
// untouched.
BOOL HtmlControl::GetDHtmlDocument(IHTMLDocument2** document) const
{
    ComPtr<IHTMLDocument2> found;
    if (!getDocument(found))
        return FALSE;
    *document = found.detach();
    return TRUE;
}

std::string HtmlControl::defaultUrl()
{
    static const std::string blank = "about:blank";
    return blank;
}

std::string HtmlControl::html() { return html_; }
std::string HtmlControl::initialHtml() { return {}; }
std::string HtmlControl::locationUrl() { return locationUrl_; }

// Asks the document itself, unlike locationUrl(), which returns the address stored at the last
// navigation event. Empty when any step fails.
std::string HtmlControl::documentUrl()
{
    ComPtr<IHTMLDocument2> document;
    ComPtr<IHTMLLocation> location;
    BSTR href = nullptr;
    if (!getDocument(document) || FAILED(document->get_location(location.out())) || !location ||
        FAILED(location->get_href(&href)))
        return {};
    std::string url = platform::com::bstrToAnsi(href);
    // The string returned by get_href belongs to the caller, so it is freed once copied.
    SysFreeString(href);
    return url;
}

// Builds the text from the program, browser library and system versions, with a placeholder for a
// version that cannot be read.
std::string HtmlControl::userAgent()
{
    ProgramSession* session = programSession();
    std::string browser = "MSIE <unknown version>";
    WORD major = 0, minor = 0, build = 0, revision = 0;
    if (BRReusable::getFileVersion("ShDocVw.dll", major, minor, build, revision)) {
        char text[64];
        // Build and revision are padded to four digits: 7, 0, 45 and 3 give "MSIE 7.0.0045.0003".
        // Even four five-digit numbers fit into the buffer.
        std::snprintf(text, sizeof text, "MSIE %d.%d.%04d.%04d", major, minor, build, revision);
        browser = text;
    }
    std::string system = "Windows <unknown version>";
    DWORD osMajor = 0, osMinor = 0, platformId = 0;
    // Platform 2 is the NT family, so 2 with version 5.1 gives "Windows NT 5.1".
    if (BRReusable::getOsVersion(osMajor, osMinor, platformId))
        system = "Windows " + std::string(platformId == 2 ? "NT " : "") +
                 std::to_string(osMajor) + "." + std::to_string(osMinor);
    return "KIV/" + (session ? session->version() : std::string()) + ", (compatible; " + browser + "; " +
           system + ")";
}

// Takes one pending step per completed document, in a fixed order. For example, with an initial
// address the blank page's completion starts that navigation, and the next completion reports it
// through onUrlLoaded().
void HtmlControl::onDocumentComplete(const std::string&)
{
    if (initialLoadPending_) {
        initialLoadPending_ = false;
        if (!initialUrl_.empty()) {
            // Set before navigating, so that the completion of this address finds it.
            urlLoadedPending_ = true;
            navigate(initialUrl_);
        } else {
            loadHtml(initialHtml());
        }
    } else if (restoreScrollPending_) {
        // Cleared before scrolling, so scrollDocumentTo() acts on the document directly again from
        // here on.
        restoreScrollPending_ = false;
        ComPtr<IHTMLDocument2> document;
        ComPtr<IHTMLElement> body;
        if (getDocument(document) && SUCCEEDED(document->get_body(body.out())) && body)
            setElementScrollPosition(body.get(), savedScrollX_, savedScrollY_);
    } else if (htmlLoadedPending_) {
        htmlLoadedPending_ = false;
        onHtmlLoaded();
    } else if (urlLoadedPending_) {
        urlLoadedPending_ = false;
        onUrlLoaded();
    }
}

// Returning true cancels the navigation. Addresses starting with "br:" in either case are commands
// for the program: "BR:help" reaches onAppLink() as "help", and its answer decides. Other
// addresses go ahead.
bool HtmlControl::onBeforeNavigate(const std::string& url, LONG, const std::string&,
                                   const std::vector<BYTE>&, const std::string&)
{
    if (url.size() >= 3 && (url[0] == 'b' || url[0] == 'B') && (url[1] == 'r' || url[1] == 'R') &&
        url[2] == ':')
        return onAppLink(url.substr(3));
    return false;
}

void HtmlControl::setLocationUrl(const std::string& url) { locationUrl_ = url; }

void HtmlControl::onNavigateError(const std::string&, const std::string&, LONG, bool& cancel)
{
    // The browser goes on with its own error handling.
    cancel = false;
}

// Turns the browser's menu request into an ordinary WM_CONTEXTMENU for this window. S_OK keeps the
// browser from showing its own menu; S_FALSE lets it.
HRESULT HtmlControl::ShowContextMenu(DWORD, POINT* point, IUnknown*, IDispatch*)
{
    if (!contextMenuToWindow_)
        return S_FALSE;
    const LONG x = point ? point->x : 0, y = point ? point->y : 0;
    // Each coordinate keeps its low 16 bits, so a negative one survives for a receiver that reads
    // it as signed: -5 travels as 65531.
    SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd),
                MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    return S_OK;
}

HRESULT HtmlControl::GetHostInfo(DOCHOSTUIINFO* info)
{
    if (!info)
        return E_POINTER;
    info->cbSize = 20;
    info->dwFlags = noBorder_ ? DOCHOSTUIFLAG_NO3DOUTERBORDER : 0;
    info->dwDoubleClick = 0;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return S_OK;
}

// Escape stops loading and F5 reloads completely. S_OK tells the browser that the key is used up,
// so it does not act on it again; other messages are left to it.
HRESULT HtmlControl::TranslateAccelerator(const MSG* message, const GUID*, DWORD)
{
    if (!message || message->message != WM_KEYDOWN)
        return S_FALSE;
    if (message->wParam == VK_ESCAPE) {
        stop();
        return S_OK;
    }
    if (message->wParam == VK_F5) {
        refreshCompletely();
        return S_OK;
    }
    return S_FALSE;
}

// Only the top document drives the pending steps: a frame's completion would take a step early.
bool HtmlControl::isTopFrame(IDispatch* frame) const
{
    if (!frame || !browser_)
        return true;
    // COM promises one fixed pointer per object for IUnknown alone; pointers to other interfaces
    // of the same object may differ, so they cannot be compared.
    ComPtr<IUnknown> a, b;
    frame->QueryInterface(IID_IUnknown, a.outVoid());
    browser_->QueryInterface(IID_IUnknown, b.outVoid());
    return a.get() == b.get();
}

void HtmlControl::DocumentComplete(IDispatch* frame, VARIANT* url)
{
    // The completion of an inner frame is dropped here.
    if (isTopFrame(frame))
        onDocumentComplete(textOf(url));
}

void HtmlControl::BeforeNavigate2(IDispatch* frame, VARIANT* url, VARIANT* flags,
                                  VARIANT* targetFrame, VARIANT* postData, VARIANT* headers,
                                  VARIANT_BOOL* cancel)
{
    // Stored before the handler runs, so that code called from it can tell whether the event
    // belongs to the top document.
    topFrameEvent_ = isTopFrame(frame);
    bool stopIt = onBeforeNavigate(textOf(url), longOf(flags), textOf(targetFrame),
                                   bytesOf(postData), textOf(headers));
    if (cancel)
        *cancel = stopIt ? VARIANT_TRUE : VARIANT_FALSE;
}

void HtmlControl::NavigateComplete2(IDispatch* frame, VARIANT* url)
{
    topFrameEvent_ = isTopFrame(frame);
    setLocationUrl(textOf(url));
}

void HtmlControl::NavigateError(IDispatch*, VARIANT* url, VARIANT* targetFrame,
                                VARIANT* statusCode, VARIANT_BOOL* cancel)
{
    // The browser's current answer is the starting value; the handler may change it, and the
    // result is written back if there is a place for it.
    bool stopIt = cancel && *cancel != VARIANT_FALSE;
    onNavigateError(textOf(url), textOf(targetFrame), longOf(statusCode), stopIt);
    if (cancel)
        *cancel = stopIt ? VARIANT_TRUE : VARIANT_FALSE;
}

void HtmlControl::CommandStateChange(LONG command, VARIANT_BOOL enabled)
{
    // Changes of other commands, such as forward, are ignored.
    if (command == CSC_NAVIGATEBACK)
        onBackStateChange(enabled != VARIANT_FALSE);
}

// Prints without a dialog, passing header and footer as a two-element array: index 0 is the
// header, index 1 the footer. Returns the target's result, or an error if there is no target or no
// array.
HRESULT printThroughCommandTarget(IOleCommandTarget* target, Variant header, Variant footer)
{
    if (!target)
        return E_FAIL;
    SAFEARRAY* texts = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    if (!texts)
        return E_OUTOFMEMORY;
    LONG first = 0, second = 1;
    // Putting an element stores a copy, so destroying the array later frees the copies and leaves
    // the two parameters to free their own strings.
    SafeArrayPutElement(texts, &first, &header);
    SafeArrayPutElement(texts, &second, &footer);
    VARIANT argument;
    VariantInit(&argument);
    // The argument refers to the array by address and does not own it, so it is not cleared; the
    // array is destroyed once, after Exec.
    argument.vt = VT_ARRAY | VT_BYREF;
    argument.pparray = &texts;
    HRESULT result =
        target->Exec(nullptr, OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, &argument, nullptr);
    SafeArrayDestroy(texts);
    return result;
}

// Doubles each ampersand so that it prints as a character instead of starting a header code: "A&B"
// becomes "A&&B".
std::string headerCodesOf(std::string text)
{
    // Continues two places on, past the inserted ampersand and the original one; moving on by one
    // would find the original again and never end.
    for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 2))
        text.insert(at, 1, '&');
    return text;
}

// The footer has the program name and version on the left and, after "&b", the page number and
// page count. The header is passed on as it is, so plain text has to go through headerCodesOf()
// first.
HRESULT printWithProgramFooter(IOleCommandTarget* target, const std::string& header)
{
    ProgramSession* session = programSession();
    const std::string footer = fw::loadResourceString(IDS_PROGRAM_NAME) +
                               (session ? session->version() : std::string()) + "&bPage &p of &P";
    return printThroughCommandTarget(target, Variant::fromUtf8(header), Variant::fromAnsi(footer));
}

// ---- element scroll geometry ----

SIZE elementScrollSize(IHTMLElement* element)
{
    auto e = interfaceOf<IHTMLElement2>(element);
    LONG w = 0, h = 0;
    if (!e || FAILED(e->get_scrollWidth(&w)) || FAILED(e->get_scrollHeight(&h)))
        return SIZE{0, 0};
    return SIZE{w, h};
}

// The part of the element's content now visible, in content coordinates: scrolled down by 100 with
// a client height of 200 it runs from top 100 to bottom 300. All zeros if any value cannot be
// read.
RECT elementClientRect(IHTMLElement* element)
{
    auto e = interfaceOf<IHTMLElement2>(element);
    LONG left = 0, top = 0, w = 0, h = 0;
    if (!e || FAILED(e->get_scrollLeft(&left)) || FAILED(e->get_scrollTop(&top)) ||
        FAILED(e->get_clientWidth(&w)) || FAILED(e->get_clientHeight(&h)))
        return RECT{};
    return RECT{left, top, left + w, top + h};
}

// Adds up the offsets along the chain of offset parents. A 50 by 20 element at (10, 5) in a table
// at (100, 200), in a body at (0, 0), gives left 110, top 205, right 160, bottom 225. A failure on
// the way gives an empty rectangle, not a partial sum.
RECT elementOffsetRect(IHTMLElement* element)
{
    if (!element)
        return RECT{};
    LONG w = 0, h = 0;
    if (FAILED(element->get_offsetWidth(&w)) || FAILED(element->get_offsetHeight(&h)))
        return RECT{};
    RECT r{0, 0, w, h};
    ComPtr<IHTMLElement> current(element);
    // A document's offset parents end at its body; the bound keeps a damaged chain finite.
    for (int step = 0; current && step < 10000; ++step) {
        LONG x = 0, y = 0;
        if (FAILED(current->get_offsetLeft(&x)) || FAILED(current->get_offsetTop(&y)))
            return RECT{};
        OffsetRect(&r, x, y);
        ComPtr<IHTMLElement> parent;
        if (FAILED(current->get_offsetParent(parent.out())))
            return RECT{};
        current = parent;
    }
    return r;
}

POINT elementScrollPosition(IHTMLElement* element)
{
    auto e = interfaceOf<IHTMLElement2>(element);
    LONG x = 0, y = 0;
    if (!e || FAILED(e->get_scrollLeft(&x)) || FAILED(e->get_scrollTop(&y)))
        return POINT{0, 0};
    return POINT{x, y};
}

// Writes just the axis that differs from the current position, so a call with the present position
// causes no scrolling.
void setElementScrollPosition(IHTMLElement* element, LONG x, LONG y)
{
    auto e = interfaceOf<IHTMLElement2>(element);
    if (!e)
        return;
    RECT client = elementClientRect(element);
    if (y != client.top)
        e->put_scrollTop(y);
    if (x != client.left)
        e->put_scrollLeft(x);
}

// The smallest scroll that brings e into the visible part v; both must be in the same coordinates.
// If e does not fit, its top and left edges win.
POINT scrollPositionToShow(const RECT& v, const RECT& e)
{
    if (inside(v, e))
        return POINT{v.left, v.top};
    LONG y = v.top;
    // For v from 100 to 300 and e from 350 to 380 this gives 180, just enough for the lower edge.
    // For e from 350 to 700 the sum would be 500 and hide its start, so the limit gives 350.
    if (v.bottom < e.bottom)
        y = std::min(v.top + (e.bottom - v.bottom), e.top);
    if (e.top < v.top)
        y = e.top;
    LONG x = v.left;
    // The same rule across: the right edge is brought in, but never by pushing the left edge out
    // of view.
    if (v.right < e.right)
        x = std::min(v.left + (e.right - v.right), e.left);
    if (e.left < v.left)
        x = e.left;
    return POINT{x, y};
}

POINT scrollPositionToShow(IHTMLElement* container, IHTMLElement* element)
{
    // The element's rectangle is measured from the end of its offset parent chain, so the
    // container must be one whose scroll coordinates start there, such as the body.
    return scrollPositionToShow(elementClientRect(container), elementOffsetRect(element));
}

}  // namespace kez
