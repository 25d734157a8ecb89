#pragma once
// The browser: frames with their documents and layouts, navigation with the control's events,
// history, loading HTML text into the document, the pictures and style sheets pages name.
//
// A navigation reports, in this order (one frame, fetched without error):
//   beforeNavigate (may cancel: then nothing follows), downloadBegin, navigateComplete,
//   commandStateChange (back, then forward), progressChange as parts arrive, the frames of the
//   page (each: beforeNavigate, navigateComplete, documentComplete), downloadComplete,
//   documentComplete, progressChange (-1: done).
// A failed fetch reports navigateError after downloadBegin; cancelled there, downloadComplete
// ends it and the document stays; otherwise an error page is shown as the navigation's page.
// documentComplete waits for the page's pictures. Loading HTML text reports documentComplete
// only; refresh reports downloadBegin and downloadComplete only. Everything after
// beforeNavigate happens later, through the task queue, never inside the call.
//
// A page cannot take the program that shows it down with it: its whole tree of frames is bound
// (kMaxTreeFrames frames, kMaxTreeFetches fetches of frames, pictures and style sheets, documents
// of kMaxTreeElements elements and kMaxTreePageBytes bytes together, pictures of
// kMaxTreePicturePixels decoded pixels and kMaxTreeDecodeTime of decoding together; network
// fetches run on a pool of threads, a few at a time: Fetcher.h), and so are the memory of the
// boxes of its text and the work of matching its style rules, across its frames (LayoutBudget,
// DocumentLayout.h; MatchingBudget, TagElement.h). Frames past the bound are not loaded, nor
// parts past it fetched; a document the tree has no room for fails to load as a fetch does, with
// kPageTooLarge; a picture past the pixels or the time shows as a box of its size, and one that
// takes too long in itself (a JPEG of too many scans: ImageDecoder.h) as far as it was decoded;
// text past the memory is left out, and style rules past their matching work are left out part
// way. What was left out is counted (Browser::leftOut) for the host to show. The parts of a page
// (pictures and style sheets) are kept while its top document is shown, and for a refresh of
// loaded text.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/browser/DocumentLayout.h"
#include "platform/browser/Fetcher.h"

namespace platform::browser {

class Browser;
class Frame;

struct NavigationRequest {
    NavigationRequest() = default;
    NavigationRequest(std::string address, long navigateFlags = 0, std::string target = {})
        : url(std::move(address)), flags(navigateFlags), targetFrame(std::move(target))
    {
    }

    std::string url;
    long flags = 0;
    std::string targetFrame;
    std::string postData;
    std::string headers;
};

// The bounds of a page's tree of frames, and the status of a document the tree has no room for.
inline constexpr std::size_t kMaxTreeFrames = 64;
inline constexpr long kMaxTreeFetches = 512;
inline constexpr std::size_t kMaxTreeElements = 100'000;
inline constexpr std::size_t kMaxTreePageBytes = 16u << 20;
inline constexpr long long kMaxTreePicturePixels = 64LL << 20;
// Four progressive pictures of a picture's most pixels, all the pixels a page may have, decode in
// about three seconds.
inline constexpr std::chrono::milliseconds kMaxTreeDecodeTime{5000};
inline constexpr std::int32_t kPageTooLarge = static_cast<std::int32_t>(0x8007000E);

// What a page's tree left out at its bounds.
struct LeftOut {
    int pictures = 0;  // pictures not decoded: the page's pictures had taken their pixels or time
    int picturesPartly = 0;  // pictures shown as far as their first scans or their time allowed
    long long textBoxes = 0;  // words and blanks not laid out: the page's text had its memory
    int styleRules = 0;  // style rules whose matching took too long, in all frames
    bool styleCut = false;  // the page ran out of matching: later elements lack the page's rules
    bool any() const
    {
        return pictures > 0 || picturesPartly > 0 || textBoxes > 0 || styleRules > 0 || styleCut;
    }
};

// One line for the user on what a page left out at its bounds; empty when it left out nothing.
std::string leftOutNotice(const LeftOut& out);

// Navigate flags the control acts on.
inline constexpr long kNavNoHistory = 0x2;

// Commands of commandStateChange.
inline constexpr long kCommandForward = 1;
inline constexpr long kCommandBack = 2;

// Events of page elements the host may listen to.
enum class ElementEvent { Click, Focus, Blur, Change, KeyUp };

class BrowserEvents {
public:
    virtual ~BrowserEvents() = default;
    virtual void beforeNavigate(Frame& frame, const NavigationRequest& request, bool& cancel) {}
    virtual void navigateComplete(Frame& frame, const std::string& url) {}
    virtual void documentComplete(Frame& frame, const std::string& url) {}
    virtual void navigateError(Frame& frame, const std::string& url,
                               const std::string& targetFrame, std::int32_t status,
                               bool& cancel) {}
    virtual void downloadBegin() {}
    virtual void downloadComplete() {}
    virtual void progressChange(long progress, long maximum) {}
    virtual void commandStateChange(long command, bool enabled) {}
    virtual void titleChange(const std::string& title) {}
    // A page element's event (after the control did what it does).
    virtual void elementEvent(Element& element, ElementEvent event) {}
    // The page must be drawn again (a picture arrived, a document changed).
    virtual void pageChanged() {}
};

class Frame final : public PageResources {
public:
    Frame(Browser& browser, Frame* parent, std::string name, Element* owner);
    ~Frame() override;

