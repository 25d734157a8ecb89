#pragma once
// The page of type 10: a data-base image in a pane, either an image node or a figure of the
// article or specification page in the other pane. It owns the image and one image window for
// the piece looked at.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/framework/ControlBars.h"
#include "shell/features/Page.h"

namespace kez {

class DbImage;
class ImageNode;
class ImageWnd;

class ImagePage : public DbPage {
public:
    // Enables the annotate command (236) while the page lives.
    ImagePage(GuiView* view, Feature* feature, FeatureCommands* navigation);
    ~ImagePage() override;

    void setImageOffset(std::int32_t offset) override { imageOffset_ = offset; }
    void setPiece(std::int32_t piece) override { piece_ = piece; }
    // Shows the node's image (or the figure at the image offset from it).
    void setNode(const DbNode& node) override { show(node); }
    void show(const DbNode& node);
    void clear();
    void reset() override { clear(); }
    void refresh() override;
    // Leaves its image window behind no longer: the window goes with the view's controls.
    void moveTo(GuiView* view) override;

    std::shared_ptr<ImageNode> imageNode() const;
    ImageWnd* window() const { return window_; }
    bool isFitToWindow() const override;
    int helpId() const override { return 2009; }
    bool handleKey(UINT virtualKey) override;
    void printWholeImage(PrinterManager* printer, const std::string& title, int mode) override;
    void printVisibleArea(PrinterManager* printer, const std::string& title, int mode) override;
    // The visible rectangle of the image turned back into the stored piece's orientation.
    RECT printedArea() const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

private:
    void showDump();

    // Deletes the image window from the view the page fills (a view that dropped the page
    // deleted it already).
    void dropWindow();
    // Gives the view back the room the image window's tool bar took.
    void removeToolBar();

    ImageWnd* window_ = nullptr;  // owned by the view
    std::unique_ptr<CToolBar> toolBar_;
    std::unique_ptr<CWnd> toolBarCaption_;
    std::unique_ptr<DbImage> image_;
    std::int32_t imageOffset_ = 0;
    std::int32_t piece_ = 0;
};

// A visible rectangle of an image shown turned by the rotation (W x H as shown), in the stored
// piece's orientation for printing.
RECT turnedBackArea(const RECT& visible, int rotation, int W, int H);

// The developer's dump of an image (command 210): its name, caption, pieces and hot spots, and
// a block per piece, the shown one marked "*"; after the data-base path given.
std::string imageDumpText(DbImage& image, int shownPiece, const std::string& path);

// Registers the page for type 10.
void registerImagePage();

}  // namespace kez
