#pragma once
// The component pages of the data-base features (descriptions and repair, estimate,
// maintenance): a column of information-type buttons in the page's pane, with headings and, in
// descriptions and repair, up to five link rows under each button to the articles and folders
// of its information type; the sub-components in the second pane (ComponentControl). A button,
// link row or sub-component chosen becomes the feature's current node.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/NavigationNodes.h"
#include "shell/features/Page.h"
#include "resources/kez/PageViewResources.h"

namespace kez {

class ComponentControl;
class GdiFont;
class ITButton;
class TocText;

// An exploded diagram found on the way down to a component: the image node and the path level of
// the component it was found at.
struct PartImage {
    DbNode node;
    std::int16_t level = 0;
};

class CompPage : public DbPage {
public:
    static constexpr int kFirstButtonCommand = ID_INFO_TYPE_BUTTON_FIRST;
    static constexpr int kLastButtonCommand = ID_INFO_TYPE_BUTTON_LAST;
    static constexpr int kLinkRows = 5;
    // The estimate page's exploded-diagram button, and the menu commands of its diagrams.
    static constexpr int kDiagramCommand = ID_FIGURE_BUTTON_FIRST;
    static constexpr int kLastDiagramCommand = ID_FIGURE_BUTTON_LAST;

    CompPage(GuiView* view, Feature* feature, FeatureCommands* navigation,
             int pageType = kCompPageType);
    ~CompPage() override;

    void setNode(const DbNode& node) override;
    // Empties both panes, unless the feature still shows the page's node.
    void reset() override;
    void otherViewGoing(GuiView* view) override;
    int helpId() const override { return 2002; }
    bool handleKeyFrom(UINT virtualKey, GuiView* from) override;
    ControlFocusList* focusListOfView(GuiView* view) override;

    // The table row of an information type, or -1; parts types count as parts (12).
    int classIndex(std::int32_t itId);
    // Shows the node of the id from the page's node list (the sub-component list's links).
    void showNodeById(std::int32_t id);

    const std::vector<ComponentClassRow>& table() const { return table_; }
    ITButton* button(int row) const;
    // The texts of the page's rows and headings in placing order, and the rows themselves.
    std::vector<std::string> rowTexts() const;
    const std::vector<TocText*>& rows() const { return rows_; }
    ComponentControl* componentList() const { return componentList_; }
    GuiView* secondView() const { return second_; }
    int classRows() const { return classRows_; }
    const std::vector<PartImage>& partImages() const { return partImages_; }

protected:
    // The table, the parts row and the second pane (once, at the first node).
    virtual void setup();
    virtual void setPartsCaption();
    // Collects the exploded diagrams of the diagram node (none: the node has none); true when
    // the page shows a diagram button.
    virtual bool addExplodedDiagrams(const DbNode& diagrams);
    // The button of a table row, made once, with its node's id.
    ITButton* makeButton(int row, const std::string& caption, int controlId, std::int32_t nodeId);
    void buildRows();
    void setPaneSplit(int subComponents, int classRows);
    void createComponentList(const std::string& caption);
    void removeRows();
    // Empties both panes and forgets the node.
    void clear();
    BOOL onShowFeaturePage(UINT id);
    BOOL onFrameResized(UINT id);
    BOOL onLayoutChanged(UINT id);
    BOOL onButton(UINT id);
    BOOL onLinkRow(UINT id);
    BOOL onDiagram(UINT id);
    DECLARE_MESSAGE_MAP()

    std::vector<ComponentClassRow> table_;
    int partsRow_ = 10;
    int paneColumn_ = 1;
    std::vector<PartImage> partImages_;

private:
    TocText* addHeading(const std::string& text, const RECT& place);
    TocText* addLinkRow(const DbNode& child, int x, int y, int right);
    int textWidth(const std::string& text);

    GuiView* second_ = nullptr;
    std::vector<TocText*> rows_;                  // headings and link rows, in the page's view
    std::vector<std::unique_ptr<ITButton>> buttons_;  // by table row; placed ones are the view's
    std::vector<ITButton*> placed_;
    std::vector<int> placedRows_;  // the table row of each placed button
    std::map<int, std::int32_t> buttonNodes_;  // button control id -> information-type node id
    int partsFlags_ = 0;
    int classRows_ = 0;
    int firstPaneWidth_ = -1;
    ComponentControl* componentList_ = nullptr;
    std::unique_ptr<ControlFocusList> secondList_;
    std::unique_ptr<GdiFont> fonts_;
};

class EstCompPage : public CompPage {
public:
    EstCompPage(GuiView* view, Feature* feature, FeatureCommands* navigation)
        : CompPage(view, feature, navigation, kEstCompPageType)
    {
    }
    int helpId() const override { return 2003; }

protected:
    void setup() override;
    bool addExplodedDiagrams(const DbNode& diagrams) override;
};

class MaintCompPage : public CompPage {
public:
    MaintCompPage(GuiView* view, Feature* feature, FeatureCommands* navigation)
        : CompPage(view, feature, navigation, kMaintCompPageType)
    {
    }
    int helpId() const override { return 2016; }

protected:
    void setup() override;
};

// Registers page types 2, 3 and 4 with the page factory.
void registerComponentPages();

}  // namespace kez
