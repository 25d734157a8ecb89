#include "copywizard/ShowMessage.h"

#include <atomic>

#include "platform/os/MessageBox.h"

namespace kez {

namespace {

std::atomic<HWND> messageOwner{nullptr};

}  // namespace

void setMessageOwner(HWND owner) { messageOwner = owner; }

int showMessage(const std::string& text, UINT style, DWORD helpId)
{
    if (helpId != 0)
        style |= MB_HELP;
    return platform::showMessageBox(messageOwner, text, kWizardName, style, helpId);
}

}  // namespace kez
