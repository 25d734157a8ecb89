/*
 * Ties GDI handles to framework objects through two maps kept per thread, one for GDI objects and
 * one for device contexts. The creation methods hand their new handle to Attach, which stores it
 * and registers the object as its permanent owner; Detach undoes both and hands the handle back.
 * Deletion goes through Detach, so the map entry disappears before the handle does. Handles that
 * GDI returns, such as the previously selected pen, go through FromHandle, which finds the owning
 * object or makes a temporary wrapper. The remaining CDC methods pass m_hDC to GDI and turn the
 * results into framework types.
 */
#include "platform/framework/GdiWrappers.h"

#include "platform/framework/HandleMap.h"
#include "platform/framework/WinApp.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/SystemMetrics.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {

// The callback empties the wrapper before the map deletes it. ~CGdiObject calls DeleteObject,
// which stops at a null handle, so a handle that was merely wrapped survives.
thread_local fw::HandleMap<HGDIOBJ, CGdiObject> t_objects([](CGdiObject* o) { o->m_hObject = nullptr; });
thread_local fw::HandleMap<HDC, CDC> t_dcs([](CDC* dc) { dc->m_hDC = dc->m_hAttribDC = nullptr; });

// Looks a handle up for the typed FromHandle methods. The map holds CGdiObject pointers, hence the
// cast back to T; the lambda runs only for a non-null handle that has neither a permanent nor a
// temporary object yet.
template <class T, class H>
T* wrap(H handle)
{
    auto h = static_cast<HGDIOBJ>(handle);
    return static_cast<T*>(t_objects.fromHandle(h, [h] {
        auto* o = new T;
        // Set directly and not through Attach, which would register the wrapper as permanent and
        // make it the owner of the handle.
        o->m_hObject = h;
        return o;
    }));
}

}  // namespace

namespace fw {
// Reaches the calling thread's maps only. Pointers obtained from FromHandle for handles without a
// permanent object dangle after this, so they must not be kept across it.
void deleteTemporaryGdiObjects()
{
    t_objects.deleteTemporary();
    t_dcs.deleteTemporary();
}
}  // namespace fw

// --- GDI objects ------------------------------------------------------------------------------

CGdiObject::~CGdiObject() { DeleteObject(); }

// A null handle is refused, which is how a failed GDI creation call becomes false in the Create
// methods. The object must also be empty: call DeleteObject or Detach before creating into it
// again.
bool CGdiObject::Attach(HGDIOBJ handle)
{
    if (!handle || m_hObject)
        return false;
    m_hObject = handle;
    t_objects.setPermanent(handle, this);
    return true;
}

// The caller becomes responsible for the returned handle. The map entry is erased only if it still
// names this object, so another object attached to the same handle later keeps its entry.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h)
        t_objects.removePermanent(h, this);
    m_hObject = nullptr;
    return h;
}

bool CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return false;
    // Detach comes first so that the map no longer lists the handle when GDI frees it; GDI may
    // give the same value to a new object. The object ends up empty even if GDI refuses the
    // deletion.
    return ::DeleteObject(Detach()) != 0;
}

int CGdiObject::GetObject(int size, void* buffer) const { return ::GetObjectA(m_hObject, size, buffer); }
bool CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) { return wrap<CGdiObject>(handle); }

bool CPen::CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
CPen* CPen::FromHandle(HPEN handle) { return wrap<CPen>(handle); }

bool CBrush::CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
bool CBrush::CreateHatchBrush(int index, COLORREF colour) { return Attach(::CreateHatchBrush(index, colour)); }
// The bitmap is converted to its HBITMAP by dereferencing, so the pointer must not be null.
bool CBrush::CreatePatternBrush(CBitmap* bitmap) { return Attach(::CreatePatternBrush(*bitmap)); }
bool CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }
CBrush* CBrush::FromHandle(HBRUSH handle) { return wrap<CBrush>(handle); }

bool CFont::CreateFontIndirect(const LOGFONTA* logFont) { return Attach(::CreateFontIndirectA(logFont)); }

// Converts tenths of a point to pixels at a fixed 96 per inch; the DC plays no part. For 12
// points, 120 * 96 / 720 gives 16 and the height becomes -16; 85 gives 11 after truncation.
bool CFont::CreatePointFont(int pointSizeTimes10, const char* face, CDC*)
{
    LOGFONTA lf{};
    // A negative height asks GDI for the character height, whereas a positive one would mean the
    // cell height, including internal leading.
    lf.lfHeight = -(pointSizeTimes10 * 96 / 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    // Cuts a long name to fit the fixed array and always terminates it. The null test is needed
    // because %s requires a valid pointer.
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face ? face : "");
    return CreateFontIndirect(&lf);
}

bool CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                       BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, const char* face)
{
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                                strikeOut, charSet, outPrecision, clipPrecision, quality,
                                pitchAndFamily, face));
}

int CFont::GetLogFont(LOGFONTA* logFont) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), logFont); }
CFont* CFont::FromHandle(HFONT handle) { return wrap<CFont>(handle); }

bool CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }
bool CBitmap::LoadBitmap(const char* name) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), name)); }
// The bitmap takes its colour format from what the DC has selected. A new memory DC holds a
// monochrome bitmap, so pass the window or screen DC to get colour.
bool CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}
bool CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}
int CBitmap::GetBitmap(BITMAP* bitmap) const { return ::GetObjectA(m_hObject, sizeof(BITMAP), bitmap); }
CBitmap* CBitmap::FromHandle(HBITMAP handle) { return wrap<CBitmap>(handle); }

