#include <gtest/gtest.h>

#include <vector>

#include "platform/com/ComError.h"
#include "tests/platform/com/ComTestSupport.h"
#include "tests/platform/com/TestShop.h"

using namespace platform::com;
using kez::test::describeVariant;
using kez::test::ITestShop;
using kez::test::TestShop;

namespace {

struct Call {
    DISPID id;
    WORD flags;
    std::vector<Variant> positional;  // in parameter order
    std::vector<std::pair<DISPID, Variant>> named = {};
};

struct Outcome {
    HRESULT hr;
    std::string result;
    UINT argumentError;
};

Outcome invoke(IDispatch* object, Call call, EXCEPINFO* exception = nullptr)
{
    // rgvarg: the named arguments first, then the positional ones last to first.
    std::vector<VARIANT> args;
    std::vector<DISPID> names;
    for (auto& [id, value] : call.named) {
        args.push_back(value);
        names.push_back(id);
    }
    for (auto it = call.positional.rbegin(); it != call.positional.rend(); ++it)
        args.push_back(*it);
    DISPPARAMS params{args.data(), names.data(), static_cast<UINT>(args.size()),
                      static_cast<UINT>(names.size())};
    Variant result;
    UINT argumentError = 99;
    HRESULT hr = object->Invoke(call.id, IID_NULL, LOCALE_USER_DEFAULT, call.flags, &params,
                                &result, exception, &argumentError);
    return {hr, describeVariant(result), argumentError};
}

Variant text(const char16_t* s) { return Variant(Bstr(s)); }

}  // namespace

TEST(Dispatch, InvokeConvertsArgumentsAndReportsEachFailure)
{
    ComPtr<ITestShop> shop = makeObject<TestShop<>>();
    struct Case {
        const char* what;
        Call call;
        HRESULT hr;
        const char* result;
        UINT argumentError = 99;
    };
    const Variant notGiven = Variant::ofType(VT_ERROR, DISP_E_PARAMNOTFOUND);
    const Case cases[] = {
        {"two numbers", {1, DISPATCH_METHOD, {Variant(2), Variant(3)}}, S_OK, "I4:5"},
        {"converted", {1, DISPATCH_METHOD, {text(u"2"), Variant(3.4)}}, S_OK, "I4:5"},
        {"method or get", {1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Variant(1), Variant(1)}},
         S_OK, "I4:2"},
        {"mismatch", {1, DISPATCH_METHOD, {text(u"x"), Variant(3)}}, DISP_E_TYPEMISMATCH,
         "EMPTY", 1},
        {"overflowing", {1, DISPATCH_METHOD, {Variant(1), Variant(1e12)}}, DISP_E_TYPEMISMATCH,
         "EMPTY", 0},
        {"too few", {1, DISPATCH_METHOD, {Variant(1)}}, DISP_E_BADPARAMCOUNT, "EMPTY"},
        {"too many", {1, DISPATCH_METHOD, {Variant(1), Variant(2), Variant(3)}},
         DISP_E_BADPARAMCOUNT, "EMPTY"},
        {"no such member", {99, DISPATCH_METHOD, {}}, DISP_E_MEMBERNOTFOUND, "EMPTY"},
        {"method as property", {1, DISPATCH_PROPERTYGET, {Variant(1), Variant(2)}},
         DISP_E_MEMBERNOTFOUND, "EMPTY"},
        {"named by position", {1, DISPATCH_METHOD, {Variant(1)}, {{1, Variant(10)}}}, S_OK,
         "I4:11"},
        {"named twice", {1, DISPATCH_METHOD, {Variant(1)}, {{0, Variant(10)}}},
         DISP_E_PARAMNOTFOUND, "EMPTY", 1},
        {"named outside", {1, DISPATCH_METHOD, {Variant(1)}, {{7, Variant(10)}}},
         DISP_E_PARAMNOTFOUND, "EMPTY", 0},
        {"required not given", {1, DISPATCH_METHOD, {Variant(1), notGiven}},
         DISP_E_PARAMNOTOPTIONAL, "EMPTY"},
        {"three kinds", {3, DISPATCH_METHOD, {Variant(12), text(u"2.5"), Variant(1)}}, S_OK,
         "BSTR:'12|2.500000|-1'"},
        {"default member", {DISPID_VALUE, DISPATCH_PROPERTYGET, {}}, S_OK, "I4:42"},
        {"currency", {6, DISPATCH_PROPERTYGET, {}}, S_OK, "CY:-98759946"},
        {"variant in and out", {8, DISPATCH_METHOD, {text(u"as is")}}, S_OK, "BSTR:'as is'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome o = invoke(shop.get(), c.call);
        EXPECT_EQ(o.hr, c.hr);
        EXPECT_EQ(o.result, c.result);
        if (c.argumentError != 99) {
            EXPECT_EQ(o.argumentError, c.argumentError);
        }
    }

    // A tag that does not exist is refused as such, with its position.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    args[0].vt = VT_I4;
    args[1].vt = 0x7F;
    DISPPARAMS params{args, nullptr, 2, 0};
    UINT argumentError = 99;
    EXPECT_EQ(shop->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                           &argumentError),
              DISP_E_BADVARTYPE);
    EXPECT_EQ(argumentError, 1u);
}

