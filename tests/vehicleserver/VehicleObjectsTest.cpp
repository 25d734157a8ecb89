// The vehicle server's objects called in process: what a remote caller cannot show (null out
// arguments, the identity of objects), the qualifier rules, the constant texts and the
// placeholders, and the server program's command line and scripts.

#include <gtest/gtest.h>

#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/resources/Modules.h"
#include "vehicleserver/VehicleObjects.h"
#include "platform/com/local/LocalServer.h"
#include "vehicleserver/VehicleServer.h"

using namespace platform::com;
using namespace vehicleserver;

namespace {

// Pins the answers the vehicle server's classes give when they run inside the test process, where
// pointers can be compared directly and calls pass through no proxy. Small helpers make a vehicle,
// a qualifier collection and entries in it, and turn a collection into one line of text that a
// test can compare at a glance. Further tests check the program's command line parsing and its
// registrar scripts by calling the functions directly, without starting the server.
ComPtr<IiSHOPVehicle> newVehicle()
{
    ComPtr<IiSHOPVehicle> vehicle;
    EXPECT_EQ(createInstance<CVehicle>(nullptr, IiSHOPVehicle::iid, vehicle.outVoid()), S_OK);
    return vehicle;
}

// The failure is reported with EXPECT, since googletest allows ASSERT only in functions that
// return void; a failed creation therefore hands an empty pointer to the caller.
ComPtr<IiSHOPVehicleQualifierSet> newCollection()
{
    ComPtr<IiSHOPVehicleQualifierSet> set;
    EXPECT_EQ(createInstance<CQualifierCollection>(nullptr, IiSHOPVehicleQualifierSet::iid,
                                                   set.outVoid()),
              S_OK);
    return set;
}

// The parameters run type, name, value, while AddQualifier takes type, value, name, so the last
// two change places in the call. Every entry made here gets the description "d".
ComPtr<IiSHOPVehicleQualifier> add(IiSHOPVehicleQualifierSet* set, const char* type,
                                   const char* name, const char* value = "1")
{
    ComPtr<IiSHOPVehicleQualifier> q;
    EXPECT_EQ(set->AddQualifier(Bstr::fromAnsi(type), Bstr::fromAnsi(value), Bstr::fromAnsi(name),
                                Bstr::fromAnsi("d"), 0, q.out()),
              S_OK);
    return q;
}

// "type/name/value" of each entry, in order.
std::string entries(IiSHOPVehicleQualifierSet* set)
{
    LONG count = 0;
    set->get_Count(&count);
    std::string out;
    // Positions start at 1 and include the count itself. An entry that cannot be fetched ends the
    // text with "?", which makes the caller's comparison fail instead of hiding the gap.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IDispatch> item;
        ComPtr<IiSHOPVehicleQualifier> q;
        if (FAILED(set->get_Item(Variant(i), item.out())) ||
            FAILED(item->QueryInterface(IiSHOPVehicleQualifier::iid, q.outVoid())))
            return out + "?";
        Bstr type, name, value;
        q->get_Type(type.out());
        q->get_Name(name.out());
        q->get_ValueText(value.out());
        out += (out.empty() ? "" : " ") + type.ansi() + "/" + name.ansi() + "/" + value.ansi();
    }
    return out;
}

