// The sub-component list in a window of its own over a small data base: how many columns it
// takes for the pane, that a column break never splits a row, and that a click on a name hands
// its node id on.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "pages/views/ComponentControl.h"
#include "platform/gui/Robot.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez {
namespace {

using platform::Robot;

class ComponentControlTest : public test::GuiTest {
protected:
    void TearDown() override
    {
        control_.reset();
        if (parent_)
            DestroyWindow(parent_);
        test::GuiTest::TearDown();
    }

    // A component with `count` sub-components, every seventh with a long name that wraps in a
    // narrow column, and an article that is no sub-component.
    DbNode component(int count)
    {
        using namespace sample;
        AdbWriter w("2.3");
        std::vector<BlockRef> children{addArticle(w, std::string("Not listed.\n"))};
        for (int i = 0; i < count; ++i) {
            std::string name = "Part " + std::to_string(i);
            if (i % 7 == 3)
                name += " with a name long enough to take a second line in a narrow column";
            children.push_back(addComponent(w, {name}));
        }
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
        header.roots = {{0, addComponent(w, {"Vehicle", w.childListForAll(children)})}};
        w.setHeader(header);
        dir_.write("c.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("c.adb"));
        db_->setCarId(1);
        return db_->rootNode(0);
    }

    ComponentControl& show(const DbNode& node, int width, int height)
    {
        parent_ = CreateWindowExA(0, test::kTestClass, "Pane",
                                  WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                                  nullptr, nullptr, nullptr, nullptr);
        control_ = std::make_unique<ComponentControl>(
            nullptr, RECT{0, 0, 1000, 500}, [this](std::int32_t id) { chosen_.push_back(id); });
        EXPECT_TRUE(control_->create(CWnd::FromHandle(parent_), POINT{0, 0}));
        control_->setCaption("SubSystem/Component Information");
        control_->setNode(node);
        control_->UpdateWindow();
        return *control_;
    }

    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    HWND parent_ = nullptr;
    std::unique_ptr<ComponentControl> control_;
    std::vector<std::int32_t> chosen_;
};

TEST_F(ComponentControlTest, ColumnsFitThePaneAndNeverSplitARow)
{
    struct Case {
        const char* name;
        int children;
        int width;
        int height;
        int columns;
    };
    const Case cases[] = {
        {"few rows, one column", 5, 900, 700, 1},
        {"more than 50 start with two", 60, 900, 900, 2},
        {"too tall for two: three", 60, 900, 500, 3},
        {"a narrow pane keeps one", 60, 150, 300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComponentControl& list = show(component(c.children), c.width, c.height);
        EXPECT_EQ(list.columns(), c.columns);
        // Every sub-component is a link (a wrapped name gives one per line) in exactly one
        // column: a column break never falls inside a row.
        JumpStore& links = *list.jumpStore();
        std::map<std::int32_t, int> columnOf;
        std::vector<int> perColumn(static_cast<size_t>(list.columns()), 0);
        for (int n = 1; n <= links.count(); ++n) {
            auto* link = static_cast<KbJumpLink*>(links.linkAt(n));
            auto [known, added] = columnOf.emplace(link->key, link->column);
            EXPECT_EQ(known->second, link->column) << link->text;
            EXPECT_EQ(link->row, perColumn[static_cast<size_t>(link->column)]++);
        }
        EXPECT_EQ(columnOf.size(), static_cast<size_t>(c.children));
        for (int count : perColumn)
            EXPECT_GT(count, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(ComponentControlTest, AClickOnANameHandsItsNodeOn)
{
    DbNode node = component(12);
    ComponentControl& list = show(node, 600, 500);
    auto* link = static_cast<KbJumpLink*>(list.jumpStore()->linkAt(3));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text, "Part 2");
    Robot::clickAt(list.m_hWnd, {(link->rect.left + link->rect.right) / 2,
                                 (link->rect.top + link->rect.bottom) / 2});
    ASSERT_EQ(chosen_.size(), 1u);
    DbNode third = node.firstChild().sibling(0).sibling(0).sibling(0);
    EXPECT_EQ(chosen_[0], third.id());
    EXPECT_TRUE(Robot::screenshot(parent_, dir_.file("components.png")));
}

}  // namespace
}  // namespace kez
