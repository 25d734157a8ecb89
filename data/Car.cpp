#include "data/Car.h"

#include <cstring>
#include <mutex>

#include "data/KezException.h"
#include "data/MessageTable.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"
#include "resources/data/DataResources.h"

namespace kez {

namespace {

// Field offsets of the record.
constexpr size_t kDescription = 4;
constexpr size_t kYearId = 168;
constexpr size_t kYearText = 172;
constexpr size_t kMakeId = 256;
constexpr size_t kMake = 260;
constexpr size_t kModelId = 344;
constexpr size_t kModel = 348;
constexpr size_t kEngineId = 432;
constexpr size_t kEngine = 436;
constexpr size_t kMarker = 520;
constexpr size_t kDataFile = 521;

// The field holds `length` characters and a terminator.
void putText(std::uint8_t* out, const std::string& text, size_t length)
{
    std::memcpy(out, text.data(), std::min(text.size(), length));
}

std::string getText(const std::uint8_t* in, size_t length)
{
    const auto* begin = reinterpret_cast<const char*>(in);
    return std::string(begin, strnlen(begin, length));
}

struct CodeStyle {
    std::int32_t code;
    UINT icon;
    DWORD helpId;
};

constexpr CodeStyle kStyles[] = {
    {CarDbErr::HistoryWriteFailed, MB_ICONERROR, 3101},
    {CarDbErr::HistoryReadFailed, MB_ICONERROR, 3106},
    {CarDbErr::VehicleFileReadFailed, MB_ICONERROR, 3102},
    {CarDbErr::OutOfRange, MB_ICONERROR, 3103},
    {CarDbErr::WrongVersion, MB_ICONERROR, 3104},
    {CarDbErr::VehicleFileOpenFailed, MB_ICONERROR, 3105},
    {CarDbErr::ConfirmClearHistory, MB_ICONWARNING, 3030},
    {CarDbErr::ConfirmClearVehicle, MB_ICONINFORMATION, 3031},
    {CarDbErr::ConfirmClearVehicleAndPage, MB_ICONINFORMATION, 3032},
};

}  // namespace

void Car::encodeTo(std::uint8_t* out) const
{
    std::memset(out, 0, kSize);
    platform::putLE32(out, static_cast<std::uint32_t>(carId));
    putText(out + kDescription, description, kDescriptionLength);
    platform::putLE32(out + kYearId, static_cast<std::uint32_t>(yearId));
    putText(out + kYearText, yearText, kNameLength);
    platform::putLE32(out + kMakeId, static_cast<std::uint32_t>(makeId));
    putText(out + kMake, make, kNameLength);
    platform::putLE32(out + kModelId, static_cast<std::uint32_t>(modelId));
    putText(out + kModel, model, kNameLength);
    platform::putLE32(out + kEngineId, static_cast<std::uint32_t>(engineId));
    putText(out + kEngine, engine, kNameLength);
    out[kMarker] = static_cast<std::uint8_t>(marker);
    putText(out + kDataFile, dataFile, kDataFileLength);
}

Car Car::decodeFrom(const std::uint8_t* in)
{
    Car car;
    car.carId = platform::getLEInt32(in);
    car.description = getText(in + kDescription, kDescriptionLength);
    car.yearId = platform::getLEInt32(in + kYearId);
    car.yearText = getText(in + kYearText, kNameLength);
    car.makeId = platform::getLEInt32(in + kMakeId);
    car.make = getText(in + kMake, kNameLength);
    car.modelId = platform::getLEInt32(in + kModelId);
    car.model = getText(in + kModel, kNameLength);
    car.engineId = platform::getLEInt32(in + kEngineId);
    car.engine = getText(in + kEngine, kNameLength);
    car.marker = static_cast<char>(in[kMarker]);
    car.dataFile = getText(in + kDataFile, kDataFileLength);
    return car;
}

void registerVehicleTexts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string phone = kCustomerServicePhone;
        const std::pair<UINT, std::string> texts[] = {
            {CarDbErr::HistoryWriteFailed, "Unable to save the list of previous vehicles.  Please check that there is "
                   "enough space on your hard drive and that the file is NOT Read Only."},
            {CarDbErr::HistoryReadFailed, "Unable to read the list of previous vehicles from %s."},
            {CarDbErr::VehicleFileReadFailed, "Unable to read the vehicle file.  Please call customer service at " + phone +
                       ".  %s"},
            {CarDbErr::OutOfRange, "The vehicle file was asked for a vehicle it does not list."},
            {CarDbErr::WrongVersion, "The vehicle file is not of a version this program can read.  Please call "
                   "customer service at " + phone + "."},
            {CarDbErr::VehicleFileOpenFailed, "Unable to open the vehicle file %s."},
            {CarDbErr::kTitle, "Vehicle selection"},
            {CarDbErr::ConfirmClearHistory, "This clears the list of previous vehicles.  Do you want to continue?"},
            {CarDbErr::ConfirmClearVehicle, "This clears the current vehicle.  Do you want to continue?"},
            {CarDbErr::ConfirmClearVehicleAndPage, "This clears the current vehicle and closes the page you are working on.  "
                   "Do you want to continue?"},
            {IDS_NO_MATCHING_VEHICLE, "No matching vehicle was found in the Brimolt database for the SUN vehicle."},
            {IDS_ACCEPT_REPLACEMENT, "The vehicle you selected has been replaced by a different vehicle in this "
                    "data.  Do you want to use the replacement vehicle?"},
        };
        for (const auto& [id, text] : texts)
            if (!platform::StringTable::contains(id))
                platform::StringTable::add(id, text);
    });
}

CarDbErr::CarDbErr(std::int32_t message, std::string detailText)
    : messageId(message), detail(std::move(detailText))
{
    if (detail.size() > 1023)
        detail.resize(1023);
}

std::string CarDbErr::text() const
{
    registerVehicleTexts();
    return formatMessage(platform::StringTable::text(static_cast<UINT>(messageId)), {detail});
}

int CarDbErr::report() const
{
    UINT type = MB_OK | MB_ICONERROR;
    DWORD helpId = 0;
    for (const auto& style : kStyles)
        if (style.code == messageId) {
            type = MB_OK | style.icon | MB_HELP;
            helpId = style.helpId;
        }
    return platform::showMessageBox(nullptr, text(), "", type, helpId);
}

}  // namespace kez
