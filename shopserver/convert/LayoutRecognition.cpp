// Layout recognition: cuts the parsed article into numbered lists, tables and paragraph groups.
// Where a recogniser repairs or guesses (a continuation line merged into a list item, cells moved
// into line) it lowers the confidence of the conversion log and says why.

#include "shopserver/convert/LayoutRecognition.h"

#include <algorithm>
#include <array>
#include <string>

#include "shopserver/convert/IsoArticleConverter.h"
#include "shopserver/convert/IsoArticleReader.h"

namespace kez {

namespace {

constexpr size_t kMarkersPerKind = 26;

// The markers of list kinds 0 to 3 ("A." to "Z.", "a." to "z.", "I." to "XXVI.", "i." to
// "xxvi."), searched in this order.
const std::array<std::array<std::string, kMarkersPerKind>, 4>& markerTables()
{
    static const auto tables = [] {
        static constexpr const char* kRoman[kMarkersPerKind] = {
            "I",    "II",    "III",  "IV",  "V",    "VI",    "VII",  "VIII", "IX",
            "X",    "XI",    "XII",  "XIII", "XIV", "XV",    "XVI",  "XVII", "XVIII",
            "XIX",  "XX",    "XXI",  "XXII", "XXIII", "XXIV", "XXV", "XXVI"};
        std::array<std::array<std::string, kMarkersPerKind>, 4> t;
        for (size_t i = 0; i < kMarkersPerKind; ++i) {
            t[0][i] = std::string(1, static_cast<char>('A' + i)) + ".";
            t[1][i] = std::string(1, static_cast<char>('a' + i)) + ".";
            t[2][i] = std::string(kRoman[i]) + ".";
            t[3][i] = t[2][i];
            for (char& c : t[3][i])
                if (c != '.')
                    c = static_cast<char>(c - 'A' + 'a');
        }
        return t;
    }();
    return tables;
}

bool isTableLine(const TextLine& line)
{
    return line.is(LineKind::TableRow) || line.isDotDrawn() || line.is(LineKind::TableGap);
}

bool isGapOrBlank(const TextLine& line)
{
    return line.is(LineKind::Blank) || line.is(LineKind::TableGap);
}

TextSegment emptyCell(std::int32_t column)
{
    TextSegment cell;
    cell.column = column;
    return cell;
}

// Empty cells in the columns of cells [from, to) of a row.
std::vector<TextSegment> emptyCells(const std::vector<TextSegment>& row, size_t from, size_t to)
{
    std::vector<TextSegment> cells;
    for (size_t i = from; i < to; ++i)
        cells.push_back(emptyCell(row[i].column));
    return cells;
}

void insertCells(std::vector<TextSegment>& row, size_t position,
                 const std::vector<TextSegment>& cells)
{
    row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(position, row.size())),
               cells.begin(), cells.end());
}

// Walks the document once and cuts it into content items. Lines are referred to by their index
// in the document; a line's previous line is always the one before it in the text.
class LayoutRecogniser {
public:
    LayoutRecogniser(TextDocument& document, ConversionContext& context,
                     std::vector<ContentItem>& items)
        : doc_(document), context_(context), items_(items)
    {
        // Moving cells into line can touch every earlier row of a table for every row; a budget
        // proportional to the article keeps a hostile one from taking quadratic time.
        size_t cells = 0;
        for (const auto& line : doc_)
            cells += line.segments.size();
        cellBudget_ = 64 * cells + 65536;
    }

    void run();

private:
    size_t takeNumberedList(size_t r, ListMarker marker);
    size_t takeTable(size_t r);
    size_t takeParagraphs(size_t r);
    void findTable(size_t first);
    bool rowLinesUp(size_t reference, size_t candidate, size_t first);
    bool justifyColumns(size_t reference, size_t tested, size_t first, size_t& x, size_t& y);
    void findDotDrawTable(size_t first);

    size_t nextNonBlank(size_t i) const;
    void markGapsBefore(size_t line);
    bool isTextAfter(size_t line, LineKind a, LineKind b) const;
    // Inserts `cells` at `position` (at the end when the row is shorter) into every table row
    // from `first` up to `last` (not `last`). False, changing nothing, when over budget.
    bool insertIntoRows(size_t first, size_t last, size_t position,
                        const std::vector<TextSegment>& cells);
    bool insertIntoRow(TextLine& row, size_t position, const std::vector<TextSegment>& cells);
    bool charge(size_t cost);

    TextDocument& doc_;
    ConversionContext& context_;
    std::vector<ContentItem>& items_;
    size_t cellBudget_ = 0;
};

