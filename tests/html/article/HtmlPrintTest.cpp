// The preparation of an HTML document for the browser's printing: innermost tables of figure
// buttons show their figures as pictures (one scale per table, within 650 x 850) with the caption
// below, note marks print empty, and everything comes back after printing; the printout itself
// through a PDF printer.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "data/BlockType.h"
#include "data/KezDbFile.h"
#include "html/article/HtmlPrintWnd.h"
#include "html/article/HtmlWindowEventsSink.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/DbImage.h"
#include "images/dbimage/ImageDecoders.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/gui/Messages.h"
#include "platform/os/MessageBox.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleDataBase.h"

namespace kez {
namespace {

using namespace sample;
using platform::com::ComPtr;

TEST(PrintFigureScale, FitsInto650By850AndNeverEnlarges)
{
    struct Case {
        int width, height;
        double scale;
    } cases[] = {
        {600, 400, 1.0}, {650, 850, 1.0}, {1300, 3400, 0.25}, {1300, 850, 0.5}, {100, 1700, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(printFigureScale(c.width, c.height), c.scale)
            << c.width << "x" << c.height;
}

class DocumentControl : public HtmlControl {
public:
    explicit DocumentControl(std::string html)
        : HtmlControl(RECT{0, 0, 400, 300}, 1, nullptr), html_(std::move(html))
    {
    }
    std::string initialHtml() override { return html_; }

private:
    std::string html_;
};

// A data base with a figure of 1300 x 3400 pixels and one of 600 x 400 (shown at 96 dots per
// inch from the data base's 200: 624 x 1632 and 288 x 192), and a document of tables naming them.
class HtmlPrintTest : public test::PrinterTest {
protected:
    void SetUp() override
    {
        test::PrinterTest::SetUp();
        registerImageDecoders();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        platform::browser::com::registerWebBrowserControl();
        AdbWriter w("2.3");
        auto figure = [&w](std::int16_t width, std::int16_t height, const char* caption) {
            std::string rows(static_cast<size_t>((width + 7) / 8) * height, '\x0f');
            BlockRef bitmap = addBitmap(w, {0, 0, width, height, 200, rows});
            return addImageRecord(w, addImageBlock(w, {caption, 0, {}, 1, {bitmap}, caption}));
        };
        BlockRef big = figure(1300, 3400, "Big");
        BlockRef small = figure(600, 400, "Small");
        // A figure whose stored picture no reader takes.
        BlockRef broken = addImageRecord(
            w, addImageBlock(w, {"Broken", 0, {}, 1,
                                 {addBitmap(w, {20, 0, 64, 64, 200, "not a picture"})},
                                 "Fig. 7: Broken"}));
        BlockRef root = addToc(w, "Root", w.childListForAll({big, small, broken}));
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service"}});
        header.roots = {{0, root}};
        w.setHeader(header);
        dir.write("p.adb", w.bytes());
        db_ = std::make_unique<KezDbFile>(dir.file("p.adb"));
        db_->setCarId(1);
        big_ = w.offsetOf(big);
        small_ = w.offsetOf(small);
        broken_ = w.offsetOf(broken);
        for (std::int32_t offset : {big_, small_, broken_})
            images_[offset] = DbImage::imageNodeAt(*db_, offset);
        ASSERT_TRUE(parent_.CreateEx(0, "Static", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(0, 0, 500, 400), nullptr, 0));
    }
    void TearDown() override
    {
        control_.reset();
        parent_.DestroyWindow();
        CoUninitialize();
        test::PrinterTest::TearDown();
    }

    std::string button(std::int32_t offset, int id)
    {
        return "<a href=\"br:" + std::to_string(offset) + ".image.offset%piece=0%ID=" +
               std::to_string(id) + "\"><img border=\"0\" src=\"b.gif\"></a>";
    }
    void load()
    {
        const std::string html =
            "<html><body><a href=\"br:show_anno(-1)\"><img src=\"anno.gif\"></a><p>Text</p>"
            "<table id=\"pair\"><tr><td>" + button(big_, 430) + button(small_, 431) +
            "</td><td><b>Pair &amp; caption</b></td></tr></table>"
            "<table id=\"outer\"><tr><td><table id=\"inner\"><tr><td>" + button(small_, 432) +
            "</td><td>Inner</td></tr></table></td><td>Outer</td></tr></table>"
            "<table id=\"plain\"><tr><td>No figure</td><td>Plain</td></tr></table>"
            "<table id=\"headed\"><thead><tr><td><b>Headed</b></td></tr></thead><tbody><tr><td>" +
            button(small_, 433) + "</td></tr></tbody></table></body></html>";
        control_ = std::make_unique<DocumentControl>(html);
        ASSERT_TRUE(control_->create(&parent_, POINT{0, 0}));
        for (int i = 0; i < 100; ++i) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(control_->getDocument(document_));
    }
    std::string inner(const char* id)
    {
        auto document3 = document_.as<IHTMLDocument3>();
        ComPtr<IHTMLElement> element;
        BSTR text = nullptr;
        if (!document3 ||
            FAILED(document3->getElementById(platform::com::Bstr::fromAnsi(id).get(),
                                              element.out())) ||
            !element || FAILED(element->get_innerHTML(&text)))
            return "(none)";
        return platform::com::Bstr::attach(text).utf8();
    }
    // The note mark's anchor's inside.
    std::string markHtml()
    {
        auto document3 = document_.as<IHTMLDocument3>();
        ComPtr<IHTMLElementCollection> anchors;
        if (!document3 || FAILED(document3->getElementsByTagName(
                              platform::com::Bstr::fromAnsi("a").get(), anchors.out())))
            return "(none)";
        ComPtr<IDispatch> first;
        anchors->item(platform::com::Variant(LONG(0)), platform::com::Variant(), first.out());
        auto anchor = first.as<IHTMLElement>();
        BSTR text = nullptr;
        if (!anchor || FAILED(anchor->get_innerHTML(&text)))
            return "(none)";
        return platform::com::Bstr::attach(text).utf8();
    }

    CWnd parent_;
    std::unique_ptr<KezDbFile> db_;
    std::int32_t big_ = 0, small_ = 0, broken_ = 0;
    ArticleImageMap images_;
    std::unique_ptr<DocumentControl> control_;
    ComPtr<IHTMLDocument2> document_;
};

TEST_F(HtmlPrintTest, TablesShowTheirFiguresForPrintingAndComeBackAfterwards)
{
    load();
    const char* tables[] = {"pair", "outer", "inner", "plain", "headed"};
    std::map<std::string, std::string> before;
    for (const char* id : tables)
        before[id] = inner(id);
    const std::string mark = markHtml();

    for (bool textOnly : {false, true}) {
        SCOPED_TRACE(textOnly ? "text only" : "with figures");
        auto owned = std::make_unique<HtmlWindowEventsSink>(&images_, document_.get());
        HtmlWindowEventsSink& sink = *owned;
        sink.setTextOnly(textOnly);
        sink.OnBeforePrint();
        const std::string pair = inner("pair"), headed = inner("headed");
        ASSERT_EQ(sink.temporaryFiles().size(), 4u);
        for (const std::string& file : sink.temporaryFiles()) {
            // A new file of the run's folder, which only its user may enter, each its user's alone.
            struct stat st {};
            ASSERT_EQ(::lstat(file.c_str(), &st), 0) << file;
            EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0600)
                << file;
            EXPECT_EQ(std::filesystem::path(file).parent_path(), printFigureFolder());
        }
        struct stat folder {};
        ASSERT_EQ(::lstat(printFigureFolder().c_str(), &folder), 0);
        EXPECT_TRUE(S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() &&
                    (folder.st_mode & 0777) == 0700);
        EXPECT_EQ(pair.find("br:"), std::string::npos) << pair;
        EXPECT_EQ(headed.find("<thead"), std::string::npos) << headed;
        EXPECT_NE(headed.find("<tfoot"), std::string::npos) << headed;
        if (!textOnly) {
            // One scale for the table: that of the figure needing the most reduction.
            EXPECT_NE(pair.find("width=\"325\" height=\"850\""), std::string::npos) << pair;
            EXPECT_NE(pair.find("width=\"150\" height=\"100\""), std::string::npos) << pair;
            EXPECT_NE(pair.find("Pair &amp; caption"), std::string::npos) << pair;
            EXPECT_NE(inner("inner").find("width=\"288\" height=\"192\""), std::string::npos)
                << inner("inner");
            EXPECT_NE(headed.find("Headed"), std::string::npos) << headed;
        } else {
            EXPECT_EQ(pair.find("<img"), std::string::npos) << pair;
            EXPECT_EQ(pair.find("caption"), std::string::npos) << pair;
            EXPECT_EQ(headed.find("Headed"), std::string::npos) << headed;
        }
        // Only innermost tables change; a table without figures stays as it was.
        EXPECT_NE(inner("outer").find("Outer"), std::string::npos);
        EXPECT_EQ(inner("plain"), before["plain"]);
        EXPECT_EQ(markHtml(), "");

        sink.OnAfterPrint();
        // The outer table holds the inner one's marks.
        for (const char* id : {"pair", "inner", "plain", "headed"})
            EXPECT_EQ(inner(id), before[id]) << id;
        EXPECT_EQ(markHtml(), mark);

        // Printed twice: both sets of files stay until the sink goes.
        sink.OnBeforePrint();
        sink.OnAfterPrint();
        std::vector<std::string> files = sink.temporaryFiles();
        EXPECT_EQ(files.size(), 8u);
        owned.reset();
        for (const std::string& file : files)
            EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
}

// The images and the text of the one document the printer spooled (which is then removed).
std::pair<int, std::string> printed(const std::string& spool)
{
    auto files = test::filesIn(spool);
    EXPECT_EQ(files.size(), 1u);
    if (files.empty())
        return {};
    const std::string pdf = test::shellQuoted(spool + "/" + files[0]);
    const std::string list = test::run("pdfimages -list " + pdf + " 2>/dev/null");
    int images = -2;  // the list's two heading lines
    for (char c : list)
        images += c == '\n';
    std::string text = test::run("pdftotext -layout " + pdf + " -");
    std::filesystem::remove_all(spool);
    return {images, text};
}

TEST_F(HtmlPrintTest, TheBrowserPrintsTheFiguresUnderTheTitleOrTheTextAlone)
{
    load();
    HtmlWindowEventsSink sink(&images_, document_.get());
    ComPtr<IHTMLWindow2> window;
    ASSERT_EQ(document_->get_parentWindow(window.out()), S_OK);
    ASSERT_TRUE(sink.advise(window.get()));
    for (bool textOnly : {false, true}) {
        sink.setTextOnly(textOnly);
        ASSERT_EQ(printWithHeaderFooter(document_.get(), "R&R Brakes\nsecond line"), S_OK);
        auto [images, text] = printed(spool);
        if (textOnly)
            EXPECT_EQ(images, 0);
        else
            EXPECT_GE(images, 4);
        EXPECT_NE(text.find("R&R Brakes"), std::string::npos) << text;
        EXPECT_EQ(text.find("second line"), std::string::npos) << text;
        EXPECT_NE(text.find("Page 1 of"), std::string::npos) << text;
    }
    EXPECT_EQ(printHeaderTitle("A&B\r\nC"), "A&&B");
}

TEST_F(HtmlPrintTest, ThePrintWindowReturnsPrintedOrTellsWhyNot)
{
    load();
    const std::string document = "<html><body><table><tr><td>" + button(small_, 430) +
                                 "</td><td>Small</td></tr></table></body></html>";
    {
        HtmlPrintWnd window;
        HtmlPrintWnd::Result result = window.printDocument("Tree", document, images_);
        EXPECT_EQ(result.outcome, HtmlPrintWnd::Outcome::Printed);
        EXPECT_TRUE(result.figuresLeftOut.empty());
        EXPECT_GE(printed(spool).first, 1);
    }
    {
        HtmlPrintWnd window;
        EXPECT_EQ(window.printDocument("Tree", document, images_, std::chrono::milliseconds(0))
                      .outcome,
                  HtmlPrintWnd::Outcome::TimedOut);
    }
    EXPECT_FALSE(std::filesystem::exists(spool));  // the timed-out window printed nothing
    {
        // A quit ends the wait and stays for the main loop; the printout finished before it.
        HtmlPrintWnd window;
        PostQuitMessage(0);
        EXPECT_EQ(window.printDocument("Tree", document, images_).outcome,
                  HtmlPrintWnd::Outcome::Printed);
        EXPECT_FALSE(platform::pumpMessages());
    }
}

// A figure that cannot be read is left out of the printout, which goes on; the figure is named
// and the user told so, not with a message about bitmaps.
TEST_F(HtmlPrintTest, AnUndecodableFigureIsLeftOutNamedAndReported)
{
    load();
    const auto table = [&](const std::string& buttons) {
        return "<html><body><table><tr><td>" + buttons + "</td><td>Pair</td></tr></table></body></html>";
    };
    HtmlPrintWnd alone;
    ASSERT_EQ(alone.printDocument("Tree", table(button(small_, 430)), images_).outcome,
              HtmlPrintWnd::Outcome::Printed);
    const int smallAlone = printed(spool).first;
    HtmlPrintWnd window;
    HtmlPrintWnd::Result result =
        window.printDocument("Tree", table(button(small_, 430) + button(broken_, 431)), images_);
    EXPECT_EQ(result.outcome, HtmlPrintWnd::Outcome::Printed);
    EXPECT_EQ(result.figuresLeftOut, std::vector<std::string>{"Fig. 7: Broken"});
    EXPECT_EQ(printed(spool).first, smallAlone);  // the other figure printed as it does alone

    platform::MessageBoxes::clearLog();
    reportFiguresLeftOut(result.figuresLeftOut);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].text,
              "These figures could not be read and were left out of the printout:\n"
              "Fig. 7: Broken");
    EXPECT_EQ(platform::MessageBoxes::log()[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
}

// Folders of runs that ended go at the next start, by descriptor: a link of such a name, as
// another user could plant in the shared temporary folder, is not followed, and the folders of
// another user, of a run still going and of other names stay.
TEST(PrintFigureFolders, OnlyTheUsersFoldersOfEndedRunsAreRemoved)
{
    namespace fs = std::filesystem;
    test::TempDir temp;
    // The temporary folder is the test's own until the test ends.
    struct TemporaryFolder {
        explicit TemporaryFolder(const std::string& folder)
            : had(std::getenv("TMPDIR") != nullptr), was(had ? std::getenv("TMPDIR") : "")
        {
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        ~TemporaryFolder() { had ? ::setenv("TMPDIR", was.c_str(), 1) : ::unsetenv("TMPDIR"); }
        bool had;
        std::string was;
    } temporaryFolder(temp.path());
    // A process that has ended: a child reaped.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string prefix = "kez-print-" + std::to_string(::geteuid()) + "-";
    const std::string endedRun = prefix + std::to_string(ended) + "-aaaaaa";
    const std::string thisRun = prefix + std::to_string(::getpid()) + "-bbbbbb";
    const std::string planted = prefix + std::to_string(ended) + "-cccccc";
    const std::string others = prefix + std::to_string(ended) + "-dddddd";
    temp.write(endedRun + "/figure1.gif", "old");
    temp.write(endedRun + "/inner/figure2.gif", "old");
    temp.write(thisRun + "/figure.gif", "this run's");
    temp.write("secret/file", "kept");
    temp.write("kez-print-unrelated/file", "kept");
    fs::create_directory_symlink(temp.file("secret"), temp.file(planted));
    temp.write(others + "/file", "another user's");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(temp.file(others).c_str(), 65534, 65534), 0);
    }

    removeStalePrintFigureFolders();

    EXPECT_FALSE(fs::exists(temp.file(endedRun)));
    EXPECT_EQ(temp.read(thisRun + "/figure.gif"), "this run's");
    EXPECT_TRUE(fs::is_symlink(temp.file(planted)));
    EXPECT_EQ(temp.read("secret/file"), "kept");
    EXPECT_EQ(temp.read("kez-print-unrelated/file"), "kept");
    if (root) {
        EXPECT_EQ(temp.read(others + "/file"), "another user's");
    }
}

// The sample's brakes information type printed whole: every HTML article below it, each figure
// a picture (the six pieces of one figure too), markup in captions printed as text.
TEST_F(HtmlPrintTest, TheSamplesBrakeArticlesPrintWithTheirFigures)
{
    dir.write("main.adb", sampleMainDataBase());
    KezDbFile db(dir.file("main.adb"));
    db.setCarId(1068);
    DbNode found;
    std::vector<DbNode> pending{db.rootNode(0)};
    while (!pending.empty() && found.empty()) {
        DbNode node = pending.back();
        pending.pop_back();
        if (node.type() == InformationTypeBlock &&
            node.heading().find("Brakes: Description") != std::string::npos)
            found = node;
        for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
            pending.push_back(child);
    }
    ASSERT_FALSE(found.empty());
    printHtmlArticleTree(found, "Brakes: Description & Operation");
    auto [images, text] = printed(spool);
    EXPECT_GE(images, 2 + 6 + 75 + 1) << text;
    for (const char* expected : {"Brakes: Description & Operation", "Page 1 of", "Disc Brakes",
                                 "Rotor Measurements", "Step 75.", "<Caliper> & bracket"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

}  // namespace
}  // namespace kez
