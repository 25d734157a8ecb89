#pragma once
// The aftermarket-parts page (type 20) and its one control: the catalog element's items written
// as a command-string list (choices as links with arrows, part lines under column headings),
// laid out and painted; a click on a choice moves the catalog on, and each orderable part line
// carries an Add box with a quantity entry and spin that put the part on the estimate.

#include <memory>
#include <string>
#include <vector>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "estimates/aftermarket/AftermarketListText.h"
#include "pages/CommandString.h"
#include "pages/CommandStringElements.h"
#include "platform/com/ComPtr.h"
#include "platform/framework/Controls.h"
#include "shell/features/MarkupWnd.h"
#include "shell/features/Page.h"
#include "shell/owncontrols/JumpStore.h"
#include "shell/features/Feature.h"
#include "resources/kez/HelpTopics.h"

namespace kez {

class AButton;
class AEdit;
class ASpinControl;
class AftermarketPartsFeature;
class AftermarketPartsPageControl;
class LayoutContext;

// The record behind a figure of the list: 0 list entry (state 1 visited), 1 stock mark, 2 part
// line with its Add box and quantity.
struct AftermarketPartsRowData {
    int kind = 0;
    int state = 0;
    CatalogPartLine part;
    int addStart = 0, addWidth = 0, qtyStart = 0, qtyWidth = 0;
};

class AftermarketPartsImageControl : public CommandStringFigure {
public:
    static constexpr int kSide = 15;

    AftermarketPartsImageControl(AftermarketPartsPageControl& parent,
                                 const AftermarketPartsRowData& row, int controlId);
    ~AftermarketPartsImageControl() override;

    void placeControls(int x, int y);
    // Draws the arrow (or stock mark) ending left of x; true for a visited entry.
    bool drawArrow(HDC dc, int x, int y);
    // Puts the row's part on the estimate; false when a failure sent the application Home (the
    // page and this figure may be gone).
    bool addToEstimate();
    void removeFromEstimate();
    // Shows or hides the quantity entry and spin with the quantity.
    void showQuantity(bool on, const std::string& text);

    const AftermarketPartsRowData& row() const { return row_; }
    AButton* addBox() const { return addBox_.get(); }
    AEdit* quantityEdit() const { return quantityEdit_.get(); }
    ASpinControl* quantitySpin() const { return quantitySpin_.get(); }
    bool inEstimate() const { return inEstimate_; }

private:
    AftermarketPartsPageControl& parent_;
    AftermarketPartsRowData row_;
    std::unique_ptr<AButton> addBox_;
    std::unique_ptr<AEdit> quantityEdit_;
    std::unique_ptr<ASpinControl> quantitySpin_;
    int fontHeight_ = 16;
    int editWidth_ = 60;
    bool inEstimate_ = false;
};

class AftermarketPartsPageControl : public MarkupWnd {
public:
    static constexpr UINT kBackCommand = kUpCommand;

    AftermarketPartsPageControl(AftermarketPartsFeature& feature, ICatalogElement* element);
    ~AftermarketPartsPageControl() override;

    void reapplyFont() override;
    void parentResized(int width, int height) override;
    bool hasLinks() override { return true; }

    // Builds the screen list; false when the element's items cannot be read.
    bool buildText();
    void relayout();
    // The printed part list (no controls).
    bool buildPrintText(LayoutContext& printer, std::string& text);
    void print(PrinterManager& printer, const std::string& title);
    // Chooses the list entry at `position` (from 1), as a click on it does.
    void choose(int position);

    bool canLeave();
    // Re-reads the quantity entry `editId`: `validate` refuses what is no quantity (message
    // 33010), `removeAtZero` takes a part whose quantity reads as 0 off the estimate.
    void applyQuantity(int editId, bool validate, bool removeAtZero);
    void addClicked(int id);
    void spinMoved(int spinId);
    // Makes the supplier chosen in the title bar's box current and shows the element again.
    void supplierChanged();
    CComboBox* supplierBox() const { return supplierBox_.get(); }

    AftermarketPartsFeature& feature() const { return feature_; }
    const std::string& text() const { return text_; }
    bool listsPartLines() const { return listsPartLines_; }
    CommandString* layout() const { return layout_.get(); }
    const JumpStore& links() const { return links_; }
    // The row figures of the layout, in list order.
    std::vector<AftermarketPartsImageControl*> rows() const;

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    bool loadItems(std::vector<platform::com::ComPtr<IQSData>>& collected);
    std::unique_ptr<CommandStringFigure> makeRowFigure(int number);
    int fitWidth();
    void quantityLeft(int editId);
    void createSupplierBox();
    void placeSupplierBox();

    AftermarketPartsFeature& feature_;
    platform::com::ComPtr<ICatalogElement> element_;
    platform::com::ComPtr<IDataCollection> items_;
    std::vector<AftermarketPartsRowData> rowData_;
    std::unique_ptr<LayoutContext> device_;
    std::unique_ptr<CommandString> layout_;
    std::string text_;
    JumpStore links_;
    int width_ = 0;
    int lineHeight_ = 16;
    int nextControlId_ = 6000;
    bool listsPartLines_ = false;
    bool quantityValid_ = true;
    int lastQuantityEdit_ = 0;
    std::string checkedQuantity_ = "0";  // the last entry's line before its unchecked typing
    std::unique_ptr<CStatic> supplierLabel_;
    std::unique_ptr<CComboBox> supplierBox_;
};

class AftermarketPartsPage : public Page {
public:
    static constexpr int kHelpId = IDH_AFTERMARKET_PAGE;

    AftermarketPartsPage(GuiView* view, AftermarketPartsFeature* feature);
    ~AftermarketPartsPage() override;

    void showElement(ICatalogElement* element);
    void reset() override;
    void print(PrinterManager* printer, const std::string& title) override;
    int helpId() const override { return kHelpId; }
    bool canLeave() override;
    bool canPrint() const;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    AftermarketPartsPageControl* control() const { return control_; }

private:
    AftermarketPartsFeature* owner_;
    AftermarketPartsPageControl* control_ = nullptr;
};

}  // namespace kez
