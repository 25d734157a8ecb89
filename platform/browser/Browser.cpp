/*
 * Loads pages into a tree of frames, keeps the pictures and style sheets those frames share, and
 * reports the stages to the host. A request goes from navigate, goBack, goForward or refresh to
 * start, which hands it to the fetcher, and then to arrived, which turns the result into HTML,
 * shows it and loads the child frames. Starting or stopping a load raises the frame's generation,
 * and a result carrying an older number is dropped. Pictures and style sheets come in through
 * fetchPart, which tells the frames. checkComplete finishes a frame once its document, the parts
 * it waits for and its children are done, then climbs to the parent.
 */
#include "platform/browser/Browser.h"

#include <algorithm>
#include <cstdio>

#include "platform/browser/HtmlParser.h"
#include "platform/browser/Serializer.h"
#include "platform/browser/Url.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace platform::browser {

namespace {

constexpr size_t kMaxPictureBytes = 16u << 20;
constexpr size_t kMaxStyleSheetBytes = 1u << 20;
// Bounds the child frames of a single document; the bound on the whole tree is kMaxTreeFrames.
constexpr size_t kMaxFrames = 64;
// The top frame has depth 0, so a frame at depth 4 still shows its document but loads no frames
// inside it.
constexpr int kMaxFrameDepth = 4;

// The cast to unsigned prints a negative status as its 32-bit pattern: kPageTooLarge becomes
// "0x8007000E". That is ten characters and the terminator, which fit the buffer.
std::string hex(std::int32_t status)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

int frameDepth(const Frame& frame)
{
    int depth = 0;
    for (const Frame* f = frame.parent(); f; f = f->parent())
        ++depth;
    return depth;
}

// Visits a frame before its children, depth first. The callback must not add or remove children,
// since the loop is iterating over the vector that holds them.
void forEachFrame(Frame& frame, const std::function<void(Frame&)>& f)
{
    f(frame);
    for (auto& child : frame.children())
        forEachFrame(*child, f);
}

}  // namespace

// A status from 1 to 999 reads as an HTTP code, so 404 gives "HTTP 404"; zero, negative and larger
// values are printed in hex. The address is escaped because it becomes part of the markup.
std::string errorPage(const std::string& url, std::int32_t status)
{
    std::string reason = status > 0 && status < 1000 ? "HTTP " + std::to_string(status)
                                                      : "error " + hex(status);
    return "<html><head><title>The page cannot be displayed</title></head><body>"
           "<h2>The page cannot be displayed</h2><p>" +
           escapeText(url) + "</p><p>" + reason + "</p></body></html>";
}

Frame::Frame(Browser& browser, Frame* parent, std::string name, Element* owner)
    : browser_(browser), parent_(parent), name_(std::move(name)),
      layout_(this, LayoutLimits{}, DocumentLayout::Watch::Changes, &browser.layoutBudget_)
{
    // Held weakly, so the frame does not keep an element of the parent's document alive.
    // shared_from_this requires that the element is already owned by a shared_ptr.
    if (owner)
        owner_ = std::static_pointer_cast<Element>(owner->shared_from_this());
}

Frame::~Frame()
{
    // The callback of a running fetch holds a raw pointer to this frame, so the fetch has to be
    // cancelled before the frame goes.
    stopLoading();
}

// Tests this frame first, then its children depth first, ignoring case; with duplicate names the
// first one met wins. An empty name matches no frame, so unnamed frames cannot be found this way.
Frame* Frame::findFrame(std::string_view name)
{
    if (!name.empty() && equalsIgnoreCase(name_, name))
        return this;
    for (auto& child : children_)
        if (Frame* found = child->findFrame(name))
            return found;
    return nullptr;
}

std::shared_ptr<const Picture> Frame::picture(const std::string& url)
{
    // The picture table is shared by the frames, so the check is made here even when another
    // page's request has already brought the picture in.
    if (!mayLoadPart(location_, url))
        return nullptr;
    return browser_.picture(url);
}

