// The partner page made through the page factory in a running Kez: its rows on narrow and wide
// screens, the place of one-line descriptions, the help topic and the mark it leaves for the
// contents' partner row.

#include <memory>
#include <string>
#include <vector>

#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/TocText.h"
#include "shell/pages/AllyPage.h"
#include "shell/services/ShellServices.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"

namespace kez {
namespace {

// endProcess must not return, so the exit code is thrown instead: a call fails the running test
// and leaves the test program alive for the others.
class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// A page needs a feature to belong to. This one supplies the type and reports itself as shown
// without doing anything else.
class PartnerFeature : public Feature {
public:
    PartnerFeature() : Feature(kPartnerFeature, 354) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
};

class AllyPageTest : public test::GuiTest {
protected:
    void start(int screenWidth)
    {
        // The screen is 4 to 3, so 800 gives a height of 600 and 1280 one of 960. The size is set
        // before the application starts, because the rows and their font depend on it.
        platform::Screen::setSize(screenWidth, screenWidth * 3 / 4);
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        registerAllyPage();
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }

    void TearDown() override
    {
        // The application stops first, while the services and the page type it may still use are
        // there. Those are global and are reset afterwards, so that the next test starts without
        // them.
        test::stopKezApp(app_);
        shellServices() = ShellServices{};
        PageFactory::instance().unregisterPage(kAllyPageType);
        test::GuiTest::TearDown();
    }

    GuiView& view() { return *app_->panes().currentView(); }

    // The rows as made: each button's top and the description's place and font height.
    struct Row {
        int buttonTop;
        int command;
        int textLeft;
        int textTop;
        int fontHeight;
    };
    // Pairs each description with the last button before it, which relies on a row's button being
    // added ahead of its text. Texts that come before the first button, such as a heading, belong
    // to no row and are passed over.
    std::vector<Row> rows()
    {
        std::vector<Row> out;
        AButton* button = nullptr;
        for (const auto& control : view().controls()) {
            if (auto* b = dynamic_cast<AButton*>(control.get()))
                button = b;
            auto* text = dynamic_cast<TocText*>(control.get());
            if (!text || !button)
                continue;
            LOGFONTA font{};
            // Reads the height back from the GDI font itself, so the test sees what is really
            // drawn with and not what was asked for.
            GetObjectA(text->font(), sizeof font, &font);
            out.push_back({static_cast<int>(button->rect()->top), button->controlId(),
                           static_cast<int>(text->rect()->left),
                           static_cast<int>(text->rect()->top), static_cast<int>(font.lfHeight)});
        }
        return out;
    }

    // Declared before the application, so the folder with the installation is removed only after
    // the application is gone.
    test::TempDir dir_;
    std::unique_ptr<TestApp> app_;
    PartnerFeature feature_;
};

struct ScreenCase {
    int screenWidth;
    int firstTop;
    int fontHeight;
};

class AllyPageScreens : public AllyPageTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(AllyPageScreens, FiveRowsStartAtATwentiethOfTheScreenInAFontOfAFiftyFifth)
{
    const ScreenCase c = GetParam();
    start(c.screenWidth);
    // The mark is read before the page exists and again after fill, so the test shows that it is
    // set on the way and was not there from the start.
    EXPECT_EQ(app_->allyPageShown(), 0);
    Page* page = PageFactory::instance().createPage(&feature_, &view(), kAllyPageType);
    ASSERT_NE(page, nullptr);
    page->fill();
    EXPECT_EQ(app_->allyPageShown(), 1);
    EXPECT_EQ(page->helpId(), 2019);

    std::vector<Row> made = rows();
    ASSERT_EQ(made.size(), 5u);
    std::vector<int> commands;
    // On the 800 wide screen the tops are 32, 140, 248, 356 and 464.
    for (size_t i = 0; i < made.size(); ++i) {
        commands.push_back(made[i].command);
        // Rows are three description heights (36) apart; every description has several lines,
        // so it stands level with its button.
        EXPECT_EQ(made[i].buttonTop, c.firstTop + 108 * static_cast<int>(i));
        EXPECT_EQ(made[i].textTop, made[i].buttonTop);
        EXPECT_EQ(made[i].textLeft, 20 + 178);
        EXPECT_EQ(made[i].fontHeight, c.fontHeight);
    }
    // This is the order from top to bottom on the page, which does not follow the numbers.
    EXPECT_EQ(commands, (std::vector<int>{42004, 42001, 42000, 42003, 42002}));
    EXPECT_EQ(page->focusList()->count(), 5);
    // The screenshot of the page as made by the factory.
    EXPECT_TRUE(test::photograph(view().m_hWnd, dir_,
                                 "partner-" + std::to_string(c.screenWidth)));
}

INSTANTIATE_TEST_SUITE_P(Widths, AllyPageScreens,
                         ::testing::Values(ScreenCase{800, 32, 11}, ScreenCase{1280, 51, 18}));

TEST_F(AllyPageTest, AOneLineDescriptionStandsHalfItsHeightLower)
{
    start(1024);
    auto* page = new AllyPage(&view(), &feature_);
    // Read before the first row is added, because each row moves it on.
    int top = page->nextTop();
    // The rectangle is 1200 wide, so the text does not wrap and stays one line. It is 36 high,
    // half of which is the 18 expected below.
    auto* oneLine = new TocText(RECT{0, 0, 1200, 36}, "One line", 42000, nullptr, 0, "", 0,
                                TocText::kWordWrap, 0);
    page->addPartnerRow(oneLine, "TOOLCAT", 42000);
    EXPECT_EQ(oneLine->rect()->top, top + 18);
    auto* twoLines = new TocText(RECT{0, 0, 1200, 36}, "Two\nlines", 42001, nullptr, 0, "", 0,
                                 TocText::kWordWrap, 0);
    page->addPartnerRow(twoLines, "PARTSPRO", 42001);
    // The second row starts three heights of 36 below the first. The 18 by which the first text
    // was lowered do not push it further down.
    EXPECT_EQ(twoLines->rect()->top, top + 108);
}

}  // namespace
}  // namespace kez
