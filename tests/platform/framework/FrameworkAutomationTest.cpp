// Command targets as automation objects: dispatch maps with argument conversion, connection to
// an event source without a counted reference, and the COM references outliving the target.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/Variant.h"
#include "platform/framework/Automation.h"

namespace {

using platform::com::ComPtr;
using platform::com::InterfaceList;
using platform::com::Variant;

// Calls CCmdTarget's automation object in three situations: directly through Invoke, as the sink
// of an event source, and through references whose target has gone or goes with them. Sink's
// handlers write their arguments as text, so a test sees both that a handler ran and what
// conversion made of its arguments. Source offers one connection point, under the interface id
// that Sink reports as its own, and firing it reaches the same dispatch map as a direct call.
// Ownership differs between tests: a Sink on the stack or deleted by hand must not delete itself.
constexpr IID kEventsIid = guid("5C0F3D11-2B6E-4C7A-9E0D-6A1F0B2C3D4E");

class Sink : public CCmdTarget {
public:
    // The flag is set by the destructor, so it must outlive the sink; null means nobody watches.
    // EnableAutomation has to run before GetIDispatch is asked for an object.
    explicit Sink(bool* deleted = nullptr) : deleted_(deleted) { EnableAutomation(); }
    ~Sink() override
    {
        if (deleted_)
            *deleted_ = true;
    }
    std::vector<std::string> calls;
    // True leaves deletion to the owner. With false, the base class's OnFinalRelease deletes the
    // object, which only suits one made with new.
    bool keepOnFinalRelease = true;

    BOOL GetDispatchIID(GUID* iid) override
    {
        *iid = kEventsIid;
        return TRUE;
    }
    void OnFinalRelease() override
    {
        if (!keepOnFinalRelease)
            CCmdTarget::OnFinalRelease();
    }

    void OnChange() { calls.push_back("change"); }
    // Mixes the kinds of parameter that conversion must handle: two integer widths, a string and a
    // pointer through which the handler answers the caller.
    void OnMoved(LONG x, short y, BSTR name, VARIANT_BOOL* cancel)
    {
        calls.push_back("moved " + std::to_string(x) + "," + std::to_string(y) + " " +
                        platform::com::bstrToUtf8(name));
        *cancel = VARIANT_TRUE;
    }
    void OnUrl(IDispatch* frame, VARIANT* url)
    {
        calls.push_back(std::string(frame ? "frame " : "none ") + platform::com::bstrToUtf8(url->bstrVal));
    }
    BOOL OnMaybe(VARIANT_BOOL take) { return take ? TRUE : FALSE; }

private:
    bool* deleted_;
    DECLARE_DISPATCH_MAP()
};

// The entries name no parameter types; those come from the member functions. Callers reach a
// handler by its number, such as 1001 for OnChange.
BEGIN_DISPATCH_MAP(Sink, CCmdTarget)
    DISP_FUNCTION_ID(Sink, "OnChange", 1001, OnChange)
    DISP_FUNCTION_ID(Sink, "OnMoved", 7, OnMoved)
    DISP_FUNCTION_ID(Sink, "OnUrl", 8, OnUrl)
    DISP_FUNCTION_ID(Sink, "OnMaybe", 9, OnMaybe)
END_DISPATCH_MAP()

// An event source with one outgoing interface.
class Source : public IDispatch, public platform::com::ConnectionPointContainerImpl {
public:
    using Interfaces = InterfaceList<IDispatch, IConnectionPointContainer>;
    // The base class is constructed before the member, so the connection point can be added here
    // and its reference kept.
    Source() : events(addConnectionPoint(kEventsIid)) {}
    platform::com::ConnectionPoint& events;

