// The catalog's COM surface: registration, the collection and its enumerator, the choice item,
// the root object's members, early and late bound.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sys/wait.h>

#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/PennicorQSCatalog.h"
#include "platform/com/Variant.h"
#include "platform/os/Guid.h"
#include "tests/catalog/pennicor/ScriptedSupplier.h"

using namespace platform::com;
using platform::Registry;

namespace {

using CatalogCom = kez::test::SupplierFixture;
using kez::test::wire;

// The tests here pass an empty string to register the catalog server and "-u" to remove it again,
// and they require 0 before they look at the registry or create a class.
int regsvr(const std::string& switches) { return kez::test::registerCatalogServer(switches); }

// The path expected under InprocServer32. Symbolic links and relative parts are resolved first, so
// the comparison is with the real file; if realpath fails, the configured path is used as it
// stands.
std::string catalogPath()
{
    char resolved[PATH_MAX];
    return ::realpath(KEZ_PENNICOR_CATALOG, resolved) ? resolved : KEZ_PENNICOR_CATALOG;
}

// One table of keys serves both directions: each entry must hold its value after registering and
// be gone after removing. Two keys are planted beforehand, one that must survive the whole cycle
// and one that must not survive the registration.
TEST_F(CatalogCom, RegistersItsClassesAndRemovesThemAgain)
{
    const std::string root = "HKEY_CLASSES_ROOT\\";
    const std::string rootClass = root + "CLSID\\{63710097-D933-4062-BCA9-D090EBA00098}";
    const std::string foreign = root + "CLSID\\{00000000-1111-2222-3333-444444444444}";
    // A neighbour under the same CLSID parent. It shows that removal takes out the server's own
    // keys and neither the parent nor another program's class.
    Registry::writeString(foreign, "", "someone else's class");
    // Planted before registering, so that its absence afterwards proves the class key was deleted
    // and written afresh rather than merged with what was there.
    Registry::writeString(rootClass + "\\Stale", "", "left from an old version");

    ASSERT_EQ(regsvr(""), 0);
    const struct {
        std::string key, name, value;
    } written[] = {
        {root + "AppID\\{695916DB-288D-43F3-AB7E-7695FAB5445F}", "", "PennicorCatalog"},
        {root + "AppID\\PennicorCatalog.DLL", "AppID", "{695916DB-288D-43F3-AB7E-7695FAB5445F}"},
        {root + "QSCatalogLibrary.QSCatalog.2", "", "CPennicorQSCatalog Object"},
        {root + "QSCatalogLibrary.QSCatalog.2\\CLSID", "", "{63710097-D933-4062-BCA9-D090EBA00098}"},
        {root + "QSCatalogLibrary.QSCatalog", "", "CPennicorQSCatalog Object"},
        {root + "QSCatalogLibrary.QSCatalog\\CurVer", "", "QSCatalogLibrary.QSCatalog.2"},
        {root + "QSCatalogLibrary.Query\\CLSID", "", "{2B44EB8E-F3CB-4933-98E9-263722349A32}"},
        {root + "PennicorQSCatalog.PartLines.1", "", "CPartLines Object"},
        {rootClass, "", "CPennicorQSCatalog Object"},
        {rootClass, "AppID", "{695916DB-288D-43F3-AB7E-7695FAB5445F}"},
        {rootClass + "\\ProgID", "", "QSCatalogLibrary.QSCatalog.2"},
        {rootClass + "\\VersionIndependentProgID", "", "QSCatalogLibrary.QSCatalog"},
        {rootClass + "\\InprocServer32", "", catalogPath()},
        {rootClass + "\\InprocServer32", "ThreadingModel", "apartment"},
        {rootClass + "\\TypeLib", "", "{695916DB-288D-43F3-AB7E-7695FAB5445F}"},
        {root + "CLSID\\{312F30E2-8BBA-4222-8DBA-2A113C028EEF}", "", "CPBGData Object"},
        {root + "TypeLib\\{695916DB-288D-43F3-AB7E-7695FAB5445F}\\1.0", "",
         "PennicorCatalog 1.0 Type Library"},
        {root + "Interface\\{023C7FC3-7300-430E-9928-8F74067AA1BD}", "", "ICatalog"},
    };
    for (const auto& w : written) {
        SCOPED_TRACE(w.key + " " + w.name);
        // A missing value reads as "(missing)", so it can't be mistaken for a value that is
        // present but empty, and the failure text says which it was.
        EXPECT_EQ(Registry::readString(w.key, w.name).value_or("(missing)"), w.value);
    }
    EXPECT_TRUE(Registry::subKeys(rootClass + "\\Programmable").empty());
    EXPECT_FALSE(Registry::readString(rootClass + "\\Stale", "")) << "the class key is rewritten";

    ASSERT_EQ(regsvr("-u"), 0);
    CLSID clsid{};
    // Asks COM itself, not just the registry keys: once the server is removed, the ProgID must no
    // longer lead to a class.
    EXPECT_NE(CLSIDFromProgID(u"QSCatalogLibrary.QSCatalog", &clsid), S_OK);
    for (const auto& w : written)
        EXPECT_FALSE(Registry::readString(w.key, w.name)) << w.key;
    // AppID and CLSID are parents shared with other programs, so they have to remain even though
    // the catalog's own entries below them are gone.
    auto roots = Registry::subKeys("HKEY_CLASSES_ROOT");
    EXPECT_NE(std::find(roots.begin(), roots.end(), "AppID"), roots.end());
    EXPECT_NE(std::find(roots.begin(), roots.end(), "CLSID"), roots.end());
    EXPECT_EQ(Registry::readString(foreign, ""), "someone else's class");
}

// COM lets an outer object aggregate an inner one only if it asks for IUnknown at creation, since
// that is the pointer through which it controls the inner object's lifetime. The factory must
// refuse an outer object combined with another interface, here ICatalog, and accept it with
// IUnknown.
TEST_F(CatalogCom, ClassFactoriesRefuseAggregationUnlessAskedForIUnknown)
{
    ASSERT_EQ(regsvr(""), 0);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CPennicorQSCatalog::clsid, CLSCTX_INPROC_SERVER, nullptr,
                               IID_IClassFactory, factory.outVoid()),
              S_OK);
    // Any COM object will do as the outer one; nothing of the supplier's scripted behaviour is
    // used here.
    auto outer = makeObject<kez::test::ScriptedSupplier>();
    ComPtr<IUnknown> inner;
    EXPECT_EQ(factory->CreateInstance(outer.get(), ICatalog::iid, inner.outVoid()),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, inner.outVoid()), S_OK);
    // An aggregated object doesn't count its reference to the outer one, so the inner object has
    // to be released while the outer is still alive.
    inner.reset();
    factory.reset();

    // Created by CLSID through COM rather than with makeObject, so this also covers the
    // registration of the class and the server's class object for it.
    ComPtr<IUnknown> element;
    EXPECT_EQ(CoCreateInstance(guid("49C0FB40-1118-43CB-81EA-ED8AD06251AD"), nullptr,
                               CLSCTX_INPROC_SERVER, IID_IUnknown, element.outVoid()),
              S_OK) << "the part-type element's class";
}

