/*
 * Writes an estimate in the older record format and keeps that format's index up to date. Typed
 * helpers turn values into fields, the fields are packed into records, and the export joins the
 * head, the rates and the lines into one file. Reading goes the other way: records are cut from
 * the bytes by their stored sizes, then split into fields that are views into the same bytes, so
 * those bytes must outlive them. The export holds the folder lock from reading the index until the
 * last surplus file is removed.
 */
#include "estimates/OlderEstimateFiles.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "data/Car.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateNumberFile.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace kez {

namespace {

// The size is stored as a signed 16-bit number, and this is the largest one it can hold.
constexpr size_t kMaxLegacyRecord = 32767;
// Nesting of records within records; the format's own files nest one level.
constexpr int kMaxLegacyDepth = 8;
// "estimate.dir" holds 200 entries of at most three short texts; more than this is not read.
constexpr size_t kMaxOlderIndexBytes = 1 << 20;

// A 16-bit size as stored, refused when it is negative or smaller than a head.
std::optional<size_t> sizeAt(std::string_view bytes, size_t at)
{
    // The whole head must be present, not just the size, so that after a success idAt can read the
    // id at the same offset.
    if (bytes.size() < at + kLegacyHeadSize)
        return std::nullopt;
    auto size = platform::getLEInt16(bytes.data() + at);
    // Refusing sizes below 4 also guarantees that a walk over records or fields moves forward; a
    // size of 0 would hold it in place.
    if (size < static_cast<std::int16_t>(kLegacyHeadSize))
        return std::nullopt;
    return static_cast<size_t>(size);
}

std::int16_t idAt(std::string_view bytes, size_t at)
{
    // There is no bounds check here; sizeAt must have succeeded for the same offset first.
    return platform::getLEInt16(bytes.data() + at + 2);
}

bool findIn(std::string_view record, size_t base, std::int16_t id, size_t from, int depth,
            std::optional<LegacyField>& found)
{
    // A nested record that can't be split counts as holding no match, and the search goes on with
    // the field after it.
    auto fields = splitLegacyRecord(record);
    if (!fields)
        return false;
    for (const auto& f : *fields) {
        // Field offsets count from their own record, so `base` carries the position of that record
        // in the outermost one. A nested record at 10 whose first field lies at 4 puts that field
        // at 14.
        size_t at = base + f.offset;
        // A head exactly at `from` counts as a match. To find the next field with the same id, a
        // caller must pass an offset beyond the head just found.
        if (f.id == id && at >= from) {
            found = LegacyField{f.id, at, f.data};
            return true;
        }
        // A nested record is entered even when its own head lies before `from`, since fields
        // inside it may still lie behind that point. The depth limit bounds the recursion on
        // damaged input.
        if (f.id >= kFirstLegacyRecordId && depth < kMaxLegacyDepth) {
            std::string_view nested = record.substr(f.offset, kLegacyHeadSize + f.data.size());
            if (findIn(nested, at, id, from, depth + 1, found))
                return true;
        }
    }
    return false;
}

// The value goes through a text with nine decimals, so what is stored is that decimal converted to
// a float, and digits beyond the ninth don't count.
float toFloat(const Decimal& value) { return std::strtof(value.fixedText(9).c_str(), nullptr); }

std::string olderDate()
{
    std::tm tm = platform::Clock::localTime(platform::Clock::now());
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year % 100);
    // Only the month's leading zero becomes a blank: 7 March 2025 gives " 3/07/25", and a date in
    // December keeps its "12".
    if (text[0] == '0')
        text[0] = ' ';
    return text;
}

// Line codes of record 20005.
enum LineCode : std::int16_t {
    TaxedPartCode = 1,
    TaxedLaborCode = 2,
    OtherLineCode = 3,
    UntaxedCode = 4,
    PartsPercentCode = 5,
    LaborPercentCode = 6,
    SubtotalPercentCode = 7,
};