TEST(Dispatch, PropertiesAndReferencesWriteThroughTheCallersStorage)
{
    ComPtr<ITestShop> shop = makeObject<TestShop<>>();
    Outcome put = invoke(shop.get(), {2, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, text(u"Brakes")}}});
    ASSERT_EQ(put.hr, S_OK);
    EXPECT_EQ(invoke(shop.get(), {2, DISPATCH_PROPERTYGET, {}}).result, "BSTR:'Brakes'");

    // [out] through a reference of its own type, and through a reference to a VARIANT that
    // held a string: the string is freed and the VARIANT becomes the parameter's type.
    LONG found = 0;
    Variant holder(Bstr(u"old contents"));
    Outcome lookup = invoke(shop.get(), {4, DISPATCH_METHOD, {Variant(7), Variant::byRef(VT_I4, &found)}});
    EXPECT_EQ(lookup.hr, S_OK);
    EXPECT_EQ(lookup.result, "BSTR:'item 7'");
    EXPECT_EQ(found, 70);
    lookup = invoke(shop.get(), {4, DISPATCH_METHOD, {Variant(8), Variant::byRef(VT_VARIANT, &holder)}});
    EXPECT_EQ(lookup.hr, S_OK);
    EXPECT_EQ(describeVariant(holder), "I4:80");

    BSTR wrongType = nullptr;
    lookup = invoke(shop.get(), {4, DISPATCH_METHOD, {Variant(8), Variant::byRef(VT_BSTR, &wrongType)}});
    EXPECT_EQ(lookup.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(lookup.argumentError, 0u);
    EXPECT_EQ(invoke(shop.get(), {4, DISPATCH_METHOD, {Variant(8), Variant(5)}}).hr,
              DISP_E_TYPEMISMATCH);

    // An interface result arrives as VT_DISPATCH, and an object converts through its default
    // member.
    Variant self;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(shop->Invoke(7, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &self, nullptr, nullptr), S_OK);
    ASSERT_EQ(self.vt, VT_DISPATCH);
    EXPECT_TRUE(sameObject(self.pdispVal, shop.get()));
    ASSERT_EQ(self.changeType(VT_BSTR), S_OK);
    EXPECT_EQ(describeVariant(self), "BSTR:'42'");
}

