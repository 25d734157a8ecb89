// The PROM page in a running Kez over a small data base: the superseding chains a selected part
// narrows the list to, the navigation command that first drops the selection, the caption
// without a component, note lines cut to the note column, the heading bar and the developer
// dump.

#include <memory>
#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "html/print/PrinterManager.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "pages/views/PromPage.h"
#include "pages/views/PromWnd.h"
#include "platform/gui/Print.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/AButton.h"
#include "shell/services/ShellServices.h"
#include "tests/pages/views/Photograph.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/shell/KezInstallation.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez {
namespace {

class TestApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { throw exitCode; }
};

// A feature without components: the page is reached as from a link.
class TestFeature : public Feature {
public:
    TestFeature() : Feature(kDescriptionsFeature, 354) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
};

TEST(PromNoteTest, NoteLinesBreakAfterABlankOrWithAHyphen)
{
    HDC dc = CreateCompatibleDC(nullptr);
    {
        GdiFont font(dc, 0);
        font.selectFont(10, kKeepFamily, kItalic);
        int width = font.textWidth("Replace the PROM ");
        struct Case {
            std::string note, line, rest;
        };
        const std::vector<Case> cases = {
            {"Replace the PROM", "Replace the PROM", ""},
            // One word too wide: the line ends at the blank before it.
            {"Replace the PROM now", "Replace the PROM ", "now"},
            {"Recalibrationwithoutanyblanksatall", "", ""},
        };
        for (const Case& c : cases) {
            std::string rest = c.note;
            std::string line = PromWnd::fitNoteLine(rest, width, font);
            if (c.line.empty()) {
                // No blank: the longest prefix that fits, less one character, and a hyphen.
                ASSERT_FALSE(line.empty());
                EXPECT_EQ(line.back(), '-');
                EXPECT_LE(font.textWidth(line), width);
                EXPECT_EQ(line.substr(0, line.size() - 1) + rest, c.note);
            } else {
                EXPECT_EQ(line, c.line) << c.note;
                EXPECT_EQ(rest, c.rest) << c.note;
            }
        }
    }
    DeleteDC(dc);
}

// "PROM Identification": a chain of three (1001 -> 1002 -> 1003), a part superseding itself
// (2001), two superseding each other (3001, 3002).
class PromPageTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        platform::MessageBoxes::clearLog();
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
        test::prepareKezInstallation(dir_, "11/15/2026");
        writeDataBase();
        platform::PrinterInfo pdf;
        pdf.name = "Prom Test PDF";
        pdf.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(pdf));
        ASSERT_TRUE(platform::Printers::setDefault(pdf.name));
        shellServices().createPrinterManager = [] { return std::make_shared<PrinterManager>(); };
        app_ = std::make_unique<TestApp>();
        app_->InitApplication();
        ASSERT_TRUE(app_->InitInstance());
    }

    void TearDown() override
    {
        test::stopKezApp(app_);
        shellServices() = ShellServices{};
        platform::Printers::remove("Prom Test PDF");
        test::GuiTest::TearDown();
    }

    void writeDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        auto prom = [&](const std::string& scan, const std::string& number,
                        const std::string& superScan, const std::string& superNumber,
                        const std::string& note) {
            return addProm(w, {scan, "C" + scan, "B" + scan, number, note, superNumber, superScan,
                               {{"Chevrolet", "91-102-6E"}, {"Chevrolet", "90-171-6E"},
                                {"Chevrolet", "89-033-6E"}}});
        };
        BlockRef proms = addToc(
            w, "PROM Identification",
            w.childListForAll({prom("AAA", "1001", "BBB", "1002", "Early calibration."),
                               prom("BBB", "1002", "CCC", "1003", ""),
                               prom("CCC", "1003", "", "", "Current part."),
                               prom("DDD", "2001", "DDD", "2001", ""),
                               prom("EEE", "3001", "FFF", "3002", ""),
                               prom("FFF", "3002", "EEE", "3001", "")}));
        AdbHeader header;
        header.itTable = w.itTable({{333, 0, 0, "PROM Identification"}});
        header.roots = {{0, addToc(w, "Manual", w.childListForAll({proms}))}};
        w.setHeader(header);
        dir_.write("prom.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir_.file("prom.adb"));
        db_->setCarId(1);
    }

    PromPage& show()
    {
        auto* page = new PromPage(app_->panes().currentView(), &feature_, nullptr);
        page->setNode(db_->rootNode(0).firstChild());
        return *page;
    }

    std::vector<std::string> shown(PromWnd& window)
    {
        std::vector<std::string> out;
        for (const DbNode& n : window.shownNodes())
            out.push_back(n.number());
        return out;
    }

    // The text of the one document printed, as pdftotext reads it.
    std::string printedText()
    {
        while (app_->printer()->processQueue() == 1) {
        }
        std::vector<std::string> documents = test::filesIn(dir_.file("spool"));
        if (documents.size() != 1)
            return "documents: " + std::to_string(documents.size());
        return test::run("pdftotext -layout " +
                         test::shellQuoted(dir_.file("spool") + "/" + documents[0]) + " -");
    }

    test::TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
    std::unique_ptr<TestApp> app_;
    TestFeature feature_;
};

