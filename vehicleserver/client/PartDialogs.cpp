/*
 * Runs a parts server's dialog: it enables the parts and image buttons by what the server holds,
 * lists parts and labor rows, opens photos, and switches the store or the line-filtering
 * configuration. The handlers make their throwing server calls through act, so a failure there
 * ends the dialog, while the checks behind the two buttons catch it and disable the button.
 * refreshLineFiltering reads the active configuration from the server, and shown applies it to
 * each row as the list is filled. Lines of the store list hold item references, which are released
 * when the dialog is destroyed.
 */
#include "vehicleserver/client/PartDialogs.h"

#include <deque>
#include <functional>
#include <memory>

#include "platform/com/OleConversions.h"
#include "platform/com/SafeArray.h"
#include "platform/gui/Shell.h"
#include "platform/os/MessageBox.h"
#include "vehicleserver/client/ClientResources.h"
#include "vehicleserver/client/PhotoFolder.h"

namespace kez::client {

using namespace shop;

namespace {

// The parts list the server hands out for the current selection; null when it has none.
ComPtr<IiSHOPPartsLaborDataItemList> partsLaborData(IiSHOPPartsLaborServer* server)
{
    ComPtr<IDispatch> list;
    check(server->PartsLaborData(list.out()));
    return answerFor<IiSHOPPartsLaborDataItemList>(list.get());
}

// The photos of the parent firm's server; null when it offers none.
ComPtr<IiSHOPPhotoSet> photosOf(IiSHOPPartsLaborServer* server)
{
    // A server without this interface counts as having no photos. A failing get_Photos throws
    // instead; enableImages catches that, and OnImages lets act handle it.
    ComPtr<IQSiSHOPPartsLaborServer> extension = answerFor<IQSiSHOPPartsLaborServer>(server);
    if (!extension)
        return {};
    ComPtr<IDispatch> photos;
    check(extension->get_Photos(photos.out()));
    return answerFor<IiSHOPPhotoSet>(photos.get());
}

// The bytes of a one-dimensional array, from its first element to its upper bound.
std::string imageBytes(SAFEARRAY* image)
{
    LONG lower = 0;
    LONG upper = -1;
    // Both bounds are inclusive: 0 and 1023 give 1024 bytes, while 0 and -1 describe an empty
    // array and give an empty string. The element count serves as the byte count, so the elements
    // must be one byte wide.
    if (!image || FAILED(SafeArrayGetLBound(image, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(image, 1, &upper)) || upper < lower)
        return {};
    void* data = nullptr;
    check(SafeArrayAccessData(image, &data));
    std::string bytes(static_cast<const char*>(data), static_cast<size_t>(upper - lower) + 1);
    // SafeArrayDestroy fails on a locked array, so the lock has to be gone before OnImages
    // destroys it.
    SafeArrayUnaccessData(image);
    return bytes;
}

// Visits each entry of a collection, from the first, with its text.
void forEachEntry(IiSHOPNavSet* collection,
                  const std::function<void(LONG, IiSHOPNavItem*, const std::string&)>& visit)
{
    // A null collection keeps the count at 0 and is visited as an empty one.
    LONG count = 0;
    if (collection)
        check(collection->get_Count(&count));
    // Positions start at 1, and callers build on that: OnShowStores subtracts 1 for the line, and
    // refreshLineFiltering uses 0 for "none found".
    for (LONG i = 1; i <= count; ++i) {
        platform::com::Variant entry;
        check(collection->get_Item(i, &entry));
        // The item is held only for the visit; a visitor that keeps it needs its own reference, as
        // addEntryLine takes.
        ComPtr<IiSHOPNavItem> item = entryAs<IiSHOPNavItem>(entry);
        visit(i, item.get(), textOf(item.get(), &IiSHOPNavItem::get_Text));
    }
}

// Each "Images" writes into a folder of its own, kept until the program ends so that the viewer
// can still read the files.
PhotoFolder& newPhotoFolder()
{
    // Each folder is its own heap object, so a reference handed out earlier stays valid while the
    // deque grows.
    static std::deque<std::unique_ptr<PhotoFolder>> folders;
    folders.push_back(std::make_unique<PhotoFolder>());
    return *folders.back();
}

}  // namespace

// Joins the names of the set bits in a fixed order: QSStore with QSOrder gives "Store VDP". A
// nonzero value with none of the three bits gives an empty text, not "Not Available ".
std::string availabilityText(LONG bits)
{
    if (bits == 0)
        return "Not Available ";
    std::string text;
    if (bits & QSStore)
        text += "Store ";
    if (bits & QSDC)
        text += "DC";
    if (bits & QSOrder)
        text += "VDP";
    return text;
}

BEGIN_MESSAGE_MAP(PartServerDialog, NavigationDialog)
    ON_BN_CLICKED(IDC_VIEW_PARTS, OnViewParts)
    ON_BN_CLICKED(IDC_IMAGES, OnImages)
    ON_BN_CLICKED(IDC_SHOW_STORES, OnShowStores)
    ON_BN_CLICKED(IDC_SET_STORE, OnSetStore)
    ON_CBN_SELCHANGE(IDC_CONFIGURATIONS, OnChooseConfiguration)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

PartServerDialog::PartServerDialog(IiSHOPPartsLaborServer* server, CWnd* parent)
    : NavigationDialog(IDD_PART_SERVER, ExchangeServer(server), parent)
{
}

BOOL PartServerDialog::OnInitDialog()
{
    // The base class goes first so that the dialog is set up before the configurations are filled
    // in.
    NavigationDialog::OnInitDialog();
    act([this] { refreshLineFiltering(); });
    // The button stays off until enableImages finds at least one photo, after a navigation or a
    // parts listing.
    GetDlgItem(IDC_IMAGES)->EnableWindow(FALSE);
    return TRUE;
}

void PartServerDialog::afterNavigating()
{
    bool parts = false;
    try {
        ComPtr<IiSHOPPartsLaborDataItemList> list = partsLaborData(server_.parts());
        LONG count = 0;
        // The count is looked at only when there is a list and get_Count succeeded; a failure here
        // reads as "no parts".
        parts = list && SUCCEEDED(list->get_Count(&count)) && count > 0;
    } catch (const platform::com::ComError&) {
        // A failed call only disables the button, so a navigation that worked does not end the
        // dialog.
        parts = false;
    }
    GetDlgItem(IDC_VIEW_PARTS)->EnableWindow(parts);
    enableImages();
}

void PartServerDialog::enableImages()
{
    bool photos = false;
    try {
        ComPtr<IiSHOPPhotoSet> set = photosOf(server_.parts());
        LONG count = 0;
        photos = set && SUCCEEDED(set->get_Count(&count)) && count > 0;
    } catch (const platform::com::ComError&) {
        // A server that offers no photos keeps the button disabled.
        photos = false;
    }
    GetDlgItem(IDC_IMAGES)->EnableWindow(photos);
}

void PartServerDialog::OnViewParts()
{
    act([this] { listPartsAndLabor(); });
}

// Walks the list by its cursor: MoveFirst, then one MoveNext for each row, with the list's getters
// answering for the current row. A row that passes the filter gives its messages of type 0, its
// own line, then its messages of type 1. Failed calls throw, so it has to run inside act.
void PartServerDialog::listPartsAndLabor()
{
    ComPtr<IiSHOPPartsLaborDataItemList> list = partsLaborData(server_.parts());
    // The old lines go only after the server has answered; when PartsLaborData fails, they stay.
    // Navigation entries among them hold references, which this releases.
    clearEntryLines(m_hWnd, IDC_ENTRIES);
    if (!list)
        check(E_NOINTERFACE);
    check(list->MoveFirst());
    // This is a second interface of the same list object, so its availability belongs to the row
    // the cursor is on. Without it, part lines say "Unknown ".
    ComPtr<IQSiSHOPPartsLaborDataItemList> catalog = answerFor<IQSiSHOPPartsLaborDataItemList>(list.get());
    LONG count = 0;
    check(list->get_Count(&count));
    for (LONG i = 0; i < count; ++i) {
        if (!shown(list.get())) {
            // A filtered row must still advance the cursor, or the next pass would read the same
            // row again.
            check(list->MoveNext());
            continue;
        }
        ComPtr<IiSHOPMessageSet> messages;
        check(list->get_Messages(messages.out()));
        // The messages of a kind, each as its own line.
        auto showMessages = [&](LONG kind) {
            LONG messageCount = 0;
            if (messages)
                check(messages->get_Count(&messageCount));
            // Messages are fetched by position from 1, whereas the row loop's i merely counts
            // passes and is never used as an index.
            for (LONG m = 1; m <= messageCount; ++m) {
                platform::com::Variant entry;
                check(messages->get_Item(m, &entry));
                ComPtr<IiSHOPMessage> message = entryAs<IiSHOPMessage>(entry);
                LONG type = 0;
                check(message->get_Type(&type));
                if (type == kind)
                    addTextLine(m_hWnd, IDC_ENTRIES, textOf(message.get(), &IiSHOPMessage::get_Text));
            }
        };
        showMessages(0);
        // Type 1 is laid out as a part with maker and price, type 2 as labor with skill level and
        // times. Another type leaves the text empty, and an empty line is added.
        LONG kind = 0;
        check(list->get_ItemType(&kind));
        CString line;
        if (kind == 1) {
            ComPtr<IiSHOPManufacturer> maker;
            check(list->get_Manufacturer(maker.out()));
            // A maker named Alpha with code AL gives "Alpha (AL) " in front of the part number; a
            // row without a maker gives " () ".
            const std::string makerText =
                maker ? textOf(maker.get(), &IiSHOPManufacturer::get_Name) + " (" +
                            textOf(maker.get(), &IiSHOPManufacturer::get_Code) + ") "
                      : std::string(" () ");
            ComPtr<IiSHOPPrice> price;
            check(list->get_Price(price.out()));
            std::string priceText;
            if (price) {
                // CY is an integer scaled by 10000, so 12.50 is held as 125000. VarBstrFromCy
                // writes it in the user's locale, and takeText frees the string it allocates.
                CY msrp{};
                check(price->get_MSRP(&msrp));
                BSTR text = nullptr;
                check(VarBstrFromCy(msrp, LOCALE_USER_DEFAULT, 0, &text));
                priceText = takeText(text);
            }
            std::string availability = "Unknown ";
            if (catalog) {
                LONG bits = 0;
                check(catalog->get_Availability(&bits));
                availability = availabilityText(bits);
            }
            // The widths pad but do not cut, so a longer text shifts the columns after it. The
            // temporary strings live until the whole statement ends, which keeps their c_str
            // pointers valid during Format.
            line.Format("%-10s %-40s %-20s %s %s ( %s)",
                        textOf(list.get(), &IiSHOPPartsLaborDataItemList::get_Callout).c_str(),
                        textOf(list.get(), &IiSHOPPartsLaborDataItemList::get_Description).c_str(),
                        (makerText + textOf(list.get(), &IiSHOPPartsLaborDataItemList::get_PartNumber))
                            .c_str(),
                        priceText.c_str(),
                        textOf(list.get(), &IiSHOPPartsLaborDataItemList::get_QuantityUOM).c_str(),
                        availability.c_str());
        } else if (kind == 2) {
            line.Format("%-50s %-5s %5s %5s",
                        textOf(list.get(), &IiSHOPPartsLaborDataItemList::get_Description).c_str(),
                        textOf(list.get(), &IiSHOPPartsLaborDataItemList::get_SkillLevelText).c_str(),
                        textOf(list.get(), &IiSHOPPartsLaborDataItemList::get_WarrantyTime).c_str(),
                        textOf(list.get(), &IiSHOPPartsLaborDataItemList::get_StandardTime).c_str());
        }
        addTextLine(m_hWnd, IDC_ENTRIES, line.GetString());
        showMessages(1);
        check(list->MoveNext());
    }
    // An index of -1 removes the selection.
    SendDlgItemMessageA(m_hWnd, IDC_ENTRIES, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The new lines belong to no navigation collection, so the fields describing one are blanked.
    for (int id : {IDC_COLLECTION_NAME, IDC_COLLECTION_OWNER, IDC_COLLECTION_NUMBER,
                   IDC_COLLECTION_DESCRIPTION})
        SetDlgItemTextA(m_hWnd, id, "");
    enableImages();
}

void PartServerDialog::OnImages()
{
    // Declared outside the action so that positions gathered before a failed call are still
    // reported afterwards.
    std::string unsaved;
    act([&] {
        ComPtr<IiSHOPPhotoSet> photos = photosOf(server_.parts());
        LONG count = 0;
        if (photos)
            check(photos->get_Count(&count));
        PhotoFolder& folder = newPhotoFolder();
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IiSHOPPhoto> photo;
            check(photos->get_Item(i, photo.out()));
            SAFEARRAY* image = nullptr;
            // A missing photo leaves image null; imageBytes then gives an empty string, which is
            // passed to save like any other.
            if (photo)
                check(photo->get_Image(&image));
            const std::string bytes = imageBytes(image);
            // get_Image hands the array over, so it is destroyed here once its bytes are copied.
            if (image)
                SafeArrayDestroy(image);
            const std::string file = folder.save(static_cast<int>(i), bytes);
            // An empty path means the file was not saved. The position is noted and the other
            // photos still open; failures at 2 and 5 read "2, 5".
            if (file.empty()) {
                unsaved += (unsaved.empty() ? "" : ", ") + std::to_string(i);
                continue;
            }
            ShellExecuteA(m_hWnd, "open", file.c_str(), nullptr, folder.path().c_str(),
                          SW_SHOWNORMAL);
        }
    });
    if (!unsaved.empty())
        MessageBoxA(m_hWnd, ("The photo could not be saved: " + unsaved).c_str(), kCaption,
                    MB_OK);
}

void PartServerDialog::clearStores()
{
    clearEntryLines(m_hWnd, IDC_STORES);
}

void PartServerDialog::OnShowStores()
{
    ComPtr<IQSiSHOPCatalogConfig> config = answerFor<IQSiSHOPCatalogConfig>(server_.parts());
    if (!config)
        return;
    act([&] {
        ComPtr<IiSHOPNavSet> stores;
        check(config->get_Stores(stores.out()));
        const std::string current = textOf(config.get(), &IQSiSHOPCatalogConfig::get_CurrentStore);
        // Cleared only after both server calls succeeded, so a failure leaves the earlier stores
        // listed.
        clearStores();
        forEachEntry(stores.get(), [&](LONG i, IiSHOPNavItem* item, const std::string& text) {
            addEntryLine(m_hWnd, IDC_STORES, text, item);
            if (text == current)
                SendDlgItemMessageA(m_hWnd, IDC_STORES, LB_SETCURSEL, static_cast<WPARAM>(i - 1), 0);
        });
    });
}

void PartServerDialog::OnSetStore()
{
    // Without a selection this is LB_ERR, which is negative and makes the click do nothing.
    const int line = static_cast<int>(SendDlgItemMessageA(m_hWnd, IDC_STORES, LB_GETCURSEL, 0, 0));
    ComPtr<IQSiSHOPCatalogConfig> config = answerFor<IQSiSHOPCatalogConfig>(server_.parts());
    IiSHOPNavItem* store = line < 0 ? nullptr : entryOfLine(m_hWnd, IDC_STORES, line);
    if (!store || !config)
        return;
    // act returns nothing and handles the failure itself, so this flag tells whether the store was
    // really changed. Only then is the navigation repeated for the new store.
    bool set = false;
    act([&] {
        check(config->put_Store(store));
        set = true;
    });
    if (set)
        navigateForward();
}

// Without an active configuration every row passes. Otherwise get_ShowPart is given the list
// itself rather than a row, so the cursor must already stand on the row in question.
bool PartServerDialog::shown(IiSHOPPartsLaborDataItemList* list)
{
    if (!activeConfiguration_)
        return true;
    VARIANT_BOOL show = VARIANT_FALSE;
    check(activeConfiguration_->get_ShowPart(list, &show));
    return show == VARIANT_TRUE;
}

// Reads the active configuration and the list of configurations from the server and rebuilds the
// combo box and check box from them. A server without line filtering leaves the members and
// controls as they were.
void PartServerDialog::refreshLineFiltering()
{
    ComPtr<IQSiSHOPPartsLaborServer> extension = answerFor<IQSiSHOPPartsLaborServer>(server_.parts());
    if (!extension)
        return;
    ComPtr<IDispatch> store;
    check(extension->get_LineFilteringStore(store.out()));
    ComPtr<IQSiSHOPLineFilteringStore> filtering = answerFor<IQSiSHOPLineFilteringStore>(store.get());
    if (!filtering)
        return;
    lineFiltering_ = filtering;
    // The server may answer with no configuration; the member then stays null and filtering is
    // off.
    activeConfiguration_.reset();
    check(filtering->get_ActiveConfiguration(activeConfiguration_.out()));
    const std::string activeName =
        activeConfiguration_ ? textOf(activeConfiguration_.get(), &IQSiSHOPLineFiltering::get_Name)
                             : std::string();

    SendDlgItemMessageA(m_hWnd, IDC_CONFIGURATIONS, CB_RESETCONTENT, 0, 0);
    ComPtr<IiSHOPNavSet> configurations;
    check(filtering->get_Configurations(configurations.out()));
    LONG active = 0;
    forEachEntry(configurations.get(), [&](LONG e, IiSHOPNavItem*, const std::string& name) {
        const LRESULT line = SendDlgItemMessageA(m_hWnd, IDC_CONFIGURATIONS, CB_ADDSTRING, 0,
                                                 reinterpret_cast<LPARAM>(name.c_str()));
        SendDlgItemMessageA(m_hWnd, IDC_CONFIGURATIONS, CB_SETITEMDATA, static_cast<WPARAM>(line),
                            static_cast<LPARAM>(e));
        // Configurations are matched by name, and the first of equal names wins.
        if (!active && name == activeName && activeConfiguration_)
            active = e;
    });
    CheckDlgButton(IDC_CONFIGURATION_ACTIVE, BST_UNCHECKED);
    if (!active)
        return;
    // The combo box sorts its lines: the remembered one is found again by its data.
    const LRESULT lines = SendDlgItemMessageA(m_hWnd, IDC_CONFIGURATIONS, CB_GETCOUNT, 0, 0);
    for (LRESULT line = 0; line < lines; ++line) {
        if (SendDlgItemMessageA(m_hWnd, IDC_CONFIGURATIONS, CB_GETITEMDATA,
                                static_cast<WPARAM>(line), 0) == active) {
            // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not call OnChooseConfiguration
            // again.
            SendDlgItemMessageA(m_hWnd, IDC_CONFIGURATIONS, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
            CheckDlgButton(IDC_CONFIGURATION_ACTIVE, BST_CHECKED);
            break;
        }
    }
}

void PartServerDialog::OnChooseConfiguration()
{
    act([this] {
        const LRESULT line = SendDlgItemMessageA(m_hWnd, IDC_CONFIGURATIONS, CB_GETCURSEL, 0, 0);
        if (line < 0 || !lineFiltering_) {
            // With nothing chosen the local filter is dropped, but the refresh then takes over
            // whatever configuration the server still has active.
            activeConfiguration_.reset();
            CheckDlgButton(IDC_CONFIGURATION_ACTIVE, BST_UNCHECKED);
            refreshLineFiltering();
            return;
        }
        // The collection is asked by the position stored with the line, not by the line number,
        // which sorting may have changed.
        const auto position = static_cast<LONG>(SendDlgItemMessageA(
            m_hWnd, IDC_CONFIGURATIONS, CB_GETITEMDATA, static_cast<WPARAM>(line), 0));
        ComPtr<IiSHOPNavSet> configurations;
        check(lineFiltering_->get_Configurations(configurations.out()));
        if (!configurations)
            check(E_POINTER);
        platform::com::Variant entry;
        check(configurations->get_Item(position, &entry));
        ComPtr<IQSiSHOPLineFiltering> chosen;
        check(lineFiltering_->get_Configuration(entryAs<IiSHOPNavItem>(entry).get(), chosen.out()));
        activeConfiguration_ = chosen;
        check(lineFiltering_->put_ActiveConfiguration(chosen.get()));
        // Reading back from the server makes shown use the configuration the server really holds.
        // Rows already listed stay as they are; the new filter applies at the next parts listing.
        refreshLineFiltering();
    });
}

void PartServerDialog::OnDestroy()
{
    // The store list still exists while WM_DESTROY is handled, so this is the last chance to read
    // its item data and release the references.
    clearStores();
    NavigationDialog::OnDestroy();
}

PartsHTMLDialog::PartsHTMLDialog(IiSHOPPartsLaborServer* server, CWnd* parent)
    : HtmlExchangeDialog(IDD_PARTS_HTML, ExchangeServer(server), parent)
{
}

}  // namespace kez::client
