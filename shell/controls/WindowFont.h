#pragma once
// The application's text fonts. Every screen text of the program is drawn in a font from one
// table built on the main window's device context: a font is asked for by point size, kind
// (proportional or fixed pitch) and style flags, each combination is made once and measured, and
// the user's point offset is added to every explicit size, so that one setting enlarges or
// shrinks the text of every control. The user chooses the proportional face and the offset in
// the font dialog (FontDlg.h).

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace kez {

// What drawing code asks of a font table.
class KezFont {
public:
    virtual ~KezFont() = default;
    // Makes the entry (size, kind, flags) current and answers its index.
    virtual int select(int size, int kind, int flags) = 0;
    virtual int textHeight() = 0;
    virtual int textWidth(const std::string& text) = 0;
};

enum WindowFontKind { kProportionalFont = 1, kFixedFont = 2 };
enum WindowFontFlags { kBoldFont = 1, kItalicFont = 2, kUnderlineFont = 4 };
// select() flags that keep the current entry's flags.
inline constexpr int kCurrentFontFlags = 127;

class WindowFont;

// One entry of the table: a point size (the offset already added), a kind and style flags.
struct WindowFontType {
    WindowFontType(WindowFont& table, int size, int kind, int flags);

    WindowFont& table;
    int size;
    int kind;   // 1 proportional; any other value fixed pitch
    int flags;  // WindowFontFlags
    int textHeight = 0;
    LOGFONTA logFont{};
};

class WindowFont : public KezFont {
public:
    // Faces "Times New Roman" and "Courier New", offset 0; the default entry is (10, 1, 0).
    explicit WindowFont(HDC dc);

    // A size of 0 takes the current entry's size (any other gets the offset added), a kind of 0
    // the current kind, flags 127 the current flags.
    int select(int size, int kind, int flags) override;
    int textHeight() override;
    int textWidth(const std::string& text) override;

    // The font dialog for a kind: on OK the table is rebuilt with the chosen face and the offset
    // (the chosen size less 10 points), and both are returned.
    virtual bool chooseFont(int kind, std::string& faceName, int& pointOffset);
    // Drops every entry; kind 1 sets the proportional face, 2 the fixed one; stores the offset
    // and makes the default entry again. Indexes held from before are no longer valid.
    virtual void reset(int kind, const std::string& faceName, int pointOffset);
    virtual void setCurrent(int index);

    // A new font of the current entry; the caller deletes it.
    HFONT createFont() const;
    const WindowFontType& current() const { return *entries_[static_cast<size_t>(current_)]; }
    int currentIndex() const { return current_; }
    int defaultIndex() const { return default_; }
    int entryCount() const { return static_cast<int>(entries_.size()); }
    int pointOffset() const { return pointOffset_; }
    const std::string& proportionalFace() const { return proportionalFace_; }
    const std::string& fixedFace() const { return fixedFace_; }
    HDC dc() const { return dc_; }

private:
    friend struct WindowFontType;

    int default_ = 0;
    int current_ = 0;
    std::vector<std::unique_ptr<WindowFontType>> entries_;
    int pointOffset_ = 0;
    std::string proportionalFace_ = "Times New Roman";
    std::string fixedFace_ = "Courier New";
    HDC dc_;
};

}  // namespace kez