TEST_F(PromPageTest, ASelectedPartShowsItsSupersedingChainOldestFirst)
{
    PromPage& page = show();
    // No component in the navigation state: the node names the page.
    EXPECT_EQ(app_->titleCaption(), "PROM Identification");
    ASSERT_NE(page.window(), nullptr);
    PromWnd& window = *page.window();
    ASSERT_EQ(window.buttons().size(), 6u);
    EXPECT_EQ(window.buttons()[0]->controlId(), PromWnd::kFirstButtonId);
    ASSERT_NE(page.headingBar(), nullptr);
    EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "prom-list"));

    struct Case {
        int row;  // of the full list
        std::vector<std::string> chain;
        int latest;  // rows marked "Latest"
    };
    const std::vector<Case> cases = {
        {1, {"1001", "1002", "1003"}, 1},
        {0, {"1001", "1002", "1003"}, 1},
        {3, {"2001"}, 0},  // supersedes itself
        {4, {"3001", "3002"}, 0},  // each supersedes the other: each once
    };
    for (const Case& c : cases) {
        window.SendMessage(WM_COMMAND, MAKEWPARAM(PromWnd::kFirstButtonId + c.row, 0), 0);
        EXPECT_EQ(shown(window), c.chain) << c.row;
        size_t latest = 0;
        for (size_t at = window.text().find("Latest"); at != std::string::npos;
             at = window.text().find("Latest", at + 1))
            ++latest;
        EXPECT_EQ(static_cast<int>(latest), c.latest) << c.row;
        EXPECT_EQ(page.helpId(), 2017);
        if (c.row == 1) {
            EXPECT_TRUE(test::photograph(app_->mainWindow()->m_hWnd, dir_, "prom-chain"));
        }
        // The first Back only shows every part again.
        EXPECT_TRUE(page.OnCmdMsg(kBackCommand, CN_COMMAND, nullptr, nullptr));
        EXPECT_EQ(shown(window).size(), 6u);
        EXPECT_EQ(page.helpId(), 2014);
    }
    // Enter on the first select button selects the first part.
    page.focusList()->focusCurrent();
    EXPECT_TRUE(page.handleKey(VK_RETURN));
    EXPECT_EQ(shown(window), (std::vector<std::string>{"1001", "1002", "1003"}));
}

TEST_F(PromPageTest, TheDumpListsEveryFieldAndTheLaidOutItems)
{
    PromPage& page = show();
    std::string dump = page.dumpNodes();
    EXPECT_EQ(dump.rfind("KEZDB: Prom Data\r\n\r\n", 0), 0u);
    EXPECT_NE(dump.find("scan Id(AAA) ext. Id(CAAA) bcc(BAAA) number(1001) superScanId(BBB) "
                        "superPartNum(1002) note(Early calibration.) \r\n"),
              std::string::npos);
    EXPECT_NE(dump.find("nTSB(3) TSB make(Chevrolet) TSB number(91-102-6E) "),
              std::string::npos);
    std::string items = page.window()->dumpText();
    // The print-only title is in the text, not among the items laid out for the screen.
    EXPECT_NE(items.find("Prom Information"), std::string::npos);
    EXPECT_EQ(items.find("Text\tProm Information"), std::string::npos);
    EXPECT_NE(items.find("Figure\t0\r\n"), std::string::npos);
    // The third bulletin reference stands on a line of its own after the note line.
    EXPECT_NE(page.window()->text().find("Chevrolet 89-033-6E"), std::string::npos);

    // Printed with the title and heading the screen hides, without the select buttons.
    platform::Robot::onModal([](HWND box) { platform::Robot::click(box, IDOK); });
    ASSERT_NE(app_->printer(), nullptr);
    page.print(app_->printer(), "1989 Chevrolet Camaro");
    std::string text = printedText();
    for (const char* expected : {"Prom Information", "Superseding", "TSB Reference #", "1001",
                                 "Early calibration.", "89-033-6E"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
}  // namespace kez
