/*
 * Runs four dialogs: the coverage text of a disc, the wait for a disc, the step-by-step match of
 * an analyzer's vehicle to a database vehicle, and a choice from a list of descriptions.
 * CoverageDlg reads its text straight from the device behind the selected row. FindDlgWindow is a
 * shell that passes timer ticks and buttons to its rules object and ends with the code that object
 * gives. SunCarSelect moves page_ and the choices held in match_ forward and back together, and
 * showPage redraws the dialog from both. RemapDialog records the chosen row in answer_, with -1
 * for none.
 */
#include "shell/dialogs/vehicle/DataDialogs.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "data/ConnectionManager.h"
#include "data/DataHost.h"
#include "data/DiscInfo.h"
#include "data/EngineAnalyzer.h"
#include "data/FindDlg.h"
#include "data/KezException.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Display.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"
#include "shell/controls/WindowFont.h"

namespace kez {

namespace {

// A control that the dialog lacks is passed over, here and in enableControl, so callers can name
// ids without checking them.
void showControl(CWnd& dialog, int id, bool show)
{
    if (CWnd* control = dialog.GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void enableControl(CWnd& dialog, int id, bool enable)
{
    if (CWnd* control = dialog.GetDlgItem(id))
        control->EnableWindow(enable);
}

// The resource module's string wins; the registered string table is asked only when that string is
// missing or empty. An id unknown to both gives an empty string. The buffer limits a resource
// string to 511 characters.
std::string resourceText(UINT id)
{
    char text[512] = "";
    if (LoadStringA(AfxGetResourceHandle(), id, text, sizeof text) > 0)
        return text;
    registerVehicleTexts();
    return platform::StringTable::contains(id) ? platform::StringTable::text(id) : std::string();
}

}  // namespace

// --- CoverageDlg -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CoverageDlg, CDialog)
    ON_CBN_SELCHANGE(Discs, onDiscChanged)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CoverageDlg::~CoverageDlg()
{
    if (font_)
        DeleteObject(font_);
}

// Turns file bytes into text for the edit box, which breaks lines only at CR LF. A lone LF gets a
// CR in front and an existing pair stays as it is: "A\nB\r\nC" becomes "A\r\nB\r\nC". The first
// zero byte ends the text.
std::string CoverageDlg::displayText(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    // Leaves room for one added CR per 16 bytes; a text with more line breaks merely makes the
    // string grow.
    text.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            text += '\r';
        text += static_cast<char>(bytes[i]);
    }
    return text;
}

// The order matters: the disc rows and their selection must exist before loadText reads them, and
// the box gets its font before its text. loadText can end the dialog, so the focus is handled
// last.
BOOL CoverageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        WaitCursor wait;
        ConnectionManager::hasDevices();
        ConnectionManager& manager = connectionManager();
        CWnd* discs = GetDlgItem(Discs);
        std::string lastName;
        for (int i = 0; discs && i < manager.deviceCount(); ++i) {
            try {
                // A device without readable disc information gets no row, and an exception from
                // one device does not stop the search of the others.
                auto info = DiscInfo::read(manager.device(i), DiscInfo::kMarkerName);
                if (!info)
                    continue;
                lastName = info->name();
                auto index = discs->SendMessage(CB_ADDSTRING, 0,
                                                reinterpret_cast<LPARAM>(lastName.c_str()));
                // The row keeps its device number, because rows and devices can differ: if device
                // 0 has no disc information, row 0 may stand for device 1.
                discs->SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), i);
            } catch (const KezException&) {
            }
        }
        // Selecting by message sends no CBN_SELCHANGE, so the text is loaded by the explicit call
        // further down. With no rows the selection stays at -1, and loadText reports that there is
        // no coverage.
        if (discs)
            discs->SendMessage(CB_SETCURSEL, 0);
        // Counts devices, not rows. With a single device the combo box is hidden behind a plain
        // name, but it still holds the row that loadText uses.
        const bool single = manager.deviceCount() == 1;
        showControl(*this, Discs, !single);
        showControl(*this, DiscsLabel, !single);
        showControl(*this, SingleDisc, single);
        if (single)
            SetDlgItemText(SingleDisc, lastName.c_str());

        // As many lines of the window font's small fixed-pitch entry as fill the box.
        LOGFONTA lf{};
        ProgramSession* session = programSession();
        if (WindowFont* windowFont = session ? session->windowFont() : nullptr) {
            windowFont->select(10, 2, 0);
            // This font serves only to fill in lf and can go at once; the one the box uses is
            // created below with its own height.
            HFONT made = windowFont->createFont();
            GetObjectA(made, sizeof lf, &lf);
            DeleteObject(made);
        } else {
            GetObjectA(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)), sizeof lf, &lf);
        }
        if (CWnd* box = GetDlgItem(Text)) {
            RECT client;
            box->GetClientRect(&client);
            lf.lfHeight = fontHeight(client.bottom - client.top);
            lf.lfWidth = 0;
            // WM_SETFONT hands over the handle without a copy, so font_ has to live as long as the
            // box draws with it.
            font_ = CreateFontIndirectA(&lf);
            box->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
        }
        loadText();
    }
    // loadText ends the dialog when it has nothing to show, so the focus is set only while the
    // dialog is still open.
    if (m_hWnd && !m_bEnded)
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->SetFocus();
    // FALSE tells the dialog manager to leave the focus where it was put.
    return FALSE;
}

