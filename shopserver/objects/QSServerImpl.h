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
// 0 is the root (part groups, a search, a buyers-guide list or the specifications), made for the
// vehicle the navigation selected, entry k the element reached through the k-th state. Every
// collection it answers lists the entries of the top element; its number names the level by the
// positions chosen from the root (0 the root, -2 its second entry, -2001 the first entry below
// that: below zero, apart from the vehicle questions' numbers), an item's parent node is that
// number and its value the entry's position. Pages name levels by numbers of their own, which
// keep their list whatever is visited after: the same as a navigation's for the levels of the
// first root, numbers from -1000000000 down for a root made for another vehicle (one chosen
// inside the catalog) and for the levels reached after a vehicle changed above them. A level's
// page leaves the navigation where it stands (the catalog it moved is asked the way to the level
// the navigation next chooses from again, for the session's vehicle); an entry followed on a page
// moves the navigation to that entry's level, as a navigation's choice would.

#include <functional>
#include <map>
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
    // Selects the client's vehicle in the catalog again as it was found (by its car id, its
    // AAIA code, or the years; then the recorded year, make and model, or the vehicle picked of
    // several), which leaves its engine unchosen; false when a list no longer holds a recorded
    // answer.
    bool selectRecordedVehicle();

    LONG vehicleId() const { return vehicleId_; }

private:
    enum class Source { CarId, AaiaCode };
    LONG matchVehicle(Source source, LONG key, platform::com::ComPtr<IiSHOPNavSet>& question);
    // Year, make and model from a list of years: the next question, or the vehicle chosen.
    LONG walkYears(ICatalogElement* years, const char* yearPrompt,
                   platform::com::ComPtr<IiSHOPNavSet>& question);
    // The last answer of this flavour's question, as a number.
    std::optional<LONG> answerOf(const std::string& type);
    // The element the recorded answer of the question leads to from the list; null when there
    // is no answer or the list does not hold it.
    platform::com::ComPtr<ICatalogElement> chooseRecorded(ICatalogElement* list,
                                                          const char* type);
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
    // The stores of the catalog's registry key ("HomeStore", "HubStore", "Sec1" to "Sec4"; a
    // slot without a number is none) as a new collection, none without the key; the chosen
    // store recorded as "CurrentStoreNumber", then handed to the catalog (a store the catalog
    // refuses, also with E_NOTIMPL, stays recorded and current: its error is answered after
    // the recording); the text of the current store (the home store's without a current one).
    HRESULT get_Stores(IiSHOPNavSet** stores) override;
    HRESULT put_Store(IiSHOPNavItem* store) override;
    HRESULT get_CurrentStore(BSTR* text) override;
    HRESULT get_PartsDocumentType(LONG* type) override;
    HRESULT put_PartsDocumentType(LONG type) override;

    // The part lines of the top element as a parts-and-labor list ("##" part numbers are
    // photos, kept for get_Photos); the specification rows of a specification element; the
    // buyers-guide rows of a buyers-guide list; the photos of the last parts request. Catalog
    // failures answer their HRESULT with error information; an empty entry on top of the
    // stack (after a navigation that failed with E_POINTER) answers E_POINTER.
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
    // The element on top of a stack that is not empty; ComError E_POINTER when that entry is
    // empty (states added without a navigation in between).
    ICatalogElement& topElement() const;

    ICatalog* catalog() const { return catalog_.get(); }
    std::size_t stackSize() const { return elementStack_.size(); }
    iSHOPQSVehicleImpl& qsVehicle() { return *vehicle_; }
    // Another vehicle than the one held forgets the levels reached for that one.
    HRESULT SetVehicle(vehicleserver::IiSHOPVehicle* vehicle) override;

protected:
    HRESULT navigateCheck(IiSHOPNavSet** collection) override;
    // The page of the collection an address names ("NAVCOLLECTION.<level>"), of the one its
    // item leads to with the part lines found there ("NAVCOLLECTION.<level>.<item>"), or of
    // the current one ("NAVCOLLECTION"): 404 for an address naming none (a question's own text
    // names none), the error page with 500 when the navigation or the catalog fails, the
    // states then as they were.
    HTTPPage serveCommand(const std::string& path) override;
    bool usesDefaultDocumentType() override { return partsDocumentType_ == 0; }
    void popNavState(bool all) override;
    void resetQuestions() override;

