// The line-filtering store and configurations over a test catalog's configurations: the
// members with and without a catalog object, the active configuration, state texts and changes,
// the parts shown, and the order of a copy's names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/LineFiltering.h"
#include "shopserver/objects/ShopObjects.h"
#include "tests/shopserver/objects/TestLineFilters.h"

using namespace kez;
using namespace kez::shop;
using kez::test::TestConfigList;
using platform::com::Bstr;
using platform::com::ComObject;
using platform::com::ComPtr;

namespace {

// Runs the line-filtering store in this process against a test catalog whose fields a test can
// both set and read. A test calls the store or a configuration through its COM interfaces, then
// checks the answer as well as what reached the catalog: its active name and its log of calls.
// SetUp builds a new catalog and store for each test, so no state carries over from one test to
// the next.
class LineFiltering : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        catalog_ = new ComObject<TestConfigList>();
        catalogRef_ = ComPtr<ILineFilterConfigList>(catalog_);
        store_ = makeComObject<rUVIRLineFilteringStore, IQSiSHOPLineFilteringStore>(storeObject_);
        // Hands the catalog to the store through the implementation class. A store without this
        // call has no catalog object, which is the case the first test builds for itself.
        storeObject_->setConfigList(catalog_);
    }
    void TearDown() override
    {
        // The store goes first, then the catalog it was given, and COM is closed last because both
        // are COM objects and have to be released before CoUninitialize.
        store_.reset();
        catalogRef_.reset();
        CoUninitialize();
    }

    IiSHOPLineFilteringStore* standard()
    {
        return static_cast<IiSHOPLineFilteringStore*>(storeObject_);
    }

    // Entries of a collection as "text=value:type".
    static std::vector<std::string> entries(IiSHOPNavSet* set)
    {
        std::vector<std::string> texts;
        LONG count = 0;
        set->get_Count(&count);
        // Collection positions start at 1, so the loop includes count itself. An item with text
        // "Brand A", value 31 and type "101" becomes "Brand A=31:101"; an empty type leaves the
        // colon at the end.
        for (LONG i = 1; i <= count; ++i) {
            platform::com::Variant entry;
            set->get_Item(i, &entry);
            ComPtr<IiSHOPNavItem> item;
            entry.pdispVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
            Bstr text, type;
            LONG value = 0;
            item->get_Text(text.out());
            item->get_Value(&value);
            item->get_Type(type.out());
            texts.push_back(text.ansi() + "=" + std::to_string(value) + ":" + type.ansi());
        }
        return texts;
    }

    // Answers the item at position 1 only, so the set must not be empty.
    static ComPtr<IiSHOPNavItem> itemOf(IiSHOPNavSet* set)
    {
        platform::com::Variant entry;
        set->get_Item(1, &entry);
        ComPtr<IiSHOPNavItem> item;
        entry.pdispVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
        return item;
    }

    // A failed get_Name is recorded as a test failure but does not stop the test; the caller then
    // compares whatever the name holds.
    static std::string nameOf(IQSiSHOPLineFiltering* configuration)
    {
        Bstr name;
        EXPECT_EQ(configuration->get_Name(name.out()), S_OK);
        return name.ansi();
    }

    // Typed view of the catalog for reaching its test fields; catalogRef_ holds the reference, so
    // this pointer is good only until TearDown.
    TestConfigList* catalog_ = nullptr;
    ComPtr<ILineFilterConfigList> catalogRef_;
    // The same object as store_, seen as its implementation class. It owns nothing and must not be
    // used once store_ is reset.
    rUVIRLineFilteringStore* storeObject_ = nullptr;
    ComPtr<IQSiSHOPLineFilteringStore> store_;
};

