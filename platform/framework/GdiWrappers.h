/*
 * Most of the methods are one-line forwards to the GDI function of the same name, so GDI's own
 * rules on coordinates, return values and selected objects apply. The classes add typed handles,
 * bool results and a link from handle back to object. A null handle marks an empty object: the
 * Create and Load methods fill one, and Detach or DeleteObject empties it again. Drawing follows
 * the usual order of selecting objects into a CDC, drawing, and selecting the old ones back before
 * the new ones are destroyed.
 */
#pragma once
// Device contexts and GDI objects as framework objects: CDC and its window forms (CPaintDC,
// CClientDC, CWindowDC), and CGdiObject with CPen, CBrush, CFont, CBitmap, CPalette and CRgn.
// An object owns its handle (deleted with it) unless it was made by FromHandle, which gives a
// temporary wrapper that the application's idle step deletes (the handle is left alone).

#include <string>

#include "platform/framework/Geometry.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Window.h"

class CWnd;

// Base of the drawing objects. It holds the handle and its ownership, while the derived classes
// only add ways to create one and a conversion to their handle type.
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    // Two copies would hold one handle and both would delete it, so ownership can move only
    // through Detach and Attach.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    // Null while the object is empty. Writing it directly bypasses the handle map, so use Attach
    // and Detach to change ownership.
    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return fw::opaque(this) ? m_hObject : nullptr; }
    bool Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    // Returns false for an empty object as well as for a deletion that GDI refuses; in both cases
    // the object is empty afterwards.
    bool DeleteObject();
    int GetObject(int size, void* buffer) const;
    bool CreateStockObject(int index);
    // Gives null for a null handle. Do not delete the result or keep it past the idle step unless
    // it is known to be a permanent object.
    static CGdiObject* FromHandle(HGDIOBJ handle);
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // A constructor cannot return the creation result; a null m_hObject afterwards means that it
    // failed.
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    bool CreatePen(int style, int width, COLORREF colour);
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN handle);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // COLORREF is a plain integer type, so explicit stops a number from silently turning into a
    // brush.
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    bool CreateSolidBrush(COLORREF colour);
    bool CreateHatchBrush(int index, COLORREF colour);
    // The word class declares CBitmap in place, because its definition comes further down.
    bool CreatePatternBrush(class CBitmap* bitmap);
    bool CreateSysColorBrush(int index);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH handle);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    bool CreateFontIndirect(const LOGFONTA* logFont);
    // The size is in tenths of a point: 90 means 9 points and gives a height of -12.
    bool CreatePointFont(int pointSizeTimes10, const char* face, class CDC* dc = nullptr);
    bool CreateFont(int height, int width, int escapement, int orientation, int weight,
                    BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* face);
    // Returns the number of bytes written, or zero on failure, in which case the structure should
    // not be read.
    int GetLogFont(LOGFONTA* logFont) const;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT handle);
};

// A bitmap can be selected into one memory DC at a time, and should be selected out before it is
// deleted.
class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    bool LoadBitmap(UINT id);
    bool LoadBitmap(const char* name);
    bool CreateCompatibleBitmap(class CDC* dc, int width, int height);
    bool CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* bitmap) const;
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP handle);
};

// Selecting a palette does not yet map its colours to the device; CDC::RealizePalette has to
// follow SelectPalette.
class CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    bool CreatePalette(const LOGPALETTE* palette);
    bool CreateHalftonePalette(class CDC* dc);
    int GetEntryCount() const;
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    static CPalette* FromHandle(HPALETTE handle);
};

// Regions exclude their right and bottom edges: one made from 0, 0, 10, 10 contains the point (9,
// 9) but not (10, 10).
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    bool CreateRectRgn(int left, int top, int right, int bottom);
    bool CreateRectRgnIndirect(const RECT* rect);
    // The result is GDI's region kind, such as NULLREGION or COMPLEXREGION, with ERROR for
    // failure, so do not test it as a plain success flag.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    bool PtInRegion(POINT p) const;
    int GetRgnBox(RECT* rect) const;
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN handle);
};

