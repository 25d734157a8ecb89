/*
 * Wraps a window of the grid control's class as a CWnd: most methods pack their arguments into one
 * message or control function and cast the reply back. Messages that the framework does not handle
 * go on to the control's own window procedure, which does the real work. The window must be made
 * with create() before the other calls are of use. The grid's cell editors are wrapped on demand
 * in this same class, which is why it also carries list and combo calls.
 */
#include "shell/grid/CHGrid.h"

#include "platform/framework/WinApp.h"

namespace kez {

using namespace platform::grid;

// The framework's destructor destroys the window; the editors' wrappers are not attached to
// their windows, which go with the grid's.
CHGrid::~CHGrid() = default;

WNDPROC* CHGrid::GetSuperWndProcAddr()
{
    // The lookup runs once, at the first call, and its result is kept for all grids. The window
    // class must therefore be registered by then; create() calls WidgetsInit before it makes the
    // window.
    static WNDPROC proc = [] {
        WNDCLASSA wc{};
        return GetClassInfoA(AfxGetInstanceHandle(), kGridClass, &wc) ? wc.lpfnWndProc : nullptr;
    }();
    return &proc;
}

BOOL CHGrid::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*)
{
    // FALSE leaves a notification unhandled here, so the parent window gets to process it.
    return FALSE;
}

LRESULT CHGrid::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without this step the control's own messages would end in the default procedure, which
    // ignores them, and the grid would neither draw nor answer.
    if (WNDPROC proc = *GetSuperWndProcAddr())
        return ::CallWindowProcA(proc, m_hWnd, message, wParam, lParam);
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CHGrid::create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    WidgetsInit();  // the program calls it at start-up; a second call does nothing
    BOOL created = Create(kGridClass, windowName, style, rect, parent, id);
    // initGrid() needs a live window, so it is skipped when creation fails and the caller just
    // gets FALSE.
    if (created)
        initGrid();
    return created;
}

CFont* CHGrid::SetFont(CFont* font, BOOL redraw)
{
    // The reply is taken as the handle of the font used before; a null font is passed on as a null
    // handle.
    auto previous = reinterpret_cast<HFONT>(
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->GetSafeHandle() : nullptr), redraw));
    return previous ? CFont::FromHandle(previous) : nullptr;
}

HGDIOBJ CHGrid::setGridFont(HGDIOBJ fontOrBrush, BOOL redraw)
{
    return reinterpret_cast<HGDIOBJ>(
        SendMessage(HGM_SETGRIDFONT, reinterpret_cast<WPARAM>(fontOrBrush), redraw));
}

HGFIELD CHGrid::createField(const char* name, DWORD flags, int width, int unit, char letter1,
                            char letter2, char letter3, char letter4, int widthB, int kind,
                            DWORD style, const char* format)
{
    // No window is involved yet: the field belongs to no grid until its handle is passed to
    // addField().
    return HGFieldCreate(name, flags, width, unit, letter1, letter2, letter3, letter4, widthB, kind,
                         style, format);
}

int CHGrid::addField(HGFIELD field)
{
    return static_cast<int>(SendMessage(HGM_ADDFIELD, 0, reinterpret_cast<LPARAM>(field)));
}

int CHGrid::addRecord(const char* data)
{
    // No length goes with the pointer, so the data must have the layout that the grid expects from
    // its fields.
    return static_cast<int>(SendMessage(HGM_ADDRECORD, 0, reinterpret_cast<LPARAM>(data)));
}

// For this and the other numbered methods, the constant sent tells which request the control gets.
LRESULT CHGrid::message1326(BOOL repaint) { return SendMessage(HGM_DELETEALLRECORDS, repaint); }
LRESULT CHGrid::message1329(BOOL erase) { return SendMessage(HGM_RECALC, erase); }

int CHGrid::getCellText(int field, int record, char* buffer, WORD size)
{
    // The size is a WORD, so a buffer can be declared as at most 65535 bytes.
    return HGGetCellText(m_hWnd, field, record, buffer, size);
}

BOOL CHGrid::setCellString(int field, int record, const char* data)
{
    return HGSetCellString(m_hWnd, field, record, data);
}

DWORD CHGrid::currentCell(DWORD* cell)
{
    return static_cast<DWORD>(SendMessage(HGM_GETCURRENTCELL, 0, reinterpret_cast<LPARAM>(cell)));
}

