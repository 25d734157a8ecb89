// Knobset2: the options program. Its form switches estimating, and maintenance with parts and
// labor, off in the "kez.ini" that lies beside the program file.
//
// Usage: knobset2 [--headless] [--screenshot FILE] [--quit-after SECONDS]
// Off-screen (the default without a display) the form opens, paints and closes unless
// --quit-after asks it to stay; --screenshot saves the form when it closes.

#include <filesystem>
#include <vector>

#include "platform/framework/WinApp.h"
#include "platform/os/Paths.h"
#include "tools/WindowedRun.h"
#include "utility/KnobsetForm.h"

namespace {

// Taken before the application object exists: file names on the command line are the caller's.
const std::filesystem::path startFolder = kez::tools::startingFolder();

unsigned g_closeAfterMs = 0;

class KnobsetApp : public CWinApp {
public:
    KnobsetApp() : CWinApp("Knobset2") {}
    BOOL InitInstance() override
    {
        kez::KnobsetForm form(platform::folderPart(platform::programPath()), g_closeAfterMs);
        m_pMainWnd = &form;
        form.DoModal();
        m_pMainWnd = nullptr;
        return FALSE;
    }
};

KnobsetApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage = "usage: knobset2 [--headless] [--screenshot FILE] [--quit-after SECONDS]\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    kez::tools::WindowedRun run;
    if (!run.read({argv, argv + argc}, startFolder))
        return kez::tools::usageError(kUsage);
    if (!kez::tools::programResourcesLoad("knobset2"))
        return 1;
    run.noteWhenNoDisplay("knobset2");
    // The form closes itself: after the time asked for, or at once off-screen.
    const int quitAfter = run.quitAfterSeconds();
    g_closeAfterMs = quitAfter > 0 ? static_cast<unsigned>(quitAfter) * 1000 : run.onScreen() ? 0 : 1;
    std::vector<char*> args = run.frameworkArguments();
    AfxWinMain(static_cast<int>(args.size()) - 1, args.data());
    return run.finish("knobset2", 0);
}
