#include "data/ConnectionManager.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "data/Car.h"
#include "data/CarFile.h"
#include "data/DataFolders.h"
#include "data/DataHost.h"
#include "data/DataLocationList.h"
#include "data/DataPathList.h"
#include "data/FindDlg.h"
#include "data/KezException.h"
#include "data/VehicleIndex.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"
#include "platform/os/StringTable.h"
#include "platform/os/Text.h"
#include "resources/data/DataResources.h"

namespace kez {

namespace {

// The data-base files by kind, up to the end row of kind 5.
struct DataBaseFile {
    int kind;
    bool connected;
    const char* name;
};

constexpr int kEndKind = 5;
constexpr DataBaseFile kDataBaseFiles[] = {
    {RepairDataBase, true, "\\main.adb"},
    {TechnicianHelpDataBase, true, "\\techhelp.adb"},
    {WhatsNewDataBase, true, "\\whatsnew.adb"},
    {UserManualDataBase, true, "\\uman_win.adb"},
    {NoDataBase, false, ""},
    {kEndKind, false, ""},
};
constexpr const char* kSecondEditionHelp = "\\varkhelp.adb";

const DataBaseFile& fileRow(int kind)
{
    for (const auto& row : kDataBaseFiles)
        if (row.kind == kind || row.kind == kEndKind)
            return row;
    return kDataBaseFiles[std::size(kDataBaseFiles) - 1];
}

constexpr UINT kNoVehiclePrompt = IDS_INSERT_DATA_DISC;

constexpr const char* kDiscIndexName = "cdnum.car";
constexpr size_t kDiscIndexHeader = 8;
constexpr size_t kDiscIndexRecord = 8;
constexpr size_t kDiscNameSize = 80;
// A disc index lists a few thousand vehicles; a larger file is read only this far.
constexpr size_t kMaxDiscIndexSize = 16 * 1024 * 1024;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A data-base file name from a vehicle record names a file below the data location: no drive, no
// network path and no ".." step.
bool staysInLocation(const std::string& name)
{
    if (name.empty() || name.find(':') != std::string::npos ||
        (name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1])))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

ConnectionManager::ConnectionManager() = default;

ConnectionManager::~ConnectionManager()
{
    // A connection still open on the single device keeps it.
    if (single_ && single_->inUse())
        single_.release();
}

ConnectionManager& connectionManager()
{
    static ConnectionManager manager;
    return manager;
}

std::unique_ptr<Connection> openConnection(int kind, Car* car)
{
    ConnectionManager& manager = connectionManager();
    if ((!manager.singleDevice() && !manager.ensureDevices()) ||
        !ConnectionManager::isConnected(kind))
        return nullptr;
    return manager.connect(kind, car);
}

bool ConnectionManager::isConnected(int kind) { return fileRow(kind).connected; }

std::string ConnectionManager::fileName(int kind, const Car* car) const
{
    if (kind == RepairDataBase && car)
        return staysInLocation(car->dataFile) ? car->dataFile : "";
    if (kind == TechnicianHelpDataBase)
        return helpFileName_;
    return fileRow(kind).name;
}

void ConnectionManager::useSecondEditionHelp() { helpFileName_ = kSecondEditionHelp; }

std::unique_ptr<Connection> ConnectionManager::connect(int kind, Car* car)
{
    int renumbered = 0;
    for (;;) {
        if (single_) {
            std::string name = fileName(kind, car);
            return name.empty() ? nullptr : std::make_unique<Connection>(*single_, name);
        }
        if (DOSDevice* device = searchDevices(kind, car)) {
            std::string name = fileName(kind, car);
            if (name.empty())
                return nullptr;
            std::string opened = openableName(*device, name);
            if (!opened.empty()) {
                if (car) {
                    setVehicleIndexMode(0);
                    Car current = lookupCarInVehicleIndex(car->carId);
                    if (current.carId == 0)
                        return nullptr;
                    if (current.carId != car->carId)
                        adopt(*car, current);
                }
                return std::make_unique<Connection>(*device, opened);
            }
            if (car) {
                setVehicleIndexMode(1);
                Car current = lookupCarInVehicleIndex(car->carId);
                if (current.carId != 0 && current.carId != car->carId &&
                    renumbered < kMaxRenumbered) {
                    ++renumbered;
                    adopt(*car, current);
                    continue;
                }
            }
        }
        // A server has nobody to ask for a disc: the car is not found.
        if (!dataHost().hasDiscDialog()) {
            currentCarId_ = car ? car->carId : 0;
            throw ConnectException(MessageCode::NotCreated, "Car not found.");
        }
        switch (askForDisc(car)) {
        case 1:
            continue;
        case 0:
            throw ConnectException(MessageCode::DiscNotInserted);
        case 2:
            throw ConnectException(MessageCode::DiscDialogAnswered2);
        default:
            throw ConnectException(MessageCode::NotCreated, "a Connection");
        }
    }
}

DOSDevice* ConnectionManager::searchDevices(int kind, Car* car)
{
    try {
        addCdDrives();
        if (DOSDevice* device = findDevice(kind, car))
            return device;
        int cds = 0;
        forEachCdDrive([&](const std::string& root) {
            if (!isListed(root))
                saveDevice(root, false);
            return ++cds < kMaxConnectCdScan;
        });
        return findDevice(kind, car);
    } catch (const KezDbException&) {
        // A server reports a broken data base rather than searching on.
        if (!dataHost().hasDiscDialog())
            throw;
        return nullptr;
    } catch (const KezException&) {
        return nullptr;
    }
}

std::string ConnectionManager::openableName(DOSDevice& device, const std::string& name)
{
    for (const std::string& candidate : {"\\data" + name, name}) {
        if (DeviceFile file = device.open(candidate)) {
            device.close(std::move(file));
            return candidate;
        }
    }
    return {};
}

void ConnectionManager::adopt(Car& car, const Car& renumbered)
{
    car = renumbered;
    if (dataHost().hasCurrentVehicle())
        dataHost().setCurrentCar(renumbered);
}

DOSDevice* ConnectionManager::findDevice(int, Car* car)
{
    for (auto& device : devices_)
        if (device->inUse() && device->holdsFile(car))
            return device.get();
    for (auto& device : devices_) {
        if (device->inUse())
            continue;
        try {
            if (device->holdsFile(car))
                return device.get();
        } catch (const DeviceException&) {
        }
    }
    return nullptr;
}

std::string discNameInIndex(std::string_view index, std::int32_t carId)
{
    auto bytes = reinterpret_cast<const std::uint8_t*>(index.data());
    if (index.size() < kDiscIndexHeader)
        return {};
    const std::int32_t indexSize = platform::getLEInt32(bytes + 4);
    // Only records inside both the index and the file are read.
    const std::int64_t records =
        std::min<std::int64_t>(std::max(indexSize, 0) / static_cast<std::int32_t>(kDiscIndexRecord),
                               (index.size() - kDiscIndexHeader) / kDiscIndexRecord);
    std::int64_t low = 0;
    std::int64_t high = records - 1;
    while (low <= high) {
        std::int64_t mid = low + (high - low) / 2;
        const std::uint8_t* record = bytes + kDiscIndexHeader + kDiscIndexRecord * mid;
        std::int32_t id = platform::getLEInt32(record);
        if (id == carId) {
            std::int32_t at = platform::getLEInt32(record + 4);
            if (at < 0 || index.size() < kDiscNameSize ||
                static_cast<size_t>(at) > index.size() - kDiscNameSize)
                return {};
            std::string_view name = index.substr(static_cast<size_t>(at), kDiscNameSize);
            return std::string(name.substr(0, name.find('\0')));
        }
        if (carId < id)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return {};
}

std::string ConnectionManager::discNameForCar(std::int32_t carId)
{
    std::FILE* file = platform::openFile(dataFilePath(LocalDataFolder, kDiscIndexName), "rb");
    if (!file)
        return {};
    std::string index(kMaxDiscIndexSize, '\0');
    index.resize(std::fread(index.data(), 1, index.size(), file));
    std::fclose(file);
    return discNameInIndex(index, carId);
}

int ConnectionManager::askForDisc(const Car* car)
{
    FindDlg dialog;
    if (car) {
        dialog.setPromptAndDisc(car->yearText + " " + car->make, discNameForCar(car->carId));
    } else {
        registerDeviceTexts();
        dialog.setPromptAndDisc(platform::StringTable::text(kNoVehiclePrompt), "");
    }
    dialog.DoModal();
    return dialog.answer();
}

DOSDevice& ConnectionManager::device(int index)
{
    if (index < 0 || index >= deviceCount())
        throw std::invalid_argument("no data location at this index");
    return *devices_[static_cast<size_t>(index)];
}

std::uint32_t ConnectionManager::presentMask()
{
    std::uint32_t mask = 0;
    for (size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i]->isPresent())
            mask |= 1u << (i % 32);
    return mask;
}

DOSDevice& ConnectionManager::addDevice(const std::string& path, bool cached)
{
    devices_.push_back(std::make_unique<DOSDevice>(path, cached));
    return *devices_.back();
}

bool ConnectionManager::removeDevice(const std::string& path)
{
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [&](const auto& device) { return device->path() == path; });
    if (it == devices_.end() || (*it)->inUse())
        return false;
    devices_.erase(it);
    return true;
}

