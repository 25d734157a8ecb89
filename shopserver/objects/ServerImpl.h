#pragma once
// The implementation object behind every BRiShop server coclass (rUVIRServerImpl) and the shared
// base of its vehicle selection (rUVIRVehicleImpl). A coclass owns one implementation, makes a
// new one at every Open and deletes it at Close; each member of its interfaces calls one virtual
// operation here. The flavours (the maker's and the parent firm's) derive from both classes and
// override the operations said below; without them the base answers navigateCheck with E_FAIL
// and its vehicle selection can ask nothing.
//
// Every operation traces its entry, most their exit, at level 3072 (TraceLog.h). COM errors
// raised by the vehicle step or a flavour during Navigate become error information whose
// source is the class identifier given at construction; the coclasses turn every other
// exception into an HRESULT.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "shopserver/http/iSHOPHTTPServerInterface.h"
#include "shopserver/objects/NavigationState.h"
#include "shopserver/objects/ShopObjects.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"

namespace kez {
class HTTPServerRegistry;
}

namespace kez::shop {

class rUVIRServerImpl;

// The address of a page under a server object: a word and up to two numbers, each after a ".":
// "NAVCOLLECTION" (the current collection), "NAVCOLLECTION.12" (collection 12; "-12" for a
// number below zero),
// "NAVCOLLECTION.12.3" (its third item), "PLDATA..." the same for parts and labor,
// "DBNODE.1234" (a node by its offset).
struct PageAddress {
    std::string word;
    std::optional<LONG> collection;
    std::optional<LONG> item;

    // The address of a request path ("/" or "/." and the word, in any case; the numbers of
    // decimal digits only, the collection's with a "-" before them when it is below zero, each
    // fitting a LONG); nothing for any other path.
    static std::optional<PageAddress> parse(const std::string& path);
};

// One answer of a vehicle question: the id a chosen item carries and its text.
struct ChoiceAnswer {
    LONG id = 0;
    std::string text;
};

class rUVIRVehicleImpl {
public:
    rUVIRVehicleImpl(rUVIRServerImpl& server, std::string owner);
    virtual ~rUVIRVehicleImpl();
    rUVIRVehicleImpl(const rUVIRVehicleImpl&) = delete;
    rUVIRVehicleImpl& operator=(const rUVIRVehicleImpl&) = delete;

    // The car id when the vehicle is identified; else 0, with a question collection for the
    // client or none when nothing can be asked. The base asks nothing.
    virtual LONG resolve(platform::com::ComPtr<IiSHOPNavSet>& question);
    // Adds a qualifier (reserved long 1) to the held vehicle; ComError E_POINTER without one.
    virtual bool addQualifier(const std::string& type, const std::string& value,
                              const std::string& name, const std::string& description);
    // An answer to one of this owner's questions becomes a qualifier of the vehicle: the item
    // is released, the pointer nulled and the answer true. Other items: false, untouched.
    virtual bool takeChoice(platform::com::ComPtr<IiSHOPNavItem>& item);
    virtual void releaseVehicle();
    virtual std::string describe(LONG carId);
    virtual void addVehicleQualifier(LONG vehicleId);

