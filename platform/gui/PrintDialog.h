#pragma once
// The print dialogs (PrintDlg): the default printer (PD_RETURNDEFAULT, no window) and print setup
// (PD_PRINTSETUP; without it the same dialog stands for the print dialog, whose copies and page
// ranges nothing here uses). The setup dialog lists the printers of the hive and offers paper
// size and orientation; it starts from the printer the DEVNAMES block names (else the default)
// and answers with new DEVNAMES and DEVMODE blocks (GlobalAlloc, the caller frees them), and
// with a DC for the choice when PD_RETURNDC asks. The structure size may be sizeof(PRINTDLGA) or
// 66, the size 32-bit programs give.

#include "platform/gui/CommonDialogs.h"
#include "platform/gdi/Print.h"
#include "platform/os/GlobalMemory.h"

struct DEVNAMES {
    WORD wDriverOffset;  // offsets of the texts from the start of the block
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
inline constexpr WORD DN_DEFAULTPRN = 0x0001;

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    const char* lpPrintTemplateName;
    const char* lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};

inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_SELECTION = 0x00000001;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_NOPAGENUMS = 0x00000008;
inline constexpr DWORD PD_COLLATE = 0x00000010;
inline constexpr DWORD PD_PRINTTOFILE = 0x00000020;
inline constexpr DWORD PD_PRINTSETUP = 0x00000040;
inline constexpr DWORD PD_NOWARNING = 0x00000080;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_RETURNIC = 0x00000200;
inline constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
inline constexpr DWORD PD_SHOWHELP = 0x00000800;

inline constexpr DWORD PDERR_SETUPFAILURE = 0x1001;
inline constexpr DWORD PDERR_RETDEFFAILURE = 0x1009;
inline constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
inline constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;

// Nonzero when the user chose OK (or the default printer was found).
BOOL PrintDlgA(PRINTDLGA* pd);

// The setup dialog's controls, for programs and scripts that drive it: one radio button per
// printer of the list (in its order) from kPrinterFirst, the paper sizes, the orientations.
namespace platform::print_setup {
inline constexpr int kPrinterFirst = 0x0500;
inline constexpr int kLetter = 0x0520;
inline constexpr int kLegal = 0x0521;
inline constexpr int kA4 = 0x0522;
inline constexpr int kPortrait = 0x0420;   // rad1, as Windows numbers it
inline constexpr int kLandscape = 0x0421;  // rad2
}  // namespace platform::print_setup
