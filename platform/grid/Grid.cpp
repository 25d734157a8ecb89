// The grid window "HGrid": fields, records and cell texts, the current cell with its editors,
// scrolling by records and by fields (the fixed fields stay in place), fonts, and painting in
// the classic look: a button-face title row and record-number column, cells ruled in light
// grey, the current cell framed.

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/grid/Grid.h"
#include "platform/grid/internal/ListEditor.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gdi/SystemMetrics.h"

namespace platform::grid {

// Runs a grid window whose cells are strings held in memory and edited through hidden child
// controls, one for each field that can be edited. gridProc keeps a Grid object with each window
// and passes messages to Grid::handle, which routes them to painting, scrolling, moving and
// editing. Moves of the current cell go through moveTo, which first ends a running edit and tells
// the parent by WM_COMMAND; the parent may call back into the grid while it is told. The exported
// functions at the end reach the same strings through GridCells. WidgetsInit registers the window
// class, so it has to run before a grid is created.
struct FieldDesc {
    std::string name;
    DWORD flags = 0;
    int width = 0;  // pixels
    int widthB = 0;
    char letters[4] = {};
    int kind = HGK_EDIT;
    DWORD style = 0;
    std::string format;
    // Null when the kind has no editor or the control could not be created. beginEdit then refuses
    // the cell, and list fields show their stored code as it is.
    HWND editor = nullptr;
};

// Declared ahead and outside the unnamed namespace so that the friend declaration inside Grid
// names this type.
struct GridCells;

namespace {

// With at most 0xFFFE records the highest index is 0xFFFD, so a real record can't be mistaken for
// the 0xFFFF mark.
constexpr int kMaxRecords = 0xFFFE;  // 0xFFFF is "no record" in a packed cell
constexpr int kWheelRecords = 3;
constexpr int kTextInset = 3;
constexpr char kEditProcProp[] = "HGridEditProc";

// Fields of these kinds store a code in the cell; the list editor turns it into the text that is
// shown, and back.
bool hasListEditor(int kind)
{
    return kind == HGK_DROPDOWN || kind == HGK_COMBO || kind == HGK_LIST;
}

bool hasEditor(int kind)
{
    return hasListEditor(kind) || kind == HGK_EDIT || kind == HGK_CHECK;
}

// State and behaviour of one grid window. Work is done on the window's own messages, but notify
// calls the parent synchronously, so members must be consistent before each notify and may have
// changed after it.
class Grid {
public:
    explicit Grid(HWND hwnd) : hwnd_(hwnd) {}

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend struct platform::grid::GridCells;

    // ---- geometry ----
    DWORD style() const { return static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE)); }
    HFONT cellFont() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
    // Falls back to the cell font, so a grid without a font of its own for titles draws titles and
    // record numbers like its cells.
    HFONT titleFont() const { return gridFont_ ? gridFont_ : cellFont(); }
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    int recordCount() const { return static_cast<int>(records_.size()); }
    int titleHeight() const { return (style() & HGS_TITLES) ? rowHeight_ : 0; }
    int numberWidth() const { return (style() & HGS_NORECORDNUMBERS) ? 0 : numberWidth_; }
    RECT client() const
    {
        RECT r;
        GetClientRect(hwnd_, &r);
        return r;
    }
    // Whole records that fit under the title row, but at least 1, so that paging still moves in a
    // tiny window. A client height of 200 with an 18-pixel title and 18-pixel rows gives 182 / 18
    // = 10.
    int fullRowsShown() const
    {
        return std::max(1, (client().bottom - titleHeight()) / std::max(1, rowHeight_));
    }
    // The highest top record that still fills the window: 100 records with 10 rows shown give 90.
    // It is 0 when all records fit.
    int maxTop() const { return std::max(0, recordCount() - fullRowsShown()); }
    int maxFirstField() const;
    // Left edge of a field in client coordinates, or -1 when it is scrolled out of view.
    int fieldLeft(int field) const;
    bool cellRect(int field, int record, RECT* r) const;
    bool hitTest(POINT pt, int* field, int* record) const;

    void metrics();
    void updateScrollBars();
    void setTop(int top);
    void setFirstField(int first);
    void ensureVisible(int field, int record);
    void invalidateCell(int field, int record);

    // ---- cells ----
    bool validCell(int field, int record) const
    {
        // A current record of kNoRecord fails this test, which is how beginEdit turns away a grid
        // without a current cell.
        return field >= 0 && field < fieldCount() && record >= 0 && record < recordCount();
    }
    std::string shownText(int field, int record) const;

    // ---- the current cell and editing ----
    void notify(WORD code);
    void moveTo(int field, int record);
    void moveBy(int fields, int records);
    void beginEdit(const char* typed);
    bool endEdit(bool keep, bool refocus = true);
    void commitHere(bool refocus);
    void editorKey(UINT vk);
    // Answers null unless an edit is running, so endEdit has to read it before it clears editing_.
    HWND editor() const { return editing_ ? fields_[static_cast<size_t>(curField_)]->editor : nullptr; }
    bool ownsWindow(HWND other) const;

    // ---- messages ----
    LRESULT addField(HGFIELD desc);
    LRESULT addRecord(const char* data);
    void deleteAll(bool repaint);
    void paint();
    void paintRow(HDC hdc, int record, int y, const RECT& client);
    void key(UINT vk);
    void click(POINT pt, bool doubleClick);
    void scroll(int bar, WORD code);

