#include "tools/sample/AdbWriter.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/os/ByteCodec.h"
#include "tools/sample/SampleFiles.h"

namespace kez::sample {

namespace {

constexpr std::uint32_t kMaxBlockLength = 0xFFFFFF;

// The most precise decimal text of the number that fits the width.
std::string decimalText(double number, size_t width)
{
    char text[64];
    for (int precision = static_cast<int>(width); precision > 1; --precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, number);
        if (std::strlen(text) <= width)
            break;
    }
    return text;
}

}  // namespace

BlockData& BlockData::u8(std::uint8_t value)
{
    bytes_ += static_cast<char>(value);
    return *this;
}

BlockData& BlockData::i16(std::int16_t value)
{
    platform::appendLE16(bytes_, static_cast<std::uint16_t>(value));
    return *this;
}

BlockData& BlockData::u32(std::uint32_t value)
{
    platform::appendLE32(bytes_, value);
    return *this;
}

BlockData& BlockData::i32(std::int32_t value) { return u32(static_cast<std::uint32_t>(value)); }

BlockData& BlockData::text(const std::string& value)
{
    bytes_ += value;
    bytes_ += '\0';
    return *this;
}

BlockData& BlockData::fixedText(const std::string& value, size_t width)
{
    std::string field = value.substr(0, width);
    field.resize(width, '\0');
    bytes_ += field;
    return *this;
}

BlockData& BlockData::ref(BlockRef block)
{
    refs_.push_back({bytes_.size(), block, 0});
    return u32(0);
}

BlockData& BlockData::decimal(BlockRef block, size_t width)
{
    refs_.push_back({bytes_.size(), block, width});
    bytes_.append(width, '0');
    return *this;
}

BlockData& BlockData::append(const BlockData& other)
{
    for (Reference ref : other.refs_) {
        ref.position += bytes_.size();
        refs_.push_back(ref);
    }
    bytes_ += other.bytes_;
    return *this;
}

BlockData& BlockData::raw(const std::string& bytes)
{
    bytes_ += bytes;
    return *this;
}

AdbWriter::AdbWriter(std::string version) : version_(std::move(version))
{
    reserve(adb::IndexHeader);  // block 0, at offset 0
}

BlockRef AdbWriter::reserve(std::uint8_t type)
{
    blocks_.push_back(Block{type, false, {}});
    return static_cast<BlockRef>(blocks_.size() - 1);
}

void AdbWriter::set(BlockRef block, BlockData data)
{
    if (data.size() > kMaxBlockLength)
        throw std::length_error("block data longer than 24 bits can say");
    blocks_.at(block).data = std::move(data);
    blocks_.at(block).set = true;
}

BlockRef AdbWriter::add(std::uint8_t type, BlockData data)
{
    BlockRef block = reserve(type);
    set(block, std::move(data));
    return block;
}

void AdbWriter::setHeader(const AdbHeader& header)
{
    // The date follows the version text at 8, from "2.2" at 12, from "2.3" at 16.
    size_t dateAt = versionBelow("2.2") ? 8 : versionBelow("2.3") ? 12 : 16;
    BlockData data;
    data.fixedText(version_, dateAt).fixedText(header.date, 11);
    if (!versionBelow("1.6"))
        data.fixedText(header.name, 8).ref(header.itTable);
    data.i16(static_cast<std::int16_t>(header.roots.size()));
    for (const auto& root : header.roots) {
        data.i16(root.id).ref(root.node);
        if (versionAbove("1.6") && root.extraBlock != kNoBlock)
            data.ref(root.extraBlock);
        else if (versionAbove("1.6"))
            data.i32(root.extra);
    }
    if (!versionBelow("2.0") && header.tablesAfterRoots) {
        data.ref(header.units).ref(header.conversions).fixedText(header.headerText, 12);
        if (!versionBelow("2.1"))
            data.ref(header.specTypes).ref(header.specImages);
    }
    set(0, std::move(data));
}

BlockRef AdbWriter::itTable(const std::vector<AdbItRow>& rows)
{
    BlockData data;
    for (const auto& row : rows)
        data.i32(row.id).i32(row.value).i16(row.flags).fixedText(row.name, 64);
    return add(adb::ItTable, std::move(data));
}

