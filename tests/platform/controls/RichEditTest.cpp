// The rich edit control: RTF read into paragraphs and styles (a table of documents, malformed
// ones included), the sample terms streamed in and shown, scrolling by lines, and printing with
// EM_FORMATRANGE onto a printer DC page after page.

#include <cstring>

#include "platform/gui/RichEdit.h"
#include "platform/gui/internal/RichText.h"
#include "tests/platform/controls/CommonControlTest.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tools/sample/SampleRichText.h"

using namespace platform;
using platform::gui::Alignment;
using platform::gui::readRtf;
using platform::gui::RichDocument;

namespace {

// A document's runs as "text|face|half points|flags" with flags b, i, u and c (coloured).
std::vector<std::string> runsOf(const RichDocument& doc)
{
    std::vector<std::string> out;
    // Paragraph ends leave no mark in the list, so runs of different paragraphs simply follow each
    // other. A bold word in 12 point Arial comes out as "bold|Arial|24|b".
    for (const auto& p : doc.paragraphs)
        for (const auto& r : p.runs)
            out.push_back(r.text + "|" + r.style.face + "|" + std::to_string(r.style.halfPoints) +
                          "|" + (r.style.bold ? "b" : "") + (r.style.italic ? "i" : "") +
                          (r.style.underline ? "u" : "") +
                          (r.style.color != CLR_INVALID ? "c" : ""));
    return out;
}

// Streams bytes in through the callback, a few at a time.
LRESULT streamIn(HWND hwnd, const std::string& bytes, WPARAM format = SF_RTF)
{
    // The reading position between two calls. It may live on the stack because SendMessageA
    // returns only when the streaming is over.
    struct Source {
        const std::string* bytes;
        size_t at;
    } source{&bytes, 0};
    // The callback is a plain function pointer, so the lambda captures nothing and gets its source
    // through the cookie. The 0 is the error field, which the control fills in.
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0,
                      [](DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read) -> DWORD {
                          auto* s = reinterpret_cast<Source*>(cookie);
                          // At most 100 bytes a call, less if the buffer or the rest is smaller:
                          // 250 bytes go as 100, 100, 50 and then 0, which ends the stream.
                          // Control words can thus be cut between two calls.
                          size_t n =
                              std::min<size_t>(std::min<LONG>(size, 100), s->bytes->size() - s->at);
                          std::memcpy(buffer, s->bytes->data() + s->at, n);
                          s->at += n;
                          *read = static_cast<LONG>(n);
                          // Zero means no error; another value would stop the stream and end up in
                          // dwError.
                          return 0;
                      }};
    return SendMessageA(hwnd, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
}

TEST(RtfReaderTest, DocumentsBecomeParagraphsOfStyledRuns)
{
    struct Case {
        const char* rtf;
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
         "{\\colortbl;\\red255\\green0\\blue0;}\\pard Plain \\b bold\\b0  \\i it\\i0  \\ul "
         "u\\ulnone  "
         "\\cf1 red\\cf0\\par\\f1\\fs32 Big\\par}",
         "Plain bold it u red\r\nBig\r\n",
         {"Plain |Arial|24|", "bold|Arial|24|b", " |Arial|24|", "it|Arial|24|i", " |Arial|24|",
          "u|Arial|24|u", " |Arial|24|", "red|Arial|24|c", "Big|Times New Roman|32|"}},
        {"{\\rtf1 caf\\'e9 \\u8364? \\{x\\} a\\\\b\\tab c\\line d}",
         "caf\xe9 \x80 {x} a\\b\tc\vd",
         {}},
        {"{\\rtf1 {\\*\\generator Word;}{\\info{\\title T}}{\\pict\\wmetafile8 0102}shown}",
         "shown",
         {}},
        {"{\\rtf1 {\\b grouped} {\\plain after}}", "grouped after", {}},
        // Malformed: cut off, unbalanced, huge numbers, a cut escape.
        {"{\\rtf1 unterminated {\\b bold", "unterminated bold", {}},
        {"{\\rtf1 x}}}}{ y \\fs999999999999 z \\'4", "x y z ", {}},
        {"not rtf\r\nsecond\nthird", "not rtf\r\nsecond\r\nthird", {}},
    };
    for (const Case& c : cases) {
        RichDocument doc = readRtf(c.rtf);
        EXPECT_EQ(doc.text(), c.text) << c.rtf;
        // The length must agree with text(), so a paragraph end counts as two characters, \r and
        // \n.
        EXPECT_EQ(doc.length(), static_cast<int>(std::strlen(c.text))) << c.rtf;
        if (!c.runs.empty()) {
            EXPECT_EQ(runsOf(doc), c.runs) << c.rtf;
        }
    }
}

