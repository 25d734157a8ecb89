#include "pages/UnitConversion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/KezDb.h"
#include "platform/os/Text.h"

namespace kez {

namespace {

// A value has at most this many parts, each with its factor and addend.
constexpr size_t kMostParts = 3;
// Numbers (read and converted) at or beyond this are not values of a specification.
constexpr double kLargestValue = 1e9;
constexpr std::size_t kThousandsGroup = 3;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void addOnce(std::vector<std::int32_t>& list, std::int32_t id)
{
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

std::string trimLeadingSpace(std::string text)
{
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.erase(0, start);
}

// The data base of the table when it has unit tables ("2.0" and later).
KezDb* unitDb(const SpecificationData& data)
{
    KezDb* db = data.db();
    return db && db->compareVersion("2.0") >= 0 ? db : nullptr;
}

const UnitRow* findUnit(KezDb* db, std::int32_t id)
{
    return db && id > 0 ? db->specTables().findUnit(id) : nullptr;
}

// The specification type of a unit row (the row's last field, from "2.1").
std::int32_t unitType(const UnitRow& unit) { return unit.extra; }

const std::vector<ConversionRow>& readConversions(KezDb& db)
{
    SpecTables& tables = db.specTables();
    if (tables.conversions().offset != 0)
        tables.readConversions();
    return tables.conversions().rows;
}

// Calls visit(entry) for the first entry at every row and column of the table.
template <class Data, class Visit>
void forEachPosition(Data& data, Visit visit)
{
    for (std::int32_t row = 1; row <= data.rowCount(); ++row)
        for (std::int32_t column = 1; column <= data.columnRecordCount(); ++column)
            if (auto* entry = data.findEntry(row, column))
                visit(*entry);
}

// Whether the characters a number was read from make one number: every comma separates a group
// of three digits, and no second point or comma-led fraction follows.
bool isWholeNumber(std::string_view read, std::string_view rest)
{
    for (size_t i = 0; i < read.size(); ++i) {
        if (read[i] != ',')
            continue;
        size_t digits = 0;
        while (i + 1 + digits < read.size() && isDigit(read[i + 1 + digits]))
            ++digits;
        if (digits != kThousandsGroup)
            return false;
    }
    return !(rest.size() >= 2 && (rest[0] == '.' || rest[0] == ',') && isDigit(rest[1]));
}

// One part of a value converted by a factor and an addend; nothing when a number of it cannot be
// read.
std::optional<std::string> convertPart(const std::string& part, double factor, double addend)
{
    if (factor == 1 && addend == 0)
        return part;
    std::string out;
    size_t position = 0;
    while (position < part.size()) {
        size_t before = position;
        out += scanSpecText(part, "0123456789", position);
        size_t numberStart = position;
        std::string number = scanSpecNumber(part, position);
        if (!number.empty()) {
            std::string_view read =
                std::string_view(part).substr(numberStart, position - numberStart);
            if (std::none_of(number.begin(), number.end(), isDigit)) {
                out += read;  // a sign without digits is text
            } else {
                double value = std::strtod(number.c_str(), nullptr);
                double converted = value * factor + addend;
                if (!isWholeNumber(read, std::string_view(part).substr(position)) ||
                    !(std::fabs(value) < kLargestValue) || !(std::fabs(converted) < kLargestValue))
                    return std::nullopt;
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%8.4f", converted);
                std::string text = buffer;
                if (text.find('.') != std::string::npos)
                    text = trimTrailingZeros(text);
                text = trimLeadingSpace(text);
                if (!out.empty() && out.back() == '-' && converted < 0)
                    text.erase(0, 1);
                out += text;
            }
        }
        if (position == before)  // neither text nor number: keep the character as it is
            out += part[position++];
    }
    return out;
}

// The value split at "at", or else at "@", into at most three parts (the last holds the rest);
// the last part without leading white space.
std::vector<std::string> valueParts(const std::string& raw)
{
    std::string separator = raw.find("at") != std::string::npos ? "at" : "@";
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = raw.find(separator); at != std::string::npos && parts.size() + 1 < kMostParts;
         at = raw.find(separator, start)) {
        parts.push_back(raw.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(trimLeadingSpace(raw.substr(start)));
    return parts;
}

}  // namespace

std::string formatSpecValue(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (text == "-")
        return {};
    std::string joined;
    joined.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            joined += ' ';
            ++i;
        } else {
            joined += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
        }
    }
    if (joined.size() > 1 && joined.front() == '<' && joined.back() == '>')
        joined = joined.substr(1, joined.size() - 2);
    return joined;
}

std::string scanSpecNumber(std::string_view text, size_t& position)
{
    std::string number;
    bool point = false;
    bool minus = false;
    for (; position < text.size(); ++position) {
        char c = text[position];
        if (point && c == '.')
            break;
        if (c == '-' && (!number.empty() || minus))
            break;
        if (c == '.') {
            point = true;
            if (position + 1 >= text.size() || !isDigit(text[position + 1]))
                break;
        }
        if (c == '-')
            minus = true;
        if (c != '.' && c != ',' && c != '-' && !isDigit(c))
            break;
        if (c != ',')
            number += c;
    }
    return number;
}

std::string scanSpecText(std::string_view text, std::string_view stops, size_t& position)
{
    if (position == 0 && !text.empty() && text[0] == '-')
        return {};
    std::string out;
    bool pointStops = false;
    bool wordCopied = false;
    for (; position < text.size(); ++position) {
        char c = text[position];
        if (stops.find(c) != std::string_view::npos || (pointStops && (c == '.' || c == '-')))
            break;
        out += c;
        if (c != ' ')
            wordCopied = true;
        else if (wordCopied)
            pointStops = true;
    }
    return out;
}

std::string trimTrailingZeros(std::string text)
{
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

std::optional<std::string> formatConvertedValue(const std::string& raw, bool convertible,
                                                const ConversionRow& conversion, KezDb* db)
{
    std::vector<std::string> parts = valueParts(raw);
    if (convertible) {
        for (size_t n = 0; n < parts.size(); ++n) {
            if (parts[n].empty())
                continue;
            auto converted =
                convertPart(parts[n], conversion.numbers[2 * n], conversion.numbers[2 * n + 1]);
            if (!converted)
                return std::nullopt;
            parts[n] = *converted;
        }
    }
    std::string value = parts[0];
    for (size_t n = 1; n < parts.size(); ++n)
        value += " at " + parts[n];
    return appendUnitText(value, convertible ? conversion.values[2] : conversion.values[1], db);
}

void specUnitTypes(const SpecificationData& data, std::vector<std::int32_t>& types)
{
    KezDb* db = unitDb(data);
    forEachPosition(data, [&](const SpecificationEntry& entry) {
        if (const UnitRow* unit = findUnit(db, entry.unitId))
            addOnce(types, unitType(*unit));
    });
}

void specTargetUnits(const SpecificationData& data, std::int32_t type,
                     std::vector<std::int32_t>& units)
{
    KezDb* db = data.db();
    if (!db || db->compareVersion("2.0") <= 0)
        return;
    const std::vector<ConversionRow> conversions = readConversions(*db);
    forEachPosition(data, [&](const SpecificationEntry& entry) {
        if (entry.unitId <= 0 || !entry.convertible)
            return;
        const UnitRow* unit = findUnit(db, entry.unitId);
        if (!unit || unit->display.empty() || unitType(*unit) != type || conversions.empty())
            return;
        bool offered = false;
        for (const ConversionRow& conversion : conversions)
            if (conversion.values[1] == entry.unitId) {
                addOnce(units, conversion.values[2]);
                offered = true;
            }
        if (offered)
            addOnce(units, entry.unitId);
    });
}

void sortUnitsByAbbreviation(const SpecificationData& data, std::int32_t type,
                             std::vector<std::int32_t>& units)
{
    KezDb* db = unitDb(data);
    if (units.empty() || !db)
        return;
    std::vector<std::string> abbreviations;
    for (std::int32_t id : units)
        if (const UnitRow* unit = findUnit(db, id))
            abbreviations.push_back(platform::toUpper(unit->display));
    std::sort(abbreviations.begin(), abbreviations.end());
    units.clear();
    const auto& rows = db->specTables().units().rows;
    for (const std::string& abbreviation : abbreviations)
        for (const UnitRow& row : rows)
            if (unitType(row) == type && platform::equalsIgnoreCase(row.display, abbreviation))
                addOnce(units, row.id);
}

std::vector<ConversionRow> selectConversions(const SpecificationData& data, std::int32_t target)
{
    std::vector<ConversionRow> selected;
    if (KezDb* db = unitDb(data))
        for (const ConversionRow& conversion : readConversions(*db))
            if (conversion.values[2] == target)
                selected.push_back(conversion);
    return selected;
}

void convertSpecTableUnits(SpecificationData& data, std::int32_t target)
{
    const std::vector<ConversionRow> conversions = selectConversions(data, target);
    KezDb* db = data.db();
    forEachPosition(data, [&](SpecificationEntry& entry) {
        if (target == entry.unitId) {
            entry.value = appendUnitText(entry.storedValue, target, db);
            entry.currentUnitId = target;
            return;
        }
        for (const ConversionRow& conversion : conversions) {
            if (conversion.values[1] != entry.unitId)
                continue;
            if (auto text =
                    formatConvertedValue(entry.storedValue, entry.convertible, conversion, db)) {
                entry.value = *text;
                entry.currentUnitId = target;
            } else {
                entry.value = appendUnitText(entry.storedValue, entry.unitId, db);
                entry.currentUnitId = entry.unitId;
            }
        }
    });
}

void restoreSpecTableUnits(SpecificationData& data)
{
    KezDb* db = data.db();
    forEachPosition(data, [&](SpecificationEntry& entry) {
        if (entry.unitId <= 0 || entry.currentUnitId == entry.unitId)
            return;
        entry.value = appendUnitText(entry.storedValue, entry.unitId, db);
        entry.currentUnitId = entry.unitId;
    });
}

std::vector<std::int32_t>& appliedSpecConversions()
{
    static std::vector<std::int32_t> units;
    return units;
}

}  // namespace kez
