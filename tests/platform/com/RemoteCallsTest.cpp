// Calls between processes: every type the marshaller carries, interfaces both ways, call-backs,
// error objects, enumerators and late binding, each through a test server process.

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "tests/platform/com/RemoteFixture.h"

using namespace platform::com;
using namespace kez::test;

namespace {

using RemoteCalls = RemoteFixture;

SAFEARRAY* vectorOf(VARTYPE vt, std::initializer_list<LONG> values, LONG lower = 0)
{
    SAFEARRAY* array = SafeArrayCreateVector(vt, lower, static_cast<ULONG>(values.size()));
    LONG i = lower;
    for (LONG v : values) {
        Variant element(v);
        if (vt != VT_VARIANT)
            element.changeType(vt);
        const void* value = vt == VT_BSTR      ? static_cast<const void*>(element.bstrVal)
                            : vt == VT_VARIANT ? static_cast<const void*>(&element)
                                               : &element.llVal;
        SafeArrayPutElement(array, &i, value);
        ++i;
    }
    return array;
}

// A readable rendering of an array: tag, bounds (leftmost first) and elements in memory order.
std::string describeArray(SAFEARRAY* array)
{
    if (!array)
        return "null";
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(array, &vt);
    std::string out = "VT " + std::to_string(vt) + " [";
    ULONG count = 1;
    for (UINT d = 1; d <= SafeArrayGetDim(array); ++d) {
        LONG lower = 0, upper = 0;
        SafeArrayGetLBound(array, d, &lower);
        SafeArrayGetUBound(array, d, &upper);
        out += std::to_string(lower) + ".." + std::to_string(upper) + " ";
        count *= static_cast<ULONG>(upper - lower + 1);
    }
    out += "]";
    char* data = static_cast<char*>(array->pvData);
    for (ULONG i = 0; i < count; ++i) {
        VARIANT element;
        VariantInit(&element);
        if (vt == VT_VARIANT) {
            element = *reinterpret_cast<VARIANT*>(data + i * array->cbElements);
        } else {
            element.vt = vt;
            std::memcpy(&element.llVal, data + i * array->cbElements, array->cbElements);
        }
        out += " " + (element.vt & VT_ARRAY ? describeArray(element.parray)
                                            : describeVariant(element));
    }
    return out;
}

std::string describe(const VARIANT& v)
{
    return v.vt & VT_ARRAY ? describeArray(v.parray) : describeVariant(v);
}

TEST_F(RemoteCalls, StringsKeepNullEmptyEmbeddedZerosAndOddLengths)
{
    auto object = create();
    const Bstr cases[] = {
        Bstr(),
        Bstr(u""),
        Bstr(u"Unable to select the new car"),
        Bstr(std::u16string_view(u"a\0b\0\0c", 6)),
        Bstr::attach(SysAllocStringByteLen("odd", 3)),
        Bstr(u"\u00e9t\u00e9 \u20ac"),
        // 24 MB each way: far more than a socket takes at once, so both ends send what waits
        // as the other reads.
        Bstr(std::u16string(12u << 20, u'k')),
    };
    for (const Bstr& text : cases) {
        Bstr copy;
        ASSERT_EQ(object->EchoString(text, copy.out()), S_OK);
        EXPECT_EQ(copy.isNull(), text.isNull());
        EXPECT_EQ(SysStringByteLen(copy), SysStringByteLen(text));
        EXPECT_EQ(copy.view(), text.view());
    }
}

TEST_F(RemoteCalls, VariantsKeepTagAndValue)
{
    auto object = create();
    CY price;
    price.int64 = -98759946;
    const Variant cases[] = {
        Variant(),
        Variant::ofType(VT_NULL, 0),
        Variant::ofType(VT_I1, -5),
        Variant::ofType(VT_UI1, 250),
        Variant::ofType(VT_I2, -32768),
        Variant::ofType(VT_UI2, 65535),
        Variant(LONG{-2147483647 - 1}),
        Variant::ofType(VT_UI4, 4294967295LL),
        Variant::ofType(VT_I8, -1234567890123LL),
        Variant(1.5f),
        Variant(-0.1),
        Variant(price),
        Variant::fromDate(45000.75),
        Variant(true),
        Variant::ofType(VT_ERROR, DISP_E_PARAMNOTFOUND),
        Variant(u"text"),
        Variant(Bstr()),
        Variant::array(VT_I1, vectorOf(VT_I1, {-1, 0, 127})),
        Variant::array(VT_BSTR, vectorOf(VT_BSTR, {1, 22, 333}, 1)),
        Variant::array(VT_VARIANT, vectorOf(VT_VARIANT, {7, 8})),
    };
    for (const Variant& value : cases) {
        Variant copy;
        ASSERT_EQ(object->EchoVariant(value, &copy), S_OK) << describe(value);
        EXPECT_EQ(describe(copy), describe(value));
    }
}

TEST_F(RemoteCalls, ByReferenceVariantTravelsAsItsValue)
{
    auto object = create();
    LONG number = 42;
    Variant copy;
    ASSERT_EQ(object->EchoVariant(Variant::byRef(VT_I4, &number), &copy), S_OK);
    EXPECT_EQ(describe(copy), "I4:42");
}

TEST_F(RemoteCalls, ArraysKeepElementTypeBoundsAndNesting)
{
    auto object = create();
    SAFEARRAYBOUND bounds[2] = {{2, -1}, {3, 5}};
    SAFEARRAY* grid = SafeArrayCreate(VT_I4, 2, bounds);
    for (LONG i = 0; i < 6; ++i)
        static_cast<LONG*>(grid->pvData)[i] = i * 11;
    SAFEARRAY* nested = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG at = 0;
    Variant inner = Variant::array(VT_UI1, vectorOf(VT_UI1, {9, 8, 7}));
    SafeArrayPutElement(nested, &at, &inner);
    at = 1;
    Variant word(u"word");
    SafeArrayPutElement(nested, &at, &word);
    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);  // the first element stays null
    at = 1;
    SafeArrayPutElement(strings, &at, Bstr(u"second").get());
    SAFEARRAY* empty = SafeArrayCreateVector(VT_R8, 0, 0);

