#pragma once
// The maker's flavour of the server implementation: BRiShop's repair server (type 1) and
// parts-and-labor server (type 0) over the maker's own data base of the car.
//
// rUVIRBrimoltVehicleImpl turns the client's vehicle into a car id of the vehicle file
// ("brimolt.car" in the working folder): a car id already recorded on the vehicle, an AAIA code
// through "apaacar.map", or the year, make, model and engine asked one after another. Every
// answer and the resolved car id are recorded as qualifiers named "BRIMOLTVehicle".
//
// rUVIRBrimoltServerImpl opens the car's main data base (without any dialog: the data layer
// runs in server mode) and turns its nodes into navigation collections: root 0 for the repair
// server, root 1 for the parts server. Service intervals go into the maintenance data, parts and
// labor groups are answered by PartsLaborData, never as items. Errors of the data base and of
// the vehicle file become HRESULTs with error information; nothing escapes to end the server.

#include <memory>
#include <string>
#include <vector>

#include "data/ApaaMap.h"
#include "data/Car.h"
#include "data/CarDb.h"
#include "data/DbNode.h"
#include "platform/com/ComError.h"
#include "shopserver/objects/BrimoltMarkupPage.h"
#include "shopserver/objects/ServerImpl.h"

namespace kez {
class KezDbConnection;
class NodePlaces;
}

namespace kez::shop {

class rUVIRPartsLaborDataItemList;

// The HRESULT of a car whose data cannot be opened or read.
inline constexpr HRESULT kCarDataError = static_cast<HRESULT>(0x80018002L);

class rUVIRBrimoltVehicleImpl : public rUVIRVehicleImpl {
public:
    explicit rUVIRBrimoltVehicleImpl(rUVIRServerImpl& server);
    ~rUVIRBrimoltVehicleImpl() override;

    LONG resolve(platform::com::ComPtr<IiSHOPNavSet>& question) override;
    // The description text of the car's record; empty without a vehicle file.
    std::string describe(LONG carId) override;
    // The car's record with its names; all zero without a vehicle file.
    Car carRecord(LONG carId);

    // The car of an AAIA code: its id when the map holds exactly one, else 0 with the question
    // "MultipleMatches" over the several (none when there is none).
    LONG matchAAIAVehicle(LONG code, platform::com::ComPtr<IiSHOPNavSet>& question);
    // The car of a vehicle of the parent firm's catalog: its id when the catalog maps it to
    // exactly one, else 0 with the question "MultipleMatches" over the several; 0 and no
    // question when the catalog cannot be made, does not know the vehicle or fails.
    LONG matchCatalogVehicle(LONG catalogId, platform::com::ComPtr<IiSHOPNavSet>& question);
    // A question over rows of the vehicle file; sorted by the texts' bytes, equal texts in row
    // order.
    platform::com::ComPtr<IiSHOPNavSet> choicesFromRows(const std::vector<CarRow>& rows,
                                                        const std::string& questionName,
                                                        const std::string& prompt, bool sorted);

private:
    // The steps of resolve, which may raise the vehicle file's and the data layer's errors.
    LONG resolveCar(platform::com::ComPtr<IiSHOPNavSet>& question);
    // The COM error 0x80018002 with the text.
    static platform::com::ComError dataError(const std::string& text);
    // Records the resolved car and reports it to the outside log.
    void recordCar(LONG carId, const std::string& description);

    ApaaMap map_;
    std::unique_ptr<CarDb> carDb_;
};

class rUVIRBrimoltServerImpl : public rUVIRServerImpl {
public:
    explicit rUVIRBrimoltServerImpl(const CLSID& clsid);
    ~rUVIRBrimoltServerImpl() override;

    HRESULT PartsLaborData(IDispatch** list) override;
    HRESULT GetSpecificationData(IDispatch** data) override;
    // Every distinct name of the car's index, under "Search results for "; the navigation key
    // value is empty afterwards.
    HRESULT get_ComponentNames(IiSHOPNavSet** names) override;

