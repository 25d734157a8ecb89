// The printer on a PDF printer of the window system and the printer manager: the settings and
// the default printer, the idle passes over the queue and the nested-run rule, images drawn in
// bands and bands halved when their bitmap cannot be made, rules drawn as lines, document names,
// failures, and the printouts read back with the PDF tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/BlockType.h"
#include "data/KezDbFile.h"
#include "html/print/PrinterElements.h"
#include "html/print/PrinterManager.h"
#include "pages/SpecificationLayout.h"
#include "platform/gdi/Print.h"
#include "platform/gui/RichEdit.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/os/LastError.h"
#include "platform/os/MessageBox.h"
#include "settings/ProfileFunctions.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SamplePieces.h"
#include "tests/html/PrintFixture.h"
#include "tests/pages/MarkupFixture.h"
#include "tests/platform/PrinterTestSupport.h"

namespace kez::test {
namespace {

using platform::MessageBoxes;

constexpr const char* kPrinter = "Test PDF";
constexpr const char* kSecondPrinter = "Second PDF";

class WindowsPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerSpecificationLayout();
        setProfileFile(dir.file("kez.ini"));
        definePrinter(kPrinter, "spool");
        definePrinter(kSecondPrinter, "second");
        ASSERT_TRUE(platform::Printers::setDefault(kPrinter));
        WindowsPrinter::printJobNumber = 0;
        MessageBoxes::clearLog();
        MessageBoxes::clearScript();
    }
    void TearDown() override
    {
        platform::Robot::onModal({});
        platform::Printers::remove(kPrinter);
        platform::Printers::remove(kSecondPrinter);
        clearProfileFile();
    }

    void definePrinter(const char* name, const char* folder)
    {
        platform::PrinterInfo printer;
        printer.name = name;
        printer.spoolFolder = dir.file(folder);
        ASSERT_TRUE(platform::Printers::define(printer));
    }
    // The user's answer to the print-setup dialog: a printer of the list, or cancel.
    void chooseInSetup(std::optional<std::string> device)
    {
        platform::Robot::answerPrintSetup(device.value_or(kPrinter), 0, false, device.has_value());
    }
    // Runs the queue until it is empty; the passes taken.
    int drain(PrinterManager& manager)
    {
        int passes = 1;
        while (manager.processQueue() == 1)
            ++passes;
        return passes;
    }
    std::vector<std::string> documents(const char* folder = "spool")
    {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(dir.file(folder)))
            for (const auto& entry : std::filesystem::directory_iterator(dir.file(folder)))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& box : MessageBoxes::log())
            texts.push_back(box.text);
        return texts;
    }

    TempDir dir;
};

TEST_F(WindowsPrinterTest, PrinterComesFromTheSettingsOrTheDefaultPrinter)
{
    WindowsPrinter first;
    EXPECT_EQ(first.names(), (PrinterNames{"winspool", kPrinter, "PDF:"}));
    ASSERT_EQ(first.open(), 1);
    // The printable area of letter paper (a quarter of an inch in from every edge) at 300 dots
    // per inch; pages end half an inch above its bottom, and images print at nine tenths of their
    // size.
    EXPECT_EQ(first.layoutContext().width(), 2550 - 150);
    EXPECT_EQ(first.layoutContext().pageHeight(), 3300 - 150 - 150);
    EXPECT_EQ(first.horizontalResolution(), 270);
    EXPECT_EQ(first.verticalResolution(), 270);

    chooseInSetup(std::nullopt);
    EXPECT_EQ(first.setup(nullptr, 1), 0);
    EXPECT_EQ(getProfileString("Printer", "Device", ""), "");

    chooseInSetup(kSecondPrinter);
    EXPECT_EQ(first.setup(nullptr, 1), 1);
    EXPECT_EQ(first.isOpen(), 1);
    EXPECT_EQ(getProfileString("Printer", "Device", ""), kSecondPrinter);
    EXPECT_EQ(getProfileString("Printer", "Driver", ""), "winspool");
    EXPECT_EQ(getProfileString("Printer", "Output", ""), "PDF:");
    WindowsPrinter second;
    EXPECT_EQ(second.names(), (PrinterNames{"winspool", kSecondPrinter, "PDF:"}));

    // Without settings and without printers there is no device context: the print commands are
    // disabled, print setup is not, and a printout says the printer cannot be used.
    writeProfileString("Printer", "Device", "");
    platform::Printers::remove(kPrinter);
    platform::Printers::remove(kSecondPrinter);
    PrinterManager manager;
    EXPECT_EQ(manager.printer()->names(), PrinterNames{});
    EXPECT_EQ(manager.canPrint(PrinterManager::kPrintSetupCommand), 1);
    EXPECT_EQ(manager.canPrint(PrinterManager::kPrintCommand), 0);
    EXPECT_EQ(manager.printTitledText("text\n", "title", kPrintWithFigures), 0);
    EXPECT_EQ(manager.printText("text\n", kPrintWithFigures), 0);
    ASSERT_EQ(MessageBoxes::log().size(), 2u);
    EXPECT_EQ(MessageBoxes::log()[0].helpId, PrinterManager::kHelpCannotPrint);
}

