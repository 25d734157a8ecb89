/*
 * Creates the catalog COM object on demand and wraps the calls made on it. create() has to succeed
 * before the other queries are used, since they work through the pointer it stores. Supplier
 * choice goes through a second interface, ILineFilterConfigList, asked of the same object on each
 * call. Failures there become fallback results, while the stock flag query lets the COM error
 * through.
 */
#include "estimates/aftermarket/AftermarketCatalog.h"

#include "estimates/aftermarket/CollIterator.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "resources/kez/AftermarketResources.h"

namespace kez {

using platform::com::Bstr;
using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::checkResult;

// An object may fail without describing why; the general message for the error code then stands
// in, so the report has some text.
std::string comFailureText(const ComError& error)
{
    std::string text = error.description();
    return text.empty() ? error.errorMessage() : text;
}

bool AftermarketCatalog::create(CatalogFailure& failure)
{
    if (catalog_)
        return true;
    // The new object stays in a local until initialisation succeeds. Any earlier failure releases
    // it and leaves catalog_ null, so the next call starts afresh.
    ComPtr<ICatalog> catalog;
    try {
        CLSID clsid{};
        checkResult(CLSIDFromString(Bstr::fromAnsi(kProgId).get(), &clsid));
        ComPtr<IUnknown> unknown;
        checkResult(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.outVoid()));
        // OleRun puts the object into the running state before its catalog interface is requested.
        checkResult(OleRun(unknown.get()));
        checkResult(unknown->QueryInterface(ICatalog::iid, catalog.outVoid()));
    } catch (const ComError& error) {
        failure = {IDS_AFT_CANNOT_CREATE, comFailureText(error)};
        return false;
    }
    // Kept apart from creation so that the user is told which of the two stages failed.
    try {
        checkResult(catalog->initialize(Bstr::fromAnsi(" ").get(), 0, 0), catalog.get(),
                    ICatalog::iid);
        Bstr date;
        checkResult(catalog->get_ReleaseDate(date.out()), catalog.get(), ICatalog::iid);
        releaseDate_ = date.ansi();
    } catch (const ComError& error) {
        failure = {IDS_AFT_CANNOT_INITIALIZE, comFailureText(error)};
        return false;
    }
    catalog_ = std::move(catalog);
    return true;
}

bool AftermarketCatalog::showsStockIndicator() const
{
    LONG flag = 0;
    // Needs a catalog from create(), because catalog_ is used without a null check.
    checkResult(catalog_->get_stockIndicatorFlag(&flag), catalog_.get(), ICatalog::iid);
    return flag == 1;
}

std::string AftermarketCatalog::activeConfigurationName() const
{
    auto list = catalog_.as<ILineFilterConfigList>();
    Bstr name;
    if (!list || FAILED(list->get_activeConfiguration(name.out())))
        return "<unknown>";
    return name.ansi();
}

std::vector<std::string> AftermarketCatalog::configurationNames() const
{
    std::vector<std::string> names;
    auto list = catalog_.as<ILineFilterConfigList>();
    if (!list)
        return names;
    try {
        ComPtr<ICatalogElement> configurations;
        checkResult(list->get_configurations(configurations.out()));
        ComPtr<IDataCollection> items;
        if (configurations)
            checkResult(configurations->get(items.out()));
        for (const auto& item : listItems(items.get())) {
            // Entries that don't offer IQSQuery have no text to show and are left out.
            if (auto query = item.as<IQSQuery>()) {
                Bstr text;
                checkResult(query->get_text(text.out()));
                names.push_back(text.ansi());
            }
        }
    } catch (const ComError&) {
        // An error midway drops the names gathered so far, so a caller never gets a partial list.
        names.clear();
    }
    return names;
}

void AftermarketCatalog::selectConfiguration(const std::string& name) const
{
    if (auto list = catalog_.as<ILineFilterConfigList>())
        list->put_activeConfiguration(Bstr::fromAnsi(name).get());
}

}  // namespace kez
