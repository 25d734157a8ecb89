// The byte form of values between processes: what a peer may send is read with every length
// checked, and what cannot be read leaves nothing behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/RemoteApartment.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "tests/platform/com/ComTestSupport.h"

using namespace platform::com;
using namespace platform::com::remote;

namespace {

// Object references are not part of these tests.
class NoInterfaces final : public InterfaceMarshaller {
public:
    HRESULT marshal(WireWriter&, IUnknown*, REFIID) override { return E_NOTIMPL; }
    HRESULT unmarshal(WireReader& in, REFIID, void**) override
    {
        in.fail();
        return RPC_X_BAD_STUB_DATA;
    }
};

template <class... T>
std::string bytes(T... values)
{
    WireWriter w;
    (w.put(values), ...);
    return std::string(w.bytes().begin(), w.bytes().end());
}

TEST(RemoteWire, MalformedVariantsFailAndLeaveNothing)
{
    const std::uint32_t huge = 0x7FFFFFFF;
    struct Case {
        const char* what;
        std::string input;
    } cases[] = {
        {"nothing", ""},
        {"half a tag", std::string(1, '\x08')},
        {"string cut short", bytes(VARTYPE{VT_BSTR}, std::uint32_t{10}) + "abc"},
        {"string longer than the input", bytes(VARTYPE{VT_BSTR}, huge)},
        {"unknown tag", bytes(VARTYPE{0x0F}, std::int32_t{1})},
        {"reference tag", bytes(VARTYPE{VT_BYREF | VT_I4}, std::int32_t{1})},
        {"scalar cut short", bytes(VARTYPE{VT_R8}, std::int32_t{1})},
        {"array of more elements than bytes",
         bytes(VARTYPE{VT_ARRAY | VT_I4}, std::uint8_t{1}, VARTYPE{VT_I4}, std::uint16_t{1}, huge,
               std::int32_t{0})},
        {"array with too many dimensions",
         bytes(VARTYPE{VT_ARRAY | VT_I4}, std::uint8_t{1}, VARTYPE{VT_I4}, std::uint16_t{200})},
        {"array of an element type that does not travel",
         bytes(VARTYPE{VT_ARRAY | VT_I4}, std::uint8_t{1}, VARTYPE{VT_RECORD}, std::uint16_t{1},
               std::uint32_t{0}, std::int32_t{0})},
        {"interface", bytes(VARTYPE{VT_UNKNOWN}, std::uint8_t{1})},
    };
    NoInterfaces none;
    for (const auto& c : cases) {
        WireReader in(c.input.data(), c.input.size());
        VARIANT v;
        VariantInit(&v);
        EXPECT_TRUE(FAILED(readVariant(in, v, none))) << c.what;
        EXPECT_EQ(v.vt, VT_EMPTY) << c.what;
    }
}

TEST(RemoteWire, NestingOfArraysInVariantsIsBounded)
{
    // A variant holding an array whose one element is a variant holding an array, ... deeper
    // than any real value.
    std::string input;
    for (int i = 0; i < 100; ++i)
        input += bytes(VARTYPE{VT_ARRAY | VT_VARIANT}, std::uint8_t{1}, VARTYPE{VT_VARIANT},
                       std::uint16_t{1}, std::uint32_t{1}, std::int32_t{0});
    input += bytes(VARTYPE{VT_I4}, std::int32_t{7});
    NoInterfaces none;
    WireReader in(input.data(), input.size());
    VARIANT v;
    EXPECT_EQ(readVariant(in, v, none), RPC_X_BAD_STUB_DATA);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(RemoteWire, ValuesReadBackAsWritten)
{
    NoInterfaces none;
    SAFEARRAYBOUND bounds[2] = {{2, 1}, {2, -3}};
    Variant grid = Variant::array(VT_I2, SafeArrayCreate(VT_I2, 2, bounds));
    for (int i = 0; i < 4; ++i)
        static_cast<SHORT*>(grid.parray->pvData)[i] = static_cast<SHORT>(i - 2);
    const Variant values[] = {Variant(u"a\0b"), Variant(Bstr()), Variant(-7.25), grid};
    for (const Variant& value : values) {
        WireWriter w;
        ASSERT_EQ(writeVariant(w, value, none), S_OK);
        WireReader in(w.bytes().data(), w.size());
        Variant back;
        ASSERT_EQ(readVariant(in, back, none), S_OK);
        EXPECT_EQ(in.remaining(), 0u);
        ASSERT_EQ(back.vt, value.vt);
        if (value.vt & VT_ARRAY) {
            LONG lower = 0;
            SafeArrayGetLBound(back.parray, 2, &lower);
            EXPECT_EQ(lower, -3);
            EXPECT_EQ(std::memcmp(back.parray->pvData, value.parray->pvData, 8), 0);
        } else {
            EXPECT_EQ(kez::test::describeVariant(back), kez::test::describeVariant(value));
        }
    }
}

TEST(RemoteWire, AllowedUsersListsNamesIdsAndEveryone)
{
    struct Case {
        const char* list;
        uid_t uid;
        bool allowed;
    } cases[] = {
        {"", 1000, false},     {"1000", 1000, true},       {"999, 1000", 1000, true},
        {"1001;1002", 1000, false}, {"*", 4242, true},     {"root", 0, true},
        {"nosuchuser-kez", 1000, false}, {"10000", 1000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userListAllows(c.list, c.uid), c.allowed) << c.list << " / " << c.uid;
}

}  // namespace
