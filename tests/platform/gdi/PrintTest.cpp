// Printer device contexts: device caps from the printer list, documents written through the same
// GDI calls as on screen and read back with the PDF tools, whole documents only, the CUPS queue.

#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/LastError.h"
#include "tests/platform/PrinterTestSupport.h"

using namespace platform;

namespace {

using PrintTest = kez::test::PrinterTest;
using kez::test::field;
using kez::test::filesIn;
using kez::test::near;
using kez::test::render;
using kez::test::Rendered;
using kez::test::run;
using kez::test::shellQuoted;

// Each case opens its own device context, so a mode given to one cannot leak into the next. Paper
// sizes in dots are cut, not rounded: letter is 8.5 x 300 = 2550 by 11 x 300 = 3300, and A4 on its
// side at 200 dpi is 297 / 25.4 x 200 = 2338.6, expected as 2338.
TEST_F(PrintTest, DeviceCapsFollowThePrinterAndTheDeviceMode)
{
    // The paper, and inside it the printable area a quarter of an inch from every edge.
    struct Case {
        // The DM_ flags say which members of the mode count. A member whose flag is missing has to
        // fall back to the printer's own setting, so the zeros in the first and last cases must
        // not be taken as values.
        DWORD fields;
        short paper;
        short orientation;
        short dpi;
        int paperWidth;
        int paperHeight;
        int logpixels;
    } cases[] = {
        {0, 0, 0, 0, 2550, 3300, 300},  // the listed letter paper at 300 dpi
        {DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY, DMPAPER_A4, DMORIENT_LANDSCAPE, 200, 2338,
         1653, 200},
        {DM_PRINTQUALITY, 0, 0, 5000, 2550, 3300, 300},  // an impossible resolution is ignored
    };
    for (const Case& c : cases) {
        DEVMODEA mode{};
        mode.dmSize = sizeof mode;
        mode.dmFields = c.fields;
        mode.dmPaperSize = c.paper;
        mode.dmOrientation = c.orientation;
        mode.dmPrintQuality = c.dpi;
        HDC hdc = open(&mode);
        ASSERT_TRUE(hdc);
        // A quarter inch in device dots: 300 / 4 = 75 and 200 / 4 = 50. The printable area loses
        // it on both sides, so letter paper gives 2550 - 150 = 2400 by 3300 - 150 = 3150.
        const int margin = c.logpixels / 4;
        EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALWIDTH), c.paperWidth) << c.fields;
        EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALHEIGHT), c.paperHeight) << c.fields;
        EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALOFFSETX), margin) << c.fields;
        EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALOFFSETY), margin) << c.fields;
        EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), c.paperWidth - 2 * margin) << c.fields;
        EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), c.paperHeight - 2 * margin) << c.fields;
        EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), c.logpixels) << c.fields;
        EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSY), c.logpixels) << c.fields;
        EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
        DeleteDC(hdc);
    }
    EXPECT_EQ(Printers::defaultPrinter()->name, "Shop PDF");
}

