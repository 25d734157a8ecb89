// Knobset2: the options program. Its form switches estimating, and maintenance with parts and
// labor, off in the "kez.ini" that lies beside the program file.
//
// Usage: knobset2 [--headless] [--screenshot FILE] [--quit-after SECONDS]
// Off-screen (the default without a display) the form opens, paints and closes unless
// --quit-after asks it to stay; --screenshot saves the form when it closes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/framework/WinApp.h"
#include "platform/gui/Display.h"
#include "platform/os/Paths.h"
#include "tools/ToolArguments.h"
#include "utility/KnobsetForm.h"

namespace {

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
    std::vector<char*> args{argv[0]};
    bool headless = false;
    int quitAfter = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            if (!kez::tools::parseNumber(argv[++i], quitAfter, 1, 86400))
                return kez::tools::usageError(kUsage);
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            args.push_back(argv[i]);
            args.push_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
            args.push_back(argv[i]);
        } else {
            return kez::tools::usageError(kUsage);
        }
    }
    const char* display = std::getenv("DISPLAY");
    bool screen = !headless && display && *display;
    g_closeAfterMs = quitAfter > 0 ? static_cast<unsigned>(quitAfter) * 1000 : screen ? 0 : 1;
    args.push_back(nullptr);
    AfxWinMain(static_cast<int>(args.size()) - 1, args.data());
    if (platform::Display::screenshotFailed()) {
        std::fprintf(stderr, "knobset2: the screenshot could not be written\n");
        return 1;
    }
    return 0;
}
