#pragma once
// Property sheets in wizard mode: a dialog that shows one page at a time above a row of Back,
// Next (or Finish) and Cancel buttons.
//
//     CPropertySheet sheet("Copy data");
//     sheet.AddPage(&welcome);              // CPropertyPage subclasses, in order
//     sheet.AddPage(&copying);
//     sheet.SetWizardMode();
//     INT_PTR result = sheet.DoModal();     // ID_WIZFINISH, or IDCANCEL
//
// Each page is a child dialog made from its own template when it is first shown (its
// OnInitDialog runs then); the sheet is as large as the largest page and the title bar shows the
// page's caption (its template's title). Moving between pages:
// - Next: the page's OnKillActive (the base validates with UpdateData) may keep it; then
//   OnWizardNext answers 0 for the next page, -1 to stay, or the template id of the page to go to.
// - Back: OnWizardBack, answered the same way (no validation).
// - Finish: OnKillActive, then OnWizardFinish; TRUE ends DoModal with ID_WIZFINISH.
// - Cancel (the button, Escape, the close box): the page's OnQueryCancel, then its OnCancel;
//   DoModal answers IDCANCEL.
// The new page's OnSetActive runs before it shows; pages set the buttons there with the sheet's
// SetWizardButtons, which posts its request (PSM_SETWIZBUTTONS), so any thread may call it.
// The sheet runs the same modal loop as a dialog (idle kicks included).

#include <vector>

#include "platform/framework/Dialog.h"

inline constexpr UINT ID_WIZBACK = 0x3023;
inline constexpr UINT ID_WIZNEXT = 0x3024;
inline constexpr UINT ID_WIZFINISH = 0x3025;

inline constexpr DWORD PSWIZB_BACK = 0x00000001;
inline constexpr DWORD PSWIZB_NEXT = 0x00000002;
inline constexpr DWORD PSWIZB_FINISH = 0x00000004;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x00000008;

inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const char* templateName, UINT captionId = 0);

    // The page becomes the shown one; the base fills the controls again (after the first time,
    // when OnInitDialog did). FALSE is not taken as a refusal.
    virtual BOOL OnSetActive();
    // The page is about to be left by Next, Finish or another page: FALSE keeps it.
    virtual BOOL OnKillActive();
    virtual LRESULT OnWizardNext();
    virtual LRESULT OnWizardBack();
    virtual BOOL OnWizardFinish();
    virtual BOOL OnQueryCancel();
    // Notifications (Enter and Escape on the page reach the sheet instead): nothing by default.
    void OnOK() override;
    void OnCancel() override;
    // The page leaves the keyboard to the sheet (one dialog for Tab, Enter and Escape).
    BOOL PreTranslateMessage(MSG* msg) override { return CWnd::PreTranslateMessage(msg); }

    CPropertySheet* GetSheet() const { return m_pSheet; }
    // The caption: the string captionId, else the template's title.
    CString GetCaption() const;

protected:
    friend class CPropertySheet;
    BOOL Create(CPropertySheet* sheet, const RECT& area);
    CPropertySheet* m_pSheet = nullptr;
    UINT m_nIDCaption = 0;
    BOOL m_bFirstSetActive = TRUE;
    CString m_caption;
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(const char* caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    // Shows a page (the current one's OnKillActive may refuse); before DoModal, the first page.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

    void SetWizardMode() { m_bWizard = TRUE; }
    BOOL IsWizard() const { return m_bWizard; }
    // Which of Back, Next and Finish are on (PSWIZB_*); posted to the sheet.
    void SetWizardButtons(DWORD flags);
    void SetFinishText(const char* text);
    void SetTitle(const char* title);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;

    CString m_strCaption;

protected:
    void OnWizBack();
    void OnWizNext();
    void OnWizFinish();
    LRESULT OnSetWizButtons(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCurSel(WPARAM wParam, LPARAM lParam);
    // Moves to a page answered by OnWizardNext/OnWizardBack: 0 the neighbour, -1 stay, else a
    // template id.
    void moveBy(LRESULT answer, int step);
    // Shows `index`, creating it the first time.
    BOOL activate(int index, bool validateOld);
    // The sheet's template: room for the largest page and the button row.
    platform::DialogTemplate sheetTemplate();

    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    int m_start = 0;
    BOOL m_bWizard = FALSE;
    CRect m_pageArea;  // in dialog units until the window exists
    DECLARE_MESSAGE_MAP()
};
