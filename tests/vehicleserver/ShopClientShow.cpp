// kez_shopclient_show: BRiShopClient's windows on a registered installation, driven by the
// robot as a user would: the main window, "Create" with the AAIA value 12345, then "Show
// HTML..." of the first parts server; once the browser shows BRiShop's page the HTML dialog is
// saved as FILE and everything closes. Headless by default, on the X display with --display.
// Prints the page's first line of text; exits 1 when no page came.
//
// Usage: kez_shopclient_show [--display] FILE

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Apartment.h"
#include "platform/framework/OleControl.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "vehicleserver/client/ClientDialog.h"
#include "vehicleserver/client/ClientResources.h"

namespace {

using namespace std::chrono_literals;
using platform::Robot;

std::string g_picture;
std::string g_page;

// The text of the page the dialog's browser shows, once it has one (20 s at most).
std::string pageText(HWND dialog)
{
    CWnd* window = CWnd::FromHandle(GetDlgItem(dialog, IDC_BROWSER));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        Robot::pump();
        IUnknown* control = window ? window->GetControlUnknown() : nullptr;
        platform::com::ComPtr<IWebBrowser2> browser;
        platform::com::ComPtr<IDispatch> document;
        platform::com::ComPtr<IHTMLDocument2> html;
        platform::com::ComPtr<IHTMLElement> body;
        BSTR text = nullptr;
        if (control && SUCCEEDED(control->QueryInterface(IWebBrowser2::iid, browser.outVoid())) &&
            SUCCEEDED(browser->get_Document(document.out())) && document &&
            SUCCEEDED(document->QueryInterface(IHTMLDocument2::iid, html.outVoid())) &&
            SUCCEEDED(html->get_body(body.out())) && body &&
            SUCCEEDED(body->get_innerText(&text)) && text) {
            std::string page = kez::client::takeText(text);
            if (!page.empty())
                return page;
        }
        std::this_thread::sleep_for(20ms);
    }
    return {};
}

class ShowApp : public CWinApp {
public:
    ShowApp() : CWinApp("BRiShopClient") {}
    BOOL InitInstance() override
    {
        AfxEnableControlContainer();
        CoInitialize(nullptr);
        platform::browser::com::registerWebBrowserControl();
        kez::shop::addShopInterfaceDescriptions();
        {
            kez::client::CBRiShopClientDlg dialog;
            Robot::onModal([&](HWND window) {
                if (window == dialog.m_hWnd) {
                    Robot::pump();
                    Robot::typeInto(window, IDC_AAIA_VALUE, "12345");
                    Robot::click(window, IDC_CREATE);
                    Robot::click(window, IDC_PARTS_SHOW_HTML);
                    dialog.EndDialog(IDCANCEL);
                    return;
                }
                char caption[128] = {};
                GetWindowTextA(window, caption, sizeof caption);
                if (std::strcmp(caption, "Repair Server Display") != 0) {
                    Robot::click(window, IDOK);
                    return;
                }
                g_page = pageText(window);
                Robot::screenshot(window, g_picture);
                SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
            });
            m_pMainWnd = &dialog;
            dialog.DoModal();
            m_pMainWnd = nullptr;
            Robot::onModal({});
        }
        CoUninitialize();
        return FALSE;
    }
};

ShowApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    bool display = false;
    int at = 1;
    if (at < argc && std::strcmp(argv[at], "--display") == 0) {
        display = true;
        ++at;
    }
    if (at + 1 != argc) {
        std::fprintf(stderr, "usage: kez_shopclient_show [--display] FILE\n");
        return 2;
    }
    g_picture = argv[at];
    platform::ResourceModules::setProgramPack(KEZ_BRISHOPCLIENT_PACK);
    char program[] = "kez_shopclient_show";
    char headless[] = "--headless";
    char* frameworkArgs[] = {program, display ? nullptr : headless, nullptr};
    platform::MessageBoxes::setQuiet(false);
    AfxWinMain(display ? 1 : 2, frameworkArgs);
    for (const auto& box : platform::MessageBoxes::log())
        std::fprintf(stderr, "kez_shopclient_show: message: %s\n", box.text.c_str());
    const size_t first = g_page.find_first_not_of("\r\n \t");
    const std::string line = first == std::string::npos ? "" : g_page.substr(first);
    std::printf("%s\n", line.substr(0, line.find('\n')).c_str());
    return g_page.empty() ? 1 : 0;
}
