#pragma once
// A running Kez for the tests of the pane views, the focus list and the own controls: the
// application started headless over the built resource library, with a Home feature and a
// second feature that record the commands that reach them, and small controls and pages that
// record what the views and the focus list do to them.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/DataHost.h"
#include "platform/framework/Frame.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/features/ControlFocusList.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/frame/MainFrame.h"
#include "shell/owncontrols/GuiControl.h"
#include "shell/services/ShellServices.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"

namespace kez::test {

// What reached the features, the pages and the controls, in order.
inline std::vector<std::string>& calls()
{
    static std::vector<std::string> log;
    return log;
}

// Records the commands of the route that a page or a control sends to the main window.
class RecordingFeature : public Feature {
public:
    explicit RecordingFeature(int type) : Feature(type, 354) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
    bool isVisited(std::int32_t nodeId) override { return visited.count(nodeId) != 0; }
    std::set<std::int32_t> visited;
    void OnRecorded(UINT id) { calls().push_back("command " + std::to_string(id)); }
    void OnFeatureMenu() { OnRecorded(kFeatureMenuCommand); }
    DECLARE_MESSAGE_MAP()
};

class TestPage : public Page {
public:
    TestPage(GuiView* view, int type, Feature* feature = nullptr) : Page(view, feature, type) {}
};

// A control without links that remembers the sizes its view reported.
class PlainControl : public GuiControl {
public:
    using GuiControl::GuiControl;
    void parentResized(int width, int height) override { sizes.push_back({width, height}); }
    std::vector<std::pair<int, int>> sizes;
};

// A control whose keyboard stops are its jump links; it records the commands and clicks it gets.
class LinkControl : public GuiControl {
public:
    using GuiControl::GuiControl;
    bool hasLinks() override { return true; }
    JumpStore* jumpStore() override { return &store_; }
    // A text link of a key at a place, drawn "x" in its rectangle.
    void addTextLink(int key, RECT r, int row = 0, int column = 0)
    {
        auto link = std::make_unique<KbJumpLink>();
        link->kind = kTextLink;
        link->key = key;
        link->rect = r;
        link->row = row;
        link->column = column;
        link->text = "x";
        addJumpLink(std::move(link));
    }
    void addLink(int kind, int key, RECT r)
    {
        auto link = std::make_unique<KbJumpLink>();
        link->kind = kind;
        link->key = key;
        link->rect = r;
        addJumpLink(std::move(link));
    }
    std::vector<std::string> events;
    // Child windows of the control, gone before its own window.
    std::vector<std::unique_ptr<GuiControl>> children;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        events.push_back("command " + std::to_string(LOWORD(wParam)));
        return TRUE;
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_LBUTTONDOWN)
            events.push_back("press " + std::to_string(GET_X_LPARAM(lParam)) + "," +
                             std::to_string(GET_Y_LPARAM(lParam)));
        if (message == WM_MOUSEMOVE)
            events.push_back("move " + std::to_string(GET_X_LPARAM(lParam)) + "," +
                             std::to_string(GET_Y_LPARAM(lParam)));
        return GuiControl::OnWndMsg(message, wParam, lParam, result);
    }

private:
    JumpStore store_;
};

// "left,top,right,bottom", for readable comparisons.
inline std::string text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A window's rectangle in its parent's client coordinates.
inline RECT placeInParent(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class ShellFixture : public GuiTest {
protected:
    class TestApp : public KezApp {
    public:
        [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
    };

    void SetUp() override
    {
        GuiTest::SetUp();
        calls().clear();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        prepareKezInstallation(dir_, "03/15/2006");
        shellServices().createFeatures = [](std::vector<std::unique_ptr<Feature>>& list) {
            list.push_back(std::make_unique<RecordingFeature>(kHomeFeature));
            list.push_back(std::make_unique<RecordingFeature>(kDescriptionsFeature));
        };
    }

    void TearDown() override
    {
        stopKezApp(app_);
        shellServices() = ShellServices{};
        GuiTest::TearDown();
    }

    void start()
    {
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }

    CMainFrame& frame() { return *app_->mainFrame(); }
    GuiView& view() { return *app_->panes().currentView(); }

    // Makes a page of a type in a view and adds the controls to both.
    template <typename... Controls>
    TestPage* fillPage(GuiView& target, int type, Controls*... controls)
    {
        auto* page = new TestPage(&target, type);
        target.beginUpdate();
        (target.addControl(controls), ...);
        (page->focusList()->add(controls), ...);
        target.endUpdate();
        page->focusList()->setView(&target);
        return page;
    }

    TempDir dir_;
    std::unique_ptr<TestApp> app_;
};

}  // namespace kez::test
