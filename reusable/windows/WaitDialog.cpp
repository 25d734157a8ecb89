/*
 * Blocks the main window while a long operation runs on its thread: the constructor disables it,
 * and close, which the destructor also calls, enables it again.
 */
#include "reusable/windows/WaitDialog.h"

#include "platform/framework/WinApp.h"

namespace BRReusable::MFCHelpers {

CWaitDialog::CWaitDialog()
{
    // EnableWindow returns nonzero for a window that was already disabled, so the flag is set only
    // when this dialog did the disabling.
    if (CWnd* main = AfxGetMainWnd())
        disabledMain_ = !main->EnableWindow(FALSE);
    Create(kWaitDialogTemplate);
    if (m_hWnd)
        ShowWindow(SW_SHOW);
}

CWaitDialog::~CWaitDialog()
{
    close();
}

void CWaitDialog::OnOK() {}

void CWaitDialog::OnCancel() {}

void CWaitDialog::close()
{
    // Also without a window (the template was missing): the main window must not stay disabled.
    if (CWnd* main = AfxGetMainWnd(); main && disabledMain_)
        main->EnableWindow(TRUE);
    // Cleared so that a second close, such as the destructor's, leaves the main window alone.
    disabledMain_ = false;
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

bool pumpWaitMessages()
{
    CWinApp* app = AfxGetApp();
    MSG msg{};
    // Only looks: PumpMessage takes the message off the queue itself.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        bool running = true;
        if (app) {
            running = app->PumpMessage() != FALSE;
        } else if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            running = msg.message != WM_QUIT;
            if (running) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        if (!running) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
    }
    if (app) {
        LONG count = 0;
        while (app->OnIdle(count++)) {
        }
    }
    return true;
}

}  // namespace BRReusable::MFCHelpers
