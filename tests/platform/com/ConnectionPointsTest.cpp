#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/ConnectionPoints.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"
#include "tests/platform/com/ComTestSupport.h"

using namespace platform::com;
using kez::test::describeVariant;

namespace {

// An outgoing dispatch interface, and another outgoing interface nobody implements.
struct DShopEvents : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C40");
};
constexpr IID IID_OtherEvents = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C41");

class EventSource : public ConnectionPointContainerImpl {
public:
    using Interfaces = InterfaceList<IConnectionPointContainer>;
    EventSource() : events(addConnectionPoint(DShopEvents::iid))
    {
        addConnectionPoint(IID_OtherEvents);
    }
    ConnectionPoint& events;
};

// A sink that records the events it gets; the one named `canceller` sets its by-reference
// argument, the one named `leaver` unadvises itself when called.
class Sink : public DShopEvents {
public:
    using Interfaces = InterfaceList<DShopEvents>;

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override
    {
        std::string call = std::to_string(id);
        for (UINT i = params->cArgs; i-- > 0;) {
            const VARIANT& v = params->rgvarg[i];
            if (v.vt == (VT_BYREF | VT_BOOL)) {
                call += " ref";
                if (canceller)
                    *v.pboolVal = VARIANT_TRUE;
            } else {
                call += " " + describeVariant(v);
            }
        }
        calls.push_back(call);
        if (leaver)
            point->Unadvise(cookie);
        return id == 99 ? E_FAIL : S_OK;
    }

    std::vector<std::string> calls;
    bool canceller = false;
    bool leaver = false;
    IConnectionPoint* point = nullptr;
    DWORD cookie = 0;
};

}  // namespace

TEST(ConnectionPoints, SinksAreAdvisedCalledAndUnadvised)
{
    ComPtr<ComObject<EventSource>> source = makeObject<EventSource>();
    ComPtr<IConnectionPointContainer> container = source.as<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, point.out()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(DShopEvents::iid, point.out()), S_OK);
    ComPtr<IConnectionPointContainer> back;
    ASSERT_EQ(point->GetConnectionPointContainer(back.out()), S_OK);
    EXPECT_TRUE(sameObject(back.get(), source.get()));

    auto first = makeObject<Sink>();
    auto second = makeObject<Sink>();
    second->canceller = true;
    DWORD firstCookie = 0, secondCookie = 0;
    ASSERT_EQ(point->Advise(first.get(), &firstCookie), S_OK);
    ASSERT_EQ(point->Advise(second.get(), &secondCookie), S_OK);
    EXPECT_EQ(firstCookie, 1u);
    EXPECT_EQ(secondCookie, 2u);
    kez::test::CountedObject notASink;
    DWORD none = 7;
    EXPECT_EQ(point->Advise(&notASink, &none), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(none, 0u);

    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(source->events.fire(250, {Variant(7), Variant::byRef(VT_BOOL, &cancel)}), S_OK);
    EXPECT_EQ(cancel, VARIANT_TRUE);
    EXPECT_EQ(first->calls, std::vector<std::string>{"250 I4:7 ref"});
    EXPECT_EQ(second->calls, std::vector<std::string>{"250 I4:7 ref"});

    // A sink that leaves while it is called; the others are still called; a failure is answered.
    first->leaver = true;
    first->point = point.get();
    first->cookie = firstCookie;
    EXPECT_EQ(source->events.fire(99), E_FAIL);
    EXPECT_EQ(second->calls.back(), "99");
    EXPECT_EQ(source->events.sinks().size(), 1u);
    EXPECT_EQ(point->Unadvise(firstCookie), CONNECT_E_NOCONNECTION);

    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.out()), S_OK);
    CONNECTDATA data[2];
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(2, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(data[0].dwCookie, secondCookie);
    EXPECT_TRUE(sameObject(data[0].pUnk, second.get()));
    data[0].pUnk->Release();

    ASSERT_EQ(point->Unadvise(secondCookie), S_OK);
    EXPECT_TRUE(source->events.sinks().empty());
}

TEST(ConnectionPoints, PointsAreEnumeratedAndCountOnTheirObject)
{
    ComPtr<ComObject<EventSource>> source = makeObject<EventSource>();
    ComPtr<IConnectionPointContainer> container = source.as<IConnectionPointContainer>();
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.out()), S_OK);
    IConnectionPoint* found[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(points->Next(3, found, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    IID iids[2];
    found[0]->GetConnectionInterface(&iids[0]);
    found[1]->GetConnectionInterface(&iids[1]);
    EXPECT_EQ(iids[0], DShopEvents::iid);
    EXPECT_EQ(iids[1], IID_OtherEvents);
    found[0]->Release();

    // The object lives while only a point is held.
    auto sink = makeObject<Sink>();
    DWORD cookie = 0;
    ASSERT_EQ(found[1]->Advise(sink.get(), &cookie), CONNECT_E_CANNOTCONNECT);
    points.reset();
    container.reset();
    source.reset();
    IID iid{};
    EXPECT_EQ(found[1]->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID_OtherEvents);
    found[1]->Release();  // the last reference: the object goes
}
