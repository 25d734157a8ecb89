#pragma once
// The catalog's navigation engine behind the root object and every navigation element. They
// hold it by its intrusive count (BRReusable::counted_base): the root object takes one count
// when it is made and each element it hands out takes its own, so elements outlive the root.
//
// Every operation with an element out-argument answers E_POINTER for a null one before it
// changes anything, and hands out an element only when it succeeds. State a step changed stays
// changed when a later step of the same operation fails.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/pennicor/PennicorDataSource.h"
#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "catalog/pennicor/VehicleCandidates.h"
#include "catalog/pennicor/VehicleInfo.h"
#include "reusable/CountedBase.h"

class IPennicorBridge : public BRReusable::counted_base {
public:
    ~IPennicorBridge() override = default;

    virtual HRESULT initialize() = 0;
    virtual HRESULT AAIAVehicle(std::int32_t id, ICatalogElement** element) = 0;
    virtual HRESULT vehicleForCarIds(std::vector<std::int32_t> carIds,
                                     ICatalogElement** element) = 0;
    virtual HRESULT Vehicle(std::int32_t carId, ICatalogElement** element) = 0;
    virtual HRESULT getBRIMOLTId(ICatalogElement** element) = 0;
    virtual HRESULT selectYear(std::int32_t id, const std::u16string& text,
                               ICatalogElement** element) = 0;
    virtual HRESULT selectMake(std::int32_t id, const std::u16string& text,
                               ICatalogElement** element) = 0;
    virtual HRESULT selectModel(std::int32_t id, const std::u16string& text,
                                ICatalogElement** element) = 0;
    virtual HRESULT selectEngine(std::int32_t id, const std::u16string& text,
                                 ICatalogElement** element) = 0;
    virtual HRESULT selectCandidate(std::int32_t indexOrSequence, ICatalogElement** element) = 0;
    virtual HRESULT selectCategory(std::int32_t id, ICatalogElement** element) = 0;
    virtual HRESULT selectPartGroup(std::int32_t id, ICatalogElement** element) = 0;
    virtual HRESULT selectComponent(const std::u16string& partType,
                                    ICatalogElement** element) = 0;
    virtual HRESULT answerQuestion(std::int32_t answer, ICatalogElement** element) = 0;
    virtual HRESULT hasEngine(bool* result) = 0;
    virtual HRESULT getEngines(ICatalogElement** element) = 0;
    virtual HRESULT getPartGroups(ICatalogElement** element) = 0;
    virtual HRESULT getPartsOrConditions(ICatalogElement** element, bool freshAnswers) = 0;
    virtual HRESULT getPartTypes(const std::u16string& search, ICatalogElement** element) = 0;
    virtual HRESULT getGroupPartTypes(ICatalogElement** element) = 0;
    virtual HRESULT configurations(ICatalogElement** element) = 0;
    virtual HRESULT getVehicleId(std::int32_t* id) = 0;
    virtual HRESULT notImplemented(void* argument) = 0;
    virtual HRESULT ReleaseDate(std::u16string& text) = 0;
    virtual HRESULT getVehicleText(std::u16string& text) = 0;
    virtual HRESULT getSuppliers(std::vector<std::u16string>& names) = 0;
    virtual HRESULT getSupplier(std::u16string& name) = 0;
    virtual HRESULT setSupplier(const std::u16string& name) = 0;
    // A new bridge like this one, its count at 1.
    virtual IPennicorBridge* clone() = 0;

    // A counted reference for a new holder: this bridge while anybody holds it, else a clone.
    IPennicorBridge* share();
};

class CPennicorBridge : public IPennicorBridge {
public:
    CPennicorBridge() = default;

    HRESULT initialize() override;
    HRESULT AAIAVehicle(std::int32_t id, ICatalogElement** element) override;
    HRESULT vehicleForCarIds(std::vector<std::int32_t> carIds, ICatalogElement** element) override;
    HRESULT Vehicle(std::int32_t carId, ICatalogElement** element) override;
    HRESULT getBRIMOLTId(ICatalogElement** element) override;
    HRESULT selectYear(std::int32_t id, const std::u16string& text,
                       ICatalogElement** element) override;
    HRESULT selectMake(std::int32_t id, const std::u16string& text,
                       ICatalogElement** element) override;
    HRESULT selectModel(std::int32_t id, const std::u16string& text,
                        ICatalogElement** element) override;
    HRESULT selectEngine(std::int32_t id, const std::u16string& text,
                         ICatalogElement** element) override;
    HRESULT selectCandidate(std::int32_t indexOrSequence, ICatalogElement** element) override;
    HRESULT selectCategory(std::int32_t id, ICatalogElement** element) override;
    HRESULT selectPartGroup(std::int32_t id, ICatalogElement** element) override;
    HRESULT selectComponent(const std::u16string& partType, ICatalogElement** element) override;
    HRESULT answerQuestion(std::int32_t answer, ICatalogElement** element) override;
    HRESULT hasEngine(bool* result) override;
    HRESULT getEngines(ICatalogElement** element) override;
    HRESULT getPartGroups(ICatalogElement** element) override;
    HRESULT getPartsOrConditions(ICatalogElement** element, bool freshAnswers) override;
    HRESULT getPartTypes(const std::u16string& search, ICatalogElement** element) override;
    HRESULT getGroupPartTypes(ICatalogElement** element) override;
    HRESULT configurations(ICatalogElement** element) override;
    HRESULT getVehicleId(std::int32_t* id) override;
    HRESULT notImplemented(void* argument) override;
    HRESULT ReleaseDate(std::u16string& text) override;
    HRESULT getVehicleText(std::u16string& text) override;
    HRESULT getSuppliers(std::vector<std::u16string>& names) override;
    HRESULT getSupplier(std::u16string& name) override;
    HRESULT setSupplier(const std::u16string& name) override;
    IPennicorBridge* clone() override;

    // The current supplier vehicle (for the vehicle steps, and for tests).
    CVehicleInfo& vehicle() { return vehicle_; }
    const VehicleCandidates& candidates() const { return candidates_; }
    const CPennicorDataSource::Answers& answers() const { return answers_; }

    // Whether a name of the car file fits a supplier's make or model text (the target, trimmed
    // and in lower case).
    static bool matchSupplierModelName(std::string name, const std::string& target);
    // The main program's installation folder: the registry's "Path", else "c:\brimoltw".
    static std::string getInstallFolder();

private:
    // The data source of a clone is a fresh, unopened copy; everything else but the vehicle is
    // copied.
    CPennicorBridge(const CPennicorBridge& other);

    HRESULT makeBrimoltMapping(std::vector<CVehicleInfo> vehicles, ICatalogElement** element);
    // The supplier's question: a yes-or-no list ("BO") or a choice list, from the tokens after
    // "SR".
    HRESULT makeQuestions(std::vector<std::u16string> tokens, ICatalogElement** element);
    // The supplier's message of a failed request as a one-entry list; S_OK.
    HRESULT makeMessage(HRESULT failure, const std::u16string* text, ICatalogElement** element);

    VehicleCandidates candidates_;
    CPennicorDataSource dataSource_;
    CVehicleInfo vehicle_;
    std::int32_t category_ = 0;
    std::int32_t partGroup_ = 0;
    std::u16string partType_;
    std::u16string pendingSearch_;
    CPennicorDataSource::Answers answers_;
};
