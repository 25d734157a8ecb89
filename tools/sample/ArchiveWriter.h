#pragma once
// Writer of the manufacturer archive: the manufacturer table (make id -> the offset of the
// manufacturer's index), then per manufacturer its index of scrambled part numbers, sorted as
// unsigned bytes, whose values are the offsets of the parts' entries (the scrambled price and
// number). Written from the format, apart from the reader.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kez::sample {

class ArchiveWriter {
public:
    using Key = std::array<std::uint8_t, 10>;

    explicit ArchiveWriter(const Key& key) : key_(key) {}

    // A row of the manufacturer table naming the manufacturer's index.
    void addMake(std::int16_t makeId, const std::string& manufacturer);
    // A row with a code of its own (0, or an offset that is no index).
    void addMakeCode(std::int16_t makeId, std::int32_t code);
    // The manufacturer's current price and number of the part the data base numbers so.
    void addPart(const std::string& manufacturer, const std::string& number,
                 const std::string& price, const std::string& currentNumber);

    std::string bytes() const;
    // The key as the settings hold it: 20 hexadecimal digits.
    static std::string keyText(const Key& key);

private:
    struct Part {
        std::string number;
        std::string price;
        std::string currentNumber;
    };
    struct MakeRow {
        std::int16_t makeId = 0;
        std::string manufacturer;  // empty: the code is given
        std::int32_t code = 0;
    };

    std::string scrambled(std::string text) const;

    Key key_;
    std::vector<MakeRow> makes_;
    std::map<std::string, std::vector<Part>> parts_;  // by manufacturer
};

}  // namespace kez::sample
