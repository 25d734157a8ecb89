/*
 * Runs the browser window of a feature page and keeps the item boxes and quantity fields of online
 * pages in step with the current estimate. A navigation first meets onBeforeNavigate, which holds
 * it back while a typed quantity is wrong, answers program links and hands other outside addresses
 * to the system. After a document or download completes, syncItems attaches new event sinks to the
 * inputs and sets them from the estimate; clicks and typing then carry changes the other way.
 * sinkCalls_ keeps the sinks from being replaced during such an event, while lastQuantityField_
 * and quantityValid_ remember a quantity still to be checked.
 */
#include "shell/urlpage/HtmlURLWnd.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <unordered_map>

#include <boost/regex.hpp>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateQuantity.h"
#include "estimates/XmlPnlNodeInfo.h"
#include "platform/browser/Url.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Shell.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Text.h"
#include "resources/kez/KezResources.h"
#include "resources/kez/PartsLaborResources.h"
#include "resources/kez/UrlPageResources.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/AppServices.h"
#include "shell/services/OpenData.h"
#include "shell/services/ShellCommands.h"
#include "shell/urlpage/OnlineSettings.h"
#include "shell/urlpage/URLFeature.h"

namespace kez {

namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;
using Element = ComPtr<IHTMLElement>;

// Half a second after a download the items are ticked again.
constexpr UINT_PTR kResyncTimer = 1;
constexpr UINT kResyncDelay = 500;
// Elements taken from a collection's enumerator at a time.
constexpr ULONG kFetch = 64;

// A null window gives an empty rectangle, which create then widens to its smallest size.
RECT clientRectOf(HWND hwnd)
{
    RECT r{};
    if (hwnd)
        ::GetClientRect(hwnd, &r);
    return r;
}

// The progress maximum last set, shared by all URL windows.
long g_lastProgressMaximum = 0;

// The item id of a key: decimal digits only, fitting 32 bits.
std::optional<std::int32_t> itemId(const std::string& key)
{
    // from_chars would accept a minus sign, so the digits are tested first. "1204" gives 1204,
    // while "-5", "12a" and the empty key give nothing.
    if (key.empty() || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int32_t id = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
    // A number too large for 32 bits, such as "2147483648", passes the digit test and is refused
    // here.
    if (error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return id;
}

// An element that is null, has no id or fails the call gives an empty string, so callers need only
// one test.
std::string idOf(IHTMLElement* element)
{
    Bstr id;
    if (!element || FAILED(element->get_id(id.out())))
        return {};
    return id.utf8();
}

// The item key of a field: its id without the first letter, when the id starts with `letter`
// (any case) and the rest is an item id.
std::optional<std::string> keyOf(IHTMLElement* element, char letter)
{
    const std::string id = idOf(element);
    // `letter` must be lower case, because only the id's first letter is lowered. With 'c',
    // "C1204" gives "1204", while "count" fails because "ount" is no item id. The empty test comes
    // first since [0] needs a character.
    if (id.empty() || platform::toLower(id.substr(0, 1))[0] != letter || !itemId(id.substr(1)))
        return std::nullopt;
    return id.substr(1);
}

// The quantity of the item's line in the current estimate, when it has one.
std::optional<std::string> lineQuantity(const std::string& key)
{
    // No estimate, a bad key and an item without a line all give nullopt; removeItem reads that as
    // the line being gone.
    Estimate* estimate = currentEstimate().estimate(false);
    auto id = itemId(key);
    EstimateNode* line = estimate && id ? estimate->findNodeBySource(*id) : nullptr;
    return line ? std::optional(line->quantityText()) : std::nullopt;
}

ComPtr<IHTMLInputElement> inputOf(IHTMLElement* element)
{
    ComPtr<IHTMLInputElement> input;
    if (element)
        element->QueryInterface(IHTMLInputElement::iid, input.outVoid());
    return input;
}

// Asks for the text input interface instead of reading a type attribute, so an element that does
// not offer it is simply not a quantity field.
bool isTextInput(IHTMLElement* element)
{
    ComPtr<IHTMLInputTextElement> text;
    return element && SUCCEEDED(element->QueryInterface(IHTMLInputTextElement::iid, text.outVoid())) && text;
}

bool isChecked(IHTMLElement* element)
{
    VARIANT_BOOL checked = VARIANT_FALSE;
    auto input = inputOf(element);
    return input && SUCCEEDED(input->get_checked(&checked)) && checked != VARIANT_FALSE;
}

void setChecked(IHTMLElement* element, bool checked)
{
    if (auto input = inputOf(element))
        input->put_checked(checked ? VARIANT_TRUE : VARIANT_FALSE);
}

std::string valueOf(IHTMLElement* element)
{
    Bstr value;
    auto input = inputOf(element);
    if (!input || FAILED(input->get_value(value.out())))
        return {};
    return value.utf8();
}

void setValue(IHTMLElement* element, const std::string& text)
{
    if (auto input = inputOf(element))
        input->put_value(Bstr::fromUtf8(text));
}

ComPtr<IHTMLStyle> styleOf(IHTMLElement* element)
{
    ComPtr<IHTMLStyle> style;
    if (element)
        element->get_style(style.out());
    return style;
}

// Whether the window showed an item's quantity group (its own style says so).
bool isShown(IHTMLElement* group)
{
    // Reads the element's own style, the one setVisibility writes, so a group hidden or shown by a
    // style sheet alone does not count as shown.
    Bstr visibility;
    auto style = styleOf(group);
    return style && SUCCEEDED(style->get_visibility(visibility.out())) &&
           platform::toLower(visibility.utf8()) == "visible";
}

void setVisibility(IHTMLElement* element, const char* visibility)
{
    if (auto style = styleOf(element))
        style->put_visibility(Bstr::fromUtf8(visibility));
}

// Each element of a collection, through its enumerator; a failure ends the walk.
template <class Visit>
void forEachElement(IHTMLElementCollection* collection, const Visit& visit)
{
    ComPtr<IUnknown> unknown;
    if (!collection || FAILED(collection->get__newEnum(unknown.out())) || !unknown)
        return;
    auto items = unknown.as<IEnumVARIANT>();
    if (!items)
        return;
    for (;;) {
        VARIANT batch[kFetch];
        ULONG fetched = 0;
        // The last, partly filled batch returns S_FALSE, which is a success code, so its elements
        // are still visited. 150 elements come as 64, 64 and 22; exactly 128 need a third call
        // that fetches none.
        if (FAILED(items->Next(kFetch, batch, &fetched)))
            return;
        for (ULONG i = 0; i < fetched; ++i) {
            Element element;
            if (batch[i].vt == VT_DISPATCH && batch[i].pdispVal)
                batch[i].pdispVal->QueryInterface(IHTMLElement::iid, element.outVoid());
            // The enumerator hands over a reference with each variant, which must be released
            // here. The element holds its own reference from QueryInterface, so it outlives the
            // variant.
            VariantClear(&batch[i]);
            if (element)
                visit(element);
        }
        if (fetched < kFetch)
            return;
    }
}

ComPtr<IHTMLElementCollection> allOf(IHTMLDocument2* document)
{
    ComPtr<IHTMLElementCollection> all;
    if (document)
        document->get_all(all.out());
    return all;
}

// The document's input elements.
std::vector<Element> inputsOf(IHTMLDocument2* document)
{
    std::vector<Element> inputs;
    ComPtr<IDispatch> tagged;
    auto all = allOf(document);
    if (!all || FAILED(all->tags(Variant::fromAnsi("input"), tagged.out())) || !tagged)
        return inputs;
    forEachElement(tagged.as<IHTMLElementCollection>().get(),
                   [&](const Element& input) { inputs.push_back(input); });
    return inputs;
}

// Gives null when the document is null, lacks IHTMLDocument3 or has no such id. The helpers that
// take an element accept null, so callers can pass the result straight on.
Element elementById(IHTMLDocument2* document, const std::string& id)
{
    Element element;
    ComPtr<IHTMLDocument3> byId;
    if (document && SUCCEEDED(document->QueryInterface(IHTMLDocument3::iid, byId.outVoid())) && byId)
        byId->getElementById(Bstr::fromUtf8(id), element.out());
    return element;
}

// The elements of a document by id, the first of each id as getElementById finds it: one walk
// of the document for the look-ups of every item.
class ElementsById {
public:
    // The map is a snapshot: elements added to the page later are not in it, so it is built for
    // one pass and not kept. try_emplace leaves an existing entry alone, which is what makes the
    // first element of a repeated id win.
    explicit ElementsById(IHTMLDocument2* document)
    {
        forEachElement(allOf(document).get(), [this](const Element& element) {
            if (std::string id = idOf(element.get()); !id.empty())
                elements_.try_emplace(std::move(id), element);
        });
    }
    Element operator()(const std::string& id) const
    {
        auto found = elements_.find(id);
        return found == elements_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string, Element> elements_;
};

// The look-ups of a single item: the document's own search.
auto byIdIn(IHTMLDocument2* document)
{
    // The returned function holds the bare document pointer, so the caller must keep its own
    // reference to the document for as long as it uses the function.
    return [document](const std::string& id) { return elementById(document, id); };
}

void focusAndSelect(IHTMLElement* field)
{
    ComPtr<IHTMLElement2> focusable;
    if (field && SUCCEEDED(field->QueryInterface(IHTMLElement2::iid, focusable.outVoid())) && focusable)
        focusable->focus();
    if (auto input = inputOf(field))
        input->select();
}

// Counts a call from a field's sink while it runs: the sinks are not made anew meanwhile (a
// message box of the call lets timers and loads through).
class SinkCall {
public:
    // Construction and destruction are paired, so the count drops again on every early return of
    // an event handler. It is a depth and not a flag because one event can raise another, as when
    // a handler moves the focus.
    explicit SinkCall(int& depth) : depth_(depth) { ++depth_; }
    ~SinkCall() { --depth_; }
    SinkCall(const SinkCall&) = delete;
    SinkCall& operator=(const SinkCall&) = delete;

private:
    int& depth_;
};

// The prefix is matched in any case, so "BR:popup=a.htm" is a program link and its remaining text
// starts after three characters.
bool isProgramLink(const std::string& url) { return platform::toLower(url.substr(0, 3)) == "br:"; }

}  // namespace

BEGIN_MESSAGE_MAP(HtmlURLWnd, HtmlControl)
    ON_COMMAND_EX(kBackCommand, OnBack)
    ON_COMMAND_EX(kUpCommand, OnBack)
    ON_COMMAND_EX(kBrowserRefreshCommand, OnRefresh)
    ON_COMMAND_EX(kBrowserStopCommand, OnStop)
    ON_COMMAND_EX(kShowFeaturePageCommand, OnVehicleChanged)
    ON_COMMAND_EX(kSameVehicleCommand, OnSameVehicle)
    ON_WM_CONTEXTMENU()
    ON_WM_TIMER()
    ON_MESSAGE(WM_URL_POPUP_CLOSED, OnPopupClosed)
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

HtmlURLWnd::HtmlURLWnd(std::string startUrl, const RECT& rect, IHtmlURLWndOwner* owner,
                       bool linksInside)
    : HtmlControl(rect, kNoControlId, startUrl.c_str()),
      owner_(owner),
      linksInside_(linksInside),
      startUrl_(std::move(startUrl))
{
    setContextMenuToWindow(true);
    setSendUserAgent(true);
    setNoBorder(true);
}

HtmlURLWnd::~HtmlURLWnd()
{
    // The sinks were made with a pointer to this window, so they go first, before the other
    // members are taken apart.
    clearInputSinks();
    // The wait cursor exists from a download's begin to its completion, so it tells whether the
    // frame's progress display is still open and has to be ended here.
    if (waitCursor_)
        endProgress();
    popup_.reset();
    waitCursor_.reset();
}

bool HtmlURLWnd::create(CWnd* parent, POINT scrollOrigin)
{
    RECT client = clientRectOf(parent ? parent->m_hWnd : nullptr);
    // Both sides are kept between 1 and kMaxSide, so a parent without a size yet still gives a
    // valid rectangle. A client area of 800 by 0 at origin (10, 20) gives (10, 20, 810, 21).
    rect_ = RECT{scrollOrigin.x, scrollOrigin.y,
                 scrollOrigin.x + std::clamp<LONG>(client.right, 1, kMaxSide),
                 scrollOrigin.y + std::clamp<LONG>(client.bottom, 1, kMaxSide)};
    if (!HtmlControl::create(parent, scrollOrigin))
        return false;
    fitToView(rect_.right - rect_.left, rect_.bottom - rect_.top);
    return true;
}

void HtmlURLWnd::parentResized(int width, int height) { fitToView(width, height); }

BOOL HtmlURLWnd::OnBack(UINT)
{
    // FALSE lets the command go on to the next handler, which is how Back leaves this page once
    // its own history is used up.
    if (!owner_ || owner_->isAtHistoryStart())
        return FALSE;
    // Before the first address arrived the history is empty: nothing to go back to here.
    std::string previous = owner_->back();
    if (previous.empty())
        return FALSE;
    navigate(previous);
    return TRUE;
}

BOOL HtmlURLWnd::OnRefresh(UINT) { return refreshCompletely(); }

BOOL HtmlURLWnd::OnStop(UINT)
{
    if (!webBrowser())
        return FALSE;
    stop();
    return TRUE;
}

// The old vehicle's addresses must not be reachable with Back, so the history is emptied before
// the owner's current address is loaded.
BOOL HtmlURLWnd::OnVehicleChanged(UINT id)
{
    if (owner_)
        owner_->clearHistory();
    return OnSameVehicle(id);
}

BOOL HtmlURLWnd::OnSameVehicle(UINT)
{
    if (owner_)
        navigate(owner_->url());
    popup_.reset();
    // FALSE although the work is done: the same command still has to reach the handlers after this
    // one.
    return FALSE;
}

// The call comes while the dialog's window is being destroyed, so the dialog must not be deleted
// here. The posted message lets that finish first, and OnPopupClosed then deletes it.
void HtmlURLWnd::dialogClosed()
{
    if (m_hWnd)
        PostMessage(WM_URL_POPUP_CLOSED, 0, 0);
}

LRESULT HtmlURLWnd::OnPopupClosed(WPARAM, LPARAM)
{
    // A popup opened again since its window went stays.
    if (popup_ && !popup_->m_hWnd)
        popup_.reset();
    return 0;
}

void HtmlURLWnd::navigateTo(const std::string& url)
{
    navigate(url);
    if (CMainFrame* frame = mainFrame())
        frame->startFlashing();
}

bool HtmlURLWnd::openPopup(const std::string& link)
{
    static const boost::regex form("popup=(.*)", boost::regex::icase);
    boost::smatch match;
    // The whole text must have the form "popup=address". Anything else beginning with "popup" is
    // dropped and still reported as answered; false is returned only when the popup's window
    // cannot be made.
    if (!boost::regex_match(link, match, form))
        return true;
    // The popup's address may be relative, so it is resolved against the page shown, or against
    // the start address while no location is known.
    const std::string page = locationUrl().empty() ? startUrl_ : locationUrl();
    const std::string target = platform::browser::resolveUrl(page, match[1].str());
    bool ownSite = false;
    if (!linksInside_) {
        // The folder keeps its final slash: "a/b/c.htm" gives "a/b/", so "a/bc/d.htm" does not
        // match it. Without a slash npos + 1 wraps to 0 and the folder is empty, which the last
        // test below refuses; otherwise two bare names would count as one folder.
        auto folder = [](const std::string& path) { return path.substr(0, path.find_last_of('/') + 1); };
        auto start = localFilePath(page), shown = localFilePath(target);
        ownSite = start && shown && folder(*start) == folder(*shown) && !folder(*start).empty();
    } else {
        ownSite = isUnderBase(currentOnlineBaseUrl(), target);
    }
    if (!ownSite) {
        AfxMessageBox((fw::loadResourceString(IDS_ADDRESS_NOT_OPENED) + "\n" + target).c_str(),
                      MB_ICONEXCLAMATION);
        return true;
    }
    // Noted before the popup is made, because a new one is given its target in the constructor
    // while a kept one needs showUrl. A popup whose window has gone but which is not yet deleted
    // gets a window again and counts as kept.
    const bool isNew = !popup_;
    if (isNew)
        popup_ = std::make_unique<HtmlImageDlg>(target, this, this, this);
    if (!popup_->m_hWnd && !popup_->createWindow()) {
        popup_.reset();
        return false;
    }
    if (!isNew)
        popup_->showUrl(target);
    popup_->ShowWindow(SW_SHOW);
    return true;
}

void HtmlURLWnd::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_URL_WINDOW_MENU))
        return;
    // The main window receives the chosen command, so it takes the same route as a command from
    // the menu or tool bar.
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
}