TEST(RtfReaderTest, ParagraphFormatsCarryOnUntilPard)
{
    RichDocument doc =
        readRtf("{\\rtf1\\pard\\qc\\li720\\ri360\\fi-360\\sb120\\sa240\\tx1440\\tx720 "
                "one\\par two\\par\\pard\\qr three}");
    ASSERT_EQ(doc.paragraphs.size(), 3u);
    const auto& one = doc.paragraphs[0];
    EXPECT_EQ(one.alignment, Alignment::Center);
    EXPECT_EQ(one.leftIndent, 720);
    EXPECT_EQ(one.rightIndent, 360);
    // Negative for a hanging indent: the first line starts at 720 - 360 = 360 twips, the following
    // ones at 720.
    EXPECT_EQ(one.firstIndent, -360);
    EXPECT_EQ(one.spaceBefore, 120);
    EXPECT_EQ(one.spaceAfter, 240);
    // The stops were given as 1440, 720 and are kept in ascending order.
    EXPECT_EQ(one.tabs, (std::vector<int>{720, 1440}));
    EXPECT_EQ(doc.paragraphs[1].alignment, Alignment::Center);
    EXPECT_EQ(doc.paragraphs[2].alignment, Alignment::Right);
    // \pard has put the indent back to its default; \qr after it sets just the alignment.
    EXPECT_EQ(doc.paragraphs[2].leftIndent, 0);
}

class RichEditTest : public kez::test::ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Loading registers the window class that richEdit() creates, so it has to come first. A
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(LoadRichEdit());
    }

    HWND richEdit(DWORD style = ES_READONLY_STYLE | WS_VSCROLL, RECT r = {10, 10, 510, 310})
    {
        return control(RICHEDIT_CLASS10A, style | WS_BORDER, r, 250);
    }

    static std::string text(HWND hwnd)
    {
        // One byte more than the length, for the terminator that WM_GETTEXT writes. Its answer
        // leaves the terminator out, so the resize cuts it off again: a text of 5 uses 6 bytes and
        // returns 5.
        std::string out(static_cast<size_t>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
        out.resize(static_cast<size_t>(
            SendMessageA(hwnd, WM_GETTEXT, out.size(), reinterpret_cast<LPARAM>(out.data()))));
        return out;
    }

    // Default arguments are looked up in the complete class, so richEdit() can use this although
    // it is declared further down.
    static constexpr DWORD ES_READONLY_STYLE = 0x0800;
};

