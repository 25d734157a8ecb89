/*
 * Gives a program typed calls in place of raw control messages. A member casts its arguments into
 * wParam and lParam, sends the message to m_hWnd and casts the reply back, so contents and
 * selection live in the control, and a window has to be attached before the calls mean anything.
 * CButton, CListBox and CComboBox share COwnerDrawControl, which turns the parent's owner-draw
 * messages into virtual calls. CCheckListBox is the one class with data of its own, a check style
 * and a record per line, which its WindowProc ties to the list's contents.
 */
#pragma once
// Framework objects over the window system's controls. Each is a CWnd whose members send the
// control's messages; Create makes a control of the class, and DDX_Control or SubclassWindow
// takes over one from a dialog template. Owner-drawn buttons, list boxes and combo boxes get
// their WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM and WM_DELETEITEM back from the parent
// (reflection) as calls of their virtual DrawItem, MeasureItem, CompareItem and DeleteItem.

#include <vector>

#include "platform/framework/Wnd.h"
#include "platform/gui/Controls.h"
#include "platform/gui/RichEdit.h"
#include "platform/gui/controls/ListView.h"
#include "platform/gui/controls/Progress.h"
#include "platform/gui/controls/TabControl.h"
#include "platform/gui/controls/ToolBar.h"
#include "platform/gui/controls/ToolTips.h"
#include "platform/gui/controls/TreeView.h"
#include "platform/gui/controls/UpDown.h"