// Every way to fail, whether no selection, a device number out of range, a file that does not open
// or an exception, leaves loaded false and ends in the one message and the closing of the dialog.
void CoverageDlg::loadText()
{
    bool loaded = false;
    try {
        CWnd* discs = GetDlgItem(Discs);
        int selected = discs ? static_cast<int>(discs->SendMessage(CB_GETCURSEL)) : -1;
        ConnectionManager& manager = connectionManager();
        if (selected >= 0) {
            int location = static_cast<int>(discs->SendMessage(CB_GETITEMDATA,
                                                               static_cast<WPARAM>(selected)));
            if (location >= 0 && location < manager.deviceCount()) {
                DOSDevice& device = manager.device(location);
                if (DeviceFile file = device.open(kCoverageFile)) {
                    long size = device.size(*file);
                    // A negative size is read as 0 bytes, since the cast to size_t would turn it
                    // into a huge count.
                    auto bytes = device.read(*file, 0, static_cast<size_t>(std::max(0L, size)));
                    device.close(std::move(file));
                    SetDlgItemText(Text, displayText(bytes).c_str());
                    loaded = true;
                }
            }
        }
    } catch (const std::exception&) {
    }
    if (loaded)
        return;
    platform::showMessageBox(m_hWnd, resourceText(kNoCoverageMessage), "",
                             MB_OK | MB_ICONERROR | MB_HELP, kNoCoverageHelp);
    EndDialog(IDOK);
}

void CoverageDlg::OnDestroy()
{
    // The handle is cleared after deletion so that the destructor does not delete it a second
    // time. The destructor still covers a dialog whose window never got this message.
    if (font_) {
        DeleteObject(font_);
        font_ = nullptr;
    }
    CDialog::OnDestroy();
}

void showCoverage()
{
    CoverageDlg dialog;
    dialog.DoModal();
}

// --- FindDlgWindow ---------------------------------------------------------------------------

// How long an idle wait off the screen sleeps before it looks at the timers again (ms).
constexpr int kIdleWait = 50;

BEGIN_MESSAGE_MAP(FindDlgWindow, CDialog)
    ON_WM_TIMER()
    ON_MESSAGE(WM_KICKIDLE, onKickIdle)
END_MESSAGE_MAP()

FindDlgWindow::FindDlgWindow(FindDlg& rules, CWnd* parent)
    : CDialog(FindDlg::kDialogId, parent), rules_(rules)
{
}

BOOL FindDlgWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(FindDlg::CurrentDisc, "");
    SetTimer(FindDlg::kTimerId, FindDlg::kTimerPeriod);
    // The rules object has to run its own start before its texts are fetched into the controls
    // below.
    rules_.OnInitDialog();
    SetDlgItemText(FindDlg::PromptText, rules_.prompt().c_str());
    SetDlgItemText(FindDlg::DiscNameText, rules_.discName().c_str());
    SetDlgItemText(FindDlg::FirstText, rules_.firstText().c_str());
    SetDlgItemText(FindDlg::SecondText, rules_.secondText().c_str());
    SetDlgItemText(FindDlg::CurrentDisc, rules_.currentDisc().c_str());
    // Gives the help button the id that the rules ask for, so its click arrives in OnCommand under
    // that id. From then on the button can no longer be found as StandardHelp.
    if (rules_.helpButtonId() != FindDlg::StandardHelp)
        if (CWnd* help = GetDlgItem(FindDlg::StandardHelp))
            ::SetWindowLongPtrA(help->m_hWnd, GWLP_ID, rules_.helpButtonId());
    CenterWindow();
    return TRUE;
}