TEST_F(RichEditTest, TheSampleTermsStreamInAndScrollByLines)
{
    HWND hwnd = richEdit();
    std::string rtf = kez::sample::sampleTermsRtf(4);
    EXPECT_EQ(streamIn(hwnd, rtf), static_cast<LRESULT>(rtf.size()));
    std::string expected = kez::sample::sampleTermsText(4);
    EXPECT_EQ(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(expected.size()));
    EXPECT_EQ(text(hwnd), expected);
    int lines = static_cast<int>(SendMessageA(hwnd, 0x00BA /* EM_GETLINECOUNT */, 0, 0));
    EXPECT_GT(lines, 10);  // the clauses wrap
    // Far more lines than there are. The scroll stops with the last line at the top, not with a
    // full last page as in the list view.
    SendMessageA(hwnd, 0x00B6 /* EM_LINESCROLL */, 0, 1000);
    EXPECT_EQ(SendMessageA(hwnd, 0x00CE /* EM_GETFIRSTVISIBLELINE */, 0, 0), lines - 1);
    SendMessageA(hwnd, 0x00B6, 0, -1000);  // back to the first line
    EXPECT_EQ(SendMessageA(hwnd, 0x00CE, 0, 0), 0);

    // Must hold the five characters and a terminator; the answer counts just the five.
    char range[16] = {};
    TEXTRANGEA part{{0, 5}, range};
    EXPECT_EQ(SendMessageA(hwnd, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&part)), 5);
    EXPECT_STREQ(range, "Terms");

    // A failing source keeps its error; plain text is plain.
    EDITSTREAM failing{0, 0, [](DWORD_PTR, BYTE*, LONG, LONG*) -> DWORD { return 5; }};
    SendMessageA(hwnd, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&failing));
    EXPECT_EQ(failing.dwError, 5u);
    // Streaming replaces the whole content, and as SF_TEXT the braces and \b stay ordinary
    // characters.
    streamIn(hwnd, "{\\b not rtf}", SF_TEXT);
    EXPECT_EQ(text(hwnd), "{\\b not rtf}");
}

TEST_F(RichEditTest, StylesColoursAndAlignmentAreDrawn)
{
    HWND hwnd = richEdit(ES_READONLY_STYLE, {10, 10, 410, 210});
    streamIn(hwnd, "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red220\\green0\\blue0;}\\fs28 "
                   "\\cf1 MMMM\\cf0\\par \\b MMMM\\b0  MMMM\\par\\qr MMMM\\par}");
    RECT client;
    GetClientRect(hwnd, &client);
    int height = 0;
    // Counts the pixels that pass the test in a rectangle whose right and lower bounds are
    // excluded, so neighbouring bands share no pixel.
    auto count = [&](int x0, int x1, int y0, int y1, auto&& test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(pixelOf(hwnd, x, y));
        return n;
    };
    auto red = [](COLORREF c) {
        return GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80;
    };
    auto dark = [](COLORREF c) { return kez::test::isDark(c); };
    // Taken as the height of one line: the red line is sought in rows 0 to 23, the bold and
    // regular words in 24 to 47 and the right-aligned line in 48 to 71.
    height = 24;
    EXPECT_GT(count(0, 120, 0, height, red), 20);  // the red first line
    // The bold word is heavier than the same word in regular weight beside it.
    int bold = count(0, 70, height, 2 * height, dark);
    // As wide as the strip for the bold word, 70 pixels, so that the two counts can be compared
    // directly.
    int regular = count(80, 150, height, 2 * height, dark);
    EXPECT_GT(bold, regular + 10);
    // The right-aligned line lies at the right edge.
    EXPECT_EQ(count(0, client.right / 2, 2 * height, 3 * height, dark), 0);
    EXPECT_GT(count(client.right / 2, client.right, 2 * height, 3 * height, dark), 20);
}

