/*
 * Fills the about box from the module's notice resource and the session's version when it opens,
 * and hands the terms button on to a shell service.
 */
#include "shell/controls/AboutDlg.h"

#include "platform/framework/WinApp.h"
#include "platform/resources/Modules.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellServices.h"

namespace kez {

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_BN_CLICKED(IDC_TERMS, OnTerms)
END_MESSAGE_MAP()

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    HMODULE module = AfxGetResourceHandle();
    if (HRSRC found = FindResourceA(module, kNoticeResource, RT_RCDATA)) {
        // Raw resource data carries no terminating zero, so its length comes from SizeofResource.
        const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        DWORD size = SizeofResource(module, found);
        if (bytes)
            SetDlgItemText(IDC_NOTICE, std::string(bytes, size).c_str());
    }
    ProgramSession* session = programSession();
    // A session version of "2.3" shows as "2.3.1000"; without a session only ".1000" appears.
    std::string version = (session ? session->version() : std::string()) + ".1000";
    SetDlgItemText(IDC_VERSION, version.c_str());
    return TRUE;
}

void CAboutDlg::OnTerms()
{
    // The service may be unset; the button then does nothing.
    if (auto& terms = shellServices().showTermsDialog)
        terms();
}

}  // namespace kez