BlockRef AdbWriter::unitTable(const std::vector<AdbUnitRow>& rows)
{
    BlockData data;
    for (const auto& row : rows) {
        data.i32(row.id).fixedText(row.name, 80).fixedText(row.display, 32);
        if (versionAbove("2.0"))  // rows of 120 bytes, the last 4 an int32 from "2.1"
            data.i32(versionBelow("2.1") ? 0 : row.extra);
    }
    return add(adb::UnitTable, std::move(data));
}

BlockRef AdbWriter::conversionTable(const std::vector<AdbConversionRow>& rows)
{
    BlockData data;
    for (const auto& row : rows) {
        for (std::int32_t value : row.values)
            data.i32(value);
        for (double number : row.numbers)
            data.fixedText(decimalText(number, 12), 12);
    }
    return add(adb::ConversionTable, std::move(data));
}

BlockRef AdbWriter::specTypeTable(const std::vector<AdbSpecTypeRow>& rows)
{
    BlockData data;
    for (const auto& row : rows)
        data.i32(row.id).fixedText(row.name, 64).i16(row.flags);
    return add(adb::SpecTypeTable, std::move(data));
}

BlockRef AdbWriter::specImageTable(const std::vector<AdbSpecImageRow>& rows)
{
    BlockData data;
    for (const auto& row : rows)
        data.fixedText(row.name, 32).ref(row.image);
    return add(adb::SpecImageTable, std::move(data));
}

BlockRef AdbWriter::groups(const std::vector<BlockRef>& children)
{
    std::uint64_t mask = 0;
    for (BlockRef child : children)
        if (typeOf(child) < 64)
            mask |= std::uint64_t{1} << typeOf(child);
    BlockData data;
    data.u32(static_cast<std::uint32_t>(mask));
    for (BlockRef child : children)
        data.ref(child);
    if (!versionBelow("2.0"))
        data.u32(static_cast<std::uint32_t>(mask >> 32));
    return add(adb::Groups, std::move(data));
}

BlockRef AdbWriter::childList(const std::vector<AdbVehicleRange>& ranges)
{
    BlockData data;
    for (const auto& range : ranges)
        data.i32(range.first).i16(range.count).ref(groups(range.children));
    return add(adb::Ranges, std::move(data));
}

BlockRef AdbWriter::childListForAll(const std::vector<BlockRef>& children)
{
    return childList({{1, 0x7FFF, children}});
}

BlockRef AdbWriter::nodePath(const std::vector<BlockRef>& nodes)
{
    BlockData data;
    for (BlockRef node : nodes)
        data.ref(node);
    return add(adb::NodePath, std::move(data));
}

std::int32_t AdbWriter::offsetOf(BlockRef block) const
{
    if (block == kNoBlock)
        return 0;
    std::int64_t offset = 0;
    for (BlockRef i = 0; i < block; ++i)
        offset += 4 + static_cast<std::int64_t>(blocks_.at(static_cast<size_t>(i)).data.size());
    return static_cast<std::int32_t>(offset);
}

std::string AdbWriter::bytes() const
{
    std::vector<std::int32_t> offsets;
    std::int64_t next = 0;
    for (const auto& block : blocks_) {
        if (!block.set)
            throw std::logic_error("a reserved block was never written");
        offsets.push_back(static_cast<std::int32_t>(next));
        next += 4 + static_cast<std::int64_t>(block.data.size());
    }
    std::string out;
    for (const auto& block : blocks_) {
        platform::appendLE32(out, static_cast<std::uint32_t>(block.data.size()) |
                                      (static_cast<std::uint32_t>(block.type) << 24));
        std::string data = block.data.bytes();
        for (const auto& ref : block.data.refs()) {
            std::int32_t offset = ref.block == kNoBlock ? 0 : offsets.at(ref.block);
            if (ref.decimalWidth == 0) {
                platform::putLE32(data.data() + ref.position, static_cast<std::uint32_t>(offset));
                continue;
            }
            std::string digits = std::to_string(offset);
            if (digits.size() > ref.decimalWidth)
                throw std::length_error("an offset wider than its decimal reference");
            data.replace(ref.position + ref.decimalWidth - digits.size(), digits.size(), digits);
        }
        out += data;
    }
    return out;
}

void AdbWriter::write(const std::string& hostPath) const { writeFile(hostPath, bytes()); }

}  // namespace kez::sample