std::string lineRecord(const EstimateNode& line)
{
    std::vector<std::string> f;
    int kind = line.kind();
    bool itemKind = kind == EstimateNode::PartKind || kind == EstimateNode::LaborKind;
    LineCode code = OtherLineCode;
    // This test must come first, because an untaxed part or labor line would otherwise get its
    // taxed code. Both kinds share code 4 and then store a price but no quantity, hours or part
    // number.
    if (itemKind && line.taxClass() == EstimateNode::Untaxed)
        code = UntaxedCode;
    else if (kind == EstimateNode::PartKind)
        code = TaxedPartCode;
    else if (kind == EstimateNode::LaborKind)
        code = TaxedLaborCode;
    else if (kind == EstimateNode::PartsPercentKind)
        code = PartsPercentCode;
    else if (kind == EstimateNode::LaborPercentKind)
        code = LaborPercentCode;
    else if (kind == EstimateNode::SubtotalPercentKind)
        code = SubtotalPercentCode;

    f.push_back(legacyTextField(213, line.displayText()));
    f.push_back(legacyShortField(212, code));
    f.push_back(legacyByteField(251, 0));
    for (std::int16_t id : {221, 222, 264})
        f.push_back(legacyShortField(id, 0));
    f.push_back(legacyLongField(255, 0));
    float quantity = toFloat(line.quantityValue());
    // The fields above are common to all codes; the ones added here depend on the code. A line
    // with OtherLineCode adds none and goes straight to the closing description.
    switch (code) {
    case TaxedPartCode:
        f.push_back(legacyTextField(232, line.manufacturer()));
        f.push_back(legacyTextField(236, line.partNumber()));
        f.push_back(legacyTextField(257, ""));
        f.push_back(legacyFloatField(239, toFloat(line.priceValue())));
        f.push_back(legacyFloatField(241, quantity));
        break;
    case TaxedLaborCode: {
        // The rate is stored as an index: 'A' gives 0, 'B' 1 and 'C' 2. Any other letter falls
        // back to 0.
        int letter = line.rateLetter() - 'A';
        f.push_back(legacyFloatField(253, toFloat(line.hoursValue())));
        f.push_back(legacyByteField(242, static_cast<std::uint8_t>(
                                              letter >= 0 && letter <= 2 ? letter : 0)));
        f.push_back(legacyFloatField(241, quantity));
        break;
    }
    case UntaxedCode: f.push_back(legacyFloatField(239, toFloat(line.priceValue()))); break;
    case PartsPercentCode:
    case LaborPercentCode:
    case SubtotalPercentCode: {
        // The three charges store their values in different widths.
        LegacyFieldType wide = code == LaborPercentCode ? LegacyFloat : LegacyDouble;
        auto percentId = static_cast<std::int16_t>(code == PartsPercentCode   ? 283
                                                   : code == LaborPercentCode ? 284
                                                                              : 285);
        f.push_back(legacyFloatField(percentId, toFloat(line.percentValue()), wide));
        f.push_back(legacyFloatField(286, toFloat(line.maximumValue()), wide));
        // The minimum breaks the pattern of the two values before it. A parts charge stores
        // percent, maximum and minimum in eight bytes, a labor charge stores all three in four,
        // and a subtotal charge stores the first two in eight and the minimum in four.
        f.push_back(legacyFloatField(287, toFloat(line.minimumValue()),
                                     code == PartsPercentCode ? LegacyDouble : LegacyFloat));
        f.push_back(legacyShortField(288, static_cast<std::int16_t>(line.taxClass())));
        break;
    }
    default: break;
    }
    f.push_back(legacyTextField(289, line.dbDescription()));
    // The empty fallback isn't reached in practice: a line has at most five texts of up to 205
    // stored bytes each, far below the record limit.
    return packLegacyRecord(LegacyEstimateLine, f).value_or("");
}

// One entry of "estimate.dir" as read: the record as it stands, and its older file name.
struct OlderIndexEntry {
    std::string record;
    std::string olderFile;
};