void LayoutRecogniser::run()
{
    size_t lastStart = doc_.size();
    LineKind lastKind = LineKind::Blank;
    size_t r = 0;
    while (r < doc_.size()) {
        // A pass that neither took the line nor changed its kind would repeat forever.
        if (r == lastStart && doc_[r].kind == lastKind) {
            context_.diagnose(DiagnosticStream::Output, "Error unknown type\n");
            ++r;
            continue;
        }
        lastStart = r;
        lastKind = doc_[r].kind;
        if (auto marker = isNumberedItem(doc_[r]))
            r = takeNumberedList(r, *marker);
        else if (doc_[r].segments.size() > 1)
            r = takeTable(r);
        else
            r = takeParagraphs(r);
    }
}

size_t LayoutRecogniser::takeNumberedList(size_t r, ListMarker marker)
{
    ListNumbering& numbering = context_.listNumbering;
    const std::int32_t kind = marker.kind;
    ContentItem list{ContentType::NumberedList, {r}, kind, marker.index, 0};
    auto& entry = numbering[kind];
    if (std::int64_t{entry.last} + 1 == marker.index && entry.depth != 0) {
        list.listDepth = entry.depth;
        ++entry.last;
    } else {
        numbering.reset();
        numbering[kind] = {marker.index, 0};
    }

    std::int64_t expected = std::int64_t{marker.index} + 1;
    size_t following = r + 1;
    for (;;) {
        size_t b = nextNonBlank(following);
        if (b == doc_.size())
            break;
        TextLine& line = doc_[b];
        if (auto item = isNumberedItem(line)) {
            if (item->kind == kind && item->index == expected) {
                list.lines.push_back(b);
                following = b + 1;
                ++numbering[kind].last;
                ++expected;
                continue;
            }
            if (item->kind != kind) {
                // Either the item continues an outer list, or it starts a list one level deeper.
                auto& other = numbering[item->kind];
                if (std::int64_t{other.last} + 1 != item->index)
                    other = {item->index - 1, std::min(list.listDepth + 1, kMaxListDepth)};
            } else {
                numbering.reset();
                numbering[kind] = {item->index - 1, 0};
            }
            break;
        }
        if (!line.is(LineKind::Text) || !doc_[b - 1].is(LineKind::Columns))
            break;
        if (splitMarkerWord(line))
            continue;
        // One continuation line under the item's text belongs to the item.
        const TextLine& item = doc_[b - 1];
        if (line.segments.empty() || item.segments.size() < 2)
            break;
        std::int64_t shift = std::int64_t{line.segments[0].column} - item.segments[1].column;
        if (shift <= -5 || shift >= 5)
            break;
        context_.lowerConfidence(5, recognition::kListOverhang);
        std::string& text = doc_[list.lines.back()].segments[1].text;
        text += ' ';
        text += line.segments[0].text;
        following = b + 1;
    }
    items_.push_back(std::move(list));
    return following;
}

size_t LayoutRecogniser::takeTable(size_t r)
{
    findTable(r);
    ContentItem table{ContentType::Table, {}};
    size_t i = r;
    for (; i < doc_.size() && isTableLine(doc_[i]); ++i)
        table.lines.push_back(i);
    if (!table.lines.empty())
        items_.push_back(std::move(table));
    return i;
}

size_t LayoutRecogniser::takeParagraphs(size_t r)
{
    ContentItem group{ContentType::Paragraphs, {}};
    size_t i = r;
    for (; i < doc_.size(); ++i) {
        TextLine& line = doc_[i];
        if (!line.is(LineKind::Text) && !line.is(LineKind::Blank) && !line.is(LineKind::Marked))
            break;
        if (splitMarkerWord(line))
            break;
        group.lines.push_back(i);
    }
    if (!group.lines.empty())
        items_.push_back(std::move(group));
    return i;
}

size_t LayoutRecogniser::nextNonBlank(size_t i) const
{
    while (i < doc_.size() && doc_[i].is(LineKind::Blank))
        ++i;
    return i;
}

void LayoutRecogniser::markGapsBefore(size_t line)
{
    for (size_t i = line; i > 0 && isGapOrBlank(doc_[i - 1]); --i)
        doc_[i - 1].kind = LineKind::TableGap;
}

// A text line whose previous line is of neither kind: such a line ends a table.
bool LayoutRecogniser::isTextAfter(size_t line, LineKind a, LineKind b) const
{
    const TextLine& previous = doc_[line - 1];
    return doc_[line].is(LineKind::Text) && !previous.is(a) && !previous.is(b);
}

