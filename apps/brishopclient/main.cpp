// BRiShopClient: the test client of the shop-system servers. Its one window creates a vehicle in
// the vehicle server and runs exchanges against the parts and repair servers registered under
// the AAIA key of the registry (KEZ_REGISTRY).
//
// Usage: brishopclient [--headless] [--screenshot FILE] [--quit-after SECONDS]
// Off-screen (the default without a display) the window opens, paints and closes unless
// --quit-after asks it to stay; --screenshot saves the window when it closes.

#include <filesystem>
#include <vector>

#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/framework/OleControl.h"
#include "platform/framework/WinApp.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "tools/WindowedRun.h"
#include "vehicleserver/client/ClientDialog.h"

namespace {

// Taken before the application object exists: file names on the command line are the caller's.
const std::filesystem::path startFolder = kez::tools::startingFolder();

unsigned g_closeAfterMs = 0;

class CBRiShopClientApp : public CWinApp {
public:
    CBRiShopClientApp() : CWinApp("BRiShopClient") {}
    BOOL InitInstance() override
    {
        AfxEnableControlContainer();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_NONE,
                                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE,
                                        nullptr))) {
            AfxMessageBox("Error setting COM Security");
            return FALSE;
        }
        platform::browser::com::registerWebBrowserControl();
        kez::shop::addShopInterfaceDescriptions();
        {
            kez::client::CBRiShopClientDlg dialog(nullptr, g_closeAfterMs);
            m_pMainWnd = &dialog;
            dialog.DoModal();
            m_pMainWnd = nullptr;
        }
        CoUninitialize();
        return FALSE;
    }
};

CBRiShopClientApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: brishopclient [--headless] [--screenshot FILE] [--quit-after SECONDS]\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    kez::tools::WindowedRun run;
    if (!run.read({argv, argv + argc}, startFolder))
        return kez::tools::usageError(kUsage);
    if (!kez::tools::programResourcesLoad("brishopclient"))
        return 1;
    run.noteWhenNoDisplay("brishopclient");
    const int quitAfter = run.quitAfterSeconds();
    g_closeAfterMs = quitAfter > 0 ? static_cast<unsigned>(quitAfter) * 1000 : run.onScreen() ? 0 : 1;
    std::vector<char*> args = run.frameworkArguments();
    AfxWinMain(static_cast<int>(args.size()) - 1, args.data());
    return run.finish("brishopclient", 0);
}
