#pragma once
// Control bars: windows along an edge of a frame that the frame's RecalcLayout places.
//
// A bar is a child of the frame with an id in 0xE800–0xE8FF and a CBRS_ALIGN_* style. In
// layout it answers WM_SIZEPARENT: it takes CalcFixedLayout's height (top and bottom bars) or
// width (left and right) off the space left and moves into it. At idle (WM_IDLEUPDATECMDUI)
// a visible bar updates its items through OnUpdateCmdUI with its owner frame as the target, so
// every item's state comes from the frame's command route.
//
// CToolBar is the window system's tool-bar control ("ToolbarWindow32") placed as a bar: its
// buttons show images from one bitmap strip (SetSizes: button and image sizes) for a list of
// command ids (SetButtons; ID_SEPARATOR makes a gap), a click sends WM_COMMAND to the frame,
// and the TB_ messages a program sends the bar's window (or through GetToolBarCtrl) act on the
// same buttons that idle updates set. With CBRS_TOOLTIPS the buttons show tips: the text after
// the "\n" of the command's string resource, which the frame answers TTN_NEEDTEXT with.
// CStatusBar is the status-bar control ("msctls_statusbar32") with panes (SetIndicators: ids;
// ID_SEPARATOR is the message pane), each with its text; the indicator panes' texts are their
// string resources, shown while their update handler enables them.

#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Frame.h"

inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
inline constexpr DWORD CBRS_BORDER_TOP = 0x0200;
inline constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
inline constexpr DWORD CBRS_BORDER_3D = 0x0080;
inline constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
inline constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
inline constexpr DWORD CBRS_FLOATING = 0x0001;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_NOALIGN = 0x00000000;
inline constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
inline constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
inline constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;

// Tool-bar button styles (SetButtonInfo).
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKBOX = 0x0002;
inline constexpr UINT TBBS_GROUP = 0x0004;
inline constexpr UINT TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX;
inline constexpr UINT TBBS_CHECKED = 0x0100;
inline constexpr UINT TBBS_PRESSED = 0x0200;
inline constexpr UINT TBBS_DISABLED = 0x0400;
inline constexpr UINT TBBS_INDETERMINATE = 0x0800;

// Status-bar pane styles (SetPaneInfo).
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    // The size the bar wants: with `stretch` it spans the frame (width 32767 for a horizontal
    // bar); `horz` for a top or bottom bar.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    // Updates the bar's items through `target`'s command route.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    BOOL IsVisible() const { return IsWindowVisible(); }
    int GetCount() const;
    // The frame whose route the bar's updates and commands take.
    CFrameWnd* GetDockingFrame() const;

    DWORD m_dwStyle = 0;
    CRect m_rectBorders;     // space inside the edges (cxLeftBorder...)
    int m_cxLeftBorder = 6, m_cxRightBorder = 0, m_cyTopBorder = 2, m_cyBottomBorder = 2;

    int OnCreate(CREATESTRUCTA* cs) override;
    void OnDestroy() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnTimer(UINT_PTR id) override;
    void PostNcDestroy() override {}

protected:
    // Draws the bar's contents into its client area.
    virtual void DoPaint(CDC* dc);
    void DrawBorders(CDC* dc, CRect& rect);
    // Shows or hides the message a flyby bar gives for an item (0: none).
    void ShowFlyby(UINT id);
    UINT m_flybyId = 0;
    DECLARE_MESSAGE_MAP()
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    // `ctrlStyle`: styles of the tool-bar control (TBSTYLE_FLAT, TBSTYLE_LIST...).
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
    // A button's size and its image's size (the default is 23×22 and 16×15).
    void SetSizes(SIZE button, SIZE image);
    void SetHeight(int height);
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(const char* name);
    // A bitmap the caller keeps.
    BOOL SetBitmap(HBITMAP bitmap);
    // The buttons' command ids (ID_SEPARATOR for a gap); image i goes to the i-th non-gap.
    BOOL SetButtons(const UINT* ids, int count);
    // A tool-bar resource: the bitmap of the same id and its button list.
    BOOL LoadToolBar(UINT id);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    // TBBS_* (indexes outside the bar throw CInvalidArgException).
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    // Sets a button; a separator's `image` is its width.
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    BOOL SetButtonText(int index, const char* text);
    CString GetButtonText(int index) const;
    int GetCount() const;
    // Index of the button at a client point, or -1.
    int HitTest(CPoint point) const;
    // The bar's window as the tool-bar control.
    CToolBarCtrl& GetToolBarCtrl() const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    // The control paints itself.
    void OnPaint() override { Default(); }
    BOOL OnEraseBkgnd(CDC*) override { return static_cast<BOOL>(Default()); }
    // Replaces the image strip (the first one added, else a new one).
    BOOL setImages(HINSTANCE instance, UINT_PTR id);
    void checkIndex(int index) const;

    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    bool m_hasImages = false;
    HINSTANCE m_imagesInstance = nullptr;
    UINT_PTR m_imagesId = 0;
    HBITMAP m_ownedBitmap = nullptr;
    mutable CToolBarCtrl m_toolBarCtrl;  // the same window, not in the handle map
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT id = AFX_IDW_STATUS_BAR);
    // The panes' ids: ID_SEPARATOR is a message pane (the first stretches); an indicator
    // pane's width fits its string resource.
    BOOL SetIndicators(const UINT* ids, int count);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    CString GetPaneText(int index) const;
    BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
    int GetCount() const { return static_cast<int>(m_panes.size()); }

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override { Default(); }
    BOOL OnEraseBkgnd(CDC*) override { return static_cast<BOOL>(Default()); }
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

    struct Pane {
        UINT id = 0;
        UINT style = 0;  // SBPS_*
        int width = 0;
        CString text;
    };

protected:
    // Gives the panes' edges and texts to the control.
    void layoutPanes();
    void showPane(int index);
    std::vector<Pane> m_panes;
    std::vector<int> m_edges;  // the right edges the control has
    HFONT m_hFont = nullptr;
    DECLARE_MESSAGE_MAP()
};
