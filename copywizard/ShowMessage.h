#pragma once
// The copy wizard's message box: every message of the wizard goes through it. The box has the
// wizard's name as its caption and, for a help topic other than 0, a Help button that opens that
// topic. Without a window system the box is answered by the platform's script or default.

#include <string>

#include "platform/os/WinTypes.h"

namespace kez {

inline constexpr const char* kWizardName = "Halvard";

// The help topics of the wizard's messages.
enum WizardHelp : DWORD {
    kHelpFolderNotRemoved = 2000,
    kHelpFileNotRemoved = 2001,
    kHelpInsertDisc = 2002,
    kHelpDestinationFolder = 2003,
    kHelpCopyError = 2004,
    kHelpDiscListNotLoaded = 2007,
    kHelpNoXmlDocument = 2008,
    kHelpNetworkInstructions = 2009,
    kHelpVarnholtQuestion = 2010,
    kHelpRegistryError = 2011,
    kHelpDataServerWarning = 2012,
    kHelpNetworkRemoval = 2013,
    kHelpMainProgramRunning = 2014,
    kHelpServerRunning = 2015,
    kHelpDriveLetterNote = 2016,
};

// The button pressed (IDOK, IDCANCEL, ...).
int showMessage(const std::string& text, UINT style, DWORD helpId);

// The window that owns the boxes (the wizard's main window); none by default.
void setMessageOwner(HWND owner);

}  // namespace kez