    HWND hwnd_;
    // The grid owns the descriptions. The editor windows in them are children of the grid window
    // and are destroyed along with it.
    std::vector<std::unique_ptr<FieldDesc>> fields_;
    // Indexed by record, then field. Each record holds exactly one string per field; addField and
    // addRecord keep it so, and the cell accessors rely on it.
    std::vector<std::vector<std::string>> records_;
    // The first fixed_ fields stay in place when the grid scrolls sideways; kept between 0 and the
    // number of fields.
    int fixed_ = 0;
    // Kept at or above fixed_, because fieldLeft treats the fields from fixed_ up to this one as
    // scrolled away.
    int firstField_ = 0;  // first scrolled field shown
    int top_ = 0;
    int curField_ = 0;
    int curRecord_ = kNoRecord;
    // The cell a move is heading for, set just while an edit is being ended; -1 at other times.
    // HGM_GETTARGET reads the pair.
    int targetField_ = -1;
    int targetRecord_ = -1;
    unsigned moves_ = 0;  // counts moves, so that a move made during HGN_EDITEND wins
    bool editing_ = false;
    // Result of the last edit that was kept, read by the parent through HGM_GETEDITCHANGED. Escape
    // leaves it as it was.
    bool editChanged_ = false;
    // Cell data at the start of the edit; endEdit compares against it, so text typed and then
    // typed back counts as unchanged.
    std::string editOriginal_;
    // The fonts and the brush belong to whoever set them: the grid hands back the previous one and
    // does not delete them.
    HFONT font_ = nullptr;
    HFONT gridFont_ = nullptr;
    HBRUSH brush_ = nullptr;
    int rowHeight_ = 18;
    int numberWidth_ = 40;
};

// The pointer sits in the window's extra bytes at offset 0, put there by gridProc; it is null
// before WM_NCCREATE and after WM_NCDESTROY.
Grid* gridOf(HWND hwnd)
{
    return reinterpret_cast<Grid*>(GetWindowLongPtrA(hwnd, 0));
}

// The edit editors are "Edit" controls whose keys for moving and ending go to the grid.
LRESULT editorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read before the switch because WM_NCDESTROY removes the property and still has to pass the
    // message on to the old procedure.
    auto old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kEditProcProp));
    switch (message) {
    // Asks a dialog to leave all keys to the editor. Otherwise the dialog would take Tab, Enter
    // and Escape before the WM_KEYDOWN case below could see them.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_TAB:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            // These keys go to Grid::editorKey. Left and Right are not among them, so in an edit
            // control they move the caret.
            SendMessageA(GetParent(hwnd), kEditorKey, kKeyPressed, static_cast<LPARAM>(wParam));
            return 0;
        default: break;
        }
        break;
    case WM_CHAR:
        // Swallowing the key press doesn't stop TranslateMessage from making a character of Enter,
        // Tab or Escape, so these are dropped here to keep them from the edit control.
        if (wParam == '\r' || wParam == '\t' || wParam == 0x1B)
            return 0;
        break;
    case WM_SETFOCUS:
        // A hidden editor must not hold the focus, so it passes it to the grid. This is why
        // beginEdit shows the editor before it sets the focus to it.
        if (!IsWindowVisible(hwnd)) {
            SetFocus(GetParent(hwnd));
            return 0;
        }
        break;
    case WM_KILLFOCUS: {
        // The control finishes its own handling first, because the message to the grid may end the
        // edit and hide this window.
        LRESULT r = CallWindowProcA(old, hwnd, message, wParam, lParam);
        SendMessageA(GetParent(hwnd), kEditorKey, kLostFocus, static_cast<LPARAM>(wParam));
        return r;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(hwnd, kEditProcProp);
        break;
    default: break;
    }
    return CallWindowProcA(old, hwnd, message, wParam, lParam);
}

// Finds the furthest useful sideways scroll by adding up widths from the last field back until the
// room beside the fixed fields is used up. With no fixed fields, four fields of 100 pixels and 250
// pixels of room, fields 3 and 2 fit and field 1 brings the sum to 300, so the answer is 2.
int Grid::maxFirstField() const
{
    int room = client().right - numberWidth();
    for (int i = 0; i < fixed_ && i < fieldCount(); ++i)
        room -= fields_[static_cast<size_t>(i)]->width;
    int first = fieldCount() - 1;
    int used = 0;
    while (first >= fixed_) {
        used += fields_[static_cast<size_t>(first)]->width;
        if (used > room)
            break;
        --first;
    }
    // When even the last field is wider than the room, first + 1 is one past the end; the clamp
    // brings it back to the last field.
    return std::clamp(first + 1, fixed_, std::max(fixed_, fieldCount() - 1));
}

// Adds up the widths of the fields shown before this one. With a number column of 40, one fixed
// field, firstField_ at 3 and widths of 50, field 0 is at 40, field 3 at 90, and fields 1 and 2
// answer -1. A field beyond the right edge still gets its position, so callers that care compare
// it with the client width.
int Grid::fieldLeft(int field) const
{
    if (field < 0 || field >= fieldCount() || (field >= fixed_ && field < firstField_))
        return -1;
    int x = numberWidth();
    for (int i = 0; i < field; ++i)
        if (i < fixed_ || i >= firstField_)
            x += fields_[static_cast<size_t>(i)]->width;
    return x;
}

// Rejects cells above the top record or scrolled out sideways, but not those past the bottom or
// right edge; their rectangle simply lies outside the client area.
bool Grid::cellRect(int field, int record, RECT* r) const
{
    int x = fieldLeft(field);
    if (x < 0 || record < top_ || record >= recordCount())
        return false;
    int y = titleHeight() + (record - top_) * rowHeight_;
    *r = RECT{x, y, x + fields_[static_cast<size_t>(field)]->width, y + rowHeight_};
    return true;
}

// Turns a client point into a cell. With title and rows of 18 pixels and top_ at 5, y = 40 gives 5
// + 22 / 18 = record 6. The title row, the space below the last record and the space right of the
// last field answer false; the number column answers true with field -1.
bool Grid::hitTest(POINT pt, int* field, int* record) const
{
    if (pt.y < titleHeight() || pt.x < 0)
        return false;
    int r = top_ + (pt.y - titleHeight()) / std::max(1, rowHeight_);
    if (r >= recordCount())
        return false;
    *record = r;
    *field = -1;  // the record-number column
    for (int f = 0; f < fieldCount(); ++f) {
        int x = fieldLeft(f);
        if (x >= 0 && pt.x >= x && pt.x < x + fields_[static_cast<size_t>(f)]->width) {
            *field = f;
            break;
        }
    }
    return pt.x < numberWidth() || *field >= 0;
}

