// The print dialogs: the default printer and print setup.

#include "platform/gui/PrintDialog.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gui/Dialogs.h"
#include "platform/gui/internal/Dialog.h"
#include "platform/os/Text.h"
#include "platform/resources/ResourceTemplates.h"

namespace platform {

namespace {

// Kept per thread, so a failure in one thread does not overwrite the code another is about to
// read.
thread_local DWORD lastError = 0;

// What the dialog shows and what the user chose.
struct Choice {
    // `printer` is an index into this list; PrintDlgA makes sure the list is not empty before
    // using it.
    std::vector<PrinterInfo> printers;
    size_t printer = 0;
    int paperSize = DMPAPER_LETTER;
    bool landscape = false;
};

// Pairs each radio button with its paper code. The order must match paperNames in setupTemplate,
// which labels the buttons by position.
constexpr std::pair<int, int> kPapers[] = {{print_setup::kLetter, DMPAPER_LETTER},
                                           {print_setup::kLegal, DMPAPER_LEGAL},
                                           {print_setup::kA4, DMPAPER_A4}};

// The text at an offset of a global block, kept inside the block.
std::optional<std::string> textAt(const char* block, size_t size, WORD offset)
{
    if (offset >= size)
        return std::nullopt;
    // The length is bounded by the rest of the block, so text without a terminator ends at the
    // block's end.
    return std::string(block + offset, strnlen(block + offset, size - offset));
}

// The device a DEVNAMES block names.
std::optional<std::string> deviceOf(HGLOBAL names)
{
    if (!names || GlobalSize(names) < sizeof(DEVNAMES))
        return std::nullopt;
    auto* block = static_cast<const char*>(GlobalLock(names));
    DEVNAMES header;
    // The header is copied out, and the name is copied too before the block is unlocked, so
    // nothing returned points into the caller's memory.
    std::memcpy(&header, block, sizeof header);
    auto device = textAt(block, GlobalSize(names), header.wDeviceOffset);
    GlobalUnlock(names);
    return device;
}

// Puts bytes into a caller's block (grown as needed) or a new one.
HGLOBAL store(HGLOBAL existing, const std::vector<char>& bytes)
{
    // A failed GlobalReAlloc leaves the old block valid, so it is freed before a new one is tried.
    // Either way the old handle may be dead afterwards, and the caller has to replace it with the
    // result, which may be null.
    HGLOBAL block = existing ? GlobalReAlloc(existing, bytes.size(), GMEM_MOVEABLE) : nullptr;
    if (!block) {
        if (existing)
            GlobalFree(existing);
        block = GlobalAlloc(GHND, bytes.size());
    }
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Lays out the header followed by three terminated strings, with offsets counted from the start of
// the block. The header takes 8 bytes, so an 8-letter driver name sits at 8 and the device name at
// 17.
std::vector<char> devNamesOf(const PrinterInfo& printer, bool isDefault)
{
    DEVNAMES header{};
    std::vector<char> bytes(sizeof header);
    auto add = [&](const std::string& text) {
        auto offset = static_cast<WORD>(bytes.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back('\0');
        return offset;
    };
    header.wDriverOffset = add(printer.driver);
    header.wDeviceOffset = add(printer.name);
    header.wOutputOffset = add(printer.port);
    header.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    // Written last, because the offsets are known only once the strings have been added.
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

std::vector<char> devModeOf(const PrinterInfo& printer, int paperSize, bool landscape, WORD copies)
{
    DEVMODEA mode{};
    // Copies at most one character less than the field holds; the zeroed structure supplies the
    // terminator for a longer name.
    std::strncpy(mode.dmDeviceName, printer.name.c_str(), CCHDEVICENAME - 1);
    mode.dmSpecVersion = DM_SPECVERSION;
    mode.dmSize = sizeof mode;
    // Names the fields that are filled in; readers, PrintDlgA among them, ignore those without
    // their bit.
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_COPIES;
    mode.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    mode.dmPaperSize = static_cast<short>(paperSize);
    mode.dmPrintQuality = static_cast<short>(printer.resolution);
    // A caller that left the copy count at 0 gets one copy.
    mode.dmCopies = static_cast<short>(std::max<WORD>(1, copies));
    std::vector<char> bytes(sizeof mode);
    std::memcpy(bytes.data(), &mode, sizeof mode);
    return bytes;
}

// Builds the dialog in dialog units, with one 12-unit row for each printer and everything below
// shifted to match. For two printers printerBottom is 43, the paper and orientation boxes start at
// 55, the buttons at 117, and the dialog is 138 high.
DialogTemplate setupTemplate(const Choice& choice)
{
    using gui::dialogItem;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.hasFont = true;
    t.pointSize = 8;
    t.face = "MS Shell Dlg";
    t.title = "Print Setup";
    auto n = static_cast<short>(choice.printers.size());
    short printerBottom = static_cast<short>(19 + 12 * n);
    t.items.push_back(dialogItem(kButtonAtom, BS_GROUPBOX, -1, 7, 7, 246,
                                 static_cast<short>(printerBottom - 1), "Printer"));
    // WS_GROUP on the first button opens the radio group and the next control with WS_GROUP closes
    // it; within it, checking one button clears the others.
    for (short i = 0; i < n; ++i)
        t.items.push_back(dialogItem(
            kButtonAtom, BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0),
            print_setup::kPrinterFirst + i, 16, static_cast<short>(19 + 12 * i), 228, 10,
            choice.printers[static_cast<size_t>(i)].name));
    short y = static_cast<short>(printerBottom + 12);
    t.items.push_back(
        dialogItem(kButtonAtom, BS_GROUPBOX | WS_GROUP, -1, 7, y, 120, 54, "Paper"));
    const char* paperNames[] = {"Letter", "Legal", "A4"};
    for (short i = 0; i < 3; ++i)
        t.items.push_back(dialogItem(
            kButtonAtom, BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
            kPapers[i].first, 16, static_cast<short>(y + 12 + 12 * i), 100, 10, paperNames[i]));
    t.items.push_back(
        dialogItem(kButtonAtom, BS_GROUPBOX | WS_GROUP, -1, 133, y, 120, 54, "Orientation"));
    t.items.push_back(dialogItem(kButtonAtom, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                                 print_setup::kPortrait, 142, static_cast<short>(y + 12), 100,
                                 10, "P&ortrait"));
    t.items.push_back(dialogItem(kButtonAtom, BS_AUTORADIOBUTTON, print_setup::kLandscape, 142,
                                 static_cast<short>(y + 24), 100, 10, "L&andscape"));
    short buttons = static_cast<short>(y + 62);
    t.items.push_back(dialogItem(kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK,
                                 149, buttons, 50, 14, "OK"));
    t.items.push_back(dialogItem(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 203, buttons,
                                 50, 14, "Cancel"));
    t.cx = 260;
    t.cy = static_cast<short>(buttons + 21);
    return t;
}

// The Choice arrives with WM_INITDIALOG and is kept in DWLP_USER; messages before that find a null
// pointer there. It is changed only on OK, so Cancel leaves it as it was.
INT_PTR setupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* choice = reinterpret_cast<Choice*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        choice = reinterpret_cast<Choice*>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        int last = print_setup::kPrinterFirst + static_cast<int>(choice->printers.size()) - 1;
        CheckRadioButton(dialog, print_setup::kPrinterFirst, last,
                         print_setup::kPrinterFirst + static_cast<int>(choice->printer));
        // A paper size that is none of the three leaves all buttons unchecked. OK then finds no
        // checked button and keeps the size that came in, so it survives the dialog.
        for (auto [id, paper] : kPapers)
            CheckDlgButton(dialog, id, paper == choice->paperSize ? BST_CHECKED : BST_UNCHECKED);
        CheckRadioButton(dialog, print_setup::kPortrait, print_setup::kLandscape,
                         choice->landscape ? print_setup::kLandscape : print_setup::kPortrait);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && choice) {
            for (size_t i = 0; i < choice->printers.size(); ++i)
                if (IsDlgButtonChecked(dialog, print_setup::kPrinterFirst + static_cast<int>(i)))
                    choice->printer = i;
            for (auto [id, paper] : kPapers)
                if (IsDlgButtonChecked(dialog, id))
                    choice->paperSize = paper;
            choice->landscape = IsDlgButtonChecked(dialog, print_setup::kLandscape);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Records the code and gives the FALSE that PrintDlgA returns, so each failure is a single
// statement.
BOOL fail(DWORD error)
{
    lastError = error;
    return FALSE;
}

}  // namespace

void setCommonDialogError(DWORD error)
{
    lastError = error;
}

}  // namespace platform

using namespace platform;

DWORD CommDlgExtendedError()
{
    return lastError;
}

// Determines a printer, paper and orientation, from the default printer alone or through the
// dialog, and hands them back as DEVNAMES and DEVMODE blocks that belong to the caller. The error
// is reset first, so a code read afterwards comes from this call.
BOOL PrintDlgA(PRINTDLGA* pd)
{
    setCommonDialogError(0);
    if (!pd || (pd->lStructSize != sizeof(PRINTDLGA) && pd->lStructSize != 66))
        return fail(CDERR_STRUCTSIZE);
    Choice choice;
    choice.printers = Printers::all();
    auto defaultPrinter = Printers::defaultPrinter();
    // From here on there is at least one printer, so index 0 is valid. A missing default matters
    // only when the default was asked for.
    if (choice.printers.empty() || (!defaultPrinter && (pd->Flags & PD_RETURNDEFAULT)))
        return fail(PDERR_NODEFAULTPRN);
    auto indexOf = [&](const std::string& name) -> std::optional<size_t> {
        for (size_t i = 0; i < choice.printers.size(); ++i)
            if (equalsIgnoreCase(choice.printers[i].name, name))
                return i;
        return std::nullopt;
    };
    // Falls back to the first printer when there is no default or the list does not contain it.
    choice.printer = defaultPrinter ? indexOf(defaultPrinter->name).value_or(0) : 0;
    if (pd->Flags & PD_RETURNDEFAULT) {
        // The defaults are returned in new blocks, so the caller must not pass any in.
        if (pd->hDevMode || pd->hDevNames)
            return fail(PDERR_RETDEFFAILURE);
    } else {
        // A printer named by the caller is preselected; a name no longer in the list leaves the
        // default selected.
        if (auto device = deviceOf(pd->hDevNames))
            if (auto i = indexOf(*device))
                choice.printer = *i;
        choice.paperSize = choice.printers[choice.printer].paperSize;
        // The block must at least reach the end of the paper fields. A shorter or longer structure
        // is accepted: only what fits is copied, and the rest of `mode` stays zero.
        if (pd->hDevMode && GlobalSize(pd->hDevMode) >= offsetof(DEVMODEA, dmScale)) {
            DEVMODEA mode{};
            std::memcpy(&mode, GlobalLock(pd->hDevMode),
                        std::min(GlobalSize(pd->hDevMode), sizeof mode));
            GlobalUnlock(pd->hDevMode);
            // The caller's settings override the printer's own paper size only where dmFields
            // marks them as valid.
            if (mode.dmFields & DM_PAPERSIZE)
                choice.paperSize = mode.dmPaperSize;
            if (mode.dmFields & DM_ORIENTATION)
                choice.landscape = mode.dmOrientation == DMORIENT_LANDSCAPE;
        }
        DialogTemplate dialog = setupTemplate(choice);
        // `choice` lives on this stack frame, which is enough because the call returns only after
        // the dialog has ended.
        INT_PTR result = runDialogFromTemplate(nullptr, dialog, pd->hwndOwner, setupProc,
                                               reinterpret_cast<LPARAM>(&choice));
        if (result == -1)
            return fail(CDERR_DIALOGFAILURE);
        // Cancel returns FALSE with the error still 0, which lets the caller tell it from a
        // failure. The caller's blocks are untouched at this point.
        if (result != IDOK)
            return FALSE;
    }
    const PrinterInfo& chosen = choice.printers[choice.printer];
    bool isDefault = defaultPrinter && equalsIgnoreCase(defaultPrinter->name, chosen.name);
    // The handles passed in are given up here and replaced by the results, even if an allocation
    // fails.
    pd->hDevNames = store(pd->hDevNames, devNamesOf(chosen, isDefault));
    pd->hDevMode =
        store(pd->hDevMode, devModeOf(chosen, choice.paperSize, choice.landscape, pd->nCopies));
    if (!pd->hDevNames || !pd->hDevMode)
        return fail(CDERR_MEMALLOCFAILURE);
    // Both flags are served by the same CreateDCA call. The DEVMODE stays locked while it is being
    // read.
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd->hDevMode));
        pd->hDC = CreateDCA(chosen.driver.c_str(), chosen.name.c_str(), chosen.port.c_str(), mode);
        GlobalUnlock(pd->hDevMode);
    }
    return TRUE;
}