TEST_F(LineFiltering, ObjectsMadeByAClientHaveNoCatalogObject)
{
    rUVIRLineFilteringStore* bare = nullptr;
    ComPtr<IQSiSHOPLineFilteringStore> store =
        makeComObject<rUVIRLineFilteringStore, IQSiSHOPLineFilteringStore>(bare);
    // Starts at the opposite of the expected answer, so the check also proves that the call wrote
    // the value.
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(store->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    ComPtr<IiSHOPNavSet> set;
    EXPECT_EQ(store->get_Configurations(set.out()), E_POINTER);
    ComPtr<IQSiSHOPLineFiltering> configuration;
    EXPECT_EQ(store->get_ActiveConfiguration(configuration.out()), E_POINTER);
    EXPECT_EQ(store->NewConfiguration(Bstr(u"New"), configuration.out()), E_POINTER);
    EXPECT_EQ(store->DeleteConfiguration(Bstr(u"New")), E_POINTER);
    // Setting a null configuration succeeds even here, unlike the calls above that need the
    // catalog.
    EXPECT_EQ(store->put_ActiveConfiguration(static_cast<IQSiSHOPLineFiltering*>(nullptr)), S_OK);
    EXPECT_EQ(store->get_Enabled(nullptr), E_POINTER);

    rUVIRLineFiltering* filter = nullptr;
    ComPtr<IQSiSHOPLineFiltering> lone =
        makeComObject<rUVIRLineFiltering, IQSiSHOPLineFiltering>(filter);
    // Without a catalog object the configuration shows the part, even for a null item list. A
    // configuration that has a catalog refuses the same null list with E_INVALIDARG, as the last
    // test checks.
    VARIANT_BOOL show = VARIANT_FALSE;
    EXPECT_EQ(lone->get_ShowPart(nullptr, &show), S_OK);
    EXPECT_EQ(show, VARIANT_TRUE);
    Bstr name;
    EXPECT_EQ(lone->get_Name(name.out()), E_POINTER);
    EXPECT_EQ(lone->get_PartTypes(set.out()), E_POINTER);
    // State 1 is acceptable, so the call gets as far as the absent catalog and answers E_POINTER.
    // State 3 answers E_FAIL instead, which shows that the state is checked before the catalog.
    EXPECT_EQ(lone->put_CatalogState(12, 31, 1), E_POINTER);
    EXPECT_EQ(lone->put_CatalogState(12, 31, 3), E_FAIL);
    EXPECT_EQ(lone->get_ShowPart(nullptr, nullptr), E_POINTER);

    // Interfaces: IDispatch is the standard one; error information for KIVLib's.
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(store->QueryInterface(IID_IDispatch, dispatch.outVoid()), S_OK);
    // Both sides are cast to void* to compare addresses: each interface base of the object can
    // have its own, so equality shows which base answers for IDispatch.
    EXPECT_EQ(static_cast<void*>(dispatch.get()),
              static_cast<void*>(static_cast<IiSHOPLineFilteringStore*>(bare)));
    // S_FALSE is also a success code, so these checks compare exact values. The store supports
    // error information on its second interface, while the configuration does so on its first and
    // not on its second.
    EXPECT_EQ(bare->InterfaceSupportsErrorInfo(IQSiSHOPLineFilteringStore2::iid), S_OK);
    EXPECT_EQ(bare->InterfaceSupportsErrorInfo(IiSHOPLineFilteringStore::iid), S_FALSE);
    EXPECT_EQ(filter->InterfaceSupportsErrorInfo(IQSiSHOPLineFiltering::iid), S_OK);
    EXPECT_EQ(filter->InterfaceSupportsErrorInfo(IQSiSHOPLineFiltering2::iid), S_FALSE);
}

TEST_F(LineFiltering, ConfigurationsHandedOutBecomeActive)
{
    ComPtr<IiSHOPNavSet> set;
    ASSERT_EQ(store_->get_Configurations(set.out()), S_OK);
    // The list holds "Shop" twice and "shop" once, which gives the later checks both equal names
    // and names that differ only in case.
    EXPECT_EQ(entries(set.get()),
              (std::vector<std::string>{"Shop=1:", "shop=2:", "Fleet=3:", "Shop=4:"}));

    ComPtr<IiSHOPNavItem> second;
    {
        platform::com::Variant entry;
        set->get_Item(2, &entry);
        entry.pdispVal->QueryInterface(IiSHOPNavItem::iid, second.outVoid());
    }
    ASSERT_TRUE(second);
    ComPtr<IQSiSHOPLineFiltering> chosen;
    // Asking for a configuration by its item also changes the catalog: the active name becomes
    // "shop", and filtering reads as enabled afterwards.
    ASSERT_EQ(store_->get_Configuration(second.get(), chosen.out()), S_OK);
    EXPECT_EQ(nameOf(chosen.get()), "shop");
    EXPECT_EQ(catalog_->active, "shop");
    VARIANT_BOOL enabled = VARIANT_FALSE;
    store_->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_TRUE);

    // The active name is matched exactly, the first of equal names taken.
    struct Case {
        const char* active;
        bool found;
    };
    // "SHOP" differs from the listed names only in case and is not found. A name without a match
    // is no error: the call answers S_OK and leaves the pointer null.
    for (const Case& c : {Case{"Fleet", true}, Case{"Shop", true}, Case{"SHOP", false},
                          Case{"", false}}) {
        SCOPED_TRACE(c.active);
        catalog_->active = c.active;
        ComPtr<IQSiSHOPLineFiltering> active;
        ASSERT_EQ(store_->get_ActiveConfiguration(active.out()), S_OK);
        ASSERT_EQ(static_cast<bool>(active), c.found);
        if (active) {
            EXPECT_EQ(nameOf(active.get()), c.active);
        }
    }

    // Anything but VARIANT_TRUE switches filtering off and clears the active configuration.
    catalog_->active = "Fleet";
    EXPECT_EQ(store_->put_Enabled(VARIANT_TRUE), S_OK);
    EXPECT_EQ(catalog_->active, "Fleet");
    // VARIANT_TRUE is -1, so 1 counts as off although it is not zero.
    EXPECT_EQ(store_->put_Enabled(1), S_OK);
    store_->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_FALSE);
    EXPECT_EQ(catalog_->active, "");

    // Setting the active configuration restores the name but leaves filtering off, so the enabled
    // state does not simply follow from having an active name.
    EXPECT_EQ(store_->put_ActiveConfiguration(chosen.get()), S_OK);
    EXPECT_EQ(catalog_->active, "shop");
    store_->get_Enabled(&enabled);
    EXPECT_EQ(enabled, VARIANT_FALSE);

    // New, copied and deleted configurations; the copy's names reach the catalog in their
    // order, old first, and the copy is what the catalog answers (the test catalog names it
    // after its first argument).
    ComPtr<IQSiSHOPLineFiltering> made;
    ASSERT_EQ(store_->NewConfiguration(Bstr(u"Winter"), made.out()), S_OK);
    EXPECT_EQ(catalog_->active, "Winter");
    ComPtr<IQSiSHOPLineFilteringStore2> copier = store_.as<IQSiSHOPLineFilteringStore2>();
    ASSERT_TRUE(copier);
    ComPtr<IQSiSHOPLineFiltering> copy;
    ASSERT_EQ(copier->CopyConfiguration(Bstr(u"Fleet"), Bstr(u"Fleet 2"), copy.out()), S_OK);
    EXPECT_EQ(nameOf(copy.get()), "Fleet");
    EXPECT_EQ(catalog_->active, "Fleet");
    EXPECT_EQ(store_->DeleteConfiguration(Bstr(u"Winter")), S_OK);
    // The store turns the catalog's S_FALSE into E_POINTER, but passes a real failure such as
    // E_ACCESSDENIED on unchanged.
    catalog_->deleteResult = S_FALSE;
    EXPECT_EQ(store_->DeleteConfiguration(Bstr(u"Fleet 2")), E_POINTER);
    catalog_->deleteResult = E_ACCESSDENIED;
    EXPECT_EQ(store_->DeleteConfiguration(Bstr(u"Shop")), E_ACCESSDENIED);
    // The deletes that failed are listed too, since the store asked the catalog each time. Making
    // "Winter" leaves no entry in this log.
    EXPECT_EQ(catalog_->log.calls,
              (std::vector<std::string>{"copy Fleet Fleet 2", "delete Winter", "delete Fleet 2",
                                        "delete Shop"}));
}

