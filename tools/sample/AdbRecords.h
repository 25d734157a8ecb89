#pragma once
// Node records of the data-base format, written as the version of the writer lays them out.
// Each add function gives the node the writer's next id and answers its block; the record
// functions answer the data alone, for blocks reserved before.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/AdbWriter.h"

namespace kez::sample {

struct AdbComponent {
    std::string name;
    BlockRef children = kNoBlock;  // Ranges block
    // Ranges block whose child for a vehicle is a block with the manufacturer's name.
    BlockRef mfgLink = kNoBlock;
    std::uint8_t componentClass = 'C';  // written above "1.4"
    std::int32_t compId = 0;            // written above "2.0"
};

// Table of contents (type 1): name, child list.
BlockData tocRecord(std::int32_t id, const std::string& name, BlockRef children);
BlockRef addToc(AdbWriter& writer, const std::string& name, BlockRef children = kNoBlock);

// Information type (type 2): name (below "1.7" only), IT id, child list.
BlockData informationTypeRecord(const AdbWriter& writer, std::int32_t id, const std::string& name,
                                std::int32_t itId, BlockRef children);
BlockRef addInformationType(AdbWriter& writer, std::int32_t itId, BlockRef children = kNoBlock,
                            const std::string& name = "");

// Component (type 0): name, child list, an unused int32, manufacturer link, class, component id.
BlockData componentRecord(const AdbWriter& writer, std::int32_t id, const AdbComponent& component);
BlockRef addComponent(AdbWriter& writer, const AdbComponent& component);

// A component's manufacturer name: a "Bit Mask" block below "1.8", else a "Manufacturer Cross
// Reference" block; the name comes first.
BlockRef addMfgName(AdbWriter& writer, const std::string& name);

// Article (type 4) and its text block (type 13, or 41 for HTML): id, a flag byte, a time stamp,
// the image count (above "1.6"), the text.
BlockRef addArticle(AdbWriter& writer, const std::string& text, bool html = false,
                    std::int8_t imageCount = 0);
BlockRef addArticle(AdbWriter& writer, const BlockData& text, bool html = false,
                    std::int8_t imageCount = 0);

// Article text whose figures and links name blocks by their offsets, filled in at layout.
class ArticleText {
public:
    ArticleText& text(const std::string& text);
    // Markup: the introducer, the block's offset and the final character: '@' a figure (an image
    // record), '>' a hyperlink and '<' a metalink (a link list of node paths).
    ArticleText& sequence(BlockRef block, char final);
    ArticleText& figure(BlockRef image) { return sequence(image, '@'); }
    ArticleText& hyperlink(BlockRef links) { return sequence(links, '>'); }
    ArticleText& metalink(BlockRef links) { return sequence(links, '<'); }
    // The end of the metalink: its text is what stands between the two.
    ArticleText& metalinkEnd();
    // HTML: the image-button placeholder of a figure, a hyperlink without text, a metalink.
    ArticleText& htmlFigure(BlockRef image);
    ArticleText& htmlHyperlink(BlockRef links);
    ArticleText& htmlMetalink(BlockRef links, const std::string& text);