void ConnectionManager::clearDevices() { devices_.clear(); }

void ConnectionManager::setSingleDevice(const std::string& path)
{
    single_.reset();
    if (!path.empty())
        single_ = std::make_unique<DOSDevice>(path, false);
}

bool ConnectionManager::isListed(const std::string& path) const
{
    return std::any_of(devices_.begin(), devices_.end(), [&](const auto& device) {
        return platform::equalsIgnoreCase(device->path(), path);
    });
}

template <class Each>
void ConnectionManager::forEachCdDrive(Each each)
{
    for (char letter = 'c'; letter <= 'z'; ++letter) {
        const std::string root = {letter, ':', '\\'};
        if (GetDriveTypeA(root.c_str()) == DRIVE_CDROM && !each(root))
            return;
    }
}

void ConnectionManager::addCdDrives()
{
    if (std::any_of(devices_.begin(), devices_.end(),
                    [](const auto& device) { return device->isCached(); }))
        return;
    int cds = 0;
    forEachCdDrive([&](const std::string& root) {
        if (!isListed(root))
            saveDevice(root, false);
        return ++cds < kMaxListedCdScan;
    });
}

bool ConnectionManager::ensureDevices()
{
    if (!devices_.empty())
        return true;
    int saved = 0;
    forEachCdDrive([&](const std::string& root) {
        saveDevice(root, false);
        return ++saved < kMaxEnsuredCds;
    });
    return !devices_.empty();
}

bool ConnectionManager::hasDevices() { return connectionManager().ensureDevices(); }

std::string ConnectionManager::joinPath(int location, const std::string& name)
{
    return device(location).joinPath(name);
}

std::string ConnectionManager::cachedIndexPath(int location)
{
    return cachedCarIndexPath(device(location));
}

}  // namespace kez
