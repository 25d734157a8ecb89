#include "data/SpecificationNode.h"

#include <algorithm>

#include "data/BlockType.h"
#include "data/KezException.h"

namespace kez {

namespace {


SpecificationLayout* g_layout = nullptr;

SpecificationLayout& requireLayout()
{
    if (!g_layout)
        throw KezDbException(MessageCode::NotImplemented, "Specification layout", "this", "program");
    return *g_layout;
}

}  // namespace

void setSpecificationLayout(SpecificationLayout* layout) { g_layout = layout; }

SpecificationLayout* specificationLayout() { return g_layout; }

SpecificationNode::SpecificationNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, SpecificationsBlock, record, offset)
{
    record.readString(name_);
    reader_.copy(record);
    reader_.setRadix(10);
    // A text without its terminator ends with the record.
    const std::uint8_t* start = reader_.data() + reader_.position();
    const std::uint8_t* end = reader_.data() + reader_.length();
    description_.assign(reinterpret_cast<const char*>(start),
                        reinterpret_cast<const char*>(std::find(start, end, 0)));
}

std::shared_ptr<SpecificationData> SpecificationNode::getSpecTable()
{
    if (!data_) {
        TextReader reader;
        reader.copy(reader_);
        auto data = std::make_shared<SpecificationData>(&db());
        data->setName(name_);
        data->parse(reader);
        data_ = std::move(data);
        reader_ = TextReader();
    }
    return data_;
}

void SpecificationNode::formatTable(SpecificationData& data, OutputContext& context,
                                    std::string& text, int mode)
{
    requireLayout().formatTable(*this, data, context, text, mode);
}

void layoutSpecificationTable(SpecificationNode& node, OutputContext& context)
{
    auto data = node.getSpecTable();
    data->setName(node.name());
    std::string text;
    node.formatTable(*data, context, text, 0);
    node.setText(std::move(text));
    node.setTotalLines(data->totalLines());
}

void specificationPrintText(SpecificationNode& node, OutputContext& context)
{
    auto data = node.getSpecTable();
    SpecificationLayout& layout = requireLayout();
    for (std::int32_t conversion : layout.chosenConversions())
        layout.convertSpecTableUnits(*data, conversion);
    std::string first, second;
    node.formatTable(*data, context, first, 1);
    node.formatTable(*data, context, second, 2);
    node.setText(first + "\n" + second);
}

int measureSpecText(const std::string& text, OutputContext& context)
{
    return context.measureText(text);
}

}  // namespace kez
