/*
 * Shows the install tip or the next numbered tip in a modal dialog, shows the terms document in
 * another, and prints the text of either. TipOfTheDay::show() picks the mode from the profile
 * settings, and runDialog() carries the tip number and check box state into the dialog and back,
 * after which show() writes both to the profile. Start-up and menu requests share one TipOfTheDay
 * object, with a forced flag marking the request. Rich text enters the controls through
 * showRichText(), and the rich-edit library has to be loaded before either dialog is created.
 */
#include "shell/tips/TipOfTheDay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "html/print/PrinterManager.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menu.h"
#include "platform/gui/RichEdit.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"
#include "platform/resources/Modules.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/ShellToolResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

constexpr char kSection[] = "tip";
constexpr char kDefaultTipFile[] = "brimolt.tip";
constexpr char kHeaderResource[] = "IDR_RTF_TOTD_HEADER";

bool canOpen(const std::string& path)
{
    std::FILE* file = platform::openFile(path, "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// Null both when there is no program session and when the session has no printer manager, so
// callers need a single check.
PrinterManager* printerManager()
{
    ProgramSession* session = programSession();
    return session ? session->printer() : nullptr;
}

// The printer manager, or the no-printer message when the application has none.
PrinterManager* printerOrMessage()
{
    PrinterManager* printer = printerManager();
    if (!printer)
        AfxMessageBox(IDS_NO_PRINTER, MB_HELP | MB_ICONERROR, IDH_NO_PRINTER);
    return printer;
}

struct StreamSource {
    const std::string* text;
    size_t at = 0;
};

// Rich-edit stream callback: it copies the next piece and moves the position on. With 10000 bytes
// of text and a 4096-byte buffer the calls give 4096, 4096, 1808 and then 0, and a count of 0 ends
// the stream.
DWORD readStream(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read)
{
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    size_t n = std::min(static_cast<size_t>(size), source->text->size() - source->at);
    std::memcpy(buffer, source->text->data() + source->at, n);
    source->at += n;
    *read = static_cast<LONG>(n);
    return 0;
}

// Created on first use and then kept, so the start-up tip and the menu request work on the same
// flags.
TipOfTheDay& tipObject()
{
    static TipOfTheDay tip;
    return tip;
}

}  // namespace

void showRichText(HWND control, const std::string& rtf)
{
    // The source can live on the stack because SendMessageA returns only after the control has
    // finished calling readStream.
    StreamSource source{&rtf};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, &readStream};
    SendMessageA(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
}

TipOfTheDay::TipOfTheDay(std::function<std::string()> version) : version_(std::move(version))
{
    // Looked up at each call rather than here, since the object may be built before a session
    // exists.
    if (!version_)
        version_ = [] {
            ProgramSession* session = programSession();
            return session ? session->version() : std::string();
        };
}

// Setting or clearing the flag also forgets that an install tip was shown, so after a request has
// ended installTipShown() answers false.
void TipOfTheDay::setForced(bool forced)
{
    forced_ = forced;
    installTipShown_ = false;
}

void TipOfTheDay::enableCommand(bool enable)
{
    CWnd* main = AfxGetMainWnd();
    HMENU menu = main && main->m_hWnd ? ::GetMenu(main->m_hWnd) : nullptr;
    if (menu)
        EnableMenuItem(menu, ID_SHOW_TIPS, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
}

void TipOfTheDay::show()
{
    // No file name in the profile means a first run: the defaults are written, with tip number 0
    // so that stepping forward starts at tip 1.
    std::string path = getProfileString(kSection, "dataFileName", "");
    if (path.empty()) {
        writeProfileInt(kSection, "DoNotShowTipsAtStartup", 0);
        writeProfileString(kSection, "dataFileName", kDefaultTipFile);
        writeProfileInt(kSection, "lastTipNumber", 0);
        path = kDefaultTipFile;
    }
    if (!canOpen(path) && !canOpen(path)) {
        // The menu updates enable the command again (it has a handler), so a request from the
        // menu is answered with the message rather than with nothing.
        enableCommand(false);
        if (forced_)
            AfxMessageBox(IDS_TIPS_MISSING, MB_HELP | MB_ICONERROR, IDH_TIPS_MISSING);
        return;
    }
    int doNotShow = getProfileInt(kSection, "DoNotShowTipsAtStartup", 0);
    int last = getProfileInt(kSection, "lastTipNumber", 0);
    std::string shown = getProfileString(kSection, "ShowInstallTip", "");
    std::string version = version_();
    // A version other than the recorded one, ignoring case, brings the install tip even when tips
    // are switched off. Both settings are read beforehand because the dialog receives them and may
    // change them.
    if (platform::toUpper(shown) != platform::toUpper(version)) {
        enableCommand(true);
        runDialog(path, kInstallTip, last, doNotShow);
        // Recorded after the dialog has closed, so a program that ends while it is open shows the
        // install tip again next time.
        writeProfileString(kSection, "ShowInstallTip", version);
        // If the user pressed Next in the install tip, this is the numbered tip reached: 3 before
        // and one Next gives 4. Closing at once leaves 3.
        writeProfileInt(kSection, "lastTipNumber", last);
        writeProfileInt(kSection, "DoNotShowTipsAtStartup", doNotShow);
        installTipShown_ = true;
        return;
    }
    // A request from the menu overrides the switched-off setting; a normal start respects it.
    if (!forced_ && doNotShow != 0)
        return;
    path = getProfileString(kSection, "dataFileName", kDefaultTipFile);
    if (!canOpen(path)) {
        if (forced_)
            AfxMessageBox(IDS_TIPS_MISSING, MB_HELP | MB_ICONERROR, IDH_TIPS_MISSING);
        return;
    }
    runDialog(path, kTips, last, doNotShow);
    writeProfileInt(kSection, "lastTipNumber", last);
    writeProfileInt(kSection, "DoNotShowTipsAtStartup", doNotShow);
}

void TipOfTheDay::runDialog(const std::string& path, int mode, int& tipNumber, int& checkState)
{
    // The dialog template holds rich-edit controls, whose window class must be registered before
    // the dialog can be created.
    LoadRichEdit();
    CTotdDisplay dialog(path, mode, tipNumber, checkState);
    dialog.DoModal();
    // Taken over whichever way the dialog was closed, so cancelling keeps the tip number and check
    // box state too.
    tipNumber = dialog.tipNumber();
    checkState = dialog.checkState();
}

BEGIN_MESSAGE_MAP(CTotdDisplay, CDialog)
    ON_BN_CLICKED(IDC_TIP_NEXT, OnNext)
    ON_BN_CLICKED(IDC_TIP_PREVIOUS, OnPrevious)
    ON_BN_CLICKED(IDC_TIP_DO_NOT_SHOW, OnCheck)
    ON_BN_CLICKED(IDC_TIP_PRINT, OnPrint)
END_MESSAGE_MAP()

CTotdDisplay::CTotdDisplay(std::string path, int mode, int tipNumber, int checkState, CWnd* parent)
    : CDialog(IDD_TIP, parent), path_(std::move(path)), mode_(mode), tip_(tipNumber),
      check_(checkState)
{
}

BOOL CTotdDisplay::OnInitDialog()
{
    CDialog::OnInitDialog();
    load(true);
    return TRUE;
}

void CTotdDisplay::load(bool forward)
{
    // The file is read once per dialog; Next and Previous then work on the copy in memory.
    if (!loaded_) {
        file_.load(path_);
        loaded_ = true;
    }
    std::optional<std::string> text;
    if (mode_ == TipOfTheDay::kInstallTip) {
        if (!file_.hasInstallTip())
            return;
        if (CWnd* box = GetDlgItem(IDC_TIP_DO_NOT_SHOW))
            box->EnableWindow(FALSE);
        if (CWnd* next = GetDlgItem(IDC_TIP_NEXT))
            next->EnableWindow(TRUE);
        text = file_.installTip();
    } else {
        if (file_.count() == 0)
            return;
        // Steps before showing, so the stored number is that of the last tip seen. With 5 tips, 0
        // or 5 going forward gives 1, and 1 going backward gives 5.
        tip_ = TipFile::step(tip_, file_.count(), forward);
        if (CWnd* box = GetDlgItem(IDC_TIP_DO_NOT_SHOW))
            box->EnableWindow(TRUE);
        CheckDlgButton(IDC_TIP_DO_NOT_SHOW, check_ ? BST_CHECKED : BST_UNCHECKED);
        text = file_.tip(tip_);
    }
    // A tip that cannot be read empties the box instead of leaving the previous tip under a new
    // number.
    showRichText(GetDlgItem(IDC_TIP_TEXT)->m_hWnd, text.value_or(""));
}

void CTotdDisplay::OnNext()
{
    // Leaves the install tip for the numbered ones; load() then steps on from the stored number
    // and enables the check box.
    mode_ = TipOfTheDay::kTips;
    load(true);
}

void CTotdDisplay::OnPrevious()
{
    mode_ = TipOfTheDay::kTips;
    load(false);
}

void CTotdDisplay::OnCheck()
{
    // Kept in a member because the caller asks for the state after DoModal, when the check box no
    // longer exists.
    check_ = IsDlgButtonChecked(IDC_TIP_DO_NOT_SHOW) == BST_CHECKED ? 1 : 0;
}

void CTotdDisplay::OnPrint()
{
    PrinterManager* printer = printerOrMessage();
    if (!printer)
        return;
    CWaitCursor wait;
    HMODULE module = AfxGetResourceHandle();
    if (HRSRC found = FindResourceA(module, kHeaderResource, "RTF")) {
        // Resource data has no terminating null, so its length comes from SizeofResource.
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        if (bytes)
            showRichText(GetDlgItem(IDC_TIP_HEADER)->m_hWnd, std::string(bytes, SizeofResource(module, found)));
    }
    if (!printer->printRichEditPair(GetDlgItem(IDC_TIP_HEADER)->m_hWnd, GetDlgItem(IDC_TIP_TEXT)->m_hWnd))
        AfxMessageBox(IDS_NO_PRINTER, MB_HELP | MB_ICONERROR, IDH_NO_PRINTER);
}

BEGIN_MESSAGE_MAP(TermsAndConditionsDialog, CDialog)
    ON_BN_CLICKED(IDC_TERMS_PRINT, OnPrint)
END_MESSAGE_MAP()

TermsAndConditionsDialog::TermsAndConditionsDialog(bool titleFlag, CWnd* parent)
    : CDialog(IDD_TERMS, parent), titleFlag_(titleFlag)
{
}

BOOL TermsAndConditionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    PrinterManager* printer = printerManager();
    // Decided once, when the dialog opens; OnPrint still checks for a printer manager itself.
    if (CWnd* print = GetDlgItem(IDC_TERMS_PRINT))
        print->EnableWindow(printer && printer->canPrint(PrinterManager::kPrintCommand));
    std::string text;
    if (std::FILE* file = platform::openFile(kTermsFile, "rb")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    showRichText(GetDlgItem(IDC_TERMS_TEXT)->m_hWnd, text);
    // If the string cannot be loaded, the title from the dialog template stays.
    CString title;
    if (title.LoadString(titleFlag_ ? IDS_TERMS_TITLE : IDS_LICENSE_TITLE))
        SetWindowText(title);
    return TRUE;
}

void TermsAndConditionsDialog::OnPrint()
{
    PrinterManager* printer = printerOrMessage();
    if (!printer)
        return;
    CWaitCursor wait;
    printer->printRichEdit(GetDlgItem(IDC_TERMS_TEXT)->m_hWnd);
}

// show() is modal, so the forced flag holds until the dialog or message has been closed and is
// then cleared for later calls.
void showTipsOnRequest()
{
    tipObject().setForced(true);
    tipObject().show();
    tipObject().setForced(false);
}

void registerTips(ShellServices& services)
{
    services.showStartupTip = [] { tipObject().show(); };
    services.showTermsDialog = [] {
        LoadRichEdit();
        TermsAndConditionsDialog dialog(true);
        dialog.DoModal();
    };
}

}  // namespace kez
