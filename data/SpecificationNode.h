#pragma once
// Specifications: a specification record (block type 31) holds the id, the name and the
// specification text (zero-terminated, lines separated by line feeds), which is parsed into a
// SpecificationData on first need. The layout of the table into article markup belongs to the
// specification pages, which register it here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/ByteReader.h"
#include "data/OutputContext.h"
#include "data/RealNode.h"
#include "data/SpecificationData.h"

namespace kez {

class SpecificationNode;

// The layout the specification pages supply.
class SpecificationLayout {
public:
    virtual ~SpecificationLayout() = default;
    // Lays the table out as article markup into the text: mode 0 for display, 1 and 2 for the
    // two parts of a printout.
    virtual void formatTable(SpecificationNode& node, SpecificationData& data,
                             OutputContext& context, std::string& text, int mode) = 0;
    // The unit conversions chosen on the specifications page whose value is set.
    virtual std::vector<std::int32_t> chosenConversions() = 0;
    // Converts every cell with a unit into the conversion's unit system.
    virtual void convertSpecTableUnits(SpecificationData& data, std::int32_t conversion) = 0;
};

// The process-wide layout; null (the default) until the specification pages register theirs.
void setSpecificationLayout(SpecificationLayout* layout);
SpecificationLayout* specificationLayout();

class SpecificationNode : public RealNode {
public:
    SpecificationNode(KezDb& db, ByteReader& record, std::int32_t offset);

    // The laid-out table markup; empty until laid out.
    std::string text() override { return text_; }
    // The lines of the laid-out table.
    int imageCount() override { return totalLines_; }
    std::int32_t timestamp() override { return 0; }
    // The specification text as stored.
    std::string description() override { return description_; }
    // Parsed on the first call (KezDbException 2007 for a malformed text; the next call tries
    // again).
    std::shared_ptr<SpecificationData> getSpecTable() override;

    // The registered layout's formatTable; KezDbException 2009 while none is registered.
    void formatTable(SpecificationData& data, OutputContext& context, std::string& text,
                     int mode);

    void setText(std::string text) { text_ = std::move(text); }
    void setTotalLines(std::int32_t lines) { totalLines_ = lines; }
    std::vector<std::int32_t>& columnPositions() { return columnPositions_; }

private:
    std::string text_;
    std::string description_;
    std::int32_t totalLines_ = 0;
    TextReader reader_;  // at the specification text; emptied once parsed
    std::shared_ptr<SpecificationData> data_;
    std::vector<std::int32_t> columnPositions_;
};

// Lays the node's table out for display into its text and takes the data's total lines.
void layoutSpecificationTable(SpecificationNode& node, OutputContext& context);
// Converts the table by each unit conversion chosen, and makes the node's text the printout's
// two parts joined by a line feed.
void specificationPrintText(SpecificationNode& node, OutputContext& context);
// The text's width as the context measures it.
int measureSpecText(const std::string& text, OutputContext& context);

}  // namespace kez