void LayoutRecogniser::findTable(size_t first)
{
    if (doc_[first].is(LineKind::DotDrawRow)) {
        findDotDrawTable(first);
        return;
    }
    doc_[first].kind = LineKind::TableRow;
    size_t reference = first;
    size_t candidate = nextNonBlank(first + 1);
    if (candidate == doc_.size() ||
        isTextAfter(candidate, LineKind::TableRow, LineKind::TableRow))
        return;
    for (;;) {
        TextLine& line = doc_[candidate];
        if (isNumberedItem(line))
            return;
        if (!line.is(LineKind::DotDrawRow)) {
            if (!rowLinesUp(reference, candidate, first))
                return;
            line.kind = LineKind::TableRow;
        }
        markGapsBefore(candidate);
        reference = candidate;
        candidate = nextNonBlank(candidate + 1);
        if (candidate == doc_.size() ||
            isTextAfter(candidate, LineKind::TableRow, LineKind::TableGap))
            return;
    }
}

// Walks the cells of a candidate row and of the reference row above it together, bringing them
// into line where cells are missing on either side; false when the candidate does not belong to
// the table. Cells past the end of the shorter row are left as they are.
bool LayoutRecogniser::rowLinesUp(size_t reference, size_t candidate, size_t first)
{
    const auto& above = doc_[reference].segments;
    const auto& cells = doc_[candidate].segments;
    size_t x = 0;
    size_t y = 0;
    while (x < cells.size() && y < above.size()) {
        if (doc_[candidate].is(LineKind::Text)) {
            // A text line under a table is an overhang of a cell when it starts under one.
            if (cells[x].column < above[y].column || cells[x].column == 0)
                return false;
            if (!justifyColumns(reference, candidate, first, x, y))
                return false;
            context_.lowerConfidence(5, recognition::kTableOverhang);
            doc_[candidate].kind = LineKind::TableRow;
            while (y < above.size() && above[y].column != cells[x].column)
                ++y;
        } else if (cells[x].column != above[y].column) {
            if (!justifyColumns(reference, candidate, first, x, y))
                return false;
            while (x < cells.size() && y < above.size() && !alignCells(cells[x], above[y])) {
                if (cells[x].column < above[y].column)
                    ++x;
                else
                    ++y;
            }
        }
        ++x;
        ++y;
    }
    return true;
}

// Brings cell x of the tested row and cell y of the reference row into line by inserting empty
// cells: into the tested row under reference cells it lacks, or into the rows above under tested
// cells they lack. True when the tested row now is a table row (or the cells lined up already).
bool LayoutRecogniser::justifyColumns(size_t reference, size_t tested, size_t first, size_t& x,
                                      size_t& y)
{
    auto& above = doc_[reference].segments;
    TextLine& row = doc_[tested];
    auto& cells = row.segments;
    if (x >= cells.size() || y >= above.size())
        return false;
    if (alignCells(cells[x], above[y]))
        return true;
    context_.lowerConfidence(1, recognition::kColumnJustification);
    if (cells[x].column > above[y].column) {
        size_t match = y + 1;
        while (match < above.size() && !alignCells(cells[x], above[match]))
            ++match;
        if (match < above.size()) {
            if (cells[x].column != 0 && above[match].column != 0)
                row.kind = LineKind::TableRow;
            std::vector<TextSegment> gap = emptyCells(above, y, match);
            if (!insertIntoRow(row, x, gap))
                return false;
            x += gap.size();
        } else if (row.is(LineKind::TableRow)) {
            if (!insertIntoRows(first, tested, SIZE_MAX, {emptyCell(cells[x].column)}))
                return false;
        }
    } else {
        size_t match = x + 1;
        while (match < cells.size() && !alignCells(cells[match], above[y]))
            ++match;
        if (match < cells.size()) {
            if (cells[match].column != 0 && above[y].column != 0)
                row.kind = LineKind::TableRow;
            std::vector<TextSegment> gap = emptyCells(cells, x, match);
            if (!insertIntoRows(first, tested, y, gap))
                return false;
            y += gap.size();  // the reference row is one of the rows above
        } else if (row.is(LineKind::TableRow)) {
            if (!insertIntoRow(row, SIZE_MAX, {emptyCell(above[y].column)}))
                return false;
        }
    }
    return row.is(LineKind::TableRow) || row.is(LineKind::TableGap);
}

