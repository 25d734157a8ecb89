/*
 * Puts a BrowserWindow behind COM interfaces so that a host can embed and drive it. DoVerb makes
 * the window and the ObjectModel built on it; until then there is nothing to navigate. Host calls
 * go down to the window's browser, and what happens there comes back through the private
 * BrowserEvents overrides, which pack it into variants and fire it at the sinks of one connection
 * point. Events of the top frame carry the control itself, those of other frames a FrameObject
 * kept in frames_. Close, deactivation and the destructor share closeWindow, which takes this
 * apart in a fixed order.
 */
#include "platform/browser/com/WebBrowserControl.h"

#include <cstring>
#include <functional>
#include <map>

#include "platform/browser/com/HtmlObjects.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "platform/os/Text.h"

namespace platform::browser::com {

using platform::com::ConnectionPoint;
using platform::com::ConnectionPointContainerImpl;
using platform::com::DispatchImpl;
using platform::com::InterfaceList;
using platform::com::Variant;

namespace {

// One level of VT_BYREF | VT_VARIANT is followed, as script hosts pass variables that way. A null
// pointer or a value that is not a plain BSTR gives an empty text, so an omitted argument counts
// as empty.
std::string textOfVariant(const VARIANT* v)
{
    if (!v)
        return {};
    const VARIANT* value = v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : v;
    if (!value || value->vt != VT_BSTR)
        return {};
    return fromBstr(value->bstrVal);
}

// Coerces a copy, so the caller's variant keeps its type and value. A missing argument and a value
// that cannot become VT_I4 both give 0, which Navigate then uses as its flags.
LONG longOfVariant(const VARIANT* v)
{
    if (!v)
        return 0;
    Variant copy(v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal ? *v->pvarVal : *v);
    return SUCCEEDED(copy.changeType(VT_I4)) ? copy.lVal : 0;
}

// Post data: a byte array, or a text.
std::string bytesOfVariant(const VARIANT* v)
{
    if (!v)
        return {};
    const VARIANT* value = v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : v;
    if (!value)
        return {};
    if (value->vt == VT_BSTR)
        return fromBstr(value->bstrVal);
    if (!(value->vt & VT_ARRAY))
        return {};
    // An array passed by reference comes as a SAFEARRAY**, which can itself be null; one passed by
    // value comes as the SAFEARRAY*. This indirection is separate from the variant reference
    // resolved above, and one argument can have both.
    SAFEARRAY* array = (value->vt & VT_BYREF) ? (value->pparray ? *value->pparray : nullptr)
                                               : value->parray;
    if (!array || SafeArrayGetDim(array) != 1)
        return {};
    // These starting bounds describe an empty array, so if neither can be read, high < low holds
    // and the result is empty.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    void* data = nullptr;
    if (high < low || FAILED(SafeArrayAccessData(array, &data)))
        return {};
    // The bounds are inclusive, hence the + 1: bounds 0 and 4 with one-byte elements give 5 * 1 =
    // 5 bytes. The explicit length keeps zero bytes within the data.
    std::string bytes(static_cast<const char*>(data),
                      static_cast<size_t>(high - low + 1) * SafeArrayGetElemsize(array));
    SafeArrayUnaccessData(array);
    return bytes;
}

// A frame's own IWebBrowser2 (the first argument of its events).
class FrameObject : public DispatchImpl<IWebBrowser2> {
public:
    using Interfaces = InterfaceList<IWebBrowser2>;
    using Finder = std::function<Frame*(const Frame*)>;

    FrameObject(std::shared_ptr<ObjectModel> model, const Frame* frame, Finder find)
        : model_(std::move(model)), frame_(frame), find_(std::move(find))
    {
    }

