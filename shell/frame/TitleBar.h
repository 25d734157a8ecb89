#pragma once
// The title bar of the main window: a control bar holding the title strip, which names the
// current feature and node on its first line and the contents of the two panes on its second
// (a left and a right text, split where the panes meet, with an optional picture at the start).

#include <string>

#include "platform/framework/ControlBars.h"

namespace kez {

class TitleWnd : public CWnd {
public:
    TitleWnd();
    ~TitleWnd() override;

    virtual void setShown(bool shown) { shown_ = shown; }
    virtual bool isShown() const { return shown_; }
    // Measures the fonts and resizes the strip to its two lines, then has the bar place it.
    virtual void layout();
    // The client height while shown, else 0.
    virtual int height() const;
    virtual BOOL create(CWnd* parent);

    void setCaption(const std::string& text);
    const std::string& caption() const { return caption_; }
    // 0 the left (first pane's) text, 1 the right one.
    void setSideText(int side, const std::string& text);
    const std::string& sideText(int side) const { return side == 0 ? leftText_ : rightText_; }
    // Where the right text starts (the border between the panes); 0 shows no left text.
    void setSplit(int x);
    int split() const { return split_; }
    void setBackground(COLORREF color);
    COLORREF background() const { return background_; }
    // A named bitmap drawn at the start of the second line, with its size; null removes it.
    void setBitmap(HBITMAP bitmap, int width, int height);
    HBITMAP bitmap() const { return bitmap_; }

    // Fonts by window-font size and flags (the user's point offset is added); a size of 0, or a
    // strip without a window, keeps the font in place.
    void setCaptionFont(int size, int flags, bool relayout);
    void setSideFont(int size, int flags, bool relayout);
    // Makes both fonts again from their sizes and flags (after the user chose another font).
    void reapplyFonts();
    int captionLineHeight() const { return captionLineHeight_; }
    int sideLineHeight() const { return sideLineHeight_; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    HFONT makeFont(int size, int flags) const;

    COLORREF background_;
    COLORREF textColor_;
    bool shown_ = false;
    std::string caption_, leftText_, rightText_;
    int captionSize_ = 0, captionFlags_ = 0;
    HFONT captionFont_ = nullptr;
    int sideSize_ = 0, sideFlags_ = 0;
    HFONT sideFont_ = nullptr;
    int bitmapWidth_ = 0, bitmapHeight_ = 0;
    int minSecondLine_ = 20;
    int captionLineHeight_ = 0, sideLineHeight_ = 0;
    int split_ = 0;
    HBITMAP bitmap_ = nullptr;  // a named bitmap, not owned
};

class TitleBar : public CControlBar {
public:
    TitleBar();

    BOOL create(CWnd* parent, DWORD style, UINT id);
    TitleWnd& titleWnd() { return title_; }
    // Places the strip in the bar's client area (2 pixels from the top).
    void layoutTitle();

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // Command 305 (the fonts changed) goes on to the frame, which re-applies its fonts.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    TitleWnd title_;
    bool threeD_;
};

// Sends command 367 (the current feature's pop-up menu) to the main window.
void showFeatureMenu();

}  // namespace kez
