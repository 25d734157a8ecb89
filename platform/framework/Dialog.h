#pragma once
// CDialog: a framework object over a dialog of the window system's dialog manager, and dialog
// data exchange (DDX).
//
// A dialog class names its template and fills its members from the controls and back in
// DoDataExchange:
//
//     class NameDialog : public CDialog {
//     public:
//         NameDialog(CWnd* parent) : CDialog(IDD_NAME, parent) {}
//         CString name;
//         int copies = 1;
//         CListBox list;
//     protected:
//         void DoDataExchange(CDataExchange* dx) override
//         {
//             DDX_Control(dx, IDC_LIST, list);    // `list` takes over the control
//             DDX_Text(dx, IDC_NAME, name);
//             DDX_Text(dx, IDC_COPIES, copies);   // a wrong number keeps the dialog open
//         }
//     };
//
// OnInitDialog (the base) fills the controls from the members: UpdateData(FALSE). OnOK reads
// them back, UpdateData(TRUE), and ends the dialog with IDOK only when every field was valid;
// a field that is not valid has told the user (a message box), gets the focus and leaves the
// dialog open. OnCancel ends it with IDCANCEL without reading anything.
//
// Modal: DoModal creates the dialog with its owner (the parent's top-level window, else the
// main window) disabled and runs a loop until EndDialog, then destroys the window and answers
// EndDialog's value (IDCANCEL when the loop ended without one, -1 when the dialog could not be
// made). EndDialog only marks the end: the handler that called it finishes first, with the
// window still there. While the loop has nothing to do it sends the dialog WM_KICKIDLE (wParam
// MSGF_DIALOGBOX, lParam the count) as long as the dialog answers TRUE, and its owner
// WM_ENTERIDLE (unless the template has DS_NOIDLEMSG). Every message of the loop is offered to
// PreTranslateMessage from its window up to the dialog; the dialog's own gives it to the
// dialog manager's keyboard (IsDialogMessage).
//
// Modeless: Create makes the dialog and answers at once; the program's message loop delivers
// its keys through the same PreTranslateMessage. Its OnOK/OnCancel must be overridden to
// DestroyWindow (EndDialog only hides a modeless dialog), and a PostNcDestroy override may
// delete the object.
//
// Commands a dialog does not handle go on to the application object.

#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "platform/framework/Wnd.h"
#include "platform/gui/Dialogs.h"

namespace platform {
struct DialogTemplate;
struct DialogItemTemplate;
}

class CDataExchange;

inline constexpr UINT MSGF_DIALOGBOX = 0;
inline constexpr UINT MSGF_MENU = 2;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // A template held in memory in place of a resource (copied); for DoModal and Create.
    void SetTemplate(const platform::DialogTemplate& dialogTemplate);
    BOOL InitModalIndirect(const platform::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);

    virtual INT_PTR DoModal();
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(const char* templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const platform::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    // Ends a modal dialog with `result` once the current message is handled; hides a modeless one.
    void EndDialog(int result);

    // Moves the data between the controls and the members through DoDataExchange: TRUE reads
    // and validates the controls (FALSE when a field failed), FALSE fills them.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT id);
    DWORD GetDefID() const;

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    UINT m_nIDHelp = 0;
    const char* m_lpszTemplateName = nullptr;  // a name, or MAKEINTRESOURCE(id)
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;
    BOOL m_bEnded = FALSE;

protected:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    // WM_HELP: the application's help for the request's context (see CWinApp::answerHelpRequest).
    LRESULT OnHelpInfo(WPARAM wParam, LPARAM helpInfo);
    // Creates the window from the template (the resource, or the one in memory) without
    // showing it unless the template says so; null when there is no template.
    HWND createFromTemplate(HWND owner);
    // The dialog's template: the one in memory, else the resource (nullopt when there is none).
    std::optional<platform::DialogTemplate> dialogTemplate() const;
    // Creates the window from a template, attached to this object from its first message.
    HWND createFrom(const platform::DialogTemplate& dialogTemplate, HWND owner);
    // Makes the template's hosted controls (m_controlItems) in the new dialog.
    void createControlItems();
    // The loop of DoModal, after the window exists.
    void runModalLoop(HWND owner);

    std::unique_ptr<platform::DialogTemplate> m_template;  // the in-memory template, if any
    // The template's hosted controls (items whose class is a class id in braces): the dialog
    // manager makes the other items, these are made as controls before OnInitDialog.
    std::vector<platform::DialogItemTemplate> m_controlItems;
    std::vector<std::size_t> m_controlPlaces;  // each one's index among the template's items
    HWND m_modalOwner = nullptr;  // while DoModal runs: the owner it disabled, if any
    DECLARE_MESSAGE_MAP()
};

// -------------------------------------------------------------------------------------------
// Dialog data exchange.

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
    {
    }

    BOOL m_bSaveAndValidate;  // TRUE: controls to members (and validate)
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The control `id` of the dialog, remembered as the one a failure points at (throws
    // CInvalidArgException when the dialog has no such control).
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the exchange as failed: the focus goes to the last prepared control (an edit's text
    // selected) and a CUserException leaves DoDataExchange. The user must have been told.
    [[noreturn]] void Fail();
};

// The control becomes `control`'s window (subclassed) the first time; later calls do nothing.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// Numbers: leading and trailing blanks are allowed; anything else that is not a number in the
// type's range shows the framework's message and fails the exchange.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
// A check box: 0, 1, or 2 (indeterminate).
void DDX_Check(CDataExchange* dx, int id, int& value);
// A group of radio buttons from `id` (which has WS_GROUP) to the next WS_GROUP: the index of
// the checked one, or -1.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// A list box's selected text (empty when none); filling selects the first item that starts
// with the value.
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
// A combo box's text; filling selects the first item that starts with it, or puts it in the
// edit field of a combo box that has one.
void DDX_CBString(CDataExchange* dx, int id, CString& value);

namespace fw {
// The texts the framework shows for a field that does not parse.
inline constexpr const char* kParseIntMessage = "Enter a whole number.";
inline constexpr const char* kParseUIntMessage = "Enter a positive whole number.";
}  // namespace fw
