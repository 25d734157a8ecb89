#pragma once
// The bulletin list page (page type 6): the bulletins below a node, with a related list from an
// information type nearby, in one of three orders that the sort bar under the title bar chooses
// (number, date with the newest first, title) and the settings remember; a row opens its
// bulletin. Printed as a titled list with the estimate header.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/DbNode.h"
#include "data/NavigationNodes.h"
#include "pages/views/PageShowNode.h"
#include "shell/features/Page.h"
#include "resources/kez/BulletinResources.h"
#include "resources/kez/HelpTopics.h"

namespace kez {

class GdiFont;
class GuiBar;
class TSBProgress;
class TsbWnd;

// One bulletin as the list shows it.
struct TsbItem {
    explicit TsbItem(const DbNode& bulletin);
    // Built from the fields alone (for callers that have no node).
    TsbItem(std::string number, std::string name, std::string date);

    DbNode node;
    std::string number;
    std::string name;
    std::string date;  // YYMMDD
    std::int32_t id = 0;
    std::int32_t hasContents = 0;
    std::int32_t customerInterest = 0;

    std::string year() const;
    // "Jan" to "Dec" by the date's third and fourth characters; "???" for anything else.
    std::string monthName() const;
    // The date as a number; years 00 to 49 follow 50 to 99.
    long dateKey() const;
};

class TsbPage : public DbPage, public PageShowNode {
public:
    enum SortOrder { kGathered = 0, kByNumber = 1, kByDate = 2, kByTitle = 3 };
    static constexpr UINT kSortByNumberCommand = ID_TSB_SORT_BY_NUMBER;
    static constexpr UINT kSortByTitleCommand = ID_TSB_SORT_BY_TITLE;
    static constexpr int kHelpId = IDH_TSB_PAGE;

    TsbPage(GuiView* view, Feature* feature, FeatureCommands* navigation);
    ~TsbPage() override;

    void setNode(const DbNode& node) override;
    void reset() override;
    void print(PrinterManager* printer, const std::string& title) override;
    int helpId() const override { return kHelpId; }
    void showNodeById(std::int32_t id) override;

    void setSortOrder(int order);
    int sortOrder() const { return sortOrder_; }
    // The list of the order: the page's own bulletins, or with `related` the related ones.
    const std::vector<TsbItem*>& list(int order, bool related) const;
    const DbNode& relatedNode() const { return relatedNode_; }
    const std::string& heading() const { return heading_; }
    const std::string& relatedHeading() const { return relatedHeading_; }
    TsbWnd* window() const { return window_; }
    GuiBar* sortBar() const { return sortBar_.get(); }
    // The progress of the last show, while it ran (tests read the largest count seen).
    int lastProgressTotal() const { return lastProgressTotal_; }
    bool lastProgressShown() const { return lastProgressShown_; }
    // The printout's heading and body as last composed.
    const std::string& printedHeading() const { return printedHeading_; }
    const std::string& printedBody() const { return printedBody_; }

    // Puts the item into a sorted list of the order, walking from the tail.
    static void insertSorted(std::vector<TsbItem*>& list, TsbItem* item, int order);

protected:
    BOOL OnSortCommand(UINT id);
    // A data base was opened: the page forgets its nodes; the command goes on to the others.
    BOOL OnNewDatabaseCommand(UINT id);
    void layoutSortButtons();
    void onFontChanged();
    void onViewHidden();
    DECLARE_MESSAGE_MAP()

private:
    void computeColumns();
    void showTitleWindow();
    void updateSortButtons(int order);
    void findRelatedNode();
    void clearLists();
    void read(const DbNode& node, std::vector<TsbItem*>& list);
    void sort();
    void makeHeadings();
    void nodeText(std::string& text, bool related);
    void showTsbs();
    std::string indentCommand(int pixels) const;
    void startProgress(int count, bool twice);
    void endProgress();
    DbNode stateComponent() const;

    std::unique_ptr<TSBProgress> progress_;
    std::unique_ptr<GuiBar> sortBar_;
    TsbWnd* window_ = nullptr;  // owned by the view
    std::array<TsbList, 4> lists_;
    int sortOrder_ = kByDate;
    DbNode relatedNode_;
    std::string heading_;
    std::string relatedHeading_;
    int monthX_ = 0;
    int yearX_ = 0;
    int titleX_ = 0;
    int unit_ = 1;
    int lineHeight_ = 0;
    std::unique_ptr<GdiFont> fonts_;
    int lastProgressTotal_ = 0;
    bool lastProgressShown_ = false;
    std::string printedHeading_;
    std::string printedBody_;
};

// Makes the factory build bulletin list pages.
void registerTsbPage();

}  // namespace kez
