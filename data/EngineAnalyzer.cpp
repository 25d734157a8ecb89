/*
 * Ties the vehicle in an engine analyzer's text file to a car id of the repair data, and writes a
 * repair-data vehicle back into that file as a section. For import, readAnalyzerVehicle fills a
 * SunCarInfo, SunCarMap hashes it to one bucket of the map and loads that bucket's records, and
 * SunVehicleMatch filters them by the choices of make, model and engine, in that order, until a
 * car id results. Export runs from the car id through the map's car-id table to a record and then
 * to text. SunCarMap's field readers share one buffer and file position, so open() and then
 * seekTo() must succeed before a record is read.
 */
#include "data/EngineAnalyzer.h"

#include <algorithm>
#include <cstdlib>

#include "data/DataFolders.h"
#include "data/KezException.h"
#include "data/VehicleSeams.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

// The analyzer reads lines into a buffer of 90 characters.
constexpr size_t kMaxLine = 89;
// A map field longer than this is cut (the file is still read to the field's end).
constexpr size_t kMaxField = 255;
// Has to agree with the hash that grouped the map's records; another value would send lookups to
// the wrong buckets.
constexpr std::uint32_t kHashSeed = 0x6662BB;

// The keys of "c:\vid.dat" in table order, with the field each fills when read.
struct AnalyzerKey {
    const char* key;
    int field;  // -1: not read
};

// DOMES is listed but not read, so the vehicle's Market stays empty, which fieldMatches accepts
// against every market in the map.
constexpr AnalyzerKey kKeys[] = {
    {"YEAR", SunCarInfo::Year},          {"MAKE", SunCarInfo::Make},
    {"MODEL", SunCarInfo::Model},        {"ENGINE", SunCarInfo::Engine},
    {"DOMES", -1},                       {"CYL", SunCarInfo::Cylinders},
    {"CID", SunCarInfo::Displacement},   {"LITERS", SunCarInfo::Liters},
    {"TRANS", SunCarInfo::Transmission}, {"FUEL", SunCarInfo::Fuel},
    {"AREA", SunCarInfo::Area},
};

constexpr const char* kApplicationKey = "APPLICATION";

// The order of a map record's fields.
constexpr SunCarInfo::Field kRecordOrder[] = {
    SunCarInfo::Year,         SunCarInfo::Make,        SunCarInfo::Engine,
    SunCarInfo::Market,       SunCarInfo::Cylinders,   SunCarInfo::Displacement,
    SunCarInfo::Liters,       SunCarInfo::Transmission, SunCarInfo::Fuel,
    SunCarInfo::Area,         SunCarInfo::RepairMake,  SunCarInfo::RepairModel,
    SunCarInfo::RepairEngine, SunCarInfo::CarId,
};

// The fields a candidate must match.
constexpr SunCarInfo::Field kMatchedFields[] = {
    SunCarInfo::Year,         SunCarInfo::RepairMake, SunCarInfo::RepairModel,
    SunCarInfo::RepairEngine, SunCarInfo::Market,     SunCarInfo::Cylinders,
    SunCarInfo::Displacement, SunCarInfo::Liters,     SunCarInfo::Transmission,
    SunCarInfo::Fuel,         SunCarInfo::Area,
};

// Text without leading digits gives 0, and numbers beyond 32 bits are held at the nearest limit
// instead of wrapping round.
std::int32_t toInt32(const std::string& text)
{
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A line of a text file: its text, and the line as it stands in the file.
struct Line {
    std::string text;
    std::string raw;  // as in the file, line end included
};

// Keeps two forms of each line because parsing needs the bare text while export copies the raw
// bytes back unchanged. "A\r\nB" gives the texts "A" and "B" with the raws "A\r\n" and "B"; a last
// line without a line end still counts, and empty input gives no lines.
std::vector<Line> splitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        size_t next = end == std::string::npos ? bytes.size() : end + 1;
        Line line;
        line.raw = bytes.substr(start, next - start);
        line.text = bytes.substr(start, (end == std::string::npos ? bytes.size() : end) - start);
        if (!line.text.empty() && line.text.back() == '\r')
            line.text.pop_back();
        lines.push_back(std::move(line));
        start = next;
    }
    return lines;
}

