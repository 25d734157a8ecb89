// CFileDialog and CFontDialog over the window system's common dialogs.

#include "platform/framework/CommonDialogs.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/Document.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"

// Wraps the system's file and font choosers as dialog objects, and supplies a ready file prompt
// for documents. Each constructor fills the system's structure with pointers into the object's own
// buffers, so the object must outlive the run and the results are read back from those same
// buffers. DoModal finds the owner window, then shows the system dialog through runAttached, which
// ties its window to the object. While it shows, the init, OK and cancel handlers use Default() to
// hand the current message on to the system's own handling.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

BEGIN_MESSAGE_MAP(CCommonDialog, CDialog)
    ON_MESSAGE(WM_INITDIALOG, HandleCommonInitDialog)
END_MESSAGE_MAP()

CCommonDialog::CCommonDialog(CWnd* parent) { m_pParentWnd = parent; }

LRESULT CCommonDialog::HandleCommonInitDialog(WPARAM, LPARAM)
{
    LRESULT own = Default();  // the dialog fills its controls first
    BOOL focus = OnInitDialog();
    // FALSE tells the system that the focus is already set, so one FALSE from either side is
    // enough to keep it from being moved again.
    return own && focus;
}

void CCommonDialog::OnOK()
{
    // When the members reject the input, the message is not passed on, so the dialog stays open
    // for a correction.
    if (UpdateData(TRUE))
        Default();
}

void CCommonDialog::OnCancel() { Default(); }

HWND CCommonDialog::ownerWindow() const
{
    HWND owner = nullptr;
    CWnd::GetSafeOwner(m_pParentWnd, &owner);
    return owner;
}

template <typename Show>
INT_PTR CCommonDialog::runAttached(Show show)
{
    BOOL ok;
    {
        // Lives only in this inner block, so the attachment object is gone before the answer is
        // translated.
        fw::AttachNextWindow attach(this);
        ok = show();
    }
    return ok ? IDOK : IDCANCEL;
}

// --- CFileDialog ------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName,
                         DWORD flags, const char* filter, CWnd* parent)
    : CCommonDialog(parent), m_bOpenFileDialog(openFileDialog)
{
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags;
    m_ofn.lpstrFile = file_;
    m_ofn.nMaxFile = sizeof file_;
    m_ofn.lpstrFileTitle = fileTitle_;
    m_ofn.nMaxFileTitle = sizeof fileTitle_;
    if (defaultExtension) {
        defaultExtension_ = defaultExtension;
        m_ofn.lpstrDefExt = defaultExtension_.c_str();
    }
    // Copies at most 259 characters; the buffer starts zeroed, so the last byte still ends the
    // text.
    if (fileName)
        std::strncpy(file_, fileName, sizeof file_ - 1);
    if (filter) {
        // "a|b|c|d||" becomes the pairs "a\0b\0c\0d\0\0".
        filter_ = filter;
        std::replace(filter_.begin(), filter_.end(), '|', '\0');
        // These zeros close the list even if the text lacks its final "||". They are appended
        // before c_str() is taken, since growing the string may move it.
        filter_.append(2, '\0');
        m_ofn.lpstrFilter = filter_.c_str();
    }
}

INT_PTR CFileDialog::DoModal()
{
    m_ofn.hwndOwner = ownerWindow();
    return runAttached([this] {
        return m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    });
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }

CString CFileDialog::GetFileName() const
{
    return CString(m_ofn.lpstrFile + std::min<size_t>(m_ofn.nFileOffset, std::strlen(m_ofn.lpstrFile)));
}

CString CFileDialog::GetFileExt() const
{
    size_t length = std::strlen(m_ofn.lpstrFile);
    // Offset 0 means no extension, and an offset at the end means the name ends in a dot. For
    // "C:\docs\a.txt" the length is 13 and the offset 10, which gives "txt".
    if (m_ofn.nFileExtension == 0 || m_ofn.nFileExtension >= length)
        return CString();
    return CString(m_ofn.lpstrFile + m_ofn.nFileExtension);
}

CString CFileDialog::GetFileTitle() const
{
    std::string name = GetFileName().str();
    std::string extension = GetFileExt().str();
    // The extra 1 is the dot: "report.txt" has 10 characters, less 3 and 1 leaves "report".
    if (!extension.empty())
        name.resize(name.size() - extension.size() - 1);
    return CString(name);
}

BOOL CFileDialog::GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }

std::string fw::promptWithFileDialog(CDocTemplate* docTemplate, bool open,
                                     const std::string& defaultName)
{
    CString name, extension;
    std::string filter;
    // The extension is fetched only after a non-empty filter name, so without that name there is
    // no default extension either. "Text" and ".txt" give "Text|*.txt|" ahead of the catch-all
    // pair.
    if (docTemplate && docTemplate->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
        docTemplate->GetDocString(extension, CDocTemplate::filterExt) && !extension.IsEmpty())
        filter = name.str() + "|*" + extension.str() + "|";
    filter += "All Files (*.*)|*.*||";
    std::string defaultExtension = extension.str();
    if (defaultExtension.starts_with("."))
        defaultExtension.erase(0, 1);
    DWORD flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dialog(open, defaultExtension.empty() ? nullptr : defaultExtension.c_str(),
                       defaultName.empty() ? nullptr : defaultName.c_str(), flags, filter.c_str());
    return dialog.DoModal() == IDOK ? dialog.GetPathName().str() : std::string();
}

// --- CFontDialog ------------------------------------------------------------------------------

CFontDialog::CFontDialog(LOGFONTA* initial, DWORD flags, CDC* printer, CWnd* parent)
    : CCommonDialog(parent), initial_(initial)
{
    m_cf.lStructSize = sizeof m_cf;
    m_cf.Flags = flags | CF_USESTYLE;
    m_cf.lpLogFont = &m_lf;
    m_cf.lpszStyle = style_;
    if (initial) {
        // The dialog edits this copy, so the caller's font stays unchanged unless OK is answered.
        m_lf = *initial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (printer) {
        m_cf.hDC = printer->m_hAttribDC ? printer->m_hAttribDC : printer->GetSafeHdc();
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = ownerWindow();
    INT_PTR result = runAttached([this] { return ChooseFontA(&m_cf); });
    if (result == IDOK && initial_)
        *initial_ = m_lf;
    return result;
}

void CFontDialog::GetCurrentFont(LOGFONTA* font)
{
    // While the window exists the current selection is in its controls, so it is asked by message;
    // otherwise the stored font answers.
    if (m_hWnd)
        SendMessage(WM_CHOOSEFONT_GETLOGFONT, 0, reinterpret_cast<LPARAM>(font));
    else
        *font = m_lf;
}

CString CFontDialog::GetFaceName() const
{
    // The length is bounded because a face name that fills the array may have no closing zero.
    return CString(std::string(m_lf.lfFaceName, strnlen(m_lf.lfFaceName, LF_FACESIZE)));
}

CString CFontDialog::GetStyleName() const { return CString(style_); }
int CFontDialog::GetSize() const { return m_cf.iPointSize; }
COLORREF CFontDialog::GetColor() const { return m_cf.rgbColors; }
int CFontDialog::GetWeight() const { return m_lf.lfWeight; }
BOOL CFontDialog::IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
BOOL CFontDialog::IsUnderline() const { return m_lf.lfUnderline != 0; }
// Compares for exactly 700, so a heavier weight such as 800 answers FALSE; GetWeight gives the
// actual number.
BOOL CFontDialog::IsBold() const { return m_lf.lfWeight == FW_BOLD; }
BOOL CFontDialog::IsItalic() const { return m_lf.lfItalic != 0; }