// Builds a collection of year choices whose values count up from 1 in the order of the texts: {a,
// b} gives a the value 1 and b the value 2. An empty list gives an empty collection.
ComPtr<ComObject<CDataCollection>> collectionOf(std::initializer_list<const char16_t*> texts)
{
    auto collection = makeObject<CDataCollection>();
    LONG value = 1;
    for (const char16_t* text : texts)
        collection->addItem(Bstr(text), value++, QueryVehicleYears);
    return collection;
}

// Reads a choice's text through IQSQuery, which the item must offer besides IQSData. A null item
// or one without that interface gives "(no query)", so a wrong item fails the comparison instead
// of crashing the test.
std::string textOf(IQSData* item)
{
    ComPtr<IQSQuery> query;
    if (!item || FAILED(item->QueryInterface(IQSQuery::iid, query.outVoid())))
        return "(no query)";
    Bstr text;
    query->get_text(text.out());
    return text.utf8();
}

// The two ends of the range fail differently: an index below 1 is an invalid argument, while one
// past the last item is a plain failure. With three items, 3 is the last good index, 0 gives
// E_INVALIDARG and 4 gives E_FAIL.
TEST_F(CatalogCom, CollectionItemsAreCountedFromOne)
{
    auto collection = collectionOf({u"1995", u"1996", u"1997"});
    const struct {
        LONG index;
        HRESULT result;
        const char* text;
    } cases[] = {
        {1, S_OK, "1995"},    {3, S_OK, "1997"},         {0, E_INVALIDARG, ""},
        {-1, E_INVALIDARG, ""}, {4, E_FAIL, ""}, {INT32_MIN, E_INVALIDARG, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ComPtr<IQSData> item;
        EXPECT_EQ(collection->get_Item(c.index, item.out()), c.result);
        if (c.result == S_OK) {
            EXPECT_EQ(textOf(item.get()), c.text);
        }
    }
    EXPECT_EQ(collection->get_Item(1, nullptr), E_POINTER);
    EXPECT_EQ(collection->get_Count(nullptr), E_POINTER);

    // Remove doesn't make the distinction get_Item makes: past the end is E_INVALIDARG here too.
    // Neither refused call may change the list, as the count of 2 after one good removal shows.
    EXPECT_EQ(collection->Remove(4), E_INVALIDARG);
    EXPECT_EQ(collection->Remove(0), E_INVALIDARG);
    EXPECT_EQ(collection->Remove(1), S_OK);
    LONG count = 0;
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    ComPtr<IQSData> first;
    // Later items move down when one is removed, so "1996" is now reached by index 1 instead of 2.
    // Code that removes while counting upwards has to allow for this.
    ASSERT_EQ(collection->get_Item(1, first.out()), S_OK);
    EXPECT_EQ(textOf(first.get()), "1996");
}

// Fetches in batches and joins the texts, each followed by a semicolon. The last result goes to
// the caller on request. The chunk may be at most 4, the size of the local array, and 100 rounds
// is the limit, so an enumerator that never reports its end can't hang the test.
std::string walk(IEnumVARIANT* e, ULONG chunk, HRESULT* last = nullptr)
{
    std::string out;
    for (int guard = 0; guard < 100; ++guard) {
        // Left uninitialized because Next fills the entries it reports as fetched, and only those
        // are read and cleared below.
        VARIANT items[4];
        ULONG fetched = 0;
        HRESULT hr = e->Next(chunk, items, &fetched);
        for (ULONG i = 0; i < fetched; ++i) {
            out += items[i].vt == VT_DISPATCH ? "" : "(not dispatch)";
            out += textOf(reinterpret_cast<IQSData*>(items[i].pdispVal)) + ";";
            // The caller owns what Next hands out; without this each item would keep a reference
            // and outlive the test.
            VariantClear(&items[i]);
        }
        if (last)
            *last = hr;
        // Checked after the items are used, since a short batch comes with S_FALSE and still
        // carries items: four items in chunks of 3 arrive as three with S_OK, then one with
        // S_FALSE.
        if (hr != S_OK)
            break;
    }
    return out;
}

TEST_F(CatalogCom, EnumeratorWalksTheCollectionsOwnList)
{
    auto empty = collectionOf({});
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(empty->get__NewEnum(unknown.out()), S_OK);
    ComPtr<IEnumVARIANT> e;
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, e.outVoid()), S_OK);
    VARIANT v;
    // Starts at a value no correct answer gives, so the 0 checked below must have been written by
    // Next.
    ULONG fetched = 7;
    EXPECT_EQ(e->Next(1, &v, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // COM allows a null count only when a single item is asked for; with two, the caller could not
    // tell how many it got.
    EXPECT_EQ(e->Next(2, &v, nullptr), E_POINTER);

    auto collection = collectionOf({u"a", u"b", u"c", u"d"});
    ASSERT_EQ(collection->get__NewEnum(unknown.out()), S_OK);
    ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, e.outVoid()), S_OK);
    HRESULT last = S_OK;
    EXPECT_EQ(walk(e.get(), 3, &last), "a;b;c;d;");
    EXPECT_EQ(last, S_FALSE);

    ASSERT_EQ(e->Reset(), S_OK);
    ASSERT_EQ(e->Skip(1), S_OK);
    ComPtr<IEnumVARIANT> clone;
    // The clone takes over the current position, so both enumerators now stand in front of "b".
    // Removing that very item must move both on to "c", which shows that they follow the live list
    // and not a snapshot taken when they were made.
    ASSERT_EQ(e->Clone(clone.out()), S_OK);
    EXPECT_EQ(collection->Remove(2), S_OK) << "removing \"b\" during the walk";
    EXPECT_EQ(walk(e.get(), 1), "c;d;");
    EXPECT_EQ(walk(clone.get(), 2), "c;d;");
    // The walk above used up the list, so there is nothing left to skip and the call reports it
    // with S_FALSE.
    EXPECT_EQ(e->Skip(1), S_FALSE);

    // The enumerator keeps its collection alive.
    collection.reset();
    ASSERT_EQ(e->Reset(), S_OK);
    // Asks for four at once when three are left after the removal: a single call returns all three
    // together with S_FALSE.
    EXPECT_EQ(walk(e.get(), 4), "a;c;d;");
}

