#pragma once
// The maintenance service-interval window: the intervals under one node as a listing (rows
// sorted by information type and component under information-type headings, each with its
// warranty code, component and qualifier, a check box, its lubricant note and notes, and the
// legend of the warranty codes). Checking a row copies the estimate line prepared for it into the
// current estimate; unchecking takes it out again by its lookup key (the row's node id). "Select
// All" and "Clear All" sit over the main window's title bar; with "Options"/"NoEWS" = 1 there are
// no check boxes and no buttons. The listing prints whole or with the checked rows only.
//
// A row whose information type is "Replace" brings the part lines of its component, found
// through the estimate's A-to-Z index.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "pages/CommandString.h"
#include "platform/framework/Controls.h"
#include "shell/features/MarkupWnd.h"
#include "resources/kez/PageViewResources.h"

namespace kez {

class AButton;
class AtoZList;
class EstimateNode;
class KezFont;
class LayoutContext;
class PrinterManager;
class ServiceIntervalWnd;
class SiCtrl;

// One row of the listing.
struct SiCtrlInfo {
    DbNode node;
    ServiceIntervalWnd* owner = nullptr;
    int checkBoxId = 0;
    int checked = 0;
    SiCtrl* figure = nullptr;  // owned by the layout
};

// A row's check box as a figure of the listing; no check box while estimating is switched off.
class SiCtrl : public CommandStringFigure {
public:
    static constexpr int kSize = 15;

    // Checked when the current estimate holds a line with the row's node id as lookup key.
    SiCtrl(ServiceIntervalWnd* owner, SiCtrlInfo* info, int checkBoxId, bool estimating);
    ~SiCtrl() override;

    AButton* checkBox() const { return checkBox_.get(); }
    SiCtrlInfo* info() const { return info_; }

private:
    std::unique_ptr<AButton> checkBox_;
    SiCtrlInfo* info_;
};

// What the listing text is made from: the rows in display order, the surface it is laid out
// for, and the window's width on the screen.
struct ServiceIntervalListing {
    std::string title;
    const std::vector<std::unique_ptr<SiCtrlInfo>>* rows = nullptr;
    bool printing = false;
    bool allRows = true;
    // The surface's font set and width: the window's, or the printer's when printing.
    LayoutContext* layout = nullptr;
    // The window's font set, in which notes are cut to 75 zeros.
    KezFont* windowFont = nullptr;
    int viewWidth = 0;
};
// The command-string text of the listing. A row's figure number is its index in the rows.
std::string serviceIntervalText(const ServiceIntervalListing& listing);

// The display order: by the information type's name followed by the component's name, byte
// by byte; equal keys keep their order.
std::vector<DbNode> sortServiceIntervals(const std::vector<DbNode>& nodes);

class ServiceIntervalWnd : public MarkupWnd {
public:
    static constexpr int kFirstCheckBoxId = ID_ROW_CONTROL_FIRST;
    static constexpr int kLastCheckBoxId = ID_ROW_CONTROL_LAST;
    static constexpr UINT kSelectAllCommand = ID_SELECT_ALL_INTERVALS;
    static constexpr UINT kClearAllCommand = ID_CLEAR_ALL_INTERVALS;

    ServiceIntervalWnd(std::vector<DbNode> nodes, std::string title);
    ~ServiceIntervalWnd() override;

    void parentResized(int width, int height) override;
    void reapplyFont() override;

    // Prints the listing, all rows or the checked ones (the print choice first).
    void print(PrinterManager* printer, const std::string& title);
    // The listing text and the laid-out items, for the developer dump.
    std::string dumpText() const;

    // Check-box commands (6000 to 7999), Select All and Clear All.
    void rowCheckBox(int id);
    void selectAll();
    void clearAll();
    // Places Select All and Clear All over the title bar, or hides them with "NoEWS".
    void placeButtons();

    const std::string& text() const { return text_; }
    const std::vector<std::unique_ptr<SiCtrlInfo>>& rows() const { return rows_; }
    const std::vector<std::unique_ptr<EstimateNode>>& groups() const { return groups_; }
    CButton* selectAllButton() const { return selectAll_.get(); }
    CButton* clearAllButton() const { return clearAll_.get(); }
    // The listing text for the printer (all rows or the checked ones).
    std::string printText(PrinterManager& printer, bool allRows);
    // The row records and their prepared estimate lines, in display order.
    void buildRows();

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    std::string screenText(LayoutContext& device, KezFont& fonts);
    // Makes the listing text for the view's width and lays it out, in the fonts given or the
    // window's. Only a layout made in full replaces the one shown (with its fonts, context and
    // text); the window is then fitted to it. A failure is reported and changes nothing.
    bool relayout(std::unique_ptr<GdiFont> fonts = nullptr);
    void fitToText();
    std::unique_ptr<CommandStringFigure> makeFigure(int number);
    // The figure's check box state of the row, when it has a check box.
    void setBox(SiCtrlInfo& row, bool checked);

    // Estimate lines.
    void prepareLines(const DbNode& node, std::int32_t& lastItId);
    std::unique_ptr<EstimateNode> findReplacementLines(const DbNode& node);
    std::vector<std::unique_ptr<EstimateNode>> buildPartLines(const DbNode& node);
    void addRowToEstimate(const DbNode& node);
    // False when the estimate holds the row's line and refuses to give it up (read-only).
    bool removeRowFromEstimate(const DbNode& node);

    std::vector<DbNode> nodes_;
    std::string title_;
    std::vector<std::unique_ptr<SiCtrlInfo>> rows_;
    std::vector<std::unique_ptr<EstimateNode>> groups_;
    EstimateNode* currentGroup_ = nullptr;
    std::unique_ptr<AtoZList> atoz_;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int nextCheckBoxId_ = kFirstCheckBoxId;
    bool estimating_ = true;
    std::unique_ptr<LayoutContext> device_;
    std::unique_ptr<CommandString> layout_;
    std::string text_;
    std::unique_ptr<CButton> selectAll_;
    std::unique_ptr<CButton> clearAll_;
};

}  // namespace kez
