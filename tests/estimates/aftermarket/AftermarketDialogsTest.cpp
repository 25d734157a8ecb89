// The catalog dialogs on screen: the mapping choice (OK only with a selection, a double click
// choosing at once, the entry's value and not its list position, values of 0 or below counting
// as no choice) and the search text (an empty text is no search).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "estimates/aftermarket/AftermarketDialogs.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Robot.h"
#include "platform/resources/Modules.h"
#include "resources/kez/AftermarketResources.h"
#include "tests/estimates/aftermarket/FakeCatalog.h"
#include "tests/platform/GuiTestSupport.h"

namespace kez {
namespace {

using platform::Robot;
using platform::com::ComPtr;
using platform::com::makeObject;

// Runs the dialogs with Kez's resource library as the source of their templates. The handle must
// be set before a dialog is made.
class AftermarketDialogsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        // The templates come from Kez's resource library.
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        AfxSetResourceHandle(library_);
    }
    void TearDown() override
    {
        // The handle is taken back before the library is freed, so it never refers to an unloaded
        // module. The check below matters because TearDown also runs when loading failed in SetUp.
        AfxSetResourceHandle(nullptr);
        if (library_)
            FreeLibrary(library_);
        test::GuiTest::TearDown();
    }

    HMODULE library_ = nullptr;
};

TEST_F(AftermarketDialogsTest, MappingChoiceGivesTheChosenEntrysValue)
{
    // Added in the order Jeep, Honda, "Not a vehicle", but shown sorted: position 0 is the Honda
    // (61), 1 the Jeep (41) and 2 the entry of value 0. Since the two orders differ, a position
    // mistaken for a value or for the order of adding gives a wrong result.
    auto element = makeObject<test::FakeElement>();
    element->add("1995 Jeep Cherokee 4.0L", 41);
    element->add("1995 Honda Accord 2.2L", 61);
    element->add("Not a vehicle", 0);
    ComPtr<IDataCollection> items;
    ASSERT_EQ(element->get(items.out()), S_OK);
    const struct {
        const char* name;
        std::function<void(HWND)> act;
        int result;
        LONG chosen;
    } cases[] = {
        {"OK without a selection stays disabled, then cancel",
         [](HWND box) {
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, IDOK)));
             Robot::click(box, IDCANCEL);
         },
         IDCANCEL, 7},
        {"the second entry of the sorted list chosen with OK",
         [](HWND box) {
             ASSERT_TRUE(Robot::chooseListItem(box, IDC_AFT_MAPPING_LIST, 1));
             EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, IDOK)));
             Robot::click(box, IDOK);
         },
         IDOK, 41},
        {"a double click chooses at once",
         [](HWND box) {
             // The list sorts its entries: the Accord, added second, comes first.
             ASSERT_TRUE(Robot::chooseListItem(box, IDC_AFT_MAPPING_LIST, 0));
             Robot::doubleClick(box, IDC_AFT_MAPPING_LIST);
         },
         IDOK, 61},
        {"an entry of value 0 is no choice",
         [](HWND box) {
             ASSERT_TRUE(Robot::chooseListItem(box, IDC_AFT_MAPPING_LIST, 2));
             Robot::click(box, IDOK);
         },
         IDCANCEL, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The actions are set beforehand because choose() does not return until the box is closed.
        Robot::onModal(c.act);
        AftermarketPartsMappingSelectionDialog dialog;
        // Still 7 afterwards means that the dialog left the caller's value alone, as it must for
        // each result of IDCANCEL.
        LONG chosen = 7;
        EXPECT_EQ(dialog.choose(items.get(), chosen), c.result);
        EXPECT_EQ(chosen, c.chosen);
        // Clears the actions so that they cannot run on a box opened later.
        Robot::onModal({});
    }
}

TEST_F(AftermarketDialogsTest, SearchRefusesAnEmptyText)
{
    // OK with an empty text ends like Cancel: the result is IDCANCEL and the caller's text stays
    // "kept". Text typed before Cancel is dropped in the same way.
    const struct {
        const char* typed;
        int button;
        int result;
        std::string text;
    } cases[] = {
        {"rotor", IDOK, IDOK, "rotor"},
        {"", IDOK, IDCANCEL, "kept"},
        {"brake", IDCANCEL, IDCANCEL, "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The lambda refers to the current case, so it is cleared again before the loop moves on.
        Robot::onModal([&](HWND box) {
            Robot::typeInto(box, IDC_AFT_SEARCH_TEXT, c.typed);
            Robot::click(box, c.button);
        });
        AftermarketPartsSearchDialog dialog;
        std::string text = "kept";
        EXPECT_EQ(dialog.ask(text), c.result);
        EXPECT_EQ(text, c.text);
        Robot::onModal({});
    }
}

}  // namespace
}  // namespace kez