// A line split at the first blank or '=' into key and value.
void splitKey(const std::string& text, std::string& key, std::string& value)
{
    // Only the first separator splits, so the blanks inside a value survive: "APPLICATION=Sun VIP
    // Engine Analysis" keeps its whole section name. Anything past the analyzer's line limit is
    // ignored, and a line without a separator becomes a key with an empty value.
    std::string line = text.substr(0, kMaxLine);
    size_t at = line.find_first_of(" =");
    key = line.substr(0, at);
    value = at == std::string::npos ? std::string() : line.substr(at + 1);
}

bool readTextFile(const char* path, std::string& bytes)
{
    auto host = platform::hostPath(path);
    return host && platform::readWholeFile(*host, bytes);
}

// The test is one-sided: an empty or "ALL" value on the wanted side accepts anything, whereas
// "ALL" on the offered side gets no special treatment.
bool fieldMatches(const std::string& wanted, const std::string& offered)
{
    return wanted.empty() || wanted == "ALL" || wanted == offered;
}

// The analyzer's market letter for a map's market code.
std::string analyzerMarket(const std::string& code)
{
    if (code.empty())
        return " ";
    // Only the first character picks a letter; a code that begins with any other character is
    // passed on whole.
    switch (code[0]) {
    case 'A': case 'J': case 'N': return "T";
    case 'C': case 'Z': return "D";
    case 'F': return "I";
    }
    return code;
}

// A value starting with '-' stands for "ALL", the reverse of the "---" that lookupKey puts in for
// it. The length limit covers key, '=' and value together, and the line end is added after the cut
// so that it is never lost.
void appendLine(std::string& out, const std::string& key, const std::string& value)
{
    std::string line = key + "=" + (!value.empty() && value[0] == '-' ? "ALL" : value);
    out += line.substr(0, kMaxLine) + "\r\n";
}

// Takes its own copy of the record because the make is edited on the way.
std::string exportSection(SunCarInfo info)
{
    std::string out;
    appendLine(out, kApplicationKey, kExportSection);
    appendLine(out, "YEAR", info.s[SunCarInfo::Year]);
    std::string& make = info.s[SunCarInfo::Make];
    size_t open = make.find('(');
    size_t close = open == std::string::npos ? std::string::npos : make.find(')', open);
    // A map make such as "M (X)" is split into MODEL=X and MAKE=M, the blank before the
    // parenthesis being trimmed. The model must be written before the erase removes it. Without a
    // closed pair of parentheses the make goes out whole and no MODEL line is written.
    if (close != std::string::npos) {
        appendLine(out, "MODEL", make.substr(open + 1, close - open - 1));
        make.erase(open);
        while (!make.empty() && make.back() == ' ')
            make.pop_back();
    }
    appendLine(out, "MAKE", make);
    appendLine(out, "ENGINE", info.s[SunCarInfo::Engine]);
    appendLine(out, "DOMES", analyzerMarket(info.s[SunCarInfo::Market]));
    appendLine(out, "CYL", info.s[SunCarInfo::Cylinders]);
    appendLine(out, "CID", info.s[SunCarInfo::Displacement]);
    appendLine(out, "LITERS", info.s[SunCarInfo::Liters]);
    appendLine(out, "TRANS", info.s[SunCarInfo::Transmission]);
    appendLine(out, "FUEL", info.s[SunCarInfo::Fuel]);
    appendLine(out, "AREA", info.s[SunCarInfo::Area]);
    return out;
}

}  // namespace

std::unique_ptr<SunCarInfo> readAnalyzerVehicle()
{
    std::string bytes;
    if (!readTextFile(kAnalyzerVehicleFile, bytes))
        return nullptr;
    auto vehicle = std::make_unique<SunCarInfo>();
    bool inSection = false;
    std::string key, value;
    for (const Line& line : splitLines(bytes)) {
        splitKey(line.text, key, value);
        if (key == kApplicationKey) {
            // A second APPLICATION line after the analyzer's section has begun ends the reading,
            // so keys of later sections cannot overwrite its values.
            if (inSection)
                break;
            inSection = value == kAnalyzerSection;
            continue;
        }
        if (!inSection)
            continue;
        // When a key occurs twice in the section, the later value wins. A model of "ALL" is left
        // empty so that lookupKey does not append it to the make.
        for (const auto& k : kKeys)
            if (key == k.key && k.field >= 0 && !(k.field == SunCarInfo::Model && value == "ALL"))
                vehicle->s[k.field] = value;
    }
    if (vehicle->s[SunCarInfo::Year].empty())
        return nullptr;
    return vehicle;
}

