#pragma once
// Articles: the text of a repair procedure or description. An article record (block type 4:
// id, offset of the text block) names a text block of type 13 (ISO article text in the
// command-string markup) or 41 (HTML):
//
//   int32 id (replaces the record's), flag byte (kept, not interpreted), int32 time stamp,
//   signed 8-bit image count (only above "1.6"; negative: counted from the text), the text
//   zero-terminated.
//
// The article factory chooses the class by the text block's type. Articles can also be made from
// a generated text, with no record behind them.

#include <cstdint>
#include <memory>
#include <string>

#include "data/BlockType.h"
#include "data/KezDb.h"
#include "data/RealNode.h"

namespace kez {

class ArticleNode : public RealNode {
public:
    // From a record and the text block it names, which must have the expected type
    // (KezDbException 2010 otherwise).
    ArticleNode(KezDb& db, ByteReader& record, std::int32_t offset, int expectedType,
                KezBlock textBlock);
    // From a text: offset 0, time stamp 0, flags 0, the image count still to be counted.
    ArticleNode(KezDb& db, std::string text, std::int32_t id);

    // The qualified name of the parent; empty without one.
    std::string displayName(bool qualified) override;
    std::string text() override { return text_; }
    // Counted once, on first use, when the data base does not store it.
    int imageCount() override;
    std::int32_t timestamp() override { return timestamp_; }
    std::uint8_t flags() const { return flags_; }

    virtual bool isHtml() const = 0;
    // The number of figures the text refers to.
    virtual int countImages() const = 0;

protected:
    const std::string& articleText() const { return text_; }

private:
    std::string text_;
    std::int32_t timestamp_ = 0;
    std::uint8_t flags_ = 0;
    int imageCount_ = -1;
};

// Markup text; a figure is the control sequence 0x9B, parameter characters (digits, white space,
// '-', '/'), final '@'.
class ISOArticleNode final : public ArticleNode {
public:
    ISOArticleNode(KezDb& db, ByteReader& record, std::int32_t offset, KezBlock textBlock)
        : ArticleNode(db, record, offset, ArticleTextBlock, std::move(textBlock))
    {
    }
    ISOArticleNode(KezDb& db, std::string text, std::int32_t id)
        : ArticleNode(db, std::move(text), id)
    {
    }

    bool isHtml() const override { return false; }
    int countImages() const override;
};

// HTML text; a figure is an occurrence of ".image.offset".
class HtmlArticleNode final : public ArticleNode {
public:
    HtmlArticleNode(KezDb& db, ByteReader& record, std::int32_t offset, KezBlock textBlock)
        : ArticleNode(db, record, offset, HtmlArticleBlock, std::move(textBlock))
    {
    }

    bool isHtml() const override { return true; }
    int countImages() const override;
};

class ArticleNodeFactory {
public:
    static const ArticleNodeFactory& instance();

    // The article of a type 4 record (the reader at its start, not moved): empty when its text
    // block is neither ISO text nor HTML; KezDbException 2010 when no block can be read there.
    std::shared_ptr<RealNode> make(KezDb& db, ByteReader& record, std::int32_t offset) const;
    std::shared_ptr<ArticleNode> makeIsoArticle(KezDb& db, std::string text,
                                                std::int32_t id) const;
};

// The number of figure sequences of a markup text.
int countIsoFigures(const std::string& text);
// The number of non-overlapping occurrences of ".image.offset" in an HTML text.
int countHtmlFigures(const std::string& html);

}  // namespace kez
