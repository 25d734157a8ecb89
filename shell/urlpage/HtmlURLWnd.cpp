#include "shell/urlpage/HtmlURLWnd.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include <boost/regex.hpp>
#include <optional>
#include <unordered_map>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/XmlPnlNodeInfo.h"
#include "platform/browser/InlineStyle.h"
#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/PartsLaborResources.h"
#include "platform/browser/Serializer.h"
#include "platform/browser/Url.h"
#include "platform/gui/Shell.h"
#include "platform/os/Text.h"
#include "resources/kez/KezResources.h"
#include "resources/kez/UrlPageResources.h"
#include "shell/app/KezApp.h"
#include "shell/app/ShellCommands.h"
#include "shell/features/URLFeature.h"
#include "shell/frame/MainFrame.h"
#include "shell/online/OnlineSettings.h"
#include "shell/urlpage/HtmlControl.h"
#include "shell/urlpage/LinkFilter.h"

namespace kez {

namespace {

constexpr int kBrowserId = 1;
// Half a second after a download the items are ticked again.
constexpr UINT_PTR kResyncTimer = 1;
constexpr UINT kResyncDelay = 500;
// The largest size a window of the view takes.
constexpr int kMaxSide = 32766;

RECT clientRectOf(HWND hwnd)
{
    RECT r{};
    if (hwnd)
        ::GetClientRect(hwnd, &r);
    return r;
}

// The progress maximum last set, shared by all URL windows.
long g_lastProgressMaximum = 0;

using platform::browser::Document;
using platform::browser::Element;

// The item id of a key: decimal digits only, fitting 32 bits.
std::optional<std::int32_t> itemId(const std::string& key)
{
    if (key.empty() || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int32_t id = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return id;
}

bool isInput(const Element& element) { return element.is("input"); }

bool isTextInput(const Element& element)
{
    if (!isInput(element))
        return false;
    const std::string type = platform::toLower(element.attribute("type").value_or("text"));
    return type == "text" || type.empty();
}

bool isChecked(const Element& element)
{
    return element.currentChecked().value_or(element.attribute("checked").has_value());
}

std::string valueOf(const Element& element)
{
    return element.currentValue().value_or(element.attribute("value").value_or(""));
}

// Counts a call from a field's sink while it runs: the sinks are not made anew meanwhile (a
// message box of the call lets timers and loads through).
class SinkCall {
public:
    explicit SinkCall(int& depth) : depth_(depth) { ++depth_; }
    ~SinkCall() { --depth_; }
    SinkCall(const SinkCall&) = delete;
    SinkCall& operator=(const SinkCall&) = delete;

private:
    int& depth_;
};

// Each frame's document, the frame's before its children's.
template <class Visit>
void forEachDocument(platform::browser::Frame& frame, const Visit& visit)
{
    if (frame.document())
        visit(*frame.document());
    for (const auto& child : frame.children())
        forEachDocument(*child, visit);
}

// The id of an element without its first letter, when the id starts with `letter`.
std::optional<std::string> keyOf(const Element& element, char letter)
{
    const std::string id = element.id();
    if (id.empty() || (id[0] != letter && id[0] != static_cast<char>(letter - 'a' + 'A')))
        return std::nullopt;
    return id.substr(1);
}

// The elements of a document by id, the first of each id as getElementById finds it: one walk
// of the document for the look-ups of every item.
class ElementsById {
public:
    explicit ElementsById(Document& document)
    {
        for (Element* element : document.all())
            if (std::string id = element->id(); !id.empty())
                elements_.try_emplace(std::move(id), element);
    }
    Element* operator()(const std::string& id) const
    {
        auto found = elements_.find(id);
        return found == elements_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<std::string, Element*> elements_;
};

// Whether the window showed an item's quantity group (its own style says so).
bool isShown(const Element* group)
{
    return group && platform::toLower(platform::browser::styleProperty(*group, "visibility")) == "visible";
}

// The look-ups of a single item: the document's own search.
auto byIdIn(Document& document)
{
    return [&document](const std::string& id) { return document.getElementById(id); };
}

}  // namespace

BEGIN_MESSAGE_MAP(HtmlURLWnd, GuiControl)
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
    : GuiControl(rect, kNoControlId),
      startUrl_(std::move(startUrl)),
      owner_(owner),
      linksInside_(linksInside)
{
    style_ |= WS_CLIPCHILDREN;
}

// The browser window goes before the control's own window, which is its parent.
HtmlURLWnd::~HtmlURLWnd()
{
    popup_.reset();
    if (waitCursor_)
        endProgress();
    deleteSinks();
    if (objects_)
        objects_->detach();
    browser_.reset();
}

bool HtmlURLWnd::create(CWnd* parent, POINT scrollOrigin)
{
    RECT client = clientRectOf(parent ? parent->m_hWnd : nullptr);
    rect_ = RECT{scrollOrigin.x, scrollOrigin.y,
                 scrollOrigin.x + std::clamp<LONG>(client.right, 1, kMaxSide),
                 scrollOrigin.y + std::clamp<LONG>(client.bottom, 1, kMaxSide)};
    if (!GuiControl::create(parent, scrollOrigin))
        return false;
    browser_ = platform::browser::BrowserWindow::create(m_hWnd, clientRectOf(m_hWnd), kBrowserId,
                                                        WS_CHILD | WS_VISIBLE, *this);
    if (!browser_)
        return false;
    objects_ = std::make_shared<platform::browser::com::ObjectModel>(browser_.get());
    browser_->translateAccelerator = [this](const MSG& message) {
        if (message.message != WM_KEYDOWN)
            return false;
        if (message.wParam == VK_ESCAPE)
            return OnStop(kBrowserStopCommand) != FALSE;
        if (message.wParam == VK_F5)
            return OnRefresh(kBrowserRefreshCommand) != FALSE;
        return false;
    };
    browser_->contextMenu = [this](POINT at) {
        OnContextMenu(this, CPoint(at.x, at.y));
        return true;
    };
    navigate(startUrl_);
    return true;
}

void HtmlURLWnd::parentResized(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !m_hWnd)
        return;
    rect_ = RECT{0, 0, width, height};
    MoveWindow(0, 0, width, height, TRUE);
    if (browser_)
        ::MoveWindow(browser_->hwnd(), 0, 0, width, height, TRUE);
}

void HtmlURLWnd::navigate(const std::string& url)
{
    // The window is busy once its top frame takes the address (beforeNavigate): an address
    // the filter keeps out leaves the shown page complete.
    if (browser_)
        browser_->browser().navigate({url});
}

BOOL HtmlURLWnd::OnBack(UINT)
{
    if (!owner_ || owner_->isAtHistoryStart())
        return FALSE;
    // Before the first address arrived the history is empty: nothing to go back to here.
    std::string previous = owner_->back();
    if (previous.empty())
        return FALSE;
    navigate(previous);
    return TRUE;
}

BOOL HtmlURLWnd::OnRefresh(UINT)
{
    if (!browser_)
        return FALSE;
    browser_->browser().refresh();
    return TRUE;
}

BOOL HtmlURLWnd::OnStop(UINT)
{
    if (!browser_)
        return FALSE;
    browser_->browser().stop();
    return TRUE;
}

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
    return FALSE;
}

void HtmlURLWnd::dialogClosed()
{
    if (m_hWnd)
        PostMessage(WM_URL_POPUP_CLOSED, 0, 0);
}

LRESULT HtmlURLWnd::OnPopupClosed(WPARAM, LPARAM)
{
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
    if (!boost::regex_match(link, match, form))
        return true;
    const std::string page = browser_ ? browser_->browser().top().locationUrl() : startUrl_;
    const std::string target = platform::browser::resolveUrl(page, match[1].str());
    bool ownSite = false;
    if (!linksInside_) {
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
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
}

bool HtmlURLWnd::printPage()
{
    if (!browser_ || !objects_ || !browser_->browser().top().document())
        return false;
    const auto& document = browser_->browser().top().document();
    auto target = objects_->document(document).as<IOleCommandTarget>();
    if (!target)
        return false;
    // The whole page prints, not a selection.
    OLECMD clear{IDM_CLEARSELECTION, 0};
    if (SUCCEEDED(target->QueryStatus(&CGID_MSHTML, 1, &clear, nullptr)) &&
        (clear.cmdf & (OLECMDF_SUPPORTED | OLECMDF_ENABLED)) == (OLECMDF_SUPPORTED | OLECMDF_ENABLED))
        target->Exec(&CGID_MSHTML, IDM_CLEARSELECTION, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
    // The title comes from the network: its ampersands are text, not header codes.
    return SUCCEEDED(printWithProgramFooter(target.get(), headerCodesOf(document->title())));
}

void HtmlURLWnd::OnSetFocus(CWnd*)
{
    if (browser_)
        ::SetFocus(browser_->hwnd());
}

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
    std::string word = platform::toLower(link);
    if (word.starts_with("popup"))
        return openPopup(link);
    UINT command = 0;
    if (word.starts_with("select_vehicle"))
        command = kNewVehicleCommand;
    else if (word.starts_with("conversion_calculator"))
        command = kCalculatorCommand;
    if (CWnd* main = AfxGetMainWnd(); command && main)
        main->SendMessage(WM_COMMAND, command, 0);
    return command != 0;
}

void HtmlURLWnd::beforeNavigate(platform::browser::Frame& frame,
                                const platform::browser::NavigationRequest& request, bool& cancel)
{
    // No navigation leaves the page while a quantity typed into it is wrong.
    if (!quantityValid_ && lastQuantityField_) {
        onQuantityEvent(*lastQuantityField_, true);
        if (!quantityValid_) {
            cancel = true;
            return;
        }
    }
    // A program link is the program's to answer; one nobody answers is dropped.
    if (platform::toLower(request.url).starts_with("br:")) {
        cancel = true;
        onAppLink(request.url.substr(3));
        return;
    }
    LinkRoute route =
        routeLink(LinkRules{!linksInside_, currentOnlineBaseUrl(), startUrl_, firstLoad_}, request.url);
    if (route != LinkRoute::Inside) {
        cancel = true;
        handOff(route, request.url);
        return;
    }
    if (frame.isTop())
        complete_ = false;
}

void HtmlURLWnd::navigateComplete(platform::browser::Frame& frame, const std::string& url)
{
    if (!frame.isTop() || !owner_)
        return;
    owner_->pushHistory(url);
    owner_->setUrl(url);
}

void HtmlURLWnd::documentComplete(platform::browser::Frame& frame, const std::string& url)
{
    syncAllItems();
    if (frame.isTop()) {
        takeVehicleIds(url);
        complete_ = true;
        firstLoad_ = false;
    }
}

void HtmlURLWnd::downloadBegin()
{
    if (!waitCursor_)
        waitCursor_ = std::make_unique<CWaitCursor>();
    if (CMainFrame* frame = mainFrame())
        frame->beginProgress(0, 100, "Loading...");
}

void HtmlURLWnd::downloadComplete()
{
    endProgress();
    waitCursor_.reset();
    if (m_hWnd) {
        KillTimer(kResyncTimer);
        SetTimer(kResyncTimer, kResyncDelay, nullptr);
    }
}

void HtmlURLWnd::OnTimer(UINT_PTR id)
{
    if (id != kResyncTimer)
        return;
    KillTimer(kResyncTimer);
    syncAllItems();
}

void HtmlURLWnd::syncAllItems()
{
    if (sinkCalls_ > 0) {
        if (m_hWnd)
            SetTimer(kResyncTimer, kResyncDelay, nullptr);
        return;
    }
    deleteSinks();
    if (!browser_)
        return;
    forEachDocument(browser_->browser().top(), [this](Document& document) {
        attachSinks(document);
        syncItemsWithEstimate(document);
    });
}

void HtmlURLWnd::attachSinks(Document& document)
{
    if (!isItemDocument(document))
        return;
    for (Element* element : document.all()) {
        if (!isInput(*element))
            continue;
        const bool box = keyOf(*element, 'c').has_value();
        if (!box && !(isTextInput(*element) && keyOf(*element, 't')))
            continue;
        auto sink = std::make_unique<HtmlInputTextElementEventsSink>(this);
        platform::com::ComPtr<IHTMLElement> object = objects_->element(element);
        if (sink->advise(object.get()))
            (box ? checkSinks_ : textSinks_).push_back(std::move(sink));
    }
}

void HtmlURLWnd::deleteSinks()
{
    textSinks_.clear();
    checkSinks_.clear();
}

std::string HtmlURLWnd::html()
{
    if (!browser_ || !browser_->browser().top().document())
        return {};
    return platform::browser::documentHtml(*browser_->browser().top().document());
}

void HtmlURLWnd::endProgress()
{
    if (CMainFrame* frame = mainFrame())
        frame->endProgress();
}

void HtmlURLWnd::progressChange(long progress, long maximum)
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

void HtmlURLWnd::takeVehicleIds(const std::string& url)
{
    // Only the online site's own pages say which vehicle it shows.
    if (!isUnderBase(currentOnlineBaseUrl(), url))
        return;
    auto ids = parseVehicleIds(url);
    KezApp* app = KezApp::instance();
    if (ids && app && ids->second != app->onlineCarId())
        app->setOnlineCarId(ids->second);
}

bool HtmlURLWnd::isValidQuantity(const std::string& text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                        std::chars_format::fixed);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 0 &&
           value <= 99999.99;
}

bool HtmlURLWnd::isItemDocument(const Document& document) const
{
    // Items come from the online site's own pages only.
    if (!linksInside_ || !objects_)
        return false;
    platform::browser::Frame* frame = objects_->frameOf(document);
    return frame && isUnderBase(currentOnlineBaseUrl(), frame->locationUrl());
}

void HtmlURLWnd::syncItemsWithEstimate(Document& document)
{
    if (!isItemDocument(document))
        return;
    const ElementsById byId(document);
    Estimate* estimate = currentEstimate().estimate(false);
    bool changed = false;
    for (Element* element : document.all()) {
        auto key = isInput(*element) ? keyOf(*element, 'c') : std::nullopt;
        auto id = key ? itemId(*key) : std::nullopt;
        if (!id || byId("c" + *key) != element)
            continue;
        if (EstimateNode* line = estimate ? estimate->findNodeBySource(*id) : nullptr) {
            element->setCurrentChecked(true);
            showQuantity(std::cref(byId), *key, line->quantityText());
            changed = true;
        } else if (isChecked(*element) || isShown(byId("div" + *key))) {
            // An item the page shows as it came needs no change (nor a new layout).
            element->setCurrentChecked(false);
            hideQuantity(std::cref(byId), *key);
            changed = true;
        }
    }
    if (changed && browser_)
        browser_->refresh();
}

void HtmlURLWnd::showQuantity(const ElementFinder& find, const std::string& key, const std::string& text)
{
    if (Element* group = find("div" + key))
        platform::browser::setStyleProperty(*group, "visibility", "visible");
    Element* field = find("t" + key);
    if (!field)
        return;
    field->setCurrentValue(text);
    if (browser_) {
        browser_->view().focus(field);
        browser_->view().selectAll(*field);
    }
}

void HtmlURLWnd::hideQuantity(const ElementFinder& find, const std::string& key)
{
    if (Element* group = find("div" + key))
        platform::browser::setStyleProperty(*group, "visibility", "hidden");
    if (Element* field = find("t" + key))
        field->setCurrentValue("0");
}

std::unique_ptr<XmlPnlNodeInfo> HtmlURLWnd::findPageItem(Document& document, const std::string& key)
{
    auto id = itemId(key);
    Element* island = id ? document.getElementById(key) : nullptr;
    if (!island || !objects_)
        return nullptr;
    platform::com::ComPtr<IHTMLElement> object = objects_->element(island);
    std::unique_ptr<XmlPnlNodeInfo> item;
    if (!object || !collectPageItemsForEstimate(object.get(), *id, item))
        return nullptr;
    return item;
}

bool HtmlURLWnd::addItem(Document& document, const std::string& key, bool create)
{
    auto item = findPageItem(document, key);
    return item && item->addToEstimate(create);
}

void HtmlURLWnd::removeItem(Document& document, const std::string& key)
{
    if (auto item = findPageItem(document, key))
        item->removeFromEstimate();
}

void HtmlURLWnd::setItemQuantity(Document& document, const std::string& key, const std::string& text)
{
    if (auto item = findPageItem(document, key))
        item->setQuantity(text);
}

// The fields' sinks hear the event and call the window back.
void HtmlURLWnd::elementEvent(Element& element, platform::browser::ElementEvent event)
{
    if (!objects_)
        return;
    objects_->elementEvent(element, event);
    if (browser_)
        browser_->refresh();
}

Element* HtmlURLWnd::itemElement(IHTMLElement* input) const
{
    Element* element = objects_ ? objects_->elementOf(input) : nullptr;
    Document* document = element ? element->document() : nullptr;
    return document && isItemDocument(*document) ? element : nullptr;
}

void HtmlURLWnd::onInputChange(platform::com::ComPtr<IHTMLElement>) {}

void HtmlURLWnd::onInputClick(platform::com::ComPtr<IHTMLElement> input)
{
    SinkCall call(sinkCalls_);
    if (Element* element = itemElement(input.get()))
        tickItem(*element);
}

void HtmlURLWnd::onInputBlur(platform::com::ComPtr<IHTMLElement> input)
{
    SinkCall call(sinkCalls_);
    if (Element* element = itemElement(input.get()))
        leaveQuantity(*element);
}

void HtmlURLWnd::onInputFocus(platform::com::ComPtr<IHTMLElement> input)
{
    SinkCall call(sinkCalls_);
    if (Element* element = itemElement(input.get()))
        onQuantityEvent(*element, false);
}

void HtmlURLWnd::onInputKeyUp(platform::com::ComPtr<IHTMLElement> input)
{
    SinkCall call(sinkCalls_);
    if (Element* element = itemElement(input.get()))
        onQuantityEvent(*element, false);
}

void HtmlURLWnd::tickItem(Element& element)
{
    auto key = keyOf(element, 'c');
    Document* document = element.document();
    if (!key || !isInput(element) || !document)
        return;
    if (isChecked(element)) {
        if (addItem(*document, *key, true))
            showQuantity(byIdIn(*document), *key, "1");
        else
            element.setCurrentChecked(false);
    } else {
        removeItem(*document, *key);
        hideQuantity(byIdIn(*document), *key);
    }
}

void HtmlURLWnd::leaveQuantity(Element& element)
{
    auto key = keyOf(element, 't');
    Document* document = element.document();
    if (!key || !isTextInput(element) || !document)
        return;
    // Moving to another part of the same item (its box) does not check the value yet.
    Element* next = browser_ ? browser_->view().focusedElement() : nullptr;
    const std::string nextId = next ? next->id() : std::string();
    const bool validate = next && !nextId.empty() && nextId.substr(1) != *key;
    onQuantityEvent(element, validate);
}

void HtmlURLWnd::onQuantityEvent(Element& element, bool validate)
{
    auto key = keyOf(element, 't');
    Document* document = element.document();
    if (!key || !isTextInput(element) || !document)
        return;
    lastQuantityField_ = std::static_pointer_cast<Element>(element.shared_from_this());
    std::string value = valueOf(element);
    if (value.empty())
        value.push_back('0');
    const bool valid = isValidQuantity(value);
    quantityValid_ = validate && valid;
    if (validate && !valid) {
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_PNL_BAD_QUANTITY), "",
                                 MB_OK | MB_ICONEXCLAMATION | MB_HELP, IDH_PNL_BAD_QUANTITY);
        if (browser_) {
            browser_->view().focus(&element);
            browser_->view().selectAll(element);
        }
        return;
    }
    // While typing only a valid quantity above 0 changes the line; a checked 0 removes it.
    if (!valid)
        return;
    if (std::strtod(value.c_str(), nullptr) == 0) {
        if (validate) {
            removeItem(*document, *key);
            if (Element* box = document->getElementById("c" + *key))
                box->setCurrentChecked(false);
            hideQuantity(byIdIn(*document), *key);
        }
        return;
    }
    if (addItem(*document, *key, validate))
        setItemQuantity(*document, *key, value);
}

bool HtmlURLWnd::checkQuantity()
{
    if (quantityValid_ || !lastQuantityField_)
        return true;
    onQuantityEvent(*lastQuantityField_, true);
    return quantityValid_;
}

}  // namespace kez
