#include "tools/sample/ArchiveWriter.h"
#include "platform/os/ByteCodec.h"

#include <algorithm>
#include <cstdio>

namespace kez::sample {

namespace {

constexpr size_t kNameWidth = 20;
constexpr size_t kRecordSize = 24;
constexpr size_t kMakeRowSize = 6;

}  // namespace

void ArchiveWriter::addMake(std::int16_t makeId, const std::string& manufacturer)
{
    makes_.push_back({makeId, manufacturer, 0});
    parts_[manufacturer];
}

void ArchiveWriter::addMakeCode(std::int16_t makeId, std::int32_t code)
{
    makes_.push_back({makeId, "", code});
}

void ArchiveWriter::addPart(const std::string& manufacturer, const std::string& number,
                            const std::string& price, const std::string& currentNumber)
{
    parts_[manufacturer].push_back({number, price, currentNumber});
}

std::string ArchiveWriter::scrambled(std::string text) const
{
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(text[i] ^ key_[i % key_.size()]);
    return text;
}

std::string ArchiveWriter::bytes() const
{
    // Each manufacturer's index, then its entries, after the manufacturer table.
    std::map<std::string, std::int64_t> indexOffsets;
    std::string body;
    const size_t bodyAt = 4 + makes_.size() * kMakeRowSize;
    for (const auto& [manufacturer, parts] : parts_) {
        std::vector<std::pair<std::string, const Part*>> records;
        for (const auto& part : parts)
            records.emplace_back(scrambled(part.number.substr(0, kNameWidth)), &part);
        std::sort(records.begin(), records.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        const size_t indexAt = bodyAt + body.size();
        const size_t entriesAt = indexAt + 4 + records.size() * kRecordSize;
        indexOffsets[manufacturer] = static_cast<std::int64_t>(indexAt);
        std::string entries;
        platform::appendLE32(body, static_cast<std::int64_t>(records.size()));
        for (const auto& [name, part] : records) {
            std::string field = name;
            field.resize(kNameWidth, '\0');
            body += field;
            platform::appendLE32(body, static_cast<std::int64_t>(entriesAt + entries.size()));
            entries += scrambled(part->price) + '\0' + scrambled(part->currentNumber) + '\0';
        }
        body += entries;
    }
    std::string out;
    platform::appendLE32(out, static_cast<std::int64_t>(makes_.size()));
    for (const auto& row : makes_) {
        platform::appendLE16(out, row.makeId);
        platform::appendLE32(out, row.manufacturer.empty() ? row.code : indexOffsets.at(row.manufacturer));
    }
    return out + body;
}

std::string ArchiveWriter::keyText(const Key& key)
{
    std::string text;
    for (std::uint8_t byte : key) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += digits;
    }
    return text;
}

}  // namespace kez::sample