TEST_F(CatalogCom, QueryKeepsANullTextNull)
{
    auto query = makeObject<CQuery>();
    query->set(nullptr, 5, QueryPartTypes);
    // Starts non-null, so the null seen after the call must come from the getter and not from a
    // variable it left alone.
    BSTR text = SysAllocString(u"x");
    EXPECT_EQ(query->get_text(&text), S_OK);
    EXPECT_EQ(text, nullptr);
    // The length is given explicitly because the text holds a zero character; a getter that copied
    // up to the first zero would return length 1 instead of 3.
    Bstr withZero = Bstr::attach(SysAllocStringLen(u"a\0b", 3));
    query->set(withZero, -1, QueryPartTypes);
    Bstr copy;
    EXPECT_EQ(query->get_text(copy.out()), S_OK);
    EXPECT_EQ(copy.length(), 3u);
    LONG number = 0;
    QueryType type = QueryTypeUnknown;
    EXPECT_EQ(query->get_value(&number), S_OK);
    EXPECT_EQ(number, -1);
    // No extra value was passed to set, so it reads as 0. The variable still held -1 from the
    // previous getter, which makes the write visible.
    EXPECT_EQ(query->get_extraValue(&number), S_OK);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(query->get_QueryType(&type), S_OK);
    EXPECT_EQ(type, QueryPartTypes);
    EXPECT_EQ(query->get_text(nullptr), E_POINTER);
    EXPECT_EQ(query->get_value(nullptr), E_POINTER);
    EXPECT_EQ(query->get_extraValue(nullptr), E_POINTER);
    EXPECT_EQ(query->get_QueryType(nullptr), E_POINTER);
}