    for (SAFEARRAY* array : {grid, nested, strings, empty, static_cast<SAFEARRAY*>(nullptr)}) {
        SAFEARRAY* copy = nullptr;
        ASSERT_EQ(object->EchoArray(array, &copy), S_OK);
        EXPECT_EQ(describeArray(copy), describeArray(array));
        SafeArrayDestroy(copy);
        SafeArrayDestroy(array);
    }
}

TEST_F(RemoteCalls, ScalarsKeepTheirBits)
{
    auto object = create();
    CY cy;
    cy.int64 = 123456789;
    signed char i1 = 0;
    unsigned char ui1 = 0;
    VARIANT_BOOL flag = 0;
    float r4 = 0;
    double r8 = 0;
    CY cyOut{};
    DATE date = 0;
    ASSERT_EQ(object->Mirror(-128, 1, VARIANT_TRUE, 2.5f, 1e-300, cy, 36526.5, &i1, &ui1, &flag,
                             &r4, &r8, &cyOut, &date),
              S_OK);
    EXPECT_EQ(i1, -128);  // -(-128) wraps
    EXPECT_EQ(ui1, 254);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(r4, -2.5f);
    EXPECT_EQ(r8, -1e-300);
    EXPECT_EQ(cyOut.int64, -123456789);
    EXPECT_EQ(date, 36527.5);
}

TEST_F(RemoteCalls, ObjectsTravelBothWaysAndComeHomeAsThemselves)
{
    auto object = create();
    auto local = makeObject<RemoteObject>();
    IRemoteTest* mine = local.get();

    ASSERT_EQ(object->put_Peer(mine), S_OK);
    ComPtr<IRemoteTest> back;
    ASSERT_EQ(object->get_Peer(back.out()), S_OK);
    EXPECT_EQ(back.get(), mine);

    // As a VARIANT: the local object comes home as itself, the server's proxy stays one proxy.
    Variant copy;
    ASSERT_EQ(object->EchoVariant(Variant(static_cast<IDispatch*>(mine)), &copy), S_OK);
    ASSERT_EQ(copy.vt, VT_DISPATCH);
    EXPECT_TRUE(sameObject(copy.pdispVal, mine));
    Variant remote;
    ASSERT_EQ(object->EchoVariant(Variant(static_cast<IUnknown*>(object.get())), &remote), S_OK);
    ASSERT_EQ(remote.vt, VT_UNKNOWN);
    EXPECT_TRUE(sameObject(remote.punkVal, object.get()));
    ComPtr<IUnknown> identity;
    object->QueryInterface(IID_IUnknown, identity.outVoid());
    EXPECT_EQ(remote.punkVal, identity.get());

    ASSERT_EQ(object->put_Peer(nullptr), S_OK);
    ASSERT_EQ(object->get_Peer(back.out()), S_OK);
    EXPECT_EQ(back.get(), nullptr);
}

TEST_F(RemoteCalls, CallBacksNestAcrossProcesses)
{
    auto server = create();
    auto client = makeObject<RemoteObject>();
    client->put_Peer(server.get());
    ASSERT_EQ(server->put_Peer(client.get()), S_OK);

    Bstr trace;
    ASSERT_EQ(server->Trace(4, trace.out()), S_OK);
    std::string s = std::to_string(processOf(server.get()));
    std::string c = std::to_string(::getpid());
    EXPECT_EQ(trace.ansi(), s + ">" + c + ">" + s + ">" + c + ">" + s);

    server->put_Peer(nullptr);
    client->put_Peer(nullptr);
}