TEST(VehicleObjects, NullOutArgumentsAnswerEPointer)
{
    auto vehicle = newVehicle();
    auto set = newCollection();
    ComPtr<IiSHOPVehicleQualifier> qualifier;
    ASSERT_EQ(createInstance<CQualifier>(nullptr, IiSHOPVehicleQualifier::iid,
                                         qualifier.outVoid()),
              S_OK);
    ComPtr<IrOVEZIerverAdmin> admin;
    ASSERT_EQ(vehicle->get_ServerAdmin(admin.out()), S_OK);
    // A plain VARIANT copy is enough here because a LONG lies inside the structure and leaves
    // nothing to free when the temporary ends.
    VARIANT one = Variant(LONG{1});

    // The calls run in the listed order while the table is built; the loop below just compares the
    // results. get_Item is asked for position 1 of an empty collection, so its E_POINTER shows
    // that the null out argument is noticed before the index is judged. The null texts given to
    // AddQualifier are acceptable in themselves, so its E_POINTER comes from the last argument.
    const std::pair<const char*, HRESULT> cases[] = {
        {"get_AAIAVehicleID", vehicle->get_AAIAVehicleID(nullptr)},
        {"Reserved9", vehicle->Reserved9(0, nullptr)},
        {"Reserved10", vehicle->Reserved10(nullptr)},
        {"get_Text1", vehicle->get_Text1(nullptr)},
        {"get_Number2", vehicle->get_Number2(nullptr)},
        {"get_Integer1", vehicle->get_Integer1(nullptr)},
        {"get_Qualifiers", vehicle->get_Qualifiers(nullptr)},
        {"Reserved29", vehicle->Reserved29(0, nullptr)},
        {"get_Text7", vehicle->get_Text7(nullptr)},
        {"get_ServerAdmin", vehicle->get_ServerAdmin(nullptr)},
        {"get_Value", qualifier->get_Value(nullptr)},
        {"get_Name", qualifier->get_Name(nullptr)},
        {"Add", set->Add(qualifier.get(), 0, nullptr)},
        {"AddQualifier", set->AddQualifier(nullptr, nullptr, nullptr, nullptr, 0, nullptr)},
        {"get_Count", set->get_Count(nullptr)},
        {"get_Item", set->get_Item(one, nullptr)},
        {"Reserved7", set->Reserved7(0, 0, 0, nullptr)},
        {"get_AAIAQualifierType", set->get_AAIAQualifierType(nullptr)},
        {"get_CompanyName", admin->get_CompanyName(nullptr)},
        {"get_DataExpirationEnforced", admin->get_DataExpirationEnforced(nullptr)},
    };
    for (const auto& [member, hr] : cases)
        EXPECT_EQ(hr, E_POINTER) << member;
    // Starting at -1 shows that get_Count really writes the 0.
    LONG count = -1;
    ASSERT_EQ(set->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0) << "Add with a null out argument adds nothing";
}

TEST(VehicleObjects, VehicleSharesOneCollectionAndMakesANewAdminEachTime)
{
    auto vehicle = newVehicle();
    ComPtr<IiSHOPVehicleQualifierSet> first, second;
    ASSERT_EQ(vehicle->get_Qualifiers(first.out()), S_OK);
    ASSERT_EQ(vehicle->get_Qualifiers(second.out()), S_OK);
    // Both pointers lead to one object, so an entry added through the first is counted through the
    // second.
    EXPECT_EQ(first.get(), second.get());
    add(first.get(), "T", "N");
    LONG count = 0;
    second->get_Count(&count);
    EXPECT_EQ(count, 1);

    // Both admins are held at the same time; were the first released before the second was made,
    // its address could be used again and the comparison would mean nothing.
    ComPtr<IrOVEZIerverAdmin> a, b;
    ASSERT_EQ(vehicle->get_ServerAdmin(a.out()), S_OK);
    ASSERT_EQ(vehicle->get_ServerAdmin(b.out()), S_OK);
    EXPECT_NE(a.get(), b.get());

    // Storing the string already stored keeps it.
    Bstr text = Bstr::fromAnsi("same");
    ASSERT_EQ(vehicle->put_Text3(text), S_OK);
    Bstr stored;
    ASSERT_EQ(vehicle->get_Text3(stored.out()), S_OK);
    ASSERT_EQ(vehicle->put_Text3(stored), S_OK);
    Bstr again;
    ASSERT_EQ(vehicle->get_Text3(again.out()), S_OK);
    EXPECT_EQ(again.ansi(), "same");
}

TEST(VehicleObjects, AddQualifierReplacesTheSameTypeAndNameAndAppends)
{
    auto set = newCollection();
    add(set.get(), "BRIMOLTVehicle", "VehicleID", "1");
    add(set.get(), "AAIAEngine", "Engine", "2");
    add(set.get(), "BRIMOLTVehicle", "VehicleID", "3");
    // The third call matches the first in type and name, so the old entry goes and the new one is
    // put at the end: the engine moves up to position 1 and VehicleID, now 3, follows it.
    EXPECT_EQ(entries(set.get()), "AAIAEngine/Engine/2 BRIMOLTVehicle/VehicleID/3");

    add(set.get(), "Other", "VehicleID", "4");   // same name, another type
    add(set.get(), "Other", "vehicleid", "5");   // names compare with case
    EXPECT_EQ(entries(set.get()),
              "AAIAEngine/Engine/2 BRIMOLTVehicle/VehicleID/3 Other/VehicleID/4 Other/vehicleid/5");

    // A null type or name counts as empty text.
    ComPtr<IiSHOPVehicleQualifier> q;
    // This adds an entry that would read "//". The next call passes empty strings, matches it and
    // replaces it, so the text ends in a single "//6".
    ASSERT_EQ(set->AddQualifier(nullptr, nullptr, nullptr, nullptr, 0, q.out()), S_OK);
    add(set.get(), "", "", "6");
    EXPECT_EQ(entries(set.get()),
              "AAIAEngine/Engine/2 BRIMOLTVehicle/VehicleID/3 Other/VehicleID/4 Other/vehicleid/5 //6");
}