    const BlockData& data() const { return data_; }

private:
    BlockData data_;
};

// A table block (type 15: title, then the table data) and a table record (type 7) naming it.
// Read through a table record, the block also starts with an id (addTableDataWithId).
BlockRef addTableData(AdbWriter& writer, const std::string& title, const std::string& data);
BlockRef addTableDataWithId(AdbWriter& writer, const std::string& title, const std::string& data);
BlockRef addTableRecord(AdbWriter& writer, BlockRef table);

// Technical service bulletin (type 3): name, child list, the child-type mask (low word above
// "1.7", high word above "1.9"), number, date, synopsis, customer interest (above "1.7").
struct AdbBulletin {
    std::string name;
    BlockRef children = kNoBlock;
    std::uint32_t maskLow = 0;
    std::uint32_t maskHigh = 0;
    std::string number;
    std::string date;
    std::string synopsis;
    std::int8_t customerInterest = 0;
};
BlockRef addBulletin(AdbWriter& writer, const AdbBulletin& bulletin);

// PROM record (type 6): scan id, ext id, bcc, number, note, superseding part number and scan id,
// then the bulletins (int16 count, make and number of each).
struct AdbProm {
    std::string scanId;
    std::string extId;
    std::string bcc;
    std::string number;
    std::string note;
    std::string superPartNum;
    std::string superScanId;
    std::vector<std::pair<std::string, std::string>> bulletins;  // make, number
};
BlockRef addProm(AdbWriter& writer, const AdbProm& prom);

// Maintenance service interval (type 32).
struct AdbServiceInterval {
    std::int32_t mileage = 0;
    std::int32_t itId = 0;
    std::int32_t compId = 0;
    std::string compName;
    bool severe = false;
    // As the data holds it: 'S' service, 'E' emission, 'B' both, 'V' (service) or a blank.
    char warranty = ' ';
    std::string qualifier;
    std::string lubeNote;
    std::string notes;
};
BlockRef addServiceInterval(AdbWriter& writer, const AdbServiceInterval& interval);

// A part block (type 21: an unused int32, manufacturer, number, price, description), shared by
// the part records (type 8: the spot above "1.6", the part block's offset) that name it.
struct AdbPartData {
    std::string manufacturer;
    std::string number;
    std::string price;
    std::string description;
};
BlockRef addPartData(AdbWriter& writer, const AdbPartData& part);
BlockRef addPart(AdbWriter& writer, BlockRef partData, const std::string& spot = "");

// Labor operation (type 9): labor type, regular time, warranty time, skill level, description.
struct AdbLabor {
    std::uint8_t laborType = 'R';
    std::string regularTime;
    std::string warrantyTime;
    std::uint8_t skillLevel = 0;
    std::string description;
};
BlockRef addLabor(AdbWriter& writer, const AdbLabor& labor);

// Aftermarket part (type 23): ambiguous flag, high price, low price, unit of measure.
struct AdbAmPart {
    bool ambiguous = false;
    std::string hiPrice;
    std::string loPrice;
    std::string uom;
};
BlockRef addAmPart(AdbWriter& writer, const AdbAmPart& part);

// A bitmap block (type 19): compression type, orientation, width, height, the resolution (above
// "1.9"), the coded data.
struct AdbBitmap {
    std::uint8_t compression = 0;
    std::uint8_t orientation = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t resolution = 200;
    std::string data;
};
BlockRef addBitmap(AdbWriter& writer, const AdbBitmap& bitmap);

struct AdbHotSpot {
    std::uint8_t kind = 0;
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    BlockRef target = kNoBlock;
};

// An image block (type 14: title, the time stamp above "1.7", hot spots, rows, pieces,
// caption) and an image record (type 5) naming it.
struct AdbImage {
    std::string title;
    std::int32_t timestamp = 0;
    std::vector<AdbHotSpot> hotSpots;
    std::uint8_t rows = 1;
    std::vector<BlockRef> pieces;  // bitmap blocks
    std::string caption;
};
BlockRef addImageBlock(AdbWriter& writer, const AdbImage& image);
BlockRef addImageRecord(AdbWriter& writer, BlockRef imageBlock);

// Raw 1-bit rows of a figure drawn from text rows: '#' is black, anything else white; each row
// is padded to whole bytes of the width.
std::string rawBitmapRows(const std::vector<std::string>& rows, int width);

// The text of a specification record: versions 0 (no "VERSION" line), 1, 2 and 3.
struct AdbSpecRecord {
    std::int32_t fields[6] = {};  // two numbers, a character (fields[2]) and three numbers
    std::vector<std::string> lines;
    std::string text;  // from version 2
};
struct AdbSpecCell {
    std::int32_t field1 = 0;
    char character = 'N';
    std::int32_t field2 = 0;
    std::string value;
    std::int32_t field3 = 0;
    std::string secondText;
    std::int32_t field4 = 0;  // up to version 2
    std::int32_t field5 = 0;
    std::int32_t unitId = 0;
    std::int32_t extra[4] = {};
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::string text;
    std::vector<std::string> lines;
};
struct AdbSpecification {
    int version = 3;  // 0: no "VERSION" line
    std::int32_t firstNumber = 1;
    std::int32_t headers[11] = {1, 'S', 0, 0xFF, 0, 0, 0x1000, 0, 0, 0, 0};  // h2 a character
    std::vector<AdbSpecRecord> rows;
    std::vector<AdbSpecRecord> columns;
    std::string tableText;
    std::vector<AdbSpecCell> cells;
    std::vector<std::string> noteLines;
    std::string notesText;  // from version 2
};
std::string specificationText(const AdbSpecification& spec);
// Specification record (type 31): id, name, the specification text.
BlockRef addSpecification(AdbWriter& writer, const std::string& name, const std::string& text);

}  // namespace kez::sample
