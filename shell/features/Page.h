#pragma once
// A page: what a feature shows in one pane. A page lives in a GuiView, which owns it; it sees
// the commands of its view, and offers each one to its feature before its own handlers.
// DbPage is the base of the pages that show a node of a data base.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "platform/framework/CmdTarget.h"
#include "resources/kez/ShellToolResources.h"
#include "shell/features/ControlFocusList.h"
#include "resources/kez/HelpTopics.h"

namespace kez {

class Feature;
class FeatureCommands;
class GuiView;
class PrinterManager;

// The developer's dump of the shown node's path.
inline constexpr UINT kDebugDumpCommand = ID_DEBUG_DUMP;
// The debug dialog that shows it (registered by the debug dialogs; empty: nothing is shown).
std::function<void(const DbNode&)>& debugDumpDialog();

enum PageType {
    kHomePageType = 1,
    kCompPageType = 2,
    kEstCompPageType = 3,
    kMaintCompPageType = 4,
    kTocPageType = 5,
    kTsbPageType = 6,
    kPnlPageType = 7,
    kTablePageType = 8,
    kArticlePageType = 9,
    kImagePageType = 10,
    kWorksheetPageType = 11,
    kPromPageType = 15,
    kServiceIntervalPageType = 16,
    kSpecificationPageType = 17,
    kAllyPageType = 18,
    kHtmlArticlePageType = 19,
    kAftermarketPageType = 20,
    kOnlinePageType = 21,
    kLocalHtmlPageType = 22,
};

class Page : public CCmdTarget {
public:
    // Attaches itself to the view, which then owns it.
    Page(GuiView* view, Feature* feature, int pageType);
    // Deletes the view's controls and lets go of the view.
    ~Page() override;

    // Builds the page's controls.
    virtual void fill() {}
    // Empties the page so that it can show something else or be left.
    virtual void reset() {}
    // The view is going: the page no longer touches it.
    virtual void detachView() { view_ = nullptr; }
    // Another view the page fills (without owning the page) is going or takes another page.
    virtual void otherViewGoing(GuiView* /*view*/) {}
    virtual int type() const { return type_; }
    virtual Feature* feature() const { return feature_; }
    virtual std::string caption() const { return caption_; }
    virtual void setCaption(const char* text) { caption_ = text ? text : ""; }
    virtual void print(PrinterManager* /*printer*/, const std::string& /*title*/) {}
    virtual int helpId() const { return IDH_DEFAULT_PAGE; }
    virtual bool canLeave() { return true; }
    // Hands a key of the pane to the focus list; whether it was taken.
    virtual bool handleKey(UINT virtualKey) { return focusList_->handleKey(virtualKey); }
    // A key of one of the views the page shows in (a page may fill a second pane too); the
    // page's own view's keys go to handleKey.
    virtual bool handleKeyFrom(UINT virtualKey, GuiView* /*from*/) { return handleKey(virtualKey); }
    ControlFocusList* focusList() const { return focusList_.get(); }
    // The focus list of one of the page's views: the page's list unless the page keeps one per
    // view.
    virtual ControlFocusList* focusListOfView(GuiView* /*view*/) { return focusList(); }

    GuiView* view() const { return view_; }
    void forgetView() { detachView(); }
    // Moves into another view, which then owns the page.
    virtual void moveTo(GuiView* view);
    // Builds what the page shows again in its view (after it moved to another pane).
    virtual void refresh() {}

    // The feature first, then the page's own handlers.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // Tab while a note is being placed in the page's window: the next pane, as Tab goes there
    // otherwise, with the pointer where placing starts in it, so that the keys place the note
    // in whichever pane shows where it belongs (a figure beside its article). False for any
    // other key.
    bool tabWhilePlacingNote(UINT virtualKey);
    BOOL OnFeatureLeaving(UINT id);
    void OnViewResized() {}
    DECLARE_MESSAGE_MAP()

private:
    std::string caption_;
    GuiView* view_;
    Feature* feature_;
    int type_;
    std::unique_ptr<ControlFocusList> focusList_ = std::make_unique<ControlFocusList>();
};

class DbPage : public Page {
public:
    DbPage(GuiView* view, Feature* feature, FeatureCommands* navigation, int pageType);
    ~DbPage() override;