TEST(VehicleObjects, OfTwoNeighbouringEqualEntriesTheSecondIsKept)
{
    auto set = newCollection();
    auto a = add(set.get(), "T", "N", "1");
    ComPtr<IDispatch> added;
    // Add appends without looking for an entry of the same type and name, so the collection now
    // reads "T/N/1 T/N/1". The AddQualifier call below takes out one of the two and appends its
    // own, which leaves two entries and not one.
    ASSERT_EQ(set->Add(a.get(), 0, added.out()), S_OK);  // the same entry twice
    EXPECT_EQ(added.get(), static_cast<IDispatch*>(a.get()));
    add(set.get(), "T", "N", "2");
    EXPECT_EQ(entries(set.get()), "T/N/1 T/N/2");
}

TEST(VehicleObjects, ItemsByPositionAndTheIndexChecks)
{
    auto set = newCollection();
    ComPtr<IDispatch> item;
    // Position 1 is the lowest valid index, yet it is refused while the count is 0.
    EXPECT_EQ(set->get_Item(Variant(LONG{1}), item.out()), E_INVALIDARG) << "empty collection";
    EXPECT_EQ(set->Clear(), S_OK);
    add(set.get(), "T", "a");
    add(set.get(), "T", "b");
    add(set.get(), "T", "c");

    // The text lives in a named variable because the VARIANT copied into the table does not own
    // the string it points to.
    Variant text = Variant::fromAnsi("2");
    // With three entries the valid range is 1 to 3, so 0, -1 and 4 are refused. A 16-bit integer
    // is accepted as an index, but the text "2" is not converted to a number and an empty variant
    // does not count as 0.
    const std::pair<VARIANT, HRESULT> cases[] = {
        {Variant(LONG{0}), E_INVALIDARG},  {Variant(LONG{-1}), E_INVALIDARG},
        {Variant(LONG{4}), E_INVALIDARG},  {Variant(LONG{3}), S_OK},
        {text, E_INVALIDARG},              {Variant(), E_INVALIDARG},
        {Variant::ofType(VT_I2, 2), S_OK},
    };
    for (const auto& [index, expected] : cases) {
        // The item may still hold the object of an earlier round; the reset hands out() an empty
        // pointer.
        item.reset();
        EXPECT_EQ(set->get_Item(index, item.out()), expected) << index.vt << " " << index.lVal;
        // Both checks give the same verdict as get_Item for each index in the table.
        EXPECT_EQ(set->CheckIndex19(index, 0), expected == S_OK ? S_OK : E_INVALIDARG);
        EXPECT_EQ(set->CheckIndex20(index, 0), expected == S_OK ? S_OK : E_INVALIDARG);
    }
    ASSERT_EQ(set->get_Item(Variant(LONG{2}), item.out()), S_OK);
    ComPtr<IiSHOPVehicleQualifier> second;
    ASSERT_EQ(item->QueryInterface(IiSHOPVehicleQualifier::iid, second.outVoid()), S_OK);
    Bstr name;
    second->get_Name(name.out());
    EXPECT_EQ(name.ansi(), "b");
    EXPECT_EQ(entries(set.get()), "T/a/1 T/b/1 T/c/1") << "the index checks change nothing";

    EXPECT_EQ(set->Clear(), S_OK);
    LONG count = -1;
    set->get_Count(&count);
    EXPECT_EQ(count, 0);
}

