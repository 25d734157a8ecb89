#include <gtest/gtest.h>

#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

using platform::com::Bstr;
using platform::com::Variant;

TEST(SafeArray, VectorsCopyElementsInAndOut)
{
    SAFEARRAY* names = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(names, nullptr);
    LONG lower = 0, upper = 0;
    EXPECT_EQ(SafeArrayGetLBound(names, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(names, 1, &upper), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(SafeArrayGetLBound(names, 2, &lower), DISP_E_BADINDEX);
    VARTYPE vt = VT_EMPTY;
    SafeArrayGetVartype(names, &vt);
    EXPECT_EQ(vt, VT_BSTR);

    Bstr first(u"first");
    LONG index = 1;
    ASSERT_EQ(SafeArrayPutElement(names, &index, first.get()), S_OK);
    ASSERT_EQ(SafeArrayPutElement(names, &index, first.get()), S_OK);  // replaces, frees the old
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(names, &index, &out), S_OK);
    EXPECT_EQ(platform::com::bstrView(out), u"first");
    EXPECT_NE(out, first.get());
    SysFreeString(out);

    for (LONG outside : {0, 4}) {
        EXPECT_EQ(SafeArrayGetElement(names, &outside, &out), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayPutElement(names, &outside, first.get()), DISP_E_BADINDEX);
    }

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(names, &copy), S_OK);
    SafeArrayDestroy(names);
    ASSERT_EQ(SafeArrayGetElement(copy, &index, &out), S_OK);
    EXPECT_EQ(platform::com::bstrView(out), u"first");
    SysFreeString(out);
    SafeArrayDestroy(copy);
}

TEST(SafeArray, VariantArraysAndLocking)
{
    SAFEARRAY* items = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    Variant header(Bstr(u"&b header"));
    LONG index = 0;
    ASSERT_EQ(SafeArrayPutElement(items, &index, &header), S_OK);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(items, &data), S_OK);
    EXPECT_EQ(static_cast<VARIANT*>(data)[0].vt, VT_BSTR);
    EXPECT_EQ(static_cast<VARIANT*>(data)[1].vt, VT_EMPTY);
    EXPECT_EQ(SafeArrayDestroy(items), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(items), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(items), E_UNEXPECTED);

    SAFEARRAYBOUND grown{3, 0};
    ASSERT_EQ(SafeArrayRedim(items, &grown), S_OK);
    LONG upper = 0;
    SafeArrayGetUBound(items, 1, &upper);
    EXPECT_EQ(upper, 2);
    Variant kept;
    ASSERT_EQ(SafeArrayGetElement(items, &index, &kept), S_OK);
    EXPECT_EQ(platform::com::bstrView(kept.bstrVal), u"&b header");
    EXPECT_EQ(SafeArrayDestroy(items), S_OK);
}

TEST(SafeArray, TwoDimensionsLieLeftmostIndexFastest)
{
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {3, 10}};  // rows 0..1, columns 10..12
    SAFEARRAY* grid = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(SafeArrayGetDim(grid), 2u);
    LONG lower = 0;
    SafeArrayGetLBound(grid, 2, &lower);
    EXPECT_EQ(lower, 10);
    for (LONG row = 0; row < 2; ++row)
        for (LONG column = 10; column < 13; ++column) {
            LONG at[2] = {row, column};
            LONG value = row * 100 + column;
            ASSERT_EQ(SafeArrayPutElement(grid, at, &value), S_OK);
        }
    auto* data = static_cast<LONG*>(grid->pvData);
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[1], 110);   // row 1, column 10: the row varies fastest
    EXPECT_EQ(data[2], 11);
    SafeArrayDestroy(grid);
}
