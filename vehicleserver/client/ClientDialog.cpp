/*
 * Drives the client's main window, from filling the server lists to letting the vehicle go. Two
 * vectors hold the known parts and repair servers, and the combo boxes refer to them by index.
 * createVehicle must succeed first, because it enables the show buttons and supplies the vehicle
 * that runExchange hands to the chosen server. An exchange then opens the server, passes its
 * inputs, runs one modal dialog and closes the server. COM failures travel as ComError up to the
 * method that started the work, which reports them in a message box.
 */
#include "vehicleserver/client/ClientDialog.h"

#include "platform/framework/Menu.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Display.h"
#include "platform/os/MessageBox.h"
#include "platform/os/System.h"
#include "vehicleserver/client/ClientResources.h"
#include "vehicleserver/client/PartDialogs.h"
#include "vehicleserver/client/RepairDialogs.h"

namespace kez::client {

using platform::com::ComError;
using shop::IiSHOPVehicle;
using vehicleserver::IiSHOPVehicleQualifierSet;

namespace {

constexpr UINT_PTR kCloseTimer = 1;
constexpr int kShowButtons[] = {IDC_PARTS_SHOW_HTML, IDC_PARTS_SHOW, IDC_REPAIR_SHOW_HTML,
                                IDC_REPAIR_SHOW};

// Runs one exchange dialog over the server; its failure ends the exchange.
template <class Dialog, class Server>
void runDialog(Server* server, CWnd* parent)
{
    // The dialog keeps its error until DoModal has returned. Thrown from here, it reaches the
    // catch in runExchange without having to pass through the modal message loop.
    Dialog dialog(server, parent);
    dialog.DoModal();
    if (dialog.failure())
        throw *dialog.failure();
}

}  // namespace

BEGIN_MESSAGE_MAP(CBRiShopClientDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_CBN_SELCHANGE(IDC_PARTS_SERVERS, OnPartsServerChosen)
    ON_CBN_SELCHANGE(IDC_REPAIR_SERVERS, OnRepairServerChosen)
    ON_BN_CLICKED(IDC_CREATE, OnCreate)
    ON_BN_CLICKED(IDC_PARTS_SHOW_HTML, OnPartsHtml)
    ON_BN_CLICKED(IDC_PARTS_SHOW, OnPartsNavigation)
    ON_BN_CLICKED(IDC_REPAIR_SHOW_HTML, OnRepairHtml)
    ON_BN_CLICKED(IDC_REPAIR_SHOW, OnRepairNavigation)
END_MESSAGE_MAP()

CBRiShopClientDlg::CBRiShopClientDlg(CWnd* parent, unsigned closeAfterMs)
    : CDialog(IDD_BRISHOPCLIENT, parent), closeAfterMs_(closeAfterMs)
{
    // Without an application object icon_ stays null.
    if (CWinApp* app = AfxGetApp())
        icon_ = app->LoadIcon(IDR_BRISHOPCLIENT);
}

BOOL CBRiShopClientDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // FALSE asks for this window's own copy of the system menu, so the added lines appear in no
    // other window.
    if (CMenu* menu = GetSystemMenu(FALSE)) {
        CString about;
        about.LoadString(IDS_ABOUTBOX);
        if (!about.IsEmpty()) {
            menu->AppendMenu(MF_SEPARATOR);
            menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
        }
    }
    SetIcon(icon_, TRUE);
    SetIcon(icon_, FALSE);
    SetDlgItemTextA(m_hWnd, IDC_APPLICATION_ID, "BRiSHOPVehicleServer.Vehicle");
    fillServerList(partsServers_, kPartsLabor, IDC_PARTS_SERVERS, IDC_PARTS_HOST);
    fillServerList(repairServers_, kRepair, IDC_REPAIR_SERVERS, IDC_REPAIR_HOST);
    // An exchange needs a vehicle, so the buttons stay disabled until createVehicle has obtained
    // one.
    for (int id : kShowButtons)
        GetDlgItem(id)->EnableWindow(FALSE);
    char name[257] = {};
    // On success size becomes the length without the terminator, which is what assign needs. On
    // failure computerName_ stays empty and is passed to the server like that.
    DWORD size = sizeof name - 1;
    if (GetComputerNameA(name, &size))
        computerName_.assign(name, size);
    if (closeAfterMs_ > 0)
        SetTimer(kCloseTimer, closeAfterMs_);
    return TRUE;
}

void CBRiShopClientDlg::fillServerList(std::vector<ProviderInfo>& list, const char* kind,
                                       int listId, int hostId)
{
    if (!loadServerList(list, kind))
        showMessage("No servers are registered for (" + std::string(kind) + ")");
    if (list.empty())
        list.push_back(fallbackServer(kind));
    for (size_t i = 0; i < list.size(); ++i) {
        const LRESULT line = SendDlgItemMessageA(m_hWnd, listId, CB_ADDSTRING, 0,
                                                 reinterpret_cast<LPARAM>(list[i].title.c_str()));
        SendDlgItemMessageA(m_hWnd, listId, CB_SETITEMDATA, static_cast<WPARAM>(line),
                            static_cast<LPARAM>(i));
    }
    SendDlgItemMessageA(m_hWnd, listId, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the host of the first line has to be shown by a
    // direct call.
    showHost(list, listId, hostId);
}

void CBRiShopClientDlg::showHost(const std::vector<ProviderInfo>& list, int listId, int hostId)
{
    const LRESULT line = SendDlgItemMessageA(m_hWnd, listId, CB_GETCURSEL, 0, 0);
    if (line < 0)
        return;
    // A failed CB_GETITEMDATA returns -1, which becomes the largest size_t and is turned away by
    // the comparison with the list size.
    const auto index =
        static_cast<size_t>(SendDlgItemMessageA(m_hWnd, listId, CB_GETITEMDATA, static_cast<WPARAM>(line), 0));
    if (index < list.size())
        SetDlgItemTextA(m_hWnd, hostId, list[index].hostName.c_str());
}

void CBRiShopClientDlg::OnPartsServerChosen()
{
    showHost(partsServers_, IDC_PARTS_SERVERS, IDC_PARTS_HOST);
}

void CBRiShopClientDlg::OnRepairServerChosen()
{
    showHost(repairServers_, IDC_REPAIR_SERVERS, IDC_REPAIR_HOST);
}

std::string CBRiShopClientDlg::itemText(int id) const
{
    // Longer input is cut to 1027 characters, leaving room for the terminator.
    char text[1028] = {};
    GetDlgItemTextA(m_hWnd, id, text, sizeof text);
    return text;
}

void CBRiShopClientDlg::showMessage(const std::string& text)
{
    MessageBoxA(m_hWnd, text.c_str(), kCaption, MB_OK);
}

void CBRiShopClientDlg::OnCreate()
{
    createVehicle();
}

void CBRiShopClientDlg::createVehicle()
{
    const ProviderInfo entry{"", itemText(IDC_APPLICATION_ID), itemText(IDC_VEHICLE_HOST), ""};
    // A value beyond the 32-bit id would wrap into another vehicle's.
    const std::string typed = itemText(IDC_AAIA_VALUE);
    const std::optional<long> aaia = aaiaValue(typed);
    // An empty field is allowed and creates a vehicle without setting an id. Text that is no valid
    // id stops here, before a server is contacted, and leaves the present vehicle as it was.
    if (!typed.empty() && !aaia) {
        showMessage("The AAIA Value must be a number from 0 to 2147483647.");
        return;
    }
    try {
        ComPtr<IUnknown> made = createServerOnHost(entry, IiSHOPVehicle::iid);
        vehicle_.reset();
        check(made->QueryInterface(IiSHOPVehicle::iid, vehicle_.outVoid()));
        made.reset();
        for (int id : kShowButtons)
            GetDlgItem(id)->EnableWindow(TRUE);
        if (aaia)
            check(vehicle_->put_AAIAVehicleID(static_cast<LONG>(*aaia)));
    } catch (const ComError& error) {
        // Also drops a vehicle that was created but refused its id, so no vehicle is left half set
        // up.
        vehicle_.reset();
        showMessage("Error while creating the vehicle server..." + comErrorText(error));
    }
}

void CBRiShopClientDlg::OnPartsHtml()
{
    runExchange(true, true);
}

void CBRiShopClientDlg::OnPartsNavigation()
{
    runExchange(true, false);
}

void CBRiShopClientDlg::OnRepairHtml()
{
    runExchange(false, true);
}

void CBRiShopClientDlg::OnRepairNavigation()
{
    runExchange(false, false);
}

// The vehicle and the navigation value are handed over after open and before the dialog, since the
// dialogs navigate as soon as they are shown. A missing selection ends the method silently.
void CBRiShopClientDlg::runExchange(bool parts, bool html)
{
    std::vector<ProviderInfo>& list = parts ? partsServers_ : repairServers_;
    const int listId = parts ? IDC_PARTS_SERVERS : IDC_REPAIR_SERVERS;
    const LRESULT line = SendDlgItemMessageA(m_hWnd, listId, CB_GETCURSEL, 0, 0);
    if (line < 0)
        return;
    const auto index =
        static_cast<size_t>(SendDlgItemMessageA(m_hWnd, listId, CB_GETITEMDATA, static_cast<WPARAM>(line), 0));
    if (index >= list.size())
        return;
    // A reference, so the host typed by the user is kept in the list and shown again when this
    // entry is next chosen. It is saved before the connection is tried and so survives a failure.
    ProviderInfo& entry = list[index];
    entry.hostName = itemText(parts ? IDC_PARTS_HOST : IDC_REPAIR_HOST);
    saveHostName(entry);

    // Declared outside the try block so that the catch can still reach the parts server. The one
    // not asked for stays null.
    ComPtr<shop::IiSHOPPartsLaborServer> partsServer;
    ComPtr<shop::IiSHOPRepairServer> repairServer;
    try {
        ComPtr<IUnknown> made = createServerOnHost(
            entry, parts ? shop::IiSHOPPartsLaborServer::iid : shop::IiSHOPRepairServer::iid);
        if (parts)
            check(made->QueryInterface(shop::IiSHOPPartsLaborServer::iid, partsServer.outVoid()));
        else
            check(made->QueryInterface(shop::IiSHOPRepairServer::iid, repairServer.outVoid()));
        made.reset();
        ExchangeServer server = parts ? ExchangeServer(partsServer.get())
                                      : ExchangeServer(repairServer.get());
        server.open(computerName_);
        server.setVehicle(vehicle_.get());
        // An empty field means that no navigation value is sent, not that an empty one is set.
        if (const std::string value = itemText(IDC_NAVIGATION_VALUE); !value.empty())
            server.putNavigationKeyValue(value);
        if (parts && html)
            runDialog<PartsHTMLDialog>(partsServer.get(), this);
        else if (parts)
            runDialog<PartServerDialog>(partsServer.get(), this);
        else if (html)
            runDialog<RepairDisplayHTMLDialog>(repairServer.get(), this);
        else
            runDialog<RepairDisplayDialog>(repairServer.get(), this);
        // Inside the try block, so a failure to close is reported like any other failure of the
        // exchange.
        server.close();
    } catch (const ComError& error) {
        showMessage(exchangeFailureText(parts, error));
        // A parts server is closed as well; a failure of that is of no more interest.
        if (partsServer)
            partsServer->Close();
    }
}

void CBRiShopClientDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // Windows uses the low four bits of a system command itself, so 0xF012 has to be compared as
    // 0xF010. IDM_ABOUTBOX must have those bits clear, or this would never match.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CDialog about(IDD_ABOUTBOX, this);
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CBRiShopClientDlg::OnPaint()
{
    CDialog::OnPaint();
}

HCURSOR CBRiShopClientDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(icon_);
}

void CBRiShopClientDlg::OnTimer(UINT_PTR id)
{
    if (id != kCloseTimer)
        return CDialog::OnTimer(id);
    // Stopped first, so no second tick arrives while the dialog is closing.
    KillTimer(kCloseTimer);
    RedrawWindow();
    EndDialog(IDCANCEL);
}

void CBRiShopClientDlg::OnDestroy()
{
    platform::Display::finish(m_hWnd);
    if (vehicle_) {
        try {
            ComPtr<IiSHOPVehicleQualifierSet> qualifiers;
            check(vehicle_->get_Qualifiers(qualifiers.out()));
            // The call can succeed and still give no set, in which case there is nothing to clear.
            if (qualifiers)
                check(qualifiers->Clear());
        } catch (const ComError& error) {
            showMessage("Error while releasing the vehicle server..." + comErrorText(error));
        }
        // Stands after the catch, so the vehicle is let go whether or not clearing its qualifiers
        // worked.
        vehicle_.reset();
    }
    CDialog::OnDestroy();
}

}  // namespace kez::client