// Each pass runs at most ten command units, counted from the queue's length when it starts; an
// image band counts six, and a piece's command runs once more after its last band.
TEST_F(WindowsPrinterTest, IdlePassesRunTenCommandUnits)
{
    FixtureDataBase fixture;
    PrinterManager manager;
    std::string passes;
    manager.printer()->beforeCommand = [&](const PrinterCommand& c) {
        passes += c.code == TextCommand ? "T" : c.code == ImagePieceCommand ? "I" : "?";
    };
    std::vector<int> bands;
    manager.printer()->makeBandBitmap = [&](int width, int rows, const void* bits) {
        bands.push_back(rows);
        return CreateBitmap(width, rows, 1, 1, bits);
    };
    auto run = [&] {
        std::string all;
        for (int result = 1; result == 1;) {
            passes.clear();
            result = manager.processQueue();
            all += passes + "=" + std::to_string(result) + " ";
        }
        return all;
    };

    std::string text;
    for (int i = 0; i < 25; ++i)
        text += "line " + std::to_string(i) + "\n";
    manager.printText(text, kPrintWithFigures);
    EXPECT_EQ(run(), "TTTTTTTTTT=1 TTTTTTTTTT=1 TTTTT=1 =0 ");

    auto image = std::dynamic_pointer_cast<ImageNode>(fixture.find(ImageRecordBlock).getReal());
    manager.printImage(image, "", kPrintWithFigures, "", 0, nullptr);
    // Pieces of 250, 40 and 30 rows, then the caption.
    EXPECT_EQ(run(), "I=1 I=1 I=1 I=1 I=1 I=1 I=1 I=1 T=1 =0 ");
    EXPECT_EQ(bands, (std::vector<int>{100, 100, 50, 40, 30}));
    EXPECT_EQ(documents(), (std::vector<std::string>{"KEZ - 0.pdf", "KEZ - 1.pdf"}));
}

// Drawing may pump messages and reach the idle handler again: the nested run returns at once.
TEST_F(WindowsPrinterTest, NestedRunReturnsAtOnce)
{
    PrinterManager manager;
    int commands = 0;
    std::vector<int> nested;
    manager.printer()->beforeCommand = [&](const PrinterCommand&) {
        ++commands;
        nested.push_back(manager.processQueue());
        EXPECT_TRUE(manager.printer()->running());
    };
    manager.printText("one\ntwo\nthree\n", kPrintWithFigures);
    EXPECT_EQ(manager.processQueue(), 1);
    EXPECT_EQ(commands, 3);
    EXPECT_EQ(nested, (std::vector<int>{1, 1, 1}));
    EXPECT_FALSE(manager.printer()->running());
    EXPECT_EQ(manager.processQueue(), 0);
}

