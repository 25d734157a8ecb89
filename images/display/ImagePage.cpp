/*
 * Fills a pane with one piece of a data-base image. show() turns the piece into bytes, hands them
 * to a new image window that the view then owns, and lends that window a tool bar which the page
 * keeps for later windows. The image offset and the piece number are shared state and must be set
 * before show(), which reads them. Commands reach the window first and the page after it. Printing
 * works on the stored piece, so the visible rectangle is turned back before it is handed to the
 * printer.
 */
#include "images/display/ImagePage.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/BlockType.h"
#include "data/ImageNode.h"
#include "data/Vocabulary.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/DbImage.h"
#include "images/display/ImageWnd.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/MainMenuCommands.h"

namespace kez {

namespace {

constexpr UINT kAnnotateImageCommand = ID_PLACE_ANNOTATION;
constexpr UINT kPaneLayoutCommands[] = {ID_TILE_PANES, ID_MAXIMIZE_FIRST_PANE, ID_MAXIMIZE_SECOND_PANE};

}  // namespace

ImagePage::ImagePage(GuiView* view, Feature* feature, FeatureCommands* navigation)
    : DbPage(view, feature, navigation, kImagePageType)
{
    if (MainWindowBars* bars = mainWindowBars())
        bars->enableCommand(kAnnotateImageCommand, TRUE);
}

ImagePage::~ImagePage()
{
    // The window goes before its tool bar: giving the room of the bar back resizes the view.
    dropWindow();
    removeToolBar();
    image_.reset();
    if (MainWindowBars* bars = mainWindowBars())
        bars->enableCommand(kAnnotateImageCommand, FALSE);
}

std::shared_ptr<ImageNode> ImagePage::imageNode() const
{
    // Null until show() has built an image, and again after clear().
    return image_ ? image_->node() : nullptr;
}

void ImagePage::show(const DbNode& node)
{
    GuiView* v = view();
    if (!v)
        return;
    // Every way out of show() has to end this update: the normal path does so before the tool bar
    // work, and the catch block asks isUpdating() because an exception may come from either side
    // of that point.
    v->beginUpdate();
    DbPage::setNode(node);
    try {
        // An offset of 0 means the node's own image; another value picks a figure counted from the
        // node.
        image_ = imageOffset_ ? std::make_unique<DbImage>(node, imageOffset_)
                              : std::make_unique<DbImage>(node);
        DbImagePiece& piece = image_->piece(piece_);
        const ImagePiece& stored = piece.descriptor();
        // Each piece is shown by its own kind: standard files and four-plane pieces as stored,
        // the others as decoded rows of the decoded size.
        const int kind = stored.compression;
        std::vector<std::uint8_t> bytes;
        int width = piece.width(), height = piece.height();
        if (kind >= 20 && kind <= 22) {
            bytes = ImageNode::pieceImageBytes(stored);
        } else {
            // The window takes rows of whole bytes of the width; the decoder's rows may hold
            // fewer (a stored width that is not a multiple of 8): the rest stays white.
            piece.decode(0);
            // Rounds up to whole bytes: a width of 13 gives (13 + 7) / 8 = 2 bytes a row.
            const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
            // The smaller of the two row lengths keeps the copy inside both the decoder's row and
            // the row built here.
            const size_t kept = std::min(rowBytes, static_cast<size_t>(piece.decompression().bytesPerRow()));
            bytes.assign(rowBytes * static_cast<size_t>(height), 0);
            // A row the decoder has no pointer for keeps its zero bytes, so the rows below it
            // still land at the right height.
            for (int r = 0; r < height && kept > 0; ++r)
                if (const std::uint8_t* row = piece.rowPointer(r))
                    std::copy_n(row, kept, bytes.begin() + static_cast<long>(rowBytes * r));
        }
        MainWindowBars* bars = mainWindowBars();
        PaneViews* panes = paneViews();
        if (bars && node.type() != SpecificationsBlock)
            bars->setTitleLine(1, image_->caption().c_str());
        Feature* owner = feature();
        // The estimate feature blanks the title line just set and leaves the panes alone.
        // Elsewhere an image node (offset 0) takes the whole second pane and locks the splitter,
        // while a figure leaves the layout as it is, since its article stands in the other pane.
        if (bars && owner && owner->type() == kEstimateFeature) {
            bars->setTitleLine(1, "");
        } else if (bars && panes && imageOffset_ == 0) {
            panes->OnMaximizeSecondPane();
            panes->setSplitterMovable(false);
            for (UINT id : kPaneLayoutCommands)
                bars->enableCommand(id, FALSE);
        }
        // The orientation counts quarter turns, so 3 becomes 270 degrees. The fitted mode is only
        // the start: ImageWnd::create() replaces it when the user has a preferred size.
        window_ = new ImageWnd(RECT{0, 0, width, height}, image_->node(), node, navigation(),
                               bytes.data(), bytes.size(), kind, piece_, stored.orientation * 90,
                               ImageWnd::kFitToWindow);
        v->addControl(window_);
        // Only after the window is built, because its arguments still read the orientation from
        // the piece's descriptor.
        image_->releasePiece(&piece);
        v->setContentRect(RECT{0, 0, 1, 1});
        v->endUpdate();
        // Made once and used again by later windows; the real bar is created by the first
        // setToolBar() call.
        if (!toolBar_) {
            toolBar_ = std::make_unique<CToolBar>();
            toolBarCaption_ = std::make_unique<CWnd>();
        }
        // The order matters: setToolBar() may shrink the view to make room for the bar, layout()
        // then fits the image to what is left, and the scroll sizes follow from the window's new
        // size.
        window_->setToolBar(toolBar_.get(), toolBarCaption_.get());
        window_->layout();
        window_->setScrollSizes();
        focusList()->add(window_);
        focusList()->setView(v);
    } catch (...) {
        if (v->isUpdating())
            v->endUpdate();
        throw;
    }
}

void ImagePage::clear()
{
    if (GuiView* v = view()) {
        v->beginUpdate();
        v->deleteAllControls();
        v->endUpdate();
    }
    // The view deleted the window with its other controls, so the pointer is only forgotten here.
    window_ = nullptr;
    image_.reset();
    imageOffset_ = 0;
    piece_ = 0;
    if (MainWindowBars* bars = mainWindowBars())
        bars->setTitleLine(1, "");
    focusList()->reset(true);
}

void ImagePage::refresh()
{
    // Copies, not references: clear() sets the offset and the piece back to 0, and both must be
    // restored before show() reads them.
    const DbNode shown = node();
    const std::int32_t offset = imageOffset_, piece = piece_;
    clear();
    imageOffset_ = offset;
    piece_ = piece;
    if (!shown.empty())
        show(shown);
    if (MainWindowBars* bars = mainWindowBars(); bars && image_)
        bars->setTitleLine(1, image_->caption().c_str());
}

void ImagePage::moveTo(GuiView* view)
{
    // The window stays behind in the view left; refresh() makes one in the new view.
    dropWindow();
    // Only now may the page change views: dropWindow() has to find the old view, which owns the
    // window.
    DbPage::moveTo(view);
}

void ImagePage::dropWindow()
{
    if (window_ && view() && view()->page() == this) {
        // The focus list lets go of the window before the view deletes it, so it keeps no pointer
        // to a dead control.
        focusList()->reset(true);
        view()->deleteControl(window_);
    }
    window_ = nullptr;
}

void ImagePage::removeToolBar()
{
    if (!toolBar_)
        return;
    // The caption is a child window of the bar, so it goes while its parent still exists.
    toolBarCaption_.reset();
    if (toolBar_->m_hWnd)
        toolBar_->DestroyWindow();
    toolBar_.reset();
    // The splitter lays its panes out again at their full height.
    if (GuiView* v = view())
        if (auto* splitter = dynamic_cast<CSplitterWnd*>(v->GetParent()); splitter && splitter->m_hWnd)
            splitter->RecalcLayout();
}

bool ImagePage::isFitToWindow() const
{
    return window_ && window_->isFitToWindow();
}

bool ImagePage::handleKey(UINT virtualKey)
{
    // While a note is being placed every key counts as handled: it either moves between the
    // placing controls or goes to the window, and none reaches the page's usual keys.
    if (window_ && window_->isPlacing()) {
        if (!tabWhilePlacingNote(virtualKey))
            window_->handleKey(virtualKey);
        return true;
    }
    return DbPage::handleKey(virtualKey);
}

RECT ImagePage::printedArea() const
{
    if (!window_)
        return {};
    return turnedBackArea(window_->visibleImageRect(), window_->rotation(), window_->imageWidth(),
                          window_->imageHeight());
}

RECT turnedBackArea(const RECT& v, int rotation, int W, int H)
{
    // Undoes turnedHotSpot() for quarter turns. With W 200, H 100 and a visible {10, 20, 50, 60},
    // 90 degrees gives {20, 150, 60, 190} and 270 degrees gives {40, 10, 80, 50}.
    switch (rotation) {
    case 90: return RECT{v.top, W - v.right, v.bottom, W - v.left};
    case 270: return RECT{H - v.bottom, v.left, H - v.top, v.right};
    default: return v;
    }
}

void ImagePage::printWholeImage(PrinterManager* printer, const std::string& title, int mode)
{
    if (printer && image_)
        printer->printImage(image_->node(), title, mode, "", piece_, nullptr);
}

void ImagePage::printVisibleArea(PrinterManager* printer, const std::string& title, int mode)
{
    if (!printer || !image_)
        return;
    const RECT area = printedArea();
    printer->printImage(image_->node(), title, mode, "", piece_, &area);
}

std::string imageDumpText(DbImage& image, int shownPiece, const std::string& path)
{
    std::shared_ptr<ImageNode> node = image.node();
    const int pieces = image.pieceCount();
    const int rows = node->splitRows();
    char line[256];
    std::string text = path;
    text += "Name:\t" + node->name() + "\r\n";
    text += "Caption:\t" + image.caption() + "\r\n";
    // Without rows the column count is 0 instead of a division by zero; 12 pieces in 3 rows give 4
    // columns. Only numbers go through the fixed buffer, while name and caption, whose length has
    // no bound here, are appended directly.
    std::snprintf(line, sizeof line, "%d Pieces: %d Rows, %d Columns\r\n", pieces, rows,
                  rows > 0 ? pieces / rows : 0);
    text += line;
    std::snprintf(line, sizeof line, "Num Hyperlinks: %d\r\n\r\n", node->nHyperlinks());
    text += line;
    for (int n = 0; n < pieces; ++n) {
        DbImagePiece& piece = image.piece(n);
        const ImagePiece& stored = piece.descriptor();
        // Pieces are numbered from 1 in the text but from 0 in shownPiece: a shown piece 2 puts
        // the star at "Bitmap #3".
        std::snprintf(line, sizeof line, "Bitmap #%d %c\r\n", n + 1, n == shownPiece ? '*' : ' ');
        text += line;
        std::snprintf(line, sizeof line, "Compression - type: %d, length: %d\r\n",
                      stored.compression, stored.dataLength());
        text += line;
        std::snprintf(line, sizeof line, "Width: %d, Height: %d, Rotation: %d degrees\r\n\r\n",
                      piece.width(), piece.height(), stored.orientation * 90);
        text += line;
        // Released in each round, after the last use of its descriptor.
        image.releasePiece(&piece);
    }
    return text;
}

void ImagePage::showDump()
{
    // Stays empty when no data base is open; the dump then starts with the name. The caller must
    // have made sure that image_ is set.
    std::string path;
    if (OpenData* data = openData())
        data->dumpDbPath(path, node());
    CWaitCursor wait;
    const std::string text = imageDumpText(*image_, piece_, path);
    DebugDlg dialog;
    dialog.showModal("Debug Image", text, "", "", "", 0);
}

BOOL ImagePage::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (window_ && window_->OnCmdMsg(id, code, extra, info))
        return TRUE;
    // Claimed only while there is something to dump; otherwise the command goes on to the base
    // page like any other.
    if (id == kDebugDumpCommand && image_ && !node().empty()) {
        if (code == CN_COMMAND)
            showDump();
        else if (code == CN_UPDATE_COMMAND_UI)
            static_cast<CCmdUI*>(extra)->Enable(TRUE);
        return TRUE;
    }
    return DbPage::OnCmdMsg(id, code, extra, info);
}

void registerImagePage()
{
    PageFactory::instance().registerPage(
        kImagePageType,
        [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new ImagePage(view, feature, navigation);
        });
}

}  // namespace kez