    Browser& browser() const { return browser_; }
    Frame* parent() const { return parent_; }
    bool isTop() const { return parent_ == nullptr; }
    // Whether the page shown is only the start of what was sent (cut at the size bound).
    bool cutShort() const { return cutShort_; }
    const std::string& name() const { return name_; }
    // The FRAME or IFRAME element of the parent's document that shows this frame.
    Element* ownerElement() const { return owner_.lock().get(); }
    const std::vector<std::unique_ptr<Frame>>& children() const { return children_; }
    Frame* findFrame(std::string_view name);

    const std::shared_ptr<Document>& document() const { return document_; }
    DocumentLayout& layout() { return layout_; }
    // The address of the document shown.
    const std::string& locationUrl() const { return location_; }
    bool busy() const { return loading_ || !complete_; }

    // Where the frame shows: its rectangle in the view's client area, the part of it that can
    // be seen, and the document point at its top-left corner (the scroll position).
    void place(const RECT& rect, const RECT& visible);
    const RECT& rect() const { return rect_; }
    const RECT& visibleRect() const { return visible_; }
    POINT scroll() const { return scroll_; }
    // Kept within the page.
    void scrollTo(int x, int y);
    // Lays the document out for the frame's width when needed.
    void updateLayout();
    // What scrolling covers: the page, at least the frame's size.
    SIZE scrollSize();

    // PageResources
    std::shared_ptr<const Picture> picture(const std::string& url) override;
    void requestPicture(const std::string& url) override;
    std::string styleSheet(const std::string& url) override;

private:
    friend class Browser;

    void show(std::shared_ptr<Document> document, const std::string& url);
    void stopLoading();
    void loadChildFrames();
    // A picture or (`restyles`) a style sheet arrived.
    void resourceArrived(const std::string& url, bool restyles);

    Browser& browser_;
    Frame* parent_;
    std::string name_;
    std::weak_ptr<Element> owner_;
    std::vector<std::unique_ptr<Frame>> children_;
    std::shared_ptr<Document> document_;
    DocumentLayout layout_;
    std::string location_;
    std::string htmlText_;         // the text loaded with loadHtml, for refresh
    bool fromText_ = false;
    std::uint64_t fetchId_ = 0;
    std::uint64_t generation_ = 0;  // navigations and loads started; late results are dropped
    // The style sheets the document asked for: one arriving lays out again only the frames
    // that use it.
    std::set<std::string> styleSheetsAsked_;
    bool loading_ = false;
    bool cutShort_ = false;
    bool complete_ = true;
    bool reportNavigation_ = true;  // false for refresh and loaded text
    // What the document shown takes of the tree's bounds: its start tags and its bytes.
    std::size_t elements_ = 0;
    std::size_t pageBytes_ = 0;
    std::set<std::string> waitingFor_;
    RECT rect_{};
    RECT visible_{};
    POINT scroll_{};
};

class Browser {
public:
    Browser(TaskQueue& tasks, BrowserEvents& events);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    Frame& top() { return *top_; }
    BrowserEvents& events() { return events_; }
    Fetcher& fetcher() { return fetcher_; }

