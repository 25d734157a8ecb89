#include "data/CarHistory.h"

#include <algorithm>

#include "data/FilePtr.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

constexpr long kHeaderSize = 8;

// Shared by every CarHistory: the path of the most recently constructed one. Used from the
// user-interface thread only.
std::string& historyPath()
{
    static std::string path;
    return path;
}

}  // namespace

CarHistory::CarHistory(const std::string& path) : hasPath_(!path.empty()) { historyPath() = path; }

std::string CarHistory::path() { return historyPath(); }

void CarHistory::loadIfNeeded()
{
    if (hasPath_ && !loaded_)
        load();
}

void CarHistory::load()
{
    loaded_ = true;
    cars_.clear();
    const std::string& path = historyPath();
    CarFilePtr file;
    try {
        file.open(path, "rb");
    } catch (const FileErr&) {
        return;  // no history yet
    }
    try {
        long length = file.size();
        if (length < kHeaderSize)
            return;
        std::int32_t version, n;
        file.readInt(version);
        file.readInt(n);
        if (version != kVersion)
            return;
        // The count must fit in the file before anything is allocated for it.
        if (n < 0 || n > (length - kHeaderSize) / static_cast<long>(Car::kSize))
            throw FileErr("Error reading bytes " + path);
        std::vector<std::uint8_t> bytes(static_cast<size_t>(n) * Car::kSize);
        if (n > 0)
            file.read(bytes.data(), bytes.size());
        cars_.reserve(static_cast<size_t>(n));
        for (std::int32_t i = 0; i < n; ++i)
            cars_.push_back(Car::decodeFrom(bytes.data() + static_cast<size_t>(i) * Car::kSize));
    } catch (const FileErr&) {
        cars_.clear();
        throw CarDbErr(CarDbErr::HistoryReadFailed, path);
    }
}

std::int32_t CarHistory::count()
{
    loadIfNeeded();
    return static_cast<std::int32_t>(cars_.size());
}

Car CarHistory::get(std::int32_t i)
{
    loadIfNeeded();
    if (i < 0 || static_cast<size_t>(i) >= cars_.size())
        return Car{};
    return cars_[i];
}

void CarHistory::add(const Car& car)
{
    if (!hasPath_)
        return;
    loadIfNeeded();
    if (!cars_.empty() && cars_.front().carId == car.carId)
        return;
    std::erase_if(cars_, [&](const Car& c) { return c.carId == car.carId; });
    cars_.insert(cars_.begin(), car);
    if (cars_.size() > kMaxRecords)
        cars_.resize(kMaxRecords);
    write();
}

void CarHistory::write() const
{
    std::string bytes;
    bytes.reserve(kHeaderSize + cars_.size() * Car::kSize);
    platform::appendLE32(bytes, static_cast<std::uint32_t>(kVersion));
    platform::appendLE32(bytes, static_cast<std::uint32_t>(cars_.size()));
    std::uint8_t record[Car::kSize];
    for (const Car& c : cars_) {
        c.encodeTo(record);
        bytes.append(reinterpret_cast<const char*>(record), Car::kSize);
    }
    auto host = platform::hostPath(historyPath());
    if (!host || !platform::writeFileAtomically(*host, bytes))
        throw CarDbErr(CarDbErr::HistoryWriteFailed);
}

void CarHistory::clear()
{
    cars_.clear();
    DeleteFileA(historyPath().c_str());
}

}  // namespace kez