TEST(VehicleObjects, ValueReadsTheTextAsADecimalNumber)
{
    // The cases fix the rules: leading blanks and tabs are skipped, one sign may stand directly
    // before the digits, and reading stops at the first other character, so "  42abc" gives 42.
    // Without a digit in that place the result is 0, as for "- 5", where a blank follows the sign.
    // Numbers beyond the 32-bit range stop at its limits instead of wrapping around.
    const std::pair<const char16_t*, LONG> cases[] = {
        {nullptr, 0},           {u"", 0},           {u"  42abc", 42},     {u"abc", 0},
        {u"\t-17", -17},        {u"+8", 8},          {u"99999999999", INT32_MAX},
        {u"-99999999999", INT32_MIN}, {u"- 5", 0},  {u"2147483647", INT32_MAX},
    };
    for (const auto& [text, expected] : cases) {
        Bstr value(text);
        EXPECT_EQ(decimalValue(value), expected) << (text ? Bstr(text).ansi() : "null");
    }
}

TEST(VehicleObjects, ConstantTextsAndPlaceholders)
{
    auto set = newCollection();
    auto vehicle = newVehicle();
    ComPtr<IrOVEZIerverAdmin> admin;
    ASSERT_EQ(vehicle->get_ServerAdmin(admin.out()), S_OK);
    // Answers "!" for a failed call or a null string, so an expected "" proves a string that is
    // empty but not null. The string must come in by reference: the order in which arguments are
    // evaluated is not fixed, and a copy could be taken before the call has filled it.
    auto text = [](HRESULT hr, Bstr& s) { return SUCCEEDED(hr) && !s.isNull() ? s.ansi() : "!"; };
    Bstr a, b, c, d, e, f, g, h, i;
    EXPECT_EQ(text(set->get_AAIAEngineType(a.out()), a), "AAIAEngine");
    EXPECT_EQ(text(set->get_AAIAMakeModelType(b.out()), b), "AAIAMakeModel");
    EXPECT_EQ(text(set->get_AAIAShopIntegrationType(c.out()), c), "AAIAShopIntegration");
    EXPECT_EQ(text(set->get_AAIAQualifierType(d.out()), d), "AAIAQualifier");
    EXPECT_EQ(text(admin->get_DataCopyright(e.out()), e), "");
    EXPECT_EQ(text(admin->get_ServerCopyright(f.out()), f), "");
    EXPECT_EQ(text(admin->get_DataVersion(g.out()), g), "1.1");
    EXPECT_EQ(text(admin->get_ServerVersion(h.out()), h), "1.1");
    EXPECT_EQ(text(admin->get_rUvirVersion(i.out()), i), "2.0");
    VARIANT_BOOL enforced = 0;
    ASSERT_EQ(admin->get_DataExpirationEnforced(&enforced), S_OK);
    // The flag is 1 and not VARIANT_TRUE, which is -1, so a comparison with VARIANT_TRUE would not
    // match.
    EXPECT_EQ(enforced, 1);
    DATE date = 0;
    EXPECT_EQ(admin->get_DataExpiration(&date), E_NOTIMPL);

    ComPtr<IiSHOPVehicleNavigator> navigator;
    ASSERT_EQ(createInstance<CNavigator>(nullptr, IiSHOPVehicleNavigator::iid,
                                         navigator.outVoid()),
              S_OK);
    ComPtr<IDispatch> item;
    LONG value = 0;
    EXPECT_EQ(navigator->Reserved7(item.out()), E_NOTIMPL);
    // The null check comes before the E_NOTIMPL answer, so a placeholder still tells a bad pointer
    // from a missing function.
    EXPECT_EQ(navigator->Reserved7(nullptr), E_POINTER);
    EXPECT_EQ(navigator->Reserved9(&value), E_NOTIMPL);
    EXPECT_EQ(navigator->Reserved11(0), E_NOTIMPL);
    EXPECT_EQ(set->Reserved15(Variant()), E_NOTIMPL);
    EXPECT_EQ(set->Reserved17(nullptr), E_NOTIMPL);
    EXPECT_EQ(vehicle->Reserved9(1, item.out()), E_NOTIMPL);
    EXPECT_EQ(vehicle->Reserved27(&value), S_OK);
    EXPECT_EQ(value, 0);
}

