/*
 * Prints a frame's document through GDI with a header and footer on each page. The document is
 * laid out once in 96 dpi pixels at the width of the printable content, cut into page ranges that
 * avoid splitting lines, and each range is then painted scaled to the printer's resolution. A
 * failure on any page aborts the whole job, and the result reports success only when the job was
 * ended properly.
 */
#include "platform/browser/Printing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <ctime>

#include "platform/browser/Fetcher.h"
#include "platform/browser/ImageDecoder.h"
#include "platform/browser/Url.h"
#include "platform/gdi/Print.h"
#include "platform/os/CodePage.h"

namespace platform::browser {

namespace {

constexpr double kMarginInches = 0.5;
constexpr int kScreenDpi = 96;
constexpr int kHeaderPoints = 8;

// The part of the page inside margins measured from the paper's edges, in the printer's
// coordinates (which start at the printable area), and never outside the printable area.
RECT withinMargins(HDC dc, int margin)
{
    const int x = GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int y = GetDeviceCaps(dc, PHYSICALOFFSETY);
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    // Keeps the paper at least as large as the printable area, even if the device reports less,
    // for instance 0.
    const int paperWidth = std::max(GetDeviceCaps(dc, PHYSICALWIDTH), width);
    const int paperHeight = std::max(GetDeviceCaps(dc, PHYSICALHEIGHT), height);
    return {std::max(margin - x, 0), std::max(margin - y, 0),
            std::min(paperWidth - margin - x, width), std::min(paperHeight - margin - y, height)};
}

// Reads the clock on each call, so a time code can differ between the pages of one printout.
std::string dateText(const char* format)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

void drawHeaderLine(HDC dc, const HeaderLine& line, const RECT& band, HFONT font)
{
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    auto draw = [&](const std::string& utf8, UINT align) {
        if (utf8.empty())
            return;
        std::string text = utf8ToCp1252(utf8);
        RECT r = band;
        // DT_NOPREFIX is needed so that an ampersand in a title or address is drawn instead of
        // underlining the next letter.
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    };
    draw(line.left, DT_LEFT);
    draw(line.centre, DT_CENTER);
    draw(line.right, DT_RIGHT);
    // The caller deletes the font when done, and it must not be selected into the DC then.
    SelectObject(dc, old);
}

// The frame's resources for a printout: a local picture not loaded yet (one put into the
// document just before printing) is read at once, since the printout is laid out only once.
class PrintResources : public PageResources {
public:
    explicit PrintResources(Frame& frame) : frame_(frame) {}
    std::shared_ptr<const Picture> picture(const std::string& url) override
    {
        if (auto loaded = frame_.picture(url))
            return loaded;
        // Remote pictures that the frame lacks are not fetched here, and a local file is read only
        // if the frame's address may load it.
        if (schemeOf(url) != "file" || !mayLoadPart(frame_.locationUrl(), url))
            return nullptr;
        auto known = local_.find(url);
        if (known != local_.end())
            return known->second;
        FetchRequest request;
        request.url = url;
        request.maxBytes = kMaxBytes;
        FetchResult file = readFile(request);
        auto decoded =
            file.ok() && !file.cutShort ? frame_.browser().decodeForPage(file.body) : nullptr;
        // Failures are stored as null too, so a missing, oversized or undecodable file is read
        // only once per printout.
        return local_[url] = decoded;
    }
    void requestPicture(const std::string& url) override { frame_.requestPicture(url); }
    std::string styleSheet(const std::string& url) override { return frame_.styleSheet(url); }

private:
    static constexpr size_t kMaxBytes = 32u << 20;
    Frame& frame_;
    std::map<std::string, std::shared_ptr<const Picture>> local_;
};

}  // namespace

// Codes are case-sensitive, and each `&b` starts a new part. On page 2 of 5, "&w&bPage &p of &P"
// puts the title on the left and "Page 2 of 5" on the right.
HeaderLine expandHeaderCodes(std::string_view text, int page, int pages, std::string_view title,
                             std::string_view url)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An ampersand at the very end has no code after it and is kept as text.
        if (c != '&' || i + 1 >= text.size()) {
            parts.back() += c;
            continue;
        }
        char code = text[++i];
        switch (code) {
        case 'p': parts.back() += std::to_string(page); break;
        case 'P': parts.back() += std::to_string(pages); break;
        case 'b': parts.emplace_back(); break;
        case 'w': parts.back() += title; break;
        case 'u': parts.back() += url; break;
        case 'd': parts.back() += dateText("%m/%d/%Y"); break;
        case 'D': parts.back() += dateText("%A, %B %d, %Y"); break;
        case 't': parts.back() += dateText("%I:%M:%S %p"); break;
        case 'T': parts.back() += dateText("%H:%M:%S"); break;
        case '&': parts.back() += '&'; break;
        default:
            parts.back() += '&';
            parts.back() += code;
            break;
        }
    }
    HeaderLine line;
    // One part: left; two: left and right; three or more: left, centre and the rest right.
    line.left = parts[0];
    if (parts.size() == 2) {
        line.right = parts[1];
    } else if (parts.size() >= 3) {
        line.centre = parts[1];
        for (size_t i = 2; i < parts.size(); ++i)
            line.right += parts[i];
    }
    return line;
}