    virtual void setNode(const DbNode& node) { node_ = node; }
    virtual void clearNode() { node_.reset(); }
    virtual void clearNodes() { nodes_.clear(); }
    // The first node of the node list with the id, or an empty node.
    virtual DbNode findNode(std::int32_t id) const;

    const DbNode& node() const { return node_; }
    std::vector<DbNode>& nodes() { return nodes_; }
    FeatureCommands* navigation() const { return navigation_; }

    // Prints the shown node: below a bulletin of several articles the bulletin choice, for a
    // table of contents, information type or bulletin the whole of it, otherwise what the user
    // picks in the print-choice dialog. A failure is shown in a message box (DbPagePrint.cpp).
    void print(PrinterManager* printer, const std::string& title) override;
    // The choice between the shown node and the feature's whole bulletin, when that bulletin
    // holds more than one node; whether it took care of the printing (also when cancelled).
    virtual bool printBulletinTree(PrinterManager* printer, const std::string& title);

    // What the print choices ask of the pages by kind. The answers here are those of a page of
    // none of these kinds: nothing fitted, no figures, nothing printed.
    // Image page: whether the whole image is fitted to the window; its visible part or the
    // whole image printed with a print mode of the image printing.
    virtual bool isFitToWindow() const { return false; }
    virtual void printVisibleArea(PrinterManager* /*printer*/, const std::string& /*title*/,
                                  int /*mode*/) {}
    virtual void printWholeImage(PrinterManager* /*printer*/, const std::string& /*title*/,
                                 int /*mode*/) {}
    // HTML article page: the article printed by its browser, mode 0 or 1.
    virtual void printHtml(PrinterManager* /*printer*/, const std::string& /*title*/,
                           int /*mode*/) {}
    // Article, HTML article and specification pages: the figures the page shows, and the node
    // printed with those figures as they are shown.
    virtual int figureCount() const { return 0; }
    virtual void printWithFigures(PrinterManager* /*printer*/, const std::string& /*title*/) {}
    // Table page: the table it shows printed at once, when the print choices of the other
    // pane's page ask for it.
    virtual void printTable(PrinterManager* /*printer*/, const std::string& /*title*/) {}

    // Image page: the data-base offset of the image from the page's node (0: the node is the
    // image) and the piece it opens at, set before it shows a node.
    virtual void setImageOffset(std::int32_t /*offset*/) {}
    virtual void setPiece(std::int32_t /*piece*/) {}
    // Table page: the data-base offset of a table an article refers to (0: the node's own
    // table), set before it shows a node.
    virtual void setTableOffset(std::int32_t /*offset*/) {}
    // Specification page: drops down its menu from its menu button (the image window's tool
    // bar asks for it).
    virtual void showMenu() {}

protected:
    BOOL OnDebugDump(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<DbNode> nodes_;
    DbNode node_;
    FeatureCommands* navigation_;
};

// What the article, HTML article and specification pages do for the image page of the other
// pane (ImagePage): show a figure there ...
class PageShowImage {
public:
    virtual ~PageShowImage() = default;
    // The figure whose note key is given ("name_" and the image's name; empty: the page's first
    // figure) at the piece counted from that figure's first button.
    virtual void selectImage(const std::string& key, int piece) = 0;
    // The image at the data-base offset (a figure's number) at the piece; a piece below 0 is a
    // table button and shows the table page instead.
    virtual void showImagePage(std::int32_t imageOffset, int piece) = 0;
};

// ... and step through their figure buttons (ids from 430) and print the figures.
class ImageOwner {
public:
    virtual ~ImageOwner() = default;
    // The number of figure buttons made.
    virtual int imageCount() = 0;
    virtual void previousImage() = 0;
    virtual void nextImage() = 0;
    // The pressed button's id, 0 before any was pressed.
    virtual int currentImageId() = 0;
    virtual void printImages(PrinterManager* printer, const std::string& title) = 0;
};

}  // namespace kez
