#include "tools/sample/AdbRecords.h"

namespace kez::sample {

namespace {
constexpr std::int32_t kArticleTimestamp = 1767225600;  // 01/01/2026
}

BlockData tocRecord(std::int32_t id, const std::string& name, BlockRef children)
{
    BlockData data;
    data.i32(id).text(name).ref(children);
    return data;
}

BlockRef addToc(AdbWriter& writer, const std::string& name, BlockRef children)
{
    return writer.add(adb::TableOfContents, tocRecord(writer.nextId(), name, children));
}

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

BlockRef addMfgName(AdbWriter& writer, const std::string& name)
{
    BlockData data;
    data.text(name);
    return writer.add(writer.versionBelow("1.8") ? adb::BitMask : adb::MfgCrossReference,
                      std::move(data));
}

BlockRef addArticle(AdbWriter& writer, const std::string& text, bool html, std::int8_t imageCount)
{
    std::int32_t id = writer.nextId();
    BlockData textBlock;
    textBlock.i32(id).u8(0).i32(kArticleTimestamp);
    if (writer.versionAbove("1.6"))
        textBlock.u8(static_cast<std::uint8_t>(imageCount));
    textBlock.text(text);
    BlockRef textRef = writer.add(html ? adb::HtmlArticle : adb::ArticleText, std::move(textBlock));
    BlockData record;
    record.i32(id).ref(textRef);
    return writer.add(adb::Article, std::move(record));
}

BlockRef addTableData(AdbWriter& writer, const std::string& title, const std::string& data)
{
    BlockData block;
    block.text(title).raw(data);
    return writer.add(adb::TableData, std::move(block));
}

BlockRef addTableRecord(AdbWriter& writer, BlockRef table)
{
    BlockData record;
    record.i32(writer.nextId()).ref(table);
    return writer.add(adb::TableRecord, std::move(record));
}

}  // namespace kez::sample