    // Releases the previous vehicle, then holds this one (null holds none).
    void setVehicle(vehicleserver::IiSHOPVehicle* vehicle);
    bool hasVehicle() const { return static_cast<bool>(vehicle_); }
    vehicleserver::IiSHOPVehicle* vehicle() const { return vehicle_.get(); }
    // The first (or the last) qualifier with this name and type, both compared without case;
    // null for none.
    platform::com::ComPtr<vehicleserver::IiSHOPVehicleQualifier> findQualifier(
        const std::string& name, const std::string& type, bool last = false);
    // The value of that qualifier (findQualifier) as get_Value reads its text; nothing without
    // the qualifier.
    std::optional<LONG> qualifierValue(const std::string& name, const std::string& type,
                                       bool last = false);
    // A question collection numbered from the process's counter (30000 first), one item per
    // answer; null without answers.
    platform::com::ComPtr<IiSHOPNavSet> makeChoiceNavSet(const std::vector<ChoiceAnswer>& answers,
                                                         const std::string& questionName,
                                                         const std::string& prompt);
    // Whether an owner text is not this implementation's (byte for byte).
    bool isOtherOwner(const std::string& owner) const { return owner != owner_; }
    const std::string& owner() const { return owner_; }

private:
    std::string owner_;
    platform::com::ComPtr<vehicleserver::IiSHOPVehicle> vehicle_;
    rUVIRServerImpl& server_;
};

// Made shared by its server class, so that a request or call that waits on another process (the
// client's vehicle) keeps it alive when the client closes the server meanwhile.
class rUVIRServerImpl : public iSHOPHTTPServerInterface,
                        public std::enable_shared_from_this<rUVIRServerImpl> {
public:
    using StoredCollection = NavigationState::StoredCollection;

    // Registers with the process's HTTP server and reads the installation folder.
    explicit rUVIRServerImpl(const CLSID& clsid);
    ~rUVIRServerImpl() override;
    rUVIRServerImpl(const rUVIRServerImpl&) = delete;
    rUVIRServerImpl& operator=(const rUVIRServerImpl&) = delete;

    // The registry's call: the page of a command, served only after an accepted Open (an
    // empty page, a 404, otherwise).
    std::string HTTPCommand(const std::string& command) final;
    HTTPPage HTTPAnswer(const std::string& command) final;

    virtual HRESULT get_NavigationKey(LONG* key);
    virtual HRESULT put_NavigationKey(LONG key);
    virtual HRESULT get_NavigationKeyValue(BSTR* value);
    virtual HRESULT put_NavigationKeyValue(BSTR value);
    virtual HRESULT get_DocumentType(LONG* type);
    virtual HRESULT put_DocumentType(LONG type);
    // The document type of the parts servers; the base offers none (E_NOTIMPL).
    virtual HRESULT get_PartsDocumentType(LONG* type);
    virtual HRESULT put_PartsDocumentType(LONG type);
    virtual HRESULT getAdmin(IrOVEZIerverAdmin** admin);
    virtual HRESULT Open(LONG serverType, BSTR clientName);
    virtual HRESULT Close();
    virtual HRESULT GetNavState(IiSHOPNavStateSet** states);
    virtual HRESULT Navigate(IiSHOPNavSet** collection, bool* questionsStored);
    virtual HRESULT Navigate(IiSHOPNavSet** collection);
    virtual HRESULT GetURL(BSTR* url);
    virtual HRESULT SetVehicle(vehicleserver::IiSHOPVehicle* vehicle);
    virtual HRESULT GetVehicle(vehicleserver::IiSHOPVehicle** vehicle);
    virtual HRESULT AddNavState(IiSHOPNavItem* item);
    virtual HRESULT ClearNavState();
    virtual HRESULT RemoveNavState(LONG position);
    virtual HRESULT get_NavType(LONG* type);
    virtual HRESULT put_NavType(LONG type);
    virtual HRESULT get_VehicleDescription(BSTR* text);
    virtual HRESULT PartsLaborData(IDispatch** list);
    virtual HRESULT GetSpecificationData(IDispatch** data);
    // Buyers-guide rows and the photos of the last parts request; the base offers neither
    // (E_NOTIMPL).
    virtual HRESULT GetBuyersGuideData(IDispatch** data);
    virtual HRESULT get_Photos(IDispatch** photos);
    // The catalog's line-filter configurations; the base offers none (E_NOTIMPL).
    virtual HRESULT get_LineFilteringStore(IDispatch** store);
    virtual std::string vehicleDescription();
    // The parent firm's stores (IQSiSHOPCatalogConfig); the base offers none (E_NOTIMPL).
    virtual HRESULT get_Stores(IiSHOPNavSet** stores);
    // The component names of the car's index; the base offers none (E_NOTIMPL).
    virtual HRESULT get_ComponentNames(IiSHOPNavSet** names);
    virtual HRESULT put_Store(IiSHOPNavItem* store);
    virtual HRESULT get_CurrentStore(BSTR* text);

    // Whether the last Open accepted its client.
    bool accepted() const { return accepted_; }
    // The HTTP server this object registered with; its URL names this object only when the
    // registration worked.
    HTTPServerRegistry& getHTTPServer();
    bool registeredWithHTTPServer() const { return registered_; }
    // The client check of Open: S_OK or E_ACCESSDENIED.
    HRESULT checkClientName();
    // The maintenance data made by Open (null before), with a reference for the caller.
    platform::com::ComPtr<IiSHOPMaintenanceData> getMaintenanceData();
    // The error page of a failed request.
    std::string HTTPError(const std::string& where, HRESULT code);
    // The address of a collection's page: this object's URL, "NavCollection." and the number.
    std::string collectionURL(LONG number);
    // The answer to an address that names no page of this object: 404 with the error page.
    HTTPPage notFoundPage();
    // Makes the collection current and keeps it under its number for the pages and later
    // choices that name it.
    void storeNavCollection(IiSHOPNavSet* collection) { navigation_.store(collection); }
    // The collection last answered or shown (null before), with a reference for the caller.
    platform::com::ComPtr<IiSHOPNavSet> currentNavCollection() const
    {
        return navigation_.current();
    }

    const CLSID& clsid() const { return clsid_; }
    const std::string& clientName() const { return clientName_; }
    LONG serverType() const { return serverType_; }
    const std::map<LONG, StoredCollection>& storedCollections() const
    {
        return navigation_.storedCollections();
    }
    rUVIRVehicleImpl* vehicleImpl() const { return vehicleImpl_; }
    LONG currentCarId() const { return currentCarId_; }
    const std::string& navigationKeyValue() const { return navigationKeyValue_; }

protected:
    // The page of a command for an accepted client; the base serves none.
    virtual HTTPPage serveCommand(const std::string& command);
    virtual HRESULT navigateCheck(IiSHOPNavSet** collection);
    virtual bool usesDefaultDocumentType() { return true; }
    virtual void popNavState(bool all);
    virtual void resetQuestions() {}

    // The item a page address names, with the lookup's traces ("findNavItem (<path>)", then
    // "found" or "not found"): what `lookup` answers, null for none.
    platform::com::ComPtr<IiSHOPNavItem> findNavItem(
        const std::string& path, const std::function<platform::com::ComPtr<IiSHOPNavItem>()>& lookup);
    // Sets the thread's error information with this object's class as source.
    HRESULT reportError(HRESULT hr, const std::string& text) const;
    // What a flavour reads and changes of the shared state.
    LONG openCarId() const { return openCarId_; }
    void setOpenCarId(LONG carId) { openCarId_ = carId; }
    rUVIRNavStateSet* navStates() const { return navigation_.states(); }
    // Replaces the navigation states by a new empty set: E_OUTOFMEMORY when none can be made.
    HRESULT renewNavStates();
    void setNavigationKeyValue(std::string value) { navigationKeyValue_ = std::move(value); }
    void setCurrentCarId(LONG carId) { currentCarId_ = carId; }
    LONG navType() const { return navType_; }
    IiSHOPManufacturer* manufacturer() const { return manufacturer_.get(); }
    rUVIRMaintenanceData* maintenanceData() const { return maintenanceData_; }
    // The flavours make their vehicle selection and hand it here (not owned).
    void setVehicleImpl(rUVIRVehicleImpl* impl) { vehicleImpl_ = impl; }

private:
    LONG navigationKey_ = 0;
    LONG navType_ = 2;
    rUVIRVehicleImpl* vehicleImpl_ = nullptr;
    HTTPServerRegistry* http_ = nullptr;
    bool registered_ = false;
    NavigationState navigation_;
    platform::com::ComPtr<IiSHOPManufacturer> manufacturer_;
    platform::com::ComPtr<IiSHOPMaintenanceData> maintenance_;
    rUVIRMaintenanceData* maintenanceData_ = nullptr;  // the class of maintenance_
    std::string clientName_;
    std::string installationFolder_;
    std::string navigationKeyValue_;
    LONG serverType_ = 0;
    CLSID clsid_{};
    LONG openCarId_ = 0;
    LONG currentCarId_ = 0;
    LONG documentType_ = 0;
    platform::com::ComPtr<IiSHOPMessageSet> messages_;
    bool accepted_ = false;
    // The base's own vehicle selection, used until a flavour sets its own.
    std::unique_ptr<rUVIRVehicleImpl> ownVehicleImpl_;
};

}  // namespace kez::shop