// A true answer from the rules ends the wait with IDOK. The timer is stopped first, so no further
// tick reaches the rules while the dialog closes.
void FindDlgWindow::OnTimer(UINT_PTR id)
{
    if (id == FindDlg::kTimerId && rules_.onTimer()) {
        KillTimer(FindDlg::kTimerId);
        EndDialog(IDOK);
        return;
    }
    CDialog::OnTimer(id);
}

// FALSE lets the modal loop stop idling and block until the next message. TRUE keeps it idling,
// and the sleep of 50 ms stops that from using up the processor.
LRESULT FindDlgWindow::onKickIdle(WPARAM, LPARAM)
{
    if (platform::Display::interactive() || platform::Clock::isManual())
        return FALSE;
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleWait));
    return TRUE;
}

// The rules choose the result code for a cancel too, so DoModal need not answer IDCANCEL.
void FindDlgWindow::OnCancel()
{
    KillTimer(FindDlg::kTimerId);
    EndDialog(rules_.onCommand(IDCANCEL));
}

// Both disc buttons end the wait with the code the rules give for them. The own help button leaves
// the dialog open and the timer running. Other commands go to the base class, which handles OK and
// Cancel.
BOOL FindDlgWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    switch (id) {
    case FindDlg::DiscPresent:
    case FindDlg::RebuildCache:
        KillTimer(FindDlg::kTimerId);
        EndDialog(rules_.onCommand(id));
        return TRUE;
    case FindDlg::OwnHelp:
        if (CWinApp* app = AfxGetApp())
            app->WinHelp(FindDlg::kHelpTopic, 15);
        return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

// --- SunCarSelect ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(SunCarSelect, CDialog)
    ON_BN_CLICKED(Back, onBack)
    ON_BN_CLICKED(Next, onNext)
    ON_LBN_DBLCLK(List, onNext)
END_MESSAGE_MAP()

SunCarSelect::SunCarSelect(SunVehicleMatch& match, CWnd* parent)
    : CDialog(kTemplate, parent), match_(match)
{
}

INT_PTR SunCarSelect::DoModal()
{
    // Clears what an earlier run left, so the same object can be shown again; a result of 0 means
    // that no vehicle was chosen.
    result_ = 0;
    make_ = model_ = engine_ = -1;
    return CDialog::DoModal();
}

BOOL SunCarSelect::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    // Starts by stepping past the introduction, so the first page shown is the first level with
    // more than one candidate, or the finish page when each level has just one. The introduction
    // itself appears only by going back.
    page_ = Introduction;
    next();
    return TRUE;
}

void SunCarSelect::noMatch()
{
    platform::showMessageBox(m_hWnd, resourceText(kNoMatchMessage), "", MB_OK);
    result_ = 0;
    EndDialog(0);
}

