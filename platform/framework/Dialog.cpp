/*
 * Builds dialog windows from templates, runs them modally or modelessly, and moves values between
 * controls and members. Creation goes through createFromTemplate, which gets the template from
 * dialogTemplate and gives it to createFrom. WM_INITDIALOG then reaches HandleInitDialog, which
 * makes the hosted controls before OnInitDialog fills the fields. DoModal and EndDialog share
 * m_bEnded, m_nModalResult and m_modalOwner, so a handler can end the dialog even while its window
 * is still being created. The DDX functions go through a CDataExchange that remembers the last
 * control, and its Fail throws the exception that UpdateData turns into FALSE.
 */
#include "platform/framework/Dialog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/framework/OleControl.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Modal.h"
#include "platform/resources/Modules.h"
#include "platform/resources/ResourceTemplates.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_HELP, OnHelpInfo)
END_MESSAGE_MAP()

namespace {

// The dialog procedure of framework dialogs: the object's map has had every message already
// (the window is subclassed), so the dialog manager's defaults apply to the rest.
INT_PTR frameworkDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::string windowText(HWND hwnd)
{
    int length = ::GetWindowTextLengthA(hwnd);
    // One byte more than the length, because GetWindowTextA also writes a terminator. The resize
    // below then cuts the string to what was really copied, so a failed call gives an empty
    // string.
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    int got = ::GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

// The number in `text` between optional blanks, if it is one within [low, high].
bool parseNumber(const std::string& text, long long low, long long high, long long& value)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    // Empty or blank text has no first character, so it must leave here before substr and
    // digits[0] are used.
    if (first == std::string::npos)
        return false;
    std::string digits = text.substr(first, last - first + 1);
    // A single sign is allowed. For " -12 " digits is "-12" and the digit check starts at 1; a
    // lone "-" has start equal to its size and is refused.
    size_t start = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (start == digits.size() || digits.find_first_not_of("0123456789", start) != std::string::npos)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    long long parsed = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// Exchanges a number of a type whose range is [low, high].
template <typename T>
void exchangeNumber(CDataExchange* dx, int id, T& value, long long low, long long high, const char* message)
{
    // PrepareEditCtrl records the control, which is how Fail knows where to put the focus and that
    // it may select the text.
    HWND control = dx->PrepareEditCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowTextA(control, std::to_string(value).c_str());
        return;
    }
    long long parsed = 0;
    if (!parseNumber(windowText(control), low, high, parsed)) {
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        // Fail throws, so the assignment below is not reached and the member keeps its old value
        // when the text is refused.
        dx->Fail();
    }
    value = static_cast<T>(parsed);
}

// The text of a list box's or combo box's item through its length and text messages.
std::string itemText(HWND control, UINT lengthMessage, UINT textMessage, LRESULT index)
{
    auto length = ::SendMessageA(control, lengthMessage, static_cast<WPARAM>(index), 0);
    // The text messages also write a terminator, hence the extra byte. An error answer is
    // negative: both clamps turn it into 0, and the result is an empty string.
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    auto got = ::SendMessageA(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, std::max<LRESULT>(length, 0))));
    return text;
}

