#pragma once
// Printers and print jobs. The printers are the ones listed in the registry hive (platform::
// Printers below); CreateDC with a printer's name gives a printer device context that takes the
// same GDI calls as a window DC, at the printer's resolution. Between StartDoc and EndDoc every
// page (StartPage .. EndPage) becomes a page of a PDF document: text stays text, everything
// else is drawn at the printer's resolution. The document is written to a temporary file in the
// printer's spool folder and renamed to "<document name>.pdf" only at EndDoc, so a crash or
// AbortDoc leaves no partial document (StartDoc removes the temporary files of programs that
// ended while printing); a printer that names a CUPS queue then hands the file to `lp`.

#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

// GetDeviceCaps(TECHNOLOGY) of a printer.
inline constexpr int DT_RASPRINTER = 2;

inline constexpr int SP_ERROR = -1;

struct DOCINFOA {
    int cbSize;
    const char* lpszDocName;
    const char* lpszOutput;    // a file to write instead of the spool folder, or null
    const char* lpszDatatype;  // ignored
    DWORD fwType;              // ignored
};

// The job's number (greater than 0), or SP_ERROR with the last error set: ERROR_INVALID_HANDLE
// for a DC that is not a printer's, ERROR_INVALID_PARAMETER for a missing DOCINFO or a document
// already started, ERROR_PATH_NOT_FOUND or ERROR_ACCESS_DENIED when the spool folder cannot be
// written.
int StartDocA(HDC hdc, const DOCINFOA* info);
// A new, blank page; SP_ERROR outside a document or while a page is open.
int StartPage(HDC hdc);
// Adds the page to the document.
int EndPage(HDC hdc);
// Ends the page that is still open, completes the document and puts it in place (and in the
// CUPS queue). SP_ERROR when the file cannot be written or `lp` refuses it; the temporary file is
// then gone, or (when only `lp` failed) the document stays in the spool folder.
int EndDoc(HDC hdc);
// Drops the document being printed.
int AbortDoc(HDC hdc);

// Device modes: the printer settings a program may pass to CreateDC and that the print dialogs
// hand back. Only the printer fields are kept.
inline constexpr int CCHDEVICENAME = 32;
inline constexpr int CCHFORMNAME = 32;
inline constexpr WORD DM_SPECVERSION = 0x0401;
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_LEGAL = 5;
inline constexpr short DMPAPER_A4 = 9;

struct DEVMODEA {
    char dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;  // tenths of a millimetre
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;  // dots per inch
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    char dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

namespace platform {

// A printer of the list in the hive (one key per printer under Printers::kListKey, named after
// the printer): "Printer Driver", "Port", "Spool Folder" (where finished documents go; a
// Windows or host path), "Queue" (a CUPS queue, optional), "Paper Size" (DMPAPER_*), "Resolution"
// (dots per inch). The default printer is the value "Device" ("name,driver,port") of
// Printers::kWindowsKey, as on Windows.
struct PrinterInfo {
    std::string name;
    std::string driver = "winspool";
    std::string port = "PDF:";
    std::string spoolFolder;
    std::string cupsQueue;
    int paperSize = DMPAPER_LETTER;
    int resolution = 300;
};

class Printers {
public:
    static constexpr const char* kListKey =
        "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
    static constexpr const char* kWindowsKey =
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

    static std::vector<PrinterInfo> all();
    // By name, without regard to case.
    static std::optional<PrinterInfo> find(const std::string& name);
    static bool define(const PrinterInfo& printer);
    static bool remove(const std::string& name);
    // The default printer when it is still in the list.
    static std::optional<PrinterInfo> defaultPrinter();
    static bool setDefault(const std::string& name);

    // Paper size in tenths of a millimetre (portrait) of a DMPAPER_* value; letter for others.
    static SIZE paperSize(int dmPaper);
};

}  // namespace platform