// Wraps one device context. The state setters return the previous value, which callers keep in
// order to restore it.
class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    // Attach, Detach and FromHandle keep this equal to m_hDC; the methods of this class draw and
    // query through m_hDC.
    HDC m_hAttribDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return fw::opaque(this) ? m_hDC : nullptr; }
    static CDC* FromHandle(HDC hdc);
    bool Attach(HDC hdc);
    HDC Detach();
    bool CreateCompatibleDC(CDC* dc);
    bool DeleteDC();
    // Returns a number identifying the saved state, or zero on failure. Pass it to RestoreDC,
    // which also drops states saved after it; -1 stands for the latest one.
    int SaveDC() { return ::SaveDC(m_hDC); }
    bool RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved) != 0; }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    bool IsPrinting() const { return m_bPrinting; }
    CWnd* GetWindow() const;

    CGdiObject* SelectStockObject(int index);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Works on raw handles and creates no wrapper, so the returned handle can be kept beyond the
    // idle step.
    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    CPalette* SelectPalette(CPalette* palette, bool forceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CFont* GetCurrentFont() const;

    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const;
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const;
    void LPtoDP(POINT* points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    // Reads the rectangle as two points, (left, top) and (right, bottom), which match its four
    // fields in order. If the mapping flips an axis, the edges come out swapped and need
    // normalizing.
    void LPtoDP(RECT* rect) const { ::LPtoDP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }
    void DPtoLP(POINT* points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    void DPtoLP(RECT* rect) const { ::DPtoLP(m_hDC, reinterpret_cast<POINT*>(rect), 2); }

    int GetClipBox(RECT* rect) const { return ::GetClipBox(m_hDC, rect); }
    // Can only shrink the clip area. To widen it again, restore a saved state or select another
    // region.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(const RECT* r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    // A null region removes the clip region altogether.
    int SelectClipRgn(CRgn* region) { return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr); }
    bool RectVisible(const RECT* r) const { return ::RectVisible(m_hDC, r) != 0; }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Draws from the current position up to but not including the end point, then makes that point
    // the current position. MoveTo sets the start.
    bool LineTo(int x, int y) { return ::LineTo(m_hDC, x, y) != 0; }
    bool LineTo(POINT p) { return LineTo(p.x, p.y); }
    bool Polyline(const POINT* points, int count) { return ::Polyline(m_hDC, points, count) != 0; }
    bool Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count) != 0; }
    // Outlines with the selected pen and fills with the selected brush, so both affect the result.
    bool Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b) != 0; }
    bool Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    bool RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h) != 0; }
    bool Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b) != 0; }
    bool Ellipse(const RECT* r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    void FillRect(const RECT* r, CBrush* brush) { ::FillRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FillSolidRect(const RECT* r, COLORREF colour);
    // The size may be negative, in which case the rectangle extends left or up from the starting
    // point; Draw3dRect relies on this.
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FrameRect(const RECT* r, CBrush* brush) { ::FrameRect(m_hDC, r, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void InvertRect(const RECT* r) { ::InvertRect(m_hDC, r); }
    void DrawFocusRect(const RECT* r) { ::DrawFocusRect(m_hDC, r); }
    void Draw3dRect(const RECT* r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    // The rectangle is not const because the BF_ADJUST flag shrinks it to the area inside the
    // edge.
    bool DrawEdge(RECT* r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags) != 0; }
    bool PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop) != 0; }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    bool BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop);
    bool StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop);
    bool DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon) != 0; }

    bool TextOut(int x, int y, const char* text, int length) { return ::TextOutA(m_hDC, x, y, text, length) != 0; }
    bool TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    bool ExtTextOut(int x, int y, UINT options, const RECT* r, const char* text, UINT length, const int* widths);
    // A length of -1 means that the text is null-terminated. With DT_CALCRECT nothing is drawn and
    // the rectangle is resized to fit the text.
    int DrawText(const char* text, int length, RECT* r, UINT format) { return ::DrawTextA(m_hDC, text, length, r, format); }
    int DrawText(const CString& text, RECT* r, UINT format) { return DrawText(text, text.GetLength(), r, format); }
    CSize GetTextExtent(const char* text, int length) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    bool GetTextMetrics(TEXTMETRICA* metrics) const { return ::GetTextMetricsA(m_hDC, metrics) != 0; }

protected:
    // CDC itself leaves this false; being protected, it can be set by a derived class.
    bool m_bPrinting = false;
};

// BeginPaint and EndPaint for a window's WM_PAINT.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    // Create it only while handling WM_PAINT, and just once per message, since BeginPaint clears
    // the update region.
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    // Its rcPaint member gives the area that needs repainting. Keep the structure unchanged until
    // the destructor has passed it to EndPaint.
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};

// The client area's DC (GetDC / ReleaseDC).
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    // Keeps the handle and not the CWnd pointer, so releasing the DC does not depend on the CWnd
    // object still existing.
    HWND m_hWnd;
};

// The whole window's DC, frame included.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    // Coordinates start at the window's top left corner, not the client area's. A null window
    // means the screen.
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