void Frame::requestPicture(const std::string& url)
{
    if (!mayLoadPart(location_, url))
        return;
    auto known = browser_.pictures_.find(url);
    if (known != browser_.pictures_.end() && known->second.done)
        return;
    // The fetch bound applies to a new address only. A picture already on its way needs no further
    // fetch, and the frame can still wait for it below.
    if (known == browser_.pictures_.end() && !browser_.mayFetch())
        return;
    // A frame that has already completed does not start waiting again, so a picture asked for
    // later, while scrolling for example, does not bring a second documentComplete.
    if (!complete_)
        waitingFor_.insert(url);
    browser_.fetchPicture(url);
}

std::string Frame::styleSheet(const std::string& url)
{
    if (!mayLoadPart(location_, url))
        return {};
    // Noted before the lookup, so that a sheet which is still loading, and gives empty text for
    // now, causes a rebuild of this frame when it arrives.
    styleSheetsAsked_.insert(url);
    auto known = browser_.styleSheets_.find(url);
    if (known != browser_.styleSheets_.end())
        return known->second.text;
    if (!browser_.mayFetch())
        return {};
    if (schemeOf(url) == "file") {
        // Read at once, so that the first layout has it; it counts as a fetch all the same.
        ++browser_.partsTotal_;
        ++browser_.partsDone_;
        // The entry is made and marked done before the file is opened. A missing file is thus
        // remembered as an empty sheet and not tried again while the page's parts are kept.
        Browser::Resource& sheet = browser_.styleSheets_[url];
        sheet.done = true;
        auto path = filePathOf(url);
        std::FILE* f = path ? openFile(*path, "rb") : nullptr;
        if (!f)
            return {};
        std::string text;
        char buffer[16384];
        size_t n;
        // The size is tested before each append. With full reads the text stops at 64 blocks of
        // 16384 bytes, exactly kMaxStyleSheetBytes, and the block read after that is discarded.
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < kMaxStyleSheetBytes)
            text.append(buffer, n);
        std::fclose(f);
        sheet.text = decodePage(text);
        return sheet.text;
    }
    if (!complete_)
        waitingFor_.insert(url);
    browser_.fetchStyleSheet(url);
    return {};
}

// Called on each frame of the tree for each part that arrives. A style sheet rebuilds only the
// layouts that asked for it, while a picture is passed to each layout. Only a frame that was
// waiting for the address checks whether it is now complete.
void Frame::resourceArrived(const std::string& url, bool restyles)
{
    if (restyles) {
        if (styleSheetsAsked_.count(url))
            layout_.rebuild();
    } else {
        layout_.pictureArrived(url);
    }
    if (waitingFor_.erase(url))
        browser_.checkComplete(*this);
}

void Frame::place(const RECT& rect, const RECT& visible)
{
    rect_ = rect;
    visible_ = visible;
    updateLayout();
    // Scrolls to the current position again, because a new size can leave the old position beyond
    // the end of the page.
    scrollTo(scroll_.x, scroll_.y);
}

void Frame::updateLayout()
{
    // An empty rectangle is laid out as one pixel each way, so the layout does not get a zero or
    // negative size.
    layout_.layout(std::max<LONG>(1, rect_.right - rect_.left),
                   std::max<LONG>(1, rect_.bottom - rect_.top));
}

SIZE Frame::scrollSize()
{
    updateLayout();
    return {std::max<LONG>(layout_.width(), rect_.right - rect_.left),
            std::max<LONG>(layout_.height(), rect_.bottom - rect_.top)};
}

// Clamps to what the page leaves to scroll: a page 1000 high in a frame 300 high allows y from 0
// to 700, and a page smaller than the frame stays at 0.
void Frame::scrollTo(int x, int y)
{
    SIZE size = scrollSize();
    scroll_.x = std::clamp<LONG>(x, 0, std::max<LONG>(0, size.cx - (rect_.right - rect_.left)));
    scroll_.y = std::clamp<LONG>(y, 0, std::max<LONG>(0, size.cy - (rect_.bottom - rect_.top)));
}

void Frame::show(std::shared_ptr<Document> document, const std::string& url)
{
    scroll_ = {};
    // The child frames belong to the old document, so they are stopped and dropped before it is
    // replaced.
    for (auto& child : children_)
        child->stopLoading();
    children_.clear();
    document_ = std::move(document);
    // On a refresh of loaded text, url refers to location_ itself, so location_ must not be
    // cleared earlier in this method. It has to be set before the layout gets the document, since
    // requests for parts are checked against it.
    location_ = url;
    styleSheetsAsked_.clear();
    layout_.setDocument(document_, url);
}

