#pragma once
// The specification page (page type 17): the specification tables under one parent, from the
// shown one on, laid out one after the other in one SpecificationWnd. Camera buttons of the
// tables' figures show their picture in the other pane's image page; the image page asks the
// page about the buttons as it asks an article page, and its tool bar opens the conversion
// menu. A new window starts in the data's own units.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "pages/views/ArticlePage.h"
#include "pages/views/ArticleWnd.h"
#include "platform/framework/Controls.h"
#include "resources/kez/PageViewResources.h"
#include "resources/kez/HelpTopics.h"

namespace kez {

// The tables a specification window shows: the shown node, then its following siblings that
// are specifications, up to the parent's last child.
std::vector<DbNode> specificationTables(const DbNode& shown);

// One sub-menu of the conversion menu: a specification type and the units its values can be
// shown in, in order of their abbreviations.
struct SpecConvertGroup {
    std::string typeName;
    std::vector<std::int32_t> units;
    std::vector<std::string> abbreviations;
};
// The sub-menus over the tables: the types (in order of first use) with more than one unit.
// `candidates` takes the number of units offered over all types.
std::vector<SpecConvertGroup> specConvertGroups(const std::vector<DbNode>& tables,
                                                int* candidates = nullptr);
// The unit of a menu command (items counted over all groups from kFirstConvertId); 0 for a
// command that names no item.
std::int32_t specConvertUnit(const std::vector<SpecConvertGroup>& groups, UINT id);

class SpecificationWnd : public ArticleWnd {
public:
    static constexpr UINT kAutoConvertId = ID_AUTO_CONVERT;
    static constexpr UINT kFirstConvertId = ID_CONVERT_UNIT_FIRST;
    static constexpr UINT kLastConvertId = ID_CONVERT_UNIT_LAST;
    // The widest layout a window may have.
    static constexpr int kWidestLayout = 32766;

    SpecificationWnd(const RECT& rect, DbNode node, PageShowImage* images);
    ~SpecificationWnd() override;

    const std::vector<DbNode>& tables() const { return tables_; }
    // The popup menu of the units the values can be converted to; built on first use and kept.
    HMENU buildConvertMenu();
    // Auto-Convert over the title bar; null when the tables offer fewer than two units.
    CButton* convertButton() const { return convertButton_.get(); }
    // Puts the button 10 pixels inside the title bar's right, top and bottom edges.
    void placeConvertButton();
    // Converts every table to the unit of the menu command and lays them out again; false for a
    // command outside the menu's items.
    bool convertUnit(UINT id);

protected:
    // Each table laid out at the context, its markup followed by a line feed.
    std::string layoutText(LayoutContext& context) override;
    // No picture is shown before a camera button is pressed.
    bool pressesFirstFigure() const override { return false; }
    // Each figure has one camera button.
    bool cameraButtons() const override { return true; }
    // The tables take the pane's whole width: no note margin (the tables start two columns in)
    // and no gap at the right.
    int widestText(int) const override { return kWidestLayout; }
    int textMargin() const override { return 0; }
    int rightGap() const override { return 0; }
    // Every new layout puts Auto-Convert over the title bar again.
    void laidOut() override { placeConvertButton(); }
    // Convertible values only mark their text: pure blue, neither areas nor keyboard stops.
    std::unique_ptr<CommandStringMetalink> makeMetalink(int number) override;
    bool followsTextLinks() const override { return false; }
    // The tables' rules: the horizontal ones with the band, the vertical ones over it.
    void preparePainter(BandPainter& painter) override;
    void paintOver(CDC& dc) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCTA* cs) override;

private:
    // The menu under the button.
    void autoConvert();
    // The width of "0" in the default font: the unit of the rules' columns.
    int ruleUnit();

    std::vector<DbNode> tables_;
    std::unique_ptr<CButton> convertButton_;
    HMENU menu_ = nullptr;
};

class SpecificationPage : public ArticlePage {
public:
    static constexpr int kHelpId = IDH_SPECIFICATION_PAGE;

    SpecificationPage(GuiView* view, Feature* feature, FeatureCommands* navigation);

    // The first pane fills the window; a new window over the node's tables.
    void setNode(const DbNode& node) override;
    int helpId() const override { return kHelpId; }
    // Nothing before a camera button has been pressed.
    void previousImage() override;
    void nextImage() override;
    // The conversion menu under Auto-Convert (the image page's tool bar asks for it).
    void showMenu() override;
    // Auto-Convert and the units of its menu go to the window, the rest as on an article page.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    SpecificationWnd* specificationWindow() const;
};

// Makes the factory build specification pages.
void registerSpecificationPage();

}  // namespace kez
