// BRiShop's data objects in one process: the parts-and-labor list with its prices, messages and
// manufacturers, the maintenance data from the sample data base, the buyers-guide and
// specification cursors, photos, the empty vehicle-data objects, the enumerators of the sets and
// the ids of data-base navigation items.

#include <gtest/gtest.h>

#include <map>

#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"
#include "shopserver/objects/interfaces/MemberReader.h"
#include "shopserver/objects/ShopObjects.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/SampleDataBase.h"

using namespace kez;
using namespace kez::shop;
using platform::com::Bstr;
using platform::com::ComObject;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// An object of this process and its class, held by a reference.
template <class T>
struct Held {
    // Raw pointer for calling the class's own members directly. It holds no count, so it is good
    // only while `reference` keeps the object alive.
    T* object = nullptr;
    ComPtr<IUnknown> reference;
    T* operator->() const { return object; }
};

template <class T>
Held<T> make()
{
    auto* made = new ComObject<T>();
    Held<T> held{made, {}};
    // The reference taken here is the one the Held owns. Callers must keep the Held, or an
    // interface obtained from it, for as long as they use the object.
    made->QueryInterface(IID_IUnknown, held.reference.outVoid());
    return held;
}

template <class I, class T>
ComPtr<I> as(const Held<T>& held)
{
    // The pointer returned carries a reference of its own, so it may outlive the Held. An
    // interface the object does not have comes back as an empty pointer, since the result is not
    // reported here.
    ComPtr<I> face;
    held.reference->QueryInterface(I::iid, face.outVoid());
    return face;
}

// The members' answers by name, as "RESULT VALUE".
std::map<std::string, std::string> answers(IUnknown* object, REFCLSID clsid, LONG position = 1,
                                           CursorMoves moves = CursorMoves::Skipped)
{
    // Keyed by member name, so the order of reading does not matter. A test that looks up a name
    // that was never read with [] gets an empty string, which matches no expected answer and so
    // fails.
    std::map<std::string, std::string> byName;
    // The default leaves the Move members out of the reading. Tests that read an object and then
    // step its cursor themselves rely on this, as a reading that moved the cursor would shift the
    // rows they compare.
    for (const MemberAnswer& a : readMembers(object, clsid, position, moves))
        byName[a.member] = resultName(a.result) + " " + a.value;
    return byName;
}

// Every member named answers `expected`; the others are left to the caller.
void expectAll(const std::map<std::string, std::string>& got,
               std::initializer_list<const char*> members, const std::string& expected,
               const std::string& where)
{
    // Uses find rather than [] so that a member missing from the reading is reported as missing.
    // The ASSERT leaves this helper at the first missing name, but the calling test goes on.
    for (const char* m : members) {
        auto found = got.find(m);
        ASSERT_NE(found, got.end()) << m << " not read (" << where << ")";
        EXPECT_EQ(found->second, expected) << m << " (" << where << ")";
    }
}

class DataObjects : public ::testing::Test {
protected:
    // Demands S_OK, so a thread that already has an apartment (S_FALSE) fails here. Objects held
    // by locals of a test body are released when the body ends, which is before TearDown closes
    // the apartment.
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
};

// The members that need a current item. get_Count is left out because it answers S_OK wherever the
// cursor stands.
const std::initializer_list<const char*> kItemMembers = {
    "get_ItemType",   "get_Description",  "get_Callout",      "get_PartNumber",
    "get_Quantity",   "get_QuantityUOM",  "get_SkillLevelCode", "get_SkillLevelText",
    "get_StandardTime", "get_WarrantyTime", "get_Messages",   "get_Manufacturer",
    "get_Price",      "get_PartTypeId",   "get_CatalogId",    "get_Availability",
    "get_Item"};

// ---- Parts-and-labor list ----------------------------------------------------------------------

TEST_F(DataObjects, ItemListEmptyAndOffBothEnds)
{
    auto list = make<rUVIRPartsLaborDataItemList>();
    auto empty = answers(list.reference.get(), rUVIRPartsLaborDataItemList::clsid);
    EXPECT_EQ(empty["get_Count"], "S_OK 0");
    expectAll(empty, kItemMembers, "E_UNEXPECTED -", "new list");
    // MoveFirst on an empty list does not create a current item: the members must answer exactly
    // as they did before the move.
    list->MoveFirst();
    expectAll(answers(list.reference.get(), rUVIRPartsLaborDataItemList::clsid), kItemMembers,
              "E_UNEXPECTED -", "empty list after MoveFirst");

    list->addText(u"Heading");
    list->endItem();
    list->addText(u"Second");
    list->endItem();
    // Positions -1 (new), 0, 1, Count, Count + 1.
    const struct {
        int moves;  // MoveNext after MoveFirst; -1: never moved
        // Null marks a position with no item under the cursor, where every member of kItemMembers
        // must answer E_UNEXPECTED.
        const char* description;
    } cases[] = {{-1, nullptr}, {0, "\"Heading\""}, {1, "\"Second\""}, {2, nullptr},
                 {3, nullptr}};
    // Each case builds its own list, because the state before the first move cannot be reached
    // again: MoveFirst goes to 0 and MovePrevious stops there.
    for (const auto& c : cases) {
        auto l = make<rUVIRPartsLaborDataItemList>();
        l->addText(u"Heading");
        l->endItem();
        l->addText(u"Second");
        l->endItem();
        // For -1 neither this move nor the loop below runs, so the cursor stays where a new list
        // has it, before the first item, although the list holds two.
        if (c.moves >= 0)
            l->MoveFirst();
        for (int i = 0; i < c.moves; ++i)
            l->MoveNext();
        auto got = answers(l.reference.get(), rUVIRPartsLaborDataItemList::clsid);
        const std::string where = "cursor after " + std::to_string(c.moves) + " moves";
        EXPECT_EQ(got["get_Count"], "S_OK 2") << where;
        if (!c.description) {
            expectAll(got, kItemMembers, "E_UNEXPECTED -", where);
            continue;
        }
        // The rest of the loop fixes what a text item answers for fields it was never given:
        // quantity 1, empty strings, and zero for the numbers.
        EXPECT_EQ(got["get_Description"], std::string("S_OK ") + c.description) << where;
        EXPECT_EQ(got["get_ItemType"], "S_OK 0") << where;
        EXPECT_EQ(got["get_Quantity"], "S_OK 1") << where;
        expectAll(got, {"get_PartNumber", "get_Callout", "get_QuantityUOM"}, "S_OK \"\"", where);
        // A missing object is reported as S_OK with a null pointer, so a client has to test the
        // pointer and not just the result.
        expectAll(got, {"get_Manufacturer", "get_Price", "get_Messages"}, "S_OK null", where);
        expectAll(got, {"get_Availability", "get_PartTypeId", "get_CatalogId", "get_Item"},
                  "S_OK 0", where);
    }

    // MovePrevious stops at 0 and comes back from beyond the end; MoveNext never wraps.
    auto l = make<rUVIRPartsLaborDataItemList>();
    for (int i = 0; i < 3; ++i) {
        l->addText(u"x");
        l->endItem();
    }
    l->MoveFirst();
    l->MovePrevious();
    EXPECT_EQ(l->cursor(), 0);
    // From 0, three moves lead to 3, which equals Count and is one beyond the last item. A single
    // MovePrevious then lands on 2, the last item.
    for (int i = 0; i < 3; ++i)
        l->MoveNext();
    l->MovePrevious();
    EXPECT_EQ(l->cursor(), 2);
    // From 2, three steps back would give -1, but the cursor stops at 0 and never returns to the
    // state of a new list.
    for (int i = 0; i < 3; ++i)
        l->MovePrevious();
    EXPECT_EQ(l->cursor(), 0);
}