// ---- SunCarMap ----

bool SunCarMap::open()
{
    error_ = false;
    bufferPos_ = bufferFill_ = 0;
    try {
        file_ = std::make_unique<FilePtr>(dataFilePath(LocalDataFolder, kVehicleMapFile), "rb");
        if (readHeader())
            return true;
    } catch (const KezException&) {
    } catch (const std::exception&) {
    }
    error_ = true;
    return false;
}

bool SunCarMap::readHeader()
{
    // A header already loaded is kept, so opening the same map object again only renews the file
    // handle and clears the buffer.
    if (valid_ != 0)
        return true;
    length_ = file_->size();
    if (length_ < kHeaderSize)
        return false;
    std::int32_t unused, bucketTable;
    file_->seek(0);
    file_->readInt(valid_);
    file_->readInt(unused);
    file_->readInt(carIdTable_);
    file_->readInt(bucketCount_);
    file_->readInt(bucketTable);
    // The sum is formed in 64 bits so that a huge count cannot wrap past the length check. The
    // count must be positive because loadCandidates divides by it. Setting valid_ back to 0 makes
    // the next open() read the header again.
    if (bucketCount_ <= 0 || bucketTable < 0 ||
        bucketTable + 4LL * bucketCount_ > static_cast<long long>(length_)) {
        valid_ = 0;
        return false;
    }
    std::vector<std::uint8_t> bytes(4 * static_cast<size_t>(bucketCount_));
    file_->seek(bucketTable);
    file_->read(bytes.data(), bytes.size());
    buckets_.resize(static_cast<size_t>(bucketCount_));
    for (size_t i = 0; i < buckets_.size(); ++i) {
        buckets_[i] = platform::getLEInt32(bytes.data() + 4 * i);
    }
    return true;
}

// Bytes still in the buffer count as unread even when the file position has reached the end of the
// file.
bool SunCarMap::atEnd() const
{
    return bufferPos_ >= bufferFill_ && (error_ || filePos_ >= length_);
}

char SunCarMap::nextChar()
{
    if (bufferPos_ >= bufferFill_) {
        if (atEnd())
            return '|';
        bufferPos_ = bufferFill_ = 0;
        // The request is cut to what the file still holds. With 1480 bytes left, the first fill
        // takes 1024 and the second 456.
        size_t n = static_cast<size_t>(std::min<long>(kBufferSize, length_ - filePos_));
        try {
            file_->seek(filePos_);
            file_->read(buffer_.data(), n);
        } catch (const KezException&) {
            error_ = true;
            return '|';
        }
        bufferFill_ = n;
        // Advanced only after a successful read, so it stays the offset of the first byte not yet
        // buffered.
        filePos_ += static_cast<long>(n);
    }
    return buffer_[bufferPos_++];
}

std::string SunCarMap::readField()
{
    std::string field;
    // Characters beyond the limit are dropped but still consumed; stopping early would make the
    // rest of this field pass for the next one.
    for (char c = nextChar(); c != '|'; c = nextChar())
        if (field.size() < kMaxField)
            field += c;
    return field;
}

std::int32_t SunCarMap::readNumberField() { return toInt32(readField()); }

// Expects the bucket number in front of the record to have been read already. Model stays empty,
// as the map has no such field.
SunCarInfo SunCarMap::readRecord()
{
    SunCarInfo info;
    for (SunCarInfo::Field field : kRecordOrder)
        info.s[field] = readField();
    nextChar();  // the record separator
    return info;
}

bool SunCarMap::seekTo(long long offset)
{
    // The buffer is emptied first, so that no bytes from the old position are served after the
    // jump.
    bufferPos_ = bufferFill_ = 0;
    if (offset < 0 || offset >= length_)
        return false;
    filePos_ = static_cast<long>(offset);
    return true;
}

