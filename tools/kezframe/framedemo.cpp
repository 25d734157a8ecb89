// kezframe: a small document/view program on the application framework: a frame with a tool
// bar (with tips), a status bar with indicators, a splitter of two panes (a drawn view and a
// form whose fields are filled and read by data exchange, with tips) and a modal dialog with the
// same form.
// Usage: kezframe [--headless] [--screenshot FILE] [--quit-after SECONDS] [--robot]
// Headless, it lays out and paints once, writes the screenshot and ends; on X11 it runs until
// closed (or until the time given), writing the screenshot when it ends. With --robot the robot
// rests the pointer on the form's owner field until its tip shows, then moves it away, and
// prints what it saw.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framedemo.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/Document.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/CommCtrl.h"
#include "platform/gui/Display.h"
#include "platform/gui/Modal.h"
#include "platform/gui/Robot.h"
#include "platform/os/Clock.h"
#include "tools/ToolArguments.h"

namespace {

int g_quitAfter = 0;  // seconds on screen, 0: until closed
bool g_screenshotOk = true;
bool g_robot = false;
bool g_robotOk = true;

// The vehicle the program edits.
struct Vehicle {
    CString owner = "A. Mechanic";
    int year = 1998;
    int washed = 1;
    int fuel = 1;  // 0 petrol, 1 diesel

    std::string summary() const
    {
        return std::string(owner) + ", " + std::to_string(year) + (fuel ? ", diesel" : ", petrol") +
               (washed ? ", washed" : "");
    }
};

// The form's data exchange, shared by the pane and the dialog.
void exchangeVehicle(CDataExchange* dx, Vehicle& v)
{
    DDX_Text(dx, IDC_NAME, v.owner);
    DDX_Text(dx, IDC_YEAR, v.year);
    DDX_Check(dx, IDC_WASHED, v.washed);
    DDX_Radio(dx, IDC_PETROL, v.fuel);
}

class VehicleDoc : public CDocument {
    DECLARE_DYNCREATE(VehicleDoc)
public:
    Vehicle vehicle;
};
IMPLEMENT_DYNCREATE(VehicleDoc, CDocument)

// The vehicle as a modal dialog (Vehicle > Edit).
class VehicleDialog : public CDialog {
public:
    VehicleDialog(Vehicle& v, CWnd* parent) : CDialog(IDD_VEHICLE, parent), vehicle_(v) {}
    BOOL OnInitDialog() override
    {
        ModifyStyle(WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU);
        SetWindowText("Vehicle");
        return CDialog::OnInitDialog();
    }

protected:
    void DoDataExchange(CDataExchange* dx) override { exchangeVehicle(dx, vehicle_); }
    Vehicle& vehicle_;
};

// The right pane: the form, filled from the document and read back by its Apply button.
class FormView : public CView {
    DECLARE_DYNCREATE(FormView)
public:
    void OnDraw(CDC*) override {}
    int OnCreate(CREATESTRUCTA* cs) override
    {
        if (CView::OnCreate(cs) == -1)
            return -1;
        form_.view = this;
        return form_.Create(IDD_VEHICLE, this) ? 0 : -1;
    }
    void apply()
    {
        auto* doc = static_cast<VehicleDoc*>(GetDocument());
        if (doc && form_.UpdateData(TRUE)) {
            form_.SetDlgItemText(IDC_SUMMARY, doc->vehicle.summary().c_str());
            doc->SetModifiedFlag(TRUE);
        }
    }
    void refresh()
    {
        if (form_.m_hWnd)
            form_.UpdateData(FALSE);
    }

private:
    class Form : public CDialog {
    public:
        FormView* view = nullptr;
        void OnOK() override { view->apply(); }
        void OnCancel() override {}
        BOOL OnInitDialog() override
        {
            EnableToolTips();
            return CDialog::OnInitDialog();
        }
        // The fields' tips are the frame's: the text after the "\n" of the field id's string.
        BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result)
        {
            return GetParentFrame()->OnToolTipText(id, header, result);
        }
        DECLARE_MESSAGE_MAP()

    protected:
        void DoDataExchange(CDataExchange* dx) override
        {
            if (auto* doc = static_cast<VehicleDoc*>(view->GetDocument()))
                exchangeVehicle(dx, doc->vehicle);
        }
    };
    Form form_;
};
IMPLEMENT_DYNCREATE(FormView, CView)
BEGIN_MESSAGE_MAP(FormView::Form, CDialog)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

