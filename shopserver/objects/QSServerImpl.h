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
// top element; its number names the level by the positions chosen from the root (0 the root, -2
// its second entry, -2001 the first entry below that: below zero, apart from the vehicle
// questions' numbers), an item's parent node is that number and its value the entry's position.
//
// The navigation records the calls that moved its catalog since its root was made: the vehicle
// selected afresh for the root (the client's vehicle as it was found, or a vehicle chosen inside
// the catalog, by the calls that chose it), the root and the entries chosen. The calls up to a
// level are its way: made again from a fresh selection, they bring the catalog to the state the
// level was reached in. Every level reached is kept with its element and its way under a page
// number, given by the navigation alone: the navigation's number for the levels of the first
// root walked straight down, one of the pages' own (from -2000000000 down) for any other way.
// A level's page lists the element kept and names the vehicle of then: it asks the catalog
// nothing, so it changes nothing the navigation answers. An entry followed on a page is a
// navigation step: the navigation is put at the page's level as it was reached (its way made
// again) and chooses the entry; a choice the catalog refuses puts everything back.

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
    // While a level's page is built, the vehicle its level was reached with.
    std::string vehicleDescription() override;

protected:
    HRESULT navigateCheck(IiSHOPNavSet** collection) override;
    // The page of the collection an address names ("NAVCOLLECTION.<level>"), of the one its
    // item leads to with the part lines found there ("NAVCOLLECTION.<level>.<item>"), or of
    // the current one ("NAVCOLLECTION"): 404 for an address naming none (a question's own text
    // names none), the error page with 500 when the navigation or the catalog fails, the
    // navigation then as it was.
    HTTPPage serveCommand(const std::string& path) override;
    bool usesDefaultDocumentType() override { return partsDocumentType_ == 0; }
    void popNavState(bool all) override;
    void resetQuestions() override;