// Measures the fonts again, and so must run after either font changes and before anything that
// depends on the row height. The title row shares the height taken from the cell font.
void Grid::metrics()
{
    HDC hdc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(hdc, cellFont());
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    rowHeight_ = tm.tmHeight + 4;
    SelectObject(hdc, titleFont());
    SIZE digits{};
    // Measured in the title font because paintRow draws the numbers in it. Five digits are enough
    // for the highest number, 65534.
    GetTextExtentPoint32A(hdc, "00000", 5, &digits);
    numberWidth_ = digits.cx + 2 * kTextInset;
    SelectObject(hdc, old);
    ReleaseDC(hwnd_, hdc);
    for (auto& f : fields_)
        if (f->editor)
            SendMessageA(f->editor, WM_SETFONT, reinterpret_cast<WPARAM>(cellFont()), FALSE);
}

// Sets ranges so that the last position a scroll bar can reach, nMax - nPage + 1, equals the limit
// that setTop or setFirstField allows. For 100 records and 10 rows that is 99 - 10 + 1 = 90, the
// same as maxTop.
void Grid::updateScrollBars()
{
    DWORD s = style();
    if (s & WS_VSCROLL) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        si.nMax = std::max(0, recordCount() - 1);
        si.nPage = static_cast<UINT>(fullRowsShown());
        si.nPos = top_;
        SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    }
    if (s & WS_HSCROLL) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        int scrollable = std::max(0, fieldCount() - fixed_);
        int steps = maxFirstField() - fixed_;
        si.nMax = std::max(0, scrollable - 1);
        // Fields differ in width, so the page is worked out from the number of steps. With 8
        // fields, 2 fixed and maxFirstField at 5, scrollable is 6 and steps is 3; nMax 5 and page
        // 3 let the bar reach 3, which stands for field 5.
        si.nPage = static_cast<UINT>(std::max(1, scrollable - steps));
        si.nPos = firstField_ - fixed_;
        SetScrollInfo(hwnd_, SB_HORZ, &si, TRUE);
    }
}

// Callers may pass a record out of range, as it is clamped here. When nothing moves there is no
// repaint, no end of editing and no HGN_SCROLLED.
void Grid::setTop(int top)
{
    top = std::clamp(top, 0, maxTop());
    if (top == top_)
        return;
    top_ = top;
    updateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
    // The editor was placed over its cell and does not scroll with it, so a running edit is kept
    // and closed before the parent hears of the scroll.
    commitHere(true);
    notify(HGN_SCROLLED);
}

// The sideways counterpart of setTop, with the same order of steps; `first` is a field index, not
// a scroll bar position.
void Grid::setFirstField(int first)
{
    first = std::clamp(first, fixed_, std::max(fixed_, maxFirstField()));
    if (first == firstField_)
        return;
    firstField_ = first;
    updateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
    commitHere(true);
    notify(HGN_SCROLLED);
}

// Scrolls no further than needed, through setTop and setFirstField. Either of them ends a running
// edit and notifies the parent if it really scrolls.
void Grid::ensureVisible(int field, int record)
{
    if (record >= 0 && record < recordCount()) {
        if (record < top_)
            setTop(record);
        else if (record >= top_ + fullRowsShown())
            setTop(record - fullRowsShown() + 1);
    }
    // Fixed fields are in place at any scroll position, so only the others are looked at.
    if (field >= fixed_ && field < fieldCount()) {
        if (field < firstField_) {
            setFirstField(field);
        } else {
            int right = client().right;
            int first = firstField_;
            // Drops fields on the left until the right edge of the wanted one fits. With five
            // fields of 100 pixels, none fixed, a number column of 40 and a client width of 250,
            // field 3 ends at 440, 340 and then 240, so the first field becomes 2. A field too
            // wide to fit stops the loop when it is itself the first.
            while (first < field && first < maxFirstField()) {
                int x = numberWidth();
                for (int i = 0; i < fixed_; ++i)
                    x += fields_[static_cast<size_t>(i)]->width;
                for (int i = first; i <= field; ++i)
                    x += fields_[static_cast<size_t>(i)]->width;
                if (x <= right)
                    break;
                ++first;
            }
            setFirstField(first);
        }
    }
}

// Cells that cellRect rejects are skipped, so callers need not check whether a cell is in view.
void Grid::invalidateCell(int field, int record)
{
    RECT r;
    if (cellRect(field, record, &r)) {
        InflateRect(&r, 2, 2);
        InvalidateRect(hwnd_, &r, FALSE);
    }
}

// Makes no range check: the caller must pass a valid cell.
std::string Grid::shownText(int field, int record) const
{
    const std::string& data = records_[static_cast<size_t>(record)][static_cast<size_t>(field)];
    const FieldDesc& f = *fields_[static_cast<size_t>(field)];
    return hasListEditor(f.kind) && f.editor ? listTextOfCode(f.editor, data) : data;
}

// SendMessage returns after the parent has handled the code, so the parent can query the grid or
// move the current cell before this call is over.
void Grid::notify(WORD code)
{
    HWND parent = GetParent(hwnd_);
    if (parent)
        SendMessageA(parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd_)), code),
                     reinterpret_cast<LPARAM>(hwnd_));
}

// The common way to change the current cell. The target is clamped into the grid, a running edit
// is kept and reported, and then the frame moves. HGN_CELLENTERED is sent last, when the new cell
// is already current and in view.
void Grid::moveTo(int field, int record)
{
    if (fieldCount() == 0)
        return;
    field = std::clamp(field, 0, fieldCount() - 1);
    record = recordCount() ? std::clamp(record, 0, recordCount() - 1) : kNoRecord;
    if (editing_) {
        unsigned before = moves_;
        // Lets the parent ask with HGM_GETTARGET during HGN_EDITEND where the move is going. Once
        // the pair is back at -1, the same message answers with the current cell.
        targetField_ = field;
        targetRecord_ = record;
        editChanged_ = endEdit(true);
        notify(HGN_EDITEND);
        targetField_ = targetRecord_ = -1;
        // If the parent sets a cell during HGN_EDITEND, moveTo is entered again with editing_
        // already false and raises moves_. Going on here would undo the parent's choice.
        if (moves_ != before)
            return;  // the parent chose the cell itself
    }
    if (record == kNoRecord)
        return;
    ++moves_;
    // Staying in the cell, for instance after Tab in the very last one, brings it into view
    // without another HGN_CELLENTERED.
    if (field == curField_ && record == curRecord_) {
        ensureVisible(field, record);
        return;
    }
    // Both the old and the new cell are invalidated, since paintRow draws the frame as part of the
    // cell.
    invalidateCell(curField_, curRecord_);
    curField_ = field;
    curRecord_ = record;
    ensureVisible(field, record);
    invalidateCell(curField_, curRecord_);
    notify(HGN_CELLENTERED);
}