// Ends loading in this frame and those below it without reporting anything; callers send
// downloadComplete themselves where it is due. Marking the frame complete keeps it from holding
// back its parent.
void Frame::stopLoading()
{
    if (fetchId_)
        browser_.fetcher_.cancel(fetchId_);
    fetchId_ = 0;
    // Cancelling covers the fetch; the new generation also makes arrived, and tasks queued with
    // later, ignore work begun before this point.
    ++generation_;
    loading_ = false;
    complete_ = true;
    waitingFor_.clear();
    for (auto& child : children_)
        child->stopLoading();
}

void Frame::loadChildFrames()
{
    if (!document_ || frameDepth(*this) >= kMaxFrameDepth)
        return;
    // The frames of the whole tree are bound, not only those of one document: a page that frames
    // itself many times on every level stops at the bound.
    const std::size_t room = kMaxTreeFrames - std::min(kMaxTreeFrames, browser_.frameCount());
    std::vector<Element*> owners;
    document_->forEachElement([&](Element& e) {
        if ((e.is("frame") || e.is("iframe")) && owners.size() < std::min(kMaxFrames, room))
            owners.push_back(&e);
        return true;
    });
    for (Element* owner : owners) {
        auto child = std::make_unique<Frame>(browser_, this, owner->attribute("name").value_or(""),
                                             owner);
        NavigationRequest request;
        request.url = resolveUrl(location_, owner->attribute("src").value_or("about:blank"));
        // A refused address is replaced with a blank page, so the frame still exists and can be
        // found by its name.
        if (!mayLoadPart(location_, request.url))
            request.url = "about:blank";
        request.targetFrame = child->name_;
        // The reference stays valid after the move below, which hands over ownership without
        // moving the Frame itself.
        Frame& frame = *child;
        children_.push_back(std::move(child));
        bool cancel = false;
        browser_.events_.beforeNavigate(frame, request, cancel);
        // When the host cancels, the child stays in the tree without a document. It was created
        // complete, so the parent does not wait for it.
        if (!cancel)
            browser_.start(frame, request, true, -1);
    }
}

Browser::Browser(TaskQueue& tasks, BrowserEvents& events)
    : tasks_(tasks), events_(events), fetcher_(tasks),
      top_(std::make_unique<Frame>(*this, nullptr, "", nullptr))
{
}

Browser::~Browser()
{
    // Fetch callbacks capture this, so they are cancelled first. Tasks queued with later see the
    // cleared flag and do nothing. The frames go last, while the fetcher their destructors may
    // call still exists.
    fetcher_.cancelAll();
    *alive_ = false;
    top_.reset();
}

void Browser::later(std::function<void()> task)
{
    // The queued task holds the flag weakly and tests it when it runs, so it touches the browser
    // only while the browser exists.
    tasks_.post([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
        auto a = alive.lock();
        if (a && *a)
            task();
    });
}

Frame* Browser::targetOf(const std::string& name, Frame* from)
{
    Frame* self = from ? from : top_.get();
    if (name.empty() || equalsIgnoreCase(name, "_self"))
        return self;
    if (equalsIgnoreCase(name, "_parent"))
        return self->parent() ? self->parent() : self;
    if (equalsIgnoreCase(name, "_top") || equalsIgnoreCase(name, "_blank"))
        return top_.get();
    // Searched from the top and not from the frame the link is in, so a link can reach a sibling
    // frame or one in another branch.
    Frame* named = top_->findFrame(name);
    return named ? named : top_.get();
}

void Browser::navigate(NavigationRequest request, Frame* from)
{
    Frame* frame = targetOf(request.targetFrame, from);
    // A page's links are relative to the page; the host's addresses stand for themselves.
    request.url = normaliseAddress(from && !from->locationUrl().empty()
                                       ? resolveUrl(from->locationUrl(), request.url)
                                       : request.url);
    bool cancel = false;
    events_.beforeNavigate(*frame, request, cancel);
    if (cancel)
        return;
    // Only a top navigation without kNavNoHistory passes -2 and so adds an entry. The history
    // changes in arrived, not here, so a navigation replaced before its result comes leaves no
    // entry.
    start(*frame, request, true, frame->isTop() && !(request.flags & kNavNoHistory) ? -2 : -1);
}

