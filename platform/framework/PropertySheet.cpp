#include "platform/framework/PropertySheet.h"

#include <algorithm>

#include "platform/framework/WinApp.h"
#include "platform/resources/ResourceTemplates.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
    ON_COMMAND(ID_WIZBACK, OnWizBack)
    ON_COMMAND(ID_WIZNEXT, OnWizNext)
    ON_COMMAND(ID_WIZFINISH, OnWizFinish)
    ON_MESSAGE(PSM_SETWIZBUTTONS, OnSetWizButtons)
    ON_MESSAGE(PSM_SETCURSEL, OnSetCurSel)
END_MESSAGE_MAP()

// --- CPropertyPage ------------------------------------------------------------------------------

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId)
    : CDialog(templateId), m_nIDCaption(captionId)
{
}

CPropertyPage::CPropertyPage(const char* templateName, UINT captionId)
    : CDialog(templateName), m_nIDCaption(captionId)
{
}

BOOL CPropertyPage::Create(CPropertySheet* sheet, const RECT& area)
{
    auto t = dialogTemplate();
    if (!t)
        return FALSE;
    m_pSheet = sheet;
    m_caption = m_nIDCaption ? CString(fw::loadResourceString(m_nIDCaption)) : CString(t->title);
    t->style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE |
                             DS_MODALFRAME | DS_CENTER)) |
               WS_CHILD | DS_CONTROL;
    t->exStyle |= WS_EX_CONTROLPARENT;
    t->x = 0;
    t->y = 0;
    m_bFirstSetActive = TRUE;
    if (!createFrom(*t, sheet->m_hWnd))
        return FALSE;
    // First in the tab order, before the sheet's buttons.
    ::SetWindowPos(m_hWnd, HWND_TOP, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_NOACTIVATE);
    return TRUE;
}

CString CPropertyPage::GetCaption() const { return m_caption; }

BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;  // OnInitDialog has just filled the controls
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// --- CPropertySheet -----------------------------------------------------------------------------

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption), m_start(static_cast<int>(selectPage))
{
    m_pParentWnd = parent;
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(fw::loadResourceString(captionId).c_str(), parent, selectPage)
{
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        AfxThrowInvalidArgException();
    page->m_pSheet = this;
    m_pages.push_back(page);
}

void CPropertySheet::RemovePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (index == m_active)
        m_active = -1;
    else if (index < m_active)
        --m_active;
    if (page->m_hWnd)
        page->DestroyWindow();
    m_pages.erase(m_pages.begin() + index);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount())
        AfxThrowInvalidArgException();
    return m_pages[static_cast<size_t>(index)];
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto at = std::find(m_pages.begin(), m_pages.end(), page);
    return at == m_pages.end() ? -1 : static_cast<int>(at - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return m_active >= 0 && m_active < GetPageCount() ? m_pages[static_cast<size_t>(m_active)] : nullptr;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    if (!m_hWnd) {
        m_start = index;
        return TRUE;
    }
    return activate(index, true);
}

void CPropertySheet::SetWizardButtons(DWORD flags) { PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags)); }

void CPropertySheet::SetFinishText(const char* text)
{
    if (HWND finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH)) {
        ::SetWindowTextA(finish, text);
        OnSetWizButtons(0, PSWIZB_FINISH);
    }
}

void CPropertySheet::SetTitle(const char* title)
{
    m_strCaption = title;
    if (m_hWnd)
        SetWindowText(title);
}

platform::DialogTemplate CPropertySheet::sheetTemplate()
{
    using platform::DialogItemTemplate;
    platform::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.title = m_strCaption.str();
    short width = 0, height = 0;
    for (CPropertyPage* page : m_pages) {
        auto pageTemplate = page->dialogTemplate();
        if (!pageTemplate)
            continue;
        width = std::max(width, pageTemplate->cx);
        height = std::max(height, pageTemplate->cy);
        if (!t.hasFont && pageTemplate->hasFont) {
            t.hasFont = true;
            t.pointSize = pageTemplate->pointSize;
            t.weight = pageTemplate->weight;
            t.italic = pageTemplate->italic;
            t.charset = pageTemplate->charset;
            t.face = pageTemplate->face;
        }
    }
    if (!t.hasFont) {
        t.hasFont = true;
        t.pointSize = 8;
        t.face = "MS Sans Serif";
    }
    constexpr short kMargin = 7, kButtonWidth = 50, kButtonHeight = 14;
    width = std::max<short>(width, 3 * kButtonWidth + 2 * kMargin);
    m_pageArea = CRect(kMargin, kMargin, kMargin + width, kMargin + height);
    short rowY = static_cast<short>(kMargin + height + 11);
    short cancelX = static_cast<short>(kMargin + width - kButtonWidth);
    short nextX = static_cast<short>(cancelX - kMargin - kButtonWidth);
    short backX = static_cast<short>(nextX - kButtonWidth);
    auto control = [&](WORD atom, DWORD style, UINT id, short x, short y, short cx, short cy, const char* text) {
        DialogItemTemplate item;
        item.classAtom = atom;
        item.style = style | WS_CHILD;
        item.id = id;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.title = text;
        t.items.push_back(item);
    };
    control(platform::kStaticAtom, SS_ETCHEDHORZ | WS_VISIBLE, static_cast<UINT>(-1), kMargin,
            static_cast<short>(kMargin + height + 4), width, 1, "");
    control(platform::kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, ID_WIZBACK, backX, rowY,
            kButtonWidth, kButtonHeight, "< &Back");
    control(platform::kButtonAtom, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, ID_WIZNEXT, nextX, rowY,
            kButtonWidth, kButtonHeight, "&Next >");
    control(platform::kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP, ID_WIZFINISH, nextX, rowY, kButtonWidth,
            kButtonHeight, "Finish");
    control(platform::kButtonAtom, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, IDCANCEL, cancelX, rowY,
            kButtonWidth, kButtonHeight, "Cancel");
    t.cx = static_cast<short>(width + 2 * kMargin);
    t.cy = static_cast<short>(rowY + kButtonHeight + kMargin);
    return t;
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_pages.empty())
        return -1;
    SetTemplate(sheetTemplate());
    m_active = -1;
    INT_PTR result = CDialog::DoModal();
    m_active = -1;
    return result;
}

