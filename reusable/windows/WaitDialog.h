#pragma once
// A small modeless dialog that tells the user a long operation runs on the user-interface
// thread; the main window is disabled while it shows. Call pumpWaitMessages between the steps
// of the operation so that windows repaint and a quit request is seen.

#include "platform/framework/Dialog.h"

namespace BRReusable::MFCHelpers {

inline constexpr UINT kWaitDialogTemplate = 127;

class CWaitDialog : public CDialog {
public:
    CWaitDialog();
    ~CWaitDialog() override;
    // Enables the main window again and destroys the dialog; harmless when already closed. A
    // main window that was already disabled (under a modal dialog) stays disabled.
    void close();

protected:
    // Nothing to confirm or cancel: the dialog closes with its operation.
    void OnOK() override;
    void OnCancel() override;

private:
    bool disabledMain_ = false;
};

// Runs the pending messages, then the application's idle work; false when a quit was asked
// for (the quit message is posted again for the main loop).
bool pumpWaitMessages();

}  // namespace BRReusable::MFCHelpers
