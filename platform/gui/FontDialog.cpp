// The font dialog (ChooseFontA).

#include "platform/gui/FontDialog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gui/Window.h"
#include "platform/gui/internal/CommonDialog.h"
#include "platform/gui/internal/Dialog.h"
#include "platform/gdi/FontFace.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// Runs one modal exchange. ChooseFontA checks the caller's structure, builds a FontDialog that
// filters the face table by the flags, runs it, and after IDOK has store() write the answer back.
// While the dialog is open the controls themselves hold the state: current() reads them into a
// Choice, and logFont() turns a Choice into a LOGFONTA for the sample, for
// WM_CHOOSEFONT_GETLOGFONT and for the final answer. confirm() checks a Choice and keeps it in
// chosen_, so store() may run only after it has accepted one. Sizes travel as tenths of a point
// throughout.
struct Face {
    const char* name;
    BYTE pitchAndFamily;
    BYTE charSet;
};

// The Windows faces offered, each drawn by the installed family the font table maps it to.
constexpr Face kFaces[] = {
    {"Arial", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET},
    {"Arial Narrow", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET},
    {"Courier New", FIXED_PITCH | FF_MODERN, ANSI_CHARSET},
    {"Georgia", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET},
    {"Lucida Console", FIXED_PITCH | FF_MODERN, ANSI_CHARSET},
    {"MS Sans Serif", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET},
    {"Symbol", VARIABLE_PITCH | FF_DECORATIVE, SYMBOL_CHARSET},
    {"Tahoma", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET},
    {"Times New Roman", VARIABLE_PITCH | FF_ROMAN, ANSI_CHARSET},
    {"Verdana", VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET},
    {"Wingdings", VARIABLE_PITCH | FF_DECORATIVE, SYMBOL_CHARSET},
};

// The index is a code: 2 stands for bold, 1 for italic, so "Bold Italic" is 3. isBold(),
// isItalic(), initialize() and store() rely on this order, and the list in cmb2 must keep it too.
constexpr const char* kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// Whole points in ascending order. The size box is not sorted, because as text "10" would come
// before "8".
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The upper bound when CF_LIMITSIZE is absent, and the most parseSize() accepts as whole points
// with or without it.
constexpr int kLargestSize = 1638;  // points

bool isBold(int style) { return style >= 2; }
bool isItalic(int style) { return style % 2 == 1; }

// A size in tenths of a point from "10" or "10.5"; nullopt when it is not such a number.
std::optional<int> parseSize(std::string_view text)
{
    text = trim(text);
    size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    int points = 0;
    auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), points);
    // The end test refuses trailing text such as "12pt", and the empty test refuses ".5". A minus
    // sign does parse, but confirm() then turns the size away as below the minimum.
    if (whole.empty() || error != std::errc() || end != whole.data() + whole.size() || points > kLargestSize)
        return std::nullopt;
    int tenths = 0;
    if (dot != std::string_view::npos) {
        // One digit at most may follow the point: "10.5" gives 105, "10." gives 100, "10.25" is
        // refused. The cast is needed because isdigit is undefined for negative char values.
        if (fraction.size() > 1 || (fraction.size() == 1 && !std::isdigit(static_cast<unsigned char>(fraction[0]))))
            return std::nullopt;
        tenths = fraction.empty() ? 0 : fraction[0] - '0';
    }
    return points * 10 + tenths;
}

// The reverse of parseSize(): 105 becomes "10.5" and 120 becomes "12". Leaving out ".0" lets the
// text match an entry of the size list exactly.
std::string sizeText(int tenths)
{
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10)
        text += "." + std::to_string(tenths % 10);
    return text;
}

