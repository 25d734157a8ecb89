/*
 * Runs the shell's folder browser with an added edit box and takes over its OK button. browse
 * passes this object through the callback's data, and the callback subclasses the window and
 * places the edit box once the browser is initialised. A pick in the tree is written into the edit
 * box, whose change message updates chosen_, so typed and picked folders take one path. OK checks
 * that text and may create the folder. browse answers from accepted_, not from the item list the
 * shell returns.
 */
#include "copywizard/wizard/PathDialog.h"

#include <cctype>
#include <cstring>

#include "copywizard/FileCopier.h"
#include "copywizard/ShowMessage.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/gui/shellallocator/ShellAllocator.h"
#include "platform/gui/Window.h"
#include "platform/gui/Dialogs.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

// Distances in client pixels, measured up from the tree's top. With the tree at y = 60 the edit
// box starts at 33, is 27 - 4 = 23 high and ends at 56, leaving a gap of 4.
constexpr int kEditAboveTree = 27;
constexpr int kEditGapToTree = 4;
constexpr int kMaxTypedPath = 259;

// Call only with a failed check: every value other than kInvalid is reported as a folder that
// cannot be created.
void refuse(const std::string& folder, CPathDialog::FolderCheck check)
{
    const char* reason = check == CPathDialog::kInvalid
                             ? "is invalid. Please reenter."
                             : "can not be created. Please double check.";
    showMessage("The folder:\n\n" + folder + "\n\n" + reason, MB_OK | MB_ICONEXCLAMATION, 0);
}

std::string editText(HWND browser)
{
    // Longer text is cut to 259 characters, leaving room for the terminator.
    char text[kMaxTypedPath + 1] = {};
    GetDlgItemTextA(browser, kFolderBrowserEdit, text, sizeof text);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPathDialogSub, CWnd)
    ON_COMMAND(IDOK, onOK)
    ON_EN_CHANGE(kFolderBrowserEdit, onEditChange)
END_MESSAGE_MAP()

void CPathDialogSub::onEditChange()
{
    // Runs for typing and also when onSelectionChanged sets the text, which keeps chosen_ and the
    // OK button in step with the box.
    dialog_.chosen_ = editText(m_hWnd);
    ::SendMessageA(m_hWnd, BFFM_ENABLEOK, 0, dialog_.chosen_.empty() ? 0 : 1);
}

void CPathDialogSub::onOK()
{
    dialog_.chosen_ = editText(m_hWnd);
    // Any result but 0, including a declined creation, leaves the browser open for another try.
    if (CPathDialog::confirmFolder(dialog_.chosen_) != 0) {
        ::SetFocus(::GetDlgItem(m_hWnd, kFolderBrowserEdit));
        return;
    }
    // Set before the window ends, because browse reads the flag once the modal call returns.
    dialog_.accepted_ = true;
    ::EndDialog(m_hWnd, IDOK);
}

CPathDialog::CPathDialog(std::string caption, std::string instruction, std::string initialFolder,
                         CWnd* parent)
    : caption_(std::move(caption)), initialFolder_(std::move(initialFolder)),
      instruction_(std::move(instruction))
{
    // Without a parent the browser is modal over the application's last active window (the
    // network-data dialog that opens it).
    CWnd* owner = CWnd::GetSafeOwner(parent);
    owner_ = owner ? owner->m_hWnd : nullptr;
    if (!parent && owner_)
        owner_ = GetLastActivePopup(owner_);
}

int CPathDialog::browse()
{
    // The shell allocates the item list it returns, and it must be freed with the shell's own
    // allocator. That allocator is fetched first, so no browser opens without a way to free the
    // result.
    IMalloc* allocator = nullptr;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return -1;
    BROWSEINFOA info{};
    info.hwndOwner = owner_;
    info.pszDisplayName = displayName_;
    info.lpszTitle = instruction_.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(this);
    // Reset on each run, so cancelling a second browse does not repeat an earlier acceptance.
    accepted_ = false;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    if (list)
        allocator->Free(list);
    allocator->Release();
    browser_ = nullptr;
    return accepted_ ? 1 : -1;
}

// The shell calls a plain function, so the object travels in info.lParam and comes back as the
// last argument.
int CPathDialog::browseCallback(HWND browser, UINT event, LPARAM data, LPARAM dialog)
{
    auto* self = reinterpret_cast<CPathDialog*>(dialog);
    if (!self)
        return 0;
    if (event == BFFM_INITIALIZED)
        self->onInitialized(browser);
    else if (event == BFFM_SELCHANGED)
        self->onSelectionChanged(reinterpret_cast<PCIDLIST_ABSOLUTE>(data));
    return 0;
}

