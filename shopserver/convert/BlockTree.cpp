/*
 * Turns the parsed lines of an article into a tree of blocks and writes that tree as HTML.
 * markPreformatted changes line kinds, so it has an effect only when it runs before
 * buildBlockTree. buildBlockTree gets a block for a line from blockForLine, offers it to the last
 * block placed for merging, and otherwise climbs the parents until one accepts it. Columns decide
 * both steps, as each block's level.
 */
#include "shopserver/convert/BlockTree.h"

#include <algorithm>
#include <cstdlib>

#include "shopserver/convert/HtmlTags.h"

namespace kez {

namespace {

bool isBlank(const TextDocument& document, size_t line)
{
    return document[line].is(LineKind::Blank);
}

std::int32_t firstColumn(const TextLine& line)
{
    return line.segments.empty() ? 0 : line.segments.front().column;
}

std::string joinedText(const TextLine& line)
{
    std::string text;
    for (const TextSegment& segment : line.segments)
        text += segment.text;
    return text;
}

bool holdsColumns(const TextLine& line)
{
    return line.segments.size() > 1 || firstColumn(line) > 0;
}

// Each segment at its column, counted from where the previous segment's visible text ends.
std::string preformattedText(const TextLine& line)
{
    std::string text;
    std::int64_t end = 0;
    bool first = true;
    for (const TextSegment& segment : line.segments) {
        std::int64_t indent = segment.column - end;
        // With text ending at column 5, a segment at column 12 gets 7 blanks, and one at column 3
        // gives -2 and so gets 1.
        if (indent < 0)
            indent = first ? 0 : 1;  // a segment that overlaps the one before stays apart
        text.append(static_cast<size_t>(std::min<std::int64_t>(indent, kMaxPreformattedIndent)),
                    ' ');
        text += segment.text;
        // Counted from the segment's own column, not from the length written so far, so a capped
        // or forced indent doesn't shift the segments after it. Anchor tags take no room on the
        // page and are left out.
        end = std::int64_t{segment.column} +
              static_cast<std::int64_t>(PreTextBlock::visibleLength(segment.text));
        first = false;
    }
    return text;
}

std::unique_ptr<Block> rowForLine(const TextLine& line)
{
    auto row = std::make_unique<RowBlock>(firstColumn(line));
    // Cell and text both carry the segment's column, which later lines are compared with to join
    // this cell.
    for (const TextSegment& segment : line.segments) {
        auto cell = std::make_unique<CellBlock>(segment.column);
        Block::addChild(*cell, std::make_unique<TextBlock>(segment.text, segment.column));
        Block::addChild(*row, std::move(cell));
    }
    return row;
}

size_t depthOf(const Block* block)
{
    size_t depth = 0;
    for (; block->parent; block = block->parent)
        ++depth;
    return depth;
}

size_t findNoCase(std::string_view text, std::string_view upper, size_t from)
{
    for (size_t pos = from; pos + upper.size() <= text.size(); ++pos)
        if (startsWithTag(text, pos, upper))
            return pos;
    return std::string_view::npos;
}

}  // namespace

Block* Block::addChild(Block& parent, std::unique_ptr<Block> block)
{
    // The new table takes the row's level, and the inner call adds the row directly because its
    // parent is now a table.
    if (block->kind() == Row && parent.kind() != Table) {
        auto table = std::make_unique<TableBlock>(block->level);
        addChild(*table, std::move(block));
        block = std::move(table);
    }
    block->parent = &parent;
    parent.children.push_back(std::move(block));
    return parent.children.back().get();
}

void Block::writeChildren(std::string& out) const
{
    for (const auto& child : children)
        child->writeHtml(out);
}

bool TableBlock::accepts(const Block& block) const
{
    if (block.kind() != Row || children.empty())
        return false;
    const auto& cells = block.children;
    const auto& firstCells = children.front()->children;
    if (cells.size() != firstCells.size())
        return false;
    // Compared with the first row, not the previous one, so small shifts can't add up. First cells
    // at 0 and 20 accept a row at 2 and 18 but not one at 3 and 20.
    for (size_t i = 0; i < cells.size(); ++i)
        if (std::abs(std::int64_t{cells[i]->level} - firstCells[i]->level) > 2)
            return false;
    return true;
}

void TableBlock::writeHtml(std::string& out) const
{
    htmlTableStart(out, {{}, -1, 1, 2});
    writeChildren(out);
    out += tag::tableEnd;
}

void RowBlock::writeHtml(std::string& out) const
{
    htmlRowStart(out, kValignTop);
    writeChildren(out);
    out += tag::rowEnd;
}

void CellBlock::writeHtml(std::string& out) const
{
    htmlCellStart(out, {});
    writeChildren(out);
    out += tag::cellEnd;
}

bool PreTextBlock::absorb(const Block& block)
{
    if (block.kind() != PreText)
        return false;
    text += '\n';
    text += static_cast<const PreTextBlock&>(block).text;
    return true;
}

void PreTextBlock::writeHtml(std::string& out) const
{
    out += tag::pre;
    out += text;
    out += tag::preEnd;
}

size_t PreTextBlock::visibleLength(std::string_view text)
{
    size_t hidden = 0;
    size_t pos = 0;
    while ((pos = findNoCase(text, "<A HREF", pos)) != std::string_view::npos) {
        size_t close = text.find('>', pos);
        size_t end = close == std::string_view::npos ? close : findNoCase(text, "</A>", close);
        if (end == std::string_view::npos)
            return text.size();
        // Hides the opening tag up to its bracket plus the 4 characters of the closing tag. A
        // 12-character opening tag around "go" makes 18 characters, of which 16 are hidden and 2
        // count.
        hidden += close + 1 - pos + 4;
        pos = end + 4;
    }
    return text.size() - hidden;
}

void ParagraphBlock::writeHtml(std::string& out) const
{
    out += tag::paragraph;
    out += text;
    out += tag::paragraphEnd;
}

bool TextBlock::absorb(const Block& block)
{
    if (block.kind() != Text || block.level != level)
        return false;
    htmlLineBreak(text);
    text += static_cast<const TextBlock&>(block).text;
    return true;
}

void markPreformatted(TextDocument& document)
{
    auto preformatted = [&document](size_t i) {
        return document[i].is(LineKind::Preformatted);
    };
    // Collected first and changed afterwards, so that a line marked here doesn't pull in its own
    // neighbour: of two column lines above a preformatted one, only the nearer changes.
    std::vector<size_t> neighbours;
    for (size_t i = 0; i < document.size(); ++i) {
        if (preformatted(i))
            continue;
        bool beforeRun = i + 1 < document.size() && preformatted(i + 1);
        bool afterRun = i > 0 && preformatted(i - 1);
        if ((beforeRun || afterRun) && holdsColumns(document[i]))
            neighbours.push_back(i);
    }
    for (size_t i : neighbours)
        document[i].kind = LineKind::Preformatted;
}

std::unique_ptr<Block> blockForLine(const TextDocument& document, size_t& line)
{
    const TextLine& current = document[line];
    switch (current.kind) {
    case LineKind::Blank:
        // Only the first blank line of a run yields a block. Its level of 999 lets an open cell
        // accept it, so a blank line doesn't by itself end a table.
        if (line > 0 && isBlank(document, line - 1))
            return nullptr;
        return std::make_unique<ParagraphBlock>(std::string(), kBlankLineLevel);
    case LineKind::Text:
    case LineKind::Marked: {
        bool next = line + 1 < document.size() && !isBlank(document, line + 1);
        bool previous = line > 0 && !isBlank(document, line - 1);
        if (next || previous)
            return std::make_unique<TextBlock>(joinedText(current), firstColumn(current));
        ++line;  // the blank line after a paragraph is part of it
        return std::make_unique<ParagraphBlock>(joinedText(current), firstColumn(current));
    }
    case LineKind::Columns:
    case LineKind::DotDrawRow: return rowForLine(current);
    case LineKind::Preformatted:
        return std::make_unique<PreTextBlock>(preformattedText(current), firstColumn(current));
    default: return nullptr;
    }
}

std::unique_ptr<DocumentBlock> buildBlockTree(const TextDocument& document)
{
    auto root = std::make_unique<DocumentBlock>();
    // The last block placed: the next block is merged into it or placed under it or above it.
    Block* current = root.get();
    for (size_t line = 0; line < document.size(); ++line) {
        std::unique_ptr<Block> block = blockForLine(document, line);
        if (!block || current->absorb(*block))
            continue;
        Block* parent = current;
        size_t depth = depthOf(parent);
        // The root has depth 0 and accepts everything, so the climb ends before the parent runs
        // out. The limit holds for the parent: a row put under a parent at depth 31 still brings
        // its table, row, cell and text, down to depth 35.
        while (depth >= kMaxBlockDepth || !parent->accepts(*block)) {
            parent = parent->parent;
            --depth;
        }
        current = Block::addChild(*parent, std::move(block));
        // After a row, go down to the text of its last cell. With cells at 0 and 20, text at
        // column 20 then merges there, while text at column 0 climbs out of the table.
        while (!current->children.empty())
            current = current->children.back().get();
    }
    return root;
}

}  // namespace kez