LRESULT CHGrid::setCurrentCell(int flag, int field, int record)
{
    // Field and record travel together in lParam, packed by packCell, which leaves wParam free for
    // the flag. message1385 packs its cell the same way.
    return SendMessage(HGM_SETCURRENTCELL, static_cast<WPARAM>(flag),
                       static_cast<LPARAM>(packCell(field, record)));
}

DWORD CHGrid::message1384() { return static_cast<DWORD>(SendMessage(HGM_GETTARGET)); }

LRESULT CHGrid::message1385(int field, int record)
{
    return SendMessage(HGM_SETSELECTION, 0, static_cast<LPARAM>(packCell(field, record)));
}

int CHGrid::topRow() { return static_cast<int>(SendMessage(HGM_GETTOPRECORD)); }

int CHGrid::scrollToRow(int record)
{
    return static_cast<int>(SendMessage(HGM_SCROLLTORECORD, static_cast<WPARAM>(record)));
}

int CHGrid::message1344() { return static_cast<int>(SendMessage(HGM_GETFIRSTRECORD)); }
BOOL CHGrid::message1349() { return static_cast<BOOL>(SendMessage(HGM_GETEDITCHANGED)); }
int CHGrid::message1341() { return static_cast<int>(SendMessage(HGM_GETRECORDCOUNT)); }
int CHGrid::message1338() { return static_cast<int>(SendMessage(HGM_GETRECORDHEIGHT)); }
int CHGrid::message1336() { return static_cast<int>(SendMessage(HGM_GETNUMBERWIDTH)); }
int CHGrid::message1342() { return static_cast<int>(SendMessage(HGM_GETFIRSTFIELD)); }

LRESULT CHGrid::message1347(int count)
{
    return SendMessage(HGM_SETFIXEDFIELDS, static_cast<WPARAM>(count));
}

int CHGrid::message1438(int field)
{
    return static_cast<int>(SendMessage(HGM_GETFIELDWIDTH, static_cast<WPARAM>(field)));
}

LRESULT CHGrid::message1439(int field, int width)
{
    return SendMessage(HGM_SETFIELDWIDTH, static_cast<WPARAM>(field), width);
}

// Gives the editor window of a field as an object of this class, or null if the field has no
// window or is not of one of the five listed kinds. The grid owns the wrapper, so callers must not
// delete it or keep it longer than the grid.
CHGrid* CHGrid::cellControl(int field)
{
    auto hwnd = reinterpret_cast<HWND>(SendMessage(HGM_GETFIELDCONTROL, static_cast<WPARAM>(field)));
    int kind = static_cast<int>(SendMessage(HGM_GETFIELDKIND, static_cast<WPARAM>(field)));
    if (!hwnd || (kind != HGK_CHECK && kind != HGK_DROPDOWN && kind != HGK_EDIT &&
                  kind != HGK_COMBO && kind != HGK_LIST))
        return nullptr;
    // Indexing the map adds an empty entry for a new window, which is filled just below; later
    // calls for the same window return the same wrapper.
    std::unique_ptr<CHGrid>& wrapper = editors_[hwnd];
    if (!wrapper) {
        wrapper = std::make_unique<CHGrid>();
        // The handle is only stored, not attached or subclassed, so the editor keeps its own
        // window procedure and the wrapper serves just for sending messages to it.
        wrapper->m_hWnd = hwnd;
    }
    return wrapper.get();
}

// This and the calls below go to this object's own window, so for a field's list they must be made
// on the wrapper from cellControl(), not on the grid.
LRESULT CHGrid::message1175() { return SendMessage(HLM_RESETCONTENT); }

int CHGrid::message1199(const char* text)
{
    return static_cast<int>(SendMessage(HLM_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CHGrid::addComboItem(const char* data, const char* extraData)
{
    return HCAddItemEx(m_hWnd, data, extraData);
}

int CHGrid::message1201(int start, const char* data)
{
    return static_cast<int>(
        SendMessage(HLM_FINDDATA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(data)));
}

LRESULT CHGrid::message1211(char* buffer)
{
    // The control is not told the buffer's size, so the caller must provide enough room for the
    // longest code in the list.
    return SendMessage(HLM_GETSELCODE, 0, reinterpret_cast<LPARAM>(buffer));
}

int CHGrid::message1234() { return static_cast<int>(SendMessage(HLM_GETCURSEL)); }

int CHGrid::message1255(int index)
{
    return static_cast<int>(SendMessage(HLM_SETTOPINDEX, static_cast<WPARAM>(index)));
}

}  // namespace kez
