/*
 * Holds the shared behaviour of the modal exchange dialogs, which navigate a server through
 * server_ and show the result as a list or as a web page. Calls to the server run inside act or
 * actAndShow, which decide what a ComError does: act records it and ends the dialog, actAndShow
 * reports it and leaves the dialog open. A recorded failure is picked up by whoever opened the
 * dialog once DoModal has returned, and so climbs from a nested dialog to the outermost caller.
 * The two small dialogs at the end only display data and record failures in the same way.
 */
#include "vehicleserver/client/ExchangeDialog.h"

#include <cstdio>

#include "platform/com/OleConversions.h"
#include "platform/os/MessageBox.h"
#include "vehicleserver/client/ClientResources.h"
#include "vehicleserver/client/ServerList.h"

namespace kez::client {

using platform::com::ComError;

namespace {

void showCollectionField(HWND dialog, int id, const std::string& text)
{
    SetDlgItemTextA(dialog, id, text.c_str());
}

}  // namespace

std::string exchangeFailureText(bool parts, const ComError& error)
{
    return std::string(parts ? "Error while using the Parts server..."
                             : "Error while using the Repair server...") +
           comErrorText(error);
}

// ---- ExchangeDialog -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(ExchangeDialog, CDialog)
    ON_BN_CLICKED(IDC_VIEW_NAV_STATE, OnViewNavState)
    ON_BN_CLICKED(IDC_SERVER_ADMIN, OnServerAdmin)
END_MESSAGE_MAP()

ExchangeDialog::ExchangeDialog(UINT templateId, ExchangeServer server, CWnd* parent)
    : CDialog(templateId, parent), server_(server)
{
}

// Keeps the first failure, since later ones are often its consequences. EndDialog only marks the
// dialog for closing and act returns normally, so a caller whose next step depends on success
// needs a flag of its own.
void ExchangeDialog::act(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ComError& error) {
        if (!failure_)
            failure_ = error;
        EndDialog(IDABORT);
    }
}

// For steps the user may retry: the failure is shown at once, is not recorded, and comes back as
// false.
bool ExchangeDialog::actAndShow(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const ComError& error) {
        showFailure(error);
        return false;
    }
}

void ExchangeDialog::showFailure(const ComError& error)
{
    // A non-null parts() is what tells a parts exchange from a repair one here.
    MessageBoxA(m_hWnd, exchangeFailureText(server_.parts() != nullptr, error).c_str(), kCaption,
                MB_OK);
}

void ExchangeDialog::OnViewNavState()
{
    // The nested dialog's failure is thrown again inside act, so it becomes this dialog's failure
    // and closes this one as well.
    act([this] {
        NavStateDialog dialog(server_.navState().get(), this);
        dialog.DoModal();
        if (dialog.failure())
            throw *dialog.failure();
    });
}

void ExchangeDialog::OnServerAdmin()
{
    act([this] {
        ServerAdminDialog dialog(server_.serverAdmin().get(), this);
        dialog.DoModal();
        if (dialog.failure())
            throw *dialog.failure();
    });
}

// ---- NavigationDialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(NavigationDialog, ExchangeDialog)
    ON_BN_CLICKED(IDC_NAVIGATE_FORWARD, OnNavigateForward)
    ON_BN_CLICKED(IDC_BACKUP, OnBackup)
    ON_BN_CLICKED(IDC_CLEAR_NAV_STATE, OnClearNavState)
    ON_LBN_DBLCLK(IDC_ENTRIES, OnChooseEntry)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL NavigationDialog::OnInitDialog()
{
    ExchangeDialog::OnInitDialog();
    navigateForward();
    return TRUE;
}

// Lets ComError out, so it must be called within act or actAndShow. A null collection empties the
// list but leaves the description, owner, number and name fields as they were.
void NavigationDialog::showNavigationCollection(IiSHOPNavSet* collection)
{
    clearEntryLines(m_hWnd, IDC_ENTRIES);
    if (!collection)
        return;
    LONG count = 0;
    check(collection->get_Count(&count));
    // Items are numbered from 1: a count of 3 reads items 1, 2 and 3.
    for (LONG i = 1; i <= count; ++i) {
        platform::com::Variant entry;
        check(collection->get_Item(i, &entry));
        ComPtr<IiSHOPNavItem> item = entryAs<IiSHOPNavItem>(entry);
        // The line keeps the item's pointer beside its text, for OnChooseEntry to fetch. The local
        // reference ends with this turn of the loop, so the line needs its own, which
        // clearEntryLines gives back.
        addEntryLine(m_hWnd, IDC_ENTRIES, textOf(item.get(), &IiSHOPNavItem::get_Text), item.get());
    }
    showCollectionField(m_hWnd, IDC_COLLECTION_DESCRIPTION,
                        textOf(collection, &IiSHOPNavSet::get_Description));
    showCollectionField(m_hWnd, IDC_COLLECTION_OWNER, textOf(collection, &IiSHOPNavSet::get_Owner));
    LONG number = 0;
    check(collection->get_Number(&number));
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 are
    // enough.
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(number));
    showCollectionField(m_hWnd, IDC_COLLECTION_NUMBER, text);
    showCollectionField(m_hWnd, IDC_COLLECTION_NAME, textOf(collection, &IiSHOPNavSet::get_Name));
}