// Names the class directly, so these tests need no registration. It uses EXPECT because a fatal
// ASSERT can't be used in a function that returns a value; after a failure the caller may get a
// null pointer.
ComPtr<ICatalog> newCatalog()
{
    ComPtr<ICatalog> catalog;
    EXPECT_EQ(createInstance<CPennicorQSCatalog>(nullptr, ICatalog::iid, catalog.outVoid()), S_OK);
    return catalog;
}

// Calls each member first with a null out pointer and then with a valid one. E_POINTER followed by
// E_NOTIMPL means that even a member which does nothing checks its argument first; E_NOTIMPL twice
// means that it refuses without looking.
TEST_F(CatalogCom, RootMembersCheckOutArgumentsFirst)
{
    recordSupplier("TS");
    script_.answers[u"FT"] = {wire("2026-11|$")};
    for (const char16_t* verb : {u"CT", u"VY"})
        script_.answers[verb] = {wire("N|^$")};  // none
    auto catalog = newCatalog();
    ASSERT_TRUE(catalog);
    ComPtr<ILineFilterConfigList> configs;
    ComPtr<IPartsBuyersGuide> guide;
    ASSERT_EQ(catalog->QueryInterface(ILineFilterConfigList::iid, configs.outVoid()), S_OK);
    ASSERT_EQ(catalog->QueryInterface(IPartsBuyersGuide::iid, guide.outVoid()), S_OK);

    // A null path is accepted. The call has to come before the table, because the release date
    // can't be read from a root that was not initialized.
    EXPECT_EQ(catalog->initialize(nullptr, 0, 0), S_OK);
    ICatalogElement* element = nullptr;
    LONG number = 9;
    Bstr text;
    signed char flag = 0;
    IDataCollection* collection = nullptr;
    const struct {
        const char* member;
        HRESULT withNull, withValid;
        std::function<HRESULT(bool null)> call;
    } cases[] = {
        {"stockIndicatorFlag", E_POINTER, S_OK,
         [&](bool null) { return catalog->get_stockIndicatorFlag(null ? nullptr : &number); }},
        {"storeNumber", E_POINTER, S_OK,
         [&](bool null) { return catalog->get_storeNumber(null ? nullptr : &number); }},
        {"ReleaseVersion", E_POINTER, E_NOTIMPL,
         [&](bool null) { return catalog->get_ReleaseVersion(null ? nullptr : &number); }},
        {"getSpecifications", E_POINTER, E_NOTIMPL,
         [&](bool null) { return catalog->getSpecifications(null ? nullptr : &element); }},
        {"CatalogPickList", E_POINTER, E_NOTIMPL,
         [&](bool null) {
             // The first argument is null in both calls, so only the out pointer can make the
             // difference between the two results.
             return catalog->get_CatalogPickList(nullptr, null ? nullptr : &collection);
         }},
        {"CheckStoreID", E_POINTER, E_NOTIMPL,
         [&](bool null) { return catalog->CheckStoreID(1, null ? nullptr : &number); }},
        {"AllowImages", E_POINTER, E_NOTIMPL,
         [&](bool null) { return catalog->get_AllowImages(null ? nullptr : &flag); }},
        {"ReleaseDate", E_POINTER, S_OK,
         [&](bool null) { return catalog->get_ReleaseDate(null ? nullptr : text.out()); }},
        {"QSVehicle", E_POINTER, S_OK,
         [&](bool null) { return catalog->get_QSVehicle(77, null ? nullptr : &element); }},
        {"getPartGroups", E_POINTER, S_OK,
         [&](bool null) { return catalog->getPartGroups(null ? nullptr : &element); }},
        {"newConfiguration", E_POINTER, E_NOTIMPL,
         [&](bool null) {
             return configs->newConfiguration(nullptr, null ? nullptr : &element);
         }},
        {"copyConfiguration", E_NOTIMPL, E_NOTIMPL,
         [&](bool null) {
             return configs->copyConfiguration(nullptr, nullptr, null ? nullptr : &element);
         }},
        {"getPBGPartNumbers", E_NOTIMPL, E_NOTIMPL,
         [&](bool null) { return guide->getPBGPartNumbers(nullptr, null ? nullptr : &element); }},
        {"getPBGCatalogs", E_NOTIMPL, E_NOTIMPL,
         [&](bool null) { return guide->getPBGCatalogs(null ? nullptr : &element); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(c.call(true), c.withNull);
        EXPECT_EQ(c.call(false), c.withValid);
    }
    // Filled by the ReleaseDate row during the loop. The scripted answer was "2026-11|$", and only
    // the part before the bar is the date.
    EXPECT_EQ(text.utf8(), "2026-11");
    // The members that hand an element or the supplier's name out of the bridge.
    for (HRESULT refused : {catalog->get_Vehicle(1068, nullptr), catalog->get_AAIAVehicle(5, nullptr),
                            catalog->getPartTypes(nullptr, nullptr), catalog->getBRIMOLTId(nullptr),
                            configs->get_configurations(nullptr),
                            configs->get_activeConfiguration(nullptr)})
        EXPECT_EQ(refused, E_POINTER);
    EXPECT_EQ(catalog->put_storeNumber(12), E_NOTIMPL);
    // The refused put must leave no trace: the store number still reads 0, not 12.
    EXPECT_EQ(catalog->get_storeNumber(&number), S_OK);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(configs->deleteConfiguration(nullptr), E_NOTIMPL);

    // With a null id pointer the call must fail before it writes its second out argument. The
    // string stays the caller's, who can still read it and must free it.
    BSTR untouched = SysAllocString(u"keep");
    EXPECT_EQ(catalog->getQSVehicleInfo(nullptr, &untouched), E_POINTER);
    EXPECT_EQ(bstrView(untouched), u"keep");
    SysFreeString(untouched);
}

TEST_F(CatalogCom, ActiveConfigurationIsTheRecordedSupplier)
{
    auto catalog = newCatalog();
    ComPtr<ILineFilterConfigList> configs;
    ASSERT_EQ(catalog->QueryInterface(ILineFilterConfigList::iid, configs.outVoid()), S_OK);
    // Of the four fields in this answer the third is the name that get_activeConfiguration reports
    // once the root is initialized.
    script_.answers[u"SL"] = {wire("Y|Northside Parts|Quelsand Electronic Ordering|TS")};
    ASSERT_EQ(catalog->initialize(Bstr(u"/any/path"), 3, 4), S_OK);
    Bstr name;
    ASSERT_EQ(configs->get_activeConfiguration(name.out()), S_OK);
    EXPECT_EQ(name.utf8(), "Quelsand Electronic Ordering");
    // Setting the name takes effect at once, without a second initialize, both for the getter and
    // for the supplier that later requests are addressed to.
    EXPECT_EQ(configs->put_activeConfiguration(Bstr(u"TS")), S_OK);
    ASSERT_EQ(configs->get_activeConfiguration(name.out()), S_OK);
    EXPECT_EQ(name.utf8(), "TS");

    script_.answers[u"FT"] = {wire("2026-12")};
    // Drops the requests recorded so far, so the comparison below proves that reading the date
    // sends exactly one request, and sends it to the newly set supplier.
    script_.seen.clear();
    Bstr date;
    ASSERT_EQ(catalog->get_ReleaseDate(date.out()), S_OK);
    EXPECT_EQ(script_.seen, std::vector<std::string>{"TS/FT/^$"});
}

// Recording a supplier is not enough: without initialize the call fails with E_POINTER although
// the out pointer is valid. The caller's string is left alone, so it is still the caller's to
// free.
TEST_F(CatalogCom, RootBeforeInitializeReportsTheDataSourcesFailure)
{
    recordSupplier("TS");
    auto catalog = newCatalog();
    BSTR date = SysAllocString(u"keep");
    EXPECT_EQ(catalog->get_ReleaseDate(&date), E_POINTER);
    EXPECT_EQ(bstrView(date), u"keep");
    SysFreeString(date);
}

TEST_F(CatalogCom, LateBoundMembersFollowTheTypeLibrary)
{
    recordSupplier("TS");
    auto catalog = newCatalog();
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(catalog->QueryInterface(IID_IDispatch, dispatch.outVoid()), S_OK);
    EXPECT_EQ(static_cast<void*>(dispatch.get()), static_cast<void*>(catalog.get()))
        << "IDispatch is the default interface's";

    // getQSVehicleInfo: a VARIANT passed by reference is cleared and becomes VT_I4.
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_BSTR;
    id.bstrVal = SysAllocString(u"old");
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BYREF | VT_VARIANT;
    byRef.pvarVal = &id;
    Variant text;
    // The member is looked up in lower case on purpose: names are matched without regard to case,
    // as late-bound callers expect.
    EXPECT_EQ(invokeByName(dispatch.get(), u"getqsvehicleinfo", DISPATCH_METHOD, {byRef}, &text),
              S_OK);
    EXPECT_EQ(id.vt, VT_I4);
    EXPECT_EQ(id.lVal, 0);
    EXPECT_EQ(text.vt, VT_BSTR);
    // No vehicle was chosen in this catalog, so the id is 0 and the text consists of three spaces
    // rather than being empty.
    EXPECT_EQ(bstrView(text.bstrVal), u"   ");

    // The other form a caller may use: a reference straight to a LONG. The id is written into the
    // caller's own variable, which goes from 5 to 0, with no VARIANT in between.
    LONG direct = 5;
    VARIANT longRef;
    VariantInit(&longRef);
    longRef.vt = VT_BYREF | VT_I4;
    longRef.plVal = &direct;
    EXPECT_EQ(invokeByName(dispatch.get(), u"getQSVehicleInfo", DISPATCH_METHOD, {longRef}, &text),
              S_OK);
    EXPECT_EQ(direct, 0);

    // Named arguments are refused.
    DISPID named = 0;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    // One argument, and that one is named. Its type and the member called don't matter for the
    // expected answer, since the count of named arguments alone is reason to refuse.
    DISPPARAMS params{&argument, &named, 1, 1};
    EXPECT_EQ(dispatch->Invoke(13, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, nullptr, nullptr,
                               nullptr),
              DISP_E_NONAMEDARGS);

    // The collection: Item is the default member, _NewEnum is DISPID -4.
    auto collection = collectionOf({u"x", u"y"});
    ComPtr<IDispatch> list;
    ASSERT_EQ(collection->QueryInterface(IID_IDispatch, list.outVoid()), S_OK);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_BSTR;
    // The index is passed as text, as a script may do. Invoke has to convert "2" to a number
    // before it can return the second item, "y".
    index.bstrVal = SysAllocString(u"2");
    DISPPARAMS one{&index, nullptr, 1, 0};
    Variant item;
    ASSERT_EQ(list->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &one, &item,
                           nullptr, nullptr),
              S_OK);
    ASSERT_EQ(item.vt, VT_DISPATCH);
    EXPECT_EQ(textOf(reinterpret_cast<IQSData*>(item.pdispVal)), "y");
    // Invoke leaves its arguments with the caller, so the index string is freed here.
    VariantClear(&index);

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant enumerator;
    ASSERT_EQ(list->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                           &enumerator, nullptr, nullptr),
              S_OK);
    ComPtr<IEnumVARIANT> e;
    ASSERT_EQ(enumerator.punkVal->QueryInterface(IID_IEnumVARIANT, e.outVoid()), S_OK);
    EXPECT_EQ(walk(e.get(), 1), "x;y;");
}

