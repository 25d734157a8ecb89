#pragma once
// The program's window around the browser control: every HTML surface of Kez is one of its
// subclasses. It creates the control (id 59648) inside itself, turns the control's events into
// virtual operations with plain text arguments, answers the document-host callbacks through
// its own site (HtmlControlSite and DocHostUIEvents), and hands every link of the program's
// scheme "br:" (in any case) to onAppLink, whose true cancels the navigation.
//
// Document completions of the top document drive a few pending steps, the first that applies
// running: after create the blank page completes and the initial address or the initial HTML is
// loaded; a loaded text reports onHtmlLoaded, an address onUrlLoaded; reloadKeepingScroll puts
// the scroll position back. Completions of frames run no step.

#include <string>
#include <vector>

#include "platform/browser/com/HtmlEditCtrlBase.h"
#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"
#include "platform/framework/OleControl.h"
#include "shell/owncontrols/GuiControl.h"

namespace kez {

// The document-host callbacks as the window containing the control answers them.
class DocHostUIEvents {
public:
    virtual ~DocHostUIEvents() = default;
    virtual HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget,
                                    IDispatch* object) = 0;
    virtual HRESULT GetExternal(IDispatch** external) = 0;
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
    virtual HRESULT ShowUI(DWORD id, IUnknown* activeObject, IOleCommandTarget* commandTarget,
                           IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window,
                                 BOOL frameWindow) = 0;
    virtual HRESULT TranslateAccelerator(const MSG* message, const GUID* group,
                                         DWORD command) = 0;
    virtual HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) = 0;
    virtual HRESULT FilterDataObject(IDataObject* object, IDataObject** filtered) = 0;
    virtual HRESULT TranslateUrl(DWORD translate, OLECHAR* url, OLECHAR** translated) = 0;
    virtual HRESULT GetDropTarget(IDropTarget* dropTarget, IDropTarget** replacement) = 0;
};

// The site of a control in an HtmlControl: adds IDocHostUIHandler, whose calls go to the
// containing window's DocHostUIEvents.
class HtmlControlSite : public COleControlSite {
public:
    explicit HtmlControlSite(COleControlContainer* container);
    HRESULT QueryExtraInterface(REFIID riid, void** object) override;

private:
    struct Handler : IDocHostUIHandler {
        HtmlControlSite* site;
        explicit Handler(HtmlControlSite* s) : site(s) {}
        DocHostUIEvents* events() const;
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override;
        HRESULT GetHostInfo(DOCHOSTUIINFO*) override;
        HRESULT ShowUI(DWORD, IUnknown*, IOleCommandTarget*, IOleInPlaceFrame*,
                       IOleInPlaceUIWindow*) override;
        HRESULT HideUI() override;
        HRESULT UpdateUI() override;
        HRESULT EnableModeless(BOOL) override;
        HRESULT OnDocWindowActivate(BOOL) override;
        HRESULT OnFrameWindowActivate(BOOL) override;
        HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override;
        HRESULT TranslateAccelerator(const MSG*, const GUID*, DWORD) override;
        HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override;
        HRESULT GetDropTarget(IDropTarget*, IDropTarget**) override;
        HRESULT GetExternal(IDispatch**) override;
        HRESULT TranslateUrl(DWORD, OLECHAR*, OLECHAR**) override;
        HRESULT FilterDataObject(IDataObject*, IDataObject**) override;
    } handler_{this};
};

class HtmlControl : public GuiControl,
                    public CHtmlEditCtrlBase<HtmlControl>,
                    public DocHostUIEvents {
public:
    // The id of the browser control inside the window.
    static constexpr UINT kBrowserId = AFX_IDW_PANE_FIRST;
    // The largest size a window of the view takes.
    static constexpr int kMaxSide = 32766;

    HtmlControl(const RECT& rect, int controlId, const char* initialUrl);
    ~HtmlControl() override;

    void setContextMenuToWindow(bool on) { contextMenuToWindow_ = on; }
    void setSendUserAgent(bool on) { sendUserAgent_ = on; }
    void setNoBorder(bool on) { noBorder_ = on; }

    bool create(CWnd* parent, POINT scrollOrigin) override;

    void navigate(const std::string& url, LONG flags = 0, const char* targetFrame = nullptr,
                  const char* postData = nullptr, size_t postDataLength = 0,
                  const char* headers = nullptr);
    void loadHtml(const std::string& text);
    void reloadKeepingScroll();
    // Scrolls the document's body to the position; while a reload keeping the scroll is on its
    // way, the reload ends there instead.
    void scrollDocumentTo(POINT at);
    // The browser's complete reload (GuiControl::refresh redraws after a font change).
    bool refreshCompletely();
    void stop();
    bool getDocument(platform::com::ComPtr<IHTMLDocument2>& document) const;
    // For the document operations of CHtmlEditCtrlBase: a counted reference.
    BOOL GetDHtmlDocument(IHTMLDocument2** document) const;
    IWebBrowser2* webBrowser() const { return browser_.get(); }

    virtual std::string defaultUrl();
    virtual std::string html();
    virtual std::string initialHtml();
    virtual std::string locationUrl();
    virtual std::string documentUrl();
    virtual std::string userAgent();
    virtual void onDocumentComplete(const std::string& url);
    virtual bool onBeforeNavigate(const std::string& url, LONG flags,
                                  const std::string& targetFrame,
                                  const std::vector<BYTE>& postData, const std::string& headers);
    virtual void setLocationUrl(const std::string& url);
    virtual void onNavigateError(const std::string& url, const std::string& targetFrame,
                                 LONG statusCode, bool& cancel);
    virtual void onDownloadBegin() {}
    virtual void onDownloadComplete() {}
    virtual void onProgressChange(LONG progress, LONG progressMax) {}
    virtual void onBackStateChange(bool enabled) {}
    virtual bool canLoadHtml() { return true; }
    virtual void onHtmlLoaded() {}
    virtual void onUrlLoaded() {}
    virtual bool onAppLink(const std::string& link) { return false; }

    // DocHostUIEvents
    HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown*, IDispatch*) override;
    HRESULT GetExternal(IDispatch**) override { return S_FALSE; }
    HRESULT GetHostInfo(DOCHOSTUIINFO* info) override;
    HRESULT ShowUI(DWORD, IUnknown*, IOleCommandTarget*, IOleInPlaceFrame*,
                   IOleInPlaceUIWindow*) override { return S_FALSE; }
    HRESULT HideUI() override { return S_OK; }
    HRESULT UpdateUI() override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(const MSG* message, const GUID*, DWORD) override;
    HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override { return S_FALSE; }
    HRESULT FilterDataObject(IDataObject*, IDataObject**) override { return S_FALSE; }
    HRESULT TranslateUrl(DWORD, OLECHAR*, OLECHAR**) override { return S_FALSE; }
    HRESULT GetDropTarget(IDropTarget*, IDropTarget**) override { return S_FALSE; }

