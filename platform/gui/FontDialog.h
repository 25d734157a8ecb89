#pragma once
// The font dialog: ChooseFontA shows a modal dialog in the classic look:
//   cmb1  the face names (an editable drop-down: a face may be typed)
//   cmb2  the styles: Regular, Italic, Bold, Bold Italic
//   cmb3  the sizes in points (editable: a size may be typed, halves too, "10.5")
//   chx1  Strikeout, chx2 Underline (shown with CF_EFFECTS)
//   stc5  a sample of the chosen font
//   OK, Cancel, psh3 Apply (shown with CF_APPLY), pshHelp (shown with CF_SHOWHELP)
// The faces are those of the installed families the font table maps Windows names to; with
// CF_ANSIONLY (CF_SCRIPTSONLY) the symbol faces are left out, with CF_FIXEDPITCHONLY all but
// the fixed-pitch ones. The sizes offered run from 8 to 72 points, or with CF_LIMITSIZE from
// nSizeMin to nSizeMax (a typed size outside them, or one that is not a number, is refused with
// a message box and the dialog stays open). A new face keeps the selected style; changing the
// face, style or size redraws the sample.
//
// CF_INITTOLOGFONTSTRUCT starts from *lpLogFont: its face, its style (weight and italic), its
// size (lfHeight in the pixels of hDC, or of the screen when hDC is null, rounded to whole
// points; iPointSize when lfHeight is 0), strikeout and underline. A typed face that is not in the list is refused with
// CF_FORCEFONTEXIST and taken as typed without it.
//
// OK answers TRUE: *lpLogFont gets the font (lfHeight = -points x pixels per inch / 72, weight
// FW_NORMAL or FW_BOLD, italic, the effects, the face's character set and pitch and family),
// iPointSize the size in tenths of a point, nFontType the style (REGULAR_, BOLD_ or
// ITALIC_FONTTYPE) with SCREEN_FONTTYPE, and lpszStyle (with CF_USESTYLE) the style's name.
// Cancel (and headless, with nobody to answer and no robot) answers FALSE with
// CommDlgExtendedError 0; FALSE with CDERR_STRUCTSIZE, CDERR_INITIALIZATION (no lpLogFont),
// CDERR_FINDRESFAILURE (the template of CF_ENABLETEMPLATE is missing) or CFERR_NOFONTS (neither
// screen nor printer fonts asked for, or no face left).
//
// CF_ENABLEHOOK: lpfnHook sees every message before the dialog does (a nonzero answer stops
// the dialog's own handling); its WM_INITDIALOG carries the CHOOSEFONTA. CF_ENABLETEMPLATE:
// the dialog is made from lpTemplateName in hInstance's resource pack instead, keeping the ids
// above (a template may leave controls out). WM_CHOOSEFONT_GETLOGFONT sent to the dialog fills
// the LOGFONTA at lParam with the font as it is selected now. The Help button sends the owner
// HELPMSGSTRING (CommonDialogs.h).

#include "platform/gui/CommonDialogs.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GuiTypes.h"
#include "platform/gui/Messages.h"

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTA {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LOGFONTA* lpLogFont;
    INT iPointSize;  // tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook;
    const char* lpTemplateName;
    HINSTANCE hInstance;
    char* lpszStyle;  // with CF_USESTYLE: LF_FACESIZE characters
    WORD nFontType;
    WORD reserved;
    INT nSizeMin;
    INT nSizeMax;
};

inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_PRINTERFONTS = 0x00000002;
inline constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
inline constexpr DWORD CF_SHOWHELP = 0x00000004;
inline constexpr DWORD CF_ENABLEHOOK = 0x00000008;
inline constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_USESTYLE = 0x00000080;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_APPLY = 0x00000200;
inline constexpr DWORD CF_ANSIONLY = 0x00000400;
inline constexpr DWORD CF_SCRIPTSONLY = CF_ANSIONLY;
inline constexpr DWORD CF_LIMITSIZE = 0x00002000;
inline constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
inline constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;

inline constexpr WORD BOLD_FONTTYPE = 0x0100;
inline constexpr WORD ITALIC_FONTTYPE = 0x0200;
inline constexpr WORD REGULAR_FONTTYPE = 0x0400;
inline constexpr WORD SCREEN_FONTTYPE = 0x2000;

inline constexpr DWORD CFERR_NOFONTS = 0x2001;

inline constexpr UINT WM_CHOOSEFONT_GETLOGFONT = WM_USER + 1;

inline constexpr int psh3 = 0x0402;

BOOL ChooseFontA(CHOOSEFONTA* choice);
