#pragma once
// The data base of Kez as the program opens it: a KezDb whose blocks are read through a
// connection to the data location that holds the file, and the program's set of open data bases.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Connection.h"
#include "data/ConnectionManager.h"
#include "data/KezDb.h"

namespace kez {

struct Car;

class KezDbConnection : public KezDb {
public:
    // Dates of a data base and of its disc may lie this many days apart.
    static constexpr int kMaxDaysApart = 60;

    // Opens the data base of the kind; kind 0 takes the vehicle's record (which a renumbered
    // vehicle replaces) and the data base lists the vehicle's children. KezDbException 2032
    // when no data location holds the file, 2034 when its date and its disc's release date lie
    // more than 60 days apart; the header's exceptions and the connection's otherwise.
    KezDbConnection(int kind, Car* car);

    // Nothing when the block lies outside the file; the connection's exceptions when a read
    // fails and the user gives up.
    std::optional<KezBlock> readBlock(std::int32_t offset) override;
    bool checkDisc() override;

    // Whether the data base's date and the disc's release date lie at most 60 days apart.
    bool checkDate() const;
    std::string devicePath() const { return connection_->devicePath(); }
    std::string discName() const { return connection_->discName(); }
    Connection& connection() { return *connection_; }

private:
    std::unique_ptr<Connection> connection_;
};

// The open data bases, at most one of each kind, one of them current.
class KezDbArray {
public:
    KezDbArray() = default;
    ~KezDbArray() { removeAll(); }
    KezDbArray(const KezDbArray&) = delete;
    KezDbArray& operator=(const KezDbArray&) = delete;

    // Appends the data base and makes it current; std::invalid_argument (the data base is
    // deleted) when one of the kind is open already.
    void add(std::unique_ptr<KezDb> db, int kind);
    // The open data base of the kind, made current; null (the current one unchanged) when none.
    KezDb* select(int kind);
    KezDb* current() const { return current_ ? current_->db.get() : nullptr; }
    // Deletes every data base, first entry first.
    void removeAll();

    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::unique_ptr<KezDb> db;
        int kind;
    };

    std::vector<std::unique_ptr<Entry>> entries_;
    Entry* current_ = nullptr;
};

}  // namespace kez