    HRESULT GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// Takes the arguments in DISPPARAMS order, the last parameter first. They are passed by value
// because Invoke wants a writable array; the handler's result is dropped.
HRESULT call(IDispatch* target, DISPID id, std::vector<Variant> arguments)
{
    DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    Variant result;
    return target->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
}

TEST(FrameworkAutomation, DispatchMapCallsTheHandlerWithConvertedArguments)
{
    Sink sink;
    IDispatch* dispatch = sink.GetIDispatch(FALSE);
    ASSERT_NE(dispatch, nullptr);

    // Arguments come last first; scalars convert, by-reference ones reach the caller.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    Variant byRefCancel = Variant::byRef(VT_BOOL, &cancel);
    // Read backwards against OnMoved: the text "40" becomes x = 40, the LONG 12 becomes the short
    // y, "left" is the name, and cancel points at the local flag.
    EXPECT_EQ(call(dispatch, 7, {byRefCancel, Variant::fromUtf8("left"), Variant(LONG{12}),
                                 Variant::fromUtf8("40")}),
              S_OK);
    EXPECT_EQ(cancel, VARIANT_TRUE);

    Variant url = Variant::fromUtf8("about:blank");
    Variant byRefUrl = Variant::byRef(VT_VARIANT, &url);
    EXPECT_EQ(call(dispatch, 8, {byRefUrl, Variant(dispatch)}), S_OK);
    EXPECT_EQ(call(dispatch, 1001, {}), S_OK);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"moved 40,12 left", "frame about:blank", "change"}));

    struct Case {
        const char* what;
        DISPID id;
        std::vector<Variant> arguments;
        HRESULT expected;
    };
    // Each call must fail before its handler is entered. "many" stands last and so is meant for x,
    // where it is no number; "no" stands first, where cancel needs a place to write to.
    const std::vector<Case> refused = {
        {"unknown member", 55, {}, DISP_E_MEMBERNOTFOUND},
        {"too few arguments", 7, {Variant(LONG{1})}, DISP_E_BADPARAMCOUNT},
        {"text that is no number", 7,
         {byRefCancel, Variant::fromUtf8("x"), Variant(LONG{1}), Variant::fromUtf8("many")},
         DISP_E_TYPEMISMATCH},
        {"by-reference flag given as text", 7,
         {Variant::fromUtf8("no"), Variant::fromUtf8("x"), Variant(LONG{1}), Variant(LONG{2})},
         DISP_E_TYPEMISMATCH},
    };
    sink.calls.clear();
    for (const auto& c : refused)
        EXPECT_EQ(call(dispatch, c.id, c.arguments), c.expected) << c.what;
    EXPECT_TRUE(sink.calls.empty());
    // A BOOL handler that declines still answers the call.
    EXPECT_EQ(call(dispatch, 9, {Variant(false)}), S_OK);
}

TEST(FrameworkAutomation, ASinkConnectedWithoutACountIsItsOwnersToDelete)
{
    auto source = platform::com::makeObject<Source>();
    // Source reaches IUnknown through both of its interfaces, so the cast picks one of the two
    // paths.
    IUnknown* unknown = static_cast<IDispatch*>(source.get());
    bool deleted = false;
    auto* sink = new Sink(&deleted);
    DWORD cookie = 0;
    // The first FALSE takes no reference for the argument, the second tells the connection not to
    // count one, so the sink's lifetime stays with the test.
    ASSERT_TRUE(AfxConnectionAdvise(unknown, kEventsIid, sink->GetIDispatch(FALSE), FALSE,
                                    &cookie));
    EXPECT_NE(cookie, 0u);
    ASSERT_EQ(source->events.fire(1001), S_OK);
    EXPECT_EQ(sink->calls, std::vector<std::string>{"change"});

    // Passes the same FALSE as the advise did, so that ending the connection does not release a
    // reference that was never counted.
    ASSERT_TRUE(AfxConnectionUnadvise(unknown, kEventsIid, sink->GetIDispatch(FALSE), FALSE,
                                      cookie));
    EXPECT_FALSE(deleted);
    source->events.fire(1001);
    EXPECT_EQ(sink->calls.size(), 1u);
    // Source has no connection point for this interface, so there is nothing to connect to.
    EXPECT_FALSE(AfxConnectionAdvise(unknown, IID_IDispatch, sink->GetIDispatch(FALSE), FALSE,
                                     &cookie));
    delete sink;
    EXPECT_TRUE(deleted);
}

TEST(FrameworkAutomation, ReferencesOutliveTheTargetAndTheLastOneReleasesIt)
{
    // A reference kept after the target went answers nothing.
    ComPtr<IDispatch> kept;
    {
        Sink sink;
        // TRUE adds a reference for the caller, and attach takes it over without adding another.
        // The sink is destroyed at the end of the block while this reference lives on.
        kept = ComPtr<IDispatch>::attach(sink.GetIDispatch(TRUE));
    }
    EXPECT_EQ(call(kept.get(), 1001, {}), E_UNEXPECTED);
    kept.reset();

    // Without an owner keeping it, the target goes with the last reference.
    bool deleted = false;
    auto* sink = new Sink(&deleted);
    sink->keepOnFinalRelease = false;
    IDispatch* own = sink->GetIDispatch(FALSE);
    // This pair brings the count back to the target's own reference, which must not yet delete it.
    own->AddRef();
    own->Release();
    EXPECT_FALSE(deleted);
    // The count reaches zero, OnFinalRelease passes on to the base class, and the sink is deleted;
    // neither pointer may be used after this.
    own->Release();  // the target's own reference
    EXPECT_TRUE(deleted);
}

}  // namespace
