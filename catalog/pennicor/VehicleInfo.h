#pragma once
// A vehicle as the catalog supplier knows it: year, make, model and engine, each as the
// supplier's id and name, the AAIA code that filters the supplier's vehicle tree, and the main
// program's car id it was matched to. The data source's exported requests take it by reference,
// so its layout is part of the catalog library's exported interface.

#include <cstdint>
#include <string>

class CVehicleInfo {
public:
    CVehicleInfo() = default;

    // Each setter stores its text without leading and trailing white space and clears the
    // levels below it (a year clears make, model and engine; a make clears model and engine; a
    // model clears the engine). None touches the AAIA code or the car id.
    void setYear(std::int32_t id, const std::u16string& text);
    void setMake(std::int32_t id, const std::u16string& text);
    void setModel(std::int32_t id, const std::u16string& text);
    void setEngine(std::int32_t id, const std::u16string& text);
    void setAaiaCode(std::int32_t code) { aaiaCode_ = code; }
    void setCarId(std::int32_t id) { carId_ = id; }

    std::int32_t yearId() const { return year_; }
    std::int32_t makeId() const { return make_; }
    std::int32_t modelId() const { return model_; }
    std::int32_t engineId() const { return engine_; }
    std::int32_t aaiaCode() const { return aaiaCode_; }
    std::int32_t carId() const { return carId_; }
    std::u16string yearText() const { return yearText_; }
    std::u16string makeText() const { return makeText_; }
    std::u16string modelText() const { return modelText_; }
    std::u16string engineText() const { return engineText_; }

    bool hasEngine() const { return engine_ > 0; }
    // "year make model engine", one blank between each (so a vehicle without engine ends in one).
    std::u16string text() const;
    // The packed supplier vehicle id: 0 unless year, make and model are set; otherwise
    // 1000 year + 100 (make mod 100) + 10 (model mod 10) + (engine mod 10) - 1930000, with
    // remainders truncated toward zero and the sum wrapping as a 32-bit value. Different
    // vehicles may share one id.
    std::int32_t vehicleId() const;

    void swap(CVehicleInfo& other) noexcept;

private:
    std::int32_t year_ = 0;
    std::int32_t make_ = 0;
    std::int32_t model_ = 0;
    std::int32_t engine_ = 0;
    std::int32_t aaiaCode_ = 0;
    std::int32_t carId_ = 0;
    std::u16string yearText_;
    std::u16string makeText_;
    std::u16string modelText_;
    std::u16string engineText_;
};

// A text without leading and trailing white space, as the setters store it.
std::u16string trimmedVehicleText(const std::u16string& text);
