#pragma once
// The owner-drawn lists of the vehicle dialogs. Vehicles of model years before 1982, for which
// the data holds emissions information only, are marked: drawn in the marked colours and, where
// the list shows the marker icon, with that icon before the text. EmissionsCDWarning is the note
// under the lists that explains the mark.

#include <functional>
#include <string>

#include <initializer_list>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/GdiWrappers.h"
#include "resources/kez/VehicleDialogs.h"

namespace kez {

// Model years before this one carry emissions information only.
inline constexpr int kFirstFullDataYear = 1982;
// The marker icon of the program's resources.
inline constexpr int kEmissionsIcon = IDI_EMISSIONS_ONLY;
inline constexpr COLORREF kMarkedText = 0xC00000;          // dark blue
inline constexpr COLORREF kMarkedSelectedText = 0x00FFFF;  // yellow

// Copies of a font (the lists and the note keep their own).
HFONT copyFont(HFONT font);
// The two fonts of the vehicle dialogs; the system's GUI font stands in for one that cannot
// be made.
HFONT makeVehicleDialogFont(bool bold);
// The marker icon at small-icon size, from the program's resources (null when missing).
HICON loadMarkerIcon(int id);

class CarDlgListBox : public CListBox {
public:
    // The marking test: the list's parent dialog, its control id and an item's data.
    using MarkingTest = std::function<bool(CWnd* dialog, int controlId, int itemData)>;

    CarDlgListBox(COLORREF marked, COLORREF markedSelected);
    ~CarDlgListBox() override;

    // The marker icon's resource id (-1: none).
    void setTextWidth(int iconId);
    void setMarkingTest(MarkingTest test) { marking_ = std::move(test); }
    // The list keeps copies.
    void setFonts(HFONT normal, HFONT bold);

    void DrawItem(DRAWITEMSTRUCT* item) override;

    bool isMarked(int itemData);
    int iconId() const { return iconId_; }

protected:
    // Draws an item's text (and icon) in the colours already set on the device context.
    virtual void drawContent(HDC dc, const RECT& rect, const std::string& text, bool marked) = 0;
    // Draws the marker icon at the item's top left when the item is marked; answers the width
    // the icon takes (0 without an icon).
    int drawMarker(HDC dc, const RECT& rect, bool marked);

    COLORREF selectedText_;
    COLORREF selectedBack_;
    COLORREF marked_;
    COLORREF markedSelected_;
    HFONT normalFont_ = nullptr;
    HFONT boldFont_ = nullptr;
    MarkingTest marking_;
    int iconId_ = -1;
    HICON icon_ = nullptr;
};

class NewCarListBox : public CarDlgListBox {
public:
    NewCarListBox(COLORREF marked, COLORREF markedSelected, bool boldByText, bool centred);
    void setStyle(bool boldByText, bool centred)
    {
        boldByText_ = boldByText;
        centred_ = centred;
    }

protected:
    void drawContent(HDC dc, const RECT& rect, const std::string& text, bool marked) override;

private:
    bool boldByText_;
    bool centred_;
};

class PrevCarListBox : public CarDlgListBox {
public:
    // The columns' left edges in dialog units.
    static constexpr int kColumns[4] = {5, 33, 120, 258};

    PrevCarListBox(COLORREF marked, COLORREF markedSelected);

protected:
    void drawContent(HDC dc, const RECT& rect, const std::string& text, bool marked) override;
};

// The note that explains the marker: the icon, then the text, on the button face.
class EmissionsCDWarning : public CWnd {
public:
    static constexpr const char* kText =
        "Cars marked with this icon have emissions information only.";

    EmissionsCDWarning();
    ~EmissionsCDWarning() override;
    void setNote(int iconId, const std::string& text, COLORREF colour, HFONT font);

protected:
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    int iconId_ = -1;
    HICON icon_ = nullptr;
    std::string text_;
    COLORREF colour_;
    HFONT font_ = nullptr;
};

// Shows the note under a dialog's lists: the dialog grows by the note's height and the buttons
// move down by it.
void showEmissionsNote(CDialog& dialog, EmissionsCDWarning& note, HFONT font,
                       std::initializer_list<int> buttons);

}  // namespace kez