// Begins a fetch for one frame, replacing whatever that frame was loading. The callers have
// already asked the host through beforeNavigate, except refresh, which passes report as false.
void Browser::start(Frame& frame, const NavigationRequest& request, bool report, int history)
{
    frame.stopLoading();
    std::uint64_t generation = ++frame.generation_;
    frame.loading_ = true;
    frame.complete_ = false;
    frame.reportNavigation_ = report;
    frame.fromText_ = false;
    if (frame.isTop()) {
        // A navigation that replaces one still running continues the same download, so
        // downloadBegin is not sent twice before a downloadComplete.
        if (!downloading_) {
            downloading_ = true;
            events_.downloadBegin();
        }
        partsDone_ = 0;
        // The top document counts as the first part. The reset also gives the new page its full
        // number of fetches, because mayFetch compares partsTotal_ with the bound.
        partsTotal_ = 1;
    } else {
        ++partsTotal_;
    }
    FetchRequest fetch;
    fetch.url = request.url;
    fetch.postData = request.postData;
    fetch.headers = request.headers;
    fetch.userAgent = userAgent_;
    // Only a page shown over http or https is sent as referrer, so the path of a local file is not
    // passed on.
    if (schemeOf(frame.locationUrl()) == "http" || schemeOf(frame.locationUrl()) == "https")
        fetch.referrer = frame.locationUrl();
    Frame* target = &frame;
    frame.fetchId_ = fetcher_.fetch(fetch, [this, target, generation, request, history](FetchResult r) {
        arrived(*target, generation, request, history, std::move(r));
    });
}

// Turns a fetch result into HTML and shows it. The order matters: the old parts are let go, the
// text is shown, the history and events follow, the child frames start, and only then is
// completeness checked, so that the frame waits for those children.
void Browser::arrived(Frame& frame, std::uint64_t generation, const NavigationRequest& request,
                      int history, FetchResult result)
{
    if (generation != frame.generation_)
        return;
    frame.fetchId_ = 0;
    std::string url = result.url.empty() ? request.url : result.url;
    std::string html;
    Decoded shownPicture;
    // A failed fetch, or a page the tree has no room for: the host may cancel, else an error
    // page is shown. False when nothing more is to be done.
    auto failed = [&](std::int32_t status) {
        bool cancel = false;
        events_.navigateError(frame, request.url, request.targetFrame, status, cancel);
        if (generation != frame.generation_)
            return false;  // the host navigated elsewhere meanwhile
        if (cancel) {
            // The old document stays. The frame counts as complete again, and a parent may have
            // been waiting for this child alone, so it is checked too.
            frame.loading_ = false;
            frame.complete_ = true;
            if (frame.isTop() && downloading_) {
                downloading_ = false;
                events_.downloadComplete();
            } else if (frame.parent()) {
                checkComplete(*frame.parent());
            }
            return false;
        }
        // An HTTP error that came with a body shows the server's own page; an empty body or a
        // status outside 1 to 999 gets the built-in error page.
        html = status > 0 && status < 1000 && !result.body.empty()
                   ? decodePage(result.body, result.charset)
                   : errorPage(request.url, status);
        return true;
    };
    if (!result.ok()) {
        // Decoding is tried on each successful result, whatever its content type. A top picture
        // gets the full bounds, since the previous page's parts are about to go; one in a child
        // frame gets what the page has left.
        if (!failed(result.status))
            return;
    } else if ((shownPicture = decode(result.body, frame.isTop())).picture) {
        // A picture is shown as a page of its own.
        html = "<html><body><img src=\"" + escapeAttribute(url) + "\"></body></html>";
    } else if (result.contentType == "text/plain" || result.contentType == "text/css") {
        html = "<html><body><pre>" + escapeText(decodePage(result.body, result.charset)) +
               "</pre></body></html>";
    } else {
        html = decodePage(result.body, result.charset);
    }
    if (!treeHasRoom(frame, html)) {
        result.body.clear();
        if (!failed(kPageTooLarge))
            return;
    }
    frame.cutShort_ = result.cutShort;
    // Must come before showText, which stores and charges a picture shown as the page; in the
    // other order that entry and its cost would be wiped. A child frame keeps the parts, because
    // the rest of the page uses them.
    if (frame.isTop())
        forgetParts();
    showText(frame, html, url, shownPicture);
    if (history == -2) {
        // Entries ahead of the current one are dropped. With four entries and index 1, the list is
        // cut to two, the new address becomes the third, and the index moves to 2.
        history_.resize(static_cast<size_t>(historyIndex_ + 1));
        history_.push_back(url);
        historyIndex_ = static_cast<int>(history_.size()) - 1;
    } else if (history >= 0) {
        historyIndex_ = history;
    }
    frame.loading_ = false;
    if (frame.reportNavigation_) {
        events_.navigateComplete(frame, url);
        if (frame.isTop()) {
            events_.commandStateChange(kCommandBack, canGoBack());
            events_.commandStateChange(kCommandForward, canGoForward());
        }
    }
    if (frame.isTop())
        events_.titleChange(frame.document_->title());
    ++partsDone_;
    progress();
    frame.loadChildFrames();
    events_.pageChanged();
    checkComplete(frame);
}

