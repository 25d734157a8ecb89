#include "tools/pagelayout/ItemPainter.h"

#include <algorithm>
#include <cstdint>

#include "pages/CommandStringCursor.h"

namespace kez {

namespace {

constexpr int kMargin = 8;
constexpr int kLargestPicture = 32767;
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kLink = RGB(0, 0, 0xCE);
constexpr COLORREF kRule = RGB(0x40, 0x40, 0x40);
constexpr COLORREF kPage = RGB(0xA0, 0xA0, 0xA0);
constexpr COLORREF kFigure = RGB(0xE8, 0xEE, 0xF4);
constexpr int kRuleRise = 3;

int unitOf(GdiFont& fonts)
{
    int current = fonts.currentFont();
    fonts.setCurrentFont(fonts.defaultFont());
    int unit = std::max(1, fonts.textWidth("0"));
    fonts.setCurrentFont(current);
    return unit;
}

void line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color, int style = PS_SOLID)
{
    HPEN pen = CreatePen(style, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

bool renderItems(HDC dc, CommandString& commandString, GdiFont& fonts, const std::string& path)
{
    CommandStringCursor cursor(commandString);
    const int unit = unitOf(fonts);
    const int width = std::min(
        kLargestPicture, std::max(cursor.width(), commandString.context().width()) + 2 * kMargin);
    const int height = std::min(kLargestPicture, std::max(cursor.lastLine(), 1) + 2 * kMargin);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    if (!bitmap)
        return false;
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH white = CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
    FillRect(dc, &all, white);
    DeleteObject(white);
    SetBkMode(dc, TRANSPARENT);
    SetViewportOrgEx(dc, kMargin, kMargin, nullptr);
    HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);

    int x = 0;
    int y = 0;
    int ruleTop = 0;
    int ruleBottom = 0;
    bool inLink = false;
    for (cursor.seek(INT32_MIN); !cursor.atEnd(); cursor.next()) {
        const CommandStringItem& item = *cursor.item();
        switch (item.kind()) {
        case XItem: x = item.value(); break;
        case LineItem: y = item.value(); break;
        case FontItem:
            if (HFONT font = fonts.handle(item.value()))
                SelectObject(dc, font);
            break;
        case TextItem:
            SetTextColor(dc, inLink ? kLink : kText);
            TextOutA(dc, x, y, item.text().data(), static_cast<int>(item.text().size()));
            break;
        case HyperlinkItem:
        case MetalinkItem: inLink = item.element() != nullptr; break;
        case FigureItem: {
            const CommandStringFigure& figure = *item.figure();
            RECT box{x, y, x + figure.width, y + figure.height};
            HBRUSH fill = CreateSolidBrush(kFigure);
            FillRect(dc, &box, fill);
            DeleteObject(fill);
            HBRUSH frame = CreateSolidBrush(kRule);
            FrameRect(dc, &box, frame);
            DeleteObject(frame);
            break;
        }
        case PageItem: line(dc, -kMargin, y, width, y, kPage, PS_DOT); break;
        case RuleItem: {
            auto bits = static_cast<std::uint32_t>(item.value());
            line(dc, static_cast<int>(bits & 0xFFFF) * unit, y, static_cast<int>(bits >> 16) * unit,
                 y, kRule);
            break;
        }
        case VerticalItem:
            switch (item.value() & 0xFFFF) {
            case 0: ruleTop = y - kRuleRise; break;
            case 1: ruleBottom = y - kRuleRise; break;
            case 2: line(dc, x, ruleTop, x, ruleBottom, kRule); break;
            }
            break;
        case WidthItem: break;
        }
    }
    SelectObject(dc, oldFont);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    bool saved = platform::saveDcAsPng(dc, path);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    return saved;
}

}  // namespace kez
