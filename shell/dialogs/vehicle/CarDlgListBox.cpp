/*
 * Paints the rows of the owner-drawn lists and the note that goes with them. DrawItem settles the
 * colours from the selection state and the marking test, fills the row and hands the text to the
 * derived list's drawContent, which asks drawMarker how far the text must move right. The lists
 * own copies of their fonts and, like the note, their icon, and free them on replacement and
 * destruction; the note merely borrows its font. showEmissionsNote attaches the note to its
 * control and then makes room for it in the dialog.
 */
#include "shell/dialogs/vehicle/CarDlgListBox.h"

#include "platform/framework/Dialog.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"

namespace kez {

// The caller owns the new font and must delete it. A null font, or a handle that GetObject cannot
// describe, gives null.
HFONT copyFont(HFONT font)
{
    LOGFONTA lf{};
    if (!font || !GetObjectA(font, sizeof lf, &lf))
        return nullptr;
    return CreateFontIndirectA(&lf);
}

HFONT makeVehicleDialogFont(bool bold)
{
    // Width 0: the face's own proportions at that height. Characters 10 pixels wide would cut
    // the names at the lists' edges and run the history's columns into each other.
    HFONT font = CreateFontA(12, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FF_SWISS | VARIABLE_PITCH, "MS Sans Serif");
    // The stock font is copied, not returned itself, so the caller can delete the result whichever
    // branch made it.
    return font ? font : copyFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

HICON loadMarkerIcon(int id)
{
    if (id < 0)
        return nullptr;
    const int size = GetSystemMetrics(SM_CXSMICON);
    // The resource module is searched before the program's own instance, so an icon found there
    // wins. The icon is loaded without LR_SHARED, which is why its holder has to call DestroyIcon.
    for (HINSTANCE module : {AfxGetResourceHandle(), AfxGetInstanceHandle()}) {
        if (HANDLE icon = LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size,
                                     LR_DEFAULTCOLOR))
            return static_cast<HICON>(icon);
    }
    return nullptr;
}

// --- CarDlgListBox ---------------------------------------------------------------------------

CarDlgListBox::CarDlgListBox(COLORREF marked, COLORREF markedSelected)
    : selectedText_(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      selectedBack_(GetSysColor(COLOR_HIGHLIGHT)),
      marked_(marked),
      markedSelected_(markedSelected)
{
}

CarDlgListBox::~CarDlgListBox()
{
    if (normalFont_)
        DeleteObject(normalFont_);
    if (boldFont_)
        DeleteObject(boldFont_);
    if (icon_)
        DestroyIcon(icon_);
}

// Sets the marker icon; the width kept free for it follows from iconId_ in drawMarker. The id is
// stored even when the icon cannot be loaded, so the text stays indented in that case.
void CarDlgListBox::setTextWidth(int iconId)
{
    if (icon_)
        DestroyIcon(icon_);
    iconId_ = iconId;
    icon_ = loadMarkerIcon(iconId);
}

void CarDlgListBox::setFonts(HFONT normal, HFONT bold)
{
    if (normalFont_)
        DeleteObject(normalFont_);
    if (boldFont_)
        DeleteObject(boldFont_);
    // Copies leave the caller free to delete its own fonts afterwards. A null argument gives a
    // null member, and drawContent then draws in the font already selected.
    normalFont_ = copyFont(normal);
    boldFont_ = copyFont(bold);
}

// Without a test no item is marked. The dialog and control id go along, so one test can serve
// several lists.
bool CarDlgListBox::isMarked(int itemData)
{
    return marking_ && marking_(GetParent(), GetDlgCtrlID(), itemData);
}

void CarDlgListBox::DrawItem(DRAWITEMSTRUCT* item)
{
    // Windows sends item -1 for an empty list that has the focus; there is no text to fetch then.
    if (static_cast<int>(item->itemID) == -1)
        return;
    const int index = static_cast<int>(item->itemID);
    CString text;
    GetText(index, text);
    const bool marked = isMarked(static_cast<int>(GetItemData(index)));
    const bool selected = item->itemState & ODS_SELECTED;

    HDC dc = item->hDC;
    COLORREF textColour = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF back = GetSysColor(COLOR_WINDOW);
    // Selection decides the background, while the mark changes just the text colour. A marked row
    // that is selected therefore gets markedSelected_ on the highlight colour, and an unmarked one
    // selectedText_.
    if (selected) {
        textColour = marked ? markedSelected_ : selectedText_;
        back = selectedBack_;
    } else if (marked) {
        textColour = marked_;
    }
    const COLORREF oldText = SetTextColor(dc, textColour);
    const COLORREF oldBack = SetBkColor(dc, back);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &item->rcItem, brush);
    DeleteObject(brush);
    drawContent(dc, item->rcItem, static_cast<const char*>(text), marked);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

int CarDlgListBox::drawMarker(HDC dc, const RECT& rect, bool marked)
{
    // The width depends on the icon id and not on the mark, so marked and unmarked rows line up.
    // With 16-pixel small icons, 16 is returned for both, and a left-aligned NewCarListBox row
    // starts its text at 16 + 5 = 21 pixels.
    if (iconId_ < 0)
        return 0;
    const int size = GetSystemMetrics(SM_CXSMICON);
    if (marked && icon_)
        DrawIconEx(dc, rect.left, rect.top, icon_, size, size, 0, nullptr, DI_NORMAL);
    return size;
}

// --- NewCarListBox ---------------------------------------------------------------------------

NewCarListBox::NewCarListBox(COLORREF marked, COLORREF markedSelected, bool boldByText,
                             bool centred)
    : CarDlgListBox(marked, markedSelected), boldByText_(boldByText), centred_(centred)
{
}

// The bold test looks at the fourth character alone: "1990" has '0' there and "1987" has '7'. The
// length check comes first, so shorter texts take the normal font.
void NewCarListBox::drawContent(HDC dc, const RECT& rect, const std::string& text, bool marked)
{
    // Decade years ("1990", "2000") stand out in bold.
    HFONT font = boldByText_ && text.size() > 3 && text[3] == '0' ? boldFont_ : normalFont_;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r = rect;
    r.left += drawMarker(dc, rect, marked);
    SetBkMode(dc, TRANSPARENT);
    if (centred_) {
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        r.left += 5;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (old)
        SelectObject(dc, old);
}

// --- PrevCarListBox --------------------------------------------------------------------------

PrevCarListBox::PrevCarListBox(COLORREF marked, COLORREF markedSelected)
    : CarDlgListBox(marked, markedSelected)
{
}

void PrevCarListBox::drawContent(HDC dc, const RECT& rect, const std::string& text, bool marked)
{
    // The column positions are dialog units, which MapDialogRect can convert only for a real
    // dialog. Under another parent the row keeps its background but gets no text.
    CWnd* parent = GetParent();
    if (!parent || !parent->IsKindOf(RUNTIME_CLASS(CDialog)))
        return;
    const int offset = drawMarker(dc, rect, marked);
    SetBkMode(dc, TRANSPARENT);
    size_t start = 0;
    // Cuts the text at its tabs, up to four columns. For "a\tb" (size 3) the first part ends at 1
    // and start becomes 2; the second finds no tab, so start becomes 4, beyond the size, and the
    // loop ends.
    for (int column = 0; column < 4 && start <= text.size(); ++column) {
        size_t tab = text.find('\t', start);
        std::string part = text.substr(start, tab == std::string::npos ? std::string::npos
                                                                       : tab - start);
        start = tab == std::string::npos ? text.size() + 1 : tab + 1;
        // Converts the column's left edge to pixels for the dialog's font. With an average
        // character width of 8 pixels, 33 units become 33 * 8 / 4 = 66.
        RECT units{kColumns[column], 0, 0, 0};
        ::MapDialogRect(parent->m_hWnd, &units);
        HFONT font = column == 2 ? boldFont_ : normalFont_;
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        RECT r = rect;
        r.left = rect.left + units.left + offset;
        DrawTextA(dc, part.c_str(), static_cast<int>(part.size()), &r,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (old)
            SelectObject(dc, old);
    }
}

// --- EmissionsCDWarning ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(EmissionsCDWarning, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

EmissionsCDWarning::EmissionsCDWarning() : colour_(GetSysColor(COLOR_WINDOWTEXT)) {}

EmissionsCDWarning::~EmissionsCDWarning()
{
    if (icon_)
        DestroyIcon(icon_);
}

// The font is not copied, so it must stay valid for as long as the note can be painted. Before the
// window exists the values are just stored, and the first paint uses them.
void EmissionsCDWarning::setNote(int iconId, const std::string& text, COLORREF colour, HFONT font)
{
    if (icon_)
        DestroyIcon(icon_);
    iconId_ = iconId;
    icon_ = loadMarkerIcon(iconId);
    text_ = text;
    colour_ = colour;
    font_ = font;
    if (m_hWnd)
        Invalidate();
}

void EmissionsCDWarning::OnPaint()
{
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT r = client;
    if (icon_) {
        const int size = GetSystemMetrics(SM_CXSMICON);
        // Centres the icon vertically: in a note 20 pixels high, a 16-pixel icon starts at (20 -
        // 16) / 2 = 2.
        DrawIconEx(dc, client.left, client.top + (client.bottom - client.top - size) / 2, icon_,
                   size, size, 0, nullptr, DI_NORMAL);
        r.left += size + 2;
    }
    HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour_);
    DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &r,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old)
        SelectObject(dc, old);
    EndPaint(m_hWnd, &ps);
}

// Meant to run once per opened dialog, because each call enlarges the window and moves the buttons
// again. If the dialog has no note control, nothing changes.
void showEmissionsNote(CDialog& dialog, EmissionsCDWarning& note, HFONT font,
                       std::initializer_list<int> buttons)
{
    if (!note.m_hWnd)
        note.SubclassDlgItem(IDC_EMISSIONS_NOTE, &dialog);
    if (!note.m_hWnd)
        return;
    note.setNote(kEmissionsIcon, EmissionsCDWarning::kText, kMarkedText, font);
    note.ShowWindow(SW_SHOW);
    RECT client;
    note.GetClientRect(&client);
    // With a note 20 pixels high, a 300-pixel dialog becomes 320 and a button at 250 moves to 270.
    const int grow = client.bottom - client.top;
    RECT frame;
    dialog.GetWindowRect(&frame);
    dialog.SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                        SWP_NOMOVE | SWP_NOZORDER);
    for (int id : buttons) {
        CWnd* button = dialog.GetDlgItem(id);
        if (!button)
            continue;
        RECT r;
        button->GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates, but SetWindowPos places a child relative to
        // its parent's client area.
        dialog.ScreenToClient(&r);
        button->SetWindowPos(nullptr, r.left, r.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

}  // namespace kez
