#pragma once
// The browser window of the pages that show an address: a control of the view that fills the
// view's client area and hosts the browser control. Each completed navigation of its top frame
// goes into the owner's address history (unless it repeats the newest address) and becomes the
// owner's current address; Back (353 or 363) goes to the address before, and is left to the
// next handler when the history is at its start or still empty. Refresh (369 or F5) loads the
// address again and Stop (370 or Esc) ends a load. A new vehicle (301) clears the history and,
// like the same vehicle chosen again (302), shows the owner's address; both go on to the next
// handler. A right click opens the window's menu, whose commands go to the main window. While
// the browser loads, the main window shows its progress and the mouse pointer waits.
//
// Every address the window or one of its frames is asked to show passes the link filter
// (LinkFilter.h): what is not inside goes to the desktop (web addresses to the browser, a local
// page's documents to their opener) or is refused, and a refusal or a failed hand-off is told
// in a message box; the window itself never shows it.
//
// Pages of the online site offer parts and labor items: a data island with the item's numeric
// id N, a check box "cN", a quantity field "tN" inside "divN". Ticking the box adds the item's
// line to the current estimate and shows the field (quantity 1, focused); unticking removes the
// line. Typing a valid quantity above 0 sets the line's; leaving the field for another item, or
// following a link, checks the value (isQuantityText): a wrong one is told (33010), keeps the
// focus in the field and holds every navigation until it is mended, and 0 removes the line. A
// read-only estimate changes nothing (33009): the box stays as the line is, and the checked field
// shows the line's quantity again. Each completed page of the site (the top document; frames
// offer no items), and half a second after each download, ticks its boxes from the estimate.
// The window hears the item fields through a sink on each (text fields and boxes in lists of
// their own), made anew each time the items are ticked; fields whose ids name no item are not
// heard.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/WinApp.h"
#include "shell/urlpage/HtmlControl.h"
#include "shell/urlpage/HtmlImageDlg.h"
#include "shell/urlpage/HtmlInputTextElementEventsSink.h"
#include "shell/urlpage/LinkFilter.h"

