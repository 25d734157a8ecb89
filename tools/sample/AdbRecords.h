#pragma once
// Node records of the data-base format, written as the version of the writer lays them out.
// Each add function gives the node the writer's next id and answers its block; the record
// functions answer the data alone, for blocks reserved before.

#include <cstdint>
#include <string>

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

// A table block (type 15: title, then the table data) and a table record (type 7) naming it.
BlockRef addTableData(AdbWriter& writer, const std::string& title, const std::string& data);
BlockRef addTableRecord(AdbWriter& writer, BlockRef table);

}  // namespace kez::sample
