#pragma once
// A shared handle to one table of the repair data: the table data that follows the title in a
// table block. Copies share the data.

#include <cstdint>
#include <memory>
#include <vector>

namespace kez {

class Table {
public:
    Table() = default;
    explicit Table(std::vector<std::uint8_t> data)
        : data_(std::make_shared<const std::vector<std::uint8_t>>(std::move(data)))
    {
    }

    bool empty() const { return !data_; }
    // The table data as stored (big-endian words and cell records).
    const std::vector<std::uint8_t>& data() const { return *data_; }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> data_;
};

}  // namespace kez
