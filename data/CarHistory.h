#pragma once
// The vehicles chosen before, most recent first, kept in "carhist.dat":
//   0 int32 version (2), 4 int32 n, 8 n Car records of 684 bytes; at most 50, each car id once.

#include <cstdint>
#include <string>
#include <vector>

#include "data/Car.h"

namespace kez {

class CarHistory {
public:
    static constexpr std::int32_t kVersion = 2;
    static constexpr size_t kMaxRecords = 50;

    // A non-empty path becomes the process-wide history path that every CarHistory reads and
    // writes; an empty path empties it and leaves this history without a file.
    explicit CarHistory(const std::string& path);

    // The file is read at the first use. A file that cannot be opened, is 7 bytes or shorter or
    // has another version is an empty history; a failed read of its records throws CarDbErr 1478.
    std::int32_t count();
    // Record i, or an all-zero record when i is outside the history.
    Car get(std::int32_t i);
    // Puts the record at the head (dropping its older entry and any beyond 50) and rewrites the
    // file; nothing changes when it is already at the head. The file is replaced whole, so a
    // failed write (CarDbErr 1477) leaves the old file; the list keeps its new contents.
    void add(const Car& car);
    // Empties the list and deletes the file.
    void clear();

    // The process-wide history path.
    static std::string path();
    // Whether the history has a file (a history without one holds nothing and is not shown).
    bool hasPath() const { return hasPath_; }

private:
    void loadIfNeeded();
    void load();
    void write() const;

    std::vector<Car> cars_;
    bool loaded_ = false;
    bool hasPath_ = false;
};

}  // namespace kez