    HRESULT GoBack() override { return E_NOTIMPL; }
    HRESULT GoForward() override { return E_NOTIMPL; }
    HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT*, VARIANT* postData, VARIANT* headers) override
    {
        Frame* frame = find_(frame_);
        auto* w = model_->browserWindow();
        if (!frame || !w)
            return E_FAIL;
        // The request goes to the browser of the whole window, aimed at this frame by its name;
        // the host's own target argument is ignored.
        NavigationRequest request(fromBstr(url), longOfVariant(flags), frame->name());
        request.postData = bytesOfVariant(postData);
        request.headers = textOfVariant(headers);
        w->browser().navigate(request);
        return S_OK;
    }
    HRESULT Refresh() override { return E_NOTIMPL; }
    HRESULT Refresh2(VARIANT*) override { return E_NOTIMPL; }
    HRESULT Stop() override { return E_NOTIMPL; }
    HRESULT get_Document(IDispatch** document) override
    {
        if (!document)
            return E_POINTER;
        *document = nullptr;
        Frame* frame = find_(frame_);
        if (!frame || !frame->document())
            return S_FALSE;
        return model_->document(frame->document())->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
    }
    HRESULT get_LocationName(BSTR* name) override
    {
        Frame* frame = find_(frame_);
        if (!name)
            return E_POINTER;
        *name = toBstr(frame && frame->document() ? frame->document()->title() : "");
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* url) override
    {
        Frame* frame = find_(frame_);
        if (!url)
            return E_POINTER;
        *url = toBstr(frame ? frame->locationUrl() : "");
        return S_OK;
    }
    HRESULT get_Busy(VARIANT_BOOL* busy) override
    {
        Frame* frame = find_(frame_);
        if (!busy)
            return E_POINTER;
        *busy = frame && frame->busy() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_HWND(LONG_PTR*) override { return E_NOTIMPL; }
    HRESULT get_ReadyState(READYSTATE* state) override
    {
        Frame* frame = find_(frame_);
        if (!state)
            return E_POINTER;
        *state = frame && !frame->busy() ? READYSTATE_COMPLETE : READYSTATE_LOADING;
        return S_OK;
    }

private:
    std::shared_ptr<ObjectModel> model_;
    // A key for find_ to look up. The methods work on the pointer that find_ returns, not on this
    // one, since the frame can leave the tree while the host still holds this object.
    const Frame* frame_;
    Finder find_;
};

// Hosts reach the object through four COM interfaces, its own window reaches it as BrowserEvents.
// Before DoVerb and after closeWindow window_ is null, and the methods that need it test for that
// and answer E_FAIL, S_FALSE or an empty value.
class WebBrowserControl : public DispatchImpl<IWebBrowser2>,
                          public IOleObject,
                          public IOleInPlaceObject,
                          public ConnectionPointContainerImpl,
                          private BrowserEvents {
public:
    using Interfaces =
        InterfaceList<IWebBrowser2, IOleObject, IOleInPlaceObject, IConnectionPointContainer>;
    static constexpr bool aggregatable = false;

    WebBrowserControl() : events_(addConnectionPoint(DIID_DWebBrowserEvents2)) {}
    ~WebBrowserControl() { closeWindow(); }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        site_ = site;
        // The site is asked for its UI handler once, here. A site without IDocHostUIHandler leaves
        // handler_ null, and a null site clears both pointers.
        handler_ = site_ ? site_.as<IDocHostUIHandler>() : nullptr;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** site) override
    {
        if (!site)
            return E_POINTER;
        return site_.copyTo(site);
    }
    HRESULT Close(DWORD) override
    {
        closeWindow();
        return S_OK;
    }
    HRESULT DoVerb(LONG verb, const MSG*, IOleClientSite* site, LONG, HWND parent,
                   const RECT* rect) override
    {
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW)
            return E_NOTIMPL;
        // A host may bring its site along with the verb instead of calling SetClientSite first. It
        // is taken before the window is made, so that the handler and user agent used below come
        // from this site.
        if (site && site != site_.get())
            SetClientSite(site);
        RECT where = rect ? *rect : RECT{0, 0, 0, 0};
        if (window_) {
            SetObjectRects(&where, nullptr);
            return S_OK;
        }
        if (!parent)
            return E_INVALIDARG;
        window_ = BrowserWindow::create(parent, where, 0, WS_CHILD | WS_VISIBLE, *this);
        if (!window_)
            return E_FAIL;
        model_ = std::make_shared<ObjectModel>(window_.get());
        // Both callbacks read handler_ when they run, so a site set later takes over at once. S_OK
        // from the host means that it dealt with the key or the menu itself, and true reports that
        // to the window; without a handler the answer is false.
        window_->translateAccelerator = [this](const MSG& message) {
            return handler_ && handler_->TranslateAccelerator(&message, nullptr, 0) == S_OK;
        };
        window_->contextMenu = [this](POINT screen) {
            return handler_ &&
                   handler_->ShowContextMenu(CONTEXT_MENU_DEFAULT, &screen, nullptr, nullptr) == S_OK;
        };
        if (handler_) {
            DOCHOSTUIINFO info{sizeof(DOCHOSTUIINFO), 0, 0, nullptr, nullptr};
            handler_->GetHostInfo(&info);
        }
        readUserAgent();
        return S_OK;
    }