bool isRadioButton(HWND hwnd)
{
    // The control is asked first, so a window that is no standard button can still count as a
    // radio button. The style test covers those that do not answer with the flag.
    if (::SendMessageA(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        return true;
    DWORD type = static_cast<DWORD>(::GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

}  // namespace

CDialog::CDialog() = default;

LRESULT CDialog::OnHelpInfo(WPARAM, LPARAM helpInfo)
{
    // A message box's Help button or F1: the application opens the topic.
    CWinApp* app = AfxGetApp();
    return app ? app->answerHelpRequest(helpInfo, m_nIDHelp) : FALSE;
}

// The template id also serves as the help id. The constructor that takes a name leaves m_nIDHelp
// at 0.
CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_pParentWnd(parent)
{
}

// Only the pointer is kept, so the string must live until the window has been created.
CDialog::CDialog(const char* templateName, CWnd* parent)
    : m_lpszTemplateName(templateName), m_pParentWnd(parent)
{
}

CDialog::~CDialog() = default;

void CDialog::SetTemplate(const platform::DialogTemplate& dialogTemplate)
{
    m_template = std::make_unique<platform::DialogTemplate>(dialogTemplate);
}

BOOL CDialog::InitModalIndirect(const platform::DialogTemplate& dialogTemplate, CWnd* parent)
{
    SetTemplate(dialogTemplate);
    m_pParentWnd = parent;
    return TRUE;
}

std::optional<platform::DialogTemplate> CDialog::dialogTemplate() const
{
    // The template in memory wins over any name or id, so once SetTemplate has been called, a
    // later Create with an id still uses the one in memory.
    if (m_template)
        return *m_template;
    if (!m_lpszTemplateName)
        return std::nullopt;
    using platform::ResourceId;
    auto find = [&](HINSTANCE instance) {
        return platform::ResourceModules::find(instance, ResourceId::fromArgument(RT_DIALOG),
                                               ResourceId::fromArgument(m_lpszTemplateName));
    };
    // The current resource module is searched first and the program's own instance second, so a
    // resource in the first hides one of the same name in the second.
    auto bytes = find(AfxGetResourceHandle());
    if (!bytes)
        bytes = find(AfxGetInstanceHandle());
    if (!bytes)
        return std::nullopt;
    return platform::decodeDialog(*bytes);
}

HWND CDialog::createFrom(const platform::DialogTemplate& dialogTemplate, HWND owner)
{
    platform::DialogTemplate plain = dialogTemplate;
    m_controlItems.clear();
    m_controlPlaces.clear();
    plain.items.clear();
    for (const auto& item : dialogTemplate.items) {
        // Items with a class atom or an ordinary class name stay with the dialog manager. Those
        // whose class name begins with a brace are taken out, as it could not create them.
        if (item.classAtom || !item.className.starts_with("{")) {
            plain.items.push_back(item);
        } else {
            // The sum of both lists so far is the item's index in the full template. For items A,
            // {X}, B, {Y}, X gets 1 + 0 = 1 and Y gets 2 + 1 = 3. It must be computed before the
            // push_back below.
            m_controlPlaces.push_back(plain.items.size() + m_controlItems.size());
            m_controlItems.push_back(item);
        }
    }
    // Must be in scope while the window is created: WM_INITDIALOG arrives inside the call below
    // and has to find this object's message map.
    fw::AttachNextWindow attach(this);
    return platform::createDialogFromTemplate(AfxGetResourceHandle(), plain, owner,
                                              &frameworkDialogProc, 0, m_nIDHelp);
}

void CDialog::createControlItems()
{
    std::size_t missing = 0;  // controls that could not be made
    for (std::size_t i = 0; i < m_controlItems.size(); ++i) {
        const auto& item = m_controlItems[i];
        auto clsid = platform::parseGuid(item.className);
        // Template coordinates are dialog units. MapDialogRect turns them into pixels by the
        // dialog's own font, so the window must exist by now.
        RECT place{item.x, item.y, item.x + item.cx, item.y + item.cy};
        ::MapDialogRect(m_hWnd, &place);
        if (!m_pCtrlCont)
            m_pCtrlCont = new COleControlContainer(this);
        // A class that is not there leaves its place empty, as a missing control would.
        COleControlSite* site =
            clsid ? m_pCtrlCont->CreateControl(nullptr, *clsid, item.title.c_str(), item.style,
                                               place, item.id)
                  : nullptr;
        if (!site) {
            ++missing;
            continue;
        }
        // The control takes its template place in the tab order: after the window of the
        // item before it (the children stand in template order).
        HWND after = HWND_TOP;
        // Controls that failed have no window, so they are taken off the index. With A, {X}, B,
        // {Y}, C and X missing, Y has 3 - 1 = 2 and goes behind B; without the correction it would
        // land behind C. At 0 the control goes to the top.
        std::size_t before = m_controlPlaces[i] - missing;
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child && before > 0;
             child = ::GetWindow(child, GW_HWNDNEXT), --before)
            after = child;
        ::SetWindowPos(site->m_hWnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // The lists serve one creation only; createFrom fills them again for the next window.
    m_controlItems.clear();
    m_controlPlaces.clear();
}

HWND CDialog::createFromTemplate(HWND owner)
{
    auto t = dialogTemplate();
    return t ? createFrom(*t, owner) : nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDHelp = templateId;
    return Create(MAKEINTRESOURCEA(templateId), parent);
}

BOOL CDialog::Create(const char* templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    m_pParentWnd = parent;
    HWND owner = nullptr;
    CWnd::GetSafeOwner(parent, &owner);
    // Reset before the window is made, since OnInitDialog runs during creation and may already
    // call EndDialog.
    m_bEnded = FALSE;
    // A given parent is used as it is, even when it is a child window; the owner found above
    // serves only when there is no parent.
    return createFromTemplate(parent ? parent->GetSafeHwnd() : owner) != nullptr;
}

BOOL CDialog::CreateIndirect(const platform::DialogTemplate& dialogTemplate, CWnd* parent)
{
    SetTemplate(dialogTemplate);
    m_pParentWnd = parent;
    HWND owner = nullptr;
    CWnd::GetSafeOwner(parent, &owner);
    m_bEnded = FALSE;
    return createFromTemplate(parent ? parent->GetSafeHwnd() : owner) != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HWND owner = nullptr;
    CWnd::GetSafeOwner(m_pParentWnd, &owner);
    // Without a parent, a dialog opened from within another modal dialog belongs to that one,
    // which is active again when this one closes.
    if (!m_pParentWnd && owner)
        owner = ::GetLastActivePopup(owner);
    // A window cannot own itself.
    if (owner == m_hWnd)
        owner = nullptr;
    // Cleared before creation so that an EndDialog from OnInitDialog survives. The steps below
    // test m_bEnded and then neither disable the owner nor show the dialog nor run the loop.
    m_bEnded = FALSE;
    m_nModalResult = -1;
    // Only an owner that is enabled now is disabled and later enabled again. One that something
    // else had already disabled stays that way after this dialog closes.
    bool disableOwner = owner && ::IsWindowEnabled(owner);
    m_modalOwner = disableOwner ? owner : nullptr;
    HWND hwnd = createFromTemplate(owner);
    if (!hwnd) {
        m_modalOwner = nullptr;
        return -1;
    }
    if (disableOwner && !m_bEnded)
        ::EnableWindow(owner, FALSE);
    if (!m_bEnded) {
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
        runModalLoop(owner);
    }
    // EndDialog has normally enabled the owner by now. This covers a loop that ended otherwise,
    // for instance because the window was destroyed, and it comes before the destruction below so
    // that the owner can take the activation.
    if (m_modalOwner && ::IsWindow(m_modalOwner))
        ::EnableWindow(m_modalOwner, TRUE);
    m_modalOwner = nullptr;
    // A handler may have destroyed the window during the loop, so the handle is tested first.
    if (::IsWindow(hwnd)) {
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        ::DestroyWindow(hwnd);
    }
    if (owner && ::IsWindow(owner))
        ::SetActiveWindow(owner);
    // Without EndDialog, m_nModalResult still holds its starting -1, which would read as a failure
    // to create; IDCANCEL is answered instead.
    return m_bEnded ? m_nModalResult : IDCANCEL;
}

void CDialog::runModalLoop(HWND owner)
{
    // A local copy, so that the end test keeps asking about the same window whatever happens to
    // m_hWnd during the loop.
    HWND hwnd = m_hWnd;
    bool sendEnterIdle = owner && !(GetStyle() & DS_NOIDLEMSG);
    bool idle = true;
    LONG idleCount = 0;
    auto ended = [&] { return !::IsWindow(hwnd) || m_bEnded; };
    // Called before each message: when none is waiting, the idle messages go out once.
    auto done = [&] {
        if (ended())
            return true;
        MSG peek;
        // PM_NOREMOVE only looks, so the message stays queued for the loop itself. Clearing idle
        // first makes this round happen once until the filter sees a message that counts as
        // activity.
        if (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            idle = false;
            if (sendEnterIdle)
                ::SendMessageA(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hwnd));
            // Stops when the dialog answers 0, has ended, or a message is waiting. The count goes
            // 0, 1, 2 and so on, and a handler can use it to spread work over several calls.
            while (!ended() && ::SendMessageA(hwnd, WM_KICKIDLE, MSGF_DIALOGBOX, idleCount++))
                if (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE))
                    break;
        }
        return ended();
    };
    auto filter = [&](MSG& msg) {
        CWinThread* thread = AfxGetThread();
        // Messages for which IsIdleMessage answers FALSE do not start a new idle round; without a
        // thread object each message starts one.
        if (!thread || thread->IsIdleMessage(&msg)) {
            idle = true;
            idleCount = 0;
        }
        AfxGetThreadState()->m_msgCur = msg;
        // The walk begins at the message's window and stops at the dialog, so its parents'
        // PreTranslateMessage is not asked.
        return CWnd::WalkPreTranslateTree(hwnd, &msg) != FALSE;
    };
    platform::ModalLoops::run(hwnd, done, filter);
}

void CDialog::EndDialog(int result)
{
    // This flag is what ends runModalLoop, at its next test. The result is stored for DoModal to
    // return after the window is gone.
    m_bEnded = TRUE;
    m_nModalResult = result;
    // The owner comes back before the dialog hides, so that activation returns to it.
    if (m_modalOwner && ::IsWindow(m_modalOwner))
        ::EnableWindow(m_modalOwner, TRUE);
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // The position is taken before any initialisation so that the comparison below can tell
    // whether OnInitDialog moved or resized the dialog.
    CRect before;
    GetWindowRect(&before);
    // Hosted controls must exist before OnInitDialog, because its UpdateData may bind members to
    // them through DDX_Control.
    createControlItems();
    LRESULT result = OnInitDialog();
    // A top-level dialog that its initialisation neither showed nor moved opens centred over
    // its owner (or the screen), not at the template's corner.
    CRect after;
    GetWindowRect(&after);
    // OnInitDialog may have destroyed the window, hence the IsWindow test.
    if (::IsWindow(m_hWnd) && !(GetStyle() & (WS_CHILD | WS_VISIBLE)) && after == before)
        CenterWindow();
    return result;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    // TRUE lets the dialog manager set the focus to the first control. An override that sets the
    // focus itself returns FALSE.
    return TRUE;
}

void CDialog::OnOK()
{
    // The failing field has already shown its message and taken the focus, so nothing more is
    // reported here.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        // Fields are exchanged in the order DoDataExchange names them, and the first failure stops
        // the rest. Members read before it keep their new values. Only CUserException becomes
        // FALSE; other exceptions go on to the caller.
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    // Only keyboard and mouse messages are offered to the dialog manager; others, such as timers
    // and paints, take the normal way.
    bool input = (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ||
                 (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST);
    // The message must be for the dialog or a window inside it, so that input for other windows is
    // not taken as dialog navigation.
    if (!input || !m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return FALSE;
    // A nonzero answer means IsDialogMessage has already translated and dispatched the message, so
    // the loop must not dispatch it again.
    return ::IsDialogMessageA(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Only commands and their update requests go on to the application. Control notifications with
    // other codes end here, since they mean something to this dialog alone.
    if (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI)
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// WM_NEXTDLGCTL rather than SetFocus, so that the dialog manager also moves the default button's
// border. With lParam TRUE, wParam is the window to go to.
void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control && control->m_hWnd)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

// With lParam FALSE, wParam is a direction: 0 goes to the next tab stop, nonzero to the previous
// one.
void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, FALSE); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, FALSE); }
void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id, 0); }
// The low word is the id and the high word holds DC_HASDEFID when there is a default button, so
// callers must take the two apart.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }

