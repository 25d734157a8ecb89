// Dialogs from templates: the font and dialog units, the window and its controls, WM_INITDIALOG
// and its focus rule, modal loops and EndDialog, DefDlgProc, the default push button and the
// control helpers by id.

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui/Menu.h"
#include "platform/gui/Modal.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/internal/Control.h"
#include "platform/gui/internal/Dialog.h"
#include "platform/gui/internal/WindowManager.h"
#include "platform/os/LastError.h"
#include "platform/os/Text.h"
#include "platform/resources/Modules.h"
#include "platform/resources/ResourceTemplates.h"

namespace platform::gui {

namespace {

// Builds dialog windows from decoded templates and runs them, modeless or in a modal loop. Each
// dialog made here carries a DialogInfo, attached as a window property once the window exists and
// deleted on WM_NCDESTROY, so code handling earlier messages must cope with its absence.
// DefDlgProcA offers a message to the dialog procedure first and falls back to the default
// handling, which owns focus restoring and the default push button. EndDialog only records the
// result and hides the window; the modal runner notices the flag, re-enables the owner and
// destroys the dialog. The helpers by id look the control up afresh on every call.
constexpr char kDialogInfoProperty[] = "KezDialogInfo";
constexpr char kHelpIdProperty[] = "KezContextHelpId";

// Gives nullptr for an atom outside this table, which createControls takes as a reason to leave
// the item out.
const char* classOfAtom(WORD atom)
{
    switch (atom) {
    case kButtonAtom: return WC_BUTTONA;
    case kEditAtom: return WC_EDITA;
    case kStaticAtom: return WC_STATICA;
    case kListBoxAtom: return WC_LISTBOXA;
    case kScrollBarAtom: return WC_SCROLLBARA;
    case kComboBoxAtom: return WC_COMBOBOXA;
    default: return nullptr;
    }
}

HFONT createDialogFont(const DialogTemplate& t)
{
    HDC screen = GetDC(nullptr);
    // A negative height asks for a character height rather than a cell height. At 96 dots per
    // inch, 8 points become -MulDiv(8, 96, 72) = -11.
    int height = -MulDiv(t.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFontA(height, 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, 0, 0,
                       t.charset, 0, 0, 0, 0, t.face.c_str());
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. The far edges are converted from x + cx and y + cy, not from the size alone, so controls
// that touch in units also touch in pixels. With a base width of 7, x = 1 and cx = 1 give left 2
// and right 4, and a neighbour at x = 2 starts at 4 as well.
RECT dialogUnitsToPixels(SIZE base, short x, short y, short cx, short cy)
{
    return {MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8), MulDiv(x + cx, base.cx, 4),
            MulDiv(y + cy, base.cy, 8)};
}

// The window's first descendant with WS_TABSTOP that can take the focus.
HWND firstTabStop(HWND dialog)
{
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    return first;
}

// Searches direct children only and goes by the current look, which moves with the focus. It is
// therefore just the fallback for DM_GETDEFID when no default id has been stored.
HWND findDefaultPushButton(HWND dialog)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return c;
    return nullptr;
}

bool isPushButton(HWND hwnd)
{
    return hwnd && (SendMessageA(hwnd, WM_GETDLGCODE, 0, 0) &
                    (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// Does nothing for anything but a push button, because BM_SETSTYLE would turn a check box or radio
// button into a push button.
void setButtonDefault(HWND button, bool isDefault)
{
    if (!isPushButton(button))
        return;
    SendMessageA(button, BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// The default look belongs to the focused push button, else to the dialog's default button.
void showDefaultButton(HWND dialog, HWND focus)
{
    // The id comes through DM_GETDEFID, so a dialog procedure that answers that message also
    // decides which button is marked here.
    HWND defaultButton = GetDlgItem(dialog, defaultButtonId(dialog));
    bool focusIsPush = focus && GetParent(focus) == dialog && isPushButton(focus);
    HWND wanted = focusIsPush ? focus : defaultButton;
    // Other buttons lose the look before the wanted one gains it, so two are not marked at once.
    // Buttons already in the right state are left alone, which saves a repaint.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != wanted && (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            setButtonDefault(c, false);
    if (wanted && !(SendMessageA(wanted, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        setButtonDefault(wanted, true);
}

// Returns the dialog itself as a sign of success, or nullptr when a control could not be created
// and the template lacks DS_NOFAILCREATE. Controls made before the failure are left for the caller
// to destroy along with the dialog.
HWND createControls(HWND dialog, HINSTANCE instance, const DialogTemplate& t, DialogInfo& info)
{
    for (const DialogItemTemplate& item : t.items) {
        const char* cls = item.classAtom ? classOfAtom(item.classAtom) : item.className.c_str();
        if (!cls)
            continue;
        // A numeric title is passed on as text in the "#number" form, so 12 becomes "#12".
        std::string title = item.titleNumber ? "#" + std::to_string(*item.titleNumber) : item.title;
        DWORD style = item.style | WS_CHILD;
        DWORD exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
        // The classic look gives bordered fields a sunken edge.
        if ((style & WS_BORDER) && (equalsIgnoreCase(cls, WC_EDITA) ||
                                    equalsIgnoreCase(cls, WC_LISTBOXA))) {
            style &= ~WS_BORDER;
            exStyle |= WS_EX_CLIENTEDGE;
        }
        RECT r = dialogUnitsToPixels(info.baseUnits, item.x, item.y, item.cx, item.cy);
        void* data = item.creationData.empty() ? nullptr
                                               : const_cast<char*>(item.creationData.data());
        // For a child window the menu argument carries the control id, of which the low 16 bits
        // are kept.
        HWND control = CreateWindowExA(exStyle, cls, title.c_str(), style, r.left, r.top,
                                       rectWidth(r), rectHeight(r), dialog,
                                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id & 0xFFFF)),
                                       instance, data);
        if (!control) {
            if (!(t.style & DS_NOFAILCREATE))
                return nullptr;
            continue;
        }
        if (item.helpId)
            SetWindowContextHelpId(control, item.helpId);
        // The template's default push button stays the default while others take the look.
        if (!info.defaultId && (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            info.defaultId = static_cast<int>(item.id & 0xFFFF);
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(info.font), FALSE);
    }
    return dialog;
}

// Messages whose answer is the dialog procedure's return value rather than DWLP_MSGRESULT.
bool answersDirectly(UINT message)
{
    return message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
           message == WM_CHARTOITEM || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

LRESULT defaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This is null while CreateWindowExA is still running and after WM_NCDESTROY, hence the checks
    // in the cases below.
    DialogInfo* info = dialogInfo(dialog);
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(dialog, &r);
        auto hdc = reinterpret_cast<HDC>(wParam);
        // Asking the dialog by message lets its procedure choose the background brush. DefDlgProcA
        // returns the procedure's answer to this message even when it is zero, without going on to
        // the default, so the default brush has to be fetched explicitly below.
        LRESULT brush = SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog));
        if (!brush)
            brush = DefWindowProcA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog));
        FillRect(hdc, &r, reinterpret_cast<HBRUSH>(brush));
        return 1;
    }
    case WM_CLOSE:
        // Closing is turned into a press of Cancel, so the dialog procedure decides whether the
        // dialog ends. It is posted and therefore handled after WM_CLOSE has returned; without a
        // Cancel button lParam is null.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_ACTIVATE:
        if (!info)
            break;
        // Deactivation remembers the focused descendant, and activation gives the focus back to
        // it. If that control has since been destroyed, the first tab stop takes its place.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(dialog, focus))
                info->savedFocus = focus;
        } else if (info->savedFocus && IsWindow(info->savedFocus)) {
            SetFocus(info->savedFocus);
        } else {
            setDialogFocus(dialog, firstTabStop(dialog));
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog window does not keep the focus itself but hands it on to a control, if it has
        // one that can take it.
        if (info && info->savedFocus && IsWindow(info->savedFocus))
            SetFocus(info->savedFocus);
        else if (HWND first = firstTabStop(dialog))
            setDialogFocus(dialog, first);
        return 0;
    case WM_NEXTDLGCTL: {
        // With a nonzero lParam, wParam is the handle of the control to focus. Otherwise wParam is
        // a direction: zero moves to the next tab stop, nonzero to the previous one.
        HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                             : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        setDialogFocus(dialog, target);
        return 0;
    }
    case DM_GETDEFID:
        // The stored id goes before the look, since a focused push button borrows the look without
        // becoming the dialog's default.
        if (info && info->defaultId)
            return MAKELONG(static_cast<WORD>(info->defaultId), DC_HASDEFID);
        if (HWND button = findDefaultPushButton(dialog))
            return MAKELONG(static_cast<WORD>(GetDlgCtrlID(button)), DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (info) {
            // The old button has to be found before the id is overwritten, because defaultButtonId
            // reads the stored value back through DM_GETDEFID.
            HWND old = GetDlgItem(dialog, defaultButtonId(dialog));
            info->defaultId = static_cast<int>(wParam);
            if (old)
                setButtonDefault(old, false);
            showDefaultButton(dialog, GetFocus());
        }
        return TRUE;
    case WM_SETFONT:
        if (info && wParam)
            info->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    case WM_NCDESTROY:
        if (info) {
            // The property goes first, so that dialogInfo no longer hands out the state that is
            // deleted below. The font is deleted only if it was created for this dialog; a stock
            // font is left alone.
            RemovePropA(dialog, kDialogInfoProperty);
            if (info->ownsFont)
                DeleteObject(info->font);
            delete info;
        }
        break;
    default: break;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

}  // namespace

// Null for a null handle and for a window without dialog state, so it also serves as the test for
// whether a window was made by createDialogFromTemplate.
DialogInfo* dialogInfo(HWND hwnd)
{
    return hwnd ? static_cast<DialogInfo*>(GetPropA(hwnd, kDialogInfoProperty)) : nullptr;
}

int defaultButtonId(HWND dialog)
{
    LRESULT answer = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    // The high word tells a real answer from a plain zero. Without it IDOK is assumed, which makes
    // an OK button the default in a dialog that names none.
    return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK;
}

void setDialogFocus(HWND dialog, HWND control)
{
    if (!control)
        return;
    // A control with selectable text gets all of it selected, so that typing replaces the old
    // contents.
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    if (dialogInfo(dialog))
        showDefaultButton(dialog, control);
}

// Records a focus change that has already happened, so it does not call SetFocus. Only the
// control's immediate parent is considered, and nothing happens if that is not a dialog.
void noteDialogFocus(HWND control)
{
    HWND dialog = GetParent(control);
    if (DialogInfo* info = dialogInfo(dialog)) {
        info->savedFocus = control;
        showDefaultButton(dialog, control);
    }
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

namespace platform {

SIZE dialogBaseUnits(HFONT font)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    GetTextExtentPoint32A(screen, kLetters, 52, &extent);
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // The width is the average over the 52 letters, rounded to the nearest pixel by halving in a
    // second step. An extent of 338 gives 338 / 26 = 13 and (13 + 1) / 2 = 7 for a true average of
    // 6.5.
    return {(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

// Creates the window hidden, attaches its state, adds the controls, sends WM_INITDIALOG and only
// then shows it if the template asks for WS_VISIBLE. Returns nullptr when the window or a required
// control fails, or when the dialog procedure destroys the dialog during WM_INITDIALOG.
HWND createDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner,
                              DLGPROC proc, LPARAM param, DWORD templateId)
{
    registerDialogClass();
    auto info = std::make_unique<DialogInfo>();
    if (t.hasFont && !t.face.empty()) {
        info->font = createDialogFont(t);
        info->ownsFont = true;
    } else {
        info->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    info->baseUnits = dialogBaseUnits(info->font);

    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    bool child = style & WS_CHILD;
    HMENU menu = t.menu ? LoadMenuA(instance, t.menu->isNumber()
                                                  ? MAKEINTRESOURCEA(t.menu->number())
                                                  : t.menu->name().c_str())
                        : nullptr;
    RECT client = dialogUnitsToPixels(info->baseUnits, t.x, t.y, t.cx, t.cy);
    RECT frame{0, 0, rectWidth(client), rectHeight(client)};
    // The template's size describes the client area, so the frame, caption and menu bar are added
    // around it.
    AdjustWindowRectEx(&frame, style, menu != nullptr, exStyle);
    int width = rectWidth(frame);
    int height = rectHeight(frame);
    POINT at{client.left, client.top};
    if (child) {
        // Child dialogs are placed in their parent's client area.
    } else if (style & DS_CENTER) {
        RECT around{0, 0, Screen::size().cx, Screen::size().cy};
        if (owner && IsWindowVisible(owner))
            GetWindowRect(owner, &around);
        // Centred over a visible owner, otherwise on the screen. A dialog 200 wide on a screen 640
        // wide starts at (640 - 200) / 2 = 220.
        at = {around.left + (rectWidth(around) - width) / 2,
              around.top + (rectHeight(around) - height) / 2};
    } else if (!(style & DS_ABSALIGN) && owner) {
        ClientToScreen(owner, &at);
    }
    const char* cls = t.classAtom ? MAKEINTRESOURCEA(*t.classAtom)
                      : t.className.empty() ? WC_DIALOG : t.className.c_str();
    HWND dialog = CreateWindowExA(exStyle, cls, t.title.c_str(), style & ~WS_VISIBLE, at.x, at.y,
                                  width, height, owner, child ? nullptr : menu, instance, nullptr);
    // No window means no WM_NCDESTROY to clean up, so an owned font is deleted by hand while the
    // unique_ptr frees the state.
    if (!dialog) {
        if (info->ownsFont)
            DeleteObject(info->font);
        return nullptr;
    }
    // From here the window owns the state through its property. Later failures must destroy the
    // window rather than delete the state directly.
    DialogInfo* state = info.release();
    SetPropA(dialog, kDialogInfoProperty, state);
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    // The template's own help id wins. Otherwise a numbered template gets the base plus its
    // number, so 101 gives 0x20000 + 101 = 131173, and a template without a number gets none.
    DWORD helpId = t.helpId ? t.helpId : templateId ? kDialogHelpIdBase + templateId : 0;
    if (helpId)
        SetWindowContextHelpId(dialog, helpId);
    if (t.hasFont)
        SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    if (!createControls(dialog, instance, t, *state)) {
        DestroyWindow(dialog);
        return nullptr;
    }
    HWND focus = firstTabStop(dialog);
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), param) && IsWindow(dialog)) {
        // TRUE: the dialog manager gives the focus to the control named in wParam.
        focus = firstTabStop(dialog);
        setDialogFocus(dialog, focus);
    }
    if (!IsWindow(dialog))
        return nullptr;
    showDefaultButton(dialog, GetFocus());
    if (t.style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// Returns the EndDialog result, -1 if the dialog could not be created, or IDCANCEL if its window
// was destroyed without EndDialog.
INT_PTR runDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner,
                              DLGPROC proc, LPARAM param, DWORD templateId)
{
    // The owner is raised to its top-level window, so that the whole window is disabled and not
    // just a control inside it.
    if (owner)
        owner = GetAncestor(owner, GA_ROOT);
    // An owner that was already disabled, as under another modal dialog, is neither disabled nor
    // enabled by this function.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    HWND dialog = createDialogFromTemplate(instance, t, owner, proc, param, templateId);
    if (!dialog)
        return -1;
    DialogInfo* info = dialogInfo(dialog);
    // Set only after creation, so an EndDialog called during WM_INITDIALOG records its result
    // without touching the owner, which is not disabled yet. The loop below is then skipped.
    info->modal = true;
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    if (!info->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        // IsWindow is tested first, since a destroyed dialog has no state left to ask.
        ModalLoops::run(dialog, [&] { return !IsWindow(dialog) || dialogInfo(dialog)->ended; },
                        [&](MSG& msg) { return IsDialogMessageA(dialog, &msg) != FALSE; });
    }
    INT_PTR result = IDCANCEL;
    // The result must be read before DestroyWindow, which frees the state holding it.
    if (IsWindow(dialog) && dialogInfo(dialog)->ended)
        result = dialogInfo(dialog)->result;
    // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
    // the activation back.
    if (ownerWasEnabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (owner && IsWindow(owner))
        SetActiveWindow(owner);
    return result;
}

}  // namespace platform

namespace platform::gui {

std::optional<DialogTemplate> loadDialogTemplate(HINSTANCE instance, const char* name)
{
    auto bytes = ResourceModules::find(instance, ResourceId::fromArgument(RT_DIALOG),
                                       ResourceId::fromArgument(name));
    // A template not found in the given module is looked for once more with a null module.
    if (!bytes)
        bytes = ResourceModules::find(nullptr, ResourceId::fromArgument(RT_DIALOG),
                                      ResourceId::fromArgument(name));
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    auto decoded = decodeDialog(*bytes);
    if (!decoded)
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return decoded;
}

// A template known by name yields 0, which createDialogFromTemplate treats as having no number for
// a help id.
DWORD dialogTemplateNumber(const char* name)
{
    ResourceId id = ResourceId::fromArgument(name);
    return id.isNumber() ? id.number() : 0;
}

// Builds one control for a template held in memory. A nonzero classAtom takes precedence over
// className when the control is created, and coordinates are in dialog units.
DialogItemTemplate dialogItem(WORD classAtom, DWORD style, int id, short x, short y, short cx,
                              short cy, std::string title, std::string className)
{
    DialogItemTemplate t;
    t.classAtom = classAtom;
    t.className = std::move(className);
    t.style = WS_CHILD | WS_VISIBLE | style;
    t.id = static_cast<DWORD>(id);
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    t.title = std::move(title);
    return t;
}

void registerDialogClass()
{
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProcA;
    // The extra bytes hold the message result, the dialog procedure and the program's own word, at
    // the DWLP_ offsets used by DefDlgProcA.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "#32770";
    registerSystemClass(wc, 0x8002);
}

}  // namespace platform::gui

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (proc) {
        // Cleared before each call, so a procedure that returns TRUE without setting a result
        // answers 0 and not a leftover from an earlier message.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        // The procedure may have destroyed the dialog, in which case its window words can no
        // longer be read.
        if (!IsWindow(dialog))
            return handled;
        // This comes before the test of handled, since for these messages even a zero return is
        // the answer itself.
        if (answersDirectly(message))
            return handled;
        if (handled)
            return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    if (!IsWindow(dialog))
        return 0;
    return defaultDialogHandling(dialog, message, wParam, lParam);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc,
                        LPARAM param)
{
    auto t = loadDialogTemplate(instance, name);
    if (!t)
        return -1;
    return runDialogFromTemplate(instance, *t, owner, proc, param, dialogTemplateNumber(name));
}

INT_PTR DialogBoxA(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc)
{
    return DialogBoxParamA(instance, name, owner, proc, 0);
}

HWND CreateDialogParamA(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc,
                        LPARAM param)
{
    auto t = loadDialogTemplate(instance, name);
    if (!t)
        return nullptr;
    return createDialogFromTemplate(instance, *t, owner, proc, param, dialogTemplateNumber(name));
}

HWND CreateDialogA(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc)
{
    return CreateDialogParamA(instance, name, owner, proc, 0);
}

// Does not destroy the window or leave the loop itself. It sets the flag that the loop in
// runDialogFromTemplate checks, so code after this call in the dialog procedure still runs with a
// valid window.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogInfo* info = dialogInfo(dialog);
    if (!info) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    info->ended = true;
    info->result = result;
    if (info->modal) {
        // The owner comes back before the dialog goes, so that activation returns to it.
        if (HWND owner = GetWindow(dialog, GW_OWNER))
            EnableWindow(owner, TRUE);
    }
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    DialogInfo* info = dialogInfo(dialog);
    if (!info || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Each edge is converted on its own. With base units of 6 by 13, left 10 becomes 15 and top 8
    // becomes 13.
    SIZE b = info->baseUnits;
    *rect = {MulDiv(rect->left, b.cx, 4), MulDiv(rect->top, b.cy, 8), MulDiv(rect->right, b.cx, 4),
             MulDiv(rect->bottom, b.cy, 8)};
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    SIZE b = dialogBaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    // The width goes in the low word and the height in the high word, both for the system font, so
    // they need not match a dialog with a font of its own.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(b.cx), static_cast<WORD>(b.cy)));
}

// A missing control gives 0, which cannot be told from a control that answers 0.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text)
{
    HWND control = GetDlgItem(dialog, id);
    return control && SetWindowTextA(control, text);
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // The buffer is emptied for a missing control, so callers that ignore the return value do
        // not read old contents.
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits print differently by sign: 0xFFFFFFFF becomes "-1" when signed and
    // "4294967295" when not.
    std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

// Returns 0 on failure as well as for a real zero; only translated tells them apart. Blanks around
// the number are accepted, so " 42 " reads as 42, but "42x" and empty text fail.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    std::string text = windowText(control);
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    const char* begin = text.c_str() + start;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise spoil the check below.
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == begin || (end && *end) || errno == ERANGE)
        return 0;
    // The 64-bit value holds both ranges, so they can be checked before narrowing: 3000000000
    // passes as unsigned but fails as signed, and -5 the other way round.
    if (isSigned ? (value < INT32_MIN || value > INT32_MAX) : (value < 0 || value > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, check, 0);
    // Reports whether the control exists, not whether it took the check state.
    return GetDlgItem(dialog, id) != nullptr;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

// Both ends of the range are included and ids without a control are passed over. A checkId outside
// the range leaves every button in it unchecked.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id)
        SendDlgItemMessageA(dialog, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

BOOL SetWindowContextHelpId(HWND hwnd, DWORD helpId)
{
    // The number itself is stored as the property's handle value, so there is no memory to free.
    return SetPropA(hwnd, kHelpIdProperty, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(helpId)));
}

DWORD GetWindowContextHelpId(HWND hwnd)
{
    // A window without the property yields a null handle and so a help id of 0.
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(GetPropA(hwnd, kHelpIdProperty)));
}