TEST(VehicleObjects, ErrorInfoIsSupportedForOneInterfacePerClass)
{
    // The instances of createInstance share one signature, so a plain function pointer can select
    // the class.
    struct Case {
        HRESULT (*create)(IUnknown*, REFIID, void**);
        IID supported;
    };
    // The qualifier collection and the navigator name IVehicle, as the vehicle does, and not an
    // interface of their own. IiSHOPVehicle, asked for below, gets S_FALSE from each class, the
    // vehicle included.
    const Case cases[] = {
        {&createInstance<CVehicle>, IVehicle::iid},
        {&createInstance<CQualifierCollection>, IVehicle::iid},
        {&createInstance<CNavigator>, IVehicle::iid},
        {&createInstance<CChoiceGroup>, IChoiceGroup::iid},
        {&createInstance<CChoiceGroupCollection>, IChoiceGroupCollection::iid},
        {&createInstance<CServerAdmin>, IrOVEZIerverAdmin::iid},
    };
    for (const Case& c : cases) {
        ComPtr<ISupportErrorInfo> info;
        ASSERT_EQ(c.create(nullptr, IID_ISupportErrorInfo, info.outVoid()), S_OK);
        EXPECT_EQ(info->InterfaceSupportsErrorInfo(c.supported), S_OK);
        EXPECT_EQ(info->InterfaceSupportsErrorInfo(IiSHOPVehicle::iid), S_FALSE);
        // COM requires that asking for IUnknown gives one fixed pointer per object. It equals the
        // ISupportErrorInfo pointer here because of the order of the base classes, so reordering
        // them breaks this check.
        ComPtr<IUnknown> identity;
        ASSERT_EQ(info->QueryInterface(IID_IUnknown, identity.outVoid()), S_OK);
        EXPECT_EQ(identity.get(), static_cast<IUnknown*>(info.get()))
            << "ISupportErrorInfo is the object's first interface";
    }
}

TEST(ShopServerProgram, CommandLineSwitches)
{
    // A switch needs a leading "-" or "/" and is compared without regard to case. "/RegServer -x"
    // serves, because something follows the switch, and the bare word "RegServer" is no switch.
    const std::pair<const char*, ServerAction> cases[] = {
        {"/opt/BRiShopVehicleServer -RegServer", ServerAction::Register},
        {"/opt/BRiShopVehicleServer /REGSERVER", ServerAction::Register},
        {"/opt/BRiShopVehicleServer /regserver", ServerAction::Register},
        {"/opt/BRiShopVehicleServer -UnregServer", ServerAction::Unregister},
        {"/opt/BRiShopVehicleServer /RegServer -x", ServerAction::Serve},
        {"/opt/BRiShopVehicleServer -Embedding", ServerAction::Serve},
        {"/opt/BRiShopVehicleServer", ServerAction::Serve},
        {"/opt/BRiShopVehicleServer RegServer", ServerAction::Serve},
        {"/opt/Reg-RegServer", ServerAction::Register},  // the path is scanned too
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(commandLineAction(line), expected) << line;
}

TEST(VehicleServerProgram, ScriptsNameEveryClass)
{
    // The scripts are resources of the server program, not of this test program, so the pack has
    // to be named before the first registrarScript call.
    platform::ResourceModules::setProgramPack(KEZ_VEHICLESERVER_PACK);
    EXPECT_NE(registrarScript(100).find("'BRiSHOPVehicleServer.EXE'"), std::string::npos);
    const std::pair<int, const char*> classes[] = {
        {101, "BRiSHOPVehicleServer.Vehicle.1"},
        {102, "BRiSHOPVehicleServer.Qualifier.1"},
        {103, "BRiSHOPVehicleServer.QualifierCollection.1"},
        {104, "BRiSHOPVehicleServer.ChoiceGroupCollection.1"},
        {105, "BRiSHOPVehicleServer.ChoiceGroup.1"},
        {106, "BRiSHOPVehicleServer.Navigator.1"},
    };
    for (const auto& [id, progId] : classes) {
        std::string script = registrarScript(id);
        EXPECT_NE(script.find(progId), std::string::npos) << id;
        // The placeholder %MODULE% is still in the text, so registrarScript returns the script
        // before the program's path is put in.
        EXPECT_NE(script.find("LocalServer32 = s '%MODULE%'"), std::string::npos) << id;
    }
    // An id without a script gives an empty text.
    EXPECT_TRUE(registrarScript(107).empty());
}

}  // namespace
