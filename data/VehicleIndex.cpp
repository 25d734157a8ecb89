#include "data/VehicleIndex.h"

#include <algorithm>
#include <deque>
#include <set>
#include <stdexcept>

#include "data/CarDb.h"
#include "data/DataFolders.h"
#include "data/VehicleSeams.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/StringTable.h"
#include "resources/data/DataResources.h"

namespace kez {

namespace {

constexpr UINT kAcceptReplacementText = IDS_ACCEPT_REPLACEMENT;
constexpr DWORD kAcceptReplacementHelp = IDH_ACCEPT_REPLACEMENT;

}  // namespace

VehicleIndex::Session::~Session()
{
    if (clearCollected_)
        index_.collected_.clear();
    index_.pending_.clear();
    index_.closeVehicleIndex();
}

const Car& VehicleIndex::collectedAt(std::int32_t i) const
{
    if (i < 0 || i >= count())
        throw std::invalid_argument("no collected vehicle at this index");
    return collected_[static_cast<size_t>(i)];
}

void VehicleIndex::locateVehicleFile(int which)
{
    indexPath_.clear();
    mainCarPath_.clear();
    cachedPath_.clear();
    if (which == 0) {
        indexPath_ = localFile_.empty() ? dataFilePath(LocalDataFolder, "brimolt.car") : localFile_;
        return;
    }
    DataLocations& locations = dataLocations();
    for (int i = 0; i < locations.count(); ++i) {
        cachedPath_ = locations.cachedIndexPath(i);
        for (const char* name : {"\\main.car", "\\data\\main.car"}) {
            std::string candidate = locations.joinPath(i, name);
            if (platform::fileExists(candidate)) {
                mainCarPath_ = indexPath_ = candidate;
                return;
            }
        }
    }
}

void VehicleIndex::openVehicleIndex()
{
    closeVehicleIndex();
    auto [file, header] = openCarFile(indexPath_);
    file_ = std::move(file);
    header_ = std::move(header);
}

void VehicleIndex::closeVehicleIndex()
{
    header_.reset();
    file_.reset();
}

bool VehicleIndex::findInVehicleIndex(std::int32_t carId, bool belowVersion4)
{
    found_ = Record{};
    if (!header_ || (header_->version() < 4 && !belowVersion4))
        return false;
    PagedCarTable table(*file_, header_->offset(CarFileHeader::VehicleIndex),
                        header_->count(CarFileHeader::VehicleIndex), kRecordSize);
    std::uint8_t bytes[kRecordSize];
    try {
        if (!table.find(carId, bytes))
            return false;
    } catch (const FileErr&) {
        throw CarDbErr(CarDbErr::VehicleFileReadFailed);
    }
    found_ = {platform::getLEInt32(bytes), platform::getLEInt32(bytes + 4), platform::getLEInt32(bytes + 8), platform::getLEInt32(bytes + 12),
              platform::getLEInt32(bytes + 16)};
    return true;
}

void VehicleIndex::readReplacementList(std::int32_t offset, std::int32_t count)
{
    pending_.clear();
    // Offset 0 marks a missing list.
    if (offset <= 0 || count <= 0 || !header_)
        return;
    header_->checkInside(offset, 4LL * count);
    std::vector<std::uint8_t> bytes(4 * static_cast<size_t>(count));
    try {
        file_->seek(offset);
        file_->read(bytes.data(), bytes.size());
    } catch (const FileErr&) {
        throw CarDbErr(CarDbErr::VehicleFileReadFailed);
    }
    for (size_t i = 0; i < bytes.size(); i += 4)
        pending_.push_back(platform::getLEInt32(bytes.data() + i));
}

void VehicleIndex::keepKnownTo(const std::string& path)
{
    CarDb db(path);
    for (size_t i = collected_.size(); i-- > 0;) {
        try {
            Car found = db.find(collected_[i].carId, true);
            if (found.carId != 0) {
                collected_[i] = found;
                continue;
            }
        } catch (const CarDbErr&) {
        }
        collected_.erase(collected_.begin() + static_cast<long>(i));
    }
}

void VehicleIndex::collectCars()
{
    size_t before = collected_.size();
    {
        CarDb db(indexPath_);
        std::vector<std::int32_t> unknown;
        for (std::int32_t id : pending_) {
            bool collected = std::any_of(collected_.begin(), collected_.end(),
                                         [id](const Car& car) { return car.carId == id; });
            if (id == 0 || collected)
                continue;  // no vehicle, or one already offered
            try {
                Car found = db.find(id, false);
                if (found.carId == id) {
                    collected_.push_back(found);
                    continue;
                }
            } catch (const CarDbErr&) {
            }
            unknown.push_back(id);
        }
        pending_ = std::move(unknown);
    }
    if (collected_.size() == before)
        return;
    locateVehicleFile(1);
    std::string mainCar = mainCarPath_;
    if (!cachedPath_.empty()) {
        indexPath_ = cachedPath_;
        openVehicleIndex();
        keepKnownTo(cachedPath_);
    }
    if (!mainCar.empty()) {
        indexPath_ = mainCar;
        openVehicleIndex();
        keepKnownTo(mainCar);
    } else {
        collected_.clear();
    }
    locateVehicleFile(0);
    openVehicleIndex();
}

bool VehicleIndex::isNotReplaced(std::int32_t carId)
{
    if (!findInVehicleIndex(carId, true))
        return true;
    switch (mode_) {
    case 0: return found_.listB == 0;
    case 1: return found_.listA == 0;
    }
    return true;
}

bool VehicleIndex::acceptReplacement()
{
    registerVehicleTexts();
    return platform::showMessageBox(nullptr, platform::StringTable::text(kAcceptReplacementText),
                                    "", MB_OKCANCEL | MB_ICONINFORMATION | MB_HELP,
                                    kAcceptReplacementHelp) == IDOK;
}

Car VehicleIndex::lookup(std::int32_t carId)
{
    collected_.clear();
    Session session(*this, true);

    Car answer;
    locateVehicleFile(0);
    openVehicleIndex();
    if (header_->version() < 4) {
        answer.carId = carId;
        locateVehicleFile(mode_ == 0 ? 1 : 0);
        if (!indexPath_.empty())
            openVehicleIndex();
        if (indexPath_.empty() || !isNotReplaced(carId))
            answer.carId = 0;
        return answer;
    }

    std::deque<std::int32_t> work;
    if (carId != 0)
        work.push_back(carId);
    // A replacement chain that leads back to an id already taken would otherwise never end.
    std::set<std::int32_t> taken;
    while (!work.empty()) {
        std::int32_t x = work.front();
        work.pop_front();
        if (!taken.insert(x).second)
            continue;
        if (!findInVehicleIndex(x, false)) {
            answer.carId = carId;
            continue;
        }
        size_t before = collected_.size();
        if (mode_ == 0) {
            readReplacementList(found_.listB, found_.countB);
            collectCars();
            if (collected_.size() == before)
                answer.carId = carId;
        } else if (mode_ == 1) {
            Record record = found_;
            readReplacementList(record.listA, record.countA);
            collectCars();
            if (collected_.size() == before) {
                readReplacementList(record.listB, record.countB);
                collectCars();
                if (collected_.size() != before)
                    mode_ = 0;
            }
        }
        // Ids the local file does not list are looked up in the index in turn.
        work.insert(work.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

    if (collected_.size() == 1) {
        answer = collected_.front();
    } else if (collected_.size() > 1) {
        int chosen = chooseRemappedCar();
        if (chosen < 0 || chosen >= count()) {
            answer.carId = 0;
            return answer;
        }
        answer = collected_[static_cast<size_t>(chosen)];
    }
    if (answer.carId != 0 && answer.carId != carId && mode_ == 1 && !acceptReplacement())
        answer.carId = 0;
    return answer;
}

void VehicleIndex::collect(std::int32_t carId)
{
    collected_.clear();
    Session session(*this, false);

    locateVehicleFile(0);
    openVehicleIndex();
    if (header_->version() > 3 && carId != 0 && findInVehicleIndex(carId, false)) {
        readReplacementList(found_.listB, found_.countB);
        for (std::int32_t id : pending_) {
            Car car;
            car.carId = id;
            collected_.push_back(car);
        }
    }
}

int VehicleIndex::chooseRemappedCar() const
{
    std::vector<std::string> descriptions;
    descriptions.reserve(collected_.size());
    for (const Car& car : collected_)
        descriptions.push_back(car.description);
    return vehicleChooser().chooseRemapped(descriptions);
}

VehicleIndex& vehicleIndex()
{
    static VehicleIndex index;
    return index;
}

void setVehicleIndexMode(std::int32_t mode) { vehicleIndex().setMode(mode); }
Car lookupCarInVehicleIndex(std::int32_t carId) { return vehicleIndex().lookup(carId); }
void collectVehicleIndexCars(std::int32_t carId) { vehicleIndex().collect(carId); }
std::int32_t carIndexCount() { return vehicleIndex().count(); }
std::int32_t carIndexEntry(std::int32_t i) { return vehicleIndex().entry(i); }
std::string carIndexText(std::int32_t i) { return vehicleIndex().text(i); }
void clearCarIndex() { vehicleIndex().clear(); }
int chooseRemappedCar() { return vehicleIndex().chooseRemappedCar(); }

}  // namespace kez