std::size_t Browser::frameCount()
{
    std::size_t count = 0;
    forEachFrame(*top_, [&](Frame&) { ++count; });
    // The top frame is left out, since the bound counts the frames inside the page.
    return count - 1;
}

// Adds the new text to what the other frames hold. The return inside the walk skips one frame,
// namely this one or any below it. With 80,000 start tags elsewhere, a document of 30,000 makes
// 110,000, which is over kMaxTreeElements.
bool Browser::treeHasRoom(const Frame& frame, std::string_view html)
{
    std::size_t elements = countStartTags(html);
    std::size_t bytes = html.size();
    forEachFrame(*top_, [&](Frame& f) {
        for (const Frame* up = &f; up; up = up->parent())
            if (up == &frame)
                return;  // replaced by the new document
        elements += f.elements_;
        bytes += f.pageBytes_;
    });
    return elements <= kMaxTreeElements && bytes <= kMaxTreePageBytes;
}

void Browser::showText(Frame& frame, std::string_view html, const std::string& url,
                       const Decoded& shownPicture)
{
    if (shownPicture.picture) {
        // Stored as done under the page's own address before the document is shown, so the img
        // element finds it and no second fetch is made.
        pictures_[url] = {true, shownPicture.picture, {}};
        charge(shownPicture);
    }
    frame.elements_ = countStartTags(html);
    frame.pageBytes_ = html.size();
    frame.show(parseDocument(html), url);
}

// Does nothing while the frame is loading, waits for a part or has an incomplete child, nor when
// it is already complete, so it may be called after any step. The flag is set before the events go
// out, so a call made from a handler does not report twice. A finished child passes the check on
// to its parent.
void Browser::checkComplete(Frame& frame)
{
    if (frame.complete_ || frame.loading_ || !frame.waitingFor_.empty())
        return;
    for (auto& child : frame.children_)
        if (!child->complete_)
            return;
    frame.complete_ = true;
    if (frame.isTop() && downloading_) {
        downloading_ = false;
        events_.downloadComplete();
    }
    if (frame.reportNavigation_ || frame.fromText_)
        events_.documentComplete(frame, frame.location_);
    if (frame.isTop())
        events_.progressChange(-1, partsTotal_);
    else
        checkComplete(*frame.parent_);
}

void Browser::progress()
{
    // The maximum is raised to the number done, so progress cannot exceed it: 3 done of 2 counted
    // is reported as 3 of 3.
    events_.progressChange(partsDone_, std::max(partsTotal_, partsDone_));
}

// Leaves the history alone and asks no beforeNavigate. A navigation still running is ended with
// downloadComplete, and its late result no longer matches the generation.
void Browser::loadHtml(std::string_view html)
{
    Frame& frame = *top_;
    frame.stopLoading();
    if (downloading_) {
        downloading_ = false;
        events_.downloadComplete();
    }
    std::uint64_t generation = ++frame.generation_;
    frame.htmlText_ = std::string(html);
    forgetParts();
    frame.reportNavigation_ = false;
    frame.complete_ = false;
    frame.loading_ = false;
    partsDone_ = 0;
    partsTotal_ = 1;
    // The text takes over the address shown before it, so its relative links resolve against that
    // page; with no page before it, the address is about:blank.
    std::string location = frame.location_.empty() ? "about:blank" : frame.location_;
    showText(frame, html, location, {});
    frame.fromText_ = true;
    frame.loadChildFrames();
    events_.pageChanged();
    // Posted so that documentComplete does not come inside this call. If another load starts
    // first, the generation differs and the task does nothing.
    later([this, generation] {
        if (top_->generation_ == generation)
            checkComplete(*top_);
    });
}