TEST(Dispatch, FailingMembersFillTheExceptionFromTheErrorObject)
{
    ComPtr<ITestShop> shop = makeObject<TestShop<>>();
    EXCEPINFO exception{};
    Outcome o = invoke(shop.get(), {5, DISPATCH_METHOD, {Variant(static_cast<LONG>(0x80018002))}}, &exception);
    EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, static_cast<SCODE>(0x80018002));
    EXPECT_EQ(bstrToAnsi(exception.bstrDescription), "Unable to select the car");
    EXPECT_EQ(bstrToAnsi(exception.bstrSource), "Test.Shop");
    clearExceptionInfo(&exception);
    IErrorInfo* left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);  // taken by the call

    o = invoke(shop.get(), {5, DISPATCH_METHOD, {Variant(static_cast<LONG>(E_ACCESSDENIED))}});
    EXPECT_EQ(o.hr, E_ACCESSDENIED);
    ComPtr<IErrorInfo> info = takeErrorInfo(shop.get(), ITestShop::iid);
    ASSERT_TRUE(info);
    Bstr description;
    info->GetDescription(description.out());
    EXPECT_EQ(description.ansi(), "Unable to select the car");

    // The client's exception: the code, the error object and the message text rules.
    shop->Fail(static_cast<LONG>(0x80018001));
    try {
        checkResult(static_cast<HRESULT>(0x80018001), shop.get(), ITestShop::iid);
        FAIL() << "no exception";
    } catch (const ComError& e) {
        EXPECT_EQ(e.error(), static_cast<HRESULT>(0x80018001));
        EXPECT_EQ(e.description(), "Unable to select the car");
        EXPECT_EQ(e.errorMessage(), "Unknown error 0x80018001");
    }
    struct Text {
        HRESULT hr;
        const char* message;
    };
    for (const Text& t : {Text{E_INVALIDARG, "The parameter is incorrect."},
                          Text{DISP_E_TYPEMISMATCH, "Type mismatch."},
                          Text{hresult(0x80040205), "IDispatch error #5"},
                          Text{hresult(0x800103EC), "Unknown error 0x800103EC"}})
        EXPECT_EQ(ComError(t.hr).errorMessage(), t.message);
    // A class that does not vouch for the interface gets no error object through.
    shop->Fail(E_FAIL);
    EXPECT_FALSE(takeErrorInfo(shop.get(), IID_IDispatch));
}

TEST(Dispatch, NamesResolveWithoutCaseAndRulesChangePerClass)
{
    ComPtr<ITestShop> shop = makeObject<TestShop<>>();
    const char16_t* names[] = {u"ADD", u"b", u"a"};
    DISPID ids[3];
    ASSERT_EQ(shop->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 3, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);
    const char16_t* unknown[] = {u"add", u"zz"};
    EXPECT_EQ(shop->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(unknown), 2, 0, ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    const char16_t* missing[] = {u"get_Name"};
    EXPECT_EQ(shop->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(missing), 1, 0, ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(invoke(shop.get(), {1, DISPATCH_METHOD, {}}).hr, DISP_E_BADPARAMCOUNT);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(shop->Invoke(1, ITestShop::iid, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(shop->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);

    constexpr DispatchRules strict{.namedArguments = false,
                                   .getPrefixNames = true,
                                   .parameterNamesAlone = true,
                                   .missingParameters = DISP_E_BADVARTYPE};
    ComPtr<ITestShop> other = makeObject<TestShop<strict>>();
    EXPECT_EQ(invoke(other.get(), {1, DISPATCH_METHOD, {Variant(1)}, {{1, Variant(10)}}}).hr,
              DISP_E_NONAMEDARGS);
    EXPECT_EQ(invoke(other.get(), {2, DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, text(u"x")}}}).hr,
              S_OK);
    ASSERT_EQ(other->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(missing), 1, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 2);
    const char16_t* parameter[] = {u"amount"};
    ASSERT_EQ(other->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(parameter), 1, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(other->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              DISP_E_BADVARTYPE);
}

TEST(Dispatch, TypeInformationAndSlotsComeFromTheDescription)
{
    ComPtr<ITestShop> shop = makeObject<TestShop<>>();
    UINT count = 0;
    shop->GetTypeInfoCount(&count);
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(shop->GetTypeInfo(1, 0, info.out()), DISP_E_BADINDEX);
    ASSERT_EQ(shop->GetTypeInfo(0, 0, info.out()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, ITestShop::iid);
    EXPECT_EQ(attributes->cFuncs, 10);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attributes);
    Bstr name;
    ASSERT_EQ(info->GetDocumentation(3, name.out(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.ansi(), "Describe");

    const InterfaceDesc& d = ITestShop::description();
    EXPECT_EQ(d.slotCount(), 17);
    for (std::size_t i = 0; i < d.members().size(); ++i)
        EXPECT_EQ(d.members()[i].slot, static_cast<int>(7 + i)) << d.members()[i].name;
    EXPECT_STREQ(d.memberAtSlot(11)->name, "Lookup");
    EXPECT_STREQ(d.memberAtSlot(4)->name, "GetTypeInfo");
    ASSERT_NE(d.members()[4].retval(), nullptr);
    EXPECT_STREQ(d.members()[4].retval()->name, "text");
    EXPECT_EQ(d.members()[4].argumentCount(), 2u);
}
