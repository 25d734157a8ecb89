#pragma once
// The wizard's first page: the program's version, and Next refused while the main program or the
// shop-system server runs, without an installation folder, or when the disc list does not load.

#include <functional>
#include <string>

#include "platform/framework/PropertySheet.h"

namespace kez {

// Whether a shop-system server of this installation runs.
using ServerCheck = std::function<bool()>;

class IntroPage : public CPropertyPage {
public:
    IntroPage();

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    // The main program runs: its named mutex exists.
    static bool isMainProgramRunning();
    // This installation's shop-system server runs: a process whose program file is named
    // "brishop" or "brishop.exe", in any case, that runs on this installation's registry hive
    // (its KEZ_REGISTRY names the same file; a server that names none uses its user's default
    // hive, which is this one only when this program names none either and runs as that user).
    // A server of another installation, or another user's whose environment this user may not
    // read, does not count. Asks the check a test set, if any.
    static bool isServerRunning();
    // The check isServerRunning asks instead of the processes (tests); empty: the processes.
    static void setServerCheck(ServerCheck check);
    // The check of the processes.
    static bool findRunningServer();
    // Refuses with the message of the first program found running; true when neither runs.
    static bool neitherProgramRuns();
    // The text for the version line, from the version resource of `moduleFile` (the program's
    // own file when empty).
    static std::string getVersionText(const std::string& moduleFile = {});
};

}  // namespace kez