// The entries of "estimate.dir"; nothing when a record cannot be read, so that the index is
// not written again without the entries after the damage.
std::optional<std::vector<OlderIndexEntry>> readOlderIndex(std::string_view bytes)
{
    std::vector<OlderIndexEntry> entries;
    size_t pos = 0;
    std::string_view record;
    for (;;) {
        // Empty input ends at once with an empty list, which is how a folder without an index gets
        // its first one.
        switch (readLegacyRecord(bytes, pos, record)) {
        case LegacyRead::End: return entries;
        case LegacyRead::Failed: return std::nullopt;
        case LegacyRead::Record: break;
        }
        // A record without its file name is kept as it stands; no save finds it again.
        auto file = findLegacyField(record, 215);
        // The record is copied because `record` is only a view into `bytes`. Keeping the raw bytes
        // lets an entry be written back unchanged, including fields this code doesn't know.
        entries.push_back({std::string(record), file ? legacyText(*file) : std::string()});
    }
}

}  // namespace

// Fields and records ---------------------------------------------------------------------------

std::string makeLegacyField(std::int16_t id, std::string_view data, LegacyFieldType type)
{
    std::string stored;
    switch (type) {
    case LegacyText:
        // The text ends at its first zero byte or after 200 characters, whichever comes first;
        // without a zero byte find gives the largest size_t and the limit decides. A full text
        // takes 200 + 1 + 4 = 205 bytes.
        stored = std::string(data.substr(0, std::min(data.find('\0'), kMaxLegacyText)));
        stored += '\0';
        break;
    // Numbers are cut to their width but not filled up, so the caller must supply enough bytes.
    case LegacyByte: stored = std::string(data.substr(0, 1)); break;
    case LegacyShort: stored = std::string(data.substr(0, 2)); break;
    case LegacyLong:
    case LegacyFloat: stored = std::string(data.substr(0, 4)); break;
    case LegacyDouble:
        // The float's four bytes come first and four zero bytes follow, so the field takes 12
        // bytes with its head. This isn't the encoding of a real double.
        stored = std::string(data.substr(0, 4));
        stored.resize(8, '\0');
        break;
    }
    std::string field;
    // The stored size includes the head: a 16-bit number gives 6.
    platform::appendLE16(field, static_cast<std::uint16_t>(kLegacyHeadSize + stored.size()));
    platform::appendLE16(field, static_cast<std::uint16_t>(id));
    return field + stored;
}

std::string legacyTextField(std::int16_t id, std::string_view text)
{
    return makeLegacyField(id, text, LegacyText);
}

std::string legacyByteField(std::int16_t id, std::uint8_t value)
{
    return makeLegacyField(id, std::string(1, static_cast<char>(value)), LegacyByte);
}

std::string legacyShortField(std::int16_t id, std::int16_t value)
{
    std::string data;
    platform::appendLE16(data, static_cast<std::uint16_t>(value));
    return makeLegacyField(id, data, LegacyShort);
}

std::string legacyLongField(std::int16_t id, std::int32_t value)
{
    std::string data;
    platform::appendLE32(data, static_cast<std::uint32_t>(value));
    return makeLegacyField(id, data, LegacyLong);
}

std::string legacyFloatField(std::int16_t id, float value, LegacyFieldType type)
{
    std::string data;
    platform::appendLE32(data, std::bit_cast<std::uint32_t>(value));
    return makeLegacyField(id, data, type);
}

std::optional<std::string> packLegacyRecord(std::int16_t recordId,
                                            const std::vector<std::string>& fields)
{
    size_t size = kLegacyHeadSize;
    for (const auto& f : fields)
        size += f.size();
    // The size is checked before anything is built, because a larger one would read back as
    // negative.
    if (size > kMaxLegacyRecord)
        return std::nullopt;
    std::string record;
    record.reserve(size);
    platform::appendLE16(record, static_cast<std::uint16_t>(size));
    platform::appendLE16(record, static_cast<std::uint16_t>(recordId));
    for (const auto& f : fields)
        record += f;
    return record;
}