// Works in two stages with different outcomes. A failure to navigate or to fill the list is shown
// and the dialog stays open; a failure in afterNavigating ends it.
void NavigationDialog::navigateForward()
{
    const bool navigated = actAndShow([this] {
        ComPtr<IiSHOPNavSet> collection = server_.navigate();
        LONG count = 0;
        if (collection)
            check(collection->get_Count(&count));
        // No collection and an empty one are treated alike, since count stays 0 for both. Either
        // counts as navigated, so afterNavigating still runs.
        if (count != 0)
            showNavigationCollection(collection.get());
        else
            clearEntryLines(m_hWnd, IDC_ENTRIES);
    });
    if (navigated)
        act([this] { afterNavigating(); });
}

void NavigationDialog::OnNavigateForward()
{
    navigateForward();
}

void NavigationDialog::OnChooseEntry()
{
    const int line = static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_ENTRIES, LB_GETCURSEL, 0, 0));
    IiSHOPNavItem* item = line < 0 ? nullptr : entryOfLine(m_hWnd, IDC_ENTRIES, line);
    if (!item)
        return;
    ComPtr<IiSHOPNavItem> chosen(item);  // the refill below releases the line's reference
    // Set after the server call, because act swallows the exception; without it a refused entry
    // would still lead to another navigation.
    bool added = false;
    act([&] {
        server_.addNavState(chosen.get());
        added = true;
    });
    if (added)
        navigateForward();
}

void NavigationDialog::OnBackup()
{
    act([this] {
        ComPtr<IiSHOPNavStateSet> states = server_.navState();
        LONG count = 0;
        check(states->get_Count(&count));
        // With no state left there is no step to undo. The return leaves only the lambda, so the
        // dialog stays open.
        if (count == 0) {
            MessageBoxA(m_hWnd, "Can't backup through the vehicle qualifiers!", kCaption, MB_OK);
            return;
        }
        // States are numbered from 1, so the count is also the number of the last one: with three
        // states, 3 is passed.
        server_.removeNavState(count);
        // Unlike navigateForward, a failure here ends the dialog, and afterNavigating is not
        // called.
        showNavigationCollection(server_.navigate().get());
    });
}

void NavigationDialog::OnClearNavState()
{
    act([this] {
        server_.clearNavState();
        showNavigationCollection(server_.navigate().get());
    });
}

void NavigationDialog::OnDestroy()
{
    // The list box still exists during its parent's WM_DESTROY, so the item references held by its
    // lines can be released now; afterwards they would be out of reach.
    clearEntryLines(m_hWnd, IDC_ENTRIES);
    ExchangeDialog::OnDestroy();
}

// ---- HtmlExchangeDialog -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(HtmlExchangeDialog, ExchangeDialog)
    ON_BN_CLICKED(IDC_HTML_BACK, OnBack)
    ON_BN_CLICKED(IDC_HTML_REFRESH, OnRefresh)
    ON_BN_CLICKED(IDC_HTML_CLEAR_NAV_STATE, OnClearNavState)
END_MESSAGE_MAP()

void HtmlExchangeDialog::DoDataExchange(CDataExchange* dx)
{
    ExchangeDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BROWSER, browser_);
}

BOOL HtmlExchangeDialog::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds browser_ to its control; Navigate below
    // depends on that.
    ExchangeDialog::OnInitDialog();
    std::string url;
    const bool navigated = actAndShow([&] {
        // The returned collection is not used. The call is made for its effect on the server,
        // whose address for the page is read afterwards.
        server_.navigate();
        url = server_.url();
    });
    if (navigated)
        browser_.Navigate(url.c_str());
    return TRUE;
}

void HtmlExchangeDialog::OnBack()
{
    // Moves through the browser's own history; no call goes to the server.
    browser_.GoBack();
}

void HtmlExchangeDialog::OnRefresh()
{
    browser_.Refresh();
}

