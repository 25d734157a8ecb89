#include <gtest/gtest.h>

#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "tests/platform/com/ComTestSupport.h"

using platform::com::Bstr;
using platform::com::Variant;
using kez::test::describeVariant;

namespace {

Variant text(const char16_t* s) { return Variant(Bstr(s)); }
Variant cy(LONGLONG tenThousandths)
{
    CY c;
    c.int64 = tenThousandths;
    return Variant(c);
}

}  // namespace

TEST(Variant, ChangeTypeConvertsWithTheDocumentedRules)
{
    struct Case {
        Variant from;
        VARTYPE to;
        USHORT flags;
        HRESULT hr;
        const char* expected;
    };
    const Case cases[] = {
        {Variant(42), VT_BSTR, 0, S_OK, "BSTR:'42'"},
        {Variant(2.5), VT_I4, 0, S_OK, "I4:2"},  // ties go to the even neighbour
        {Variant(3.5), VT_I4, 0, S_OK, "I4:4"},
        {Variant(-2.5), VT_I4, 0, S_OK, "I4:-2"},
        {Variant(1e10), VT_I4, 0, DISP_E_OVERFLOW, nullptr},
        {text(u" 1,234 "), VT_I4, 0, S_OK, "I4:1234"},
        {text(u"3.7"), VT_I4, 0, S_OK, "I4:4"},
        {text(u"&HFF"), VT_I4, 0, S_OK, "I4:255"},
        {text(u"1e3"), VT_I2, 0, S_OK, "I2:1000"},
        {text(u"12abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
        {text(u""), VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
        {Variant(300), VT_UI1, 0, DISP_E_OVERFLOW, nullptr},
        {Variant(-1), VT_UI1, 0, DISP_E_OVERFLOW, nullptr},
        {Variant(-1), VT_UI4, 0, DISP_E_OVERFLOW, nullptr},
        {Variant::ofType(VT_UI4, 0xFFFFFFFF), VT_I4, 0, DISP_E_OVERFLOW, nullptr},
        {Variant::ofType(VT_I8, 1LL << 40), VT_I4, 0, DISP_E_OVERFLOW, nullptr},
        {Variant(true), VT_UI1, 0, S_OK, "UI1:255"},
        {Variant(true), VT_I4, 0, S_OK, "I4:-1"},
        {Variant(7), VT_BOOL, 0, S_OK, "BOOL:-1"},
        {Variant(0), VT_BOOL, 0, S_OK, "BOOL:0"},
        {text(u"True"), VT_BOOL, 0, S_OK, "BOOL:-1"},
        {text(u"false"), VT_BOOL, 0, S_OK, "BOOL:0"},
        {text(u"maybe"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, nullptr},
        {Variant(true), VT_BSTR, 0, S_OK, "BSTR:'-1'"},
        {Variant(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, "BSTR:'True'"},
        {Variant(0.1), VT_BSTR, 0, S_OK, "BSTR:'0.1'"},
        {Variant(0.1f), VT_BSTR, 0, S_OK, "BSTR:'0.1'"},
        {Variant(1e20), VT_BSTR, 0, S_OK, "BSTR:'1E+20'"},
        {Variant(-9875.9946), VT_CY, 0, S_OK, "CY:-98759946"},
        {cy(125000), VT_BSTR, 0, S_OK, "BSTR:'12.5'"},
        {cy(-98759946), VT_BSTR, 0, S_OK, "BSTR:'-9875.9946'"},
        {cy(125000), VT_R8, 0, S_OK, "R8:12.5"},
        {cy(25000), VT_I4, 0, S_OK, "I4:2"},
        {cy(35000), VT_I4, 0, S_OK, "I4:4"},
        {text(u"0.1"), VT_CY, 0, S_OK, "CY:1000"},
        {text(u"1.23455"), VT_CY, 0, S_OK, "CY:12346"},
        {text(u"1.23445"), VT_CY, 0, S_OK, "CY:12344"},
        {text(u"1.234451"), VT_CY, 0, S_OK, "CY:12345"},
        {Variant(3), VT_CY, 0, S_OK, "CY:30000"},
        {Variant(), VT_I4, 0, S_OK, "I4:0"},
        {Variant(), VT_BSTR, 0, S_OK, "BSTR:''"},
        {Variant::ofType(VT_NULL, 0), VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
        {Variant::ofType(VT_ERROR, DISP_E_PARAMNOTFOUND), VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
        {Variant(5), VT_EMPTY, 0, S_OK, "EMPTY"},
        {Variant::fromDate(36526.75), VT_BSTR, 0, S_OK, "BSTR:'1/1/2000 6:00:00 PM'"},
        {Variant::fromDate(36526), VT_BSTR, 0, S_OK, "BSTR:'1/1/2000'"},
        {Variant::fromDate(0.25), VT_BSTR, 0, S_OK, "BSTR:'6:00:00 AM'"},
        {text(u"1/1/2000 6:00 PM"), VT_DATE, 0, S_OK, "DATE:36526.75"},
        {text(u"2000-01-02"), VT_DATE, 0, S_OK, "DATE:36527"},
        {text(u"13/45/2000"), VT_DATE, 0, DISP_E_TYPEMISMATCH, nullptr},
        {Variant(2), VT_DATE, 0, S_OK, "DATE:2"},
        {Variant(1e9), VT_DATE, 0, DISP_E_OVERFLOW, nullptr},
        {Variant(5), static_cast<VARTYPE>(VT_I4 | VT_BYREF), 0, DISP_E_BADVARTYPE, nullptr},
        {Variant::ofType(0x7F, 0), VT_I4, 0, DISP_E_BADVARTYPE, nullptr},
        {Variant(5), VT_DISPATCH, 0, DISP_E_TYPEMISMATCH, nullptr},
    };
    for (const auto& c : cases) {
        Variant result;
        HRESULT hr = VariantChangeType(&result, &c.from, c.flags, c.to);
        SCOPED_TRACE(describeVariant(c.from) + " to VT " + std::to_string(c.to));
        EXPECT_EQ(hr, c.hr);
        if (c.expected)
            EXPECT_EQ(describeVariant(result), c.expected);
        else
            EXPECT_EQ(result.vt, VT_EMPTY);  // the target is untouched on failure
    }
}

TEST(Variant, ChangeTypeReadsThroughReferencesAndConvertsInPlace)
{
    LONG value = 5;
    Variant ref = Variant::byRef(VT_I4, &value);
    Variant asText;
    ASSERT_EQ(VariantChangeType(&asText, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(describeVariant(asText), "BSTR:'5'");

    Variant inner(Bstr(u"17"));
    Variant refToVariant = Variant::byRef(VT_VARIANT, &inner);
    Variant number;
    ASSERT_EQ(VariantChangeType(&number, &refToVariant, 0, VT_I4), S_OK);
    EXPECT_EQ(describeVariant(number), "I4:17");

    Variant self(Bstr(u"42"));
    ASSERT_EQ(self.changeType(VT_I4), S_OK);  // the string is freed, the number stays
    EXPECT_EQ(describeVariant(self), "I4:42");
}

TEST(Variant, CopyAndClearOwnStringsReferencesAndArrays)
{
    kez::test::CountedObject object;
    {
        Variant holder(static_cast<IUnknown*>(&object));
        EXPECT_EQ(object.refs, 2u);
        Variant copy(holder);
        EXPECT_EQ(object.refs, 3u);
        Variant moved(std::move(copy));
        EXPECT_EQ(object.refs, 3u);
        EXPECT_EQ(copy.vt, VT_EMPTY);
    }
    EXPECT_EQ(object.refs, 1u);

    const char16_t withZero[] = {u'x', u'\0', u'y'};
    Variant original(Bstr(std::u16string_view(withZero, 3)));
    Variant copy(original);
    EXPECT_NE(copy.bstrVal, original.bstrVal);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);

    SAFEARRAY* numbers = SafeArrayCreateVector(VT_I4, 0, 2);
    LONG index = 0, seven = 7;
    SafeArrayPutElement(numbers, &index, &seven);
    Variant array = Variant::array(VT_I4, numbers);
    Variant arrayCopy(array);
    LONG eight = 8;
    SafeArrayPutElement(numbers, &index, &eight);
    LONG read = 0;
    SafeArrayGetElement(arrayCopy.parray, &index, &read);
    EXPECT_EQ(read, 7);

    BSTR target = SysAllocString(u"by reference");
    Variant ref = Variant::byRef(VT_BSTR, &target);
    Variant owned;
    ASSERT_EQ(VariantCopyInd(&owned, &ref), S_OK);
    EXPECT_EQ(describeVariant(owned), "BSTR:'by reference'");
    EXPECT_NE(owned.bstrVal, target);
    ref.clear();  // a reference owns nothing
    SysFreeString(target);

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x7F;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}