LegacyRead readLegacyRecord(std::string_view bytes, size_t& pos, std::string_view& record)
{
    if (pos >= bytes.size())
        return LegacyRead::End;
    auto size = sizeAt(bytes, pos);
    // Comparing with the bytes left, instead of adding to `pos`, can't overflow, and the check
    // above keeps the subtraction from wrapping. On failure `pos` and `record` stay as they were.
    if (!size || *size > bytes.size() - pos || idAt(bytes, pos) < kFirstLegacyRecordId)
        return LegacyRead::Failed;
    record = bytes.substr(pos, *size);
    pos += *size;
    return LegacyRead::Record;
}

std::optional<std::vector<LegacyField>> splitLegacyRecord(std::string_view record)
{
    auto total = sizeAt(record, 0);
    // The stored size must match the view exactly, so a caller passes one record without the bytes
    // that follow it.
    if (!total || *total != record.size())
        return std::nullopt;
    std::vector<LegacyField> fields;
    size_t at = kLegacyHeadSize;
    // A record of just its head gives an empty list. One to three bytes left after the last field
    // make sizeAt fail, and the whole record is refused.
    while (at < record.size()) {
        auto size = sizeAt(record, at);
        if (!size || *size > record.size() - at)
            return std::nullopt;
        fields.push_back({idAt(record, at), at, record.substr(at + kLegacyHeadSize,
                                                              *size - kLegacyHeadSize)});
        at += *size;
    }
    return fields;
}

std::optional<LegacyField> findLegacyField(std::string_view record, std::int16_t id, size_t from)
{
    std::optional<LegacyField> found;
    findIn(record, 0, id, from, 0, found);
    return found;
}

std::string legacyText(const LegacyField& field)
{
    // Data without a terminator is taken whole, since find then gives the largest size_t.
    return std::string(field.data.substr(0, field.data.find('\0')));
}

// The export -----------------------------------------------------------------------------------

std::string Estimate::writeOlderEstimate()
{
    // The head stores the number of lines and precedes them, so the layout is walked once to count
    // and again at the end to write.
    int lines = 0;
    layoutLines([&](EstimateNode&) { ++lines; });

    Car car = carOf(info_.car());
    std::vector<std::string> head;
    for (std::int16_t id : {208, 209, 210})
        head.push_back(legacyTextField(id, ""));
    // The ids are stored as decimal texts, not as numbers.
    for (auto [id, value] : {std::pair<std::int16_t, std::int32_t>{273, car.yearId},
                             {269, car.makeId}, {271, car.modelId}, {267, car.engineId}})
        head.push_back(legacyTextField(id, std::to_string(value)));
    head.push_back(legacyShortField(263, 3));
    head.push_back(legacyTextField(262, info_.yearText()));
    head.push_back(legacyTextField(260, info_.makeText()));
    head.push_back(legacyTextField(261, info_.modelText()));
    head.push_back(legacyTextField(258, info_.engineText()));
    head.push_back(legacyTextField(259, std::to_string(info_.carId())));
    head.push_back(legacyTextField(252, info_.serviceTech()));
    head.push_back(legacyTextField(244, info_.serviceWriter()));
    head.push_back(legacyTextField(211, info_.customerName()));
    head.push_back(legacyTextField(233, info_.mileage()));
    // The count is capped at what the 16-bit field holds; the lines themselves are still all
    // written.
    head.push_back(legacyShortField(218, static_cast<std::int16_t>(std::min(lines, 32767))));
    for (std::int16_t id : {207, 206, 205})
        head.push_back(legacyLongField(id, 0));

    std::vector<std::string> rates;
    for (std::int16_t id : {249, 245, 246, 247, 248, 201, 250})
        rates.push_back(legacyTextField(id, ""));
    for (auto [id, index] : {std::pair<std::int16_t, int>{227, EstimateRateValues::LaborRate1},
                             {228, EstimateRateValues::LaborRate2},
                             {229, EstimateRateValues::LaborRate3}})
        rates.push_back(legacyFloatField(id, toFloat(rates_.value(index))));
    // Taxes and markups take the eight-byte form, unlike the labor rates above, which take four
    // bytes.
    for (auto [id, index] : {std::pair<std::int16_t, int>{238, EstimateRateValues::PartsTax},
                             {230, EstimateRateValues::LaborTax},
                             {237, EstimateRateValues::OePartsMarkup},
                             {274, EstimateRateValues::ApoPartsMarkup},
                             {226, EstimateRateValues::LaborMarkup}})
        rates.push_back(legacyFloatField(id, toFloat(rates_.value(index)), LegacyDouble));
    rates.push_back(legacyFloatField(223, 0));
    rates.push_back(legacyFloatField(200, 0));
    rates.push_back(legacyFloatField(203, 0, LegacyDouble));
    for (std::int16_t id : {217, 219, 204, 224, 202})
        rates.push_back(legacyShortField(id, 0));

    std::string out = packLegacyRecord(LegacyEstimateHead, head).value_or("") +
                      packLegacyRecord(LegacyEstimateRates, rates).value_or("");
    layoutLines([&](EstimateNode& line) { out += lineRecord(line); });
    return out;
}

