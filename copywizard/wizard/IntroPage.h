#pragma once
// The wizard's first page: the program's version, and Next refused while the main program or the
// shop-system server runs, without an installation folder, or when the disc list does not load.

#include <string>

#include "platform/framework/PropertySheet.h"

namespace kez {

class IntroPage : public CPropertyPage {
public:
    IntroPage();

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    // The main program runs: its named mutex exists.
    static bool isMainProgramRunning();
    // The shop-system server runs: a process whose program file is named "brishop" or
    // "brishop.exe", in any case.
    static bool isServerRunning();
    // Refuses with the message of the first program found running; true when neither runs.
    static bool neitherProgramRuns();
    // The text for the version line, from the version resource of `moduleFile` (the program's
    // own file when empty).
    static std::string getVersionText(const std::string& moduleFile = {});
};

}  // namespace kez
