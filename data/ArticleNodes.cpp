#include "data/ArticleNodes.h"

#include <cctype>
#include <string_view>

#include "data/KezException.h"

namespace kez {

namespace {

constexpr char kIntroducer = static_cast<char>(0x9B);
constexpr char kFigureFinal = '@';
constexpr std::string_view kHtmlFigure = ".image.offset";

bool isFigureParameter(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ||
           std::isspace(static_cast<unsigned char>(c)) || c == '-' || c == '/';
}

}  // namespace

ArticleNode::ArticleNode(KezDb& db, ByteReader& record, std::int32_t offset, int expectedType,
                         KezBlock textBlock)
    : RealNode(db, ArticleBlock, record, offset)
{
    std::int32_t textOffset = 0;
    record.readInt(textOffset);
    if (textBlock.type != expectedType)
        throw KezDbException(MessageCode::WrongTypeAtOffset, expectedType, textBlock.type, textOffset);
    ByteReader text(std::move(textBlock.data));
    text.readInt(id_).readByte(flags_).readInt(timestamp_);
    if (db.compareVersion("1.6") > 0) {
        std::uint8_t count = 0;
        text.readByte(count);
        imageCount_ = static_cast<std::int8_t>(count);
    }
    text.readString(text_);
}

ArticleNode::ArticleNode(KezDb& db, std::string text, std::int32_t id)
    : RealNode(db, ArticleBlock, 0), text_(std::move(text))
{
    id_ = id;
}

std::string ArticleNode::displayName(bool) { return parentQualifiedName(); }

int ArticleNode::imageCount()
{
    if (imageCount_ < 0)
        imageCount_ = countImages();
    return imageCount_;
}

int countIsoFigures(const std::string& text)
{
    int count = 0;
    size_t at = 0;
    while ((at = text.find(kIntroducer, at)) != std::string::npos) {
        ++at;
        while (at < text.size() && isFigureParameter(text[at]))
            ++at;
        if (at < text.size() && text[at] == kFigureFinal)
            ++count;
    }
    return count;
}

int countHtmlFigures(const std::string& html)
{
    int count = 0;
    for (size_t at = html.find(kHtmlFigure); at != std::string::npos;
         at = html.find(kHtmlFigure, at + kHtmlFigure.size()))
        ++count;
    return count;
}

int ISOArticleNode::countImages() const { return countIsoFigures(articleText()); }

int HtmlArticleNode::countImages() const { return countHtmlFigures(articleText()); }

const ArticleNodeFactory& ArticleNodeFactory::instance()
{
    static const ArticleNodeFactory factory;
    return factory;
}

std::shared_ptr<RealNode> ArticleNodeFactory::make(KezDb& db, ByteReader& record,
                                                   std::int32_t offset) const
{
    ByteReader copy;
    copy.copy(record);
    std::int32_t id = 0, textOffset = 0;
    copy.readInt(id).readInt(textOffset);
    auto textBlock = db.readBlock(textOffset);
    if (!textBlock)
        throw KezDbException(MessageCode::WrongTypeAtOffset, ArticleTextBlock, -1, textOffset);
    switch (textBlock->type) {
    case ArticleTextBlock:
        return std::make_shared<ISOArticleNode>(db, record, offset, std::move(*textBlock));
    case HtmlArticleBlock:
        return std::make_shared<HtmlArticleNode>(db, record, offset, std::move(*textBlock));
    default:
        return nullptr;
    }
}

std::shared_ptr<ArticleNode> ArticleNodeFactory::makeIsoArticle(KezDb& db, std::string text,
                                                                 std::int32_t id) const
{
    return std::make_shared<ISOArticleNode>(db, std::move(text), id);
}

}  // namespace kez