// A band whose bitmap the system refuses is drawn in halves; below 20 rows the printout fails
// with message 2029, the queue is cleared and no document is left behind.
TEST_F(WindowsPrinterTest, BandsAreHalvedWhenTheirBitmapCannotBeMade)
{
    FixtureDataBase fixture;
    auto image = std::dynamic_pointer_cast<ImageNode>(fixture.find(ImageRecordBlock).getReal());
    struct Case {
        int largest;  // rows of the largest bitmap the system makes
        std::vector<int> bands;
        std::vector<std::string> documents;
    };
    const Case cases[] = {
        {60, {50, 50, 50, 50, 50, 40, 30}, {"KEZ - 0.pdf"}},
        {30, {25, 25, 25, 25, 25, 25, 25, 25, 25, 25, 20, 20, 30}, {"KEZ - 0.pdf"}},
        {10, {}, {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir.file("spool"));
        WindowsPrinter::printJobNumber = 0;
        MessageBoxes::clearLog();
        PrinterManager manager;
        std::vector<int> bands;
        manager.printer()->makeBandBitmap = [&](int width, int rows, const void* bits) -> HBITMAP {
            if (rows > c.largest) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            bands.push_back(rows);
            return CreateBitmap(width, rows, 1, 1, bits);
        };
        manager.printImage(image, "", kPrintWithFigures, "", 0, nullptr);
        drain(manager);
        EXPECT_EQ(bands, c.bands) << c.largest;
        EXPECT_EQ(documents(), c.documents) << c.largest;
        EXPECT_EQ(manager.hasQueuedCommands(), 0);
        if (c.documents.empty()) {
            EXPECT_EQ(messages(), std::vector<std::string>{
                                      "Unable to create a bitmap (error code 8, width 64, "
                                      "height 25). (ERROR #3144)"});
        }
    }
}

// A piece that cannot be read leaves its figure out: the rest of the document prints (a
// four-plane piece of three planes among it), and the user is told which figure is missing.
TEST_F(WindowsPrinterTest, AnUndecodableFigureIsLeftOutAndReported)
{
    sample::AdbWriter w("2.3");
    const std::vector<std::vector<std::uint8_t>> colours(16, std::vector<std::uint8_t>(16, 5));
    const sample::BlockRef image = sample::addImageBlock(
        w, {"Mixed", 0, {}, 1,
            {sample::addBitmap(w, {20, 0, 64, 64, 200, "not a picture"}),
             sample::addBitmap(w, {0, 0, 16, 2, 200, std::string(4, '\xff')}),
             sample::addBitmap(w, sample::fourPlanePiece(colours, 3, "BRAC0003"))},
            "Fig. 3: Mixed"});
    const sample::BlockRef record = sample::addImageRecord(w, image);
    sample::AdbHeader header;
    header.itTable = w.itTable({{10, 0, 0, "Service"}});
    header.roots = {{0, sample::addToc(w, "Root", w.childListForAll({record}))}};
    w.setHeader(header);
    dir.write("mixed.adb", w.bytes());
    KezDbFile db(dir.file("mixed.adb"));
    db.setCarId(1);

    PrinterManager manager;
    manager.printImage(DbImage::imageNodeAt(db, w.offsetOf(record)), "Mixed", kPrintWithFigures,
                       "", 0, nullptr);
    drain(manager);
    ASSERT_EQ(documents(), std::vector<std::string>{"KEZ - 0.pdf"});
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "These figures could not be read and were left out of the "
                              "printout:\nFig. 3: Mixed, piece 1"});
    const std::string list =
        run("pdfimages -list " + shellQuoted(dir.file("spool/KEZ - 0.pdf")) + " 2>/dev/null");
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n') - 2, 2) << list;  // two heading lines
}

// With "Printer"/"InvertImages" set, bilevel bands are inverted before they are copied: the
// figure's paper prints black.
TEST_F(WindowsPrinterTest, InvertImagesPrintsBandsInNegative)
{
    FixtureDataBase fixture;
    auto image = std::dynamic_pointer_cast<ImageNode>(fixture.find(ImageRecordBlock).getReal());
    auto darkPixels = [&](int invert) {
        writeProfileInt("Printer", "InvertImages", invert);
        PrinterManager manager;
        manager.printImage(image, "", kPrintTextOnly, "", 0, nullptr);
        drain(manager);
        const std::string pdf = dir.file("spool/KEZ - " + std::to_string(invert) + ".pdf");
        Rendered page = render(pdf, 1, dir);
        int dark = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                dark += GetRValue(page.at(x, y)) < 128;
        return dark;
    };
    const int plain = darkPixels(0);
    const int inverted = darkPixels(1);
    // The piece prints 86 x 337 pixels at 300 dots per inch: about 6 x 22 at 20.
    EXPECT_GT(plain, 10);
    EXPECT_GT(inverted, plain + 60);
}

