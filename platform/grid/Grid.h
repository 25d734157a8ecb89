#pragma once
// The grid kit: the window class "HGrid" (fields as columns, records as rows, a text per cell,
// a current cell, editing in place, scrolling by records and by fields), the drop-down list
// editor "HGridList", and the kit's exported calls. WidgetsInit registers both classes.
//
// Cells are addressed by field (column, from 0) and record (row, from 0); a packed cell holds
// the field in the low 16 bits and the record in the high 16 bits. A packed cell whose record
// is 0xFFFF means no current record.
//
// The grid tells its parent what happens through WM_COMMAND (the control id in the low word of
// wParam, the code below in the high word, the grid's window in lParam).
//
// Editing: typing, F2, Enter or a click on the current cell opens the field's editor over the
// cell (an "Edit" for the edit kinds, an "HGridList" for the list kinds; read-only fields and
// fields without an editor are not edited). Moving to another cell ends the edit: the text is
// stored in the cell, HGN_EDITEND goes to the parent while the edited cell is still current
// (HGM_GETTARGET answers the cell the grid is moving to), then the grid moves and sends
// HGN_CELLENTERED. A parent that makes a cell current while it handles HGN_EDITEND keeps the
// grid there. Escape leaves the cell as it was.

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Window.h"

namespace platform::grid {

inline constexpr char kGridClass[] = "HGrid";
inline constexpr char kListClass[] = "HGridList";

// ---- messages of the grid (WM_USER + 101 ... WM_USER + 415) ----
// wParam: font or brush; lParam: redraw. A brush becomes the cells' background, a font the
// font of titles and record numbers. Answers the previous object of that kind.
inline constexpr UINT HGM_SETGRIDFONT = 1125;
// Messages of the list editor (sent to the window HGM_GETFIELDCONTROL answers).
inline constexpr UINT HLM_RESETCONTENT = 1175;   // empties the list
inline constexpr UINT HLM_ADDSTRING = 1199;      // lParam: text; answers the item's index
inline constexpr UINT HLM_FINDDATA = 1201;       // wParam: start index, lParam: text; index or -1
inline constexpr UINT HLM_GETSELCODE = 1211;     // lParam: buffer (256 bytes) for the code
inline constexpr UINT HLM_GETCURSEL = 1234;      // the selected item's index or -1
inline constexpr UINT HLM_SETTOPINDEX = 1255;    // wParam: index; answers the new first item
// Records, layout and scrolling.
inline constexpr UINT HGM_DELETEALLRECORDS = 1326;  // wParam: repaint
inline constexpr UINT HGM_RECALC = 1329;            // wParam: erase
inline constexpr UINT HGM_GETNUMBERWIDTH = 1336;    // the record-number column's width
inline constexpr UINT HGM_GETRECORDHEIGHT = 1338;
inline constexpr UINT HGM_GETRECORDCOUNT = 1341;
inline constexpr UINT HGM_GETFIRSTFIELD = 1342;     // first field shown after the fixed ones
inline constexpr UINT HGM_GETFIRSTRECORD = 1344;
inline constexpr UINT HGM_SETFIXEDFIELDS = 1347;    // wParam: count
inline constexpr UINT HGM_GETCURRENTCELL = 1348;    // lParam: DWORD* or null; packed cell
inline constexpr UINT HGM_GETEDITCHANGED = 1349;    // during HGN_EDITEND: the text changed
inline constexpr UINT HGM_SETCURRENTCELL = 1351;    // wParam: flag, lParam: packed cell
inline constexpr UINT HGM_ADDFIELD = 1356;          // lParam: HGFIELD; the field's index or -1
inline constexpr UINT HGM_ADDRECORD = 1360;         // lParam: texts separated by tabs, or null
inline constexpr UINT HGM_GETTARGET = 1384;         // packed cell (the target while moving)
inline constexpr UINT HGM_SETSELECTION = 1385;      // lParam: packed cell, clamped
inline constexpr UINT HGM_GETTOPRECORD = 1387;
inline constexpr UINT HGM_SCROLLTORECORD = 1389;    // wParam: record; answers the new position
inline constexpr UINT HGM_GETFIELDCONTROL = 1424;   // wParam: field; the editor window or null
inline constexpr UINT HGM_GETFIELDKIND = 1426;      // wParam: field
inline constexpr UINT HGM_GETFIELDWIDTH = 1438;     // wParam: field
inline constexpr UINT HGM_SETFIELDWIDTH = 1439;     // wParam: field, lParam: width (2 ... 2000)

// ---- notification codes ----
inline constexpr WORD HGN_SETFOCUS = 1;
inline constexpr WORD HGN_KILLFOCUS = 2;
inline constexpr WORD HGN_CELLENTERED = 3;
inline constexpr WORD HGN_EDITEND = 24;
inline constexpr WORD HGN_SCROLLED = 32;    // records or fields scrolled
inline constexpr WORD HGN_LAYOUT = 33;      // widths, fonts or the record set changed

// ---- grid styles (low word of the window style) ----
inline constexpr DWORD HGS_NORECORDNUMBERS = 0x0001;
inline constexpr DWORD HGS_TITLES = 0x0004;  // a title row with the fields' names

// ---- fields ----
inline constexpr int HGK_CHECK = 99;     // 'c'
inline constexpr int HGK_DROPDOWN = 100; // 'd'
inline constexpr int HGK_EDIT = 101;     // 'e'
inline constexpr int HGK_COMBO = 107;    // 'k'
inline constexpr int HGK_LIST = 108;     // 'l'
inline constexpr DWORD HGF_READONLY = 4;
// Alignment in the low bits of a field's style value.
inline constexpr DWORD HGA_RIGHT = 0x0002;
inline constexpr DWORD HGA_CENTER = 0x0003;

inline constexpr int kMinFieldWidth = 2;
inline constexpr int kMaxFieldWidth = 2000;

struct FieldDesc;
using HGFIELD = FieldDesc*;

inline DWORD packCell(int field, int record)
{
    return (static_cast<DWORD>(record & 0xFFFF) << 16) | static_cast<DWORD>(field & 0xFFFF);
}
inline int cellField(DWORD cell) { return static_cast<std::int16_t>(cell & 0xFFFF); }
inline int cellRecord(DWORD cell) { return static_cast<int>(cell >> 16); }
inline constexpr int kNoRecord = 0xFFFF;

}  // namespace platform::grid