// Builds four parts that differ in their flags and one labor item, then reads them back in the
// order they were added, first through the member reader and then through the interfaces directly.
TEST_F(DataObjects, ItemListPartsLaborAndMessages)
{
    auto list = make<rUVIRPartsLaborDataItemList>();
    auto price = make<rUVIRPrice>();
    price->setMSRP(19.99);
    auto maker = make<rUVIRManufacturer>();
    maker->setValues(Bstr(u"Catalog"), Bstr(u""), Bstr(u"CT"));
    // The same two objects go into all four parts, so that the identity check further down can
    // compare the pointer handed out with the one given.
    const ComPtr<IiSHOPPrice> priceFace = as<IiSHOPPrice>(price);
    const ComPtr<IiSHOPManufacturer> makerFace = as<IiSHOPManufacturer>(maker);
    // Availability from the catalog flags: (flags >> 1) & 7.
    const struct {
        // For example, 14 >> 1 is 7 and 7 & 7 is 7, while 16 >> 1 is 8 and 8 & 7 is 0. The lowest
        // bit is shifted out, so 1 gives 0, and bits above the fourth are masked off.
        LONG flags;
        LONG availability;
    } flags[] = {{1, 0}, {2, 1}, {14, 7}, {16, 0}};
    for (const auto& f : flags) {
        // addPart opens an item, the messages that follow belong to it, and endItem closes it.
        // Adding the messages after endItem would not attach them to this part.
        list->addPart(u"Brake Pads", 2.0f, u"Each", u"18022720", 11, 22, f.flags, makerFace.get(),
                      priceFace.get(), u"Front", 33, 1);
        list->addMessage(u"Before", rUVIRMessage::kBefore, 0);
        list->addMessage(u"After", rUVIRMessage::kAfter, 0);
        list->endItem();
    }
    // Added last, so it stands at position 4 behind the four parts. It is given no price, which
    // the null from get_Price below depends on.
    list->addLabor(u"Replace pads", u"extra", u"B", u"Skill B", u"1.2", u"1.0", 2);
    list->endItem();

    list->MoveFirst();
    for (const auto& f : flags) {
        auto got = answers(list.reference.get(), rUVIRPartsLaborDataItemList::clsid);
        const std::string where = "flags " + std::to_string(f.flags);
        EXPECT_EQ(got["get_Availability"], "S_OK " + std::to_string(f.availability)) << where;
        EXPECT_EQ(got["get_ItemType"], "S_OK 1");
        EXPECT_EQ(got["get_Description"], "S_OK \"Brake Pads\"");
        EXPECT_EQ(got["get_Quantity"], "S_OK 2");
        EXPECT_EQ(got["get_QuantityUOM"], "S_OK \"Each\"");
        EXPECT_EQ(got["get_PartNumber"], "S_OK \"18022720\"");
        EXPECT_EQ(got["get_Callout"], "S_OK \"Front\"");
        EXPECT_EQ(got["get_PartTypeId"], "S_OK 11");
        EXPECT_EQ(got["get_CatalogId"], "S_OK 22");
        EXPECT_EQ(got["get_Item"], "S_OK 33");
        expectAll(got, {"get_Messages", "get_Manufacturer", "get_Price"}, "S_OK object", where);
        // One step per part keeps the cursor in line with the flags table. After the fourth step
        // it stands on the labor item that is read next.
        list->MoveNext();
    }
    auto labor = answers(list.reference.get(), rUVIRPartsLaborDataItemList::clsid);
    EXPECT_EQ(labor["get_ItemType"], "S_OK 2");
    EXPECT_EQ(labor["get_SkillLevelCode"], "S_OK \"B\"");
    EXPECT_EQ(labor["get_SkillLevelText"], "S_OK \"Skill B\"");
    EXPECT_EQ(labor["get_StandardTime"], "S_OK \"1.2\"");
    EXPECT_EQ(labor["get_WarrantyTime"], "S_OK \"1.0\"");
    EXPECT_EQ(labor["get_Quantity"], "S_OK 1");
    EXPECT_EQ(labor["get_Price"], "S_OK null");
    // The extra text and the indent are read from the stored item itself, since none of the
    // members in kItemMembers answers them.
    EXPECT_EQ(list->items().back().laborExtra(), u"extra");
    EXPECT_EQ(list->items().back().indent(), 2);

    // The shared objects are the ones given; every item has its own message set.
    list->MoveFirst();
    ComPtr<IiSHOPPrice> gotPrice;
    ASSERT_EQ(list->get_Price(gotPrice.out()), S_OK);
    // Equal pointers show that the list hands out the very object it was given and not a copy with
    // the same amount.
    EXPECT_EQ(gotPrice.get(), priceFace.get());
    ComPtr<IiSHOPMessageSet> messages;
    ASSERT_EQ(list->get_Messages(messages.out()), S_OK);
    const struct {
        // Message sets count from 1. With two messages, 1 and 2 are valid, while 0 and 3 are
        // refused with E_INVALIDARG. kBefore reads back as 0 and kAfter as 1, in the order the
        // messages were added.
        LONG index;
        HRESULT result;
        LONG kind;
        const char16_t* text;
    } items[] = {{0, E_INVALIDARG, 0, nullptr}, {1, S_OK, 0, u"Before"}, {2, S_OK, 1, u"After"},
                 {3, E_INVALIDARG, 0, nullptr}};
    for (const auto& m : items) {
        Variant item;
        ASSERT_EQ(messages->get_Item(m.index, &item), m.result) << m.index;
        if (m.result != S_OK)
            continue;
        ASSERT_EQ(item.vt, VT_DISPATCH);
        ComPtr<IiSHOPMessage> message;
        // The set hands out its messages as plain IDispatch pointers inside a Variant, so the
        // message interface has to be asked for before its members can be called.
        ASSERT_EQ(item.pdispVal->QueryInterface(IiSHOPMessage::iid, message.outVoid()), S_OK);
        // Starts at a value no message here has, so a get_Type that answered S_OK without writing
        // would not pass for kBefore, which is 0.
        LONG kind = -1;
        Bstr text;
        EXPECT_EQ(message->get_Type(&kind), S_OK);
        EXPECT_EQ(message->get_Text(text.out()), S_OK);
        EXPECT_EQ(kind, m.kind);
        EXPECT_EQ(text.view(), m.text);
    }
    list->MoveNext();
    ComPtr<IiSHOPMessageSet> second;
    list->get_Messages(second.out());
    // The second part was given messages with the same texts, so comparing the set pointers is
    // what shows that the two parts do not share one set.
    EXPECT_NE(second.get(), messages.get());

    // Null out-arguments, with and without a current item.
    EXPECT_EQ(list->get_Description(nullptr), E_POINTER);
    EXPECT_EQ(list->get_Price(nullptr), E_POINTER);
    EXPECT_EQ(list->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(messages->get_Count(nullptr), E_POINTER);
    EXPECT_EQ(messages->get_Item(1, nullptr), E_POINTER);
}

TEST_F(DataObjects, PricesRoundToTheNearestTenThousandth)
{
    // CY is a 64-bit integer counting ten-thousandths, so 12.345 is stored as 123450. Amounts such
    // as 4.35 and 0.57 have no exact binary form, which is why the conversion must round and not
    // cut off. -0.00005 is half a unit and becomes -1, so halves go away from zero.
    const struct {
        double value;
        long long expected;
    } cases[] = {{12.345, 123450}, {-1.25, -12500}, {19.99, 199900}, {4.35, 43500},
                 {0.57, 5700},     {0.0, 0},        {-0.00005, -1}};
    for (const auto& c : cases) {
        auto price = make<rUVIRPrice>();
        ASSERT_EQ(price->setMSRP(c.value), S_OK);
        CY msrp{};
        ASSERT_EQ(price->get_MSRP(&msrp), S_OK);
        EXPECT_EQ(msrp.int64, c.expected) << c.value;
    }
    auto price = make<rUVIRPrice>();
    // An amount beyond the range of CY is refused, and the object keeps its unset state. The
    // readings that follow rely on that: get_MSRP still answers the same amount as
    // get_NoPriceValue, which is how a client can tell that a price was never set.
    EXPECT_EQ(price->setMSRP(1e300), DISP_E_OVERFLOW);
    auto got = answers(price.reference.get(), rUVIRPrice::clsid);
    EXPECT_EQ(got["get_NoPriceValue"], "S_OK -9875.9946");
    expectAll(got, {"get_OtherPrice1", "get_OtherPrice2", "get_OtherPrice3", "get_MSRP"},
              "S_OK -9875.9946", "unset price");
    // Takes the scaled integer as it is, without a conversion from double: 641500 / 10000 is
    // 64.15.
    price->setMSRPCurrency(CY{.int64 = 641500});
    EXPECT_EQ(answers(price.reference.get(), rUVIRPrice::clsid)["get_MSRP"], "S_OK 64.15");
    EXPECT_EQ(price->get_NoPriceValue(nullptr), E_POINTER);
}

TEST_F(DataObjects, EmptyObjectsOfEveryClass)
{
    // The order of the rows matters: the comparisons below pick them by index, so a row put in the
    // middle would pair the later objects with the wrong class id and lines.
    const struct {
        CLSID clsid;
        // The classes do not agree on how they refuse when empty. Maintenance data answers E_FAIL,
        // battery data E_NOTIMPL and the specification E_UNEXPECTED, and the specification's moves
        // succeed even without rows. Clients see these results, so each is fixed separately.
        std::vector<std::string> lines;
    } cases[] = {
        {rUVIRManufacturer::clsid,
         {"get_Identifier S_OK null", "get_Name S_OK null", "get_Code S_OK null"}},
        {rUVIRMessage::clsid, {"get_Type S_OK 0", "get_Text S_OK \"\""}},
        {rUVIRMessageSet::clsid, {"get_Item E_INVALIDARG -", "get_Count S_OK 0"}},
        {rUVIRMaintenanceData::clsid,
         {"get_Count S_OK 0", "get_DrivingCondition E_FAIL -", "get_MileageInterval E_FAIL -",
          "get_KilometerInterval E_FAIL -", "get_TimeInterval E_FAIL -",
          "get_TimeUnits E_FAIL -", "get_Operation E_FAIL -", "get_Component E_FAIL -",
          "get_Notes E_FAIL -", "MoveFirst E_FAIL -", "MoveNext E_FAIL -",
          "MovePrevious E_FAIL -"}},
        {rUVIRPhoto::clsid,
         {"get_Value S_OK 0", "get_Caption S_OK null", "get_Description S_OK null",
          "get_Image S_OK null"}},
        {rUVIRPhotoSet::clsid, {"get_Count S_OK 0", "get_Item E_INVALIDARG -"}},
        {rUVIRBatteryData::clsid,
         {"get_Count S_OK 0", "get_GroupSize E_NOTIMPL -", "get_ColdCrankingAmps E_NOTIMPL -",
          "get_ReserveCapacity E_NOTIMPL -", "MoveFirst E_NOTIMPL -", "MoveNext E_NOTIMPL -",
          "MovePrevious E_NOTIMPL -"}},
        {QSrOvezIpecificationData::clsid,
         {"get_Count S_OK 0", "get_Note E_UNEXPECTED -", "get_Value E_UNEXPECTED -",
          "get_Unit E_UNEXPECTED -", "MoveFirst S_OK -", "MoveNext S_OK -",
          "MovePrevious S_OK -"}},
    };
    // Keeps the lines in the order of reading, unlike answers(), so a member that is added,
    // missing or moved changes the result. The moves are read here as well.
    const auto lines = [](IUnknown* object, REFCLSID clsid) {
        std::vector<std::string> result;
        for (const MemberAnswer& a : readMembers(object, clsid))
            result.push_back(a.line());
        return result;
    };
    // Each object is a temporary that lives to the end of the whole statement, so the bare pointer
    // passed to lines() stays valid during the reading.
    EXPECT_EQ(lines(make<rUVIRManufacturer>().reference.get(), cases[0].clsid), cases[0].lines);
    EXPECT_EQ(lines(make<rUVIRMessage>().reference.get(), cases[1].clsid), cases[1].lines);
    EXPECT_EQ(lines(make<rUVIRMessageSet>().reference.get(), cases[2].clsid), cases[2].lines);
    EXPECT_EQ(lines(make<rUVIRMaintenanceData>().reference.get(), cases[3].clsid),
              cases[3].lines);
    EXPECT_EQ(lines(make<rUVIRPhoto>().reference.get(), cases[4].clsid), cases[4].lines);
    EXPECT_EQ(lines(make<rUVIRPhotoSet>().reference.get(), cases[5].clsid), cases[5].lines);
    EXPECT_EQ(lines(make<rUVIRBatteryData>().reference.get(), cases[6].clsid), cases[6].lines);
    EXPECT_EQ(lines(make<QSrOvezIpecificationData>().reference.get(), cases[7].clsid),
              cases[7].lines);

    // The vehicle-data objects leave their out-arguments as they were.
    auto fluid = make<rUVIRFluidCapacityData>();
    auto tires = make<rUVIRTireFitmentData>();
    // Not a real string, just a pattern to compare. It must never be freed or read, and a member
    // that wrote to it, even a null, would be noticed below.
    BSTR untouched = reinterpret_cast<BSTR>(0x1234);
    EXPECT_EQ(fluid->get_Notes(&untouched), E_NOTIMPL);
    EXPECT_EQ(tires->get_Notes(&untouched), E_NOTIMPL);
    EXPECT_EQ(tires->get_OptionalTireSize(&untouched), E_NOTIMPL);
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1234));
    // get_Count is the exception among these members: it succeeds and does write, so the 5 must
    // turn into 0.
    LONG count = 5;
    EXPECT_EQ(tires->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tires->MoveNext(), E_NOTIMPL);

    // Error information for the first interface only.
    auto list = make<rUVIRPartsLaborDataItemList>();
    EXPECT_EQ(list->InterfaceSupportsErrorInfo(IiSHOPPartsLaborDataItemList::iid), S_OK);
    EXPECT_EQ(list->InterfaceSupportsErrorInfo(IiSHOPPartsLaborDataItemList2::iid), S_FALSE);
    auto guide = make<rUVIRBuyersGuideData>();
    EXPECT_EQ(guide->InterfaceSupportsErrorInfo(IQSiSHOPBuyersGuideData::iid), S_OK);
    EXPECT_EQ(guide->InterfaceSupportsErrorInfo(IiSHOPBuyersGuideData::iid), S_FALSE);
    ComPtr<IDispatch> dispatch;
    // Asking for IDispatch must give the IiSHOPPartsLaborDataItemList face of the object, not the
    // one for IiSHOPPartsLaborDataItemList2. Late-bound clients thus always reach the members of
    // the first interface.
    ASSERT_EQ(list.reference->QueryInterface(IID_IDispatch, dispatch.outVoid()), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(dispatch.get()),
              static_cast<IUnknown*>(as<IiSHOPPartsLaborDataItemList>(list).get()));
}