// The new index is handed to start and takes effect when the page arrives. From index 2, entry 1
// is fetched and the index stays 2 until then. Returns false at the first entry or when the host
// cancels.
bool Browser::goBack()
{
    if (!canGoBack())
        return false;
    NavigationRequest request;
    request.url = history_[static_cast<size_t>(historyIndex_ - 1)];
    bool cancel = false;
    events_.beforeNavigate(*top_, request, cancel);
    if (!cancel)
        start(*top_, request, true, historyIndex_ - 1);
    return !cancel;
}

bool Browser::goForward()
{
    if (!canGoForward())
        return false;
    NavigationRequest request;
    request.url = history_[static_cast<size_t>(historyIndex_ + 1)];
    bool cancel = false;
    events_.beforeNavigate(*top_, request, cancel);
    if (!cancel)
        start(*top_, request, true, historyIndex_ + 1);
    return !cancel;
}

void Browser::refresh()
{
    Frame& frame = *top_;
    // Loaded text has no address to fetch, so the kept copy is parsed again. Its parts are not let
    // go, so pictures and style sheets already fetched are used again.
    if (frame.fromText_) {
        std::string text = frame.htmlText_;
        frame.stopLoading();
        if (!downloading_) {
            downloading_ = true;
            events_.downloadBegin();
        }
        std::uint64_t generation = ++frame.generation_;
        frame.complete_ = false;
        frame.reportNavigation_ = false;
        showText(frame, text, frame.location_, {});
        frame.loadChildFrames();
        events_.pageChanged();
        later([this, generation] {
            if (top_->generation_ != generation)
                return;
            top_->fromText_ = false;  // no documentComplete for a refresh
            checkComplete(*top_);
            // Set back so that the next refresh parses the text again and does not fetch the
            // address.
            top_->fromText_ = true;
        });
        return;
    }
    if (frame.location_.empty())
        return;
    NavigationRequest request;
    request.url = frame.location_;
    start(frame, request, false, -1);
}

void Browser::stop()
{
    top_->stopLoading();
    if (downloading_) {
        downloading_ = false;
        events_.downloadComplete();
    }
}

bool Browser::busy() const
{
    return downloading_ || top_->busy();
}

std::shared_ptr<const Picture> Browser::picture(const std::string& url) const
{
    auto found = pictures_.find(url);
    return found == pictures_.end() ? nullptr : found->second.picture;
}

// Each limit is the smaller of a single picture's own and what the page has left. If pictures have
// taken 60 of the 64 Mi pixels, 4 Mi remain; if decoding has taken 4.2 of the 5 seconds, 800 ms
// remain. Nothing is counted here, so the caller has to pass the result to charge.
Browser::Decoded Browser::decode(std::string_view bytes, bool newPage) const
{
    PictureLimits limits;
    limits.maxPixels =
        std::min(limits.maxPixels, kMaxTreePicturePixels - (newPage ? 0 : picturePixels_));
    const auto timeLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
        kMaxTreeDecodeTime - (newPage ? std::chrono::steady_clock::duration{} : pictureTime_));
    limits.maxDecodeTime = std::min(limits.maxDecodeTime, timeLeft);
    limits.pastThePixels = PastThePixels::SizeOnly;
    const auto start = std::chrono::steady_clock::now();
    Decoded decoded;
    decoded.picture = decodePicture(bytes, limits);
    decoded.took = std::chrono::steady_clock::now() - start;
    return decoded;
}

void Browser::charge(const Decoded& decoded)
{
    // Time is charged even when no picture came out, so broken pictures also use up the page's
    // decoding time.
    pictureTime_ += decoded.took;
    if (!decoded.picture)
        return;
    const Picture& picture = *decoded.picture;
    // A picture left out costs no pixels. Any other costs its full area, so 1000 by 800 takes
    // 800,000; the cast widens the product beyond int.
    if (picture.leftOut)
        ++picturesLeftOut_;
    else
        picturePixels_ += static_cast<long long>(picture.width) * picture.height;
    picturesPartly_ += picture.partial;
}