bool CPalette::CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
bool CPalette::CreateHalftonePalette(CDC* dc) { return Attach(::CreateHalftonePalette(dc ? dc->m_hDC : nullptr)); }
int CPalette::GetEntryCount() const
{
    // For a palette GetObject yields just the number of entries as a WORD. Starting at zero makes
    // a failed call report no entries.
    WORD count = 0;
    ::GetObjectA(m_hObject, sizeof count, &count);
    return count;
}
CPalette* CPalette::FromHandle(HPALETTE handle) { return wrap<CPalette>(handle); }

bool CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
bool CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
// Stores the result in this region, which must already have a handle. The second source may be
// null for modes such as RGN_COPY that use one region.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    return ::CombineRgn(*this, *a, b ? static_cast<HRGN>(*b) : nullptr, mode);
}
bool CRgn::PtInRegion(POINT p) const { return ::PtInRegion(*this, p.x, p.y) != 0; }
int CRgn::GetRgnBox(RECT* rect) const { return ::GetRgnBox(*this, rect); }
CRgn* CRgn::FromHandle(HRGN handle) { return wrap<CRgn>(handle); }

// --- Device contexts ----------------------------------------------------------------------

CDC::~CDC()
{
    // Only the DC's registered owner deletes it. The window forms detach in their own destructors,
    // so m_hDC is already null here and their DCs are not passed to DeleteDC.
    if (m_hDC && t_dcs.permanent(m_hDC) == this)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC hdc)
{
    return t_dcs.fromHandle(hdc, [hdc] {
        auto* dc = new CDC;
        dc->m_hDC = dc->m_hAttribDC = hdc;
        return dc;
    });
}

bool CDC::Attach(HDC hdc)
{
    if (!hdc || m_hDC)
        return false;
    m_hDC = m_hAttribDC = hdc;
    // Replaces any earlier permanent entry for the handle; a temporary wrapper is set aside and
    // stays usable until the next cleanup.
    t_dcs.setPermanent(hdc, this);
    return true;
}

HDC CDC::Detach()
{
    HDC hdc = m_hDC;
    if (hdc)
        t_dcs.removePermanent(hdc, this);
    m_hDC = m_hAttribDC = nullptr;
    return hdc;
}

// A null argument gives a memory DC compatible with the screen. Select a bitmap into it before
// drawing, since it starts with one of a single pixel.
bool CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

bool CDC::DeleteDC()
{
    if (!m_hDC)
        return false;
    return ::DeleteDC(Detach()) != 0;
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
// Returns the pen that was selected before, to be selected again when drawing is done. It may be a
// temporary wrapper, so restore it before the idle step. The argument must not be null.
CPen* CDC::SelectObject(CPen* pen) { return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject))); }
CBrush* CDC::SelectObject(CBrush* brush) { return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject))); }
CFont* CDC::SelectObject(CFont* font) { return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject))); }
CBitmap* CDC::SelectObject(CBitmap* bitmap) { return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject))); }
CPalette* CDC::SelectPalette(CPalette* palette, bool forceBackground)
{
    return CPalette::FromHandle(::SelectPalette(m_hDC, *palette, forceBackground));
}
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Starts at zero so that a failed call returns (0, 0) and not stray values; the other origin
    // and position methods do the same.
    POINT old{};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetViewportOrg() const
{
    POINT p{};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old{};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return old;
}
CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetWindowOrg() const
{
    POINT p{};
    ::GetWindowOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::MoveTo(int x, int y)
{
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

// An opaque text call with no text fills the rectangle with the background colour, which avoids
// creating a brush. The previous background colour is put back for later text output.
void CDC::FillSolidRect(const RECT* r, COLORREF colour)
{
    COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, colour);
}

void CDC::Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

// Draws four strips one pixel thick. With x 10 and cx 20, the top strip covers columns 10 to 28,
// leaving the top right corner to the other colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    // The width of -1 reaches back from the outer edge: x 10 and cx 20 give left 30 and right 29,
    // meaning column 29. The bottom strip uses the same trick with its height.
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

bool CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
{
    // A null source suits raster operations that read no source, such as BLACKNESS.
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop) != 0;
}

bool CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop) != 0;
}

bool CDC::ExtTextOut(int x, int y, UINT options, const RECT* r, const char* text, UINT length,
                     const int* widths)
{
    return ::ExtTextOutA(m_hDC, x, y, options, r, text, length, widths) != 0;
}

CSize CDC::GetTextExtent(const char* text, int length) const
{
    SIZE s{};
    ::GetTextExtentPoint32A(m_hDC, text, length, &s);
    return s;
}

// The window must not be null. BeginPaint also fills m_ps, which the destructor needs again.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
CPaintDC::~CPaintDC()
{
    // Empties the object first, so that ~CDC finds nothing to delete; EndPaint takes the DC from
    // m_ps.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

// A null window asks for the DC of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
// Detach both supplies the handle to release and leaves ~CDC nothing to delete. The window handle
// must be the one given to GetDC, hence the saved m_hWnd.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }
CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
