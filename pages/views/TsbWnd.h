#pragma once
// The window of the bulletin list: lays the page's command string out at the width of its view,
// draws the rows with their icons (article, closed book, read and last read, the customer
// interest telephone) and the links in their visited colours, and hands a click on a row, or
// Enter on its keyboard stop, to the page as the bulletin's record id. The gathering progress
// ("Gathering Bulletins") counts the bulletins gathered and laid out.

#include <cstdint>
#include <memory>
#include <string>

#include "pages/CommandString.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "shell/features/MarkupWnd.h"
#include "shell/owncontrols/JumpStore.h"

namespace kez {

class LayoutContext;
class PageShowNode;

// A bulletin icon in the text: no size of its own; its number names the bitmap.
class TsbCommandStringFigure : public CommandStringFigure {};

// The modeless dialog with one progress bar, centred on its parent.
class ProgressDialog : public CDialog {
public:
    ProgressDialog();
    BOOL OnInitDialog() override;
    CProgressCtrl& bar() { return bar_; }

private:
    CProgressCtrl bar_;
};

// Counts units of work; from 50 units on a dialog shows about 18 steps of a bar of 20.
class TSBProgress {
public:
    static constexpr int kFewestUnitsShown = 50;

    enum class Units { Once, Twice };
    TSBProgress(int count, Units units);
    // Closes the dialog.
    ~TSBProgress();
    TSBProgress(const TSBProgress&) = delete;
    TSBProgress& operator=(const TSBProgress&) = delete;

    void step();
    ProgressDialog* dialog() const { return dialog_.get(); }
    int steps() const { return steps_; }
    int total() const { return total_; }

private:
    std::unique_ptr<ProgressDialog> dialog_;
    int steps_ = 0;
    int total_ = 0;
    int stepSize_ = 0;
};

class TsbWnd : public MarkupWnd {
public:
    // A layout whose last line lies this low or lower cannot be shown.
    static constexpr int kTooLong = 32768;
    // The figure number that draws the telephone icon.
    static constexpr int kPhoneIcon = 10;

    TsbWnd(const RECT& rect, PageShowNode* owner, std::string text);
    ~TsbWnd() override;

    void parentResized(int width, int height) override;
    void reapplyFont() override { changeFont(); }
    bool hasLinks() override { return true; }
    JumpStore* jumpStore() override { return &keyboardLinks_; }

    // Takes a new text and lays it out at once, counting its rows on the reporter (borrowed
    // until the next text).
    void text(const std::string& text, TSBProgress* progress);
    // The next text is laid out again whatever the width.
    void changeFont() { stale_ = true; }

    CommandString* commandString() const { return layout_.get(); }
    const std::string& currentText() const { return text_; }
    // The bulletin id of the focused keyboard stop, or 0.
    std::int32_t focusedId();
    // Raises 2031 for a last line at kTooLong or below.
    static void checkLength(int lastLine);
    // The icon bitmap of a figure number ("ARTICLE" ... "PHONE"), empty for any other.
    static const char* iconName(int number);

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    DECLARE_MESSAGE_MAP()

private:
    // Lays the text out for the parent's client area (again only when the width or the text
    // changed) and sizes the window and the view's scroll range to it.
    void resizeDisplay(const RECT& parentClient);
    void buildKeyboardLinks();
    // The icon's rectangle at the figure's position; empty without a bitmap.
    RECT drawFigure(HDC dc, int lineHeight, int x, int y, int number);

    PageShowNode* owner_;
    TSBProgress* progress_ = nullptr;
    std::string text_;
    int laidOutWidth_ = 0;
    bool stale_ = true;
    std::unique_ptr<LayoutContext> device_;
    std::unique_ptr<CommandString> layout_;
    JumpStore mouseLinks_;
    JumpStore keyboardLinks_;
};

}  // namespace kez
