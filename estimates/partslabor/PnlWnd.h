#pragma once
// The list window of a parts-and-labor page: turns the page's node trees into one text in the
// command-string markup (a title that shows only in print, headings, part, labor, aftermarket,
// article and group rows in character columns), lays it out with live row controls as its
// figures, paints the lines in view and carries the user's note marks. The same text builder,
// given a printer's layout context, makes the printout, in which no controls are made.

#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "estimates/partslabor/PnlColumns.h"
#include "estimates/partslabor/PnlCtrl.h"
#include "pages/CommandString.h"
#include "shell/features/MarkupWnd.h"
#include "resources/kez/MainMenuCommands.h"
#include "resources/kez/AnnotationResources.h"
#include "resources/kez/PartsLaborResources.h"
#include "shell/features/Feature.h"

namespace kez {

class EstimateSetup;
class KezFont;
class LayoutContext;
class PnlNode;

// Where a list text is built for: mode Screen makes control figures, Printer none.
struct PnlDevice {
    enum Mode { Printer = 0, Screen = 1 };
    Mode mode = Screen;
    KezFont* font = nullptr;
    int width = 0;
    int height = 16777215;
};

class PnlWnd : public MarkupWnd {
public:
    static constexpr UINT kSettingsChangedCommand = ID_PANEL_OPTIONS_APPLIED;
    static constexpr UINT kDisplayOptionsCommand = ID_PANEL_DISPLAY_OPTIONS;
    static constexpr UINT kStartAnnotatingCommand = ID_START_PLACING_ANNOTATION;
    static constexpr UINT kEndAnnotatingCommand = ID_END_PLACING_ANNOTATION;
    static constexpr UINT kBackCommand = kUpCommand;
    static constexpr int kReservedText = 10240;

    // The trees are the page's: parts group, third group (kept, not listed), labor group or the
    // page node's own tree.
    PnlWnd(DbNode node, const PnlNode* parts, const PnlNode* third, const PnlNode* labor);
    ~PnlWnd() override;

    void parentResized(int width, int height) override { resize(width, height); }
    void reapplyFont() override;
    bool hasLinks() override { return true; }
    JumpStore* jumpStore() override { return &keyboardLinks_; }

    // Fills `text` for the device; a screen build first forgets the control records.
    void buildText(std::string& text, const PnlDevice& device);
    // Lays the list text out on the screen and sizes the window.
    void layout();
    // Ignored before the first layout, for a width outside 1 to 32766 or the same width.
    void resize(int width, int height);
    // What the view scrolls over: the laid-out text, without the room the window keeps beside
    // it for the view's scroll bar.
    RECT scrolledArea() const { return RECT{0, 0, laidOut_.cx, laidOut_.cy}; }
    // Builds, lays out and repaints (the display settings changed).
    void rebuild();

    // The quantity check: true while the last quantity checked is valid; otherwise checks it
    // again (showing message 33010 when it still fails).
    bool isValid();
    // Reads the quantity edit `editId`; with `validate` refuses a text that is no quantity,
    // with `uncheckAtZero` a quantity 0 takes the row out of the estimate.
    void applyQuantity(int editId, bool validate, bool uncheckAtZero);

    // The developer text: the list text and the laid-out items.
    std::string debugText();

    const std::string& text() const { return text_; }
    CommandString* commandString() const { return layout_.get(); }
    const std::vector<std::unique_ptr<PnlCtrlInfo>>& controlRecords() const { return records_; }
    // The laid-out controls, in list order.
    std::vector<PnlCtrl*> controls() const;
    // The control of a row's node; null when the node has no row.
    PnlCtrl* controlOf(std::int32_t nodeId) const;
    // The note marks of the last paint or layout: (note index, rectangle).
    const std::vector<NoteMark>& marks() const { return marks_; }
    // Recomputes the note marks from the layout.
    void computeMarks();

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    DECLARE_MESSAGE_MAP()

private:
    void clearControls();
    void controlFigure(std::string& text, PnlColumns::Pair pair, int kind, const DbNode& node);
    void groupHeader(std::string& text, const PnlNode& tree);
    void laborHeader(std::string& text, bool rows);
    void listRows(std::string& text, const PnlNode& tree, int level);
    void partRow(std::string& text, const DbNode& node, int level);
    void laborRow(std::string& text, const DbNode& node, int level);
    void aftermarketRow(std::string& text, const DbNode& node, int level);
    void textRow(std::string& text, const DbNode& node, int level);
    void headingRow(std::string& text, const DbNode& node, int level);
    void detailRow(std::string& text, const DbNode& node, int level, int limit);
    void cell(std::string& text, const std::string& value, PnlColumns::Pair pair, unsigned flags);
    void cellAt(std::string& text, const std::string& value, int start, int width, unsigned flags);
    std::unique_ptr<CommandStringFigure> makeFigure(int key);
    void placeControls();
    void rebuildJumpLinks();
    void checkBoxClicked(int id);
    void quantityLeft(int editId);
    PnlCtrl* controlOfEdit(int editId) const;

    DbNode node_;
    std::string text_;
    std::vector<std::unique_ptr<PnlCtrlInfo>> records_;
    JumpStore keyboardLinks_;
    bool valid_ = true;
    int lastValidated_ = 0;
    std::string checkedQuantity_;  // the last edit's line before its unchecked typing
    const PnlNode* parts_;
    const PnlNode* third_;
    const PnlNode* labor_;
    bool estimating_ = true;
    PnlDevice screen_;
    PnlDevice built_;
    int width_ = 0;
    SIZE laidOut_{};  // the laid-out text's width and height
    int height_ = 0;
    std::unique_ptr<LayoutContext> context_;
    std::unique_ptr<CommandString> layout_;
    int nextControlId_ = PnlRowIds::kFirstRowId;
    std::vector<NoteMark> marks_;
    // While buildText runs.
    std::unique_ptr<PnlColumns> columns_;
    std::unique_ptr<EstimateSetup> setup_;
};

}  // namespace kez