BOOL CPropertySheet::OnInitDialog()
{
    ::MapDialogRect(m_hWnd, &m_pageArea);
    OnSetWizButtons(0, PSWIZB_BACK | PSWIZB_NEXT);
    if (!activate(std::clamp(m_start, 0, GetPageCount() - 1), false))
        return TRUE;
    return FALSE;  // the page's first control has the focus
}

BOOL CPropertySheet::activate(int index, bool validateOld)
{
    CPropertyPage* old = GetActivePage();
    if (old && index == m_active)
        return TRUE;
    if (old && validateOld && !old->OnKillActive())
        return FALSE;
    CPropertyPage* page = GetPage(index);
    if (!page->m_hWnd && !page->Create(this, m_pageArea))
        return FALSE;
    m_active = index;
    page->OnSetActive();
    if (old && old->m_hWnd)
        old->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    if (m_bWizard)
        SetWindowText(page->GetCaption().IsEmpty() ? m_strCaption : page->GetCaption());
    if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE))
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    return TRUE;
}

void CPropertySheet::moveBy(LRESULT answer, int step)
{
    if (answer == -1)
        return;
    int target = m_active + step;
    if (answer != 0) {
        target = -1;
        for (int i = 0; i < GetPageCount(); ++i)
            if (m_pages[static_cast<size_t>(i)]->m_nIDHelp == static_cast<UINT>(answer))
                target = i;
    }
    if (target >= 0 && target < GetPageCount())
        activate(target, false);
}

namespace {

bool buttonIsOn(HWND sheet, int id)
{
    HWND button = ::GetDlgItem(sheet, id);
    return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
}

}  // namespace

void CPropertySheet::OnWizBack()
{
    CPropertyPage* page = GetActivePage();
    if (page && buttonIsOn(m_hWnd, ID_WIZBACK))
        moveBy(page->OnWizardBack(), -1);
}

void CPropertySheet::OnWizNext()
{
    CPropertyPage* page = GetActivePage();
    if (!page || !buttonIsOn(m_hWnd, ID_WIZNEXT) || !page->OnKillActive())
        return;
    moveBy(page->OnWizardNext(), +1);
}

void CPropertySheet::OnWizFinish()
{
    CPropertyPage* page = GetActivePage();
    if (!page || !buttonIsOn(m_hWnd, ID_WIZFINISH) || !page->OnKillActive() || !page->OnWizardFinish())
        return;
    EndDialog(ID_WIZFINISH);
}

void CPropertySheet::OnCancel()
{
    HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    if (cancel && !::IsWindowEnabled(cancel))
        return;  // the program has taken Cancel away
    CPropertyPage* page = GetActivePage();
    if (page && !page->OnQueryCancel())
        return;
    if (page)
        page->OnCancel();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnOK() {}

LRESULT CPropertySheet::OnSetWizButtons(WPARAM, LPARAM lParam)
{
    auto flags = static_cast<DWORD>(lParam);
    HWND back = ::GetDlgItem(m_hWnd, ID_WIZBACK);
    HWND next = ::GetDlgItem(m_hWnd, ID_WIZNEXT);
    HWND finish = ::GetDlgItem(m_hWnd, ID_WIZFINISH);
    bool showFinish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    ::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
    ::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
    ::ShowWindow(next, showFinish ? SW_HIDE : SW_SHOWNA);
    ::EnableWindow(finish, (flags & PSWIZB_FINISH) != 0);
    ::ShowWindow(finish, showFinish ? SW_SHOWNA : SW_HIDE);
    const int defaultId = showFinish ? ID_WIZFINISH : ID_WIZNEXT;
    SetDefID(defaultId);
    // A page without a control that takes the focus (an introduction of texts), or a focus left
    // on the page before, gives it to the default button, so that Enter presses it.
    HWND focus = ::GetFocus();
    HWND button = ::GetDlgItem(m_hWnd, defaultId);
    if ((!focus || !::IsChild(m_hWnd, focus) || !::IsWindowVisible(focus)) &&
        ::GetActiveWindow() == m_hWnd && ::IsWindowEnabled(button))
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
    return 0;
}

LRESULT CPropertySheet::OnSetCurSel(WPARAM wParam, LPARAM lParam)
{
    int index = lParam ? GetPageIndex(reinterpret_cast<CPropertyPage*>(lParam)) : static_cast<int>(wParam);
    return SetActivePage(index);
}