// ---- the kit's exports ----

// Registers the kit's window classes (once; later calls do nothing). Answers TRUE.
BOOL WidgetsInit();

// A field descriptor for HGM_ADDFIELD, which takes it over. `width` is in pixels when `unit` is
// 0, else in hundredths of `unit` pixels (unit: ten character widths); the four letters and
// `widthB` are kept; `kind` is one of HGK_*, `style` holds the alignment, `format` is kept.
platform::grid::HGFIELD HGFieldCreate(const char* name, DWORD flags, int width, int unit,
                                      char letter1, char letter2, char letter3, char letter4,
                                      int widthB, int kind, DWORD style, const char* format);
// The text a cell shows (a list field shows the text of its code) into buffer; its length
// (0 for no such cell). The text is cut to size - 1 bytes.
int HGGetCellText(HWND grid, int field, int record, char* buffer, WORD size);
// Stores a cell's data; FALSE for no such cell.
BOOL HGSetCellString(HWND grid, int field, int record, const char* data);
// Stores a cell's text as it is to be shown; FALSE for no such cell.
BOOL HGSetCellText(HWND grid, int field, int record, const char* text);
// Adds an item (its text, and its code: the text when none) to a list editor; its index, -1
// when the window is not a list editor.
int HCAddItemEx(HWND list, const char* text, const char* code);