// Rules print where their commands put them, also on a page that holds an image: the page read
// back at the printer's resolution is dark along every line (the commands count from the
// printable area, a quarter of an inch into the paper).
TEST_F(WindowsPrinterTest, RulesPrintWhereTheirCommandsPutThem)
{
    FixtureDataBase fixture;
    auto image = std::dynamic_pointer_cast<ImageNode>(fixture.find(ImageRecordBlock).getReal());
    PrinterManager manager;
    const std::string text = markup("^0vone\n^1vtwo\n^327683hthree\n^1v^2v\n");
    manager.printImage(image, "", kPrintTextOnly, text, 0, nullptr);
    std::vector<PrinterCommand> rules;
    for (const PrinterCommand& c : manager.printer()->queue())
        if (c.code == HorizontalLineCommand || c.code == VerticalLineCommand)
            rules.push_back(c);
    ASSERT_EQ(rules.size(), 2u);
    drain(manager);

    const Rendered page = render(dir.file("spool/KEZ - 0.pdf"), 1, dir, 300);
    const int margin = 75;
    for (const PrinterCommand& rule : rules) {
        const bool across = rule.code == HorizontalLineCommand;
        const int from = std::min(rule.high(), rule.low());
        const int to = std::max(rule.high(), rule.low());
        ASSERT_GT(to - from, 4);
        int light = 0;
        for (int i = from + 1; i < to - 1; ++i) {
            const COLORREF pixel = across ? page.at(margin + i, margin + rule.y)
                                          : page.at(margin + rule.x, margin + i);
            light += GetRValue(pixel) > 128;
        }
        EXPECT_EQ(light, 0) << (across ? "horizontal" : "vertical") << " rule " << from << "-"
                            << to;
    }
}

// Documents are named "KEZ - <n>" by the job number of the program; a document whose start
// failed gives its number back.
TEST_F(WindowsPrinterTest, DocumentsAreNumberedAndFailedStartsReported)
{
    dir.write("spool", "a file where the spool folder should be");
    PrinterManager manager;
    manager.printText("lost\n", kPrintWithFigures);
    EXPECT_EQ(manager.processQueue(), 0);
    EXPECT_EQ(manager.hasQueuedCommands(), 0);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].starts_with("Unable to start the printer (error code "));
    EXPECT_EQ(WindowsPrinter::printJobNumber, 0);

    std::filesystem::remove(dir.file("spool"));
    manager.printText("first\n", kPrintWithFigures);
    manager.printText("second\n", kPrintWithFigures);
    EXPECT_EQ(drain(manager), 3);
    EXPECT_EQ(documents(), (std::vector<std::string>{"KEZ - 0.pdf", "KEZ - 1.pdf"}));
}

// Closing the main window runs the queue ten more passes and asks when commands remain.
TEST_F(WindowsPrinterTest, ClosingWhilePrintingAsks)
{
    PrinterManager manager;
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "line\n";
    manager.printText(text, kPrintWithFigures);
    MessageBoxes::script({IDNO});
    EXPECT_FALSE(manager.confirmClose());
    EXPECT_EQ(MessageBoxes::log().back().helpId, PrinterManager::kHelpCloseWhilePrinting);
    MessageBoxes::script({IDYES});
    EXPECT_TRUE(manager.confirmClose());
    drain(manager);
    MessageBoxes::clearLog();
    EXPECT_TRUE(manager.confirmClose());
    EXPECT_TRUE(MessageBoxes::log().empty());
}