// Moves on to the next page that needs the user. A level with one candidate is chosen at once by
// falling into the next case with row 0; a level with none ends the dialog through noMatch. With
// one make and three models, Introduction falls into Makes, chooses row 0, and stops with page_ at
// Models and the three models listed.
void SunCarSelect::next()
{
    int a = 0;
    // The row must be read before page_ changes and the list is refilled. No selection (-1) counts
    // as row 0. The row is used directly as an index into the candidates, so the list must show
    // them in the order of match_.
    if (page_ >= Makes && page_ <= Engines)
        a = std::max(0, static_cast<int>(SendDlgItemMessage(List, LB_GETCURSEL)));
    switch (page_) {
    case Introduction:
        page_ = Makes;
        if (match_.makes().empty())
            return noMatch();
        if (match_.makes().size() > 1)
            return showPage();
        a = 0;
        [[fallthrough]];
    case Makes:
        page_ = Models;
        if (static_cast<size_t>(a) >= match_.makes().size())
            return noMatch();
        // The make is passed on before models() is asked for the candidates of the next level;
        // model and engine below follow the same order.
        match_.chooseMake(match_.makes()[static_cast<size_t>(a)]->s[SunCarInfo::RepairMake]);
        make_ = a;
        if (match_.models().empty())
            return noMatch();
        if (match_.models().size() > 1)
            return showPage();
        a = 0;
        [[fallthrough]];
    case Models:
        page_ = Engines;
        if (static_cast<size_t>(a) >= match_.models().size())
            return noMatch();
        match_.chooseModel(match_.models()[static_cast<size_t>(a)]->s[SunCarInfo::RepairModel]);
        model_ = a;
        if (match_.engines().empty())
            return noMatch();
        if (match_.engines().size() > 1)
            return showPage();
        a = 0;
        [[fallthrough]];
    case Engines:
        page_ = Finish;
        if (static_cast<size_t>(a) >= match_.engines().size())
            return noMatch();
        match_.chooseEngine(match_.engines()[static_cast<size_t>(a)]->s[SunCarInfo::RepairEngine]);
        engine_ = a;
        // The car id is fetched only after make, model and engine have all been chosen.
        result_ = match_.chosenCarId();
        return showPage();
    // On the finish page the Next button serves as Finish and closes the dialog with IDOK.
    default: EndDialog(IDOK);
    }
}

// Mirrors next(): it withdraws one choice after the other and skips levels that offered no real
// choice. With several makes but one model and one engine, going back from the finish page falls
// through Engines and Models and stops at the makes. With a single make as well, it ends at the
// introduction.
void SunCarSelect::back()
{
    switch (page_) {
    case Makes:
        page_ = Introduction;
        make_ = -1;
        break;
    case Finish:
        page_ = Engines;
        match_.chooseEngine("");
        if (match_.engines().size() > 1)
            break;
        [[fallthrough]];
    case Engines:
        page_ = Models;
        engine_ = -1;
        // The choice is withdrawn before the candidates are counted, as the count decides whether
        // the user stops at this level.
        match_.chooseModel("");
        if (match_.models().size() > 1)
            break;
        [[fallthrough]];
    case Models:
        page_ = Makes;
        model_ = -1;
        match_.chooseMake("");
        if (match_.makes().size() <= 1) {
            page_ = Introduction;
            make_ = -1;
        }
        break;
    default: break;
    }
    showPage();
}

