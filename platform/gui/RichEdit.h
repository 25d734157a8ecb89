#pragma once
// The rich edit control: "RICHEDIT" (version 1, what loading RICHED32.DLL registers) and
// "RichEdit20A" (the same control here). It shows styled text read with EM_STREAMIN (SF_RTF: the
// RTF of plain word-processor documents, see platform/gui/internal/RichText.h; SF_TEXT: plain
// text) or WM_SETTEXT, wrapped at the control's width, scrolled by lines, and formats it onto
// any device with EM_FORMATRANGE (a printer DC for printing). Text positions count a paragraph
// end as two characters ("\r\n"), as WM_GETTEXT gives it. The text changes only through
// messages; typing is not offered. LoadRichEdit registers the classes, as loading the library
// does on Windows.

#include "platform/gdi/GuiTypes.h"
#include "platform/gui/Messages.h"

inline constexpr char RICHEDIT_CLASS10A[] = "RICHEDIT";
inline constexpr char RICHEDIT_CLASSA[] = "RichEdit20A";

inline constexpr UINT EM_EXGETSEL = WM_USER + 52;
inline constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
inline constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
inline constexpr UINT EM_EXSETSEL = WM_USER + 55;
// wParam nonzero to draw (else only measure), lParam FORMATRANGE* (null: forget the cached
// layout). Lays the range out in fr.rc (twips from the DC's origin) on fr.hdc, as many whole
// lines as fit, at least one; answers the position after the last line and sets fr.rc.bottom to
// the bottom of what was used.
inline constexpr UINT EM_FORMATRANGE = WM_USER + 57;
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
inline constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
// wParam SF_RTF or SF_TEXT, lParam EDITSTREAM*; answers the bytes read.
inline constexpr UINT EM_STREAMIN = WM_USER + 73;
inline constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;

inline constexpr WPARAM SF_TEXT = 0x0001;
inline constexpr WPARAM SF_RTF = 0x0002;
inline constexpr WPARAM SFF_SELECTION = 0x8000;

// Called until it reads no more bytes or answers nonzero (the error, kept in dwError).
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read);

struct EDITSTREAM {
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
};

struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;  // -1: the end
};

struct FORMATRANGE {
    HDC hdc;
    HDC hdcTarget;
    RECT rc;      // twips
    RECT rcPage;  // twips
    CHARRANGE chrg;
};

struct TEXTRANGEA {
    CHARRANGE chrg;
    char* lpstrText;
};

// Registers the rich edit classes; what the framework's AfxInitRichEdit needs of the library.
bool LoadRichEdit();