TEST_F(PrintTest, ATwoPageDocumentHoldsItsTextAndItsBitmap)
{
    HDC hdc = open();
    ASSERT_TRUE(hdc);
    int dpi = GetDeviceCaps(hdc, LOGPIXELSY);
    // Twelve points in device dots, multiplied before dividing so nothing is lost: -12 x 300 / 72
    // = -50. The minus sign asks for a character height instead of a cell height.
    HFONT font =
        CreateFontA(-12 * dpi / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(hdc, font);
    // The document name is checked twice below, as the file name and as the title stored in the
    // PDF.
    DOCINFOA info{sizeof info, "KEZ - 0", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &info), 0);

    ASSERT_GT(StartPage(hdc), 0);
    SetBkMode(hdc, TRANSPARENT);
    TextOutA(hdc, 300, 300, "Brake pads, front axle", 22);
    // A 2 x 2 bitmap of red and blue halves, stretched to two inches square at (1, 2) inches.
    BITMAPINFO bmi{};
    // A positive height means the rows run bottom-up, but both rows are the same here, so the test
    // does not depend on that order. At 32 bits a pixel the rows need no padding.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // These pixels are 0xRRGGBB, so 0xFF0000 is red. A COLORREF has its bytes the other way round,
    // which is why the points below are written with RGB().
    const std::uint32_t bits[4] = {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF};
    StretchDIBits(hdc, 300, 600, 600, 600, 0, 0, 2, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
    ASSERT_GT(EndPage(hdc), 0);

    ASSERT_GT(StartPage(hdc), 0);
    TextOutA(hdc, 300, 300, "Labour total 2.5 h", 18);
    MoveToEx(hdc, 300, 400, nullptr);
    LineTo(hdc, 2000, 400);
    ASSERT_GT(EndDoc(hdc), 0);  // ends the open page too
    // A font must not be deleted while a device context still has it selected, so the old one goes
    // back first.
    SelectObject(hdc, oldFont);
    DeleteObject(font);
    DeleteDC(hdc);

    std::string pdf = onlyDocument();
    EXPECT_EQ(std::filesystem::path(pdf).filename(), "KEZ - 0.pdf");
    std::string pdfInfo = run("pdfinfo " + shellQuoted(pdf));
    EXPECT_EQ(field(pdfInfo, "Pages"), "2");
    // 8.5 x 72 = 612 by 11 x 72 = 792: the page is the whole paper, not the smaller printable area
    // that the drawing coordinates start from.
    EXPECT_EQ(field(pdfInfo, "Page size"), "612 x 792 pts (letter)");
    EXPECT_EQ(field(pdfInfo, "Title"), "KEZ - 0");
    // Equal first and last page numbers pick out one page, and the final "-" sends the text to
    // standard output. Looking for "Labour" on page one as well shows that StartPage really
    // divides the text.
    std::string first = run("pdftotext -f 1 -l 1 " + shellQuoted(pdf) + " -");
    std::string second = run("pdftotext -f 2 -l 2 " + shellQuoted(pdf) + " -");
    EXPECT_NE(first.find("Brake pads, front axle"), std::string::npos) << first;
    EXPECT_EQ(first.find("Labour"), std::string::npos) << first;
    EXPECT_NE(second.find("Labour total 2.5 h"), std::string::npos) << second;

    // The device's origin is the printable area's corner, a quarter of an inch into the paper:
    // at 20 dots per inch the bitmap covers (25, 45) to (65, 85), red left, blue right.
    Rendered page = render(pdf, 1, dir);
    // 8.5 inches at 20 dots per inch. The points below hold only at this scale, so another width
    // stops the test here.
    ASSERT_EQ(page.width, 170);
    // The first two points lie two pixels inside opposite corners of the bitmap, the other four
    // two pixels outside its left, top, right and bottom edges. A shift or a wrong size of a few
    // pixels therefore fails at least one of them.
    const struct {
        int x, y;
        COLORREF colour;
    } points[] = {{27, 47, RGB(255, 0, 0)},     {63, 83, RGB(0, 0, 255)},
                  {23, 60, RGB(255, 255, 255)}, {30, 43, RGB(255, 255, 255)},
                  {67, 60, RGB(255, 255, 255)}, {50, 87, RGB(255, 255, 255)}};
    for (const auto& p : points)
        EXPECT_TRUE(near(page.at(p.x, p.y), p.colour)) << p.x << "," << p.y << ": " << page.at(p.x, p.y);
}

TEST_F(PrintTest, LaterDrawingCoversEarlierTextAndTextCoversEarlierDrawing)
{
    HDC hdc = open();
    DOCINFOA info{sizeof info, "Layers", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &info), 0);
    StartPage(hdc);
    // One inch high at 300 dpi, so the strokes are still solid black when the page is rendered at
    // a low resolution.
    HFONT font = CreateFontA(-300, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    // Left: black text, then a green box over it. Right: a green box, then black text on it.
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    TextOutA(hdc, 150, 150, "MMM", 3);
    // Starts at the same corner as the text before it and measures 900 by 300 dots, enough to hide
    // all three letters.
    RECT left{150, 150, 1050, 450};
    FillRect(hdc, &left, green);
    RECT right{1350, 150, 2250, 450};
    FillRect(hdc, &right, green);
    TextOutA(hdc, 1350, 150, "MMM", 3);
    EndDoc(hdc);
    // The font selected before this one was not kept, so a stock font takes its place to free ours
    // for deletion.
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteObject(green);
    DeleteDC(hdc);

    Rendered page = render(onlyDocument(), 1, dir);
    int blackLeft = 0;
    int blackRight = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 70; ++x) {
            blackLeft += near(page.at(x, y), RGB(0, 0, 0), 100);
            blackRight += near(page.at(x + 120, y), RGB(0, 0, 0), 100);
        }
    // A writer that put all text above all graphics, or the reverse, would get one side right. No
    // black here means the box was painted after the letters it covers.
    EXPECT_EQ(blackLeft, 0);
    EXPECT_GT(blackRight, 50);
}