// ---- Buyers guide and specification ------------------------------------------------------------

TEST_F(DataObjects, CursorsOfTheBuyersGuideAndSpecification)
{
    auto guide = make<rUVIRBuyersGuideData>();
    auto price = make<rUVIRPrice>();
    price->setMSRP(4.35);
    // Rows P1 and P2 share one price and P3 has none. That lets the cases tell a row without a
    // price (S_OK and null) from a cursor with no row under it (E_UNEXPECTED).
    for (int i = 1; i <= 3; ++i)
        guide->addRow(Bstr(u"note"), Bstr(u"cat"), Bstr(u"comp"), Bstr(u"eng"), Bstr(u"mfr"),
                      Bstr(u"model"), Bstr::fromAnsi("P" + std::to_string(i)), Bstr(u"pop"),
                      i == 3 ? nullptr : as<IiSHOPPrice>(price).get(), Bstr(u"1990-1995"));
    const struct {
        int moves;  // MoveNext from the start
        const char* partNumber;
        const char* price;
    } cases[] = {{0, "S_OK \"P1\"", "S_OK object"},
                 {1, "S_OK \"P2\"", "S_OK object"},
                 {2, "S_OK \"P3\"", "S_OK null"},
                 {3, "E_UNEXPECTED -", "E_UNEXPECTED -"},
                 {4, "E_UNEXPECTED -", "E_UNEXPECTED -"}};
    for (const auto& c : cases) {
        // The same guide serves all cases: MoveFirst brings the cursor back from wherever the
        // previous case left it, including beyond the end.
        guide->MoveFirst();
        for (int i = 0; i < c.moves; ++i)
            guide->MoveNext();
        auto got = answers(guide.reference.get(), rUVIRBuyersGuideData::clsid);
        EXPECT_EQ(got["get_PartNumber"], c.partNumber) << c.moves;
        EXPECT_EQ(got["get_Price"], c.price) << c.moves;
        EXPECT_EQ(got["get_Count"], "S_OK 3");
    }
    guide->MovePrevious();  // from 4 to 3: still beyond
    // From 3 to 2, the last row. The cursor keeps counting past the end and is not held at Count,
    // so every step taken beyond it has to be taken back.
    guide->MovePrevious();
    EXPECT_EQ(answers(guide.reference.get(), rUVIRBuyersGuideData::clsid)["get_YearRange"],
              "S_OK \"1990-1995\"");
    // Both interfaces read the same rows and cursor.
    Bstr viaStandard, viaKiv;
    // The cursor was moved through the object itself, and both interfaces must now answer P3, the
    // row at position 2.
    as<IiSHOPBuyersGuideData>(guide)->get_PartNumber(viaStandard.out());
    as<IQSiSHOPBuyersGuideData>(guide)->get_PartNumber(viaKiv.out());
    EXPECT_EQ(viaStandard.ansi(), "P3");
    EXPECT_EQ(viaKiv.ansi(), "P3");

    auto spec = make<QSrOvezIpecificationData>();
    // The arguments are value, unit and note. The row can be read straight away without MoveFirst,
    // whereas a parts-and-labor list has no current item until it has been moved.
    spec->addRow(Bstr(u"5"), Bstr(u"mm"), Bstr(u"gap"));
    auto got = answers(spec.reference.get(), QSrOvezIpecificationData::clsid);
    EXPECT_EQ(got["get_Value"], "S_OK \"5\"");
    EXPECT_EQ(got["get_Unit"], "S_OK \"mm\"");
    EXPECT_EQ(got["get_Note"], "S_OK \"gap\"");
    spec->MovePrevious();
    EXPECT_EQ(answers(spec.reference.get(), QSrOvezIpecificationData::clsid)["get_Value"],
              "S_OK \"5\"")
        << "MovePrevious at 0 stays";
    for (int i = 0; i < 3; ++i)
        spec->MoveNext();
    // Three moves have taken the cursor past the single row, yet the answer is E_POINTER and not
    // E_UNEXPECTED: the out-argument is checked before the cursor.
    EXPECT_EQ(spec->get_Value(nullptr), E_POINTER);
}