void HtmlExchangeDialog::OnClearNavState()
{
    act([this] {
        // Cleared before navigating, so that the address read last belongs to the emptied state.
        server_.clearNavState();
        server_.navigate();
        browser_.Navigate(server_.url().c_str());
    });
}

// ---- ServerAdminDialog and NavStateDialog --------------------------------------------------

ServerAdminDialog::ServerAdminDialog(IrOVEZIerverAdmin* admin, CWnd* parent)
    : CDialog(IDD_SERVER_ADMIN, parent), admin_(admin)
{
}

BOOL ServerAdminDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    try {
        const struct {
            int id;
            HRESULT (IrOVEZIerverAdmin::*member)(BSTR*);
        } fields[] = {
            {IDC_COMPANY_NAME, &IrOVEZIerverAdmin::get_CompanyName},
            {IDC_RUVIR_VERSION, &IrOVEZIerverAdmin::get_rUvirVersion},
            {IDC_DATA_COPYRIGHT, &IrOVEZIerverAdmin::get_DataCopyright},
            {IDC_DATA_VERSION, &IrOVEZIerverAdmin::get_DataVersion},
            {IDC_SERVER_COPYRIGHT, &IrOVEZIerverAdmin::get_ServerCopyright},
            {IDC_SERVER_VERSION, &IrOVEZIerverAdmin::get_ServerVersion},
        };
        for (const auto& field : fields)
            SetDlgItemTextA(m_hWnd, field.id, textOf(admin_.get(), field.member).c_str());
        DATE expiration = 0;
        BSTR text = nullptr;
        // Formatted without the user's overrides; "Not Available" when either step fails.
        constexpr ULONG kNoUserOverride = 0x80000000;
        std::string shown = "Not Available";
        // The second call runs only if the first gave a date. A failure of either is an expected
        // case and does not end the dialog, unlike one in reading the enforced flag below.
        if (SUCCEEDED(admin_->get_DataExpiration(&expiration)) &&
            SUCCEEDED(VarBstrFromDate(expiration, LOCALE_USER_DEFAULT, kNoUserOverride, &text)))
            shown = takeText(text);
        SetDlgItemTextA(m_hWnd, IDC_DATA_EXPIRATION, shown.c_str());
        CheckDlgButton(IDC_EXPIRATION_ENFORCED, BST_UNCHECKED);
        VARIANT_BOOL enforced = VARIANT_FALSE;
        check(admin_->get_DataExpirationEnforced(&enforced));
        // VARIANT_TRUE is -1, so the test is against 0 and not against 1.
        if (enforced != 0)
            CheckDlgButton(IDC_EXPIRATION_ENFORCED, BST_CHECKED);
    } catch (const ComError& error) {
        // Recorded here for OnServerAdmin, which throws it again after DoModal.
        failure_ = error;
        EndDialog(IDABORT);
    }
    return TRUE;
}

std::string navStateLine(IiSHOPNavItem* item)
{
    const std::string text = textOf(item, &IiSHOPNavItem::get_Text);
    LONG value = 0;
    check(item->get_Value(&value));
    const std::string type = textOf(item, &IiSHOPNavItem::get_Type);
    const std::string owner = textOf(item, &IiSHOPNavItem::get_Owner);
    const std::string name = textOf(item, &IiSHOPNavItem::get_Name);
    const std::string description = textOf(item, &IiSHOPNavItem::get_Description);
    CString line;
    // %15s pads on the left to 15 characters but cuts nothing: "abc" gets 12 spaces before it,
    // while a longer text pushes the rest of the line to the right.
    line.Format("%s %ld %s %15s %15s %s  ", text.c_str(), static_cast<long>(value), type.c_str(),
                owner.c_str(), name.c_str(), description.c_str());
    return line.GetString();
}

NavStateDialog::NavStateDialog(IiSHOPNavStateSet* states, CWnd* parent)
    : CDialog(IDD_NAV_STATE, parent), states_(states)
{
}

BOOL NavStateDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    try {
        LONG count = 0;
        check(states_->get_Count(&count));
        for (LONG i = 1; i <= count; ++i) {
            platform::com::Variant entry;
            check(states_->get_Item(i, &entry));
            // These lines are given text only and no item pointer, so this dialog has nothing to
            // release when it closes.
            addTextLine(m_hWnd, IDC_NAV_STATES, navStateLine(entryAs<IiSHOPNavItem>(entry).get()));
        }
    } catch (const ComError& error) {
        failure_ = error;
        EndDialog(IDABORT);
    }
    return TRUE;
}

}  // namespace kez::client