// Steps from the current cell; without one, any step leads to the first cell. Paging can
// overshoot, as moveTo clamps the record.
void Grid::moveBy(int fields, int records)
{
    if (curRecord_ == kNoRecord) {
        moveTo(0, 0);
        return;
    }
    int field = curField_ + fields;
    int record = curRecord_ + records;
    // With 5 fields, a step right from field 4 of record 7 goes to field 0 of record 8, and a step
    // left from there goes back. At the first and last cell of the grid there is no record to wrap
    // to, and the clamp in moveTo holds the position.
    if (fields != 0 && records == 0) {  // across the end of a record to the next one
        if (field >= fieldCount() && record + 1 < recordCount()) {
            field = 0;
            ++record;
        } else if (field < 0 && record > 0) {
            field = fieldCount() - 1;
            --record;
        }
    }
    moveTo(field, record);
}

// Focus in an editor counts as focus in the grid. This keeps HGN_SETFOCUS and HGN_KILLFOCUS from
// being sent when the focus only passes between the grid and its editors.
bool Grid::ownsWindow(HWND other) const
{
    if (other == hwnd_)
        return true;
    for (const auto& f : fields_)
        if (f->editor && f->editor == other)
            return true;
    return false;
}

// Opens the editor over the current cell. A null `typed` loads the cell's data; otherwise the
// typed text replaces it. Nothing happens when an edit is running, no cell is current, or the
// field is read-only or has no editor.
void Grid::beginEdit(const char* typed)
{
    if (editing_ || !validCell(curField_, curRecord_))
        return;
    FieldDesc& f = *fields_[static_cast<size_t>(curField_)];
    if (!f.editor || (f.flags & HGF_READONLY))
        return;
    // Done before the rectangle is taken and before editing_ is set: scrolling moves the cell, and
    // setTop would at once end an edit that was already marked as running.
    ensureVisible(curField_, curRecord_);
    RECT r;
    if (!cellRect(curField_, curRecord_, &r))
        return;
    editing_ = true;
    editOriginal_ = records_[static_cast<size_t>(curRecord_)][static_cast<size_t>(curField_)];
    // The editor leaves the cell's left and top pixel lines free and reaches its right and bottom
    // edges.
    SetWindowPos(f.editor, HWND_TOP, r.left + 1, r.top + 1, r.right - r.left - 1,
                 r.bottom - r.top - 1, SWP_SHOWWINDOW);
    if (hasListEditor(f.kind)) {
        listSelectValue(f.editor, editOriginal_);
    } else {
        std::string text = typed ? std::string(typed) : editOriginal_;
        SetWindowTextA(f.editor, text.c_str());
        int end = static_cast<int>(text.size());
        // Loaded data is selected as a whole, so typing replaces it; after a typed character the
        // caret goes behind it, so typing goes on. \"abc\" gives the selection 0 to 3, a typed
        // \"x\" gives 1 to 1.
        SendMessageA(f.editor, EM_SETSEL, typed ? end : 0, end);
    }
    SetFocus(f.editor);
}

// Ends the edit; with `keep` the editor's text goes into the cell. Answers whether the cell's
// data changed.
bool Grid::endEdit(bool keep, bool refocus)
{
    if (!editing_)
        return false;
    HWND ed = editor();
    // Cleared before the focus moves or the parent is told, so that messages arriving meanwhile
    // find no edit to end a second time.
    editing_ = false;
    std::string& cell = records_[static_cast<size_t>(curRecord_)][static_cast<size_t>(curField_)];
    if (keep) {
        const FieldDesc& f = *fields_[static_cast<size_t>(curField_)];
        if (hasListEditor(f.kind)) {
            cell = listChosenCode(ed, cell);
        } else {
            int length = GetWindowTextLengthA(ed);
            // One character more than the text, for the terminator that GetWindowTextA writes; the
            // resize below takes it off again.
            std::string text(static_cast<size_t>(length) + 1, '\0');
            GetWindowTextA(ed, text.data(), length + 1);
            text.resize(static_cast<size_t>(length));
            cell = text;
        }
    }
    bool changed = cell != editOriginal_;
    // Only takes the focus back if the editor still has it. commitHere passes false when the focus
    // went to another window, which must keep it.
    if (refocus && GetFocus() == ed)
        SetFocus(hwnd_);
    ShowWindow(ed, SW_HIDE);
    invalidateCell(curField_, curRecord_);
    return changed;
}

// Ends the edit in its own cell (the grid scrolled, or the focus left it) and tells the parent.
void Grid::commitHere(bool refocus)
{
    if (!editing_)
        return;
    // The target is the cell itself, which tells a parent asking with HGM_GETTARGET that the edit
    // ended in place and no move follows.
    targetField_ = curField_;
    targetRecord_ = curRecord_;
    editChanged_ = endEdit(true, refocus);
    notify(HGN_EDITEND);
    targetField_ = targetRecord_ = -1;
}

// Keys passed on by an editor. The moving keys go through moveBy and moveTo, so the edit is kept
// and HGN_EDITEND is sent; Escape drops the text and sends nothing.
void Grid::editorKey(UINT vk)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (vk) {
    case VK_ESCAPE: endEdit(false); return;
    case VK_RETURN:
    case VK_TAB: moveBy(shift ? -1 : 1, 0); return;
    case VK_LEFT: moveBy(-1, 0); return;  // from a closed list
    case VK_RIGHT: moveBy(1, 0); return;
    case VK_UP: moveBy(0, -1); return;
    case VK_DOWN: moveBy(0, 1); return;
    case VK_PRIOR: moveBy(0, -fullRowsShown()); return;
    case VK_NEXT: moveBy(0, fullRowsShown()); return;
    default: return;
    }
}