// --- Data exchange ----------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
    if (!control)
        AfxThrowInvalidArgException();
    // Recorded only once the control is found, so Fail points at a control that exists. The edit
    // flag is cleared here, or a failing check box after a text field would be sent EM_SETSEL.
    m_idLastControl = id;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag.
    m_bEditLastControl = TRUE;
    return control;
}

void CDataExchange::Fail()
{
    // While filling, the user has typed nothing wrong, so the focus stays and only the exception
    // is thrown.
    if (m_bSaveAndValidate) {
        if (HWND control = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), m_idLastControl)) {
            ::SendMessageA(m_pDlgWnd->GetSafeHwnd(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
            // A fallback for when the message did not move the focus.
            if (::GetFocus() != control)
                ::SetFocus(control);
            if (m_bEditLastControl)
                ::SendMessageA(control, EM_SETSEL, 0, -1);
        }
    }
    throw CUserException();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // DoDataExchange runs on each fill and each read, but a control can be subclassed only once.
    if (control.m_hWnd)
        return;
    HWND hwnd = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(hwnd))
        AfxThrowNotSupportedException();  // the control belongs to another object already
    // A hosted control: the object stands for it.
    if (COleControlContainer* container = dx->m_pDlgWnd->m_pCtrlCont)
        if (COleControlSite* site = container->FindItem(static_cast<UINT>(id));
            site && site->m_hWnd == hwnd && !site->m_pWndCtrl) {
            // Both sides are linked, and only when the site's window is the one just attached and
            // no other object stands for it yet.
            site->m_pWndCtrl = &control;
            control.m_pCtrlSite = site;
        }
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = windowText(control);
    else
        ::SetWindowTextA(control, value);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    HWND control = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = windowText(control);
    else
        ::SetWindowTextA(control, value.c_str());
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    // Parsing in long long lets "2147483648" be seen as above INT_MAX and refused, not wrapped to
    // a negative number.
    exchangeNumber(dx, id, value, INT_MIN, INT_MAX, fw::kParseIntMessage);
}

