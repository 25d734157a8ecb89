/*
 * Holds one vehicle as a chain of four levels in which a change at one level resets those below.
 * The setters do this by calling the next setter with id 0 and an empty text, so setYear runs
 * through setMake and setModel to setEngine. vehicleId packs the four ids into one number.
 */
#include "catalog/pennicor/VehicleInfo.h"

#include <utility>

std::u16string trimmedVehicleText(const std::u16string& text)
{
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}


void CVehicleInfo::setYear(std::int32_t id, const std::u16string& text)
{
    year_ = id;
    yearText_ = trimmedVehicleText(text);
    setMake(0, {});
}

void CVehicleInfo::setMake(std::int32_t id, const std::u16string& text)
{
    make_ = id;
    makeText_ = trimmedVehicleText(text);
    setModel(0, {});
}

void CVehicleInfo::setModel(std::int32_t id, const std::u16string& text)
{
    model_ = id;
    modelText_ = trimmedVehicleText(text);
    setEngine(0, {});
}

void CVehicleInfo::setEngine(std::int32_t id, const std::u16string& text)
{
    engine_ = id;
    engineText_ = trimmedVehicleText(text);
}

std::u16string CVehicleInfo::text() const
{
    return yearText_ + u' ' + makeText_ + u' ' + modelText_ + u' ' + engineText_;
}

std::int32_t CVehicleInfo::vehicleId() const
{
    // The engine is not tested: a vehicle without one still gets an id, with 0 as the engine's
    // term.
    if (year_ == 0 || make_ == 0 || model_ == 0)
        return 0;
    // The remainders are small; only the year's product and the sums can leave 32 bits, and
    // they wrap in unsigned arithmetic.
    auto wrap = [](std::int64_t v) { return static_cast<std::uint32_t>(v); };
    // For year 1998, make 45, model 123 and engine 7 this is 1998000 + 4500 + 30 + 7 - 1930000 =
    // 72537. Make 145 gives the same id, since only the remainder by 100 counts.
    std::uint32_t sum = wrap(year_) * 1000u + wrap(100 * (make_ % 100)) +
                        wrap(10 * (model_ % 10)) + wrap(engine_ % 10) - 1930000u;
    return static_cast<std::int32_t>(sum);
}

void CVehicleInfo::swap(CVehicleInfo& other) noexcept
{
    std::swap(year_, other.year_);
    std::swap(make_, other.make_);
    std::swap(model_, other.model_);
    std::swap(engine_, other.engine_);
    std::swap(aaiaCode_, other.aaiaCode_);
    std::swap(carId_, other.carId_);
    yearText_.swap(other.yearText_);
    makeText_.swap(other.makeText_);
    modelText_.swap(other.modelText_);
    engineText_.swap(other.engineText_);
}