    // The user agent sent with requests (the host's text; empty: the control's own).
    void setUserAgent(std::string text) { userAgent_ = std::move(text); }
    const std::string& userAgent() const { return userAgent_; }

    // Navigates the named frame ("" or "_self": `from`, "_top" and "_blank": the top, "_parent",
    // or a frame's name; unknown names: the top). The address is relative to the page of
    // `from` (a link's frame), else absolute (the host's).
    void navigate(NavigationRequest request, Frame* from = nullptr);
    // Replaces the top document by parsed text; documentComplete follows.
    void loadHtml(std::string_view html);
    bool goBack();
    bool goForward();
    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ + 1 < static_cast<int>(history_.size()); }
    // Fetches the shown address again (or parses the loaded text again).
    void refresh();
    void stop();
    bool busy() const;

    // The pictures fetched for the pages, by address (null while loading or when broken).
    std::shared_ptr<const Picture> picture(const std::string& url) const;
    // Decodes a picture of the page within what is left of the tree's pixels and decoding time
    // (one past them is its size alone, Picture::leftOut).
    std::shared_ptr<const Picture> decodeForPage(std::string_view bytes);
    // What the page shown left out at its bounds.
    LeftOut leftOut();

private:
    friend class Frame;

    // A picture decoded, and the time its decoding took.
    struct Decoded {
        std::shared_ptr<const Picture> picture;
        std::chrono::steady_clock::duration took{};
    };

    Frame* targetOf(const std::string& name, Frame* from);
    // history: -2 adds the address to the history, -1 leaves it, else the entry it goes to.
    void start(Frame& frame, const NavigationRequest& request, bool report, int history);
    void arrived(Frame& frame, std::uint64_t generation, const NavigationRequest& request,
                 int history, FetchResult result);
    // Runs a task through the queue, unless the browser is gone by then.
    void later(std::function<void()> task);
    void checkComplete(Frame& frame);
    // Shows a document's text in a frame, charging the frame with what it takes of the tree; a
    // picture shown as the document is its part.
    void showText(Frame& frame, std::string_view html, const std::string& url,
                  const Decoded& shownPicture);
    // Whether the tree has room for the text as the frame's document (which replaces the
    // frame's document and the frames inside it).
    bool treeHasRoom(const Frame& frame, std::string_view html);
    // Whether the page's tree may start another fetch.
    bool mayFetch() const { return partsTotal_ < kMaxTreeFetches; }
    std::size_t frameCount();
    // A new top document: the parts of the page before it are let go.
    void forgetParts();
    // Decodes a picture within the bounds of the page shown, or of a new one.
    Decoded decode(std::string_view bytes, bool newPage) const;
    // Counts a picture of the page against its bounds.
    void charge(const Decoded& decoded);
    void fetchPicture(const std::string& url);
    void fetchStyleSheet(const std::string& url);
    struct Resource;
    // Fetches a picture or style sheet once; `store` keeps what arrived in its entry and answers
    // whether the pages must be laid out again.
    void fetchPart(std::map<std::string, Resource>& parts, const std::string& url,
                   std::size_t maxBytes, std::function<bool(Resource&, const FetchResult&)> store);
    void progress();

    TaskQueue& tasks_;
    BrowserEvents& events_;
    Fetcher fetcher_;
    std::string userAgent_;
    // What the layouts of the page's frames take together; before the frames, which give back
    // to it when they go.
    LayoutBudget layoutBudget_;
    std::unique_ptr<Frame> top_;
    std::vector<std::string> history_;
    int historyIndex_ = -1;
    bool downloading_ = false;
    struct Resource {
        bool done = false;
        std::shared_ptr<const Picture> picture;
        std::string text;
    };
    std::map<std::string, Resource> pictures_;
    std::map<std::string, Resource> styleSheets_;
    std::uint64_t partsEpoch_ = 0;  // parts fetched for a page since let go are dropped
    long long picturePixels_ = 0;
    std::chrono::steady_clock::duration pictureTime_{};
    int picturesLeftOut_ = 0;
    int picturesPartly_ = 0;
    long partsDone_ = 0;
    long partsTotal_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The page shown for a navigation that failed.
std::string errorPage(const std::string& url, std::int32_t status);

}  // namespace platform::browser