TEST_F(RemoteCalls, ErrorObjectTravelsWithTheFailingCall)
{
    auto object = create();
    HRESULT code = hresult(0x80018002);
    HRESULT hr = object->Fail(code, Bstr(u"Unable to select the new car."));
    EXPECT_EQ(hr, code);
    ComPtr<IErrorInfo> info = takeErrorInfo(object.get(), IRemoteTest::iid);
    ASSERT_TRUE(info);
    Bstr description, source;
    GUID guid{};
    info->GetDescription(description.out());
    info->GetSource(source.out());
    info->GetGUID(&guid);
    EXPECT_EQ(description.ansi(), "Unable to select the new car.");
    EXPECT_EQ(source.ansi(), "KezTest.Remote");
    EXPECT_EQ(guid, IRemoteTest::iid);

    try {
        checkResult(object->Fail(E_INVALIDARG, Bstr(u"bad")), object.get(), IRemoteTest::iid);
        ADD_FAILURE() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.error(), E_INVALIDARG);
        EXPECT_EQ(e.description(), "bad");
    }
}

TEST_F(RemoteCalls, NullOutPointersFailBeforeReachingTheServer)
{
    auto object = create();
    EXPECT_EQ(object->Add(1, 2, nullptr), RPC_X_NULL_REF_POINTER);
    EXPECT_EQ(object->EchoString(Bstr(u"x"), nullptr), RPC_X_NULL_REF_POINTER);
    LONG sum = 0;
    EXPECT_EQ(object->Add(1, 2, &sum), S_OK);
    EXPECT_EQ(sum, 3);
}

TEST_F(RemoteCalls, EnumeratorsWalkInChunks)
{
    auto object = create();
    ComPtr<IEnumVARIANT> items;
    ASSERT_EQ(object->get_Items(items.out()), S_OK);
    std::vector<std::string> seen;
    VARIANT chunk[64];
    ULONG fetched = 0;
    HRESULT hr = S_OK;
    do {
        hr = items->Next(64, chunk, &fetched);
        ASSERT_TRUE(SUCCEEDED(hr));
        for (ULONG i = 0; i < fetched; ++i) {
            seen.push_back(describeVariant(chunk[i]));
            if (chunk[i].vt == VT_DISPATCH) {
                EXPECT_TRUE(sameObject(chunk[i].pdispVal, object.get()));
            }
            VariantClear(&chunk[i]);
        }
    } while (hr == S_OK);
    ASSERT_EQ(seen.size(), 102u);
    EXPECT_EQ(seen.front(), "I4:1");
    EXPECT_EQ(seen[100], "BSTR:'last but one'");
    EXPECT_EQ(seen.back(), "VT 0x9");

    ASSERT_EQ(items->Reset(), S_OK);
    ASSERT_EQ(items->Skip(99), S_OK);
    ComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(items->Clone(clone.out()), S_OK);
    Variant one;
    ASSERT_EQ(clone->Next(1, &one, nullptr), S_OK);
    EXPECT_EQ(describeVariant(one), "I4:100");
    EXPECT_EQ(items->Next(2, chunk, nullptr), E_POINTER);
}

TEST_F(RemoteCalls, LateBindingReachesTheServer)
{
    auto object = create();
    UINT count = 0;
    ASSERT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(object->GetTypeInfo(0, 0, info.out()), S_OK);
    Bstr name;
    info->GetDocumentation(-1, name.out(), nullptr, nullptr, nullptr);
    EXPECT_EQ(name.ansi(), "IRemoteTest");

    Variant sum;
    ASSERT_EQ(invokeByName(object.get(), u"add", DISPATCH_METHOD, {Variant(LONG{40}), Variant(u"2")},
                           &sum),
              S_OK);
    EXPECT_EQ(describeVariant(sum), "I4:42");

    // A reference argument is [in, out]: the member's result comes back through it.
    Variant copy(u"old");
    ASSERT_EQ(invokeByName(object.get(), u"EchoVariant", DISPATCH_METHOD,
                           {Variant(2.5), Variant::byRef(VT_VARIANT, &copy)}, nullptr),
              S_OK);
    EXPECT_EQ(describeVariant(copy), "R8:2.5");

    EXCEPINFO exception{};
    EXPECT_EQ(invokeByName(object.get(), u"Fail", DISPATCH_METHOD,
                           {Variant(LONG{E_UNEXPECTED}), Variant(u"Must set a vehicle")}, nullptr,
                           &exception),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_UNEXPECTED);
    EXPECT_EQ(bstrToAnsi(exception.bstrDescription), "Must set a vehicle");
    clearExceptionInfo(&exception);

    EXPECT_EQ(invokeByName(object.get(), u"NoSuchMember", DISPATCH_METHOD, {}, nullptr),
              DISP_E_UNKNOWNNAME);
}

}  // namespace