private:
    // What the root lists: the parts document type and the navigation key value.
    struct RootList {
        LONG documentType = 0;
        std::string keyValue;
        bool operator==(const RootList&) const = default;
    };
    struct Way;
    // One call that moved the navigation's catalog.
    struct CatalogCall {
        enum class Kind {
            ClientVehicle,  // the client's vehicle selected as it was found, then `vehicle`
            ChosenVehicle,  // a vehicle chosen inside the catalog: `way`'s calls made again
            Vehicle,        // the session's car id `vehicle` selected again below a root
            Root,           // the root of `list` made
            Choose,         // the entry at `position` of the element call `from` made chosen
        };
        Kind kind = Kind::Root;
        LONG vehicle = 0;
        std::shared_ptr<const Way> way;
        RootList list;
        std::size_t from = 0;
        LONG position = 0;
    };
    // The calls that reach a level from a fresh selection of its vehicle; equal keys, equal
    // calls.
    struct Way {
        std::vector<CatalogCall> calls;
        std::string key;
    };
    // The catalog's vehicle, with the way that chose it inside the catalog (none for the
    // client's vehicle).
    struct VehicleWay {
        LONG id = 0;
        std::shared_ptr<const Way> way;
    };
    // A level the navigation reached: the element it got, the way to it and the catalog's
    // vehicle then (its text is what the level's page names).
    struct Level {
        platform::com::ComPtr<ICatalogElement> element;
        std::shared_ptr<const Way> way;
        VehicleWay vehicle;
        std::string vehicleText;
    };
    // An entry of the stack. An empty one (states added without a navigation in between) has
    // no element and no level.
    struct StackEntry {
        platform::com::ComPtr<ICatalogElement> element;
        std::shared_ptr<const Level> level;
        std::size_t call = 0;         // the call of the navigation's way that made it
        std::vector<LONG> positions;  // chosen from the root down to it
        LONG navigation = -1;         // the number a navigation answers for it
        LONG page = -1;               // its level's page number
    };
    // A collection a page shows: a level's (null for a vehicle question kept).
    struct Shown {
        platform::com::ComPtr<IiSHOPNavSet> collection;
        std::shared_ptr<const Level> level;
    };
    static constexpr LONG kFirstSpareNumber = 1000000000;
    static constexpr LONG kFirstOwnPageNumber = 2000000000;

    RootList rootList();
    platform::com::ComPtr<ICatalogElement> rootElement(const RootList& list);
    // What the entry at the position (from 1) of the element's entries leads to; E_INVALIDARG
    // for a position that names no entry.
    static platform::com::ComPtr<ICatalogElement> choose(ICatalogElement* holder, LONG position);
    // The number a navigation answers for the level the positions reach from the root: three-
    // digit groups, negated, or a number of its own from -kFirstSpareNumber down.
    LONG navigationNumber(const std::vector<LONG>& positions);
    // The stack entry of a navigation's number (the highest that has it), for a choice from the
    // collection of that number; ComError E_INVALIDARG when no entry has it.
    std::size_t stackEntryNumbered(LONG number) const;

    // The call that selects the session's car id afresh for a root.
    CatalogCall vehicleCall() const;
    // Makes the calls again on the catalog; the elements they made, by call.
    std::vector<platform::com::ComPtr<ICatalogElement>> replay(
        const std::vector<CatalogCall>& calls);
    static std::string keyOf(const std::vector<CatalogCall>& calls);
    // The page number of the level the calls reach, the level kept under it when it is new.
    std::pair<LONG, std::shared_ptr<const Level>> keepLevel(
        const std::vector<CatalogCall>& calls, platform::com::ComPtr<ICatalogElement> element);
    // Whether the way goes straight down from a root of the first root's vehicle (the
    // session's vehicle selected again on the way aside).
    bool isFirstRootWay(const std::vector<CatalogCall>& calls);
    // A new level's page number.
    LONG newPageNumber(const std::vector<CatalogCall>& calls);
    // Pushes the element the last of the calls made, its level kept.
    void pushReached(platform::com::ComPtr<ICatalogElement> element, std::vector<LONG> positions,
                     const std::vector<CatalogCall>& calls);
    // Forgets the levels and their page numbers; the stack's levels are kept again.
    void forgetLevels();
    // The catalog's current vehicle (0 without a catalog), with its text; selecting one (0:
    // none) unless the catalog holds it already, and selecting it at once.
    LONG catalogVehicle(std::string* text = nullptr);
    void selectVehicle(LONG id);
    void startVehicle(LONG id);
    // The catalog's vehicle becomes the session's, recorded on the client's vehicle when it is
    // another: `known` tells the way that chose it when it is that vehicle.
    void adoptCatalogVehicle(const VehicleWay& known);

    // The collection of a level's entries, numbered, with the address of the level's page.
    HRESULT levelCollection(ICatalogElement* element, LONG number, LONG page,
                            IiSHOPNavSet** collection);
    // The page's collection of a number: a level reached, or a vehicle question kept.
    std::optional<Shown> pageNamed(LONG number);
    // The page of the current collection: its level's, or the vehicle question as it is.
    std::optional<Shown> currentPage();
    // Follows the entry of the level's page: the navigation put at the level (its way made
    // again) chooses it. A refused choice puts the states, the stack, the way, the vehicle and
    // the catalog back.
    HRESULT followEntry(LONG page, LONG value, platform::com::ComPtr<IiSHOPNavSet>& collection);
    // Puts the navigation at the level: its way made again, the states the entries chosen from
    // its root, the stack that root and the levels below it.
    void standAt(const Level& level);
    // The navigation state that chooses the entry at the position of the stack entry's
    // element, as an item of the collection a navigation answers for it; null for none.
    platform::com::ComPtr<IiSHOPNavItem> stateChoosing(const StackEntry& holder, LONG position);
    // One store slot into the collection.
    void fillInStoreInfo(rUVIRNavSet& collection, const std::string& slot);
    // Records the chosen store's number in the registry.
    HRESULT recordStore(IiSHOPNavItem* store);
    // The item at the index (from 1) that can be chosen; null outside the collection and for a
    // question's own text.
    static platform::com::ComPtr<IiSHOPNavItem> choosableItem(IiSHOPNavSet* collection,
                                                              LONG index);
    // The item of the collection with the value; null for none.
    static platform::com::ComPtr<IiSHOPNavItem> itemValued(IiSHOPNavSet* collection, LONG value);
    static bool isCatalogCollection(IiSHOPNavSet* collection);

    CatalogFactory factory_;
    platform::com::ComPtr<ICatalog> catalog_;
    std::vector<StackEntry> elementStack_;
    std::vector<CatalogCall> way_;  // the navigation's calls since its root's vehicle was selected
    VehicleWay vehicleWay_;         // how the session's car id was chosen inside the catalog
    std::optional<RootList> rootList_;  // the list the levels' roots show
    // The levels reached since the vehicle or the root's list last changed, by page number,
    // and their page numbers by way.
    std::map<LONG, std::shared_ptr<const Level>> levels_;
    std::map<std::string, LONG> pageNumbers_;
    std::map<std::vector<LONG>, LONG> spareNumbers_;  // navigation numbers of their own, kept
    LONG sparesTaken_ = 0;
    LONG ownPagesTaken_ = 0;
    // What selected the vehicle of the first root kept: the levels straight below such roots
    // take the navigation's numbers as page numbers.
    std::optional<std::string> firstRootStart_;
    // The level of the last collection a navigation answered.
    std::shared_ptr<const Level> answeredLevel_;
    // While a level's page is built: the vehicle it names.
    const std::string* pageVehicleText_ = nullptr;
    std::vector<PhotoEntry> photoList_;
    LONG partsDocumentType_ = 0;
    LONG repairDocumentType_ = 0;
    bool isRepair_ = false;
    std::unique_ptr<iSHOPQSVehicleImpl> vehicle_;
    iSHOPQSMarkupPageInterface markupPage_{this};
};

}  // namespace kez::shop