private:
    // A level of the catalog reached: its element, its root's page number and the way from
    // that root to it: the positions of the entries chosen, each after the id of the vehicle
    // the catalog had been given since the level above was reached, negated (a step back to a
    // level above an engine chosen inside the catalog goes on with that engine). The page
    // number of a level of the first root that no vehicle changed on the way is made of the
    // positions, so that an address names the same level in every session.
    struct Level {
        platform::com::ComPtr<ICatalogElement> element;
        std::vector<LONG> path;
        LONG vehicle = 0;  // the catalog's vehicle when it was reached
        LONG carId = 0;    // a root's: the car id it was first made for
        LONG root = 0;     // the number of its root
    };
    // An entry of the stack: the page number of its level and the number a navigation answers
    // for it (made of the positions chosen from the root); -1 both for an empty entry.
    struct StackNumbers {
        LONG page = -1;
        LONG navigation = -1;
    };
    static constexpr LONG kFirstSpareNumber = 1000000000;
    // The number of the level the path reaches from the root numbered `root`: 0 for the first
    // root, below zero for the others.
    LONG levelNumber(LONG root, const std::vector<LONG>& path);
    // The number a navigation answers for the level: its positions from the root, whatever
    // root it is of.
    LONG navigationNumber(const Level& level);
    // The positions chosen on a way, without its vehicle steps.
    static std::vector<LONG> positionsOf(const std::vector<LONG>& path);
    // The stack entry of a navigation's number (the highest that has it), for a choice from the
    // collection of that number; ComError E_INVALIDARG when no entry has it.
    std::size_t stackEntryNumbered(LONG number) const;
    // The number of the root of the catalog's vehicle: 0 for the first, a number of its own
    // for a root of another vehicle (one chosen inside the catalog).
    LONG rootNumber(LONG vehicle);
    LONG takeSpareNumber();
    // What the root lists: the parts document type and the navigation key value.
    struct RootList {
        LONG documentType = 0;
        std::string keyValue;
        bool operator==(const RootList&) const = default;
    };
    RootList rootList();
    // How a vehicle chosen inside the catalog (an engine) was reached: the list of the root it
    // was chosen below, the car id that root was made for and the positions chosen from it.
    // `order` keeps the ways apart in the order they were found, so that each leads only
    // through ways found before it.
    struct VehicleWay {
        RootList list;
        LONG rootCarId = 0;
        std::vector<LONG> path;
        std::size_t order = 0;
    };
    // Records the way to the catalog's vehicle when a choice from the level of the root
    // numbered `root` changed it (the first way found to a vehicle is kept).
    void rememberWay(LONG vehicle, LONG root, const std::vector<LONG>& path);
    // Chooses the way's vehicle again: its root made again, then its choices.
    void followWay(const VehicleWay& way);
    // Selects the vehicle again the way it was chosen inside the catalog, by a way found before
    // the `before`-th; any other: the client's vehicle as it was found, then the id selected.
    void selectChosenVehicle(LONG id, std::size_t before);
    // Follows a way down from the element (positions chosen, vehicles selected again, ways
    // found before the `before`-th leading to them); `passed` sees each level reached.
    platform::com::ComPtr<ICatalogElement> followPath(
        platform::com::ComPtr<ICatalogElement> element, const std::vector<LONG>& path,
        std::size_t before,
        const std::function<void(const std::vector<LONG>&, ICatalogElement*)>& passed = {});
    void pushLevel(platform::com::ComPtr<ICatalogElement> element, LONG number);
    // The catalog's current vehicle (0 without a catalog), and selecting one (0: none).
    LONG catalogVehicle();
    void selectVehicle(LONG id);
    // Before a root is made, or made again: the parts catalog set to the car id, by the way it
    // was chosen inside the catalog or else by the client's vehicle as it was found, then the
    // car id selected.
    void selectRootVehicle(LONG carId);
    // The collection of a level's entries, numbered, with the address of the level's page.
    HRESULT levelCollection(ICatalogElement* element, LONG number, LONG page,
                            IiSHOPNavSet** collection);
    // The collection an address's number names: a level reached, or a vehicle question kept.
    platform::com::ComPtr<IiSHOPNavSet> collectionNamed(LONG number);
    // One store slot into the collection.
    void fillInStoreInfo(rUVIRNavSet& collection, const std::string& slot);
    // Records the chosen store's number in the registry.
    HRESULT recordStore(IiSHOPNavItem* store);
    platform::com::ComPtr<ICatalogElement> rootElement(const RootList& list);
    // The item at the index (from 1) that can be chosen; null outside the collection and for a
    // question's own text.
    static platform::com::ComPtr<IiSHOPNavItem> choosableItem(IiSHOPNavSet* collection,
                                                              LONG index);
    // Navigates to an item of the collection `level`; an item of a catalog level moves the
    // navigation to that level first (standAt), whatever it did before.
    HRESULT navigateTo(IiSHOPNavItem* item, IiSHOPNavSet* level,
                       platform::com::ComPtr<IiSHOPNavSet>& collection);
    // Puts the navigation at the level of the page number: the states become the entries
    // chosen on its way from its root, the stack that root and the levels below it.
    void standAt(LONG number);
    // The item of the collection with the value; null for none.
    static platform::com::ComPtr<IiSHOPNavItem> itemValued(IiSHOPNavSet* collection, LONG value);
    // Puts the navigation states and the element stack back as they were before a choice.
    void restoreNavigation(const std::vector<platform::com::ComPtr<IiSHOPNavItem>>& states,
                           const std::vector<platform::com::ComPtr<ICatalogElement>>& stack,
                           const std::vector<StackNumbers>& numbers);
    static bool isCatalogLevel(IiSHOPNavItem* item);
    static bool isCatalogCollection(IiSHOPNavSet* collection);
    // What the entry at the position (from 1) of the element's entries leads to; E_INVALIDARG
    // for a position that names no entry.
    static platform::com::ComPtr<ICatalogElement> choose(ICatalogElement* holder, LONG position);
    // The element a state chose, with the page number of its level. A page's item names the
    // level of its page, to which the catalog is brought first; a navigation's item names an
    // entry of the stack, whose element chooses, with the catalog as the navigation left it
    // (a page that moved it since: the level's way walked again, walkAgainForSession).
    platform::com::ComPtr<ICatalogElement> chosenElement(IiSHOPNavItem* state, LONG& number);
    // Brings the catalog back to the state a navigation left it in at the level of the page
    // number: its way from the root list asked again (the part group, the part type and the
    // answers chosen on it) for the vehicle the session holds now.
    void walkAgainForSession(LONG number);
    // Brings the catalog to the state the level of the page number was reached in: its root
    // and the way down to the level made again, unless the catalog was last asked for that
    // level (with the vehicle it had then).
    void bringCatalogTo(LONG number);

    CatalogFactory factory_;
    platform::com::ComPtr<ICatalog> catalog_;
    std::vector<platform::com::ComPtr<ICatalogElement>> elementStack_;
    std::vector<StackNumbers> stackNumbers_;  // the numbers of each entry's level
    std::map<LONG, Level> levels_;  // by page number, every level reached since the list was
                                    // the root's
    std::map<std::pair<LONG, std::vector<LONG>>, LONG> spareNumbers_;  // by root and path
    std::map<LONG, LONG> rootNumbers_;  // by the catalog's vehicle the root was made with
    LONG sparesTaken_ = 0;
    std::optional<RootList> rootList_;  // the list the levels' roots show
    std::map<LONG, VehicleWay> vehicleWays_;  // by the vehicle chosen
    // The level the catalog was last asked for, and the catalog's vehicle then; the catalog is
    // still there while its vehicle is that one.
    std::optional<LONG> catalogAt_;
    LONG catalogVehicleAt_ = 0;
    // The vehicle of the level a page's navigation starts from, while it runs.
    std::optional<LONG> pageVehicle_;
    // While a page is served: its levels and collections go by page numbers.
    bool servingPage_ = false;
    // A page request left the catalog elsewhere than the navigation left it (a level brought
    // back, an entry chosen, a vehicle selected).
    bool pageMovedCatalog_ = false;
    // The page number of the level of the last collection a navigation answered.
    std::optional<LONG> answeredPage_;
    std::vector<PhotoEntry> photoList_;
    LONG partsDocumentType_ = 0;
    LONG repairDocumentType_ = 0;
    bool isRepair_ = false;
    std::unique_ptr<iSHOPQSVehicleImpl> vehicle_;
    iSHOPQSMarkupPageInterface markupPage_{this};
};

}  // namespace kez::shop
