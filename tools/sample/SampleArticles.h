#pragma once
// Repair articles as the data bases hold them: ISO article text (8-bit text lines with control
// sequences of the introducer 0x9B, a decimal parameter and a final character) and table record
// streams. Written from the formats, apart from the converter that reads them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez::sample {

struct SampleInstallation;

class IsoArticleWriter {
public:
    IsoArticleWriter& text(std::string_view text);
    // The introducer, the parameter and the final character.
    IsoArticleWriter& sequence(std::string_view parameter, char final);
    IsoArticleWriter& sequence(long parameter, char final);
    IsoArticleWriter& line(std::string_view text = {}) { return this->text(text).lineEnd(); }
    IsoArticleWriter& lineEnd() { return text("\n"); }

    IsoArticleWriter& size(int points) { return sequence(points, 'C'); }
    IsoArticleWriter& bold() { return sequence(1, 'm'); }
    IsoArticleWriter& italic() { return sequence(3, 'm'); }
    IsoArticleWriter& underline() { return sequence(4, 'm'); }
    IsoArticleWriter& plain() { return sequence(0, 'm'); }
    // Text that is kept in the data but not shown (hidden up to the attribute that shows text
    // again).
    IsoArticleWriter& hidden(std::string_view text)
    {
        return sequence(8, 'm').text(text).sequence(28, 'm');
    }
    IsoArticleWriter& column(int column) { return sequence(column, 'G'); }
    // The break between the two sides of a dot-drawn table row.
    IsoArticleWriter& dotBreak() { return sequence("", 'H'); }
    IsoArticleWriter& centred() { return sequence(6, 'F'); }
    IsoArticleWriter& leftAligned() { return sequence(5, 'F'); }
    // 1 degree, 2 ">=", 3 "<=", 4 fixed blank, 5 middle dot, 6 plus-minus, 7 yen, 8 copyright,
    // 9 currency, 10 division, 11 inverted exclamation mark.
    IsoArticleWriter& special(int character) { return sequence(character, '|'); }
    // A reference to the link record at a data-base offset.
    IsoArticleWriter& link(long offset) { return sequence(offset, '>'); }
    IsoArticleWriter& figure(long offset) { return sequence(offset, '@'); }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A table record stream (16-bit numbers big-endian; the marker 0x01D0 separates the parts).
class TableRecordWriter {
public:
    // A cell; cells of one row follow each other with the same row number.
    void cell(int column, int row, int attribute, std::string_view text,
              const std::vector<int>& notes = {});
    // A note of up to 14 texts (written as 14, the missing ones empty), joined when read.
    void note(int number, const std::vector<std::string>& texts);
    std::string bytes() const;
    // The same cells and notes as the table data of a table block, whose header holds the
    // heading-row word (the last heading row + 1) and the heading-column word (the heading
    // columns + 1).
    std::string tableData(int headingRowWord, int headingColumnWord) const;

private:
    std::string cells_;
    std::string notes_;
};

// The sample articles, in "articles" of the installation folder: "*.iso" in ISO article text,
// "*.tbl" table record streams.
void writeSampleArticles(const SampleInstallation& installation);

}  // namespace kez::sample