// The left pane: a drawing of the vehicle's summary.
class PictureView : public CView {
    DECLARE_DYNCREATE(PictureView)
public:
    void OnDraw(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, RGB(255, 255, 255));
        CBrush body(RGB(40, 90, 160));
        CBrush* old = dc->SelectObject(&body);
        dc->RoundRect(r.left + 20, r.top + 60, r.right - 20, r.top + 110, 16, 16);
        dc->SelectObject(old);
        CBrush wheel(RGB(30, 30, 30));
        old = dc->SelectObject(&wheel);
        dc->Ellipse(r.left + 35, r.top + 95, r.left + 65, r.top + 125);
        dc->Ellipse(r.right - 65, r.top + 95, r.right - 35, r.top + 125);
        dc->SelectObject(old);
        if (auto* doc = static_cast<VehicleDoc*>(GetDocument())) {
            dc->SetBkMode(TRANSPARENT);
            dc->TextOut(r.left + 20, r.top + 20, doc->vehicle.summary().c_str());
        }
    }
};
IMPLEMENT_DYNCREATE(PictureView, CView)

// The text of the tip on the screen; empty when none shows.
std::string shownTip()
{
    for (HWND top : platform::topLevelWindows()) {
        if (platform::className(top) != TOOLTIPS_CLASSA || !::IsWindowVisible(top))
            continue;
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        char text[256] = {};
        if (::SendMessageA(top, TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&tool))) {
            tool.lpszText = text;
            ::SendMessageA(top, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
        }
        return text;
    }
    return {};
}

// Handles messages for up to two seconds until a tip shows (or none does); what shows then.
std::string waitForTip(bool shown)
{
    std::string tip;
    for (int i = 0; i < 100; ++i) {
        platform::Robot::pump();
        tip = shownTip();
        if (tip.empty() != shown)
            break;
        ::Sleep(20);
    }
    return tip;
}

const UINT kButtons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_VEHICLE_EDIT,
                         ID_SEPARATOR, ID_APP_ABOUT};
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Images for the tool bar's five buttons, drawn here: a strip of 16×15 pictures.
HBITMAP drawButtonImages()
{
    HDC screen = ::GetDC(nullptr);
    HBITMAP strip = ::CreateCompatibleBitmap(screen, 16 * 5, 15);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, strip);
    RECT all{0, 0, 80, 15};
    HBRUSH face = ::CreateSolidBrush(RGB(192, 192, 192));
    ::FillRect(dc, &all, face);
    ::DeleteObject(face);
    const COLORREF colours[] = {RGB(255, 255, 255), RGB(220, 180, 40), RGB(40, 90, 160),
                                RGB(60, 140, 60), RGB(40, 40, 160)};
    for (int i = 0; i < 5; ++i) {
        HBRUSH brush = ::CreateSolidBrush(colours[i]);
        HGDIOBJ previous = ::SelectObject(dc, brush);
        ::Rectangle(dc, i * 16 + 2, 1, i * 16 + 14, 14);
        ::SelectObject(dc, previous);
        ::DeleteObject(brush);
    }
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return strip;
}

class MainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(MainFrame)
public:
    CToolBar toolBar;
    CStatusBar statusBar;
    CSplitterWnd splitter;
    HBITMAP images = nullptr;

    int OnCreate(CREATESTRUCTA* cs) override
    {
        if (CFrameWnd::OnCreate(cs) == -1)
            return -1;
        if (!toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
            !statusBar.Create(this))
            return -1;
        toolBar.SetButtons(kButtons, static_cast<int>(std::size(kButtons)));
        images = drawButtonImages();
        toolBar.SetBitmap(images);
        statusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)));
        if (g_quitAfter > 0)
            SetTimer(1, static_cast<UINT>(g_quitAfter) * 1000);
        if (g_robot && platform::Display::interactive())
            SetTimer(2, 500);
        return 0;
    }
    BOOL OnCreateClient(CREATESTRUCTA*, CCreateContext* context) override
    {
        return splitter.CreateStatic(this, 1, 2) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(PictureView), CSize(260, 100), context) &&
               splitter.CreateView(0, 1, RUNTIME_CLASS(FormView), CSize(260, 100), context);
    }
    void OnTimer(UINT_PTR id) override
    {
        if (id == 2) {
            KillTimer(2);
            hoverOwnerField();
            return;
        }
        SendMessage(WM_CLOSE);
    }
    // The robot's turn: the pointer rests on the owner field until its tip shows, then moves
    // onto the picture, where the tip must go.
    void hoverOwnerField()
    {
        // What the program's loop does with mouse messages, for the robot's own pumps.
        platform::ModalLoops::FilterScope loop(
            [](MSG& m) { return AfxGetApp()->PreTranslateMessage(&m) != FALSE; });
        CWnd* field = GetDescendantWindow(IDC_NAME);
        CWnd* picture = splitter.GetPane(0, 0);
        std::string tip, after;
        if (field && picture) {
            platform::Robot::moveTo(field->m_hWnd, {20, 6});
            tip = waitForTip(true);
            platform::Robot::moveTo(picture->m_hWnd, {40, 40});
            after = waitForTip(false);
        }
        g_robotOk = tip == "Owner" && after.empty();
        std::printf("kezframe: the tip over the owner field read \"%s\"; after the pointer left: \"%s\"%s\n",
                    tip.c_str(), after.c_str(), platform::Robot::throughDisplay() ? " (X events)" : "");
        std::fflush(stdout);
    }
    void OnDestroy() override
    {
        g_screenshotOk = platform::Display::finish(m_hWnd);
        CFrameWnd::OnDestroy();
        if (images)
            ::DeleteObject(images);
    }
    void OnEditVehicle()
    {
        auto* doc = static_cast<VehicleDoc*>(GetActiveDocument());
        if (!doc)
            return;
        VehicleDialog dialog(doc->vehicle, this);
        if (dialog.DoModal() == IDOK) {
            static_cast<FormView*>(splitter.GetPane(0, 1))->refresh();
            splitter.GetPane(0, 0)->Invalidate();
        }
    }
    void OnAbout() { AfxMessageBox("Kez frame demo: a frame, bars, a splitter and data exchange."); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(MainFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(MainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_COMMAND(ID_VEHICLE_EDIT, OnEditVehicle)
    ON_COMMAND(ID_APP_ABOUT, OnAbout)
END_MESSAGE_MAP()

class FrameDemoApp : public CWinApp {
public:
    FrameDemoApp() : CWinApp("kezframe") {}
    BOOL InitInstance() override
    {
        AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(VehicleDoc),
                                              RUNTIME_CLASS(MainFrame), RUNTIME_CLASS(PictureView)));
        CCommandLineInfo info;
        ParseCommandLine(info);
        if (!ProcessShellCommand(info) || !m_pMainWnd)
            return FALSE;
        m_pMainWnd->SetWindowPos(nullptr, 40, 40, 640, 400, SWP_NOZORDER);
        m_pMainWnd->ShowWindow(SW_SHOW);
        m_pMainWnd->UpdateWindow();
        return TRUE;
    }
    BOOL OnIdle(LONG count) override
    {
        BOOL more = CWinApp::OnIdle(count);
        // Without a screen the first idle pass (bars updated) is the end: photograph and close.
        if (!more && !platform::Display::interactive() && m_pMainWnd) {
            if (g_robot)
                static_cast<MainFrame*>(m_pMainWnd)->hoverOwnerField();
            m_pMainWnd->RedrawWindow();
            m_pMainWnd->DestroyWindow();
        }
        return more;
    }
};

FrameDemoApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: kezframe [--headless] [--screenshot FILE] [--quit-after SECONDS] [--robot]\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    std::vector<char*> args{argv[0]};
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            if (!kez::tools::parseNumber(argv[++i], g_quitAfter, 0, 86400))
                return kez::tools::usageError(kUsage);
            continue;
        }
        if (std::strcmp(argv[i], "--robot") == 0) {
            g_robot = true;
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
    if (!headless && (!display || !*display))
        kez::tools::noteNoDisplay("kezframe");
    args.push_back(nullptr);
    int code = AfxWinMain(static_cast<int>(args.size()) - 1, args.data());
    if (!g_screenshotOk) {
        std::fprintf(stderr, "kezframe: the screenshot %s could not be written\n",
                     platform::Display::screenshotFile().c_str());
        return 1;
    }
    return g_robotOk ? code : 1;
}