// The built-in layout. It holds the optional controls as well (effects, Apply, Help), and
// initialize() hides those the flags do not ask for.
DialogTemplate fontTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.hasFont = true;
    t.pointSize = 8;
    t.face = "MS Shell Dlg";
    t.title = "Font";
    t.cx = 264;
    t.cy = 148;
    // The three lists are open below their fields, as the platform's font dialog shows them.
    const DWORD open = CBS_SIMPLE | CBS_AUTOHSCROLL | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
    // Each label stands directly before its combo box, since a label's mnemonic moves the focus to
    // the next control that can take it. Only the face list has CBS_SORT; the styles are used by
    // index and must stay in table order.
    t.items = {
        dialogItem(kStaticAtom, SS_LEFT, stc1, 7, 7, 98, 9, "&Font:"),
        dialogItem(kComboBoxAtom, open | CBS_SORT, cmb1, 7, 16, 98, 76),
        dialogItem(kStaticAtom, SS_LEFT, stc2, 110, 7, 74, 9, "Font st&yle:"),
        dialogItem(kComboBoxAtom, open, cmb2, 110, 16, 74, 76),
        dialogItem(kStaticAtom, SS_LEFT, stc3, 189, 7, 30, 9, "&Size:"),
        dialogItem(kComboBoxAtom, open, cmb3, 189, 16, 30, 76),
        dialogItem(kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 226, 16, 32, 14, "OK"),
        dialogItem(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 226, 33, 32, 14, "Cancel"),
        dialogItem(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, psh3, 226, 50, 32, 14, "&Apply"),
        dialogItem(kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, pshHelp, 226, 67, 32, 14, "&Help"),
        dialogItem(kButtonAtom, BS_GROUPBOX | WS_GROUP, grp1, 7, 97, 98, 40, "Effects"),
        dialogItem(kButtonAtom, BS_AUTOCHECKBOX | WS_TABSTOP, chx1, 13, 109, 80, 10, "Stri&keout"),
        dialogItem(kButtonAtom, BS_AUTOCHECKBOX | WS_TABSTOP, chx2, 13, 121, 80, 10, "&Underline"),
        dialogItem(kButtonAtom, BS_GROUPBOX | WS_GROUP, grp2, 110, 97, 109, 43, "Sample"),
        dialogItem(kStaticAtom, SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, stc5, 116, 109, 97, 27,
                   "AaBbYyZz"),
    };
    return t;
}

// Holds a reference to the caller's CHOOSEFONTA, which must outlive the dialog. The flags are read
// from it afresh at each use, while the face list is filtered once, in the constructor.
class FontDialog : public CommonDialog {
public:
    explicit FontDialog(CHOOSEFONTA& choice) : choice_(choice)
    {
        for (const Face& face : kFaces) {
            if ((flags() & CF_ANSIONLY) && face.charSet == SYMBOL_CHARSET)
                continue;
            // The low two bits hold the pitch and the higher ones the family, so the family has to
            // be masked off before comparing. Courier New and Lucida Console are the faces that
            // pass.
            if ((flags() & CF_FIXEDPITCHONLY) && (face.pitchAndFamily & 3) != FIXED_PITCH)
                continue;
            faces_.push_back(face);
        }
        if (flags() & CF_ENABLEHOOK) {
            hook = choice.lpfnHook;
            hookParam = reinterpret_cast<LPARAM>(&choice);
        }
    }
    ~FontDialog() override
    {
        // The sample control uses this font as long as the dialog is open, so the last one is
        // freed here, after run() has returned.
        if (sample_)
            DeleteObject(sample_);
    }

    bool hasFaces() const { return !faces_.empty(); }
    // Puts the chosen font into the caller's structure.
    void store() const;

protected:
    void initialize(HWND dialog) override;
    INT_PTR handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The font as the controls say now; the face is empty when none is chosen or typed.
    struct Choice {
        std::string face;
        // Points into faces_, which must therefore not change after the constructor; chosen_
        // carries this pointer on to store().
        const Face* known = nullptr;  // the listed face, if it is one
        int style = 0;
        // Empty when the text of the size box is not a size.
        std::optional<int> tenths;
        bool strikeOut = false;
        bool underline = false;
    };

