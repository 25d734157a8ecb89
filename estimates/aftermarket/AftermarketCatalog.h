#pragma once
// Kez's one reference to the aftermarket parts catalog: made by its ProgID at the first use
// (again after a failed attempt), initialised and asked for its release date; and the
// catalog's supplier choice (its line-filter configurations).

#include <string>
#include <vector>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/ComPtr.h"

namespace platform::com {
class ComError;
}

namespace kez {

// A failure to report: the message id and the text its "%s" takes.
struct CatalogFailure {
    UINT messageId = 0;
    std::string text;
};

// The text of a COM failure as the catalog's messages show it.
std::string comFailureText(const platform::com::ComError& error);

class AftermarketCatalog {
public:
    static constexpr const char* kProgId = "QSCatalogLibrary.QSCatalog";

    // Makes, runs and initialises the catalog unless it exists; false with the failure to
    // report otherwise (nothing is kept then).
    bool create(CatalogFailure& failure);
    ICatalog* get() const { return catalog_.get(); }
    const std::string& releaseDate() const { return releaseDate_; }
    void release() { catalog_.reset(); }

    // The catalog's stock flag is exactly 1 (raises the COM error).
    bool showsStockIndicator() const;
    // The current supplier; "<unknown>" when the catalog cannot say.
    std::string activeConfigurationName() const;
    // The suppliers in the catalog's order; none when the catalog cannot say.
    std::vector<std::string> configurationNames() const;
    // Makes a supplier current; failures are ignored.
    void selectConfiguration(const std::string& name) const;

private:
    platform::com::ComPtr<ICatalog> catalog_;
    std::string releaseDate_;
};

}  // namespace kez
