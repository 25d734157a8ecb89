#pragma once
// The article markup engine. Articles, bulletins, specification tables and the lists the pages
// compose are command strings: code-page-1252 text in which control sequences set fonts,
// indents, alignment, links and figures. CommandString lays such a text out for one surface
// (LayoutContext) into an ordered list of positioned items, which windows paint and the printer
// turns into print commands; read the list with CommandStringCursor.
//
// Grammar. The byte 0x9B starts a control sequence: then any number of parameter bytes (digits,
// white space, '-', '/'), then exactly one final byte naming the command. The parameter is the
// signed decimal number the parameter bytes begin with, after leading white space (3/4 gives 3;
// no digits give 0). Every other byte is text: a tab stands for four blanks, a line feed ends
// the line.
//
//   'C' n  font size n              'm' n  attribute (0 plain, 1 bold, 2 underline, 3 italic,
//   'F' n  5 left, 6 centre,               4 bold underline, 20 proportional, 21 fixed pitch,
//          7 right (collects the line)     8 hide, 28/30/40 show, 37 hide in print, 47 hide on
//   'G' n  indent to n units               screen)
//   'R' n  right limit n units (a   'h' n  rule (low 16 bits >= 1) or keep the next n >> 16
//          column until 'G')                lines on one page (low 16 bits 0)
//   'v' n  vertical-rule control     'H'    hanging value: the text up to the line end is set
//   'y' n  dot leader to n units            flush right after a dot leader
//   'w' n  wrapping on/off          '|' n  special character (degree, >=, <=, bullet, ...)
//   '}' n  first dash becomes '/'   '@' n  figure n   '>' n  hyperlink n   '<' n  metalink n
//   'K' 'L' 'u' 'x' '~'  no effect                      ('<' 0 ends the metalink)
//
// Units are widths of "0" in the default font. Any other final byte, attribute, alignment or
// special character is ignored, or raises CommandStringException 2005 when the setting
// "Options"/"IN_HOUSE" is not empty. A sequence without its final byte raises 2000 with the
// position of the 0x9B byte (what was laid out so far stays). Outside input is bounded:
// positions stay within +-32767 pixels, font sizes within KezFont's bounds, and markup nested in
// link texts and page headers at most kMaxNesting deep (deeper text is dropped).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/CommandStringElements.h"
#include "pages/LayoutContext.h"
#include "pages/MapLocationOffset.h"

namespace kez {

// The item kinds and the meaning of their values.
enum CommandStringItemKind : std::int32_t {
    XItem = 0,          // x in pixels where the following text or figure starts
    LineItem = 1,       // top y of a new line in pixels, absolute over all pages
    FontItem = 2,       // font number (a KezFont entry) of the text that follows
    TextItem = 3,       // a text run (text())
    HyperlinkItem = 4,  // a hyperlink starts (element()), or ends (no element)
    MetalinkItem = 5,   // a metalink starts (element()), or ends (no element)
    FigureItem = 6,     // a figure (element()) at the preceding x
    PageItem = 7,       // a page starts; its number (2, 3, ...)
    WidthItem = 8,      // width of the next run; only inside a line collected for alignment
    RuleItem = 9,       // a horizontal rule: the sequence's parameter (ends in units, low and
                        // high 16 bits)
    VerticalItem = 10,  // a vertical-rule control: the sequence's parameter (0 top, 1 bottom,
                        // 2 draw a line at x)
};

class CommandStringItem {
public:
    CommandStringItem(CommandStringItemKind kind, std::int32_t value) : kind_(kind), value_(value)
    {
    }
    explicit CommandStringItem(std::string text) : kind_(TextItem), text_(std::move(text)) {}
    CommandStringItem(CommandStringItemKind kind, ElementUse element)
        : kind_(kind), element_(std::move(element))
    {
    }

    CommandStringItemKind kind() const { return kind_; }
    // The number of the numeric kinds.
    std::int32_t value() const { return value_; }
    const std::string& text() const { return text_; }
    CommandStringElement* element() const { return element_.get(); }
    CommandStringFigure* figure() const;
    CommandStringHyperlink* hyperlink() const;
    CommandStringMetalink* metalink() const;

private:
    CommandStringItemKind kind_;
    std::int32_t value_ = 0;
    std::string text_;
    ElementUse element_;
};

class CommandStringFormatter;

class CommandString {
public:
    // Link texts and page headers hold markup themselves; this deep they are still laid out.
    static constexpr int kMaxNesting = 8;

    // The context belongs to the caller and must outlive the command string.
    explicit CommandString(LayoutContext& context);
    ~CommandString();
    CommandString(const CommandString&) = delete;
    CommandString& operator=(const CommandString&) = delete;

    void setFigureFactory(FigureFactory factory) { figureFactory_ = std::move(factory); }
    void setHyperlinkFactory(HyperlinkFactory factory) { hyperlinkFactory_ = std::move(factory); }
    void setMetalinkFactory(MetalinkFactory factory) { metalinkFactory_ = std::move(factory); }
    // Extra pixels between lines.
    void setLineSpacing(int pixels) { lineSpacing_ = pixels; }
    // The page-header text of the next layout; the last occurrence of the version text in it is
    // followed by eight blanks, "Page" and the page number.
    void setTitle(std::string title) { title_ = std::move(title); }
    // The program's version text that page headers number their pages after.
    void setVersionText(std::string version) { versionText_ = std::move(version); }
    // The heading, put once at the start of a layout (size 14 bold); while a layout runs it is
    // put at once on a line of its own.
    void setHeading(std::string heading);

    // Drops the layout there was and lays the text out afresh.
    void parse(std::string_view text);
    // Lays the text out after what is there (starting a layout when none runs); its text offsets
    // count from its own start.
    void append(std::string_view text);
    // One item of a numeric kind, or an element item holding one use.
    void addItem(CommandStringItemKind kind, std::int32_t value);
    void addItem(CommandStringItemKind kind, ElementUse element);
    // Places a figure made by the caller, as '@' places the figures of the factory.
    void addFigure(std::unique_ptr<CommandStringFigure> figure);
    // Breaks to a new page (printer layouts only).
    void newPage();

    // Where a window's layout puts the figure its figure factory is making now, when the figure
    // is that wide: the figure's left edge and the right limit of the text beside it (0 and the
    // context's width outside a layout).
    struct FigureRoom {
        int left = 0;
        int right = 0;
    };
    FigureRoom figureRoom(int figureWidth) const;

    LayoutContext& context() const { return context_; }
    int lineSpacing() const { return lineSpacing_; }
    const std::string& title() const { return title_; }
    const std::string& versionText() const { return versionText_; }
    const std::string& heading() const { return heading_; }

    // The one slot, for the whole program, in which a metalink keeps the font to restore at its
    // end (-1 when empty).
    static int savedMetalinkFont();
    static void clearSavedMetalinkFont();

private:
    friend class CommandStringFormatter;
    friend class CommandStringCursor;

    // Lays out markup nested in the running layout (a link's text, a page header).
    void layoutText(std::string_view text);
    CommandStringFormatter& formatter();
    // Flushes a collected line and puts the line blocks in order of y.
    void finish();

    LayoutContext& context_;
    std::unique_ptr<CommandStringFormatter> formatter_;
    std::vector<CommandStringItem> items_;
    MapLocationOffset locations_;
    FigureFactory figureFactory_;
    HyperlinkFactory hyperlinkFactory_;
    MetalinkFactory metalinkFactory_;
    int contentWidth_ = 0;
    std::string title_;
    std::string versionText_;
    std::string heading_;
    int lineSpacing_ = 0;
    int nesting_ = 0;
};

}  // namespace kez