// ---- Maintenance data --------------------------------------------------------------------------

DbNode childNamed(const DbNode& node, const std::string& name)
{
    // Walks the children from the first along sibling(0) until an empty node ends the chain. The
    // first child with the name wins.
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        if (child.name(true) == name)
            return child;
    // Records a failure but does not stop the test. The caller goes on with an empty node, so
    // later checks may fail as a consequence of this one.
    ADD_FAILURE() << "no child " << name;
    return DbNode();
}

TEST_F(DataObjects, MaintenanceEntriesOfTheSampleIntervals)
{
    test::AdbFiles files;
    auto db = files.open(sample::sampleMainDataBase());
    db->setCarId(1020);
    // Read from the inside out: the first child of root 2, then three names downwards to the node
    // whose children are the intervals.
    DbNode intervals = childNamed(
        childNamed(childNamed(db->rootNode(2).firstChild(), "Maintenance Schedule"),
                   "Maintenance Service Intervals"),
        "Scheduled Maintenance Intervals");
    auto data = make<rUVIRMaintenanceData>();
    std::vector<DbNode> nodes;
    for (DbNode i = intervals.firstChild(); !i.empty(); i = i.sibling(0)) {
        // Each entry gets its own copy of the node, because the loop variable is overwritten with
        // the next sibling.
        data->addServiceInterval(std::make_shared<DbNode>(i));
        // Kept in the order of adding, so nodes[i] is the source of the entry at cursor position i
        // and can supply the expected operation and notes.
        nodes.push_back(i);
    }
    // Has to stop the test if it fails, since the loop below indexes expected, which has five
    // rows, by the position in nodes.
    ASSERT_EQ(nodes.size(), 5u);
    const struct {
        const char* mileage;
        // A space stands for an interval without a warranty marker.
        char warranty;
        const char* condition;
        const char* component;
    } expected[] = {{"3000", ' ', "Severe", "Engine Oil & Filter"},
                    {"7500", ' ', "Normal", "Engine Oil & Filter"},
                    {"15000", 'v', "Normal", "Brake Linings"},
                    {"30000", 'E', "Normal", "Spark Plugs"},
                    {"30000", ' ', "Normal", "Brakes"}};
    ASSERT_EQ(data->MoveFirst(), S_OK);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& e = expected[i];
        auto got = answers(data.reference.get(), rUVIRMaintenanceData::clsid);
        const std::string itName = db->itName(nodes[i].myItId(), &nodes[i]);
        // The operation text begins with a prefix four characters wide: "(v) " for a marker of v,
        // or four spaces when there is none. The item names therefore line up in both cases.
        const std::string marker = e.warranty == ' ' ? "    " : std::string("(") + e.warranty + ") ";
        EXPECT_EQ(got["get_MileageInterval"], std::string("S_OK \"") + e.mileage + "\"");
        EXPECT_EQ(got["get_DrivingCondition"], std::string("S_OK \"") + e.condition + "\"");
        EXPECT_EQ(got["get_Component"], std::string("S_OK \"") + e.component + "\"");
        EXPECT_EQ(got["get_Operation"], "S_OK \"" + marker + itName + "\"") << e.mileage;
        EXPECT_EQ(got["get_Notes"], "S_OK \"" + nodes[i].myNotes() + "\"");
        expectAll(got, {"get_TimeUnits", "get_TimeInterval", "get_KilometerInterval"},
                  "S_OK \"\"", e.mileage);
        // Also succeeds on the fifth entry, where it steps off the end. The failure comes with the
        // next move, made when there is no current entry.
        ASSERT_EQ(data->MoveNext(), S_OK);
    }
    EXPECT_EQ(answers(data.reference.get(), rUVIRMaintenanceData::clsid)["get_Notes"], "E_FAIL -");
    EXPECT_EQ(data->MoveNext(), E_FAIL) << "off the end there is no entry";
    EXPECT_EQ(data->MovePrevious(), E_FAIL);
    // MoveFirst is the way back once the cursor is off the end, since MovePrevious fails there. In
    // the buyers guide and the parts list, MovePrevious does return from beyond the end.
    ASSERT_EQ(data->MoveFirst(), S_OK);
    EXPECT_EQ(data->MovePrevious(), S_OK) << "before the first there is none";
    EXPECT_EQ(data->MovePrevious(), E_FAIL);
    // There is no current entry at this point, so E_POINTER shows that the out-argument is checked
    // before the cursor.
    EXPECT_EQ(data->get_Notes(nullptr), E_POINTER);

    // An empty handle adds nothing and raises 2017; clear forgets all.
    LONG count = 0;
    // dbError runs the call and hands back the error it raised. The empty node and the null
    // pointer must raise the same code, and the count of 5 checked afterwards shows that neither
    // left an entry behind.
    EXPECT_EQ(test::dbError([&] { data->addServiceInterval(std::make_shared<DbNode>()); }).code(),
              MessageCode::MissingRealNode);
    EXPECT_EQ(test::dbError([&] { data->addServiceInterval(nullptr); }).code(),
              MessageCode::MissingRealNode);
    data->get_Count(&count);
    EXPECT_EQ(count, 5);
    data->clear();
    data->get_Count(&count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data->MoveFirst(), E_FAIL);
}