    // IOleWindow and IOleInPlaceObject
    HRESULT GetWindow(HWND* hwnd) override
    {
        if (!hwnd)
            return E_POINTER;
        *hwnd = window_ ? window_->hwnd() : nullptr;
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override
    {
        closeWindow();
        return S_OK;
    }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(const RECT* position, const RECT*) override
    {
        if (!position)
            return E_POINTER;
        if (!window_)
            return E_FAIL;
        // RECT holds edges while MoveWindow wants a size: left 10 and right 210 give a width of
        // 200. The clip rectangle is not used.
        MoveWindow(window_->hwnd(), position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    // IWebBrowser2
    HRESULT GoBack() override { return window_ && window_->browser().goBack() ? S_OK : E_FAIL; }
    HRESULT GoForward() override
    {
        return window_ && window_->browser().goForward() ? S_OK : E_FAIL;
    }
    HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData,
                     VARIANT* headers) override
    {
        if (!window_)
            return E_FAIL;
        // The host may change its ambient property between navigations, so it is read again here,
        // before navigate needs it for the request.
        readUserAgent();
        NavigationRequest request(fromBstr(url), longOfVariant(flags), textOfVariant(targetFrame));
        request.postData = bytesOfVariant(postData);
        request.headers = textOfVariant(headers);
        // Navigation raises events on the host's sinks, and a handler may release the last outside
        // reference. This one keeps the control from being destroyed while its own method is still
        // running.
        ComPtr<IWebBrowser2> hold(this);
        window_->browser().navigate(request);
        return S_OK;
    }
    HRESULT Refresh() override { return refresh(); }
    HRESULT Refresh2(VARIANT*) override { return refresh(); }
    HRESULT Stop() override
    {
        if (!window_)
            return E_FAIL;
        window_->browser().stop();
        return S_OK;
    }
    HRESULT get_Document(IDispatch** document) override
    {
        if (!document)
            return E_POINTER;
        *document = nullptr;
        if (!window_ || !window_->browser().top().document())
            return S_FALSE;
        return model_->document(window_->browser().top().document())
            ->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
    }
    HRESULT get_LocationName(BSTR* name) override
    {
        if (!name)
            return E_POINTER;
        auto doc = window_ ? window_->browser().top().document() : nullptr;
        *name = toBstr(doc ? doc->title() : "");
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* url) override
    {
        if (!url)
            return E_POINTER;
        *url = toBstr(window_ ? window_->browser().top().locationUrl() : "");
        return S_OK;
    }
    HRESULT get_Busy(VARIANT_BOOL* busy) override
    {
        if (!busy)
            return E_POINTER;
        *busy = window_ && window_->browser().busy() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_HWND(LONG_PTR* hwnd) override
    {
        if (!hwnd)
            return E_POINTER;
        *hwnd = window_ ? reinterpret_cast<LONG_PTR>(window_->hwnd()) : 0;
        return S_OK;
    }
    HRESULT get_ReadyState(READYSTATE* state) override
    {
        if (!state)
            return E_POINTER;
        *state = !window_                    ? READYSTATE_UNINITIALIZED
                 : window_->browser().busy() ? READYSTATE_LOADING
                                             : READYSTATE_COMPLETE;
        return S_OK;
    }

private:
    HRESULT refresh()
    {
        if (!window_)
            return E_FAIL;
        window_->browser().refresh();
        return S_OK;
    }

    void closeWindow()
    {
        // The order matters: model_ was built on the raw window pointer and is shared with the
        // frame objects, so it is detached while the window still exists, and the window goes
        // last. A second call finds window_ null and frames_ empty; model_ itself stays until the
        // next DoVerb replaces it.
        if (model_)
            model_->detach();
        frames_.clear();
        window_.reset();
    }

    // The host's user agent, when its site answers the ambient property.
    void readUserAgent()
    {
        // Without a site, or with one that has no IDispatch, the agent set before stays as it is.
        // A failed Invoke or an answer that is not a BSTR resets it to an empty text instead.
        if (!window_ || !site_)
            return;
        auto ambient = site_.as<IDispatch>();
        if (!ambient)
            return;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        Variant agent;
        if (SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_USERAGENT, IID_NULL, 0, DISPATCH_PROPERTYGET,
                                      &none, &agent, nullptr, nullptr)) &&
            agent.vt == VT_BSTR)
            window_->browser().setUserAgent(fromBstr(agent.bstrVal));
        else
            window_->browser().setUserAgent({});
    }

    // The IDispatch that stands for a frame in its events: the control for the top frame.
    ComPtr<IDispatch> dispatchOf(Frame& frame)
    {
        // Handing out the control itself lets the host recognise the top frame by comparing the
        // event's first argument with the control it holds, the usual way to tell the end of the
        // whole page from that of one frame.
        if (frame.isTop())
            return ComPtr<IDispatch>(static_cast<IDispatch*>(static_cast<IWebBrowser2*>(this)));
        // operator[] adds a null entry at the frame's first event, filled just below; later events
        // of the frame carry the same object until closeWindow clears the map.
        auto& object = frames_[&frame];
        if (!object) {
            BrowserWindow* window = window_.get();
            auto finder = [window](const Frame* wanted) -> Frame* {
                // A lambda cannot name itself, so the depth-first walk is kept in a std::function
                // that it captures by reference. It compares addresses and does not look inside
                // wanted, which may point at a frame that is gone.
                std::function<Frame*(Frame&)> find = [&](Frame& f) -> Frame* {
                    if (&f == wanted)
                        return &f;
                    for (auto& child : f.children())
                        if (Frame* found = find(*child))
                            return found;
                    return nullptr;
                };
                return window ? find(window->browser().top()) : nullptr;
            };
            object = ComPtr<IWebBrowser2>(
                platform::com::makeObject<FrameObject>(model_, &frame, finder).get());
        }
        return ComPtr<IDispatch>(static_cast<IDispatch*>(object.get()));
    }

    // BrowserEvents: the events of DWebBrowserEvents2. By-reference arguments point at
    // variants that live through the call.
    void beforeNavigate(Frame& frame, const NavigationRequest& request, bool& cancel) override
    {
        ComPtr<IWebBrowser2> hold(this);
        Variant url = Variant::fromUtf8(request.url);
        Variant flags(static_cast<LONG>(request.flags));
        Variant target = Variant::fromUtf8(request.targetFrame);
        Variant postData;
        // Without post data the variant gets no array. Otherwise the body travels as bytes and not
        // as a text, so zero bytes in it survive.
        if (!request.postData.empty()) {
            SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(request.postData.size()));
            void* data = nullptr;
            if (bytes && SUCCEEDED(SafeArrayAccessData(bytes, &data))) {
                std::memcpy(data, request.postData.data(), request.postData.size());
                SafeArrayUnaccessData(bytes);
            }
            postData = Variant::array(VT_UI1, bytes);
        }
        Variant headers = Variant::fromUtf8(request.headers);
        VARIANT_BOOL cancelFlag = VARIANT_FALSE;
        // The order is that of the event's declaration: frame, address, flags, target, post data,
        // headers, cancel. Sinks get references, yet of what they write just the cancel flag is
        // read back; a changed address does not reach the request.
        events_.fire(DISPID_BEFORENAVIGATE2,
                     {Variant(dispatchOf(frame).get()), Variant::byRef(VT_VARIANT, &url),
                      Variant::byRef(VT_VARIANT, &flags), Variant::byRef(VT_VARIANT, &target),
                      Variant::byRef(VT_VARIANT, &postData), Variant::byRef(VT_VARIANT, &headers),
                      Variant::byRef(VT_BOOL, &cancelFlag)});
        // VARIANT_TRUE is -1, but a sink that writes 1 cancels as well, since the test is against
        // VARIANT_FALSE.
        cancel = cancelFlag != VARIANT_FALSE;
    }
    void navigateComplete(Frame& frame, const std::string& address) override
    {
        ComPtr<IWebBrowser2> hold(this);
        Variant url = Variant::fromUtf8(address);
        events_.fire(DISPID_NAVIGATECOMPLETE2,
                     {Variant(dispatchOf(frame).get()), Variant::byRef(VT_VARIANT, &url)});
    }
    void documentComplete(Frame& frame, const std::string& address) override
    {
        ComPtr<IWebBrowser2> hold(this);
        Variant url = Variant::fromUtf8(address);
        events_.fire(DISPID_DOCUMENTCOMPLETE,
                     {Variant(dispatchOf(frame).get()), Variant::byRef(VT_VARIANT, &url)});
    }
    void navigateError(Frame& frame, const std::string& address, const std::string& targetFrame,
                       std::int32_t status, bool& cancel) override
    {
        ComPtr<IWebBrowser2> hold(this);
        Variant url = Variant::fromUtf8(address);
        Variant target = Variant::fromUtf8(targetFrame);
        Variant code(static_cast<LONG>(status));
        VARIANT_BOOL cancelFlag = VARIANT_FALSE;
        events_.fire(DISPID_NAVIGATEERROR,
                     {Variant(dispatchOf(frame).get()), Variant::byRef(VT_VARIANT, &url),
                      Variant::byRef(VT_VARIANT, &target), Variant::byRef(VT_VARIANT, &code),
                      Variant::byRef(VT_BOOL, &cancelFlag)});
        cancel = cancelFlag != VARIANT_FALSE;
    }
    void downloadBegin() override { fire(DISPID_DOWNLOADBEGIN, {}); }
    void downloadComplete() override { fire(DISPID_DOWNLOADCOMPLETE, {}); }
    void progressChange(long progress, long maximum) override
    {
        fire(DISPID_PROGRESSCHANGE, {Variant(static_cast<LONG>(progress)), Variant(static_cast<LONG>(maximum))});
    }
    void commandStateChange(long command, bool enabled) override
    {
        fire(DISPID_COMMANDSTATECHANGE, {Variant(static_cast<LONG>(command)), Variant(enabled)});
    }
    void titleChange(const std::string& title) override
    {
        fire(DISPID_TITLECHANGE, {Variant::fromUtf8(title)});
    }
    void elementEvent(Element& element, ElementEvent event) override
    {
        ComPtr<IWebBrowser2> hold(this);
        // DoVerb sets model_ after BrowserWindow::create has returned, so an event raised during
        // the creation would find it null.
        if (model_)
            model_->elementEvent(element, event);
    }

