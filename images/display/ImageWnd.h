#pragma once
// The window in which a piece of a data-base image is looked at: an image control in a pane's
// scrolling view, sized to a view mode (fitted to the pane, fitted to its width, or a zoom of
// at most 100 %), zoomed in and out in steps, with the image's hot spots outlined and followed,
// and the user's notes on the piece drawn as marks that open them; a click places a new note
// while placing is on.

#include <memory>
#include <vector>

#include "data/DbNode.h"
#include "images/display/AnImage.h"
#include "platform/framework/ControlBars.h"
#include "shell/owncontrols/JumpStore.h"
#include "resources/kez/AnnotationResources.h"
#include "resources/kez/PagePrintingResources.h"
#include "resources/kez/PageViewResources.h"

namespace kez {

class CommandStringHyperlink;
class FeatureCommands;
class ImageNode;
class ImageOwner;

// The scrolling a pan asks for at a cursor point: speeds per axis (d beyond an 8-pixel dead
// zone, tenths) and direction flags (1 up, 2 down, 4 right, 8 left); axes along which nothing
// can scroll do not count.
struct PanStep {
    int dx = 0;
    int dy = 0;
    int flags = 0;
};
PanStep panStep(POINT start, POINT cursor, bool scrollsHorizontally, bool scrollsVertically);

class ImageWnd : public AnImage {
public:
    enum ViewMode : std::uint32_t { kZoomFactor = 0, kFitToWindow = 1, kFitWidth = 2 };
    enum Command : UINT {
        kFitWidthCommand = ID_IMAGE_FIT_WIDTH,
        kZoomOutCommand = ID_IMAGE_ZOOM_OUT,
        kZoomInCommand = ID_IMAGE_ZOOM_IN,
        kFitToWindowCommand = ID_IMAGE_FIT_TO_WINDOW,
        kActualSizeCommand = ID_IMAGE_ACTUAL_SIZE,
        kPanModeCommand = ID_IMAGE_PAN_MODE,
        kZoomModeCommand = ID_IMAGE_ZOOM_MODE,
        kPlaceOnCommand = ID_START_PLACING_ANNOTATION,
        kPlaceOffCommand = ID_END_PLACING_ANNOTATION,
        kEndPlacingCommand = ID_ANNOTATION_PLACING_ENDED,
        kPrintVisibleCommand = IDS_PRINT_IMAGE,
        kPreviousImageCommand = ID_IMAGE_PREVIOUS,
        kNextImageCommand = ID_IMAGE_NEXT,
        kSpecificationMenuCommand = ID_AUTO_CONVERT,
    };
    static constexpr UINT kToolBarId = 7;
    static constexpr UINT kCaptionId = IDC_IMAGE_CAPTION;
    // The tool bar's buttons, 0 a separator; each button takes the next image of bitmap 7.
    static const std::vector<UINT>& toolBarButtons();

    // The piece's bytes (see AnImage), the image node whose hot spots and notes are shown, the
    // page's node (it resolves hot-spot targets) and the navigation that opens them.
    ImageWnd(const RECT& rect, std::shared_ptr<ImageNode> image, const DbNode& owner,
             FeatureCommands* links, const std::uint8_t* bytes, std::size_t length, int kind,
             int piece, int rotation, std::uint32_t viewMode);
    ~ImageWnd() override;

    bool create(CWnd* parent, POINT scrollOrigin) override;
    void layout() override;
    void parentResized(int width, int height) override;
    // The tool bar (made on first use, a child of the main window) and its caption window:
    // the bar goes above the view, whose top moves down by the bar's height.
    void setToolBar(CToolBar* toolBar, CWnd* caption);
    CToolBar* toolBar() const { return toolBar_; }
    bool hasLinks() override { return true; }
    JumpStore* jumpStore() override { return &keyboardLinks_; }

    bool isFitToWindow() const { return modeFlags_ & kFitToWindow; }
    bool isZoomed() const { return zoom_ != 1.0; }
    double zoom() const { return zoom_; }
    std::uint32_t viewMode() const { return modeFlags_; }
    bool isPlacing() const { return placing_; }
    // The visible part of the image in unzoomed image pixels, and of the window in its pixels.
    RECT visibleImageRect();
    RECT visibleClientRect();
    // The link (a note mark first, then a hot spot scaled by the zoom) at a window point; of
    // overlapping areas the one added last.
    AJumplink* hitTest(POINT point);
    const JumpStore& hyperlinks() const { return hyperlinks_; }
    // The total size of the view's scroll area is the window's.
    void setScrollSizes();

    // Zoom steps ("options"/"Zoom Step", percent, default 60).
    void zoomIn();
    void zoomOut();
    void setViewMode(std::uint32_t mode);
    // A zoom factor (at most 1.0) about the top-left corner.
    void zoomTo(double zoom) { applyZoom(zoom, POINT{0, 0}, false); }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Mouse mode: 0 zoom, 1 pan.
    int mouseMode() const { return mouseMode_; }
    bool isPanning() const { return panning_; }
    // The cursor resource for a window point (0: the arrow), by the first rule that applies:
    // placing, over a link, pan mode (the pan's direction or the ways the image can scroll),
    // zoom mode.
    int cursorFor(POINT point);
    // The 32 x 32 square around the pan's start on which the indicator is drawn, in window
    // pixels.
    RECT indicatorArea() const;
    // One tick of the pan timer (every 100 ms while panning).
    void panTick();
    void stopPan();

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    DECLARE_MESSAGE_MAP()

private:
    void loadHyperlinks();
    // Applies a zoom about a window point; a command zoom centres it, a click keeps it under
    // the pointer.
    void applyZoom(double zoom, POINT about, bool keepUnderPointer);
    SIZE viewSize() const;
    void placeAnnotation(POINT point);
    // The cursor's step of the running pan, in view-client pixels.
    PanStep currentPanStep() const;
    POINT viewPoint(POINT windowPoint) const;
    // 0 none, 1 both, 2 vertical only, 3 horizontal only.
    int scrollDirections() const;
    void zoomInAt(POINT point);
    void paintIndicator(HDC dc);
    void showCursor(int id);
    void placeToolBar();
    // The image owner of the first pane's page, or null.
    static ImageOwner* firstPaneImageOwner();

    std::shared_ptr<ImageNode> image_;
    DbNode owner_;
    FeatureCommands* links_;
    double zoom_ = 1.0;
    double previousZoom_ = 0;
    double fitZoom_ = 0;
    bool placing_ = false;
    int mouseMode_ = 0;
    bool panning_ = false;
    bool clicked_ = false;
    CToolBar* toolBar_ = nullptr;
    CWnd* caption_ = nullptr;
    int indicatorAlpha_ = 128;
    POINT panStart_{-1, -1};
    JumpStore hyperlinks_;
    JumpStore marks_;
    JumpStore keyboardLinks_;
    std::vector<std::unique_ptr<CommandStringHyperlink>> targets_;
};

}  // namespace kez
