#pragma once
// Everything of an estimate that is not a line: the customer and shop texts printed at its head,
// its vehicle, its labor-rate and tax choices, its identity, file names and save times. Stored as
// value record 32006.

#include <cstdint>
#include <ctime>
#include <istream>
#include <ostream>
#include <string>

#include "estimates/CarRecord.h"
#include "platform/os/Guid.h"

namespace kez {

class EstimateInfo {
public:
    static constexpr std::int16_t kRecordId = 32006;

    // A new information: city, state, zip, the two people and the labor rate from the
    // "Estimate Setup" defaults, taxable, no vehicle, an all-zero GUID.
    EstimateInfo();

    std::string customerName() const { return customerName_; }
    std::string address() const { return address_; }
    std::string city() const { return city_; }
    std::string state() const { return state_; }
    std::string zip() const { return zip_; }
    std::string dayPhone() const { return dayPhone_; }
    std::string nightPhone() const { return nightPhone_; }
    std::string fax() const { return fax_; }
    std::string mileage() const { return mileage_; }
    std::string vid() const { return vid_; }
    std::string serviceWriter() const { return serviceWriter_; }
    std::string serviceTech() const { return serviceTech_; }
    std::string fileName() const { return fileName_; }
    std::string olderFileName() const { return olderFileName_; }
    std::string estimateName() const { return estimateName_; }
    std::string firstSaved() const { return firstSaved_; }
    std::string lastSaved() const { return lastSaved_; }
    // The first save as "Mar. 14, 9:05AM"; empty when not saved or not a time.
    std::string firstSavedDisplay() const { return formatTimeText(firstSaved_); }
    // A 14-digit time text ("%Y%m%d%H%M%S") in that display form; empty when not a time.
    static std::string formatTimeText(const std::string& text);

    std::string vehicleText() const;
    std::string yearText() const;
    std::string makeText() const;
    std::string modelText() const;
    std::string engineText() const;
    std::int32_t carId() const;

    // Text setters mark the information modified when the text changes.
    void setCustomerName(const std::string& text);  // the estimate name follows until set apart
    void setAddress(const std::string& text) { change(address_, text); }
    void setCity(const std::string& text) { change(city_, text); }
    void setState(const std::string& text) { change(state_, text); }
    void setZip(const std::string& text) { change(zip_, text); }
    void setDayPhone(const std::string& text) { change(dayPhone_, text); }
    void setNightPhone(const std::string& text) { change(nightPhone_, text); }
    void setFax(const std::string& text) { change(fax_, text); }
    void setMileage(const std::string& text) { change(mileage_, text); }
    void setVid(const std::string& text) { change(vid_, text); }
    void setServiceWriter(const std::string& text) { change(serviceWriter_, text); }
    void setServiceTech(const std::string& text) { change(serviceTech_, text); }
    void setEstimateName(const std::string& text) { change(estimateName_, text); }
    bool setFileName(const std::string& text) { return change(fileName_, text); }
    bool setOlderFileName(const std::string& text) { return change(olderFileName_, text); }
    bool setLastSaved(const std::string& text) { return change(lastSaved_, text); }
    // Only while the estimate was never saved.
    void setFirstSaved(const std::string& text);
    void clearSaveTimes();

    // Takes the record unless it names the same car; binding a first vehicle does not count as
    // a change, replacing one does.
    void setCar(const CarRecord& car);
    CarRecord car() const { return car_; }
    void setVehicleText(const std::string& text);

    void setTaxable(bool taxable);
    bool isTaxable() const { return taxable_ != 0; }

    void setRateLetter(int letter) { rateLetter_ = letter; }
    int rateLetter() const { return rateLetter_; }
    void setGuid(const GUID& guid) { guid_ = guid; }
    const GUID& guid() const { return guid_; }
    void setCreated(std::time_t time) { created_ = time; }
    std::time_t created() const { return created_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly ? 1 : 0; }
    bool isReadOnly() const { return readOnly_ != 0; }
    void setCatalogVehicleId(std::int32_t id) { catalogVehicleId_ = id; }
    std::int32_t catalogVehicleId() const { return catalogVehicleId_; }
    void setOnlineVehicleId(std::int32_t id) { onlineVehicleId_ = id; }
    std::int32_t onlineVehicleId() const { return onlineVehicleId_; }

    bool isModified() const { return modified_; }
    void clearModified() { modified_ = false; }

    // Reads the record after its begin marker; a record that is not well formed raises
    // DataStreamException.
    void read(std::istream& in);
    void write(std::ostream& out) const;

private:
    bool change(std::string& field, const std::string& text);

    bool modified_ = false;
    std::string customerName_;
    std::string address_;
    std::string city_;
    std::string state_;
    std::string zip_;
    std::string dayPhone_;
    std::string nightPhone_;
    std::string fax_;
    std::string mileage_;
    std::string vid_;
    std::string serviceWriter_;
    std::string serviceTech_;
    std::string fileName_;
    std::string olderFileName_;
    std::string estimateName_;
    std::string firstSaved_;
    std::string lastSaved_;
    CarRecord car_{};
    std::int32_t taxable_ = 1;
    int rateLetter_ = 'A';
    GUID guid_;
    std::time_t created_ = 0;
    std::int32_t readOnly_ = 0;
    std::int32_t catalogVehicleId_ = 0;
    std::int32_t onlineVehicleId_ = 0;
};

}  // namespace kez