    DWORD flags() const { return choice_.Flags; }
    // Never below 1, even when nSizeMin is zero or negative, so a size of 0 cannot pass confirm().
    int minimum() const { return flags() & CF_LIMITSIZE ? std::max(choice_.nSizeMin, 1) : 1; }
    int maximum() const { return flags() & CF_LIMITSIZE ? choice_.nSizeMax : kLargestSize; }
    int pixelsPerInch() const;
    Choice current(HWND dialog) const;
    LOGFONTA logFont(const Choice& choice) const;
    void fillStyles(HWND dialog, int style);
    void showSample(HWND dialog);
    void confirm(HWND dialog) override;

    CHOOSEFONTA& choice_;
    std::vector<Face> faces_;
    Choice chosen_;
    HFONT sample_ = nullptr;
};

// Uses the caller's device when there is one, so that lfHeight is in that device's pixels. For the
// screen, 96 stands in when no positive resolution is reported, because initialize() divides by
// the result.
int FontDialog::pixelsPerInch() const
{
    if (choice_.hDC)
        return GetDeviceCaps(choice_.hDC, LOGPIXELSY);
    HDC screen = GetDC(nullptr);
    int pixels = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return pixels > 0 ? pixels : 96;
}

// Resetting the list also drops its selection, so the caller passes in the style to select again.
// CB_SETCURSEL raises no CBN_SELCHANGE, which is why both callers refresh the sample themselves.
void FontDialog::fillStyles(HWND dialog, int style)
{
    SendDlgItemMessageA(dialog, cmb2, CB_RESETCONTENT, 0, 0);
    for (const char* name : kStyles)
        SendDlgItemMessageA(dialog, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendDlgItemMessageA(dialog, cmb2, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
}

void FontDialog::initialize(HWND dialog)
{
    // The box sorts its strings, so a position in it need not match one in faces_; faces are
    // looked up by text instead.
    for (const Face& face : faces_)
        SendDlgItemMessageA(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.name));
    // The temporary string lives only to the end of the statement, which is enough because a box
    // with CBS_HASSTRINGS keeps its own copy.
    for (int size : kSizes)
        if (size >= minimum() && size <= maximum())
            SendDlgItemMessageA(dialog, cmb3, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(std::to_string(size).c_str()));
    for (int id : {grp1, chx1, chx2})
        showControl(dialog, id, flags() & CF_EFFECTS);
    showControl(dialog, psh3, flags() & CF_APPLY);
    showControl(dialog, pshHelp, flags() & CF_SHOWHELP);

    int style = 0;
    // Stays in force without a LOGFONTA to start from, or when its height is 0. If this is 0 as
    // well, the size box starts empty.
    int tenths = choice_.iPointSize;
    if ((flags() & CF_INITTOLOGFONTSTRUCT) && choice_.lpLogFont) {
        const LOGFONTA& font = *choice_.lpLogFont;
        // Bounded, because a name that fills lfFaceName may have no terminator.
        std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
        auto index = SendDlgItemMessageA(dialog, cmb1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(face.c_str()));
        // A face that is not listed goes into the edit field as text, where current() reads it
        // like a typed one.
        if (index != CB_ERR)
            SendDlgItemMessageA(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        else
            SetDlgItemTextA(dialog, cmb1, face.c_str());
        // Gives an index into kStyles: weight 700 with italic is 2 + 1 = 3, "Bold Italic".
        // Anything lighter than FW_SEMIBOLD shows as regular.
        style = (font.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (font.lfItalic ? 1 : 0);
        // The sign of lfHeight is ignored. At 96 pixels per inch -13 gives 13 x 72 / 96 = 9.75,
        // rounded to 10 points, so 100 tenths; logFont() turns 100 tenths back into -13.
        if (font.lfHeight != 0)
            tenths = MulDiv(std::abs(font.lfHeight), 72, pixelsPerInch()) * 10;  // whole points
        // The boxes are set even when CF_EFFECTS is absent and they are hidden. current() still
        // reads them, so the caller's strikeout and underline carry through to the answer.
        CheckDlgButton(dialog, chx1, font.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, chx2, font.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
    }
    fillStyles(dialog, style);
    if (tenths > 0) {
        std::string text = sizeText(tenths);
        auto index = SendDlgItemMessageA(dialog, cmb3, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str()));
        if (index != CB_ERR)
            SendDlgItemMessageA(dialog, cmb3, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        else
            SetDlgItemTextA(dialog, cmb3, text.c_str());
    }
    showSample(dialog);
}

FontDialog::Choice FontDialog::current(HWND dialog) const
{
    Choice choice;
    choice.face = std::string(trim(windowText(GetDlgItem(dialog, cmb1))));
    // Matching ignores case and then takes the listed spelling, so a typed "arial" becomes "Arial"
    // and gets that face's character set and pitch.
    for (const Face& face : faces_)
        if (equalsIgnoreCase(face.name, choice.face)) {
            choice.known = &face;
            choice.face = face.name;
        }
    // CB_ERR (nothing selected) counts as Regular. The range check also keeps the index valid for
    // kStyles in store().
    auto style = SendDlgItemMessageA(dialog, cmb2, CB_GETCURSEL, 0, 0);
    choice.style = style >= 0 && style < 4 ? static_cast<int>(style) : 0;
    choice.tenths = parseSize(windowText(GetDlgItem(dialog, cmb3)));
    choice.strikeOut = IsDlgButtonChecked(dialog, chx1) == BST_CHECKED;
    choice.underline = IsDlgButtonChecked(dialog, chx2) == BST_CHECKED;
    return choice;
}

LOGFONTA FontDialog::logFont(const Choice& choice) const
{
    LOGFONTA font{};
    // Tenths of a point per inch make 720: 120 tenths at 96 pixels per inch is 16, stored as -16.
    // The negative sign asks for character height rather than cell height.
    font.lfHeight = -MulDiv(choice.tenths.value_or(0), pixelsPerInch(), 720);
    font.lfWeight = isBold(choice.style) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = isItalic(choice.style);
    font.lfStrikeOut = choice.strikeOut;
    font.lfUnderline = choice.underline;
    font.lfCharSet = choice.known ? choice.known->charSet : DEFAULT_CHARSET;
    font.lfPitchAndFamily = choice.known ? choice.known->pitchAndFamily : DEFAULT_PITCH;
    // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
    // always ends in a zero; a longer typed name is cut.
    std::memcpy(font.lfFaceName, choice.face.c_str(), std::min<size_t>(choice.face.size(), LF_FACESIZE - 1));
    return font;
}

void FontDialog::showSample(HWND dialog)
{
    // A caller's template may have no sample control.
    HWND sample = GetDlgItem(dialog, stc5);
    if (!sample)
        return;
    Choice choice = current(dialog);
    // While the size is empty, unreadable or zero, for instance halfway through typing, the sample
    // is drawn at 10 points.
    if (!choice.tenths || *choice.tenths == 0)
        choice.tenths = 100;
    LOGFONTA font = logFont(choice);
    // The control goes on using the old font until WM_SETFONT hands it the new one, so the old one
    // is deleted last.
    HFONT old = sample_;
    sample_ = CreateFontIndirectA(&font);
    SendMessageA(sample, WM_SETFONT, reinterpret_cast<WPARAM>(sample_), TRUE);
    if (old)
        DeleteObject(old);
}

// Ends the dialog only with a choice that store() can write. A refused one gets a message and the
// focus on the field at fault, and the dialog stays open.
void FontDialog::confirm(HWND dialog)
{
    Choice choice = current(dialog);
    if (choice.face.empty() || (!choice.known && (flags() & CF_FORCEFONTEXIST))) {
        warn(dialog, "There is no font with that name.\nChoose a font from the list of fonts.");
        SetFocus(GetDlgItem(dialog, cmb1));
        return;
    }
    // Compared in tenths so that half points count: with limits of 8 and 12, 12.5 is 125 against
    // 120 and is refused.
    if (!choice.tenths || *choice.tenths < minimum() * 10 || *choice.tenths > maximum() * 10) {
        bool limited = choice.tenths && (flags() & CF_LIMITSIZE);
        warn(dialog, limited ? "Size must be between " + std::to_string(minimum()) + " and " +
                                   std::to_string(maximum()) + " points."
                             : std::string("Size must be a number."));
        SetFocus(GetDlgItem(dialog, cmb3));
        return;
    }
    // From here on tenths is known to hold a value, which store() dereferences without a check.
    chosen_ = choice;
    EndDialog(dialog, IDOK);
}

INT_PTR FontDialog::handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHOOSEFONT_GETLOGFONT) {
        if (auto* font = reinterpret_cast<LOGFONTA*>(lParam))
            *font = logFont(current(dialog));
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    switch (id) {
    case cmb1:
    case cmb2:
    case cmb3:
        if (code == CBN_SELCHANGE) {
            // The style is read as an argument, before fillStyles() empties the list that holds
            // it.
            if (id == cmb1)
                fillStyles(dialog, current(dialog).style);  // a new face keeps the style
            showSample(dialog);
        } else if (code == CBN_EDITCHANGE) {
            showSample(dialog);
        }
        return TRUE;
    case chx1:
    case chx2:
        if (code == BN_CLICKED)
            showSample(dialog);
        return TRUE;
    // OK, Cancel, Apply and Help end up here; FALSE reports them as not handled by this method.
    default: return FALSE;
    }
}

void FontDialog::store() const
{
    // Replaces the whole LOGFONTA: fields that logFont() does not set, such as escapement and
    // width, become zero whatever the caller had there.
    LOGFONTA font = logFont(chosen_);
    *choice_.lpLogFont = font;
    choice_.iPointSize = *chosen_.tenths;
    // Bold Italic sets both the bold and the italic bit; the regular bit appears only when neither
    // applies.
    choice_.nFontType = SCREEN_FONTTYPE | (isBold(chosen_.style) ? BOLD_FONTTYPE : 0) |
                        (isItalic(chosen_.style) ? ITALIC_FONTTYPE : 0) |
                        (chosen_.style == 0 ? REGULAR_FONTTYPE : 0);
    // The longest name, "Bold Italic", needs 12 characters of the caller's buffer with its
    // terminator.
    if ((choice_.Flags & CF_USESTYLE) && choice_.lpszStyle) {
        std::string_view style = kStyles[chosen_.style];
        std::memcpy(choice_.lpszStyle, style.data(), style.size());
        choice_.lpszStyle[style.size()] = '\0';
    }
}

}  // namespace

}  // namespace platform::gui

BOOL ChooseFontA(CHOOSEFONTA* choice)
{
    using namespace platform::gui;
    // Cleared first, so that after Cancel a FALSE answer goes with error 0 and not with one left
    // by an earlier call.
    platform::setCommonDialogError(0);
    if (!choice || choice->lStructSize < sizeof(CHOOSEFONTA)) {
        platform::setCommonDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // Required even without CF_INITTOLOGFONTSTRUCT, because store() writes the answer through it.
    if (!choice->lpLogFont) {
        platform::setCommonDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    FontDialog dialog(*choice);
    if (!(choice->Flags & CF_BOTH) || !dialog.hasFaces()) {
        platform::setCommonDialogError(CFERR_NOFONTS);
        return FALSE;
    }
    const char* custom = (choice->Flags & CF_ENABLETEMPLATE) ? choice->lpTemplateName : nullptr;
    // Any result but IDOK skips store(), since chosen_ has not been filled then.
    if (dialog.run(choice->hwndOwner, fontTemplate(), choice->hInstance, custom) != IDOK)
        return FALSE;
    dialog.store();
    return TRUE;
}