// ---- Photos ------------------------------------------------------------------------------------

SAFEARRAY* bytes(std::size_t size)
{
    // The caller owns the array and must destroy it.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    // The pattern wraps at a byte: index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(data)[i] = static_cast<unsigned char>(i * 7);
    // Accessing the data locks the array, and SafeArrayDestroy refuses a locked one, so this must
    // come before the array is handed out.
    SafeArrayUnaccessData(array);
    return array;
}

TEST_F(DataObjects, PhotoSetsKeepCopiesOfTheirImages)
{
    auto set = make<rUVIRPhotoSet>();
    for (std::size_t size : {std::size_t{1}, std::size_t{1} << 20}) {
        SAFEARRAY* image = bytes(size);
        // A non-null start value, so that the null expected after Add must have been written by
        // Add itself.
        IiSHOPPhoto* out = reinterpret_cast<IiSHOPPhoto*>(0x1);
        ASSERT_EQ(set->Add(Bstr(u"caption"), image, &out), S_OK);
        EXPECT_EQ(out, nullptr) << "the out-argument is set to null";
        SafeArrayDestroy(image);  // the photo holds its own copy
    }
    // Both the image and the out-argument may be null. The photo is still added and counts as the
    // third.
    ASSERT_EQ(set->Add(Bstr(u"none"), nullptr, nullptr), S_OK);
    auto got = answers(set.reference.get(), rUVIRPhotoSet::clsid, 2);
    EXPECT_EQ(got["get_Count"], "S_OK 3");
    EXPECT_EQ(got["get_Item"], "S_OK object");

    const struct {
        // Photo sets count from 1 too, so with three photos both 0 and 4 are refused. The second
        // size, 1 << 20, reads back as 1048576 bytes.
        LONG index;
        HRESULT result;
        const char* image;
    } items[] = {{0, E_INVALIDARG, ""},
                 {1, S_OK, "1 bytes"},
                 {2, S_OK, "1048576 bytes"},
                 {3, S_OK, "null"},
                 {4, E_INVALIDARG, ""}};
    for (const auto& i : items) {
        ComPtr<IiSHOPPhoto> photo;
        ASSERT_EQ(set->get_Item(i.index, photo.out()), i.result) << i.index;
        if (i.result == S_OK) {
            EXPECT_EQ(answers(photo.get(), rUVIRPhoto::clsid)["get_Image"],
                      std::string("S_OK ") + i.image);
        }
    }
    // The image handed out is a copy; a photo removed from the set lives on with its holder.
    ComPtr<IiSHOPPhoto> second;
    set->get_Item(2, second.out());
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(second->get_Image(&copy), S_OK);
    // The caller owns what get_Image returns. Destroying it must not touch the photo's own image,
    // which is read again below at its full size.
    SafeArrayDestroy(copy);
    EXPECT_EQ(set->Remove(0), E_INVALIDARG);
    // Removing the first photo closes the gap, so the old second one is found at index 1 from here
    // on. Indexes kept by a client are not stable across Remove.
    EXPECT_EQ(set->Remove(1), S_OK);
    ComPtr<IiSHOPPhoto> first;
    set->get_Item(1, first.out());
    EXPECT_EQ(first.get(), second.get()) << "the former second moved up";
    EXPECT_EQ(answers(second.get(), rUVIRPhoto::clsid)["get_Image"], "S_OK 1048576 bytes");
    EXPECT_EQ(second->put_Value(2.5), S_OK);
    double value = 0;
    EXPECT_EQ(second->get_Value(&value), S_OK);
    EXPECT_EQ(value, 2.5);

    // An image that cannot be copied adds nothing and answers the failure.
    SAFEARRAY* broken = bytes(4);
    broken->cDims = 0;  // no copy can be made of an array without dimensions
    LONG count = 0;
    EXPECT_TRUE(FAILED(set->Add(Bstr(u"bad"), broken, nullptr)));
    // Restored before the destroy, so that the array is released with the dimension it was created
    // with.
    broken->cDims = 1;
    SafeArrayDestroy(broken);
    set->get_Count(&count);
    // Three photos were added and one removed, so 2 means that the failed Add left nothing behind.
    EXPECT_EQ(count, 2);
}

