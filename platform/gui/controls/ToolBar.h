#pragma once
// The tool bar ("ToolbarWindow32"): a row of buttons with images from bitmap strips
// (TB_ADDBITMAP) and optional texts, below them or, with TBSTYLE_LIST, beside them. A click on
// an enabled button sends WM_COMMAND (the command id, BN_CLICKED, the bar) to the parent or the
// window TB_SETPARENT named; TBSTYLE_CHECK buttons toggle TBSTATE_CHECKED first, and
// TBSTYLE_CHECKGROUP buttons check themselves and uncheck the group. Buttons are addressed by
// command id, except where a message says index. A separator's width is its iBitmap in pixels,
// so a separator of width 0 is not shown. With TBSTYLE_TOOLTIPS the bar makes a tool tip control
// with a tool per button (uId the command id, text LPSTR_TEXTCALLBACKA), relays its own mouse
// messages to it, and passes the tips' notifications (TTN_NEEDTEXTA, TTN_SHOW, TTN_POP) on to
// the parent. Unless CCS_NORESIZE or CCS_NOPARENTALIGN say otherwise, TB_AUTOSIZE (and WM_SIZE)
// place it along the parent's top.
// Bitmaps given by resource id are loaded with their greys mapped to the button colours; a
// bitmap given as a handle (hInst null) is drawn as it is and stays the caller's.

#include "platform/gui/controls/CommonBase.h"

using INT_PTR = LONG_PTR;

inline constexpr char TOOLBARCLASSNAMEA[] = "ToolbarWindow32";

// Button styles (fsStyle) and bar styles.
inline constexpr BYTE TBSTYLE_BUTTON = 0x00;
inline constexpr BYTE TBSTYLE_SEP = 0x01;
inline constexpr BYTE TBSTYLE_CHECK = 0x02;
inline constexpr BYTE TBSTYLE_GROUP = 0x04;
inline constexpr BYTE TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK;
inline constexpr BYTE TBSTYLE_AUTOSIZE = 0x10;
inline constexpr BYTE TBSTYLE_NOPREFIX = 0x20;
inline constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
inline constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD TBSTYLE_LIST = 0x1000;
inline constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;

// Button states (fsState).
inline constexpr BYTE TBSTATE_CHECKED = 0x01;
inline constexpr BYTE TBSTATE_PRESSED = 0x02;
inline constexpr BYTE TBSTATE_ENABLED = 0x04;
inline constexpr BYTE TBSTATE_HIDDEN = 0x08;
inline constexpr BYTE TBSTATE_INDETERMINATE = 0x10;
inline constexpr BYTE TBSTATE_WRAP = 0x20;

struct TBBUTTON {
    int iBitmap;  // the image, or a separator's width
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString;  // a string index (TB_ADDSTRING), or a text's address
};

struct TBADDBITMAP {
    HINSTANCE hInst;  // null: nID is an HBITMAP
    UINT_PTR nID;
};

struct TBREPLACEBITMAP {
    HINSTANCE hInstOld;
    UINT_PTR nIDOld;
    HINSTANCE hInstNew;
    UINT_PTR nIDNew;
    int nButtons;
};

inline constexpr DWORD TBIF_IMAGE = 0x00000001;
inline constexpr DWORD TBIF_TEXT = 0x00000002;
inline constexpr DWORD TBIF_STATE = 0x00000004;
inline constexpr DWORD TBIF_STYLE = 0x00000008;
inline constexpr DWORD TBIF_LPARAM = 0x00000010;
inline constexpr DWORD TBIF_COMMAND = 0x00000020;
inline constexpr DWORD TBIF_SIZE = 0x00000040;
inline constexpr DWORD TBIF_BYINDEX = 0x80000000;

struct TBBUTTONINFOA {
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    char* pszText;
    int cchText;
};

// wParam the command id, lParam MAKELONG(TRUE/FALSE, 0).
inline constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
inline constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
inline constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
inline constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
inline constexpr UINT TB_INDETERMINATE = WM_USER + 5;
inline constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
inline constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
inline constexpr UINT TB_ISBUTTONPRESSED = WM_USER + 11;
inline constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
inline constexpr UINT TB_ISBUTTONINDETERMINATE = WM_USER + 13;
// wParam the command id, lParam MAKELONG(state, 0).
inline constexpr UINT TB_SETSTATE = WM_USER + 17;
// Answers the state, -1 for an unknown id.
inline constexpr UINT TB_GETSTATE = WM_USER + 18;
// wParam the images in the bitmap, lParam TBADDBITMAP*; answers the first image's index.
inline constexpr UINT TB_ADDBITMAP = WM_USER + 19;
// wParam the count, lParam TBBUTTON*.
inline constexpr UINT TB_ADDBUTTONSA = WM_USER + 20;
// wParam the index, lParam TBBUTTON*.
inline constexpr UINT TB_INSERTBUTTONA = WM_USER + 21;
inline constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
// wParam the index, lParam TBBUTTON*.
inline constexpr UINT TB_GETBUTTON = WM_USER + 23;
inline constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
inline constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
// wParam an instance and lParam a string resource id, or wParam 0 and lParam texts each ended
// by a zero and the list by another; answers the first new string's index.
inline constexpr UINT TB_ADDSTRINGA = WM_USER + 28;
// wParam the index, lParam RECT*.
inline constexpr UINT TB_GETITEMRECT = WM_USER + 29;
inline constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
// lParam MAKELONG(width, height).
inline constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
inline constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
inline constexpr UINT TB_AUTOSIZE = WM_USER + 33;
inline constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;
inline constexpr UINT TB_SETTOOLTIPS = WM_USER + 36;
inline constexpr UINT TB_SETPARENT = WM_USER + 37;
inline constexpr UINT TB_GETROWS = WM_USER + 40;
// wParam the index, lParam the new command id.
inline constexpr UINT TB_SETCMDID = WM_USER + 42;
// wParam the command id, lParam the image.
inline constexpr UINT TB_CHANGEBITMAP = WM_USER + 43;
inline constexpr UINT TB_GETBITMAP = WM_USER + 44;
inline constexpr UINT TB_GETBUTTONTEXTA = WM_USER + 45;
inline constexpr UINT TB_REPLACEBITMAP = WM_USER + 46;
inline constexpr UINT TB_SETINDENT = WM_USER + 47;
// wParam the command id, lParam RECT*.
inline constexpr UINT TB_GETRECT = WM_USER + 51;
inline constexpr UINT TB_SETSTYLE = WM_USER + 56;
inline constexpr UINT TB_GETSTYLE = WM_USER + 57;
// Answers MAKELONG(width, height).
inline constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;
inline constexpr UINT TB_SETMAXTEXTROWS = WM_USER + 60;
inline constexpr UINT TB_GETBUTTONINFOA = WM_USER + 65;
inline constexpr UINT TB_SETBUTTONINFOA = WM_USER + 66;
inline constexpr UINT TB_SETEXTENDEDSTYLE = WM_USER + 84;
inline constexpr UINT TB_GETEXTENDEDSTYLE = WM_USER + 85;