// Starts from a blank state, with the page's controls hidden and both buttons disabled, so each
// page switches on just what it needs and nothing remains from the page before. Redrawing is off
// meanwhile to avoid flicker.
void SunCarSelect::showPage()
{
    SetRedraw(FALSE);
    for (int id : {ListLabel, List, Instruction, AnalyzerLabel, AnalyzerVehicle, RepairLabel,
                   RepairVehicle})
        showControl(*this, id, false);
    SetDlgItemText(Next, "Next >");
    enableControl(*this, Next, false);
    enableControl(*this, Back, false);

    const SunCarInfo* vehicle = match_.vehicle();
    // Without a vehicle each field reads as empty, so the texts below can be built without further
    // checks.
    auto field = [&](SunCarInfo::Field f) { return vehicle ? vehicle->s[f] : std::string(); };
    std::string analyzer = field(SunCarInfo::Year) + " " + field(SunCarInfo::Make);
    // An empty model is left out together with its space: year "1995", make "A" and engine "2.0"
    // give "1995 A 2.0".
    if (!field(SunCarInfo::Model).empty())
        analyzer += " " + field(SunCarInfo::Model);
    analyzer += " " + field(SunCarInfo::Engine);
    SetDlgItemText(AnalyzerVehicle, analyzer.c_str());

    // Shared by the three list pages. Rows are added in the order of the candidates, which next()
    // relies on, and the first row is selected so that Next has a row to work with.
    auto showList = [&](const char* level, const char* label,
                        const std::vector<const SunCarInfo*>& items, SunCarInfo::Field f,
                        const std::string& soFar) {
        std::string text = "The SUN vehicle you have selected matches more than one vehicle in the "
                           "Brimolt database.  Please select the appropriate ";
        text += level;
        text += " from the list below, and press Next.";
        SetDlgItemText(Instruction, text.c_str());
        SetDlgItemText(ListLabel, label);
        for (int id : {ListLabel, List, Instruction, AnalyzerLabel, AnalyzerVehicle, RepairLabel,
                       RepairVehicle})
            showControl(*this, id, true);
        enableControl(*this, Next, true);
        SendDlgItemMessage(List, LB_RESETCONTENT);
        for (const SunCarInfo* item : items)
            SendDlgItemMessage(List, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(item->s[f].c_str()));
        SendDlgItemMessage(List, LB_SETCURSEL, 0);
        SetDlgItemText(RepairVehicle, soFar.c_str());
    };
    const std::string year = field(SunCarInfo::Year);
    switch (page_) {
    case Introduction:
        SetDlgItemText(Instruction,
                       "Click on the Next button below to find the Brimolt vehicle information "
                       "for this previously selected SUN vehicle.");
        for (int id : {Instruction, AnalyzerLabel, AnalyzerVehicle})
            showControl(*this, id, true);
        enableControl(*this, Next, true);
        break;
    case Makes: showList("make", "Makes:", match_.makes(), SunCarInfo::RepairMake, year); break;
    case Models:
        showList("model", "Models:", match_.models(), SunCarInfo::RepairModel,
                 year + " " + field(SunCarInfo::RepairMake));
        enableControl(*this, Back, true);
        break;
    case Engines:
        showList("engine", "Engines:", match_.engines(), SunCarInfo::RepairEngine,
                 year + " " + field(SunCarInfo::RepairMake) + " " +
                     field(SunCarInfo::RepairModel));
        enableControl(*this, Back, true);
        break;
    default:
        SetDlgItemText(Instruction,
                       "The SUN vehicle you have selected corresponds to the Brimolt vehicle "
                       "listed below.  Click on the Finish button to select this vehicle.");
        for (int id : {AnalyzerLabel, AnalyzerVehicle, RepairLabel, RepairVehicle})
            showControl(*this, id, true);
        enableControl(*this, Back, true);
        enableControl(*this, Next, true);
        SetDlgItemText(Next, "Finish >");
        SetDlgItemText(RepairVehicle,
                       (year + " " + field(SunCarInfo::RepairMake) + " " +
                        field(SunCarInfo::RepairModel) + " " + field(SunCarInfo::RepairEngine))
                           .c_str());
        break;
    }
    // Changes made while redrawing was off have not been painted, so the whole window is
    // invalidated once it is on again.
    SetRedraw(TRUE);
    Invalidate();
}

// --- RemapDialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(RemapDialog, CDialog)
    ON_LBN_SELCHANGE(kList, onSelChange)
    ON_LBN_DBLCLK(kList, OnOK)
END_MESSAGE_MAP()

RemapDialog::RemapDialog(std::vector<std::string> descriptions, bool wide, CWnd* parent)
    : CDialog(wide ? kWideTemplate : kTemplate, parent), descriptions_(std::move(descriptions))
{
}

BOOL RemapDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    // The extent is in pixels and lets the list scroll sideways to descriptions wider than the
    // box; a list box does not work this out from its texts.
    SendDlgItemMessage(kList, LB_SETHORIZONTALEXTENT, 700);
    enableControl(*this, IDOK, false);
    SendDlgItemMessage(kList, LB_RESETCONTENT);
    for (const std::string& text : descriptions_)
        SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // An empty list leaves OK disabled, so the button can be pressed only once a row is selected.
    if (!descriptions_.empty()) {
        SendDlgItemMessage(kList, LB_SETCURSEL, 0);
        enableControl(*this, IDOK, true);
    }
    return TRUE;
}

void RemapDialog::onSelChange() { enableControl(*this, IDOK, true); }

// A double click comes here as well, without passing through the OK button, so the selection is
// checked again; with none (-1) the dialog stays open. The row stands for the position in
// descriptions_ as long as the list keeps the order of insertion.
void RemapDialog::OnOK()
{
    answer_ = static_cast<int>(SendDlgItemMessage(kList, LB_GETCURSEL));
    if (answer_ < 0)
        return;
    EndDialog(IDOK);
}

void RemapDialog::OnCancel()
{
    // Set explicitly, so that a cancel leaves no row from an earlier OK behind.
    answer_ = -1;
    CDialog::OnCancel();
}

}  // namespace kez