namespace kez {

class XmlPnlNodeInfo;

// What the window needs of its owner, the page: the feature's address and history.
class IHtmlURLWndOwner {
public:
    virtual ~IHtmlURLWndOwner() = default;
    virtual void setUrl(const std::string& url) = 0;
    virtual std::string homeUrl() = 0;
    virtual std::string url() = 0;
    virtual std::string back() = 0;
    virtual void clearHistory() = 0;
    virtual bool isAtHistoryStart() = 0;
    virtual void pushHistory(const std::string& url) = 0;
};

class HtmlURLWnd : public HtmlControl,
                   public IHtmlURLWnd,
                   public IHtmlURLDlgOwner,
                   public IRemoteNavigatable {
public:
    // The window loads `startUrl` once it is created; `owner` may be null. With `linksInside`
    // the addresses under the online base address (read from the settings at each navigation)
    // stay in the window, else only the start file does.
    HtmlURLWnd(std::string startUrl, const RECT& rect, IHtmlURLWndOwner* owner,
               bool linksInside = true);
    ~HtmlURLWnd() override;

    // Fills the parent's client area, which becomes the view's content and scroll size (as after
    // every resize), and starts loading the start address.
    bool create(CWnd* parent, POINT scrollOrigin) override;
    void parentResized(int width, int height) override;

    // Whether the top frame's last navigation is complete, pictures included.
    bool isComplete() const { return complete_; }
    // IHtmlURLDlgOwner: the popup's window went; the popup is deleted once it has left its
    // own destruction.
    void dialogClosed() override;
    // IRemoteNavigatable: a link followed in the popup; the main window flashes.
    void navigateTo(const std::string& url) override;
    // The popup of the window's program links ("popup="), null when none is open.
    HtmlImageDlg* popup() const { return popup_.get(); }
    // How many text fields and how many boxes of the shown items the window hears.
    size_t textSinkCount() const { return textSinks_.size(); }
    size_t checkSinkCount() const { return checkSinks_.size(); }

    // IHtmlURLWnd: the events of the item fields.
    void onInputChange(platform::com::ComPtr<IHTMLElement> input) override;
    void onInputBlur(platform::com::ComPtr<IHTMLElement> input) override;
    void onInputClick(platform::com::ComPtr<IHTMLElement> input) override;
    void onInputFocus(platform::com::ComPtr<IHTMLElement> input) override;
    void onInputKeyUp(platform::com::ComPtr<IHTMLElement> input) override;

    // HtmlControl: the shown page's HTML as the browser holds it; empty without a page.
    std::string html() override;
    void onDocumentComplete(const std::string& url) override;
    bool onBeforeNavigate(const std::string& url, LONG flags, const std::string& targetFrame,
                          const std::vector<BYTE>& postData, const std::string& headers) override;
    void setLocationUrl(const std::string& url) override;
    void onDownloadBegin() override;
    void onDownloadComplete() override;
    void onProgressChange(LONG progress, LONG progressMax) override;
    // Answers a program link (the text after "br:"): "popup=ADDRESS" shows the address in the
    // popup, "select_vehicle..." asks for a vehicle (32700), "conversion_calculator..." opens
    // the calculator (32738); false for the rest.
    bool onAppLink(const std::string& link) override;

    // Whether the quantity typed last is valid; checks it again (with the message) when it was
    // not, so the page can refuse to be left.
    bool checkQuantity();

    // Prints the shown page on the default printer as the browser shows it: the page's title as
    // the header, the program's name, version and the page codes as the footer. False when
    // there is no page or the printing failed.
    bool printPage();

protected:
    BOOL OnBack(UINT id);
    BOOL OnRefresh(UINT id);
    BOOL OnStop(UINT id);
    BOOL OnVehicleChanged(UINT id);
    BOOL OnSameVehicle(UINT id);
    void OnContextMenu(CWnd* wnd, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    LRESULT OnPopupClosed(WPARAM, LPARAM);
    void OnSetFocus(CWnd* oldWnd) override;
    DECLARE_MESSAGE_MAP()

private:
    using Element = platform::com::ComPtr<IHTMLElement>;
    // Finds an element of the shown document by id.
    using ElementFinder = std::function<Element(const std::string&)>;

    // The page items (see above). A key is an item id: decimal digits that fit 32 bits.
    // The shown document when it is one of the online site's pages.
    platform::com::ComPtr<IHTMLDocument2> itemDocument();
    // The key of a field of the item document whose id begins with `letter`.
    std::optional<std::string> itemKey(IHTMLDocument2* document, IHTMLElement* input, char letter);
    // The sinks of the fields made anew, then the boxes ticked from the estimate.
    void syncItems();
    // Over the document's input elements.
    void attachInputSinks(const std::vector<Element>& inputs);
    void clearInputSinks();
    void syncItemsWithEstimate(IHTMLDocument2* document, const std::vector<Element>& inputs);
    void showQuantity(const ElementFinder& find, const std::string& key, const std::string& text);
    void hideQuantity(const ElementFinder& find, const std::string& key);
    std::unique_ptr<XmlPnlNodeInfo> findPageItem(IHTMLDocument2* document, const std::string& key);
    bool addItem(IHTMLDocument2* document, const std::string& key, bool create);
    // Removes the item's line; false when the estimate keeps it (it is read-only).
    bool removeItem(IHTMLDocument2* document, const std::string& key);
    void setItemQuantity(IHTMLDocument2* document, const std::string& key, const std::string& text);
    void onQuantityEvent(const Element& input, bool validate);

    // The popup shows an address of the page's own site (a local page: its own folder), taken
    // relative to the page; anything else is refused with a message.
    bool openPopup(const std::string& link);
    // The online id of an address of the online site becomes the application's.
    void takeVehicleIds(const std::string& url);
    // Hands an address that is not inside to the desktop; false when it was refused or failed.
    bool handOff(LinkRoute route, const std::string& url);
    void endProgress();

    std::unique_ptr<HtmlImageDlg> popup_;
    std::vector<std::unique_ptr<HtmlInputTextElementEventsSink>> textSinks_;
    std::vector<std::unique_ptr<HtmlInputTextElementEventsSink>> checkSinks_;
    IHtmlURLWndOwner* owner_;
    // Held from a download's begin to its end.
    std::unique_ptr<CWaitCursor> waitCursor_;
    bool quantityValid_ = true;
    Element lastQuantityField_;
    bool linksInside_;
    std::string startUrl_;
    bool complete_ = false;
    // Calls from the sinks under way.
    int sinkCalls_ = 0;
};

}  // namespace kez
