#include "estimates/EstimateInfo.h"

#include <cstdio>

#include "data/KezException.h"
#include "estimates/EstimateSetup.h"
#include "estimates/EstimateTime.h"
#include "estimates/RecordStream.h"

namespace kez {

namespace {

// Value ids of record 32006.
enum InfoValue : std::int16_t {
    VersionValue = 1,
    CustomerNameValue = 2,
    AddressValue = 3,
    CityValue = 4,
    StateValue = 5,
    ZipValue = 6,
    DayPhoneValue = 7,
    MileageValue = 8,
    VidValue = 9,
    ServiceWriterValue = 10,
    ServiceTechValue = 11,
    FileNameValue = 12,
    EstimateNameValue = 13,
    LastSavedValue = 14,
    CarIdValue = 15,
    VehicleTextValue = 16,
    YearIdValue = 17,
    MakeIdValue = 18,
    ModelIdValue = 19,
    EngineIdValue = 20,
    CarFlagValue = 21,
    YearTextValue = 22,
    MakeTextValue = 23,
    ModelTextValue = 24,
    EngineTextValue = 25,
    FirstSavedValue = 26,
    TaxableValue = 27,
    NightPhoneValue = 29,
    FaxValue = 30,
    RateLetterValue = 31,
    OlderFileNameValue = 32,
    GuidValue = 33,
    CreatedValue = 34,
    ReadOnlyValue = 35,
    CatalogVehicleIdValue = 36,
    OnlineVehicleIdValue = 37,
};

constexpr std::int32_t kRecordVersion = 1;
constexpr size_t kMaxVehicleText = 159;   // kept of the description when read back
constexpr size_t kMaxLevelText = 79;      // kept of the year, make, model and engine texts
constexpr size_t kVehicleTextLimit = 160;  // taken by setVehicleText

// The four selection levels of the vehicle record, with their value ids.
struct VehicleLevel {
    InfoValue idValue;
    InfoValue textValue;
    size_t idOffset;
    size_t textOffset;
};
constexpr VehicleLevel kLevels[] = {
    {YearIdValue, YearTextValue, car_record::kYearId, car_record::kYearText},
    {MakeIdValue, MakeTextValue, car_record::kMakeId, car_record::kMakeText},
    {ModelIdValue, ModelTextValue, car_record::kModelId, car_record::kModelText},
    {EngineIdValue, EngineTextValue, car_record::kEngineId, car_record::kEngineText},
};

}  // namespace

EstimateInfo::EstimateInfo()
{
    EstimateSetup setup;
    city_ = setup.defaultCity();
    state_ = setup.defaultState();
    zip_ = setup.defaultZip();
    serviceWriter_ = setup.defaultTech();
    serviceTech_ = setup.defaultWriter();
    rateLetter_ = setup.defaultLaborRate();
}

bool EstimateInfo::change(std::string& field, const std::string& text)
{
    if (field == text)
        return false;
    field = text;
    modified_ = true;
    return true;
}

void EstimateInfo::setCustomerName(const std::string& text)
{
    if (estimateName_.empty() || estimateName_ == customerName_)
        estimateName_ = text;
    change(customerName_, text);
}

void EstimateInfo::setFirstSaved(const std::string& text)
{
    if (firstSaved_.empty())
        change(firstSaved_, text);
}

void EstimateInfo::clearSaveTimes()
{
    firstSaved_.clear();
    lastSaved_.clear();
}

std::string EstimateInfo::formatTimeText(const std::string& text)
{
    static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto tm = parseTimeStampFields(text);
    if (!tm)
        return {};
    int hour = tm->tm_hour % 12 == 0 ? 12 : tm->tm_hour % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s. %d, %d:%02d%s", kMonths[tm->tm_mon], tm->tm_mday,
                  hour, tm->tm_min, tm->tm_hour < 12 ? "AM" : "PM");
    return buffer;
}

std::int32_t EstimateInfo::carId() const { return car_record::intAt(car_, car_record::kCarId); }

std::string EstimateInfo::vehicleText() const
{
    return car_record::textAt(car_, car_record::kVehicleText, car_record::kVehicleTextRoom);
}

std::string EstimateInfo::yearText() const
{
    return car_record::textAt(car_, car_record::kYearText, car_record::kLevelTextRoom);
}

std::string EstimateInfo::makeText() const
{
    return car_record::textAt(car_, car_record::kMakeText, car_record::kLevelTextRoom);
}

std::string EstimateInfo::modelText() const
{
    return car_record::textAt(car_, car_record::kModelText, car_record::kLevelTextRoom);
}

std::string EstimateInfo::engineText() const
{
    return car_record::textAt(car_, car_record::kEngineText, car_record::kLevelTextRoom);
}

void EstimateInfo::setCar(const CarRecord& car)
{
    std::int32_t stored = carId();
    if (car_record::intAt(car, car_record::kCarId) == stored)
        return;
    car_ = car;
    if (stored != 0)
        modified_ = true;
}

void EstimateInfo::setVehicleText(const std::string& text)
{
    car_record::setTextAt(car_, car_record::kVehicleText, car_record::kVehicleTextRoom, text,
                          kVehicleTextLimit);
}

void EstimateInfo::setTaxable(bool taxable)
{
    std::int32_t value = taxable ? 1 : 0;
    if ((taxable_ != 0) != taxable)
        modified_ = true;
    taxable_ = value;
}