void CPathDialog::onInitialized(HWND browser)
{
    SetWindowLongPtrA(browser, GWL_STYLE, GetWindowLongPtrA(browser, GWL_STYLE) & ~DS_CONTEXTHELP);
    SetWindowLongPtrA(browser, GWL_EXSTYLE,
                      GetWindowLongPtrA(browser, GWL_EXSTYLE) & ~WS_EX_CONTEXTHELP);
    // Must be set before the start folder is selected at the end: that selection can call
    // onSelectionChanged, which sends its messages to browser_.
    browser_ = browser;
    if (!caption_.empty())
        SetWindowTextA(browser, caption_.c_str());
    // Hooked before the edit box exists, so that its change messages reach CPathDialogSub from the
    // first one on.
    sub_.SubclassWindow(browser);
    ShowWindow(GetDlgItem(browser, kFolderBrowserStatus), SW_HIDE);
    HWND tree = GetDlgItem(browser, kFolderBrowserTree);
    RECT area{};
    GetWindowRect(tree, &area);
    POINT topLeft{area.left, area.top};
    POINT bottomRight{area.right, area.bottom};
    // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
    // client coordinates.
    ScreenToClient(browser, &topLeft);
    ScreenToClient(browser, &bottomRight);
    HWND edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, topLeft.x,
                                topLeft.y - kEditAboveTree, bottomRight.x - topLeft.x,
                                kEditAboveTree - kEditGapToTree, browser,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFolderBrowserEdit)),
                                nullptr, nullptr);
    ShowWindow(edit, SW_SHOW);
    // A newly created control does not take over the dialog's font by itself.
    SendMessageA(edit, WM_SETFONT, static_cast<WPARAM>(SendMessageA(browser, WM_GETFONT, 0, 0)),
                 TRUE);
    std::string start = initialFolder_;
    if (start.empty()) {
        char current[MAX_PATH + 1] = {};
        GetCurrentDirectoryA(MAX_PATH, current);
        start = current;
    }
    // TRUE marks the argument as a path string; FALSE would mean an item list.
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start.c_str()));
}

void CPathDialog::onSelectionChanged(PCIDLIST_ABSOLUTE item)
{
    char path[MAX_PATH + 1] = {};
    // Only drive-letter paths are accepted: never a UNC path.
    if (!item || !SHGetPathFromIDListA(item, path) || path[1] != ':')
        path[0] = '\0';
    SendMessageA(browser_, BFFM_ENABLEOK, 0, path[0] ? 1 : 0);
    SendMessageA(browser_, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    // Setting the text triggers onEditChange, which stores the path in chosen_. For a refused item
    // the text is empty, so chosen_ is emptied and OK stays disabled.
    SetDlgItemTextA(browser_, kFolderBrowserEdit, path);
}

int CPathDialog::confirmFolder(const std::string& folder)
{
    // The first pass checks only the spelling and touches nothing on disk, so a malformed path is
    // refused before the user is asked about creating it.
    FolderCheck check = checkOrCreateFolder(folder, FolderMode::checkOnly);
    if (check != kValid) {
        refuse(folder, check);
        return check;
    }
    if (FileCopier::exists(folder))
        return 0;
    if (showMessage("The folder:\n\n" + folder +
                        "\n\ndoes not exist. Do you want the folder to be created?",
                    MB_YESNO | MB_ICONQUESTION, 0) == IDNO)
        return -1;
    check = checkOrCreateFolder(folder, FolderMode::create);
    if (check != kValid)
        refuse(folder, check);
    return check;
}

CPathDialog::FolderCheck CPathDialog::checkOrCreateFolder(const std::string& folder,
                                                          FolderMode mode)
{
    // The length test comes first so that the third character may be read. "x:" and "x:Data" are
    // refused, "x:\" passes.
    if (folder.size() <= 2 || !std::isalpha(static_cast<unsigned char>(folder[0])) ||
        folder[1] != ':' || folder[2] != '\\')
        return kInvalid;
    if (folder.size() == 3) {
        if (mode == FolderMode::checkOnly)
            return kValid;
        // A drive's root cannot be created, so it has to exist already.
        return FileCopier::exists(folder) ? kValid : kCannotCreate;
    }
    // Walks the names one at a time. For "x:\A\B" the first round takes "A" and creates "x:\A",
    // the second takes "B" and creates the whole path. A trailing or doubled backslash yields an
    // empty name and makes the path invalid.
    size_t start = 3;
    while (true) {
        size_t end = folder.find('\\', start);
        std::string name = folder.substr(start, end == std::string::npos ? end : end - start);
        if (!isValidFolderName(name))
            return kInvalid;
        if (mode == FolderMode::create) {
            std::string upTo = folder.substr(0, end);
            CreateDirectoryA(upTo.c_str(), nullptr);
            // The creation call also fails for a folder that is already there, so existence
            // afterwards decides, not its result.
            if (!FileCopier::exists(upTo))
                return kCannotCreate;
        }
        if (end == std::string::npos)
            return kValid;
        start = end + 1;
    }
}

bool CPathDialog::isValidFolderName(const std::string& name)
{
    if (name.empty())
        return false;
    auto edge = [](char c) { return c == '\t' || c == ' ' || c == '.'; };
    if (edge(name.front()) || edge(name.back()))
        return false;
    return name.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

// Takes no drive prefix: the colon makes "x:\Data" fail, and a leading or trailing backslash or an
// empty path fails through the empty name. "Data\Copies" passes.
bool isValidFolderPath(const std::string& path)
{
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        if (!CPathDialog::isValidFolderName(
                path.substr(start, end == std::string::npos ? end : end - start)))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

}  // namespace kez