// The table gives where each bucket's last record starts, not its first, so the beginning is found
// from the bucket before it. With a table of 0, 20, 0, 300, bucket 3 goes back past the empty
// bucket 2 to offset 20, skips that record and starts at the next one. Bucket 1 has no filled
// bucket before it and starts right after the header.
void SunCarMap::loadBucket(std::int32_t bucket)
{
    if (bucket < 0 || bucket >= bucketCount_ || buckets_[bucket] == 0)
        return;
    std::int32_t previous = bucket - 1;
    while (previous >= 0 && buckets_[previous] == 0)
        --previous;
    // The previous non-empty bucket's last record ends where this bucket begins.
    if (!seekTo(previous >= 0 ? buckets_[previous] : kHeaderSize))
        return;
    if (previous >= 0) {
        readNumberField();
        readRecord();
    }
    // The end of the file ends the bucket too: a file used up reads as empty fields, which
    // would otherwise pass for bucket 0 for ever.
    while (!atEnd() && readNumberField() == bucket)
        candidates_.push_back(readRecord());
}

// Year 1995, make M, model X and engine "ALL" give "1995|M X|---|". The form must stay exact,
// since a single different character changes the hash.
std::string SunCarMap::lookupKey(const SunCarInfo& vehicle)
{
    std::string make = vehicle.s[SunCarInfo::Make];
    if (!vehicle.s[SunCarInfo::Model].empty())
        make += " " + vehicle.s[SunCarInfo::Model];
    const std::string& engine = vehicle.s[SunCarInfo::Engine];
    return vehicle.s[SunCarInfo::Year] + "|" + make + "|" + (engine == "ALL" ? "---" : engine) +
           "|";
}

std::uint32_t SunCarMap::hashKey(const std::string& key)
{
    std::uint32_t h = kHashSeed;
    int shift = 0;
    for (char c : key) {
        // The byte is widened with its sign, so 0xE9 adds -23 rather than 233; unsigned arithmetic
        // then wraps in a defined way.
        auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
        h += value << shift;
        shift += 5;
        // Keeps the shift between 0 and 24. It runs 0, 5, 10, 15, 20, then 25 becomes 1, followed
        // by 6, 11 and so on, which spreads neighbouring characters over different bits.
        if (shift > 24)
            shift -= 24;
    }
    return h;
}

void SunCarMap::loadCandidates(const SunCarInfo& vehicle)
{
    // Cleared before opening, so a map that fails to open leaves no candidates from an earlier
    // vehicle. Pointers into the old list become invalid here.
    candidates_.clear();
    if (!open())
        return;
    auto bucket = hashKey(lookupKey(vehicle)) % static_cast<std::uint32_t>(bucketCount_);
    loadBucket(static_cast<std::int32_t>(bucket));
}

std::optional<SunCarInfo> SunCarMap::readByCarId(std::int32_t carId)
{
    if (!open())
        return std::nullopt;
    // With the table at offset 1000, car id 7 has its entry at 1028. The 64-bit sum and the check
    // below reject ids whose entry would lie outside the file.
    long long entry = carIdTable_ + 4LL * carId;
    if (carId < 0 || entry < 0 || entry + 4 > length_)
        return std::nullopt;
    std::int32_t offset = 0;
    try {
        file_->seek(static_cast<long>(entry));
        file_->readInt(offset);
    } catch (const KezException&) {
        return std::nullopt;
    }
    if (offset == 0 || !seekTo(offset))
        return std::nullopt;
    // The record starts with its bucket number, which is of no use here but must be passed over to
    // reach the first field.
    readNumberField();
    SunCarInfo info = readRecord();
    // A failed read ends the remaining fields as empty text, so the error flag is what tells a
    // broken record from a complete one.
    if (error_)
        return std::nullopt;
    return info;
}

// ---- SunVehicleMatch ----

SunVehicleMatch::SunVehicleMatch() : SunVehicleMatch(readAnalyzerVehicle()) {}

SunVehicleMatch::SunVehicleMatch(std::unique_ptr<SunCarInfo> vehicle)
    : vehicle_(std::move(vehicle))
{
    // Without a vehicle the lists stay empty and the choose methods return at once, so matches()
    // never meets a null vehicle.
    if (!vehicle_)
        return;
    map_.loadCandidates(*vehicle_);
    makes_ = distinct(SunCarInfo::RepairMake);
}

