/*
 * Builds the binary records of a sample data base by appending fields to a BlockData in a fixed
 * order and handing the result to the AdbWriter under a block type. The writer's version decides
 * which optional fields go in, so one call can give different layouts. The blocks name each other
 * through the BlockRef that an add function returns, so children are added first, or reserved and
 * filled from a record function. A separate group of helpers writes specifications as line-based
 * text, which specificationText assembles and addSpecification stores as an ordinary text field.
 */
#include "tools/sample/AdbRecords.h"

#include <cstdio>

namespace kez::sample {

namespace {

constexpr std::int32_t kArticleTimestamp = 1767225600;  // 01/01/2026
constexpr char kIntroducer = static_cast<char>(0x9B);

// A line of a specification text.
void specLine(std::string& out, const std::string& text)
{
    out += text;
    out += '\n';
}

// A character line; the character 0 is an empty line.
void specCharacter(std::string& out, std::int32_t c)
{
    specLine(out, c ? std::string(1, static_cast<char>(c)) : std::string());
}

// The longest results are eleven characters, as in "-2147483648", and eight hex digits, so sixteen
// bytes hold either with the terminator. Negative values in hex come out as their unsigned bit
// pattern: -1 gives "FFFFFFFF".
void specNumber(std::string& out, std::int32_t value, bool hex = false)
{
    char text[16];
    std::snprintf(text, sizeof text, hex ? "%X" : "%d", value);
    specLine(out, text);
}

// The count line comes first so that a reader knows where the list stops; an empty list is the
// single line "0".
void specLines(std::string& out, const std::vector<std::string>& lines)
{
    specNumber(out, static_cast<std::int32_t>(lines.size()));
    for (const auto& line : lines)
        specLine(out, line);
}

// A length line and, when the text is not empty, the text itself (counted, so it may hold line
// feeds).
void specCountedText(std::string& out, const std::string& text)
{
    // No line feed follows the text, so whatever is written next starts right behind its last
    // character: "AB" followed by the number 0 gives "2", a line feed, then "AB0". A reader has to
    // take exactly the counted number of characters.
    specNumber(out, static_cast<std::int32_t>(text.size()));
    out += text;
}

// Rows and columns of a specification share this layout. Before version 2 a record ends with its
// lines, and its text is dropped without notice.
void specRecord(std::string& out, int version, const AdbSpecRecord& record)
{
    specNumber(out, record.fields[0]);
    specNumber(out, record.fields[1]);
    specCharacter(out, record.fields[2]);
    for (int i = 3; i < 6; ++i)
        specNumber(out, record.fields[i]);
    specLines(out, record.lines);
    if (version >= 2)
        specCountedText(out, record.text);
}

void specCell(std::string& out, int version, const AdbSpecCell& cell)
{
    specNumber(out, cell.field1);
    specCharacter(out, cell.character);
    specNumber(out, cell.field2);
    specLine(out, cell.value);
    specNumber(out, cell.field3);
    specLine(out, cell.secondText);
    // Version 3 leaves this line out, so field5 then follows secondText and field3 directly. The
    // other lines of a cell are the same in all versions, the counted text included, unlike the
    // text of a row or column record.
    if (version <= 2)
        specNumber(out, cell.field4);
    specNumber(out, cell.field5);
    specNumber(out, cell.unitId);
    for (std::int32_t value : cell.extra)
        specNumber(out, value);
    specNumber(out, cell.row);
    specNumber(out, cell.column);
    specCountedText(out, cell.text);
    specLines(out, cell.lines);
}

}  // namespace

BlockData tocRecord(std::int32_t id, const std::string& name, BlockRef children)
{
    BlockData data;
    data.i32(id).text(name).ref(children);
    return data;
}

BlockRef addToc(AdbWriter& writer, const std::string& name, BlockRef children)
{
    // The id is drawn here and passed in, because tocRecord has no writer; a caller that fills a
    // reserved block supplies its own id the same way.
    return writer.add(adb::TableOfContents, tocRecord(writer.nextId(), name, children));
}

// The writer is only asked for its version and no id is drawn from it. From "1.7" on the name is
// left out, so whatever the caller passes for it has no effect.
BlockData informationTypeRecord(const AdbWriter& writer, std::int32_t id, const std::string& name,
                                std::int32_t itId, BlockRef children)
{
    BlockData data;
    data.i32(id);
    if (writer.versionBelow("1.7"))
        data.text(name);
    data.i32(itId).ref(children);
    return data;
}

BlockRef addInformationType(AdbWriter& writer, std::int32_t itId, BlockRef children,
                            const std::string& name)
{
    return writer.add(adb::InformationType,
                      informationTypeRecord(writer, writer.nextId(), name, itId, children));
}

BlockData componentRecord(const AdbWriter& writer, std::int32_t id, const AdbComponent& component)
{
    BlockData data;
    data.i32(id).text(component.name).ref(component.children).i32(0).ref(component.mfgLink);
    // The two tests are independent and strict: a writer at "2.0" writes the class but not the
    // component id, and one at "1.4" writes neither. Both fields stand at the end, so the earlier
    // ones keep their places in every version.
    if (writer.versionAbove("1.4"))
        data.u8(component.componentClass);
    if (writer.versionAbove("2.0"))
        data.i32(component.compId);
    return data;
}

BlockRef addComponent(AdbWriter& writer, const AdbComponent& component)
{
    return writer.add(adb::Component, componentRecord(writer, writer.nextId(), component));
}

// The record has no id and draws none from the writer; only the block type depends on the version,
// the content being the same for both.
BlockRef addMfgName(AdbWriter& writer, const std::string& name)
{
    BlockData data;
    data.text(name);
    return writer.add(writer.versionBelow("1.8") ? adb::BitMask : adb::MfgCrossReference,
                      std::move(data));
}

// Wraps the plain string as raw data and leaves the rest to the overload below, so both forms of
// article text give the same blocks.
BlockRef addArticle(AdbWriter& writer, const std::string& text, bool html, std::int8_t imageCount)
{
    BlockData data;
    data.raw(text);
    return addArticle(writer, data, html, imageCount);
}

BlockRef addArticle(AdbWriter& writer, const BlockData& text, bool html, std::int8_t imageCount)
{
    // One id serves both blocks: it opens the text block and the article record that points to it,
    // so nextId() must be called just once here. The text block is added first because the record
    // needs its reference.
    std::int32_t id = writer.nextId();
    BlockData textBlock;
    textBlock.i32(id).u8(0).i32(kArticleTimestamp);
    if (writer.versionAbove("1.6"))
        textBlock.u8(static_cast<std::uint8_t>(imageCount));
    // The text goes in as it stands, with its block references still attached, and a zero byte
    // closes it.
    textBlock.append(text).u8(0);
    BlockRef textRef = writer.add(html ? adb::HtmlArticle : adb::ArticleText, std::move(textBlock));
    BlockData record;
    record.i32(id).ref(textRef);
    return writer.add(adb::Article, std::move(record));
}

ArticleText& ArticleText::text(const std::string& text)
{
    data_.raw(text);
    return *this;
}

// Writes the block's offset as decimal digits between two single characters, so a figure at offset
// 1234 reads as the introducer, "1234" and "@". The digits come from a BlockRef and not from a
// number known at this point.
ArticleText& ArticleText::sequence(BlockRef block, char final)
{
    data_.raw(std::string(1, kIntroducer)).decimal(block).raw(std::string(1, final));
    return *this;
}

// Has the same form as the start of a metalink but with 0 in place of an offset, which is how the
// two can be told apart. It must come after metalink() and the link's text.
ArticleText& ArticleText::metalinkEnd()
{
    data_.raw(std::string(1, kIntroducer) + "0<");
    return *this;
}

ArticleText& ArticleText::htmlFigure(BlockRef image)
{
    data_.raw("<a href=\"br:").decimal(image);
    data_.raw(".image.offset\"><img src=\"br:image_pushbutton\"></a>");
    return *this;
}

ArticleText& ArticleText::htmlHyperlink(BlockRef links)
{
    data_.raw("<a href=\"br:").decimal(links).raw(".hyper.offset\"></a>");
    return *this;
}

ArticleText& ArticleText::htmlMetalink(BlockRef links, const std::string& text)
{
    data_.raw("<a href=\"br:").decimal(links).raw(".meta.offset\">" + text + "</a>");
    return *this;
}

BlockRef addTableData(AdbWriter& writer, const std::string& title, const std::string& data)
{
    BlockData block;
    block.text(title).raw(data);
    return writer.add(adb::TableData, std::move(block));
}

// Differs from addTableData only in the leading id. That id is separate from the one
// addTableRecord draws for the record naming the block.
BlockRef addTableDataWithId(AdbWriter& writer, const std::string& title, const std::string& data)
{
    BlockData block;
    block.i32(writer.nextId()).text(title).raw(data);
    return writer.add(adb::TableData, std::move(block));
}

BlockRef addTableRecord(AdbWriter& writer, BlockRef table)
{
    BlockData record;
    record.i32(writer.nextId()).ref(table);
    return writer.add(adb::TableRecord, std::move(record));
}

BlockRef addBulletin(AdbWriter& writer, const AdbBulletin& bulletin)
{
    BlockData data;
    data.i32(writer.nextId()).text(bulletin.name).ref(bulletin.children);
    // The optional fields sit between fixed ones, so the version shifts what comes after them. At
    // "1.8" the low mask and the customer interest are written but not the high mask; at "1.7" the
    // children are followed directly by the number.
    if (writer.versionAbove("1.7"))
        data.u32(bulletin.maskLow);
    if (writer.versionAbove("1.9"))
        data.u32(bulletin.maskHigh);
    data.text(bulletin.number).text(bulletin.date).text(bulletin.synopsis);
    if (writer.versionAbove("1.7"))
        data.u8(static_cast<std::uint8_t>(bulletin.customerInterest));
    return writer.add(adb::Bulletin, std::move(data));
}

BlockRef addProm(AdbWriter& writer, const AdbProm& prom)
{
    BlockData data;
    data.i32(writer.nextId()).text(prom.scanId).text(prom.extId).text(prom.bcc);
    data.text(prom.number).text(prom.note).text(prom.superPartNum).text(prom.superScanId);
    // The count is an int16 and must match the pairs that follow, so a list has to stay within
    // 32767 bulletins.
    data.i16(static_cast<std::int16_t>(prom.bulletins.size()));
    for (const auto& [make, number] : prom.bulletins)
        data.text(make).text(number);
    return writer.add(adb::Prom, std::move(data));
}

BlockRef addServiceInterval(AdbWriter& writer, const AdbServiceInterval& interval)
{
    BlockData data;
    data.i32(writer.nextId()).i32(interval.mileage).i32(interval.itId).i32(interval.compId);
    // The data base's flags are characters: 'Y' for severe service, a warranty code or a blank.
    data.text(interval.compName).u8(interval.severe ? 'Y' : 'N');
    data.u8(static_cast<std::uint8_t>(interval.warranty));
    data.text(interval.qualifier).text(interval.lubeNote).text(interval.notes);
    return writer.add(adb::ServiceInterval, std::move(data));
}

// A constant 0 stands where other records have their id, and nextId() isn't called. The block can
// therefore be shared by several part records, each of which gets an id of its own in addPart.
BlockRef addPartData(AdbWriter& writer, const AdbPartData& part)
{
    BlockData data;
    data.i32(0).text(part.manufacturer).text(part.number).text(part.price).text(part.description);
    return writer.add(adb::PartData, std::move(data));
}

BlockRef addPart(AdbWriter& writer, BlockRef partData, const std::string& spot)
{
    BlockData data;
    data.i32(writer.nextId());
    if (writer.versionAbove("1.6"))
        data.text(spot);
    data.ref(partData);
    return writer.add(adb::Part, std::move(data));
}

BlockRef addLabor(AdbWriter& writer, const AdbLabor& labor)
{
    BlockData data;
    data.i32(writer.nextId()).u8(labor.laborType).text(labor.regularTime);
    data.text(labor.warrantyTime).u8(labor.skillLevel).text(labor.description);
    return writer.add(adb::Labor, std::move(data));
}

BlockRef addAmPart(AdbWriter& writer, const AdbAmPart& part)
{
    BlockData data;
    data.i32(writer.nextId()).u8(part.ambiguous).text(part.hiPrice).text(part.loPrice);
    data.text(part.uom);
    return writer.add(adb::AmPart, std::move(data));
}

BlockRef addBitmap(AdbWriter& writer, const AdbBitmap& bitmap)
{
    BlockData data;
    data.u8(bitmap.compression).u8(bitmap.orientation).i16(bitmap.width).i16(bitmap.height);
    if (writer.versionAbove("1.9"))
        data.i16(bitmap.resolution);
    data.raw(bitmap.data);
    return writer.add(adb::Bitmap, std::move(data));
}

BlockRef addImageBlock(AdbWriter& writer, const AdbImage& image)
{
    BlockData data;
    data.text(image.title);
    if (writer.versionAbove("1.7"))
        data.i32(image.timestamp);
    // Both this count and the one for the pieces are single bytes, so callers must keep to 255
    // entries; 256 would be written as 0 while the entries still followed.
    data.u8(static_cast<std::uint8_t>(image.hotSpots.size()));
    for (const auto& spot : image.hotSpots)
        data.u8(spot.kind).i16(spot.left).i16(spot.top).i16(spot.right).i16(spot.bottom)
            .ref(spot.target);
    data.u8(image.rows).u8(static_cast<std::uint8_t>(image.pieces.size()));
    for (BlockRef piece : image.pieces)
        data.ref(piece);
    data.text(image.caption);
    return writer.add(adb::Image, std::move(data));
}

BlockRef addImageRecord(AdbWriter& writer, BlockRef imageBlock)
{
    BlockData data;
    data.i32(writer.nextId()).ref(imageBlock);
    return writer.add(adb::ImageRecord, std::move(data));
}

std::string rawBitmapRows(const std::vector<std::string>& rows, int width)
{
    // Rounds up to whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes per row.
    const size_t bytesPerRow = static_cast<size_t>(width + 7) / 8;
    std::string out;
    for (const auto& row : rows) {
        // The row starts out all white, so text shorter than the width needs no padding, and
        // characters beyond the width are ignored.
        std::string bytes(bytesPerRow, '\0');
        for (size_t x = 0; x < row.size() && x < static_cast<size_t>(width); ++x)
            if (row[x] == '#')
                bytes[x / 8] = static_cast<char>(bytes[x / 8] | (0x80 >> (x % 8)));
        out += bytes;
    }
    return out;
}

// The text has no field names, so position alone gives a line its meaning and the order here must
// not change. Sections of variable length start with their count.
std::string specificationText(const AdbSpecification& spec)
{
    std::string out;
    specNumber(out, spec.firstNumber);
    if (spec.version > 0)
        specLine(out, "VERSION " + std::to_string(spec.version));
    specNumber(out, spec.headers[0]);
    specCharacter(out, spec.headers[1]);
    specNumber(out, spec.headers[2]);
    // This header and headers[6] are written in hex without a prefix, so the defaults 0xFF and
    // 0x1000 appear as "FF" and "1000"; the other numbers are decimal.
    specNumber(out, spec.headers[3], true);
    specNumber(out, spec.headers[4]);
    specNumber(out, spec.headers[5]);
    specNumber(out, spec.headers[6], true);
    // Version 0 has neither this number nor the "VERSION" line, so the row count follows
    // headers[6] directly.
    if (spec.version >= 1)
        specNumber(out, spec.headers[7]);
    specNumber(out, static_cast<std::int32_t>(spec.rows.size()));
    for (const auto& record : spec.rows)
        specRecord(out, spec.version, record);
    specNumber(out, static_cast<std::int32_t>(spec.columns.size()));
    for (const auto& record : spec.columns)
        specRecord(out, spec.version, record);
    // The table text is a single line without a count, so it must not contain a line feed, or the
    // lines after it would be read out of place.
    specLine(out, spec.tableText);
    for (int i = 8; i < 11; ++i)
        specNumber(out, spec.headers[i]);
    specNumber(out, static_cast<std::int32_t>(spec.cells.size()));
    for (const auto& cell : spec.cells)
        specCell(out, spec.version, cell);
    specLines(out, spec.noteLines);
    if (spec.version >= 2)
        specCountedText(out, spec.notesText);
    return out;
}

BlockRef addSpecification(AdbWriter& writer, const std::string& name, const std::string& text)
{
    BlockData data;
    data.i32(writer.nextId()).text(name).text(text);
    return writer.add(adb::Specifications, std::move(data));
}

}  // namespace kez::sample