// Takes ownership of the description and answers the new field's index, or -1 for a null one. The
// editor is created hidden and without size; beginEdit places it later.
LRESULT Grid::addField(HGFIELD desc)
{
    if (!desc)
        return -1;
    std::unique_ptr<FieldDesc> f(desc);
    if (hasEditor(f->kind)) {
        // The field is not in the list yet, so fieldCount() is the index it will get: the first
        // editor has id 1000.
        int id = 1000 + fieldCount();
        if (hasListEditor(f->kind)) {
            f->editor = CreateWindowExA(0, kListClass, "", WS_CHILD, 0, 0, 0, 0, hwnd_,
                                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                                        nullptr, nullptr);
        } else {
            f->editor = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 0, 0,
                                        hwnd_,
                                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                                        nullptr, nullptr);
            if (f->editor) {
                auto old = SetWindowLongPtrA(f->editor, GWLP_WNDPROC,
                                             reinterpret_cast<LONG_PTR>(&editorProc));
                // editorProc looks the old procedure up in this property for each message it gets.
                SetPropA(f->editor, kEditProcProp, reinterpret_cast<HANDLE>(old));
            }
        }
        if (f->editor)
            SendMessageA(f->editor, WM_SETFONT, reinterpret_cast<WPARAM>(cellFont()), FALSE);
    }
    fields_.push_back(std::move(f));
    // Existing records get an empty cell for the new field, which keeps one string per field in
    // each of them.
    for (auto& record : records_)
        record.resize(fields_.size());
    if (firstField_ < fixed_)
        firstField_ = fixed_;
    updateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
    return fieldCount() - 1;
}

// Splits the data at tabs. With three fields \"a\\t\\tb\" gives \"a\", an empty cell and \"b\";
// missing cells stay empty and surplus ones are dropped. Answers the new record count, so the
// record's index is one less, and 0 means the grid is full.
LRESULT Grid::addRecord(const char* data)
{
    if (recordCount() >= kMaxRecords)
        return 0;
    std::vector<std::string> record(fields_.size());
    if (data) {
        std::string_view rest(data);
        for (size_t i = 0; i < record.size() && !rest.empty(); ++i) {
            size_t tab = rest.find('\t');
            record[i] = std::string(rest.substr(0, tab));
            rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
        }
    }
    records_.push_back(std::move(record));
    int shown = recordCount() - 1 - top_;
    // Equality is let through because one more row may be partly visible below the full ones: with
    // 10 full rows from record 0, record 10 still needs painting.
    if (shown >= 0 && shown <= fullRowsShown()) {
        RECT r = client();
        r.top = titleHeight() + shown * rowHeight_;
        r.bottom = r.top + rowHeight_;
        InvalidateRect(hwnd_, &r, FALSE);
    }
    updateScrollBars();
    return recordCount();
}

void Grid::deleteAll(bool repaint)
{
    // Must come before the records are cleared, since endEdit refers to the edited cell. The text
    // is dropped and no HGN_EDITEND is sent.
    if (editing_)
        endEdit(false);
    records_.clear();
    curField_ = 0;
    curRecord_ = kNoRecord;
    top_ = 0;
    firstField_ = fixed_;
    updateScrollBars();
    if (repaint)
        InvalidateRect(hwnd_, nullptr, TRUE);
}