protected:
    // Sizes the window to its view, (0, 0, width, height) for sides from 1 to kMaxSide: the
    // browser scrolls the document itself, so the view's content rectangle and scroll size become
    // the window, whatever an earlier page left there. The windows in a pane call it from
    // parentResized.
    void fitToView(int width, int height);
    // The next completion of the top document reports onUrlLoaded.
    void expectUrlLoaded() { urlLoadedPending_ = true; }
    // The first blank page is loading.
    bool isInitialLoadPending() const { return initialLoadPending_; }
    // The blank page or the initial address is loading.
    bool isStartPending() const { return initialLoadPending_ || urlLoadedPending_; }
    // Whether the navigation event being answered (onBeforeNavigate, setLocationUrl) is the top
    // document's rather than a frame's.
    bool isTopFrameEvent() const { return topFrameEvent_; }
    BOOL CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT id,
                           REFCLSID clsid) override;
    BOOL OnAmbientProperty(COleControlSite* site, std::int32_t dispid, VARIANT* value) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnStop() { stop(); }
    DECLARE_MESSAGE_MAP()

    // Browser events of the control.
    void DocumentComplete(IDispatch* frame, VARIANT* url);
    void BeforeNavigate2(IDispatch* frame, VARIANT* url, VARIANT* flags, VARIANT* targetFrame,
                         VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel);
    void NavigateComplete2(IDispatch* frame, VARIANT* url);
    void NavigateError(IDispatch* frame, VARIANT* url, VARIANT* targetFrame, VARIANT* statusCode,
                       VARIANT_BOOL* cancel);
    void DownloadBegin() { onDownloadBegin(); }
    void DownloadComplete() { onDownloadComplete(); }
    void ProgressChange(LONG progress, LONG progressMax) { onProgressChange(progress, progressMax); }
    void CommandStateChange(LONG command, VARIANT_BOOL enabled);
    DECLARE_EVENTSINK_MAP()

private:
    bool isTopFrame(IDispatch* frame) const;

    CWnd host_;
    platform::com::ComPtr<IWebBrowser2> browser_;
    bool restoreScrollPending_ = false;
    bool htmlLoadedPending_ = false;
    bool initialLoadPending_ = false;
    bool urlLoadedPending_ = false;
    bool contextMenuToWindow_ = false;
    bool sendUserAgent_ = false;
    bool noBorder_ = false;
    bool topFrameEvent_ = true;
    LONG savedScrollX_ = 0;
    LONG savedScrollY_ = 0;
    std::string html_;
    std::string initialUrl_;
    std::string locationUrl_;
};

// Prints a document through its command target on the default printer without a dialog, with
// the header and footer texts given (the browser's codes: "&p" the page, "&P" the pages, "&b" a
// column, "&&" an ampersand).
HRESULT printThroughCommandTarget(IOleCommandTarget* target, platform::com::Variant header,
                                  platform::com::Variant footer);
// A text for the header or footer that prints as it stands: each "&" doubled.
std::string headerCodesOf(std::string text);
// Prints with the header given and the program's name, version and "Page n of m" as the footer.
HRESULT printWithProgramFooter(IOleCommandTarget* target, const std::string& header);

// Scroll geometry of document elements; a failed read gives zeros or an empty rectangle.
SIZE elementScrollSize(IHTMLElement* element);
RECT elementClientRect(IHTMLElement* element);
RECT elementOffsetRect(IHTMLElement* element);
POINT elementScrollPosition(IHTMLElement* element);
void setElementScrollPosition(IHTMLElement* element, LONG x, LONG y);
// The least scroll of the container that shows the element; its top-left corner when it does
// not fit.
POINT scrollPositionToShow(IHTMLElement* container, IHTMLElement* element);
// The same over rectangles: the container's visible part and the element's place.
POINT scrollPositionToShow(const RECT& visible, const RECT& element);

}  // namespace kez