// ---- Navigation items and the enumerators ------------------------------------------------------

TEST_F(DataObjects, EnumeratorsOfTheSets)
{
    auto messages = make<rUVIRMessageSet>();
    for (const char16_t* text : {u"a", u"b", u"c"})
        messages->addMessage(text, 0);
    auto navSet = make<rUVIRNavSet>();
    navSet->initialize("owner", "name", "description", 7, "");
    navSet->addItem(1, "one", "YearID");
    navSet->addItem(2, "two", "YearID");
    navSet->addItem(3, "three", "YearID");
    auto states = make<rUVIRNavStateSet>();
    for (LONG i = 1; i <= 3; ++i) {
        Variant item;
        navSet->get_Item(i, &item);
        ComPtr<IiSHOPNavItem> nav;
        item.pdispVal->QueryInterface(IiSHOPNavItem::iid, nav.outVoid());
        // The state set is filled with the items of the navigation set, so the two share the same
        // item objects.
        states->add(nav.get());
    }
    ComPtr<IUnknown> fromMessages, fromNav, fromStates;
    ASSERT_EQ(messages->get__NewEnum(fromMessages.out()), S_OK);
    ASSERT_EQ(navSet->get__NewEnum(fromNav.out()), S_OK);
    ASSERT_EQ(states->get__NewEnum(fromStates.out()), S_OK);
    EXPECT_EQ(messages->get__NewEnum(nullptr), E_POINTER);
    for (IUnknown* unknown : {fromMessages.get(), fromNav.get(), fromStates.get()}) {
        ComPtr<IEnumVARIANT> e;
        ASSERT_EQ(unknown->QueryInterface(IEnumVARIANT::iid, e.outVoid()), S_OK);
        // Plain structures that nothing initializes. Only the elements that Next has filled may be
        // cleared, which is why two are cleared after the first fetch and one after the second.
        VARIANT items[4];
        ULONG fetched = 9;
        EXPECT_EQ(e->Next(0, items, &fetched), E_INVALIDARG) << "n of 0";
        EXPECT_EQ(e->Next(2, nullptr, &fetched), E_POINTER);
        // The count of fetched items may be null only when a single item is asked for, as in the
        // last call of this loop. The refused calls must not advance, since the next fetch still
        // finds all three items.
        EXPECT_EQ(e->Next(2, items, nullptr), E_POINTER);
        ASSERT_EQ(e->Next(2, items, &fetched), S_OK);
        EXPECT_EQ(fetched, 2u);
        EXPECT_EQ(items[0].vt, VT_DISPATCH);
        VariantClear(&items[0]);
        VariantClear(&items[1]);
        ComPtr<IEnumVARIANT> clone;
        // Taken at position 2, with one item left. The original is read to its end next, and the
        // clone must still have that one item to skip.
        ASSERT_EQ(e->Clone(clone.out()), S_OK);
        EXPECT_EQ(clone->Next(0, items, &fetched), E_INVALIDARG) << "the clone keeps the rule";
        // Four are asked for and one is left: S_FALSE with a fetched count of 1 marks a short
        // answer, not a failure.
        ASSERT_EQ(e->Next(4, items, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 1u);
        VariantClear(&items[0]);
        EXPECT_EQ(clone->Skip(1), S_OK) << "the clone starts where the original stood";
        EXPECT_EQ(clone->Skip(1), S_FALSE);
        EXPECT_EQ(e->Reset(), S_OK);
        // Skipping exactly as many as there are still succeeds and leaves the enumerator at the
        // end, so the Next after it has nothing to give.
        EXPECT_EQ(e->Skip(3), S_OK);
        EXPECT_EQ(e->Next(1, items, nullptr), S_FALSE);
    }
}

// A client's own navigation item, answering whatever value it is given.
struct ClientItem : platform::com::DispatchImpl<IiSHOPNavItem> {
    using Interfaces = platform::com::InterfaceList<IiSHOPNavItem>;
    LONG value = 0;
    HRESULT get_Description(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Owner(BSTR*) override { return E_NOTIMPL; }
    // The comma stores the value first and then yields S_OK as the result.
    HRESULT get_Value(LONG* v) override { return *v = value, S_OK; }
    HRESULT get_Text(BSTR*) override { return E_NOTIMPL; }
    // Claims the same type text as a genuine data-base item, so the type cannot be what gives this
    // object away. detach passes the string to the caller, who frees it.
    HRESULT get_Type(BSTR* t) override { return *t = Bstr(u"DbNode").detach(), S_OK; }
};

TEST_F(DataObjects, DataBaseItemsShowIdsAndTakeBackOnlyTheirOwn)
{
    test::AdbFiles files;
    auto db = files.open(sample::sampleMainDataBase());
    db->setCarId(1020);
    DbNode root = db->rootNode(1);
    DbNode brakes = childNamed(root, "Brakes");
    ASSERT_EQ(brakes.type(), 0) << "a component node";
    DbNode question = brakes.firstChild();
    auto set = make<rUVIRNavSet>();
    set->initialize("owner", "name", "", root.id(), "");
    // ComponentId by the item's type and its node's.
    const struct {
        // The type text is compared with its case: "DbNode" and "Component" give the node's
        // component id, while "dbnode" gives 0. The node counts as well, as one whose type is not
        // 0 gives 0 even under "DbNode".
        DbNode node;
        const char* type;
        LONG componentId;
    } cases[] = {{brakes, "DbNode", brakes.compId()},
                 {brakes, "Component", brakes.compId()},
                 {brakes, "dbnode", 0},
                 {question, "DbNode", question.type() == 0 ? question.compId() : 0}};
    for (const auto& c : cases)
        ASSERT_EQ(set->addItem(std::make_shared<DbNode>(c.node), "text", c.type), S_OK);
    // With an id of 0 the table could not tell a component found from one withheld.
    EXPECT_NE(brakes.compId(), 0);
    std::vector<ComPtr<IiSHOPNavItem>> items;
    DbNodePtr node;
    for (LONG i = 1; i <= 4; ++i) {
        Variant v;
        ASSERT_EQ(set->get_Item(i, &v), S_OK);
        ComPtr<IiSHOPNavItem> item;
        v.pdispVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
        // Keeps the items alive beyond this loop. The checks on ids below depend on it, because an
        // id is valid only while its item lives.
        items.push_back(item);
        ComPtr<IBRiSHOPNavItem> own;
        item->QueryInterface(IBRiSHOPNavItem::iid, own.outVoid());
        // Neither start value is expected from the item, so both members must really write their
        // answers.
        LONG componentId = -1, parent = -1;
        EXPECT_EQ(own->ComponentId(&componentId), S_OK);
        EXPECT_EQ(componentId, cases[i - 1].componentId) << cases[i - 1].type;
        EXPECT_EQ(own->ParentNode(&parent), S_OK);
        EXPECT_EQ(parent, root.id());
        EXPECT_EQ(own->ComponentId(nullptr), E_POINTER);
    }
    // A vehicle question's item has no component; its parent is the question's number.
    auto questions = make<rUVIRNavSet>();
    // The fourth argument is what every item of the set answers as its ParentNode: 30000 here, and
    // the root's id in the set above.
    questions->initialize("owner", "YearID", "Year", 30000, "");
    questions->addItem(1995, "1995", "YearID");
    Variant answer;
    ASSERT_EQ(questions->get_Item(1, &answer), S_OK);
    ComPtr<IBRiSHOPNavItem> year;
    answer.pdispVal->QueryInterface(IBRiSHOPNavItem::iid, year.outVoid());
    LONG componentId = -1, parent = 0;
    EXPECT_EQ(year->ComponentId(&componentId), S_OK);
    EXPECT_EQ(year->ParentNode(&parent), S_OK);
    EXPECT_EQ(componentId, 0);
    EXPECT_EQ(parent, 30000);
    EXPECT_EQ(rUVIRNavItem::nodeOf(answer.pdispVal, node), E_INVALIDARG) << "no node";

    // The value is a positive id that stands for the node while the item lives.
    LONG value = 0;
    ASSERT_EQ(items[0]->get_Value(&value), S_OK);
    EXPECT_GT(value, 0);
    // Must stop the test when nothing is found, because the next line follows the pointer.
    ASSERT_TRUE(rUVIRNavItem::findNode(value));
    EXPECT_EQ(rUVIRNavItem::findNode(value)->id(), brakes.id());
    ASSERT_EQ(rUVIRNavItem::nodeOf(items[0].get(), node), S_OK);
    EXPECT_EQ(node->id(), brakes.id());

    // A client's own item answering the same value, a made-up id, an item without a node and
    // the item's second interface are all refused.
    auto client = make<ClientItem>();
    // The same number that findNode accepts. nodeOf must therefore judge the object it is given
    // and not the value that object answers.
    client->value = value;
    EXPECT_EQ(rUVIRNavItem::nodeOf(as<IiSHOPNavItem>(client).get(), node), E_INVALIDARG);
    // The last successful call left brakes in node, so this shows that a refusal also empties the
    // out-argument.
    EXPECT_FALSE(node);
    // The mask is not zero, so the result always differs from the one value known to be valid.
    EXPECT_FALSE(rUVIRNavItem::findNode(value ^ 0x5A5A5A5A));
    auto plain = make<rUVIRNavItem>();
    EXPECT_EQ(rUVIRNavItem::nodeOf(as<IiSHOPNavItem>(plain).get(), node), E_INVALIDARG);
    EXPECT_EQ(rUVIRNavItem::nodeOf(as<IBRiSHOPNavItem>(plain).get(), node), E_INVALIDARG);
    EXPECT_EQ(rUVIRNavItem::nodeOf(nullptr, node), E_INVALIDARG);

    // Once the item is gone, so is its id.
    items.clear();
    // The vector and the set both hold references to the items, so both must let go before the ids
    // can disappear.
    set = {};
    EXPECT_FALSE(rUVIRNavItem::findNode(value));
}

}  // namespace
