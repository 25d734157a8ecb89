#include <gtest/gtest.h>

#include "platform/com/EnumVariant.h"
#include "tests/platform/com/ComTestSupport.h"
#include "tests/platform/com/TestShop.h"

using namespace platform::com;
using kez::test::describeVariant;
using kez::test::ITestShop;
using kez::test::TestShop;

TEST(Objects, QueryInterfaceAnswersTheListedInterfacesAndTheirBases)
{
    long before = moduleLock().count();
    {
        ComPtr<ITestShop> shop = makeObject<TestShop<>>();
        EXPECT_EQ(moduleLock().count(), before + 1);
        ComPtr<IDispatch> dispatch = shop.as<IDispatch>();
        ComPtr<ISupportErrorInfo> support = shop.as<ISupportErrorInfo>();
        ASSERT_TRUE(dispatch);
        ASSERT_TRUE(support);
        EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(shop.get()));
        EXPECT_TRUE(sameObject(support.get(), dispatch.get()));  // one identity
        EXPECT_FALSE(shop.as<IEnumVARIANT>());
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(ITestShop::iid), S_OK);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    }
    EXPECT_EQ(moduleLock().count(), before);
}

TEST(Objects, AggregationDelegatesToTheOuterObject)
{
    kez::test::CountedObject outer;
    void* inner = nullptr;
    EXPECT_EQ((createInstance<TestShop<>>(&outer, ITestShop::iid, &inner)), CLASS_E_NOAGGREGATION);
    ASSERT_EQ((createInstance<TestShop<>>(&outer, IID_IUnknown, &inner)), S_OK);
    auto* innerUnknown = static_cast<IUnknown*>(inner);
    ITestShop* shop = nullptr;
    ASSERT_EQ(innerUnknown->QueryInterface(ITestShop::iid, reinterpret_cast<void**>(&shop)), S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the inner object's interfaces count on the outer object
    IUnknown* identity = nullptr;
    shop->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, &outer);
    identity->Release();
    shop->Release();
    EXPECT_EQ(outer.refs, 1u);
    long before = moduleLock().count();
    innerUnknown->Release();
    EXPECT_EQ(moduleLock().count(), before - 1);
}

TEST(Objects, EnumeratorReadsShortSkipsResetsAndClones)
{
    kez::test::CountedObject owner;
    ComPtr<ITestShop> shop = makeObject<TestShop<>>();
    std::vector<Variant> items;
    items.push_back(Variant(1));
    items.push_back(interfaceVariant(shop.get()));
    items.push_back(interfaceVariant(&owner));
    items.push_back(Variant(4));
    ComPtr<IEnumVARIANT> e = createEnumVariant(std::move(items), &owner);
    EXPECT_EQ(owner.refs, 3u);  // held by the enumerator, and by its item

    Variant chunk[3];
    ULONG fetched = 0;
    EXPECT_EQ(e->Next(3, nullptr, &fetched), E_POINTER);
    EXPECT_EQ(e->Next(2, chunk, nullptr), E_POINTER);
    ASSERT_EQ(e->Next(3, chunk, &fetched), S_OK);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(describeVariant(chunk[0]), "I4:1");
    EXPECT_EQ(chunk[1].vt, VT_DISPATCH);
    EXPECT_EQ(chunk[2].vt, VT_UNKNOWN);
    for (auto& v : chunk)
        v.clear();

    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(clone.out()), S_OK);
    EXPECT_EQ(e->Next(3, chunk, &fetched), S_FALSE);  // one left
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(describeVariant(chunk[0]), "I4:4");
    EXPECT_EQ(e->Next(1, chunk, nullptr), S_FALSE);

    Variant one;
    ASSERT_EQ(clone->Next(1, &one, nullptr), S_OK);  // the clone kept its own position
    EXPECT_EQ(describeVariant(one), "I4:4");
    EXPECT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(clone->Skip(2), S_OK);
    EXPECT_EQ(clone->Next(1, &one, nullptr), S_OK);
    EXPECT_EQ(one.vt, VT_UNKNOWN);
    EXPECT_EQ(clone->Skip(5), S_FALSE);
    one.clear();
    for (auto& v : chunk)
        v.clear();
    e.reset();
    clone.reset();
    EXPECT_EQ(owner.refs, 1u);
}
