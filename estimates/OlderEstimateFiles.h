#pragma once
// The older record format that every save also writes: one file per estimate ("%08d.EST"), a
// copy of the latest ("last.est"), and the index of the latest 200 of them ("estimate.dir"),
// all in the estimates folder, for programs of the shop that still read that format.
//
// Little-endian. A record: int16 total size (its 4-byte head included), int16 record id (20000
// or more), then its fields. A field: int16 size (head included), int16 field id (below 20000),
// then its data; a field whose id is 20000 or more is itself a record. Field data by type:
// 2 zero-terminated text (at most 200 characters), 3 one byte, 4 int16, 5 int32, 6 float32,
// 7 eight bytes holding a float32 in the first four.
//
// An exported estimate is record 20004 (head), record 20006 (rates), then one record 20005 per
// line in layout order. "estimate.dir" is a sequence of records 20003 (216 name, 215 older file
// name, 214 save date "%m/%d/%y" with a leading 0 of the month as a blank), newest first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

enum LegacyFieldType {
    LegacyText = 2,
    LegacyByte = 3,
    LegacyShort = 4,
    LegacyLong = 5,
    LegacyFloat = 6,
    LegacyDouble = 7,  // a float in the first four of eight bytes
};

inline constexpr std::int16_t kFirstLegacyRecordId = 20000;
inline constexpr size_t kLegacyHeadSize = 4;
inline constexpr size_t kMaxLegacyText = 200;
inline constexpr size_t kOlderIndexLength = 200;  // entries kept in "estimate.dir"

enum LegacyRecordId : std::int16_t {
    LegacyIndexEntry = 20003,
    LegacyEstimateHead = 20004,
    LegacyEstimateLine = 20005,
    LegacyEstimateRates = 20006,
};

// A field with the data size of its type, from the data in its stored form (a text is cut at
// 200 characters and gets its terminator; numbers are given little-endian).
std::string makeLegacyField(std::int16_t id, std::string_view data, LegacyFieldType type);
std::string legacyTextField(std::int16_t id, std::string_view text);
std::string legacyByteField(std::int16_t id, std::uint8_t value);
std::string legacyShortField(std::int16_t id, std::int16_t value);
std::string legacyLongField(std::int16_t id, std::int32_t value);
std::string legacyFloatField(std::int16_t id, float value, LegacyFieldType type = LegacyFloat);

// A record of the fields in the given order; nothing when it would exceed 32767 bytes.
std::optional<std::string> packLegacyRecord(std::int16_t recordId,
                                            const std::vector<std::string>& fields);

// One field of a record as read: its id and its data (the bytes after its head).
struct LegacyField {
    std::int16_t id = 0;
    size_t offset = 0;  // of the field's head within the record
    std::string_view data;
};

enum class LegacyRead { Record, End, Failed };
// The record at `pos` of the bytes (pos moves past it); End where the bytes end, Failed where a
// size does not fit the record head or the bytes that are left.
LegacyRead readLegacyRecord(std::string_view bytes, size_t& pos, std::string_view& record);
// The fields of a record by walking their sizes; nothing when they do not add up to the
// record's size.
std::optional<std::vector<LegacyField>> splitLegacyRecord(std::string_view record);
// The first field with the id whose head lies after `after`, searched depth first through the
// nested records; offsets count from the start of `record`.
std::optional<LegacyField> findLegacyField(std::string_view record, std::int16_t id,
                                           size_t after = 0);
// A text field's text (up to its terminator).
std::string legacyText(const LegacyField& field);

}  // namespace kez
