#pragma once
// Output kind 2: the parsed article as a tree of blocks (paragraphs, text, preformatted text and
// tables of rows and cells) whose root writes the HTML.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shopserver/convert/TextDocument.h"

namespace kez {

class Block {
public:
    enum Kind : std::int32_t {
        Document = 0,
        Table = 5,
        Row = 6,
        Cell = 7,
        PreText = 8,
        Paragraph = 9,
        Text = 10,
    };

    explicit Block(std::int32_t level) : level(level) {}
    virtual ~Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    virtual Kind kind() const = 0;
    // Whether the block may become a child of this one.
    virtual bool accepts(const Block& block) const { return false; }
    // Whether the block was merged into this one (the caller then drops it).
    virtual bool absorb(const Block& block) { return false; }
    virtual void writeHtml(std::string& out) const = 0;

    // Places the block under the parent: a row outside a table gets a table of its own. Answers
    // the block that was added (the row's new table, or the block itself).
    static Block* addChild(Block& parent, std::unique_ptr<Block> block);
    void writeChildren(std::string& out) const;

    std::vector<std::unique_ptr<Block>> children;
    Block* parent = nullptr;
    std::int32_t level;  // the column of the block's first segment
};

class DocumentBlock : public Block {
public:
    DocumentBlock() : Block(0) {}
    Kind kind() const override { return Document; }
    bool accepts(const Block&) const override { return true; }
    void writeHtml(std::string& out) const override { writeChildren(out); }
};

class TableBlock : public Block {
public:
    using Block::Block;
    Kind kind() const override { return Table; }
    // A row whose cells stand under the cells of the table's first row.
    bool accepts(const Block& block) const override;
    void writeHtml(std::string& out) const override;
};

class RowBlock : public Block {
public:
    using Block::Block;
    Kind kind() const override { return Row; }
    void writeHtml(std::string& out) const override;
};

class CellBlock : public Block {
public:
    using Block::Block;
    Kind kind() const override { return Cell; }
    // A block that starts no more than two columns left of the cell.
    bool accepts(const Block& block) const override { return block.level >= level - 2; }
    void writeHtml(std::string& out) const override;
};

class PreTextBlock : public Block {
public:
    PreTextBlock(std::string text, std::int32_t level) : Block(level), text(std::move(text)) {}
    Kind kind() const override { return PreText; }
    bool absorb(const Block& block) override;
    void writeHtml(std::string& out) const override;
    // The length of the text without its anchor tags.
    static size_t visibleLength(std::string_view text);

    std::string text;
};

class ParagraphBlock : public Block {
public:
    ParagraphBlock(std::string text, std::int32_t level) : Block(level), text(std::move(text)) {}
    Kind kind() const override { return Paragraph; }
    void writeHtml(std::string& out) const override;

    std::string text;
};

class TextBlock : public Block {
public:
    TextBlock(std::string text, std::int32_t level) : Block(level), text(std::move(text)) {}
    Kind kind() const override { return Text; }
    // Another text block of the same level, after a line break.
    bool absorb(const Block& block) override;
    void writeHtml(std::string& out) const override { out += text; }

    std::string text;
};

// The level of the empty paragraph that stands for a blank line.
inline constexpr std::int32_t kBlankLineLevel = 999;
// Blocks are not placed deeper than this, so that writing and dropping the tree stay shallow.
inline constexpr int kMaxBlockDepth = 32;
// A preformatted segment is indented by at most this many blanks.
inline constexpr std::int32_t kMaxPreformattedIndent = 256;

// Lines next to a run of preformatted lines become preformatted when they hold columns.
void markPreformatted(TextDocument& document);
// The block of the line at `line`, or nothing; may move `line` on past a line it used up.
std::unique_ptr<Block> blockForLine(const TextDocument& document, size_t& line);
// Each block is merged into the block before it or added to the nearest block above that
// accepts it.
std::unique_ptr<DocumentBlock> buildBlockTree(const TextDocument& document);

}  // namespace kez
