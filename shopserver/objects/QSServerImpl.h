#pragma once
// The parent firm's flavour of the server implementation: BRiShop's catalog server (parts from
// the parts catalog, "QSCatalogLibrary.QSCatalog") and its repair server (specification data
// only).
//
// iSHOPQSVehicleImpl turns the client's vehicle into a supplier vehicle id of the catalog: an id
// already recorded ("VehicleID"/"QSVehicle"), a car id recorded by the maker's servers or an AAIA
// code mapped through the catalog, or year, make and model asked from the catalog's own lists.
// The answers live in the vehicle as qualifiers; the catalog's elements are rebuilt from them at
// every step, so a selection goes on after a new Open.
//
// iSHOPQSServerImpl keeps a stack of catalog elements that follows the navigation states: entry
// 0 is the root (part groups, a search, a buyers-guide list or the specifications), entry k the
// element reached through the k-th state. Every collection it answers lists the entries of the
// top element; an item's parent node is the stack position, its value the entry's position.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/ComPtr.h"
#include "shopserver/objects/QSMarkupPage.h"
#include "shopserver/objects/ServerImpl.h"

namespace kez::shop {

class iSHOPQSServerImpl;
class rUVIRBuyersGuideData;
class rUVIRPartsLaborDataItemList;

class iSHOPQSVehicleImpl : public rUVIRVehicleImpl {
public:
    iSHOPQSVehicleImpl(rUVIRServerImpl& server, ICatalog* catalog);
    ~iSHOPQSVehicleImpl() override;

    LONG resolve(platform::com::ComPtr<IiSHOPNavSet>& question) override;
    // The catalog's current vehicle: its text, with its id kept in vehicleId().
    std::string describe(LONG carId) override;
    // Records the supplier vehicle id on the client's vehicle; ComError E_POINTER without one.
    void addVehicleQualifier(LONG vehicleId) override;

    // The supplier vehicle of a car id (or of an AAIA code): its id when the catalog maps it to
    // exactly one, else 0 with the question over the several or over the catalog's years; 0
    // and no question when the catalog fails.
    LONG matchCarId(LONG carId, platform::com::ComPtr<IiSHOPNavSet>& question);
    LONG matchAAIAVehicle(LONG code, platform::com::ComPtr<IiSHOPNavSet>& question);
    // A question over the element's entries (ids value × 100 + extra value when the extra value
    // is positive); null without entries.
    platform::com::ComPtr<IiSHOPNavSet> choicesFromElement(ICatalogElement* element,
                                                           const std::string& questionName,
                                                           const std::string& prompt);
    // The first entry of the element whose value is the value; null for none.
    platform::com::ComPtr<IQSQuery> findChoice(ICatalogElement* element, LONG value);

    LONG vehicleId() const { return vehicleId_; }

private:
    enum class Source { CarId, AaiaCode };
    LONG matchVehicle(Source source, LONG key, platform::com::ComPtr<IiSHOPNavSet>& question);
    // Year, make and model from a list of years: the next question, or the vehicle chosen.
    LONG walkYears(ICatalogElement* years, const char* yearPrompt,
                   platform::com::ComPtr<IiSHOPNavSet>& question);
    // The last answer of this flavour's question, as a number.
    std::optional<LONG> answerOf(const std::string& type);
    void recordAndReport(LONG vehicleId);
    ICatalog& catalog();

    platform::com::ComPtr<ICatalog> catalog_;
    LONG vehicleId_ = 0;
    std::string description_;
};

class iSHOPQSServerImpl : public rUVIRServerImpl {
public:
    // Makes the catalog object; the default makes "QSCatalogLibrary.QSCatalog".
    using CatalogFactory = std::function<HRESULT(platform::com::ComPtr<ICatalog>&)>;

    iSHOPQSServerImpl(const CLSID& clsid, bool isRepair, CatalogFactory factory = {});
    ~iSHOPQSServerImpl() override;

    HRESULT get_DocumentType(LONG* type) override;
    HRESULT put_DocumentType(LONG type) override;
    HRESULT put_Store(IiSHOPNavItem* store) override;
    HRESULT get_PartsDocumentType(LONG* type);
    HRESULT put_PartsDocumentType(LONG type);

    // The part lines of the top element as a parts-and-labor list ("##" part numbers are
    // photos, kept for get_Photos); the specification rows of a specification element; the
    // buyers-guide rows of a buyers-guide list; the photos of the last parts request. Catalog
    // failures answer their HRESULT with error information.
    HRESULT PartsLaborData(IDispatch** list) override;
    HRESULT GetSpecificationData(IDispatch** data) override;
    HRESULT GetBuyersGuideData(IDispatch** data) override;
    HRESULT get_Photos(IDispatch** photos) override;
    // A new store over the catalog's configurations (none without a catalog that keeps them).
    HRESULT get_LineFilteringStore(IDispatch** store) override;
    // The catalog's part types, through a configuration made for the purpose and deleted again.
    HRESULT get_ComponentNames(IiSHOPNavSet** names) override;
    // One part line into the list, or into the photos; S_OK for none.
    HRESULT addPartLine(rUVIRPartsLaborDataItemList& list, IQSPartLine* line);
    HRESULT addBuyersGuideRow(rUVIRBuyersGuideData& data, IQSPBGData* entry);

    // A photo a part line marked: the part number (with its "##") and the line's catalog name.
    struct PhotoEntry {
        std::string path;
        std::string caption;
    };
    const std::vector<PhotoEntry>& photoList() const { return photoList_; }
    // A photo file's bytes: a relative path inside the working folder, a JPEG, GIF or PNG by
    // its first bytes, not empty and at most kMaxPhotoSize; nullopt otherwise.
    static std::optional<std::string> readPhoto(const std::string& path);
    static constexpr long long kMaxPhotoSize = 16LL * 1024 * 1024;

    // Makes and initialises the catalog from the machine's catalog settings.
    HRESULT openCatalog();
    // The element to list next (see the stack's rules in the .cpp); null when states were
    // added without a navigation in between. Raises the catalog's failures as ComErrors and
    // E_INVALIDARG for a state that names no entry of the stack.
    platform::com::ComPtr<ICatalogElement> currentElement();
    // Selects the current car id in the catalog again when the catalog's vehicle differs.
    void syncCatalogVehicle();

    ICatalog* catalog() const { return catalog_.get(); }
    std::size_t stackSize() const { return elementStack_.size(); }
    iSHOPQSVehicleImpl& qsVehicle() { return *vehicle_; }

protected:
    HRESULT navigateCheck(IiSHOPNavSet** collection) override;
    // The page of the collection a request names (navigating to its item) or of the current
    // one: 404 before any collection, the error page with 500 when the navigation or the
    // catalog fails.
    HTTPPage serveCommand(const std::string& path) override;
    bool usesDefaultDocumentType() override { return partsDocumentType_ == 0; }
    void popNavState(bool all) override;
    void resetQuestions() override;

private:
    platform::com::ComPtr<ICatalogElement> rootElement();
    platform::com::ComPtr<ICatalogElement> chosenElement(IiSHOPNavItem* state);

    CatalogFactory factory_;
    platform::com::ComPtr<ICatalog> catalog_;
    std::vector<platform::com::ComPtr<ICatalogElement>> elementStack_;
    std::vector<PhotoEntry> photoList_;
    LONG partsDocumentType_ = 0;
    LONG repairDocumentType_ = 0;
    bool isRepair_ = false;
    std::unique_ptr<iSHOPQSVehicleImpl> vehicle_;
    iSHOPQSMarkupPageInterface markupPage_{this};
};

}  // namespace kez::shop