// Make and Engine are not compared here; they take part only through the lookup key that selected
// the bucket. Repair fields not yet chosen are empty and therefore restrict nothing.
bool SunVehicleMatch::matches(const SunCarInfo& candidate) const
{
    for (SunCarInfo::Field field : kMatchedFields)
        if (!fieldMatches(vehicle_->s[field], candidate.s[field]))
            return false;
    return true;
}

// Keeps the first matching candidate for each value, in map order. The pointers refer to the map's
// own candidate list and hold only until that list is loaded again.
std::vector<const SunCarInfo*> SunVehicleMatch::distinct(SunCarInfo::Field field) const
{
    std::vector<const SunCarInfo*> list;
    for (const SunCarInfo& candidate : map_.candidates()) {
        if (!matches(candidate))
            continue;
        bool seen = std::any_of(list.begin(), list.end(), [&](const SunCarInfo* listed) {
            return listed->s[field] == candidate.s[field];
        });
        if (!seen)
            list.push_back(&candidate);
    }
    return list;
}

void SunVehicleMatch::chooseMake(const std::string& make)
{
    if (!vehicle_)
        return;
    // Stored before the list is built, because matches() reads the choice from the vehicle itself.
    vehicle_->s[SunCarInfo::RepairMake] = make;
    if (make.empty())
        return;
    models_.clear();
    engines_.clear();
    models_ = distinct(SunCarInfo::RepairModel);
}

void SunVehicleMatch::chooseModel(const std::string& model)
{
    if (!vehicle_)
        return;
    vehicle_->s[SunCarInfo::RepairModel] = model;
    if (model.empty())
        return;
    engines_ = distinct(SunCarInfo::RepairEngine);
}

void SunVehicleMatch::chooseEngine(const std::string& engine)
{
    if (!vehicle_)
        return;
    vehicle_->s[SunCarInfo::RepairEngine] = engine;
    // Reset before the search, so an empty name or an engine without a match leaves 0 rather than
    // the previous car id.
    carId_ = 0;
    if (engine.empty())
        return;
    for (const SunCarInfo& candidate : map_.candidates())
        if (matches(candidate)) {
            carId_ = toInt32(candidate.s[SunCarInfo::CarId]);
            return;
        }
}

std::int32_t runSunCarSelect()
{
    // Lives only for this call, so the chooser must not keep the reference or pointers from its
    // lists.
    SunVehicleMatch match;
    return vehicleChooser().chooseAnalyzerVehicle(match);
}

// ---- Export ----

void exportToAnalyzer(std::int32_t carId)
{
    if (!platform::fileExists(dataFilePath(LocalDataFolder, kVehicleMapFile)) || !platform::fileExists(kAnalyzerVehicleFile))
        return;
    SunCarMap map;
    auto info = map.readByCarId(carId);
    // Fields read past the end of the file come back empty without an error, so a missing year is
    // also refused here.
    if (!info || info->s[SunCarInfo::Year].empty())
        return;

    std::string old;
    auto target = platform::hostPath(kAnalyzerVehicleFile);
    auto backup = platform::hostPath(kAnalyzerBackupFile);
    if (!target || !backup || !platform::readWholeFile(*target, old))
        return;
    std::string updated;
    bool copying = true;
    std::string key, value;
    // Drops an earlier export and keeps everything else byte for byte, including lines before the
    // first section. Sections A, "Brimolt Information", B become A, B, and the new export follows
    // at the end, so repeated exports do not pile up.
    for (const Line& line : splitLines(old)) {
        splitKey(line.text, key, value);
        if (key == kApplicationKey)
            copying = value != kExportSection;
        if (copying)
            updated += line.raw;
    }
    // Without this, the new APPLICATION line would be joined to an unfinished last line and not be
    // recognised as a section start.
    if (!updated.empty() && updated.back() != '\n')
        updated += "\r\n";
    updated += exportSection(*info);

    // The backup is written first; the analyzer's file is replaced only by a complete new one.
    if (platform::writeFileAtomically(*backup, old))
        platform::writeFileAtomically(*target, updated);
}

}  // namespace kez