std::shared_ptr<const Picture> Browser::decodeForPage(std::string_view bytes)
{
    Decoded decoded = decode(bytes, false);
    charge(decoded);
    return decoded.picture;
}

LeftOut Browser::leftOut()
{
    LeftOut out;
    out.pictures = picturesLeftOut_;
    out.picturesPartly = picturesPartly_;
    // Pictures are counted for the whole page in the browser, while text and style are counted in
    // each frame's layout and so are summed here.
    forEachFrame(*top_, [&](Frame& f) {
        const DocumentLayout::LeftOut& layout = f.layout().leftOut();
        out.textBoxes += layout.textBoxes;
        out.styleRules += layout.rules;
        out.styleCut = out.styleCut || layout.cut;
    });
    return out;
}

std::string leftOutNotice(const LeftOut& out)
{
    std::vector<std::string> parts;
    if (out.pictures > 0)
        parts.push_back(std::to_string(out.pictures) +
                        (out.pictures == 1 ? " picture" : " pictures") +
                        " (crossed boxes): too large or too slow to decode");
    if (out.picturesPartly > 0)
        parts.push_back(std::to_string(out.picturesPartly) +
                        (out.picturesPartly == 1 ? " picture" : " pictures") +
                        " in part: too many scans or too slow to decode");
    if (out.textBoxes > 0)
        parts.push_back("the end of its text: too much text to lay out");
    if (out.styleRules > 0 || out.styleCut)
        parts.push_back("some of its style: too slow to match");
    // The first part gets the opening words and later ones a semicolon. One picture and some text
    // left out give "Part of this page is not shown: 1 picture (crossed boxes): too large or too
    // slow to decode; the end of its text: too much text to lay out".
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "Part of this page is not shown: " : "; ") + part;
    return text;
}

void Browser::forgetParts()
{
    pictures_.clear();
    styleSheets_.clear();
    // Fetches of parts still running are not cancelled here; the new epoch makes their callbacks
    // drop the result, which would otherwise enter the next page's tables.
    ++partsEpoch_;
    picturePixels_ = 0;
    pictureTime_ = {};
    picturesLeftOut_ = 0;
    picturesPartly_ = 0;
}

void Browser::fetchPicture(const std::string& url)
{
    fetchPart(pictures_, url, kMaxPictureBytes, [this](Resource& r, const FetchResult& result) {
        // A failed fetch is kept as a null picture in an entry marked done, so it is not requested
        // again for this page. Returning false repaints without rebuilding the layouts.
        r.picture = result.ok() ? decodeForPage(result.body) : nullptr;
        return false;
    });
}

void Browser::fetchStyleSheet(const std::string& url)
{
    fetchPart(styleSheets_, url, kMaxStyleSheetBytes, [](Resource& r, const FetchResult& result) {
        r.text = result.ok() ? decodePage(result.body, result.charset) : std::string();
        return true;
    });
}

// The callback keeps a reference to parts, so it must be one of the browser's own tables and not a
// local map.
void Browser::fetchPart(std::map<std::string, Resource>& parts, const std::string& url,
                        std::size_t maxBytes,
                        std::function<bool(Resource&, const FetchResult&)> store)
{
    if (parts.count(url))
        return;
    // The empty entry marks the address as on its way, so other frames asking for it start no
    // second fetch.
    parts[url] = {};
    ++partsTotal_;
    FetchRequest request;
    request.url = url;
    request.userAgent = userAgent_;
    request.maxBytes = maxBytes;
    fetcher_.fetch(request, [this, &parts, url, epoch = partsEpoch_,
                             store = std::move(store)](FetchResult result) {
        if (epoch != partsEpoch_)
            return;  // for a page shown no longer
        Resource& r = parts[url];
        r.done = true;
        bool restyles = store(r, result);
        // Counted and stored before the frames are told, because telling them may complete the
        // page and send the final progress.
        ++partsDone_;
        progress();
        forEachFrame(*top_, [&](Frame& f) { f.resourceArrived(url, restyles); });
        events_.pageChanged();
    });
}

}  // namespace platform::browser