TEST_F(CatalogCom, ErrorInfoAndClassInfoAnswerForTheDefaultInterface)
{
    auto catalog = newCatalog();
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(catalog->QueryInterface(IID_ISupportErrorInfo, support.outVoid()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ICatalog::iid), S_OK);
    // The root does implement this interface, as the configuration tests show, yet only the
    // default one is reported as giving error information.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(ILineFilterConfigList::iid), S_FALSE);

    auto collection = collectionOf({});
    ASSERT_EQ(collection->QueryInterface(IID_ISupportErrorInfo, support.outVoid()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IDataCollection::iid), S_OK);
    // The match is on the exact interface: IDispatch is refused even though the collection answers
    // for it and is called through it elsewhere.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

    ComPtr<IProvideClassInfo> classInfo;
    ASSERT_EQ(catalog->QueryInterface(IID_IProvideClassInfo, classInfo.outVoid()), S_OK);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(classInfo->GetClassInfo(nullptr), E_POINTER);
    ASSERT_EQ(classInfo->GetClassInfo(info.out()), S_OK);
    Bstr name;
    // Member id -1 asks for the documentation of the type itself. The name must be that of the
    // class and not of its default interface, ICatalog.
    ASSERT_EQ(info->GetDocumentation(-1, name.out(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.utf8(), "CPennicorQSCatalog");
}

// Follows the count through its holders: 1 for the root, 2 after share, 1 again when the root
// goes. Each share or clone has to be matched by one release, and the pointer must not be used
// after that.
TEST_F(CatalogCom, BridgeCountKeepsTheBridgeForEveryHolder)
{
    auto catalog = newCatalog();
    // The downcast holds because newCatalog creates exactly this class. The bridge pointer fetched
    // next adds no count, so by itself it would not keep the bridge alive.
    auto* root = static_cast<CPennicorQSCatalog*>(catalog.get());
    IPennicorBridge* bridge = root->bridge();
    EXPECT_EQ(bridge->count(), 1);
    IPennicorBridge* shared = bridge->share();
    EXPECT_EQ(shared, bridge);
    EXPECT_EQ(bridge->count(), 2);
    catalog.reset();
    EXPECT_EQ(shared->count(), 1) << "an element's count outlives the root";
    // Starts at 7 so that the 0 is seen to be written, which shows that the bridge still works
    // after its root is gone.
    std::int32_t id = 7;
    EXPECT_EQ(shared->getVehicleId(&id), S_OK);
    EXPECT_EQ(id, 0);
    // Unlike share, clone makes a separate bridge with a count of its own, so releasing the copy
    // leaves the shared one as it was.
    IPennicorBridge* copy = shared->clone();
    EXPECT_NE(copy, shared);
    EXPECT_EQ(copy->count(), 1);
    copy->release();
    shared->release();
}

}  // namespace