// Returns the bottom of each page in document coordinates; each page starts where the previous one
// ended. With pages of 1000 and a line from 990 to 1010, the first page ends at 990 and the second
// starts there.
std::vector<int> pageBreaks(const std::vector<std::pair<int, int>>& lines, int documentHeight,
                            int pageHeight)
{
    std::vector<int> breaks;
    // A height of at least 1 makes each page advance, so the loop ends.
    pageHeight = std::max(pageHeight, 1);
    int top = 0;
    while (top < documentHeight && breaks.size() < 10000) {
        int end = top + pageHeight;
        if (end < documentHeight) {
            // Move the end up to the top of what it would cut, unless the page would then hold
            // less than a quarter of its height.
            for (int round = 0; round < 64; ++round) {
                int cut = end;
                for (const auto& [a, b] : lines)
                    if (a < end && b > end && a > top && b - a <= pageHeight)
                        cut = std::min(cut, a);
                if (cut == end || cut - top < pageHeight / 4)
                    break;
                end = cut;
            }
        } else {
            end = documentHeight;
        }
        breaks.push_back(end);
        top = end;
    }
    // An empty document still gets one page, which carries the header and footer.
    if (breaks.empty())
        breaks.push_back(std::max(documentHeight, 0));
    return breaks;
}

PrintResult printDocument(Frame& frame, const PrintHeaders& headers, const std::string& printer)
{
    PrintResult result;
    if (!frame.document())
        return result;
    std::string name = printer;
    if (name.empty()) {
        auto defaultPrinter = platform::Printers::defaultPrinter();
        if (!defaultPrinter)
            return result;
        name = defaultPrinter->name;
    }
    HDC dc = CreateDCA("winspool", name.c_str(), nullptr, nullptr);
    if (!dc)
        return result;
    int dpi = std::max(GetDeviceCaps(dc, LOGPIXELSX), 1);
    // Device units per layout pixel: at 600 dpi this is 600 / 96 = 6.25, so a content width of
    // 4500 units is laid out as 720 pixels.
    double scale = static_cast<double>(dpi) / kScreenDpi;
    const RECT margins = withinMargins(dc, static_cast<int>(kMarginInches * dpi));
    // Twice the text height: at 600 dpi, 8 * 600 / 72 gives 66 in integers, and the band is 132.
    int band = kHeaderPoints * dpi / 72 * 2;
    RECT content{margins.left, margins.top + band, margins.right, margins.bottom - band};
    int layoutWidth = static_cast<int>((content.right - content.left) / scale);
    int layoutHeight = static_cast<int>((content.bottom - content.top) / scale);

    // A layout of its own: the screen's stays as it is.
    PrintResources resources(frame);
    DocumentLayout layout(&resources, LayoutLimits{}, DocumentLayout::Watch::Once);
    layout.container().setPrintMedia(true);
    layout.setDocument(frame.document(), frame.locationUrl());
    layout.layout(layoutWidth, layoutHeight);
    std::vector<int> breaks = pageBreaks(layout.lineExtents(), layout.height(), layoutHeight);

    std::string title = frame.document()->title();
    // Kept in a variable because `info` only points to its characters, which must last through
    // StartDocA.
    std::string docName = utf8ToCp1252(title.empty() ? frame.locationUrl() : title);
    DOCINFOA info{sizeof(DOCINFOA), docName.c_str(), nullptr, nullptr, 0};
    // No job has started at this point, so only the DC needs releasing.
    if (StartDocA(dc, &info) <= 0) {
        DeleteDC(dc);
        return result;
    }
    LOGFONTA lf{};
    // A negative height asks GDI for the character height without internal leading, which is how
    // point sizes are meant.
    lf.lfHeight = -kHeaderPoints * dpi / 72;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    int pages = static_cast<int>(breaks.size());
    int top = 0;
    bool ok = true;
    for (int page = 1; page <= pages && ok; ++page) {
        int bottom = breaks[static_cast<size_t>(page - 1)];
        ok = StartPage(dc) > 0;
        if (!ok)
            break;
        RECT headerBand{margins.left, margins.top, margins.right, margins.top + band};
        RECT footerBand{margins.left, margins.bottom - band, margins.right, margins.bottom};
        drawHeaderLine(dc, expandHeaderCodes(headers.header, page, pages, title, frame.locationUrl()),
                       headerBand, font);
        drawHeaderLine(dc, expandHeaderCodes(headers.footer, page, pages, title, frame.locationUrl()),
                       footerBand, font);
        int saved = SaveDC(dc);
        // Stops the drawing at the page break instead of the end of the content area, or a line
        // moved to the next page would also show at the bottom of this one. The ceiling keeps a
        // partly covered last row of dots.
        int clipBottom = content.top + static_cast<int>(std::ceil((bottom - top) * scale));
        IntersectClipRect(dc, content.left, content.top, content.right,
                          std::min<LONG>(clipBottom, content.bottom));
        // Shifts the document up so that `top` meets the content's upper edge: at scale 6.25 a
        // page starting at 990 is moved by 6187.5, rounded to 6188.
        PaintTarget target{dc, content.left, content.top - static_cast<int>(std::lround(top * scale)),
                           scale};
        layout.paint(target, RECT{0, top, layoutWidth, bottom});
        RestoreDC(dc, saved);
        ok = EndPage(dc) > 0;
        top = bottom;
    }
    DeleteObject(font);
    // `ok` is false here if a StartPage or EndPage call failed, and the job is then discarded
    // instead of being finished with pages lacking.
    if (ok)
        ok = EndDoc(dc) > 0;
    else
        AbortDoc(dc);
    DeleteDC(dc);
    result.ok = ok;
    result.pages = ok ? pages : 0;
    return result;
}

}  // namespace platform::browser
