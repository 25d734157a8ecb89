#pragma once
// The whole-file tables of specifications: units of measure, conversions, specification types
// and specification images. Their offsets come from the index header (from version "2.0"; 0 is
// a table the data base lacks); each table is loaded on first use and kept.

#include <cstdint>
#include <string>
#include <vector>

namespace kez {

class KezDb;

// A row of 116 bytes, or of 120 above version "2.0".
struct UnitRow {
    static constexpr size_t kNameWidth = 80;
    static constexpr size_t kDisplayWidth = 32;

    std::int32_t id = 0;
    std::string name;
    std::string display;
    std::int32_t extra = 0;  // from "2.1": the row's last 4 bytes; kept, not interpreted here
};

struct SpecTypeRow {
    static constexpr size_t kWidth = 70;
    static constexpr size_t kNameWidth = 64;

    std::int32_t id = 0;
    std::string name;
    std::int16_t flags = 0;
};

struct ConversionRow {
    static constexpr size_t kWidth = 84;
    static constexpr size_t kNumberWidth = 12;  // a decimal text, not terminated when full

    std::int32_t values[3] = {};
    float numbers[6] = {};
};

struct SpecImageRow {
    static constexpr size_t kWidth = 36;
    static constexpr size_t kNameWidth = 32;

    std::string name;
    std::int32_t offset = 0;  // of the image block
};

class SpecTables {
public:
    template <class Row>
    struct Table {
        std::int32_t offset = 0;  // 0: the data base has no such table
        bool loaded = false;
        std::vector<Row> rows;

        void reset(std::int32_t tableOffset) { *this = Table{tableOffset, false, {}}; }
    };

    explicit SpecTables(KezDb& db) : db_(db) {}

    // Offsets from the index header; tables loaded before are dropped.
    void setOffsets(std::int32_t units, std::int32_t conversions, std::int32_t types,
                    std::int32_t images);

    // Each loads its table from its block: KezDbException 2010 when the block has another type.
    void readUnits();
    void readTypes();
    void readConversions();
    void readImages();

    // Before version "2.0": KezDbException 2009. Null when the table is absent or has no row
    // with the id; with the setting "Options"/"IN_HOUSE" an unknown id is also shown in an
    // error box.
    const UnitRow* findUnit(std::int32_t id);
    // Null when the table is absent; KezDbException 2005 when no row has the id.
    const SpecTypeRow* findType(std::int32_t id);
    // The first row whose name equals the name without regard to case; null when the table is
    // absent; KezDbException 2005 when no row has the name.
    const SpecImageRow* findImage(const std::string& name);

    const Table<UnitRow>& units() const { return units_; }
    const Table<SpecTypeRow>& types() const { return types_; }
    const Table<ConversionRow>& conversions() const { return conversions_; }
    const Table<SpecImageRow>& images() const { return images_; }

private:
    template <class Row, class ReadRow>
    void load(Table<Row>& table, int type, size_t width, ReadRow readRow);

    KezDb& db_;
    Table<UnitRow> units_;
    Table<SpecTypeRow> types_;
    Table<ConversionRow> conversions_;
    Table<SpecImageRow> images_;
};

}  // namespace kez
