#pragma once
// A clickable row of text and icon: the rows of the tables of contents, the partner page's
// descriptions and the feature titles. It draws a named bitmap and a text in a colour, on one
// line or word-wrapped, optionally framed, fits itself to its text, and, when clickable, sends
// its control id to the main window as a command. With visited marking the row shows the
// visited icon and colour once the node it stands for (its key) has been visited.
//
// Rows made with an id from the pool take their control ids from a program-wide pool of the
// commands 2000 to 3000: the most recently returned id is reused first, and a row made while
// every id is taken gets none (it cannot be clicked).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "resources/kez/PageViewResources.h"
#include "shell/owncontrols/GuiControl.h"

class CToolTipCtrl;

namespace kez {

class TocText : public GuiControl {
public:
    enum Style : std::uint32_t {
        kClickable = 0x1,
        kTextSunken = 0x2,
        kTextRaised = 0x4,
        kTextFramed = 0x8,
        kIconRight = 0x10,
        kIconSunken = 0x20,
        kIconRaised = 0x40,
        kIconFramed = 0x80,
        kSunken = 0x200,
        kRaised = 0x400,
        kFramed = 0x800,
        kWordWrap = 0x1000,
        kRightAligned = 0x10000,
        kVisitedMarking = 0x100000,
        kHidden = 0x200000,
    };
    // The background colour that stands for the window colour.
    static constexpr COLORREF kWindowBackground = static_cast<COLORREF>(-1);
    // The ids the pool hands out.
    static constexpr int kFirstPooledId = ID_POOLED_ROW_FIRST;
    static constexpr int kLastPooledId = ID_POOLED_ROW_LAST;

    // A row with its own control id (kNoControlId for none). With a font, its underline is on
    // for link-coloured or clickable text unless suppressed.
    TocText(const RECT& rect, std::string text, int controlId, const LOGFONTA* font,
            COLORREF textColour, std::string iconName, int iconGap, std::uint32_t style,
            std::int32_t key, COLORREF background = kWindowBackground,
            bool suppressUnderline = false);
    // A row whose id comes from the pool (with `takeId`; none otherwise, or when the pool is
    // exhausted: such a row keeps its style but sends nothing when clicked).
    static std::unique_ptr<TocText> pooled(bool takeId, const RECT& rect, std::string text,
                                           const LOGFONTA* font, COLORREF textColour,
                                           std::string iconName, int iconGap,
                                           std::uint32_t style, std::int32_t key,
                                           COLORREF background = kWindowBackground,
                                           bool suppressUnderline = false);
    // Returns a pooled id.
    ~TocText() override;

    bool create(CWnd* parent, POINT scrollOrigin) override;
    int setLogFont(const LOGFONTA& logFont, bool redraw) override;
    // Link-coloured text is underlined.
    int setFont(int pointSize, int flags, bool redraw) override;
    void refresh() override { fitToText(); }

    const std::string& text() const { return text_; }
    void setText(const std::string& text, bool resize);
    // Looks the bitmap up (and the visited one with visited marking); with `resize` fits the
    // row to its text when the bitmap exists.
    void setIcon(const std::string& iconName, bool resize);
    const std::string& iconName() const { return iconName_; }
    void setTextColour(COLORREF colour) { textColour_ = colour; }
    COLORREF textColour() const { return textColour_; }
    void setClickable(bool on);
    bool isClickable() const { return (rowStyle_ & kClickable) != 0; }
    void setVisitedMarking(bool on);
    std::uint32_t style() const { return rowStyle_; }
    // With `on`, a tip for the whole row in the font (replacing an earlier one); without, none.
    void setTooltip(const std::string& text, bool on, HFONT font = nullptr);
    bool hasTooltip() const { return tooltip_ != nullptr; }
    // The node id (or other value) the row stands for.
    std::int32_t key() const { return key_; }
    // Whether the id came from the pool.
    bool hasPooledId() const { return pooledId_; }
    // Moves the row by an offset (content coordinates).
    void offset(int dx, int dy);
    // Resizes the row to its text and icon (see the .cpp).
    void fitToText();

    // Takes an id from the pool (kNoControlId when none is free); gives one back.
    static int takePooledId();
    static void returnPooledId(int id);

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

private:
    struct PoolTag {};
    TocText(PoolTag, bool takeId, const RECT& rect, std::string text, const LOGFONTA* font,
            COLORREF textColour, std::string iconName, int iconGap, std::uint32_t style,
            std::int32_t key, COLORREF background, bool suppressUnderline);
    bool isLinkColoured() const;
    void lookUpIcons();
    void clicked();

    std::string text_;
    std::string iconName_;
    HBITMAP icon_ = nullptr;         // named bitmaps, not owned
    HBITMAP visitedIcon_ = nullptr;
    int iconGap_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
    COLORREF textColour_;
    COLORREF background_;
    std::uint32_t rowStyle_;
    bool suppressUnderline_;
    std::unique_ptr<CToolTipCtrl> tooltip_;
    std::string tipText_;
    bool drawVisitedOff_ = false;
    bool pooledId_ = false;
    std::int32_t key_;
};

}  // namespace kez