    // Opens the car's data base unless it is open already; a change of car drops the
    // connection and the navigation states. 0x80018002 with error information when the car's
    // data cannot be opened.
    HRESULT checkDatabase(LONG carId);
    // The collection of the start node's children (the last navigation state's node, the
    // search results of the navigation key value, or the server's root when empty); null for
    // a parts or labor group and when the data base has no root for this server.
    HRESULT generateNavigationCollection(IiSHOPNavSet** collection, DbNodePtr start);
    // The nodes of the A-to-Z index whose names hold the navigation key value, one per name.
    HRESULT searchComponents(IiSHOPNavSet** collection);
    HRESULT gatherPartsOrLaborNodes(rUVIRPartsLaborDataItemList& list, const DbNode& group,
                                    int depth);
    HRESULT createPartsAndLaborDataRecords(rUVIRPartsLaborDataItemList& list, const DbNode& node,
                                           int depth);

    // The page of the node at the offset of the open data base (404 for anything else there):
    // an image node answers its GIF, any other node its collection, or itself when nothing is
    // below it.
    void HTTPCommandNodeData(HTTPPage& page, LONG offset);
    // The parts and labor of the node (an empty list for none).
    HRESULT partsAndLaborOf(const DbNodePtr& subject,
                            platform::com::ComPtr<IiSHOPPartsLaborDataItemList>& list);

    rUVIRBrimoltVehicleImpl& brimoltVehicle() { return *vehicle_; }
    KezDbConnection* connection() const { return connection_.get(); }

protected:
    HRESULT navigateCheck(IiSHOPNavSet** collection) override;
    // The pages of a request (PageAddress): a node ("DBNODE.<offset>"), the current, a named
    // or a chosen navigation collection ("NAVCOLLECTION"; with parts and labor, or the service
    // intervals when it is empty, or the node itself when nothing is below it), the parts and
    // labor ("PLDATA"). Collections are numbered by their node's offset, so an address names
    // the same page whatever was visited before; one naming nothing answers 404. Failures
    // answer the error page with 500 (503 for a car without data); the server goes on.
    HTTPPage serveCommand(const std::string& path) override;

private:
    // The node of the last navigation state, null without states; E_INVALIDARG when that
    // state is not an item of one of this process's data-base collections.
    HRESULT lastStateNode(DbNodePtr& node);
    // Runs a step that reads the data base or the vehicle file: their exceptions become
    // 0x80018002 with error information, COM errors their HRESULT.
    template <class Step>
    HRESULT guardedDataStep(const char* where, Step&& step);

    // The error page of a failed request with its status.
    HTTPPage errorAnswer(const std::string& where, HRESULT code);
    HTTPPage answerPage(const PageAddress& address, const std::string& path);
    // The node at a data-base offset of the open data base, on the path of its first place
    // below this server's root (alone when it stands elsewhere); null when none is there.
    DbNodePtr nodeAtOffset(LONG offset);
    // The collection an address's number names: a stored vehicle question or search, or the
    // collection of the node it numbers (the node itself when nothing is below it); null for
    // none.
    platform::com::ComPtr<IiSHOPNavSet> collectionNamed(LONG number);
    // A collection of the node alone, numbered as its own.
    platform::com::ComPtr<IiSHOPNavSet> nodeItself(const DbNode& node);
    // A node's collection is numbered by the node's offset below zero, apart from the vehicle
    // questions' numbers (30000 on) and the search results' 0.
    static LONG collectionNumberOf(std::int32_t offset) { return -offset; }
    // The node a collection's number names; null for a number that names none.
    DbNodePtr nodeOfCollection(LONG number);

    // Fills the page from the builder for this object and its data base.
    HTTPPage generatePageHtml(PageBuilder& builder);

    std::unique_ptr<rUVIRBrimoltVehicleImpl> vehicle_;
    std::unique_ptr<KezDbConnection> connection_;
    // Where the nodes named by page addresses stand below this server's root; made at first
    // need for the connection open.
    std::unique_ptr<NodePlaces> places_;
    rUVIRBrimoltMarkupPageInterface markup_;
};

// The text without the article markup's control sequences (0x9B, a number, a final letter);
// a sequence cut short by the end of the text is dropped to the end.
std::string stripMarkup(const std::string& text);
// The text after `count` tabs.
std::string indentText(int count, const std::string& text);

}  // namespace kez::shop