TEST_F(PrintTest, AnUnfinishedDocumentLeavesNothingInTheSpoolFolder)
{
    // The document ends either by AbortDoc or only by deleting the device context. Both must clean
    // up, even though page one was already complete.
    for (bool abort : {true, false}) {
        HDC hdc = open();
        DOCINFOA info{sizeof info, "Half", nullptr, nullptr, 0};
        ASSERT_GT(StartDocA(hdc, &info), 0);
        StartPage(hdc);
        TextOutA(hdc, 10, 10, "page one", 8);
        EndPage(hdc);
        StartPage(hdc);
        if (abort) {
            EXPECT_GT(AbortDoc(hdc), 0);
        }
        DeleteDC(hdc);  // the program ends its use of the printer mid-document
        // The folder must hold no part file either: filesIn also lists names that start with a
        // dot, as the next test relies on.
        EXPECT_TRUE(filesIn(spool).empty()) << abort;
    }
}

TEST_F(PrintTest, WhatAProgramThatEndedWhilePrintingLeftIsRemoved)
{
    // The part a process that is gone left, and one of a process still running.
    pid_t gone = ::fork();
    // The child leaves by _exit, so it runs none of the test program's exit handlers and does not
    // flush its buffers a second time.
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    std::filesystem::create_directories(spool);
    // The process number sits between ".~" and the dash: process 4321 would give
    // ".~4321-4.pdf.part". It is what tells a leftover from a file still being written.
    std::string stale = ".~" + std::to_string(gone) + "-4.pdf.part";
    std::string running = ".~1-4.pdf.part";  // init never ends
    dir.write("spool/" + stale, "%PDF-1.5 cut off");
    dir.write("spool/" + running, "%PDF-1.5 still being written");
    HDC hdc = open();
    DOCINFOA info{sizeof info, "Next", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &info), 0);
    EndDoc(hdc);
    DeleteDC(hdc);
    // The comparison is in order, and a dot sorts before "N". The document was ended without a
    // page and still has to leave its file.
    EXPECT_EQ(filesIn(spool), (std::vector<std::string>{running, "Next.pdf"}));
}

TEST_F(PrintTest, DocumentsOfTheSameNameDoNotReplaceEachOther)
{
    HDC hdc = open();
    DOCINFOA info{sizeof info, "Estimate 12/7: brakes?", nullptr, nullptr, 0};
    // One device context takes both documents in turn, so EndDoc has to leave it ready for another
    // StartDocA.
    for (int i = 0; i < 2; ++i) {
        ASSERT_GT(StartDocA(hdc, &info), 0);
        StartPage(hdc);
        ASSERT_GT(EndDoc(hdc), 0);
    }
    DeleteDC(hdc);
    // The slash, colon and question mark each become an underscore, and the second document gets
    // "(2)". It is listed first because a space sorts before a dot.
    EXPECT_EQ(filesIn(spool), (std::vector<std::string>{"Estimate 12_7_ brakes_ (2).pdf",
                                                        "Estimate 12_7_ brakes_.pdf"}));
}

