#include "data/SpecTables.h"

#include <cstdlib>

#include "data/BlockType.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"
#include "platform/os/Text.h"
#include "settings/ProfileFunctions.h"
#include "resources/data/DataResources.h"

namespace kez {

namespace {

constexpr UINT kUnknownUnitString = IDS_UNKNOWN_UNIT;
constexpr DWORD kUnknownUnitHelpId = IDH_UNKNOWN_UNIT;

template <class Row>
const Row* firstRow(const std::vector<Row>& rows, auto matches)
{
    for (const auto& row : rows)
        if (matches(row))
            return &row;
    return nullptr;
}

}  // namespace

void SpecTables::setOffsets(std::int32_t units, std::int32_t conversions, std::int32_t types,
                            std::int32_t images)
{
    units_.reset(units);
    conversions_.reset(conversions);
    types_.reset(types);
    images_.reset(images);
}

template <class Row, class ReadRow>
void SpecTables::load(Table<Row>& table, int type, size_t width, ReadRow readRow)
{
    table.rows = readTableRows<Row>(db_, table.offset, type, width, readRow);
    table.loaded = true;
}

void SpecTables::readUnits()
{
    bool hasExtra = db_.compareVersion("2.1") >= 0;
    auto readRow = [hasExtra](ByteReader& r) {
        UnitRow row;
        r.readInt(row.id);
        row.name = readFixedText(r, UnitRow::kNameWidth);
        row.display = readFixedText(r, UnitRow::kDisplayWidth);
        if (hasExtra)  // the row's last 4 bytes
            r.readInt(row.extra);
        return row;
    };
    load(units_, UnitTableBlock, static_cast<size_t>(KezDb::readVersionWidth(db_.version())),
         readRow);
}

void SpecTables::readTypes()
{
    auto readRow = [](ByteReader& r) {
        SpecTypeRow row;
        r.readInt(row.id);
        row.name = readFixedText(r, SpecTypeRow::kNameWidth);
        r.readShort(row.flags);
        return row;
    };
    load(types_, SpecTypeTableBlock, SpecTypeRow::kWidth, readRow);
}

void SpecTables::readConversions()
{
    auto readRow = [](ByteReader& r) {
        ConversionRow row;
        for (auto& value : row.values)
            r.readInt(value);
        for (auto& number : row.numbers)
            number = std::strtof(readFixedText(r, ConversionRow::kNumberWidth).c_str(), nullptr);
        return row;
    };
    load(conversions_, ConversionTableBlock, ConversionRow::kWidth, readRow);
}

void SpecTables::readImages()
{
    auto readRow = [](ByteReader& r) {
        SpecImageRow row;
        row.name = readFixedText(r, SpecImageRow::kNameWidth);
        r.readInt(row.offset);
        return row;
    };
    load(images_, SpecImageTableBlock, SpecImageRow::kWidth, readRow);
}

const UnitRow* SpecTables::findUnit(std::int32_t id)
{
    if (db_.compareVersion("2.0") < 0)
        throw KezDbException(MessageCode::NotImplemented, "UOM Table retrieval", "KEZ Databases",
                             "that are pre 2.0");
    if (units_.offset == 0)
        return nullptr;
    if (!units_.loaded)
        readUnits();
    if (const auto* row = firstRow(units_.rows, [id](const UnitRow& r) { return r.id == id; }))
        return row;
    if (!getProfileString("Options", "IN_HOUSE", "").empty())
        platform::showMessageBox(
            nullptr, formatMessage(platform::StringTable::text(kUnknownUnitString), {id}), "",
            MB_OK | MB_ICONERROR | MB_HELP, kUnknownUnitHelpId);
    return nullptr;
}

const SpecTypeRow* SpecTables::findType(std::int32_t id)
{
    if (types_.offset == 0)
        return nullptr;
    if (!types_.loaded)
        readTypes();
    if (const auto* row = firstRow(types_.rows, [id](const SpecTypeRow& r) { return r.id == id; }))
        return row;
    throw KezDbException(MessageCode::BadData, "Type Table retrieval", id);
}

const SpecImageRow* SpecTables::findImage(const std::string& name)
{
    if (images_.offset == 0)
        return nullptr;
    if (!images_.loaded)
        readImages();
    if (const auto* row = firstRow(images_.rows, [&](const SpecImageRow& r) {
            return platform::equalsIgnoreCase(r.name, name);
        }))
        return row;
    throw KezDbException(MessageCode::BadData, "Image Table retrieval", name);
}

}  // namespace kez