class RichEditPrintTest : public kez::test::PrinterTest {
protected:
    void SetUp() override
    {
        PrinterTest::SetUp();
        InitCommonControls();
        LoadRichEdit();
        // A popup without WS_VISIBLE never appears on the screen; it just holds the text that is
        // formatted for the printer.
        hwnd = CreateWindowExA(0, RICHEDIT_CLASS10A, "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(hwnd);
        PrinterTest::TearDown();
    }
    HWND hwnd = nullptr;
};

TEST_F(RichEditPrintTest, LongTermsPrintPageAfterPageWithFormatRange)
{
    std::string rtf = kez::sample::sampleTermsRtf(60);
    streamIn(hwnd, rtf);
    HDC hdc = open();
    ASSERT_TRUE(hdc);
    // As the printer prints a rich-edit text: whole inches, a 360-twip margin on the left and
    // at the top.
    int pageWidth = GetDeviceCaps(hdc, HORZRES) / GetDeviceCaps(hdc, LOGPIXELSX) * 1440;
    // The division comes first and drops the fraction: 6450 pixels at 600 dpi give 10 inches, so
    // 14400 twips.
    int pageHeight = GetDeviceCaps(hdc, VERTRES) / GetDeviceCaps(hdc, LOGPIXELSY) * 1440;
    FORMATRANGE range{
        hdc, hdc, {360, 360, pageWidth - 360, pageHeight}, {0, 0, pageWidth, pageHeight}, {0, -1}};
    DOCINFOA info{sizeof info, "KEZ - 0", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(hdc, &info), 0);
    LONG length = static_cast<LONG>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    int pages = 0;
    LONG position = 0;
    std::vector<LONG> bottoms;
    // The page limit ends the loop even if the control stops advancing.
    while (position < length && pages < 50) {
        StartPage(hdc);
        range.chrg = {position, -1};
        // The control writes the bottom it really used into this field. Without the reset a short
        // page would shrink the area of the next one.
        range.rc.bottom = pageHeight;
        // TRUE draws as well as measures. The answer is the first character that did not fit,
        // where the next page begins.
        LONG next = static_cast<LONG>(
            SendMessageA(hwnd, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&range)));
        EXPECT_GT(next, position);
        bottoms.push_back(range.rc.bottom);
        position = next;
        EndPage(hdc);
        ++pages;
    }
    // Releases what the control cached for this device, once all the pages are done.
    SendMessageA(hwnd, EM_FORMATRANGE, FALSE, 0);
    ASSERT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(position, length);
    EXPECT_LE(bottoms.front(), pageHeight);
    EXPECT_LT(bottoms.back(), bottoms.front());  // the last page is not full

    // Read after EndDoc, when the job is complete.
    std::string pdf = onlyDocument();
    EXPECT_EQ(kez::test::field(kez::test::run("pdfinfo " + kez::test::shellQuoted(pdf)), "Pages"),
              std::to_string(pages));
    std::string first = kez::test::run("pdftotext -f 1 -l 1 " + kez::test::shellQuoted(pdf) + " -");
    std::string last =
        kez::test::run("pdftotext -f " + std::to_string(pages) + " -l " + std::to_string(pages) +
                       " " + kez::test::shellQuoted(pdf) + " -");
    EXPECT_NE(first.find("Terms and Conditions"), std::string::npos) << first;
    // Text from the end of the terms on the last page shows that the pages reach the end, beyond
    // what the character count alone says.
    EXPECT_NE(last.find("Brake pads"), std::string::npos) << last;
    EXPECT_NE(last.find("60."), std::string::npos) << last;
}

TEST_F(RichEditPrintTest, ATooSmallAreaStillMovesOnALineAtATime)
{
    streamIn(hwnd, kez::sample::sampleTermsRtf(1));
    HDC hdc = open();
    // An area 10 twips high, half a point, is lower than any line of the text. FALSE in the calls
    // below measures without drawing, so no document or page is started.
    FORMATRANGE range{hdc, hdc, {0, 0, 1440, 10}, {0, 0, 1440, 10}, {0, -1}};
    LONG first = static_cast<LONG>(
        SendMessageA(hwnd, EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&range)));
    // If nothing fitted and the answer stayed at 0, a page loop like the one above would never
    // advance.
    EXPECT_GT(first, 0);
    range.chrg = {first, -1};
    range.rc.bottom = 10;
    EXPECT_GT(SendMessageA(hwnd, EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&range)), first);
    DeleteDC(hdc);
}

}  // namespace