bool HtmlURLWnd::printPage()
{
    ComPtr<IHTMLDocument2> document;
    if (!getDocument(document))
        return false;
    auto target = document.as<IOleCommandTarget>();
    if (!target)
        return false;
    Bstr title;
    document->get_title(title.out());
    // The whole page prints, not a selection.
    OLECMD clear{IDM_CLEARSELECTION, 0};
    // Both flags must be set, so the result is compared with the mask; a plain non-zero test would
    // also accept a command that is supported but disabled.
    if (SUCCEEDED(target->QueryStatus(&CGID_MSHTML, 1, &clear, nullptr)) &&
        (clear.cmdf & (OLECMDF_SUPPORTED | OLECMDF_ENABLED)) == (OLECMDF_SUPPORTED | OLECMDF_ENABLED))
        target->Exec(&CGID_MSHTML, IDM_CLEARSELECTION, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
    // The title comes from the network: its ampersands are text, not header codes.
    return SUCCEEDED(printWithProgramFooter(target.get(), headerCodesOf(title.utf8())));
}

// The keyboard focus belongs in the browser's own window, not in this frame around it. Before the
// browser has a window the focus stays here.
void HtmlURLWnd::OnSetFocus(CWnd*)
{
    LONG_PTR browser = 0;
    if (webBrowser() && SUCCEEDED(webBrowser()->get_HWND(&browser)) && browser)
        ::SetFocus(reinterpret_cast<HWND>(browser));
}

// Returns whether the system took the address, and shows the address in a message if not. Route
// Document requires an address that localFilePath can turn into a path, since its result is used
// directly.
bool HtmlURLWnd::handOff(LinkRoute route, const std::string& url)
{
    bool handed = false;
    if (route == LinkRoute::Browser)
        handed = platform::Desktop::openUrl(url);
    else if (route == LinkRoute::Document)
        handed = platform::Desktop::openDocument(*localFilePath(url));
    if (!handed)
        AfxMessageBox((fw::loadResourceString(IDS_ADDRESS_NOT_OPENED) + "\n" + url).c_str(),
                      MB_ICONEXCLAMATION);
    return handed;
}

bool HtmlURLWnd::onAppLink(const std::string& link)
{
    // Only the comparison uses the lowered text. openPopup gets the link as written, because the
    // case of an address can matter.
    std::string word = platform::toLower(link);
    if (word.starts_with("popup"))
        return openPopup(link);
    UINT command = 0;
    if (word.starts_with("select_vehicle"))
        command = kNewVehicleCommand;
    else if (word.starts_with("conversion_calculator"))
        command = kCalculatorCommand;
    // SendMessage returns after the command has been handled, so the navigation that carried the
    // link is cancelled only then.
    if (CWnd* main = AfxGetMainWnd(); command && main)
        main->SendMessage(WM_COMMAND, command, 0);
    return command != 0;
}

bool HtmlURLWnd::onBeforeNavigate(const std::string& url, LONG, const std::string&,
                                  const std::vector<BYTE>&, const std::string&)
{
    // Taken before checkQuantity, which can show a message box and let other browser events
    // through before this one continues.
    const bool top = isTopFrameEvent();
    // No navigation leaves the page while a quantity typed into it is wrong.
    if (!checkQuantity())
        return true;
    // A program link is the program's to answer; one nobody answers is dropped.
    if (isProgramLink(url)) {
        onAppLink(url.substr(3));
        return true;
    }
    // The first flag is the reverse of linksInside_: it is true for a local page. Program links
    // never get this far, so the routes concern real addresses only.
    LinkRoute route = routeLink(
        LinkRules{!linksInside_, currentOnlineBaseUrl(), startUrl_, isStartPending()}, url);
    if (route != LinkRoute::Inside) {
        handOff(route, url);
        return true;
    }
    // Only a top frame navigation that goes ahead makes the page incomplete; one that was
    // cancelled or belongs to an inner frame leaves it as it is.
    if (top)
        complete_ = false;
    return false;
}

void HtmlURLWnd::setLocationUrl(const std::string& url)
{
    // Only the top frame's addresses are the page's.
    if (!isTopFrameEvent())
        return;
    if (owner_) {
        // The initial load adds no history entry, but the owner still learns the address through
        // setUrl. Later addresses are pushed first and then set.
        if (!isInitialLoadPending())
            owner_->pushHistory(url);
        owner_->setUrl(url);
    }
    HtmlControl::setLocationUrl(url);
}

void HtmlURLWnd::onDocumentComplete(const std::string& url)
{
    CWaitCursor wait;
    // The document may be a new one, so its fields get sinks and estimate values before the page
    // is marked complete.
    syncItems();
    if (!isInitialLoadPending())
        takeVehicleIds(url);
    complete_ = true;
    HtmlControl::onDocumentComplete(url);
}

void HtmlURLWnd::onDownloadBegin()
{
    // A second begin without a completion between keeps the first cursor, so one completion is
    // enough to restore the pointer.
    if (!waitCursor_)
        waitCursor_ = std::make_unique<CWaitCursor>();
    if (CMainFrame* frame = mainFrame())
        frame->beginProgress(0, 100, "Loading...");
}

void HtmlURLWnd::onDownloadComplete()
{
    endProgress();
    waitCursor_.reset();
    if (m_hWnd) {
        // Restarting the timer joins downloads that end close together: the items are set once,
        // half a second after the last of them.
        KillTimer(kResyncTimer);
        SetTimer(kResyncTimer, kResyncDelay, nullptr);
    }
}

void HtmlURLWnd::OnTimer(UINT_PTR id)
{
    if (id != kResyncTimer)
        return;
    // Stopped before syncItems, not after, because syncItems may start the same timer again to try
    // later, and that new timer must survive.
    KillTimer(kResyncTimer);
    syncItems();
}

void HtmlURLWnd::endProgress()
{
    if (CMainFrame* frame = mainFrame())
        frame->endProgress();
}

void HtmlURLWnd::onProgressChange(LONG progress, LONG maximum)
{
    CMainFrame* frame = mainFrame();
    if (!frame)
        return;
    if (maximum != g_lastProgressMaximum) {
        frame->setProgressRange(0, static_cast<int>(maximum));
        g_lastProgressMaximum = maximum;
    }
    frame->setProgressPos(static_cast<int>(progress));
}

std::string HtmlURLWnd::html()
{
    std::string text;
    if (FAILED(GetDocumentHTML(text)))
        return {};
    return text;
}

void HtmlURLWnd::takeVehicleIds(const std::string& url)
{
    // Only the online site's own pages say which vehicle it shows.
    if (!isUnderBase(currentOnlineBaseUrl(), url))
        return;
    // An address without vehicle ids changes nothing, and the car id is written only when it
    // differs from the one already held.
    auto ids = parseVehicleIds(url);
    OpenData* data = openData();
    if (ids && data && ids->second != data->onlineCarId())
        data->setOnlineCarId(ids->second);
}

// Returns null for a local page, without a document, and for a page outside the online base
// address. The item handlers all get their document here, so a foreign page with fields named like
// item fields cannot change the estimate.
ComPtr<IHTMLDocument2> HtmlURLWnd::itemDocument()
{
    // Items come from the online site's own pages only.
    ComPtr<IHTMLDocument2> document;
    if (!linksInside_ || !getDocument(document))
        return nullptr;
    Bstr url;
    if (FAILED(document->get_URL(url.out())) || !isUnderBase(currentOnlineBaseUrl(), url.utf8()))
        return nullptr;
    return document;
}

std::optional<std::string> HtmlURLWnd::itemKey(IHTMLDocument2* document, IHTMLElement* input,
                                               char letter)
{
    // The field must be the document's, and the one its id names there.
    auto key = keyOf(input, letter);
    // Where several fields share an id, only the one the document finds by that id is accepted;
    // events from the others are ignored.
    if (!key || !platform::com::sameObject(elementById(document, idOf(input)).get(), input))
        return std::nullopt;
    return key;
}

void HtmlURLWnd::syncItems()
{
    // Replacing the sinks now would destroy the one whose call is still running. The work is put
    // off by half a second, as often as needed, until no call is left.
    if (sinkCalls_ > 0) {
        if (m_hWnd)
            SetTimer(kResyncTimer, kResyncDelay, nullptr);
        return;
    }
    // The old sinks are removed even when the new page has no items, so fields of the previous
    // page stop reporting.
    clearInputSinks();
    if (auto document = itemDocument()) {
        const std::vector<Element> inputs = inputsOf(document.get());
        attachInputSinks(inputs);
        syncItemsWithEstimate(document.get(), inputs);
    }
}

void HtmlURLWnd::attachInputSinks(const std::vector<Element>& inputs)
{
    for (const Element& input : inputs) {
        // Boxes are known by their id alone, such as "c1204"; a quantity field needs the id
        // "t1204" and must also be a text input. A sink that cannot be attached is not kept.
        const bool box = keyOf(input.get(), 'c').has_value();
        if (!box && !(isTextInput(input.get()) && keyOf(input.get(), 't')))
            continue;
        auto sink = std::make_unique<HtmlInputTextElementEventsSink>(this);
        if (sink->advise(input.get()))
            (box ? checkSinks_ : textSinks_).push_back(std::move(sink));
    }
}

void HtmlURLWnd::clearInputSinks()
{
    textSinks_.clear();
    checkSinks_.clear();
}

void HtmlURLWnd::syncItemsWithEstimate(IHTMLDocument2* document, const std::vector<Element>& inputs)
{
    // One map serves all the boxes of this pass. It is handed on with std::cref below, so the map
    // itself is not copied for each item.
    const ElementsById byId(document);
    Estimate* estimate = currentEstimate().estimate(false);
    for (const Element& input : inputs) {
        auto key = keyOf(input.get(), 'c');
        // When two boxes carry the id "c1204", only the first is set, which agrees with the box
        // itemKey accepts on a click.
        if (!key || byId("c" + *key) != input)
            continue;
        if (EstimateNode* line = estimate ? estimate->findNodeBySource(*itemId(*key)) : nullptr) {
            setChecked(input.get(), true);
            showQuantity(std::cref(byId), *key, line->quantityText());
        } else if (isChecked(input.get()) || isShown(byId("div" + *key).get())) {
            // An item the page shows as it came needs no change (nor a new layout).
            setChecked(input.get(), false);
            hideQuantity(std::cref(byId), *key);
        }
    }
}

// The group is made visible before its field is focused, because a hidden element cannot take the
// focus. A page without the group or the field is left as it is.
void HtmlURLWnd::showQuantity(const ElementFinder& find, const std::string& key, const std::string& text)
{
    setVisibility(find("div" + key).get(), "visible");
    if (Element field = find("t" + key)) {
        setValue(field.get(), text);
        focusAndSelect(field.get());
    }
}

// The field goes back to "0", so a group shown again does not start with the removed line's
// quantity.
void HtmlURLWnd::hideQuantity(const ElementFinder& find, const std::string& key)
{
    setVisibility(find("div" + key).get(), "hidden");
    setValue(find("t" + key).get(), "0");
}

// The item's data sits in an element whose id is the bare key, such as "1204" beside "c1204",
// "t1204" and "div1204". Null comes back for a bad key, a missing element or data that gives no
// item.
std::unique_ptr<XmlPnlNodeInfo> HtmlURLWnd::findPageItem(IHTMLDocument2* document,
                                                         const std::string& key)
{
    auto id = itemId(key);
    Element island = id ? elementById(document, key) : nullptr;
    std::unique_ptr<XmlPnlNodeInfo> item;
    if (!island || !collectPageItemsForEstimate(island.get(), *id, item))
        return nullptr;
    return item;
}

bool HtmlURLWnd::addItem(IHTMLDocument2* document, const std::string& key, bool create)
{
    auto item = findPageItem(document, key);
    return item && item->addToEstimate(create);
}

bool HtmlURLWnd::removeItem(IHTMLDocument2* document, const std::string& key)
{
    if (auto item = findPageItem(document, key))
        item->removeFromEstimate();
    // Success is read from the estimate and not from the call: true means no line is left, also
    // when there was none before or the page had no data for the item.
    return !lineQuantity(key);
}

void HtmlURLWnd::setItemQuantity(IHTMLDocument2* document, const std::string& key,
                                 const std::string& text)
{
    if (auto item = findPageItem(document, key))
        item->setQuantity(text);
}

// Changes need no work here: clicks serve the boxes, and blur, focus and key-up serve the quantity
// fields.
void HtmlURLWnd::onInputChange(Element) {}

void HtmlURLWnd::onInputClick(Element input)
{
    SinkCall call(sinkCalls_);
    auto document = inputOf(input.get()) ? itemDocument() : nullptr;
    auto key = document ? itemKey(document.get(), input.get(), 'c') : std::nullopt;
    if (!key)
        return;
    // The browser has already switched the box, so this is the new state. If the estimate does not
    // follow, the box is set back to match it.
    if (isChecked(input.get())) {
        if (addItem(document.get(), *key, true))
            showQuantity(byIdIn(document.get()), *key, "1");
        else
            setChecked(input.get(), false);
    } else if (removeItem(document.get(), *key)) {
        hideQuantity(byIdIn(document.get()), *key);
    } else {
        // A read-only estimate keeps the line: the box stays ticked.
        setChecked(input.get(), true);
    }
}

void HtmlURLWnd::onInputBlur(Element input)
{
    SinkCall call(sinkCalls_);
    auto document = isTextInput(input.get()) ? itemDocument() : nullptr;
    auto key = document ? itemKey(document.get(), input.get(), 't') : std::nullopt;
    if (!key)
        return;
    // Moving to another part of the same item (its box) does not check the value yet; moving
    // anywhere else does, to an element without an id too. Where the focus went unknown: no.
    Element next;
    const bool known = SUCCEEDED(document->get_activeElement(next.out())) && next;
    const std::string nextId = idOf(next.get());
    // The first letter is cut from the new element's id and the rest compared with the key: going
    // from "t1204" to "c1204" gives "1204" and no check, going to "t77" gives "77" and a check.
    // The empty id is tested because substr(1) would throw on it.
    onQuantityEvent(input, known && (nextId.empty() ? nextId : nextId.substr(1)) != *key);
}

void HtmlURLWnd::onInputFocus(Element input)
{
    SinkCall call(sinkCalls_);
    onQuantityEvent(input, false);
}

void HtmlURLWnd::onInputKeyUp(Element input)
{
    SinkCall call(sinkCalls_);
    onQuantityEvent(input, false);
}

// Carries a quantity field's text to the estimate. With `validate` false the user is still typing
// and nothing is reported; with it true a wrong value brings a message and puts the focus back
// into the field.
void HtmlURLWnd::onQuantityEvent(const Element& input, bool validate)
{
    auto document = isTextInput(input.get()) ? itemDocument() : nullptr;
    auto key = document ? itemKey(document.get(), input.get(), 't') : std::nullopt;
    if (!key) {
        // A field of a page no longer shown holds nothing up.
        if (input == lastQuantityField_) {
            lastQuantityField_.reset();
            quantityValid_ = true;
        }
        return;
    }
    lastQuantityField_ = input;
    std::string value = valueOf(input.get());
    // An emptied field counts as 0: harmless while typing, but once checked it removes the line.
    if (value.empty())
        value.push_back('0');
    const bool valid = isQuantityText(value);
    // Stays false while typing even for a good value, so checkQuantity knows that the field has
    // yet to be checked. Typing "3" updates the line but leaves this false; leaving the field
    // checks "3" and makes it true.
    quantityValid_ = validate && valid;
    if (validate && !valid) {
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_PNL_BAD_QUANTITY), "",
                                 MB_OK | MB_ICONEXCLAMATION | MB_HELP, IDH_PNL_BAD_QUANTITY);
        focusAndSelect(input.get());
        return;
    }
    // While typing only a valid quantity above 0 changes the line; a checked 0 removes it.
    if (!valid)
        return;
    // A zero while typing falls through both branches, so a user on the way to "0.5" does not lose
    // the line at "0".
    if (std::strtod(value.c_str(), nullptr) != 0) {
        if (addItem(document.get(), *key, validate))
            setItemQuantity(document.get(), *key, value);
    } else if (validate && removeItem(document.get(), *key)) {
        setChecked(elementById(document.get(), "c" + *key).get(), false);
        hideQuantity(byIdIn(document.get()), *key);
        return;
    }
    // Checked, the field shows the line's quantity: a read-only estimate kept its own.
    if (auto kept = validate ? lineQuantity(*key) : std::nullopt; kept && *kept != value)
        setValue(input.get(), *kept);
}

// Settles a quantity left unchecked, for instance when a link is followed from inside the field.
// It checks the last field now and returns false if the value is wrong, after the user has seen
// the message; without a pending field it returns true at once.
bool HtmlURLWnd::checkQuantity()
{
    if (quantityValid_ || !lastQuantityField_)
        return true;
    onQuantityEvent(lastQuantityField_, true);
    return quantityValid_;
}

}  // namespace kez