// Paints one row with its top at y; a negative record stands for the title row. The caller sets
// the text colour and transparent background, and the cell font is selected again on return.
void Grid::paintRow(HDC hdc, int record, int y, const RECT& client)
{
    HBRUSH cellBrush = brush_ ? brush_ : GetSysColorBrush(COLOR_WINDOW);
    HPEN rule = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldPen = SelectObject(hdc, rule);
    int nw = numberWidth();
    if (nw > 0) {
        RECT n{0, y, nw, y + rowHeight_};
        FillRect(hdc, &n, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(hdc, &n, EDGE_RAISED, BF_RECT);
        if (record >= 0) {
            SelectObject(hdc, titleFont());
            std::string number = std::to_string(record + 1);
            DrawTextA(hdc, number.c_str(), static_cast<int>(number.size()), &n,
                      DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
    }
    SelectObject(hdc, cellFont());
    for (int f = 0; f < fieldCount(); ++f) {
        int x = fieldLeft(f);
        // Skips fields scrolled away on the left as well as those that begin beyond the right
        // edge.
        if (x < 0 || x >= client.right)
            continue;
        const FieldDesc& field = *fields_[static_cast<size_t>(f)];
        RECT cell{x, y, x + field.width, y + rowHeight_};
        if (record < 0) {  // the title row
            FillRect(hdc, &cell, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(hdc, &cell, EDGE_RAISED, BF_RECT);
            SelectObject(hdc, titleFont());
            RECT t{cell.left + kTextInset, cell.top, cell.right - kTextInset, cell.bottom};
            DrawTextA(hdc, field.name.c_str(), static_cast<int>(field.name.size()), &t,
                      DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(hdc, cellFont());
            continue;
        }
        FillRect(hdc, &cell, cellBrush);
        std::string text = shownText(f, record);
        if (!text.empty()) {
            // The low two bits of the style hold the alignment; a value other than right or centre
            // is drawn to the left.
            UINT align = DT_LEFT;
            if ((field.style & 3) == HGA_RIGHT)
                align = DT_RIGHT;
            else if ((field.style & 3) == HGA_CENTER)
                align = DT_CENTER;
            RECT t{cell.left + kTextInset, cell.top, cell.right - kTextInset, cell.bottom};
            DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &t,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
        }
        MoveToEx(hdc, cell.right - 1, cell.top, nullptr);
        LineTo(hdc, cell.right - 1, cell.bottom - 1);
        // LineTo leaves out its end point, so aiming at left - 1 is what draws the pixel at the
        // cell's left edge.
        LineTo(hdc, cell.left - 1, cell.bottom - 1);
        if (f + 1 == fixed_) {  // the edge of the fixed fields
            HGDIOBJ p = SelectObject(hdc, GetStockObject(BLACK_PEN));
            MoveToEx(hdc, cell.right - 1, cell.top, nullptr);
            LineTo(hdc, cell.right - 1, cell.bottom);
            SelectObject(hdc, p);
        }
        // Drawn after the fill, text and rules so that it lies on top. Two nested one-pixel frames
        // make it two pixels wide, dark with the focus in the grid or an editor, and in the shadow
        // colour without it.
        if (f == curField_ && record == curRecord_) {
            bool focused = ownsWindow(GetFocus());
            HBRUSH frame = GetSysColorBrush(focused ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW);
            RECT outer{cell.left, cell.top, cell.right, cell.bottom};
            FrameRect(hdc, &outer, frame);
            InflateRect(&outer, -1, -1);
            FrameRect(hdc, &outer, frame);
        }
    }
    // The pen must be out of the device context before it is deleted.
    SelectObject(hdc, oldPen);
    DeleteObject(rule);
}

// Covers the whole client area between rows and work space, which is why WM_ERASEBKGND can answer
// 1 without erasing.
void Grid::paint()
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd_, &ps);
    RECT c = client();
    HGDIOBJ oldFont = SelectObject(hdc, cellFont());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    int y = 0;
    if (titleHeight() > 0) {
        if (ps.rcPaint.top < rowHeight_)
            paintRow(hdc, -1, 0, c);
        y = rowHeight_;
    }
    int record = top_;
    // y advances for rows outside the update rectangle too, as it later marks where the rows end.
    // A title and three records of 18 pixels leave it at 72: the space beside the fields runs down
    // to 72, the space below starts there.
    for (; record < recordCount() && y < c.bottom; ++record, y += rowHeight_)
        if (y + rowHeight_ > ps.rcPaint.top && y < ps.rcPaint.bottom)
            paintRow(hdc, record, y, c);
    // The work space right of the last field and below the last record.
    int right = numberWidth();
    for (int f = 0; f < fieldCount(); ++f)
        if (fieldLeft(f) >= 0)
            right = std::max(right, fieldLeft(f) + fields_[static_cast<size_t>(f)]->width);
    HBRUSH space = GetSysColorBrush(COLOR_APPWORKSPACE);
    RECT beside{right, 0, c.right, y};
    if (beside.left < beside.right)
        FillRect(hdc, &beside, space);
    RECT below{0, y, c.right, c.bottom};
    if (below.top < below.bottom)
        FillRect(hdc, &below, space);
    SelectObject(hdc, oldFont);
    EndPaint(hwnd_, &ps);
}

// Keys pressed while the grid itself has the focus. Enter and F2 open the editor here, whereas in
// an open editor Enter moves on to the next cell.
void Grid::key(UINT vk)
{
    bool control = GetKeyState(VK_CONTROL) < 0;
    switch (vk) {
    case VK_LEFT: moveBy(-1, 0); return;
    case VK_RIGHT: moveBy(1, 0); return;
    case VK_TAB: moveBy(GetKeyState(VK_SHIFT) < 0 ? -1 : 1, 0); return;  // outside dialogs
    case VK_UP: moveBy(0, -1); return;
    case VK_DOWN: moveBy(0, 1); return;
    case VK_PRIOR: moveBy(0, -fullRowsShown()); return;
    case VK_NEXT: moveBy(0, fullRowsShown()); return;
    // Goes to the first field of the current record, or of the first record with Control or when
    // no record is current.
    case VK_HOME: moveTo(0, control ? 0 : curRecord_ == kNoRecord ? 0 : curRecord_); return;
    case VK_END:
        moveTo(fieldCount() - 1, control ? recordCount() - 1 : curRecord_ == kNoRecord ? 0 : curRecord_);
        return;
    case VK_RETURN:
    case VK_F2: beginEdit(nullptr); return;
    case VK_F4:
        beginEdit(nullptr);
        // beginEdit may have refused, for example for a read-only field, so the editor is tested
        // before its list is dropped.
        if (HWND ed = editor(); ed && hasListEditor(fields_[static_cast<size_t>(curField_)]->kind))
            listSetDropped(ed, true);
        return;
    default: return;
    }
}

// A first click makes a cell current; a click on the current cell or a double click opens its
// editor. List fields open and drop their list on the first click.
void Grid::click(POINT pt, bool doubleClick)
{
    if (!ownsWindow(GetFocus()))
        SetFocus(hwnd_);
    int field = 0;
    int record = 0;
    if (!hitTest(pt, &field, &record))
        return;
    if (field < 0) {  // the record number: the record's current field
        moveTo(curField_, record);
        return;
    }
    // Has to be read before moveTo, which makes the clicked cell the current one.
    bool wasCurrent = field == curField_ && record == curRecord_;
    moveTo(field, record);
    if (field != curField_ || record != curRecord_)
        return;  // the parent kept the grid elsewhere
    if (wasCurrent || doubleClick || hasListEditor(fields_[static_cast<size_t>(field)]->kind)) {
        beginEdit(nullptr);
        if (HWND ed = editor(); ed && hasListEditor(fields_[static_cast<size_t>(field)]->kind))
            listSetDropped(ed, true);
    }
}

// Works out a position for either bar and leaves the limits to setTop and setFirstField.
// Horizontal positions count from the first field that is not fixed, so fixed_ is taken off and
// added again.
void Grid::scroll(int bar, WORD code)
{
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd_, bar, &si);
    int page = bar == SB_VERT ? fullRowsShown() : 1;
    int pos = bar == SB_VERT ? top_ : firstField_ - fixed_;
    switch (code) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // Read through GetScrollInfo because the position carried in the message itself has just 16
    // bits.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    // Larger than any position the grid can have; the clamp in the setters turns it into the last
    // one.
    case SB_BOTTOM: pos = 0xFFFF; break;
    default: return;
    }
    if (bar == SB_VERT)
        setTop(pos);
    else
        setFirstField(pos + fixed_);
}

LRESULT Grid::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: metrics(); updateScrollBars(); return 0;
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        updateScrollBars();
        // A taller window lowers maxTop. With 20 records, 5 rows and top_ at 15, growing to 10
        // rows pulls top_ back to 10, so no empty rows appear while records are hidden above.
        setTop(top_);
        return 0;
    case WM_SETFONT: {
        HFONT previous = font_;
        font_ = reinterpret_cast<HFONT>(wParam);
        metrics();
        updateScrollBars();
        if (lParam)
            InvalidateRect(hwnd_, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        if (!ownsWindow(reinterpret_cast<HWND>(wParam)))
            notify(HGN_SETFOCUS);
        // A grid that gets the focus with records but no current cell starts at the first one, so
        // the keys have a cell to work from.
        if (curRecord_ == kNoRecord && recordCount() > 0 && fieldCount() > 0)
            moveTo(0, 0);
        invalidateCell(curField_, curRecord_);
        return 0;
    case WM_KILLFOCUS:
        invalidateCell(curField_, curRecord_);
        if (!ownsWindow(reinterpret_cast<HWND>(wParam)))
            notify(HGN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        click(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_KEYDOWN: key(static_cast<UINT>(wParam)); return 0;
    case WM_CHAR:
        // Printable characters start an edit: in an edit field the character replaces the cell's
        // text, in a list field it only opens the editor.
        if (wParam >= 0x20 && wParam != 0x7F && curRecord_ != kNoRecord) {
            const FieldDesc& f = *fields_[static_cast<size_t>(curField_)];
            if (hasListEditor(f.kind)) {
                beginEdit(nullptr);
            } else {
                char typed[2] = {static_cast<char>(wParam), 0};
                beginEdit(typed);
            }
        }
        return 0;
    case WM_MOUSEWHEEL:
        // Turning the wheel away from the user gives a positive delta: 240 is two notches and
        // moves the top up by 6 records, -120 moves it down by 3.
        setTop(top_ - static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA * kWheelRecords);
        return 0;
    case WM_VSCROLL: scroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_HSCROLL: scroll(SB_HORZ, LOWORD(wParam)); return 0;
    case kEditorKey:
        if (wParam == kKeyPressed)
            editorKey(static_cast<UINT>(lParam));
        else if (wParam == kLostFocus && !ownsWindow(reinterpret_cast<HWND>(lParam))) {
            // The grid's own WM_KILLFOCUS kept quiet when the focus went to the editor, so
            // HGN_KILLFOCUS is sent from here once the focus leaves both, after HGN_EDITEND. If
            // the edit had already ended, neither is sent.
            bool wasEditing = editing_;
            commitHere(false);
            if (wasEditing)
                notify(HGN_KILLFOCUS);
        }
        return 0;

    case HGM_SETGRIDFONT: {
        auto object = reinterpret_cast<HGDIOBJ>(wParam);
        LRESULT previous = 0;
        // The message takes either object: a brush becomes the cell background, anything else is
        // used as the title font, and null returns titles to the cell font.
        if (object && GetObjectType(object) == OBJ_BRUSH) {
            previous = reinterpret_cast<LRESULT>(brush_);
            brush_ = static_cast<HBRUSH>(object);
        } else {
            previous = reinterpret_cast<LRESULT>(gridFont_);
            gridFont_ = static_cast<HFONT>(object);
            metrics();
        }
        if (lParam)
            InvalidateRect(hwnd_, nullptr, TRUE);
        return previous;
    }
    case HGM_DELETEALLRECORDS: deleteAll(wParam != 0); return TRUE;
    case HGM_RECALC:
        // Row height and number width come first, as the scroll limits and the check that the
        // current cell is in view depend on them.
        metrics();
        updateScrollBars();
        setTop(top_);
        if (curRecord_ != kNoRecord)
            ensureVisible(curField_, curRecord_);
        InvalidateRect(hwnd_, nullptr, wParam ? TRUE : FALSE);
        return TRUE;
    case HGM_GETNUMBERWIDTH: return numberWidth();
    case HGM_GETRECORDHEIGHT: return rowHeight_;
    case HGM_GETRECORDCOUNT: return recordCount();
    case HGM_GETFIRSTFIELD: return firstField_;
    case HGM_GETFIRSTRECORD:
    case HGM_GETTOPRECORD: return top_;
    case HGM_SETFIXEDFIELDS:
        fixed_ = std::clamp(static_cast<int>(wParam), 0, fieldCount());
        // Fields that have just become fixed can no longer be the first scrolled one.
        firstField_ = std::max(firstField_, fixed_);
        updateScrollBars();
        InvalidateRect(hwnd_, nullptr, TRUE);
        return fixed_;
    case HGM_GETCURRENTCELL: {
        DWORD cell = packCell(curField_, curRecord_);
        if (auto* out = reinterpret_cast<DWORD*>(lParam))
            *out = cell;
        return static_cast<LRESULT>(cell);
    }
    case HGM_GETEDITCHANGED: return editChanged_;
    case HGM_SETCURRENTCELL:
    case HGM_SETSELECTION: {
        auto cell = static_cast<DWORD>(lParam);
        // moveTo clamps the cell and first ends a running edit. Sent by the parent during
        // HGN_EDITEND, this is the call that overrides the move in progress.
        moveTo(cellField(cell), cellRecord(cell));
        return TRUE;
    }
    case HGM_ADDFIELD: return addField(reinterpret_cast<HGFIELD>(lParam));
    case HGM_ADDRECORD: return addRecord(reinterpret_cast<const char*>(lParam));
    case HGM_GETTARGET:
        if (targetRecord_ >= 0)
            return static_cast<LRESULT>(packCell(targetField_, targetRecord_));
        return static_cast<LRESULT>(packCell(curField_, curRecord_));
    case HGM_SCROLLTORECORD: setTop(static_cast<int>(wParam)); return top_;
    case HGM_GETFIELDCONTROL:
        // wParam is unsigned, so a negative index arrives as a huge number and fails the same
        // test.
        if (wParam < fields_.size())
            return reinterpret_cast<LRESULT>(fields_[wParam]->editor);
        return 0;
    case HGM_GETFIELDKIND: return wParam < fields_.size() ? fields_[wParam]->kind : 0;
    case HGM_GETFIELDWIDTH: return wParam < fields_.size() ? fields_[wParam]->width : 0;
    case HGM_SETFIELDWIDTH:
        if (wParam >= fields_.size())
            return 0;
        fields_[wParam]->width = std::clamp(static_cast<int>(lParam), kMinFieldWidth, kMaxFieldWidth);
        updateScrollBars();
        InvalidateRect(hwnd_, nullptr, FALSE);
        notify(HGN_LAYOUT);
        // Answers the width really set, which may differ from the one asked for because of the
        // clamp; 0 means there is no such field.
        return fields_[wParam]->width;
    default: return DefWindowProcA(hwnd_, message, wParam, lParam);
    }
}

LRESULT gridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // Created on WM_NCCREATE so that the object is there by WM_CREATE. Messages that come even
        // earlier find a null pointer and go to DefWindowProcA.
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new Grid(hwnd)));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    Grid* grid = gridOf(hwnd);
    if (message == WM_NCDESTROY) {
        // The child editors are destroyed before the grid gets WM_NCDESTROY, so their last
        // messages still found the object. Clearing the slot sends later messages to
        // DefWindowProcA.
        delete grid;
        SetWindowLongPtrA(hwnd, 0, 0);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    return grid ? grid->handle(message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

// Cell access for the exports: the grid's records through its own object.
Grid* exportGrid(HWND hwnd)
{
    char name[32] = {};
    // The class name is checked before the extra bytes are read, because in a window of another
    // class they would not hold a Grid pointer.
    if (!IsWindow(hwnd) || !GetClassNameA(hwnd, name, sizeof name) || std::strcmp(name, kGridClass))
        return nullptr;
    return gridOf(hwnd);
}

}  // namespace

// The exports reach into a grid's cells through these.
struct GridCells {
    // Answers null for a foreign window or an index out of range. The pointer refers to the grid's
    // own string and must not be kept: adding a field or deleting the records invalidates it.
    static std::string* cell(HWND hwnd, int field, int record, FieldDesc** desc)
    {
        Grid* g = exportGrid(hwnd);
        if (!g || field < 0 || record < 0 || field >= static_cast<int>(g->fields_.size()) ||
            record >= static_cast<int>(g->records_.size()))
            return nullptr;
        if (desc)
            *desc = g->fields_[static_cast<size_t>(field)].get();
        return &g->records_[static_cast<size_t>(record)][static_cast<size_t>(field)];
    }
    static void changed(HWND hwnd, int field, int record)
    {
        if (Grid* g = exportGrid(hwnd))
            g->invalidateCell(field, record);
    }
};

}  // namespace platform::grid

BOOL WidgetsInit()
{
    // Repeated calls, from several threads too, register the classes once.
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        // Without CS_DBLCLKS the grid would not get WM_LBUTTONDBLCLK, which opens an editor.
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = platform::grid::gridProc;
        // Room for the Grid pointer that gridProc stores at offset 0.
        wc.cbWndExtra = sizeof(void*);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = platform::grid::kGridClass;
        RegisterClassA(&wc);
        platform::grid::registerListEditorClass();
    });
    return TRUE;
}