void LayoutRecogniser::findDotDrawTable(size_t first)
{
    size_t reference = first;
    size_t r = nextNonBlank(first + 1);
    if (r == doc_.size() || isTextAfter(r, LineKind::DotDrawRow, LineKind::DotDrawRow))
        return;
    while (doc_[r].is(LineKind::DotDrawRow) || doc_[r].is(LineKind::Text)) {
        TextLine& line = doc_[r];
        const size_t width = doc_[reference].segments.size();
        if (line.is(LineKind::Text)) {
            context_.lowerConfidence(5, recognition::kDotDrawOverhang);
            line.kind = LineKind::DotDrawContinuation;
            std::vector<TextSegment> cells;
            if (width == 3)
                cells.push_back(emptyCell(0));
            if (!insertIntoRow(line, 0, cells) || !insertIntoRow(line, SIZE_MAX, {emptyCell(0)}))
                return;
        } else if (line.segments.size() < width) {
            if (!insertIntoRow(line, 0, {emptyCell(0)}))
                return;
        } else if (line.segments.size() > width) {
            if (!insertIntoRows(first, r, 0, {emptyCell(0)}))
                return;
        }
        markGapsBefore(r);
        reference = r;
        r = nextNonBlank(r + 1);
        if (r == doc_.size() ||
            isTextAfter(r, LineKind::DotDrawRow, LineKind::DotDrawContinuation))
            return;
    }
}

bool LayoutRecogniser::charge(size_t cost)
{
    if (cost > cellBudget_)
        return false;
    cellBudget_ -= cost;
    return true;
}

bool LayoutRecogniser::insertIntoRow(TextLine& row, size_t position,
                                     const std::vector<TextSegment>& cells)
{
    if (!charge(row.segments.size() + cells.size()))
        return false;
    insertCells(row.segments, position, cells);
    return true;
}

bool LayoutRecogniser::insertIntoRows(size_t first, size_t last, size_t position,
                                      const std::vector<TextSegment>& cells)
{
    size_t cost = 0;
    for (size_t i = first; i < last; ++i)
        if (!isGapOrBlank(doc_[i]))
            cost += doc_[i].segments.size() + cells.size();
    if (!charge(cost))
        return false;
    for (size_t i = first; i < last; ++i)
        if (!isGapOrBlank(doc_[i]))
            insertCells(doc_[i].segments, position, cells);
    return true;
}

}  // namespace

std::optional<ListMarker> isListMarker(std::string_view text)
{
    size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    size_t after = text.size() - dot - 1;
    if (after > 1 || (after == 1 && text[dot + 1] >= '0' && text[dot + 1] <= '9'))
        return std::nullopt;
    if (std::int32_t number = parseDecimal(text.substr(0, dot)); number >= 0)
        return ListMarker{4, number - 1};
    const auto& tables = markerTables();
    for (size_t kind = 0; kind < tables.size(); ++kind)
        for (size_t index = 0; index < kMarkersPerKind; ++index)
            if (text.starts_with(tables[kind][index]))
                return ListMarker{static_cast<std::int32_t>(kind), static_cast<std::int32_t>(index)};
    return std::nullopt;
}

std::optional<ListMarker> isNumberedItem(const TextLine& line)
{
    if (line.segments.size() != 2)
        return std::nullopt;
    return isListMarker(line.segments.front().text);
}

bool splitMarkerWord(TextLine& line)
{
    if (line.segments.empty())
        return false;
    std::string& text = line.segments.front().text;
    size_t blank = text.find(' ');
    if (blank == std::string::npos || !isListMarker(std::string_view(text).substr(0, blank)))
        return false;
    TextSegment marker;
    marker.text = text.substr(0, blank);
    text.erase(0, blank + 1);
    line.segments.insert(line.segments.begin(), std::move(marker));
    line.kind = LineKind::Columns;
    return true;
}

bool alignCells(const TextSegment& cell, const TextSegment& above)
{
    const std::int64_t a = cell.column;
    const std::int64_t b = above.column;
    const auto n = static_cast<std::int64_t>(cell.text.size());
    const auto m = static_cast<std::int64_t>(above.text.size());
    const bool left = a == b || (b - 3 < a && a < b + 3 && std::abs(n - m) < 40);
    const std::int64_t middle = b + (m - n) / 2;
    const bool centred = middle - 3 < a && a < middle + 3;
    const bool right = b + m - 3 < a + n && a + n < b + m + 3;
    return left || centred || right;
}

void IsoArticleConverter::recogniseLayout()
{
    LayoutRecogniser(document_, context_, items_).run();
}

}  // namespace kez
