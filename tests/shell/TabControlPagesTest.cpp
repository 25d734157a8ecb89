// The tab control of dialog pages: pages made on first selection, a page refusing the change,
// the selected tab chosen again, and the Alt-letter mnemonics.

#include <string>

#include "platform/resources/Modules.h"
#include "shell/controls/TabControl.h"
#include "tests/platform/GuiTestSupport.h"

namespace kez {
namespace {

class CountingPage : public TabPage {
public:
    using TabPage::TabPage;
    bool refresh() override
    {
        ++refreshes;
        return TabPage::refresh();
    }
    bool allowsChange() override { return allows; }
    int refreshes = 0;
    bool allows = true;
};

// The owner forwards the tab control's selection notifications, as the worksheet does.
class Owner : public CWnd {
public:
    TabControl* tabs = nullptr;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (tabs && header->idFrom == TabControl::kControlId) {
            if (header->code == TCN_SELCHANGING) {
                tabs->OnSelChanging(header, result);
                return TRUE;
            }
            if (header->code == TCN_SELCHANGE) {
                tabs->OnSelChange(header, result);
                return TRUE;
            }
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }
};

class TabControlPagesTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::ResourceModules::setProgramPack(std::string(KEZ_TEST_PAGES));
        ASSERT_TRUE(owner_.CreateEx(0, test::kTestClass, "Worksheet",
                                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 450),
                                    nullptr, 0));
        ASSERT_TRUE(tabs_.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 560, 360), &owner_,
                                 TabControl::kControlId));
        owner_.tabs = &tabs_;
        const char* captions[] = {"Customer", "Lines", "Custom Parts", "Set-up"};
        for (int i = 0; i < 4; ++i) {
            pages_[i] = std::make_unique<CountingPage>(captions[i], 901 + i, &tabs_);
            tabs_.addPage(pages_[i].get());
        }
    }
    void TearDown() override
    {
        owner_.DestroyWindow();
        test::GuiTest::TearDown();
    }

    Owner owner_;
    TabControl tabs_;
    std::unique_ptr<CountingPage> pages_[4];
};

TEST_F(TabControlPagesTest, ClickedTabsShowTheirPageUnlessTheCurrentOneRefuses)
{
    EXPECT_EQ(tabs_.selectedIndex(), -1);
    tabs_.selectPage(0);
    ASSERT_NE(pages_[0]->m_hWnd, nullptr);
    EXPECT_EQ(pages_[1]->m_hWnd, nullptr);  // made when first selected
    EXPECT_EQ(pages_[0]->refreshes, 1);

    ASSERT_TRUE(platform::Robot::pickTab(owner_.m_hWnd, TabControl::kControlId, 1));
    EXPECT_EQ(tabs_.selectedIndex(), 1);
    EXPECT_FALSE(pages_[0]->IsWindowVisible());
    EXPECT_TRUE(pages_[1]->IsWindowVisible());

    // The page's placement is the tab control's display area.
    CRect client, shown;
    tabs_.GetClientRect(&client);
    tabs_.AdjustRect(FALSE, &client);
    pages_[1]->GetWindowRect(&shown);
    tabs_.ScreenToClient(&shown);
    EXPECT_EQ(shown, client);

    pages_[1]->allows = false;
    ASSERT_TRUE(platform::Robot::pickTab(owner_.m_hWnd, TabControl::kControlId, 2));
    EXPECT_EQ(tabs_.selectedIndex(), 1);
    EXPECT_EQ(tabs_.GetCurSel(), 1);
    EXPECT_EQ(pages_[2]->m_hWnd, nullptr);

    // Choosing the selected tab again changes nothing.
    tabs_.selectPage(1);
    EXPECT_EQ(pages_[1]->refreshes, 1);
}

TEST_F(TabControlPagesTest, AltLettersPickTheirPages)
{
    const std::pair<UINT, int> cases[] = {{'U', 1}, {'J', 2}, {'T', 3}, {'E', 0}, {'X', 0}};
    for (const auto& [key, selected] : cases) {
        tabs_.selectByMnemonic(key);
        EXPECT_EQ(tabs_.selectedIndex(), selected) << static_cast<char>(key);
    }
    // Alt+U typed on a page reaches the tab control through the page.
    pages_[0]->SetFocus();
    platform::Robot::key('U', platform::Robot::kAlt);
    EXPECT_EQ(tabs_.selectedIndex(), 1);
}

}  // namespace
}  // namespace kez