// Builds a description on the heap; HGM_ADDFIELD passes it to the grid, which then owns it and
// frees it, so it may be added only once.
platform::grid::HGFIELD HGFieldCreate(const char* name, DWORD flags, int width, int unit,
                                      char letter1, char letter2, char letter3, char letter4,
                                      int widthB, int kind, DWORD style, const char* format)
{
    auto* f = new platform::grid::FieldDesc;
    f->name = name ? name : "";
    f->flags = flags;
    // A unit of 0 means the width is in pixels. Otherwise it is in hundredths of the unit: width
    // 1250 with unit 8 gives 100 pixels, before the clamp.
    long pixels = unit ? static_cast<long>(width) * unit / 100 : width;
    f->width = static_cast<int>(std::clamp<long>(pixels, platform::grid::kMinFieldWidth,
                                                 platform::grid::kMaxFieldWidth));
    f->letters[0] = letter1;
    f->letters[1] = letter2;
    f->letters[2] = letter3;
    f->letters[3] = letter4;
    f->widthB = widthB;
    f->kind = kind;
    f->style = style;
    f->format = format ? format : "";
    return f;
}

// Copies the text as shown, so a list field gives its text and not its code. Answers the length
// without the terminator; 0 means an empty cell or a failure, and on failure the buffer is left
// untouched.
int HGGetCellText(HWND grid, int field, int record, char* buffer, WORD size)
{
    using namespace platform::grid;
    FieldDesc* desc = nullptr;
    std::string* cell = GridCells::cell(grid, field, record, &desc);
    if (!cell || !buffer || size == 0)
        return 0;
    std::string text = hasListEditor(desc->kind) && desc->editor ? listTextOfCode(desc->editor, *cell)
                                                                 : *cell;
    // One byte is kept for the terminator: \"hello\" into a buffer of 4 becomes \"hel\" and the
    // answer is 3.
    size_t n = std::min<size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Stores the data as given, which for a list field means the code. HGSetCellText is the one that
// takes the shown text.
BOOL HGSetCellString(HWND grid, int field, int record, const char* data)
{
    using namespace platform::grid;
    std::string* cell = GridCells::cell(grid, field, record, nullptr);
    if (!cell)
        return FALSE;
    *cell = data ? data : "";
    GridCells::changed(grid, field, record);
    return TRUE;
}

BOOL HGSetCellText(HWND grid, int field, int record, const char* text)
{
    using namespace platform::grid;
    FieldDesc* desc = nullptr;
    std::string* cell = GridCells::cell(grid, field, record, &desc);
    if (!cell)
        return FALSE;
    std::string t = text ? text : "";
    *cell = hasListEditor(desc->kind) && desc->editor ? listCodeOfText(desc->editor, t) : t;
    GridCells::changed(grid, field, record);
    return TRUE;
}