TEST_F(LineFiltering, AConfigurationsPartTypesCatalogsAndStates)
{
    ComPtr<IQSiSHOPLineFiltering> configuration;
    ASSERT_EQ(store_->NewConfiguration(Bstr(u"Shop"), configuration.out()), S_OK);
    ComPtr<IiSHOPNavSet> types;
    ASSERT_EQ(configuration->get_PartTypes(types.out()), S_OK);
    // The values 12 and 13 are the part type numbers that the calls below take.
    EXPECT_EQ(entries(types.get()),
              (std::vector<std::string>{"Brake pads=12:", "Oil filters=13:"}));
    Bstr owner;
    types->get_Owner(owner.out());
    EXPECT_EQ(owner.ansi(), "QSLine Filtering");

    // State texts from the extra value's low byte: allow, deny, deny all.
    ComPtr<IiSHOPNavSet> catalogs;
    ASSERT_EQ(configuration->get_CatalogsForPartType(12, catalogs.out()), S_OK);
    EXPECT_EQ(entries(catalogs.get()),
              (std::vector<std::string>{"Brand A=31:101", "Brand B=32:011", "Brand C=33:010"}));
    EXPECT_EQ(configuration->get_CatalogsForPartType(99, catalogs.out()), E_INVALIDARG);
    // The downcast works because the store runs in this process and its configurations are
    // rUVIRLineFiltering objects; catalogsForNavItem is called on the class itself.
    rUVIRLineFiltering* object = static_cast<rUVIRLineFiltering*>(configuration.get());
    ComPtr<IiSHOPNavSet> viaItem;
    // The first item is "Brake pads" with value 12, so the answer has the same three catalogs as
    // asking for part type 12 directly.
    ASSERT_EQ(object->catalogsForNavItem(itemOf(types.get()).get(), viaItem.out()), S_OK);
    EXPECT_EQ(entries(viaItem.get()).size(), 3u);

    // Only 1, 2 and 4 pass. Sums of them, such as 3 (1 + 2) and 5 (1 + 4), are refused, as are 0
    // and -1.
    for (LONG state : {0, 3, 5, -1})
        EXPECT_EQ(configuration->put_CatalogState(12, 31, state), E_FAIL) << state;
    for (LONG state : {1, 2, 4})
        EXPECT_EQ(configuration->put_CatalogState(12, 31, state), S_OK) << state;
    // Exactly three entries: the refused states never reached the catalog.
    EXPECT_EQ(catalog_->log.calls,
              (std::vector<std::string>{"state 12 31 1", "state 12 31 2", "state 12 31 4"}));

    VARIANT_BOOL readOnly = VARIANT_FALSE;
    ComPtr<IQSiSHOPLineFiltering2> second = configuration.as<IQSiSHOPLineFiltering2>();
    ASSERT_EQ(second->get_ReadOnly(&readOnly), S_OK);
    EXPECT_EQ(readOnly, VARIANT_TRUE);

    // The current item's part type and catalog decide; no item list or no current item fail.
    rUVIRPartsLaborDataItemList* list = nullptr;
    // items holds the reference; list is the same object as its class, used to fill it.
    ComPtr<IiSHOPPartsLaborDataItemList> items =
        makeComObject<rUVIRPartsLaborDataItemList, IiSHOPPartsLaborDataItemList>(list);
    VARIANT_BOOL show = VARIANT_TRUE;
    // The list is still empty, so there is no current item to judge.
    EXPECT_EQ(configuration->get_ShowPart(items.get(), &show), E_UNEXPECTED);
    list->addPart(u"Pads", 1.0f, u"Each", u"P-1", 12, 31, 0, nullptr, nullptr, u"", 1, 1);
    list->endItem();
    // MoveFirst makes the added part current; its part type 12 and catalog 31 form the key set in
    // the catalog below.
    list->MoveFirst();
    catalog_->log.valid[{12, 31}] = -1;
    ASSERT_EQ(configuration->get_ShowPart(items.get(), &show), S_OK);
    EXPECT_EQ(show, VARIANT_TRUE);
    // Changing the answer for the same key changes the result at once, so the configuration asks
    // the catalog on each call and keeps no earlier answer.
    catalog_->log.valid[{12, 31}] = 0;
    ASSERT_EQ(configuration->get_ShowPart(items.get(), &show), S_OK);
    EXPECT_EQ(show, VARIANT_FALSE);
    EXPECT_EQ(configuration->get_ShowPart(nullptr, &show), E_INVALIDARG);
}

}  // namespace
