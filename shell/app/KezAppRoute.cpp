// The command route, idle work, the message loop's user actions, the keyboard filter and the wait
// cursor of the application.

#include <utility>

#include "data/ArchFile.h"
#include "data/KezDb.h"
#include "data/KezDbConnection.h"
#include "platform/browser/Fetcher.h"
#include "platform/framework/View.h"
#include "resources/kez/KezResources.h"
#include "shell/app/AppCommandHandler.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

// UpdateWindow paints at once instead of waiting for the message loop, which may not run for a
// while during long work.
void repaintActiveView(CWnd* main)
{
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    if (CView* view = frame ? frame->GetActiveView() : nullptr) {
        view->Invalidate();
        view->UpdateWindow();
    }
}

void showStatusString(CWnd* main, UINT id)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(main))
        frame->SetMessageText(id);
}

}  // namespace

// Offers the command to one target after another and stops at the first that handles it. The
// application's own map therefore wins over the panes, then the features, the vehicle commands and
// last the optional handler.
BOOL KezApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (panes_.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (features_.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (vehicleCommands()->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return commandHandler_ && commandHandler_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL KezApp::OnIdle(LONG count)
{
    BOOL more = CWinApp::OnIdle(count);
    auto& process = shellServices().processPrintQueue;
    // A nonzero result asks for another idle call and puts off the closing below.
    if (printer_ && process && process(*printer_) != 0)
        return TRUE;
    if (!more && runOptions_.closeWhenIdle && m_pMainWnd && m_pMainWnd->m_hWnd) {
        // A page still arriving from the network comes back through the queue: look again
        // shortly rather than closing on (and photographing) a page half loaded.
        if (platform::browser::networkFetchesRunning() > 0) {
            // A timer without a window gets its id from the system; passing that id again replaces
            // the timer rather than adding one. Its message wakes the loop, which leads to the
            // next idle call.
            idleRecheckTimer_ = ::SetTimer(nullptr, idleRecheckTimer_, kIdleRecheckMs, nullptr);
            return more;
        }
        if (idleRecheckTimer_)
            ::KillTimer(nullptr, std::exchange(idleRecheckTimer_, 0));
        // Cleared first so that later idle calls do not post a second WM_CLOSE.
        runOptions_.closeWhenIdle = false;
        m_pMainWnd->PostMessage(WM_CLOSE);
    }
    return more;
}

BOOL KezApp::PreTranslateMessage(MSG* msg)
{
    // Escape closes the annotation dialog and is swallowed here, so no other window sees the key.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && annotationPlaceDialog_) {
        if (m_pMainWnd)
            m_pMainWnd->SendMessage(WM_COMMAND, kCloseAnnotationPlaceCommand);
        return TRUE;
    }
    // Alt+L moves the focus to the current feature's page. The message still goes on to the base
    // class.
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == 'L')
        if (Feature* feature = features_.currentFeature())
            feature->focusPage();
    return CWinApp::PreTranslateMessage(msg);
}

BOOL KezApp::PumpMessage()
{
    // Lives until the base call returns, so it spans the handling of one pumped message.
    const ArchiveErrorAction action;
    return CWinApp::PumpMessage();
}

// The base class updates the count first: 1 begins a wait, -1 ends one and 0 restores the cursor.
// When the count is back at zero the idle text returns and the hold on the status text ends.
void KezApp::DoWaitCursor(int code)
{
    CWinApp::DoWaitCursor(code);
    if (m_nWaitCursorCount <= 0) {
        if (m_pMainWnd && m_pMainWnd->m_hWnd) {
            showStatusString(m_pMainWnd, AFX_IDS_IDLEMESSAGE);
            repaintActiveView(m_pMainWnd);
        }
        statusHeld_ = false;
    } else if (!statusHeld_ && m_pMainWnd && m_pMainWnd->m_hWnd) {
        showStatusString(m_pMainWnd, IDS_BUSY);
        repaintActiveView(m_pMainWnd);
    }
}

// Shows a caller's text instead of the busy text. The hold is set after DoWaitCursor(1), and
// nested waits then leave the text alone. The caller must end the wait with DoWaitCursor(-1).
void KezApp::beginWaitWithStatus(UINT stringId)
{
    DoWaitCursor(1);
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        showStatusString(m_pMainWnd, stringId);
    statusHeld_ = true;
}

void KezApp::setStatusMessage(UINT stringId)
{
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd)
        return;
    // Zero stands for the idle message.
    showStatusString(m_pMainWnd, stringId ? stringId : AFX_IDS_IDLEMESSAGE);
    repaintActiveView(m_pMainWnd);
}

// The online feature's title takes precedence over the open data base. With neither of them, text
// keeps what the caller put in it.
void KezApp::currentDbTitle(std::string& text)
{
    Feature* feature = features_.currentFeature();
    if (feature && feature->type() == kOnlineFeature)
        text = fw::loadResourceString(IDS_ONLINE_TITLE);
    else if (KezDb* db = currentDb())
        text = db->name();
}

}  // namespace kez