// The owner-draw calls a control takes back from its parent.
class COwnerDrawControl : public CWnd {
    // Pairs with IMPLEMENT_DYNAMIC in Controls.cpp; a new class needs both.
    DECLARE_DYNAMIC(COwnerDrawControl)
public:
    // The structure belongs to the message, so use it during the call and keep no pointer to it.
    // itemAction tells whether to redraw the whole item, its selection or its focus.
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    // Called once for a list of fixed line height, and per item in the variable-height styles.
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
    // Negative, 0 or positive as the first item sorts before, with or after the second.
    virtual int CompareItem(COMPAREITEMSTRUCT* item);
    // Called for an item that leaves the list: the place to free what its item data points to.
    virtual void DeleteItem(DELETEITEMSTRUCT* item);
    // An override that handles further messages must pass the rest on here, or the four virtual
    // calls stop coming.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Serves push buttons, check boxes, radio buttons and group boxes alike; the BS_ style given to
// Create chooses which.
class CButton : public COwnerDrawControl {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // 0, 1 or, in the three-state styles, 2 for indeterminate.
    int GetCheck() const { return static_cast<int>(send(BM_GETCHECK)); }
    void SetCheck(int check) { send(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(send(BM_GETSTATE)); }
    // Changes the pressed look alone: the check stays as it is and the parent gets no click.
    void SetState(BOOL highlight) { send(BM_SETSTATE, static_cast<WPARAM>(highlight)); }
    // The low word of the window style holds the BS_ bits, the high word the general WS_ bits.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { send(BM_SETSTYLE, style, redraw); }
    // Answers the earlier bitmap, so that a caller who owns it can free it; SetIcon does the same
    // for icons.
    HBITMAP SetBitmap(HBITMAP bitmap);
    HICON SetIcon(HICON icon);
    // Acts as a user's click, so the parent gets BN_CLICKED, which SetCheck does not cause.
    void Click() { send(BM_CLICK); }

private:
    // Const so that the getters can use it too: it goes straight to the window handle.
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// Positions are character offsets from the start of the text, and lines count from 0. Several
// members take -1 for the caret's line or the selection.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void GetSel(int& start, int& end) const;
    // Packs the start in the low word and the end in the high word; texts beyond 65535 characters
    // need the two-argument form.
    DWORD GetSel() const { return static_cast<DWORD>(send(EM_GETSEL)); }
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    // Limits what the user can enter; text the program sets is not cut. 0 asks for the control's
    // own maximum.
    void SetLimitText(UINT max) { send(EM_SETLIMITTEXT, max); }
    void LimitText(int max = 0) { send(EM_LIMITTEXT, static_cast<WPARAM>(max)); }
    UINT GetLimitText() const { return static_cast<UINT>(send(EM_GETLIMITTEXT)); }
    int GetLineCount() const { return static_cast<int>(send(EM_GETLINECOUNT)); }
    // The line's text (without its line break) into `buffer` of `size` bytes; its length.
    int GetLine(int line, char* buffer, int size) const;
    // Answers the offset of the line's first character, or -1 for a line beyond the text.
    int LineIndex(int line = -1) const { return static_cast<int>(send(EM_LINEINDEX, static_cast<WPARAM>(line))); }
    int LineLength(int charIndex = -1) const { return static_cast<int>(send(EM_LINELENGTH, static_cast<WPARAM>(charIndex))); }
    int LineFromChar(int charIndex = -1) const { return static_cast<int>(send(EM_LINEFROMCHAR, static_cast<WPARAM>(charIndex))); }
    int GetFirstVisibleLine() const { return static_cast<int>(send(EM_GETFIRSTVISIBLELINE)); }
    // The message wants characters in wParam and lines in lParam, the reverse of the order here.
    // Negative amounts scroll back.
    void LineScroll(int lines, int chars = 0) { send(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(send(EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
    BOOL GetModify() const { return static_cast<BOOL>(send(EM_GETMODIFY)); }
    // The control sets this flag when the user edits; clear it after saving so that GetModify
    // reports new changes.
    void SetModify(BOOL modified = TRUE) { send(EM_SETMODIFY, static_cast<WPARAM>(modified)); }
    BOOL SetTabStops(int count, const int* stops);

protected:
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // The default id 0xFFFF is the one labels share by convention. Give a distinct id to a control
    // that must be looked up or must notify its parent.
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // Meant for a control with the SS_ICON style; answers the earlier icon.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, STM_GETICON, 0, 0)); }
    HBITMAP SetBitmap(HBITMAP bitmap);
};

// Lines are known by index from 0, and failures come back as LB_ERR, which is -1. GetCurSel and
// SetCurSel suit single-selection lists, while SetSel, GetSelCount and GetSelItems belong to
// multiple-selection ones.
class CListBox : public COwnerDrawControl {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const { return static_cast<int>(send(LB_GETCOUNT)); }
    // With LBS_SORT the line goes to its sorted place, so use the index answered instead of
    // assuming the end.
    int AddString(const char* text) { return static_cast<int>(send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Puts the line at `index` without sorting, even in a sorted list; -1 appends it.
    int InsertString(int index, const char* text) { return static_cast<int>(send(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text))); }
    // Answers the number of lines left. Later lines move up by one, so delete several from the
    // highest index to the lowest.
    int DeleteString(UINT index) { return static_cast<int>(send(LB_DELETESTRING, index)); }
    void ResetContent() { send(LB_RESETCONTENT); }
    int GetCurSel() const { return static_cast<int>(send(LB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(send(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetSel(int index) const { return static_cast<int>(send(LB_GETSEL, static_cast<WPARAM>(index))); }
    // The message takes the flag in wParam and the index in lParam. Index -1 selects or clears the
    // whole list.
    int SetSel(int index, BOOL select = TRUE) { return static_cast<int>(send(LB_SETSEL, static_cast<WPARAM>(select), index)); }
    int GetSelCount() const { return static_cast<int>(send(LB_GETSELCOUNT)); }
    // `items` needs room for `max` ints; the answer is the number filled in.
    int GetSelItems(int max, int* items) const { return static_cast<int>(send(LB_GETSELITEMS, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(items))); }
    int GetTextLen(int index) const { return static_cast<int>(send(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
    void GetText(int index, CString& text) const;
    // A failure is LB_ERR cast to DWORD_PTR, so a stored -1 cannot be told from it.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(send(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(send(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    // Matches the beginning of a line, ignoring case. The search starts after `startAfter` and
    // wraps round; -1 starts it at the top.
    int FindString(int startAfter, const char* text) const { return static_cast<int>(send(LB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    // The whole line has to match, though case is still ignored.
    int FindStringExact(int startAfter, const char* text) const { return static_cast<int>(send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    // Searches as FindString does and also selects the line found.
    int SelectString(int startAfter, const char* text) { return static_cast<int>(send(LB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    int GetTopIndex() const { return static_cast<int>(send(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(send(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
    BOOL SetTabStops(int count, const int* stops) { return static_cast<BOOL>(send(LB_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(stops))); }
    int GetHorizontalExtent() const { return static_cast<int>(send(LB_GETHORIZONTALEXTENT)); }
    // The scrollable width in pixels. The list does not measure its lines, so a horizontal scroll
    // bar needs this set to the widest one.
    void SetHorizontalExtent(int extent) { send(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent)); }
    int GetItemRect(int index, RECT* rect) const { return static_cast<int>(send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    // `index` matters with LBS_OWNERDRAWVARIABLE; otherwise pass 0, and the height applies to the
    // whole list.
    int SetItemHeight(int index, UINT height) { return static_cast<int>(send(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height))); }
    int GetItemHeight(int index) const { return static_cast<int>(send(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    int GetCaretIndex() const { return static_cast<int>(send(LB_GETCARETINDEX)); }
    // Follows LB_SETCARETINDEX: FALSE scrolls until the line is fully visible, TRUE is content
    // with a part of it.
    int SetCaretIndex(int index, BOOL scroll = TRUE) { return static_cast<int>(send(LB_SETCARETINDEX, static_cast<WPARAM>(index), scroll)); }
    // The item at a client point; `outside` is set when the point is below the last item.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;

protected:
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// An owner-drawn list box with a check box before every line; it needs LBS_OWNERDRAWFIXED or
// LBS_OWNERDRAWVARIABLE (Create adds the first when neither is given). In the auto styles a
// click on a line's box, or the space bar on the line with the caret, changes its check and
// sends CLBN_CHKCHANGE; in the others only SetCheck changes it. Disabled lines ignore the mouse
// and the keyboard and show grey. DrawItem gets the rectangle right of the box, already drawn,
// and with ODS_DISABLED for a disabled line; unless overridden it draws the line's string.
class CCheckListBox : public CListBox {
    DECLARE_DYNAMIC(CCheckListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // BS_AUTOCHECKBOX (the start), BS_CHECKBOX, BS_AUTO3STATE or BS_3STATE; false for others.
    BOOL SetCheckStyle(UINT style);
    UINT GetCheckStyle() const { return m_checkStyle; }
    // 0, 1 or 2 (indeterminate); GetCheck answers LB_ERR for an index outside the list.
    void SetCheck(int index, int check);
    int GetCheck(int index) const;
    // Greys one line and closes it to the user; SetCheck still changes its check.
    void Enable(int index, BOOL enabled = TRUE);
    BOOL IsEnabled(int index) const;
    // The width at the left of every line that its check box takes.
    static int CheckBoxWidth() { return kBoxSize + 2 * kBoxMargin; }

    void DrawItem(DRAWITEMSTRUCT* item) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // With a margin of 2 on both sides the strip is 13 + 2 * 2 = 17 wide, and the least line
    // height is 13 + 2 = 15.
    static constexpr int kBoxSize = 13;
    static constexpr int kBoxMargin = 2;

    void PreSubclassWindow() override;
    // An override must pass the LB_ messages on to this one, or m_lines falls out of step and
    // checks land on the wrong lines.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Where a line's box is drawn and clicked (with kBoxMargin around it), given the line's
    // rectangle: by default in a strip at the left, which DrawItem's rectangle then leaves out;
    // a box placed elsewhere is drawn over what DrawItem drew in the whole line.
    virtual RECT checkBoxRect(const RECT& line) const;

private:
    struct Line {
        // 0, 1 or 2. SetCheck stores its argument unexamined, so callers keep to this range.
        int check = 0;
        bool enabled = true;
    };
    // The check and state of every line, kept in step with the list's inserts and deletes.
    std::vector<Line> m_lines;
    // Decides whether the user may change checks and how a toggle runs; drawing does not depend on
    // it.
    UINT m_checkStyle = BS_AUTOCHECKBOX;

    Line* line(int index);
    const Line* line(int index) const;
    void invalidateLine(int index);
    void drawBox(const DRAWITEMSTRUCT& item, const RECT& box) const;
    // The box lies in the strip at the line's left.
    static bool boxAtLeft(const RECT& line, const RECT& box) { return box.right <= line.left + CheckBoxWidth(); }
    // The user asks to change a line's check (a click on its box, the space bar).
    void userToggle(int index);
};

// The list part works as in CListBox, with CB_ERR (-1) for failures. The members on the edit
// selection and text limit need a style with an edit field.
class CComboBox : public COwnerDrawControl {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const { return static_cast<int>(send(CB_GETCOUNT)); }
    int AddString(const char* text) { return static_cast<int>(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, const char* text) { return static_cast<int>(send(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text))); }
    int DeleteString(UINT index) { return static_cast<int>(send(CB_DELETESTRING, index)); }
    void ResetContent() { send(CB_RESETCONTENT); }
    int GetCurSel() const { return static_cast<int>(send(CB_GETCURSEL)); }
    // -1 clears the selection. No CBN_SELCHANGE follows, so the caller must itself update what
    // depends on the choice.
    int SetCurSel(int index) { return static_cast<int>(send(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetLBTextLen(int index) const { return static_cast<int>(send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
    void GetLBText(int index, CString& text) const;
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(send(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data) { return static_cast<int>(send(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data))); }
    int FindString(int startAfter, const char* text) const { return static_cast<int>(send(CB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    int FindStringExact(int startAfter, const char* text) const { return static_cast<int>(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    int SelectString(int startAfter, const char* text) { return static_cast<int>(send(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text))); }
    void ShowDropDown(BOOL show = TRUE) { send(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(send(CB_GETDROPPEDSTATE)); }
    BOOL LimitText(int max) { return static_cast<BOOL>(send(CB_LIMITTEXT, static_cast<WPARAM>(max))); }
    // Start in the low word, end in the high word.
    DWORD GetEditSel() const { return static_cast<DWORD>(send(CB_GETEDITSEL)); }
    // Both positions share lParam as 16-bit words. 0 and -1 select the whole text, and a start of
    // -1 removes the selection.
    BOOL SetEditSel(int start, int end) { return static_cast<BOOL>(send(CB_SETEDITSEL, 0, MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)))); }
    // Index -1 sets the height of the selection field, 0 that of the list's lines; other indexes
    // matter in the variable-height style.
    int SetItemHeight(int index, UINT height) { return static_cast<int>(send(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height))); }

protected:
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// A row is an item and its further columns are subitems, with subitem 0 standing for the item
// itself. Calls that take an LVITEMA go by its mask, so a field without its bit is ignored.
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertColumn(int column, const char* heading, int format = 0 /*LVCFMT_LEFT*/, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column) { return static_cast<BOOL>(send(LVM_DELETECOLUMN, static_cast<WPARAM>(column))); }
    int GetColumnWidth(int column) const { return static_cast<int>(send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
    // -1 fits the column to its longest text; -2 takes the heading into account as well.
    BOOL SetColumnWidth(int column, int width) { return static_cast<BOOL>(send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width)); }
    // Answers the row's real index, which differs from iItem in a sorted list, or -1 on failure.
    int InsertItem(const LVITEMA* item) { return static_cast<int>(send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    int InsertItem(int index, const char* text);
    BOOL DeleteItem(int index) { return static_cast<BOOL>(send(LVM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(send(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return static_cast<int>(send(LVM_GETITEMCOUNT)); }
    // Set mask, iItem and iSubItem before the call, and for text also a buffer and its size.
    BOOL GetItem(LVITEMA* item) const { return static_cast<BOOL>(send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const LVITEMA* item) { return static_cast<BOOL>(send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItemText(int index, int subItem, const char* text);
    CString GetItemText(int index, int subItem) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const { return static_cast<UINT>(send(LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask)); }
    // The check box of the LVS_EX_CHECKBOXES style (state image 2 is checked).
    BOOL GetCheck(int index) const { return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; }
    // INDEXTOSTATEIMAGEMASK moves the image number up 12 bits: 2 becomes 0x2000 and 1 becomes
    // 0x1000. GetCheck shifts it back down; a row without a state image gives 0 - 1, which wraps
    // in a UINT and so reads as unchecked.
    BOOL SetCheck(int index, BOOL check = TRUE) { return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK); }
    // The search begins after `start`, so -1 includes the first row. To walk the selection, pass
    // LVNI_SELECTED and feed the answer back in until it is -1.
    int GetNextItem(int start, int flags) const { return static_cast<int>(send(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags)); }
    UINT GetSelectedCount() const { return static_cast<UINT>(send(LVM_GETSELECTEDCOUNT)); }
    int GetSelectionMark() const { return static_cast<int>(send(LVM_GETSELECTIONMARK)); }
    DWORD GetExtendedStyle() const { return static_cast<DWORD>(send(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // A wParam of 0 replaces the whole set, so combine the new flag with GetExtendedStyle to add
    // just one. The answer is the former set.
    DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style))); }
    // With partialOk a row that shows in part is left where it is.
    BOOL EnsureVisible(int index, BOOL partialOk) { return static_cast<BOOL>(send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk)); }
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int GetTopIndex() const { return static_cast<int>(send(LVM_GETTOPINDEX)); }
    int GetCountPerPage() const { return static_cast<int>(send(LVM_GETCOUNTPERPAGE)); }
    // The search begins after `start`; info->flags tells whether to compare text, its beginning or
    // the item data.
    int FindItem(LVFINDINFOA* info, int start = -1) const { return static_cast<int>(send(LVM_FINDITEMA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info))); }

protected:
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// Items are known by handles, not indexes. A handle is good until its item is deleted, and null
// stands for no item.
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert) { return reinterpret_cast<HTREEITEM>(send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(insert))); }
    // With the defaults the item goes to the end of the top level.
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                         UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after);
    // Deletes the item's children along with it, so handles to them are dead too.
    BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
    BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(send(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
    // The getters below are this call with a fixed code. To visit children, take GetChildItem and
    // then GetNextSiblingItem until null; when deleting on the way, fetch the sibling first.
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item))); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    // Null removes the selection. The parent gets the same TVN_SELCHANGING and TVN_SELCHANGED as
    // for a user's choice, so guard a handler that calls this.
    BOOL SelectItem(HTREEITEM item) { return static_cast<BOOL>(send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
    BOOL GetItem(TVITEMA* item) const { return static_cast<BOOL>(send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(const TVITEMA* item) { return static_cast<BOOL>(send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const char* text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    // Looks for a child that is really there. An item that shows a button but is filled on
    // expansion answers FALSE until then.
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }
    UINT GetCount() const { return static_cast<UINT>(send(TVM_GETCOUNT)); }
    // Expands parents as needed. FALSE is no failure: the control answers TRUE when it scrolled
    // without having to expand.
    BOOL EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
    // Sorts the direct children by text, not the levels below them.
    BOOL SortChildren(HTREEITEM item) { return static_cast<BOOL>(send(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item))); }
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
    HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;

protected:
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// The control draws the tabs alone; the program shows and hides the pages and places them with
// AdjustRect.
class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int index, const TCITEMA* item) { return static_cast<LONG>(send(TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    LONG InsertItem(int index, const char* text);
    LONG InsertItem(UINT mask, int index, const char* text, int image, LPARAM lParam);
    // The caller's mask chooses the fields to read; text also needs a buffer and its size.
    BOOL GetItem(int index, TCITEMA* item) const { return static_cast<BOOL>(send(TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    BOOL SetItem(int index, const TCITEMA* item) { return static_cast<BOOL>(send(TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item))); }
    int GetItemCount() const { return static_cast<int>(send(TCM_GETITEMCOUNT)); }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(send(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(send(TCM_DELETEALLITEMS)); }
    int GetCurSel() const { return static_cast<int>(send(TCM_GETCURSEL)); }
    // Answers the tab selected before. No TCN_SELCHANGE follows, so the caller must switch the
    // page itself.
    int SetCurSel(int index) { return static_cast<int>(send(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    // Differs from GetCurSel in the button style, where the focus can rest on a tab that is not
    // selected.
    int GetCurFocus() const { return static_cast<int>(send(TCM_GETCURFOCUS)); }
    // With `larger` the window rectangle for a display area, else the display area of a window.
    void AdjustRect(BOOL larger, RECT* rect) { send(TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect)); }
    BOOL GetItemRect(int index, RECT* rect) const { return static_cast<BOOL>(send(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    // Set info->pt in client coordinates. The answer is the tab or -1, and info->flags tells which
    // part was hit.
    int HitTest(TCHITTESTINFO* info) const { return static_cast<int>(send(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    int GetRowCount() const { return static_cast<int>(send(TCM_GETROWCOUNT)); }
    CSize SetItemSize(CSize size);
    void SetPadding(CSize size) { send(TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy)); }

protected:
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

// Uses the EX messages, whose positions are 32 bits wide, for selection, limit and line lookup.
// After the last FormatRange of a print run, pass a null range to release the layout data the
// control keeps.
class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The control calls the stream's callback until it has the whole text, then answers the
    // characters read; stream.dwError holds a failure. `format` is SF_TEXT or SF_RTF, with
    // SFF_SELECTION to replace just the selection.
    long StreamIn(int format, EDITSTREAM& stream) { return static_cast<long>(send(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream))); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(send(EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
    // Lays out (and, with `display`, draws) the range of `range`; answers the first character
    // that did not fit.
    long FormatRange(FORMATRANGE* range, BOOL display = TRUE) { return static_cast<long>(send(EM_FORMATRANGE, static_cast<WPARAM>(display), reinterpret_cast<LPARAM>(range))); }
    // lineWidth is in twips. A null dc with a width of 0 goes back to wrapping at the window's
    // edge.
    BOOL SetTargetDevice(HDC dc, long lineWidth) { return static_cast<BOOL>(send(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(dc), lineWidth)); }
    void GetSel(CHARRANGE& range) const { send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range)); }
    void SetSel(long start, long end);
    DWORD GetEventMask() const { return static_cast<DWORD>(send(EM_GETEVENTMASK)); }
    // Notifications such as EN_CHANGE do not arrive until the mask asks for them. The answer is
    // the former mask, handy for silencing the control for a while and then restoring it.
    DWORD SetEventMask(DWORD mask) { return static_cast<DWORD>(send(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask))); }
    // With systemColor set, `color` is ignored and the window background colour is used.
    COLORREF SetBackgroundColor(BOOL systemColor, COLORREF color) { return static_cast<COLORREF>(send(EM_SETBKGNDCOLOR, static_cast<WPARAM>(systemColor), static_cast<LPARAM>(color))); }
    // 0 asks for the control's default limit, so name a size before loading a long text.
    void LimitText(long max = 0) { send(EM_EXLIMITTEXT, 0, max); }
    long LineFromChar(long index) const { return static_cast<long>(send(EM_EXLINEFROMCHAR, 0, index)); }
    int GetLineCount() const { return static_cast<int>(send(EM_GETLINECOUNT)); }

protected:
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageA(m_hWnd, m, w, l); }
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The limits travel as 16-bit halves, low first; SetRange32 takes wider ones.
    void SetRange(short low, short high) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(low, high)); }
    void SetRange32(int low, int high) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
    void GetRange(int& low, int& high) const;
    int GetPos() const { return static_cast<int>(::SendMessageA(m_hWnd, PBM_GETPOS, 0, 0)); }
    // Answers the position before the change; one outside the range becomes the nearest limit.
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    // Moves on by the SetStep amount and starts again from the low limit once it passes the high
    // one.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// A pair of arrows, commonly tied to a buddy window such as an edit box whose number they change.
class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // UDM_SETRANGE wants the upper limit in the low word, the reverse of PBM_SETRANGE, hence the
    // swapped arguments. A `high` below `low` is allowed and makes the up arrow count down.
    void SetRange(short low, short high) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(high, low)); }
    void SetRange32(int low, int high) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(low), high); }
    void GetRange32(int& low, int& high) const;
    // *error becomes TRUE when the position cannot be read, for example when the buddy's text is
    // no number.
    int GetPos32(BOOL* error = nullptr) const { return static_cast<int>(::SendMessageA(m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error))); }
    int SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    // The position is the low word of the answer and a nonzero high word reports an error. Read
    // the low word as a short: -5 comes back as 65531.
    int GetPos() const { return static_cast<int>(::SendMessageA(m_hWnd, UDM_GETPOS, 0, 0)); }
    // Keeps 16 bits of `pos`; SetPos32 is for wider values.
    int SetPos(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0))); }
    CWnd* SetBuddy(CWnd* buddy) { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->GetSafeHwnd())))); }
    CWnd* GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessageA(m_hWnd, UDM_GETBUDDY, 0, 0))); }
    // Entries go in ascending order of nSec, the seconds an arrow is held before that step
    // applies.
    BOOL SetAccel(int count, UDACCEL* accel) { return static_cast<BOOL>(SendMessage(UDM_SETACCEL, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(accel))); }
    // Takes 10 or 16 and answers the former base.
    int SetBase(int base) { return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(base))); }
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool for a rectangle of `wnd` (id `toolId`), or with a null rectangle for the whole
    // window; a null text asks the window with TTN_NEEDTEXT.
    BOOL AddTool(CWnd* wnd, const char* text = LPSTR_TEXTCALLBACKA, const RECT* rect = nullptr,
                 UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* wnd, UINT textId, const RECT* rect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId = 0);
    void SetToolRect(CWnd* wnd, UINT_PTR toolId, const RECT* rect);
    // Passes a mouse message of a tool's window on to the tip (from PreTranslateMessage).
    void RelayEvent(MSG* msg) { ::SendMessageA(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    // An inactive control shows no tips but keeps its tools.
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate)); }
    // Sets the three delays together: `delay` in milliseconds is the initial wait, and the control
    // derives the display and reshow times from it.
    void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(delay)); }
    void SetDelayTime(DWORD which, int delay) { SendMessage(TTM_SETDELAYTIME, which, delay); }
    // Setting a width also lets a tip break into several lines; -1 means no limit. Answers the
    // former width.
    int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
    int GetToolCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }
    // Hides the tip showing now; the tools stay.
    void Pop() { SendMessage(TTM_POP); }

private:
    TOOLINFOA toolInfo(CWnd* wnd, UINT_PTR toolId, const RECT* rect) const;
};

// The tool-bar control by itself (not a frame's control bar): buttons a program adds and
// updates with the TB_ messages.
class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Call it before AddBitmap, because the size tells the control how to cut a bitmap into
    // images.
    BOOL SetBitmapSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    BOOL SetButtonSize(CSize size) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy))); }
    CSize GetButtonSize() const;
    // Images from a bitmap resource of the resource handle, or from a bitmap the caller keeps.
    int AddBitmap(int images, UINT bitmapId);
    int AddBitmap(int images, HBITMAP bitmap);
    // Per button, iBitmap counts from the index AddBitmap answered, and idCommand is the id the
    // state members below take.
    BOOL AddButtons(int count, const TBBUTTON* buttons) { return static_cast<BOOL>(SendMessage(TB_ADDBUTTONSA, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons))); }
    BOOL InsertButton(int index, const TBBUTTON* button) { return static_cast<BOOL>(SendMessage(TB_INSERTBUTTONA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button))); }
    // Takes a position, not a command id; CommandToIndex turns one into the other.
    BOOL DeleteButton(int index) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index))); }
    BOOL GetButton(int index, TBBUTTON* button) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button))); }
    int GetButtonCount() const { return static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)); }
    // `texts` is a run of null-terminated strings with one more null after the last. The answer is
    // the index of the first, for use as a button's iString.
    int AddStrings(const char* texts) { return static_cast<int>(SendMessage(TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(texts))); }
    // Here and in the state calls that follow, `id` is the button's command and the flag goes in
    // the low word of lParam.
    BOOL EnableButton(int id, BOOL enable = TRUE) { return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(enable, 0))); }
    BOOL CheckButton(int id, BOOL check = TRUE) { return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELPARAM(check, 0))); }
    BOOL PressButton(int id, BOOL press = TRUE) { return static_cast<BOOL>(SendMessage(TB_PRESSBUTTON, static_cast<WPARAM>(id), MAKELPARAM(press, 0))); }
    BOOL HideButton(int id, BOOL hide = TRUE) { return static_cast<BOOL>(SendMessage(TB_HIDEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(hide, 0))); }
    BOOL Indeterminate(int id, BOOL on = TRUE) { return static_cast<BOOL>(SendMessage(TB_INDETERMINATE, static_cast<WPARAM>(id), MAKELPARAM(on, 0))); }
    BOOL IsButtonEnabled(int id) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0)); }
    BOOL IsButtonChecked(int id) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0)); }
    BOOL IsButtonPressed(int id) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONPRESSED, static_cast<WPARAM>(id), 0)); }
    BOOL IsButtonHidden(int id) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_ISBUTTONHIDDEN, static_cast<WPARAM>(id), 0)); }
    // Replaces the button's TBSTATE_ flags as a whole, so leaving out TBSTATE_ENABLED greys it.
    BOOL SetState(int id, UINT state) { return static_cast<BOOL>(SendMessage(TB_SETSTATE, static_cast<WPARAM>(id), MAKELPARAM(state, 0))); }
    // Answers -1 when no button has this id.
    int GetState(int id) const { return static_cast<int>(::SendMessageA(m_hWnd, TB_GETSTATE, static_cast<WPARAM>(id), 0)); }
    UINT CommandToIndex(UINT id) const { return static_cast<UINT>(::SendMessageA(m_hWnd, TB_COMMANDTOINDEX, id, 0)); }
    BOOL GetItemRect(int index, RECT* rect) const { return static_cast<BOOL>(::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect))); }
    // The message answers the button's index or -1, so comparing with 0 makes the first button
    // count as found. Set info's cbSize and dwMask before the call.
    BOOL GetButtonInfo(int id, TBBUTTONINFOA* info) const { return static_cast<int>(::SendMessageA(m_hWnd, TB_GETBUTTONINFOA, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(info))) >= 0; }
    BOOL SetButtonInfo(int id, const TBBUTTONINFOA* info) { return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(info))); }
    BOOL SetCmdID(int index, UINT id) { return static_cast<BOOL>(SendMessage(TB_SETCMDID, static_cast<WPARAM>(index), id)); }
    BOOL SetIndent(int indent) { return static_cast<BOOL>(SendMessage(TB_SETINDENT, static_cast<WPARAM>(indent))); }
    BOOL SetMaxTextRows(int rows) { return static_cast<BOOL>(SendMessage(TB_SETMAXTEXTROWS, static_cast<WPARAM>(rows))); }
    // Hides CWnd's member of the same name, so a call through this class asks the control by
    // TB_GETSTYLE.
    DWORD GetStyle() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, TB_GETSTYLE, 0, 0)); }
    // Replaces the style as a whole; combine with GetStyle to change one flag.
    void SetStyle(DWORD style) { SendMessage(TB_SETSTYLE, 0, static_cast<LPARAM>(style)); }
    // A wParam of 0 means no mask, so the extended set is replaced as a whole. Answers the former
    // set.
    DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(style))); }
    // The window that gets the buttons' commands and notifications.
    void SetOwner(CWnd* owner);
    CToolTipCtrl* GetToolTips() const;
    void SetToolTips(CToolTipCtrl* tips) { SendMessage(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tips->GetSafeHwnd())); }
    // Call it after changing button or bitmap sizes or adding strings, and when the parent is
    // resized, so that the bar fits again.
    void AutoSize() { SendMessage(TB_AUTOSIZE); }
};