// On failure errno is set to 0 where this method itself refuses, for want of a usable number or of
// a readable index, so that a stale error isn't reported.
bool Estimate::exportOlderFiles(const EstimateFiles& folder)
{
    std::string older = info_.olderFileName();
    // A valid older name is reused, so saving again replaces the same file. Otherwise the name is
    // derived from the number in the estimate's own file name.
    if (!olderFileNumber(older)) {
        auto number = estimateFileNumber(info_.fileName());
        if (!number) {
            errno = 0;
            return false;
        }
        older = olderFileName(*number);
    }

    // The index is read, changed and written back under the folder's lock, so that two
    // computers exporting at once both keep their entries.
    EstimateFolderLock lock(folder);
    if (!lock.held()) {
        if (errno == EEXIST)
            errno = EBUSY;  // held by another computer all the while
        return false;
    }
    std::string indexPath = folder.file(EstimateFiles::kOlderIndexName);
    std::string indexBytes;
    // An absent index counts as empty, but one that exists and can't be read stops the export
    // before any file is written, so its entries aren't lost.
    if (platform::fileExists(indexPath) &&
        !kez::readFile(indexPath, indexBytes, kMaxOlderIndexBytes)) {
        errno = 0;
        return false;
    }
    std::optional<std::vector<OlderIndexEntry>> read = readOlderIndex(indexBytes);
    if (!read) {
        errno = 0;
        return false;
    }
    std::vector<OlderIndexEntry>& entries = *read;

    std::string estimate = writeOlderEstimate();
    announceFolderChange("older estimate");
    // The estimate is written before the index, so a failure here leaves the index without an
    // entry for a file that was not written.
    if (!platform::writeFileAtomically(folder.file(older), estimate))
        return false;
    // A "last.est" that cannot be written is left as it is; the index still takes the estimate.
    platform::writeFileAtomically(folder.file(EstimateFiles::kLastOlderFileName), estimate);

    // The earlier entry for this file goes, whatever the case of its name, so saving again moves
    // the estimate to the front instead of listing it twice.
    std::erase_if(entries, [&](const OlderIndexEntry& e) {
        return platform::equalsIgnoreCase(e.olderFile, older);
    });
    auto entry = packLegacyRecord(LegacyIndexEntry, {legacyTextField(216, info_.estimateName()),
                                                     legacyTextField(215, older),
                                                     legacyTextField(214, olderDate())});
    // The front is the newest place, and the cut below drops entries from the back.
    entries.insert(entries.begin(), {entry.value_or(""), older});

    std::string rewritten;
    for (size_t i = 0; i < entries.size() && i < kOlderIndexLength; ++i)
        rewritten += entries[i].record;
    announceFolderChange("older index");
    if (!platform::writeFileAtomically(indexPath, rewritten))
        return false;
    // Surplus files go only after the shortened index is on disk; if that write fails, they are
    // still there for the old index. With 200 other entries the new one makes 201, and the entry
    // at index 200 loses its file. Only names with a valid older file number are removed, so a
    // damaged or empty name in the index deletes nothing.
    for (size_t i = kOlderIndexLength; i < entries.size(); ++i)
        if (olderFileNumber(entries[i].olderFile))
            ::unlink(folder.file(entries[i].olderFile).c_str());
    return true;
}

}  // namespace kez