    void fire(DISPID id, std::initializer_list<VARIANT> arguments)
    {
        ComPtr<IWebBrowser2> hold(this);
        events_.fire(id, arguments);
    }

    ConnectionPoint& events_;
    ComPtr<IOleClientSite> site_;
    ComPtr<IDocHostUIHandler> handler_;
    std::unique_ptr<BrowserWindow> window_;
    std::shared_ptr<ObjectModel> model_;
    // Keyed by address, for the frames below the top one; the top frame gets no entry because
    // dispatchOf answers it with the control.
    std::map<const Frame*, ComPtr<IWebBrowser2>> frames_;
};

class ControlFactory : public IClassFactory {
public:
    using Interfaces = InterfaceList<IClassFactory>;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        return platform::com::createInstance<WebBrowserControl>(outer, riid, object);
    }
    // Nothing needs counting: the class is added as a built-in one, not loaded from a server
    // library that could be unloaded.
    HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT controlClassObject(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // A new factory is made for each request. QueryInterface takes the caller's reference and the
    // local one goes at the return, so a factory asked for an unsupported riid is destroyed at
    // once.
    auto factory = platform::com::makeObject<ControlFactory>();
    return factory->QueryInterface(riid, object);
}

}  // namespace

void registerWebBrowserControl()
{
    // The initializer of a function-local static runs once, even when threads race for it, so
    // repeated calls do not add the class to the table again.
    static const bool registered = [] {
        platform::com::addBuiltInClass(CLSID_WebBrowser, &controlClassObject);
        return true;
    }();
    (void)registered;
}

}  // namespace platform::browser::com
