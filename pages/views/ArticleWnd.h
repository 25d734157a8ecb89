#pragma once
// The window of an article: lays the article's command string out at the width of its pane
// (at most 80 zeros of the default font), paints the band in view, shows each figure as push
// buttons (one per image piece, one "Table" button, or one button that opens another node),
// turns "See: " hyperlinks and metalinks into areas that the mouse and the keyboard follow,
// and draws the user's note marks in the left margin, where a click places a new note.
//
// The window is as tall and wide as its layout; the view it lives in scrolls it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "pages/CommandString.h"
#include "shell/features/MarkupWnd.h"
#include "resources/kez/PageViewResources.h"

namespace kez {

class AButton;
class FeatureCommands;
class LayoutContext;
class PageShowImage;

class ArticleHyperlink : public CommandStringHyperlink {};
class ArticleMetalink : public CommandStringMetalink {};

class ArticleWnd : public MarkupWnd {
public:
    static constexpr int kFirstFigureId = ID_FIGURE_BUTTON_FIRST;
    static constexpr int kLastFigureId = ID_FIGURE_BUTTON_LAST;
    // The left margin of the text, where note marks stand.
    static constexpr int kMargin = 28;
    // The layout's last line may not lie below this.
    static constexpr int kTallestLayout = 32767;

    ArticleWnd(const RECT& rect, DbNode node, PageShowImage* images, FeatureCommands* links);
    ~ArticleWnd() override;

    void parentResized(int width, int height) override { resize(width, height); }
    void reapplyFont() override { changeFont(); }
    bool hasLinks() override { return true; }
    JumpStore* jumpStore() override { return &keyboardLinks_; }

    // Lays out again for a new width unless the width cannot change the layout.
    void resize(int width, int height);
    // Lays out again whatever the width (the fonts changed).
    void changeFont();

    CommandString* commandString() const { return layout_.get(); }
    // The figure buttons of the layout; their ids are figureButtonId of 0 to the count - 1.
    int figureButtonCount() const { return figureButtonCount_; }
    int pressedFigureId() const { return pressedId_; }
    int maxTextWidth() const { return maxTextWidth_; }
    // The width the current layout was made at.
    int layoutWidth() const { return layoutWidth_; }
    // Whether a command id is a figure button's (430 to 499, and the ids of the buttons past the
    // 70th).
    static bool isFigureCommand(UINT id);
    // The figure number and piece of a figure button (piece -1: a table; -2: a node's button).
    struct FigureButton {
        AButton* button = nullptr;
        int figureNumber = 0;
        int piece = 0;
        int top = 0;  // window coordinates
    };
    const FigureButton* figureButton(int id) const;
    const std::vector<FigureButton>& figureButtons() const { return buttons_; }
    // The figure buttons per figure of the layout, in order: (figure number, button count).
    std::vector<std::pair<int, int>> figures() const;
    // The figures of the layout as a printout takes them, in order: (figure number, the piece
    // count of its image; 1 for a table or a node), whatever buttons the window gave them (one
    // camera button stands for every piece).
    const std::vector<std::pair<int, int>>& printedFigures() const { return printedFigures_; }

    // Scrolls the view so that the pressed figure stands at its top.
    void scrollToFigure();
    // Starts placing a note, unless the node has no record to hang it on.
    void startPlacing();
    // A figure button's command: presses it and shows its figure in the other pane.
    void pressFigure(int id);
    // The layout's items, one line each ("X\t28", "Text\tword", ...), for the developer dialog.
    std::string itemLines();

protected:
    // The markup to lay out at the context: the node's text.
    virtual std::string layoutText(LayoutContext& context);
    // The widest the text is laid out, given the width of a "0" in the default font.
    virtual int widestText(int zeroWidth) const { return 80 * zeroWidth; }
    // The text's left margin, where note marks stand, and the gap the text leaves at the right
    // of the pane; the text is laid out in the pane's width less both, at most the widest.
    virtual int textMargin() const { return kMargin; }
    virtual int rightGap() const { return 10; }
    // Whether the first figure is pressed and shown when the window opens.
    virtual bool pressesFirstFigure() const { return true; }
    // Whether an image gets one camera button ("IMAGECAMERA") whatever its pieces, instead of a
    // captioned button for each piece.
    virtual bool cameraButtons() const { return false; }
    virtual std::unique_ptr<CommandStringMetalink> makeMetalink(int number);
    // Whether a click or Enter on a link's text follows it (the links are areas and keyboard
    // stops).
    virtual bool followsTextLinks() const { return true; }
    // What a window of its own draws beside the text: in the band as the painter meets its
    // items, and over the painted band.
    virtual void preparePainter(BandPainter&) {}
    virtual void paintOver(CDC&) {}
    // A new layout replaced the one shown.
    virtual void laidOut() {}
    const DbNode& node() const { return node_; }

    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    // What a layout in the making has made so far.
    struct Pending {
        int buttonsMade = 0;
        bool hasFigures = false;
        std::map<const AButton*, int> pieces;
        std::vector<std::pair<int, int>> printedFigures;
    };
    // Makes a new layout at the rectangle's width; the old one stays until the new one
    // succeeded. False when the width gives the layout it has.
    bool layout(const RECT& area);
    std::unique_ptr<CommandStringFigure> makeFigure(int number, Pending& into,
                                                    const CommandString& layout);
    std::unique_ptr<CommandStringHyperlink> makeHyperlink(int number);
    void placeFigureButtons();
    void buildKeyboardLinks();
    void followArea(const AJumplink& area);

    DbNode node_;
    PageShowImage* images_;
    FeatureCommands* links_;
    int pressedId_ = 0;
    bool hasFigures_ = false;
    int maxTextWidth_ = 0;
    int layoutWidth_ = 0;
    bool relayoutPending_ = false;
    int failedWidth_ = 0;  // a width whose layout was too tall
    std::unique_ptr<LayoutContext> context_;
    std::unique_ptr<CommandString> layout_;
    JumpStore mouseAreas_;
    JumpStore keyboardLinks_;
    int figureButtonCount_ = 0;
    std::vector<FigureButton> buttons_;
    std::map<const AButton*, int> pieces_;
    std::vector<std::pair<int, int>> printedFigures_;
};

}  // namespace kez
