// The application object's start and end, and the object model.

#include <stdexcept>
#include <string>

#include "platform/framework/WinApp.h"
#include "platform/gui/Shell.h"
#include "platform/os/MessageBox.h"
#include "tests/platform/GuiTestSupport.h"

namespace {

class StartApp : public CWinApp {
public:
    enum class Start { Succeed, Refuse, Throw };
    explicit StartApp(Start start) : CWinApp("StartTest"), start_(start) {}
    BOOL InitInstance() override
    {
        if (start_ == Start::Throw)
            throw std::runtime_error("no data base");
        if (start_ == Start::Refuse)
            return FALSE;
        m_pMainWnd = nullptr;  // no window: the loop ends at once
        return TRUE;
    }
    int ExitInstance() override
    {
        exitRan = true;
        CWinApp::ExitInstance();
        return 7;
    }
    bool exitRan = false;

private:
    Start start_;
};

class FrameworkAppTest : public kez::test::GuiTest {};

TEST_F(FrameworkAppTest, ExitInstanceRunsHoweverInitInstanceEnds)
{
    // AfxWinMain takes the display switches out of the arguments: each run gets its own.
    auto run = [] {
        char program[] = "starttest";
        char headless[] = "--headless";
        char* argv[] = {program, headless, nullptr};
        return AfxWinMain(2, argv);
    };
    for (StartApp::Start start : {StartApp::Start::Succeed, StartApp::Start::Refuse}) {
        StartApp app(start);
        EXPECT_EQ(run(), 7);
        EXPECT_TRUE(app.exitRan);
    }
    StartApp app(StartApp::Start::Throw);
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_TRUE(app.exitRan);
    EXPECT_STREQ(AfxGetAppName(), "StartTest");
}

// With HTML Help on, the framework's help calls reach the help viewer (HtmlHelpA) with the
// application's help file, WinHelp's commands translated: a context stays a context, the
// contents open the file's first page, quitting closes the viewer.
TEST_F(FrameworkAppTest, HelpCallsReachTheViewerWithTheApplicationsHelpFile)
{
    CWinApp app("HelpTest");
    app.EnableHtmlHelp();
    app.InitApplication();
    platform::Desktop::clearRequests();
    platform::MessageBoxes::setQuiet(true);
    struct Case {
        UINT winHelpCommand;
        DWORD_PTR data;
        UINT htmlHelpCommand;
        DWORD_PTR htmlHelpData;
    };
    const Case cases[] = {
        {HELP_CONTEXT, 2104, HH_HELP_CONTEXT, 2104},
        {HELP_FINDER, 0, HH_DISPLAY_TOPIC, 0},
        {HELP_QUIT, 0, HH_CLOSE_ALL, 0},
    };
    for (const Case& c : cases) {
        app.WinHelp(c.data, c.winHelpCommand);
        ASSERT_FALSE(platform::Desktop::requests().empty());
        const platform::DesktopRequest& request = platform::Desktop::requests().back();
        EXPECT_EQ(request.kind, "help") << c.winHelpCommand;
        EXPECT_EQ(request.file, app.m_pszHelpFilePath) << c.winHelpCommand;
        EXPECT_EQ(request.command, c.htmlHelpCommand) << c.winHelpCommand;
        EXPECT_EQ(request.data, c.htmlHelpData) << c.winHelpCommand;
    }
    EXPECT_EQ(platform::Desktop::requests().size(), 3u);
    platform::MessageBoxes::setQuiet(false);
    platform::MessageBoxes::clearLog();
}

// A box of the program's own shown without a caption (a data-base failure's report) takes the
// application's title, also one the program gives itself after the framework started.
TEST_F(FrameworkAppTest, BoxesWithoutACaptionTakeTheApplicationsTitle)
{
    CWinApp app("first-title");
    app.InitApplication();
    platform::MessageBoxes::setQuiet(true);
    platform::MessageBoxes::clearLog();
    std::string title = "Brimolt";
    app.m_pszAppName = title.c_str();
    platform::showMessageBox(nullptr, "text", "", MB_OK);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].caption, "Brimolt");
    platform::MessageBoxes::setQuiet(false);
    platform::MessageBoxes::clearLog();
    app.m_pszAppName = nullptr;
}

class Base : public CObject {
    DECLARE_DYNCREATE(Base)
};
IMPLEMENT_DYNCREATE(Base, CObject)
class Derived : public Base {
    DECLARE_DYNCREATE(Derived)
};
IMPLEMENT_DYNCREATE(Derived, Base)

TEST(FrameworkObjectTest, RuntimeClassesAnswerKindAndCreateByName)
{
    std::unique_ptr<CObject> made(RUNTIME_CLASS(Derived)->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(Base)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Derived));
    Base base;
    EXPECT_FALSE(base.IsKindOf(RUNTIME_CLASS(Derived)));
    EXPECT_EQ(CRuntimeClass::FromName("Derived"), RUNTIME_CLASS(Derived));
    EXPECT_EQ(RUNTIME_CLASS(CException)->CreateObject(), nullptr);  // not creatable by name
}

TEST(FrameworkObjectTest, StringOperationsClampAndThrowTheInvalidArgumentError)
{
    CString s("  Kez Tool  ");
    s.Trim();
    EXPECT_EQ(s, "Kez Tool");
    EXPECT_EQ(s.Mid(4, 100), "Tool");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(50), "Kez Tool");
    EXPECT_EQ(s.Find("Tool"), 4);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(CString("\xC9t\xE9").MakeUpper(), "\xC9T\xC9");  // CP1252 letters
    EXPECT_EQ(CString("abc").CompareNoCase("ABD"), -1);
    CString f;
    f.Format("%d-%s", 42, "x");
    EXPECT_EQ(f, "42-x");
    EXPECT_THROW(s.GetAt(8), CInvalidArgException);
}

}  // namespace
