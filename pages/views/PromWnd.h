#pragma once
// The PROM list window: one row per engine-computer calibration part (select button, scan id,
// code, bcc, part number, the superseding part, the bulletins that name it and its note cut to
// the note column). Selecting a part narrows the list to its superseding chain, from the oldest
// part down to the newest, which is marked "Latest". The text, with a title and heading that
// the screen hides, is also what prints.

#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "pages/CommandString.h"
#include "shell/features/MarkupWnd.h"
#include "shell/owncontrols/JumpStore.h"
#include "resources/kez/PageViewResources.h"

namespace kez {

class AButton;
class LayoutContext;
class PrinterManager;

// The columns of the list and of the page's heading bar, in indent units.
struct PromColumns {
    struct Column {
        int width;
        int x;
    };
    Column select{5, 3};
    Column scan{5, 10};
    Column code{5, 17};
    Column bcc{5, 24};
    Column part{10, 31};
    Column superseding{17, 43};
    Column supersedingId{5, 43};
    Column supersedingPart{10, 50};
    Column note{50, 10};
    Column bulletins{18, 62};
};

// The node of one select button.
struct PromCtrlInfo {
    DbNode node;
};

// A row's select button as a figure of the text.
class PromCtrl : public CommandStringFigure {
public:
    static constexpr int kSize = 15;
    PromCtrl(PromCtrlInfo* info, int controlId, CWnd* parent);
    ~PromCtrl() override;

    const DbNode& node() const { return info_->node; }
    AButton* button() const { return button_.get(); }
    // Moves the button to the position and shows it, pressed when its part is selected.
    void place(int x, int y, const std::string& selectedPart);

private:
    PromCtrlInfo* info_;
    std::unique_ptr<AButton> button_;
};

class PromWnd : public MarkupWnd {
public:
    static constexpr int kFirstButtonId = ID_ROW_CONTROL_FIRST;
    static constexpr int kLastButtonId = ID_ROW_CONTROL_LAST;

    explicit PromWnd(std::vector<DbNode> nodes);
    ~PromWnd() override;

    bool hasLinks() override { return true; }
    JumpStore* jumpStore() override { return &keyboardLinks_; }
    void reapplyFont() override { changeFont(); }
    void changeFont();

    // Prints the text with its title and heading (the print choice first).
    void print(PrinterManager* printer, const std::string& title);
    // Shows all parts again; whether a part was selected.
    bool clearSelection();
    // Shows the chain of the part of the button.
    void selectPart(int buttonId);
    std::string dumpText();

    const std::string& text() const { return text_; }
    const std::string& selectedPart() const { return selectedPart_; }
    // The parts shown, in row order.
    std::vector<DbNode> shownNodes() const;
    // The select buttons of the current text, in row order.
    std::vector<AButton*> buttons() const;

    // The note's next line at most `width` wide: cut after a blank, else a word broken with "-";
    // `rest` keeps what follows.
    static std::string fitNoteLine(std::string& rest, int width, KezFont& font);

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void buildText();
    void assignOrder();
    void markSuperseding(const DbNode& part, int rank);
    void markSuperseded(const DbNode& part, int rank);
    void appendRow(const DbNode& node);
    void appendColumn(const std::string& text, const PromColumns::Column& column, bool centred);
    void appendLines(int n);
    void appendHeading();
    void appendTsbReference(const DbNode& node, int index);
    void layoutText();
    void sizeToText();
    void placeButtons();
    std::unique_ptr<CommandStringFigure> makePromFigure(int value);

    std::vector<DbNode> nodes_;
    std::vector<int> order_;
    std::vector<std::unique_ptr<PromCtrlInfo>> infoRecords_;
    int nextButtonId_ = kFirstButtonId;
    std::unique_ptr<LayoutContext> device_;
    std::unique_ptr<CommandString> layout_;
    PromColumns columns_;
    std::string text_;
    POINT savedScroll_{};
    std::string selectedPart_;
    DbNode selectedNode_;
    JumpStore keyboardLinks_;
};

}  // namespace kez