void EstimateInfo::read(std::istream& in)
{
    using namespace car_record;
    car_.fill(0);
    RecordReader reader(in, 1);
    auto levelText = [&](size_t offset) {
        setTextAt(car_, offset, kLevelTextRoom, reader.textValue(), kMaxLevelText);
    };
    while (reader.next()) {
        switch (reader.id()) {
        case VersionValue: (void)reader.intValue(); break;
        case CustomerNameValue: customerName_ = reader.textValue(); break;
        case AddressValue: address_ = reader.textValue(); break;
        case CityValue: city_ = reader.textValue(); break;
        case StateValue: state_ = reader.textValue(); break;
        case ZipValue: zip_ = reader.textValue(); break;
        case DayPhoneValue: dayPhone_ = reader.textValue(); break;
        case NightPhoneValue: nightPhone_ = reader.textValue(); break;
        case FaxValue: fax_ = reader.textValue(); break;
        case MileageValue: mileage_ = reader.textValue(); break;
        case VidValue: vid_ = reader.textValue(); break;
        case ServiceWriterValue: serviceWriter_ = reader.textValue(); break;
        case ServiceTechValue: serviceTech_ = reader.textValue(); break;
        case FileNameValue: fileName_ = reader.textValue(); break;
        case OlderFileNameValue: olderFileName_ = reader.textValue(); break;
        case EstimateNameValue: estimateName_ = reader.textValue(); break;
        case FirstSavedValue: firstSaved_ = reader.textValue(); break;
        case LastSavedValue: lastSaved_ = reader.textValue(); break;
        case CarIdValue: setIntAt(car_, kCarId, reader.intValue()); break;
        case VehicleTextValue:
            setTextAt(car_, kVehicleText, kVehicleTextRoom, reader.textValue(), kMaxVehicleText);
            break;
        case YearIdValue: setIntAt(car_, kYearId, reader.intValue()); break;
        case MakeIdValue: setIntAt(car_, kMakeId, reader.intValue()); break;
        case ModelIdValue: setIntAt(car_, kModelId, reader.intValue()); break;
        case EngineIdValue: setIntAt(car_, kEngineId, reader.intValue()); break;
        case YearTextValue: levelText(kYearText); break;
        case MakeTextValue: levelText(kMakeText); break;
        case ModelTextValue: levelText(kModelText); break;
        case EngineTextValue: levelText(kEngineText); break;
        case CarFlagValue: car_[kFlag] = reader.byteValue(); break;
        case TaxableValue: taxable_ = reader.intValue(); break;
        case RateLetterValue: rateLetter_ = reader.intValue(); break;
        case GuidValue: guid_ = platform::parseGuid(reader.textValue()).value_or(GUID{}); break;
        case CreatedValue: {
            std::string text = reader.textValue();
            if (text.empty())
                break;  // left for the loader to stamp
            auto time = parseTimeStampText(text);
            if (!time)
                throw DataStreamException(MessageCode::WrongType, static_cast<int>(DataStreamValue::String),
                                          reader.value().type());
            created_ = *time;
            break;
        }
        case ReadOnlyValue: readOnly_ = reader.intValue(); break;
        case CatalogVehicleIdValue: catalogVehicleId_ = reader.intValue(); break;
        case OnlineVehicleIdValue: onlineVehicleId_ = reader.intValue(); break;
        default: break;
        }
    }
}

void EstimateInfo::write(std::ostream& out) const
{
    using namespace car_record;
    RecordWriter writer(out);
    writer.begin(kRecordId);
    writer.putInt(VersionValue, kRecordVersion);
    writer.putText(CustomerNameValue, customerName_);
    writer.putText(AddressValue, address_);
    writer.putText(CityValue, city_);
    writer.putText(StateValue, state_);
    writer.putText(ZipValue, zip_);
    writer.putText(DayPhoneValue, dayPhone_);
    writer.putText(NightPhoneValue, nightPhone_);
    writer.putText(FaxValue, fax_);
    writer.putText(MileageValue, mileage_);
    writer.putText(VidValue, vid_);
    writer.putText(ServiceWriterValue, serviceWriter_);
    writer.putText(ServiceTechValue, serviceTech_);
    writer.putText(FileNameValue, fileName_);
    writer.putText(OlderFileNameValue, olderFileName_);
    writer.putText(EstimateNameValue, estimateName_);
    writer.putText(LastSavedValue, lastSaved_);
    writer.putText(FirstSavedValue, firstSaved_);
    writer.putText(GuidValue, platform::guidText(guid_));
    writer.putText(CreatedValue, timeStampText(created_));
    writer.putInt(ReadOnlyValue, readOnly_);
    writer.putInt(TaxableValue, taxable_);
    writer.putInt(RateLetterValue, rateLetter_);
    writer.putInt(CarIdValue, intAt(car_, kCarId));
    writer.putText(VehicleTextValue, vehicleText());
    for (const auto& level : kLevels)
        writer.putInt(level.idValue, intAt(car_, level.idOffset));
    writer.putByte(CarFlagValue, car_[kFlag]);
    for (const auto& level : kLevels)
        writer.putText(level.textValue, textAt(car_, level.textOffset, kLevelTextRoom));
    writer.putInt(CatalogVehicleIdValue, catalogVehicleId_);
    writer.putInt(OnlineVehicleIdValue, onlineVehicleId_);
    writer.end(kRecordId);
}

}  // namespace kez