TEST_F(PrintTest, CallsOutOfOrderOrOnOtherDevicesFail)
{
    EXPECT_EQ(CreateDCA("WINSPOOL", "No Such Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), 1801);  // ERROR_INVALID_PRINTER_NAME

    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    DOCINFOA info{sizeof info, "x", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocA(screen, &info), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HDC hdc = open();
    // From here the calls walk through the states no document, document, page. Each wrong call
    // must fail without changing the state, or the correct call after it would fail too.
    EXPECT_EQ(StartPage(hdc), SP_ERROR);  // no document
    EXPECT_EQ(EndDoc(hdc), SP_ERROR);
    ASSERT_GT(StartDocA(hdc, &info), 0);
    EXPECT_EQ(StartDocA(hdc, &info), SP_ERROR);  // one document at a time
    EXPECT_EQ(EndPage(hdc), SP_ERROR);           // no page
    ASSERT_GT(StartPage(hdc), 0);
    EXPECT_EQ(StartPage(hdc), SP_ERROR);
    EXPECT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);

    PrinterInfo nowhere;
    nowhere.name = "Nowhere";
    // The spool folder would lie beneath an ordinary file, so it cannot be created whatever rights
    // the test runs with.
    nowhere.spoolFolder = dir.file("file-not-folder") + "/spool";
    dir.write("file-not-folder", "x");
    ASSERT_TRUE(Printers::define(nowhere));
    hdc = CreateDCA("WINSPOOL", "Nowhere", nullptr, nullptr);
    EXPECT_EQ(StartDocA(hdc, &info), SP_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    DeleteDC(hdc);
    Printers::remove("Nowhere");
}

TEST_F(PrintTest, APrinterWithAQueueHandsTheDocumentToLp)
{
    // A stand-in `lp` first on the PATH records its arguments, and fails for queue "broken".
    std::string bin = dir.file("bin");
    std::filesystem::create_directories(bin);
    // The script finds its own folder through $0 and writes one argument per line to "args" beside
    // itself. The second argument is the queue, and the last test sets the exit status: 1 for
    // "broken", 0 for others.
    dir.write("bin/lp",
              "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
              "[ \"$2\" != broken ]\n");
    std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
    // A copy, because the setenv that follows may invalidate the pointer getenv returned.
    std::string oldPath = std::getenv("PATH");
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    for (std::string queue : {"office", "broken"}) {
        // Copied from the listed printer and defined again under the same name, so only the queue
        // changes and the spool folder stays the same.
        PrinterInfo printer = *Printers::find("Shop PDF");
        printer.cupsQueue = queue;
        Printers::define(printer);
        HDC hdc = open();
        DOCINFOA info{sizeof info, queue.c_str(), nullptr, nullptr, 0};
        ASSERT_GT(StartDocA(hdc, &info), 0);
        StartPage(hdc);
        TextOutA(hdc, 10, 10, "to the queue", 12);
        int result = EndDoc(hdc);
        DeleteDC(hdc);
        std::string pdf = spool + "/" + queue + ".pdf";
        EXPECT_TRUE(std::filesystem::exists(pdf)) << queue;  // kept even when lp refused it
        // The "--" ends the options, so the path is always read as a file. That the arguments can
        // be read here, and that EndDoc knows the outcome, means EndDoc waits for lp to finish.
        EXPECT_EQ(dir.read("bin/args"), "-d\n" + queue + "\n-t\n" + queue + "\n--\n" + pdf + "\n");
        if (queue == "office") {
            EXPECT_GT(result, 0);
        } else {
            EXPECT_EQ(result, SP_ERROR);
            // Read after DeleteDC, so deleting the device context must leave the error that EndDoc
            // set alone.
            EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
        }
    }
    ::setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
