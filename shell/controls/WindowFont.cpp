/*
 * Keeps a table of fonts measured on one device context and hands them out by index. A request
 * goes through select, which fills in inherited values, adds the point offset, and then reuses a
 * matching entry or appends a new one whose constructor measures it. Height, width and createFont
 * work on whichever entry was selected last, so select must come before them. Choosing a font in
 * the dialog ends in reset, which empties the table and starts it again.
 */
#include "shell/controls/WindowFont.h"

#include <cstring>

#include "platform/gdi/GuiTypes.h"
#include "shell/controls/FontDlg.h"

namespace kez {

WindowFontType::WindowFontType(WindowFont& owner, int pointSize, int fontKind, int styleFlags)
    : table(owner), size(pointSize), kind(fontKind), flags(styleFlags)
{
    // A negative height asks GDI for the character height without internal leading. At 96 pixels
    // an inch, 10 points give 10 * 96 / 72, rounded to 13, so lfHeight is -13.
    logFont.lfHeight = -MulDiv(size, GetDeviceCaps(table.dc_, LOGPIXELSY), 72);
    logFont.lfWeight = (flags & kBoldFont) ? 700 : 400;
    logFont.lfItalic = (flags & kItalicFont) ? 1 : 0;
    logFont.lfUnderline = (flags & kUnderlineFont) ? 1 : 0;
    bool proportional = kind == kProportionalFont;
    logFont.lfPitchAndFamily = proportional ? VARIABLE_PITCH : FIXED_PITCH;
    const std::string& face = proportional ? table.proportionalFace_ : table.fixedFace_;
    std::strncpy(logFont.lfFaceName, face.c_str(), LF_FACESIZE - 1);

    HFONT font = CreateFontIndirectA(&logFont);
    HGDIOBJ old = SelectObject(table.dc_, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(table.dc_, &metrics);
    textHeight = metrics.tmHeight;
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // device context.
    SelectObject(table.dc_, old);
    DeleteObject(font);
}

WindowFont::WindowFont(HDC dc) : dc_(dc)
{
    default_ = select(10, kProportionalFont, 0);
}

int WindowFont::select(int size, int kind, int flags)
{
    if (!entries_.empty()) {
        const WindowFontType& now = current();
        // The current size already contains the offset, so inheriting it must not add the offset
        // again: with offset 2, asking for 10 gives 12, and a following 0 stays at 12.
        size = size == 0 ? now.size : size + pointOffset_;
        if (kind == 0)
            kind = now.kind;
        if (flags == kCurrentFontFlags)
            flags = now.flags;
    } else {
        size += pointOffset_;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        const WindowFontType& e = *entries_[i];
        if (e.size == size && e.kind == kind && e.flags == flags) {
            current_ = static_cast<int>(i);
            return current_;
        }
    }
    // Entries are only appended until reset, so an index handed out earlier keeps naming the same
    // font.
    entries_.push_back(std::make_unique<WindowFontType>(*this, size, kind, flags));
    current_ = static_cast<int>(entries_.size()) - 1;
    return current_;
}

int WindowFont::textHeight() { return current().textHeight; }

int WindowFont::textWidth(const std::string& text)
{
    HFONT font = createFont();
    HGDIOBJ old = SelectObject(dc_, font);
    SIZE extent{};
    GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc_, old);
    DeleteObject(font);
    return extent.cx;
}

bool WindowFont::chooseFont(int kind, std::string& faceName, int& pointOffset)
{
    select(10, kind, 0);
    // A copy, since reset destroys the entry it came from.
    LOGFONTA font = current().logFont;
    FontDlg dialog(font, CF_SCREENFONTS | CF_ANSIONLY | CF_INITTOLOGFONTSTRUCT, 100);
    if (dialog.DoModal() != IDOK)
        return false;
    // GetSize counts tenths of a point: 120 is 12 points, an offset of 2.
    pointOffset = dialog.GetSize() / 10 - 10;
    faceName = dialog.GetFaceName().str();
    reset(kind, faceName, pointOffset);
    return true;
}

void WindowFont::reset(int kind, const std::string& faceName, int pointOffset)
{
    entries_.clear();
    if (kind == kProportionalFont)
        proportionalFace_ = faceName;
    else if (kind == kFixedFont)
        fixedFace_ = faceName;
    pointOffset_ = pointOffset;
    // The table is empty here, so select adds only the offset just stored; with offset 2 the
    // default entry is 12 points, at index 0.
    default_ = select(10, kProportionalFont, 0);
}

void WindowFont::setCurrent(int index)
{
    if (index >= 0 && index < entryCount())
        current_ = index;
}

HFONT WindowFont::createFont() const { return CreateFontIndirectA(&current().logFont); }

}  // namespace kez