void DDX_Text(CDataExchange* dx, int id, UINT& value)
{
    // The lower bound 0 refuses "-1", which a plain cast would turn into 4294967295.
    exchangeNumber(dx, id, value, 0, UINT_MAX, fw::kParseUIntMessage);
}

void DDX_Text(CDataExchange* dx, int id, long& value)
{
    exchangeNumber(dx, id, value, LONG_MIN, LONG_MAX, fw::kParseIntMessage);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND first = dx->PrepareCtrl(id);
    // Reading starts from "none checked", so the old value does not survive when no button is
    // checked.
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND hwnd = first; hwnd; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT)) {
        // The first button carries WS_GROUP itself, so only a later one ends the group.
        if (hwnd != first && (::GetWindowLongA(hwnd, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls between the buttons are skipped without taking an index: for radio,
        // label, radio, the second radio is 1. Filling with -1 matches no index and clears the
        // whole group.
        if (!isRadioButton(hwnd))
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageA(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageA(hwnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    // The start position -1 makes the search cover the list from its top.
    if (!dx->m_bSaveAndValidate) {
        ::SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
        return;
    }
    auto index = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
    if (index == LB_ERR) {
        value.Empty();
        return;
    }
    value = itemText(control, LB_GETTEXTLEN, LB_GETTEXT, index);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    // LB_ERR is -1, so no selection reads as -1, and filling with -1 removes the selection.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& value)
{
    HWND control = dx->PrepareCtrl(id);
    // As with the list box, -1 stands for no selection in both directions.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    // The two low style bits hold the kind of combo box, and the drop-down list has both set. It
    // must be compared as a whole value, since the kinds share bits.
    bool dropList = (static_cast<DWORD>(::GetWindowLongA(control, GWL_STYLE)) & 3) == CBS_DROPDOWNLIST;
    if (!dx->m_bSaveAndValidate) {
        auto found = ::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(value.GetString()));
        // CB_SELECTSTRING already puts a match into the edit field. Without a match the text is
        // set directly, which a drop-down list has no field for.
        if (found == CB_ERR && !dropList)
            ::SetWindowTextA(control, value);
        return;
    }
    // With an edit field the user may type text that matches no item, so the window text is read
    // and not the selection.
    if (!dropList) {
        value = windowText(control);
        return;
    }
    auto index = ::SendMessageA(control, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        value.Empty();
        return;
    }
    value = itemText(control, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}