// A printout on a printer picked for it prints at once; the printer of the settings is in use
// afterwards.
TEST_F(WindowsPrinterTest, PrintOnChosenPrinterPrintsOnceThere)
{
    PrinterManager manager;
    chooseInSetup(std::nullopt);
    EXPECT_EQ(manager.printOnChosenPrinter("fax cover\n"), 0);
    chooseInSetup(kSecondPrinter);
    EXPECT_EQ(manager.printOnChosenPrinter("fax cover\n"), 1);
    EXPECT_EQ(documents("second"), std::vector<std::string>{"KEZ - 0.pdf"});
    EXPECT_TRUE(documents("spool").empty());
    EXPECT_EQ(manager.printer()->names().device, kPrinter);
    EXPECT_EQ(getProfileString("Printer", "Device", ""), "");
}

// Rich-edit texts print at once, page after page; the pair puts its heading above the body on
// the first page.
TEST_F(WindowsPrinterTest, RichEditTextsPrintAtOnce)
{
    LoadRichEdit();
    auto richEdit = [](const std::string& text) {
        HWND control = CreateWindowExA(0, RICHEDIT_CLASS10A, "", WS_POPUP, 0, 0, 400, 300, nullptr,
                                       nullptr, nullptr, nullptr);
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return control;
    };
    std::string terms;
    for (int i = 1; i <= 120; ++i)
        terms += "Clause " + std::to_string(i) + ": the shop keeps the old parts for thirty days.\r\n";
    HWND long_ = richEdit(terms);
    HWND heading = richEdit("Did you know...");
    HWND tip = richEdit("Shift+F5 prints the figures of the article shown.");

    PrinterManager manager;
    EXPECT_EQ(manager.printRichEdit(long_), 1);
    EXPECT_EQ(manager.printRichEditPair(heading, tip), 1);
    EXPECT_EQ(manager.hasQueuedCommands(), 0);
    const std::string terms0 = dir.file("spool/KEZ - 0.pdf");
    EXPECT_GE(pdfPages(terms0), 2);
    EXPECT_NE(pdfText(terms0).find("Clause 120: the shop keeps"), std::string::npos);
    const std::string tip1 = dir.file("spool/KEZ - 1.pdf");
    EXPECT_EQ(pdfPages(tip1), 1);
    const std::string text = pdfText(tip1);
    EXPECT_LT(text.find("Did you know"), text.find("Shift+F5 prints"));
    EXPECT_NE(text.find("Shift+F5 prints"), std::string::npos);
    for (HWND control : {long_, heading, tip})
        DestroyWindow(control);
}

// The printouts read back: their text and their page count.
TEST_F(WindowsPrinterTest, PrintoutsReadBackAsPdf)
{
    SampleDataBase sample;
    PrinterManager manager;
    manager.setVersionText("10.53");
    struct Case {
        DbNode node;
        std::vector<std::string> texts;
        int pages;
    };
    const Case cases[] = {
        {sample.find(0, ArticleBlock, "Engine, 4.0L L6 VIN S: Description"),
         {"Kez 10.53 Page 1 Jeep", "4.0L L6 VIN S ENGINE", "See: Testing & Inspection",
          "Kez 10.53 Page 2 Jeep", "Fig. 1: L6 engine, top view"},
         2},  // the figure, a whole page, on a page of its own with its caption
        {sample.find(0, TableRecordBlock, "Brakes"),
         {"BRAKE LINING SPECIFICATIONS", "New thickness [1]", "Notes:",
          "[ 2] Replace the linings of both wheels of an axle together."},
         1},
        {sample.find(0, SpecificationsBlock, "Charging System"),
         {"Charging System", "Regulated voltage at 2000 rpm", "13.9-14.8 volts"},
         1},
        {sample.find(0, ImageRecordBlock, "Charging System: Component"),
         {"Fig. 1: Charging system wiring"},
         1},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(manager.printNode(c.node, "Kez 10.53 Jeep", kPrintWithFigures), 1);
        drain(manager);
        const std::string pdf = dir.file("spool/KEZ - " + std::to_string(n++) + ".pdf");
        const std::string text = pdfText(pdf);
        for (const std::string& expected : c.texts)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        EXPECT_EQ(pdfPages(pdf), c.pages) << text;
    }
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace kez::test
