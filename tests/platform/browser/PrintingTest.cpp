// Printing pages: header and footer codes, where pages break, and a page printed to the PDF
// printer, read back with the PDF tools.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/browser/HtmlParser.h"
#include "platform/browser/Printing.h"
#include "platform/gdi/Print.h"
#include "tests/platform/browser/BrowserTestSupport.h"
#include "tests/support/TempDir.h"

namespace platform::browser {
namespace {

std::string run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    ::pclose(p);
    return out;
}

TEST(PrintHeaders, CodesExpandIntoThreeParts)
{
    struct Case {
        const char* text;
        const char* left;
        const char* centre;
        const char* right;
    } cases[] = {
        {"Brake Job", "Brake Job", "", ""},
        {"&b&bPage &p of &P", "", "", "Page 3 of 7"},
        {"Kez 10.53&bPage &p of &P", "Kez 10.53", "", "Page 3 of 7"},
        {"&w&bmiddle&b&u", "Disc Brakes", "middle", "file:///a.htm"},
        {"R&&D &x&b", "R&D &x", "", ""},
    };
    for (const auto& c : cases) {
        HeaderLine line = expandHeaderCodes(c.text, 3, 7, "Disc Brakes", "file:///a.htm");
        EXPECT_EQ(line.left, c.left) << c.text;
        EXPECT_EQ(line.centre, c.centre) << c.text;
        EXPECT_EQ(line.right, c.right) << c.text;
    }
}

TEST(PrintPages, BreaksFallBetweenLines)
{
    // Lines of 20 pixels from 0 to 200; pages of 50 end at the line tops 40, 80, ...
    std::vector<std::pair<int, int>> lines;
    for (int y = 0; y < 200; y += 20)
        lines.emplace_back(y, y + 20);
    EXPECT_EQ(pageBreaks(lines, 200, 50), (std::vector<int>{40, 80, 120, 160, 200}));
    // A picture taller than a page is cut where the page ends.
    EXPECT_EQ(pageBreaks({{10, 300}}, 300, 100), (std::vector<int>{100, 200, 300}));
    // An empty document is one page.
    EXPECT_EQ(pageBreaks({}, 0, 100), (std::vector<int>{0}));
}

// The default printer: a PDF printer of the test's own, writing its files into `spool`.
void printToPdf(const kez::test::TempDir& spool)
{
    PrinterInfo printer;
    printer.name = "Test PDF";
    printer.spoolFolder = spool.path();
    ASSERT_TRUE(Printers::define(printer));
    ASSERT_TRUE(Printers::setDefault(printer.name));
}

TEST(PrintDocument, ALongPageGoesToThePdfPrinterPageByPage)
{
    kez::test::TempDir spool;
    ASSERT_NO_FATAL_FAILURE(printToPdf(spool));

    test::ManualTasks tasks;
    test::EventRecorder events;
    Browser browser(tasks, events);
    std::string html = "<html><head><title>Brake Job</title></head><body>";
    for (int i = 1; i <= 120; ++i)
        html += "<p>Line " + std::to_string(i) + " of the brake job</p>";
    html += "</body></html>";
    browser.loadHtml(html);
    ASSERT_TRUE(tasks.runUntil([&] { return events.documentCompletes > 0; }));

    PrintResult result = printDocument(browser.top(), {"&w", "&b&bPage &p of &P"});
    ASSERT_TRUE(result.ok);
    EXPECT_GE(result.pages, 3);
    std::string pdf = spool.file("Brake Job.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string info = run("pdfinfo '" + pdf + "'");
    size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), result.pages) << info;
    std::string text = run("pdftotext -layout '" + pdf + "' -");
    for (std::string expected : {std::string("Line 1 of the brake job"), std::string("Line 120 of"),
                                 std::string("Brake Job"), "Page 1 of " + std::to_string(result.pages),
                                 "Page " + std::to_string(result.pages) + " of"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // No line is cut in two: every line is there once.
    for (int i : {1, 40, 80, 120}) {
        std::string line = "Line " + std::to_string(i) + " of the brake job";
        size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << line;
    }
}

// A printout lays the document out again for the printer's page: the screen's layout keeps its
// own, so that what lies under a point is found there as before, and what the page changes
// afterwards is laid out there.
TEST(PrintDocument, TheScreensLayoutStaysAsItWas)
{
    kez::test::TempDir spool;
    ASSERT_NO_FATAL_FAILURE(printToPdf(spool));
    test::ManualTasks tasks;
    test::EventRecorder events;
    Browser browser(tasks, events);
    browser.loadHtml("<html><body style=\"margin:4px\"><p id=text style=\"color:#123456\">Brake "
                     "<a id=link href=a.htm>job</a></p></body></html>");
    ASSERT_TRUE(tasks.runUntil([&] { return events.documentCompletes > 0; }));
    Frame& frame = browser.top();
    frame.place({0, 0, 400, 300}, {0, 0, 400, 300});
    Document& doc = *frame.document();
    Element& link = *doc.getElementById("link");
    auto box = frame.layout().borderBox(link);
    ASSERT_TRUE(box);

    ASSERT_TRUE(printDocument(frame, {}).ok);
    EXPECT_EQ(frame.layout().elementAt(box->left + 1, box->top + 1), &link);
    setInnerHtml(*doc.getElementById("text"), "<b id=bold>Rotors</b>");
    frame.updateLayout();
    EXPECT_TRUE(frame.layout().borderBox(*doc.getElementById("bold")));
}

}  // namespace
}  // namespace platform::browser
