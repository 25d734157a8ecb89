/*
 * Gives the printing tests their input and turns printed output into text they can compare. The
 * two data-base fixtures write a complete file into their own temporary folder, open it through
 * KezDbFile and choose a vehicle; tests then pick nodes by a depth-first search and hand them to a
 * TestPrinter. The queued commands come back as one line each, while the remaining helpers read
 * golden files, swap the control byte for a caret and query PDFs through external tools.
 */
#include "tests/html/PrintFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "html/print/PrinterElements.h"
#include "images/dbimage/ImageDecoders.h"
#include "pages/PrintMarkup.h"
#include "tests/platform/PrinterTestSupport.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/SampleArticles.h"
#include "tools/sample/SampleDataBase.h"

namespace kez::test {

TestPrinter::TestPrinter(int width, int pageHeight, int zeroWidth)
{
    setLayout(std::make_unique<FixedMetricsFont>(zeroWidth, 16), width, pageHeight, 300, 300);
}

std::string describeCommand(const PrinterCommand& c)
{
    const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
    // The high part comes first and the two are not sorted, so a vertical rule can read "192-8".
    const std::string ends = std::to_string(c.high()) + "-" + std::to_string(c.low());
    switch (c.code) {
    case TextCommand: return "T " + at + " f" + std::to_string(c.font) + " '" + c.text + "'";
    case ImagePieceCommand: {
        const PrinterFigureClass* figure = c.printerFigure();
        if (!figure)
            return "I " + at + " (no figure)";
        return "I " + at + " " + std::to_string(figure->width) + "x" +
               std::to_string(figure->height) + " #" + std::to_string(figure->pieceNumber());
    }
    case EndPageCommand: return "P";
    case EndDocumentCommand: return "D";
    case HorizontalLineCommand: return "H " + std::to_string(c.y) + " " + ends;
    case VerticalLineCommand: return "V " + std::to_string(c.x) + " " + ends;
    // An unknown code still yields a line with its number, so it shows up in a comparison instead
    // of vanishing.
    default: return "? " + std::to_string(c.code);
    }
}

std::string describeQueue(const PrinterBase& printer)
{
    // Each command ends in a line feed, the last one too; an empty queue gives an empty string.
    std::string out;
    for (const PrinterCommand& c : printer.queue())
        out += describeCommand(c) + "\n";
    return out;
}

SampleDataBase::SampleDataBase()
{
    // Decoders are registered for the whole process, not for this object, so a test that wants one
    // missing must remove it after building the fixture and register again afterwards.
    registerImageDecoders();
    dir_.write("main.adb", sample::sampleMainDataBase());
    // The file must be complete before it is opened. As dir_ is declared before db_, the data base
    // is destroyed before its folder object.
    db_ = std::make_unique<KezDbFile>(dir_.file("main.adb"));
    db_->setCarId(kCarId);
}

DbNode findNode(const DbNode& node, int type, const std::string& headingPart)
{
    // The starting node is itself a candidate, ahead of its children. An empty headingPart is
    // found in every heading, which leaves the type as the only condition.
    if (node.type() == type && node.heading().find(headingPart) != std::string::npos)
        return node;
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        if (DbNode found = findNode(child, type, headingPart); !found.empty())
            return found;
    return DbNode();
}

DbNode SampleDataBase::find(int root, int type, const std::string& headingPart)
{
    DbNode found = findNode(db_->rootNode(root), type, headingPart);
    // This records a failure but does not stop the test: the caller still receives the empty node.
    EXPECT_FALSE(found.empty()) << "no node of type " << type << " with " << headingPart;
    return found;
}

namespace {

// Bilevel rows: a frame, and the row number's low bits as a pattern inside.
std::string fixturePiece(int width, int height)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<size_t>(width), '.');
        // The inner mark moves one column right per row and starts over after width rows: in a
        // piece 64 wide, row 70 marks column 70 % 64 = 6.
        for (int x = 0; x < width; ++x)
            if (y == 0 || y == height - 1 || x == 0 || x == width - 1 || (x == y % width))
                row[static_cast<size_t>(x)] = '#';
        rows.push_back(row);
    }
    return sample::rawBitmapRows(rows, width);
}

std::string wideTableData()
{
    sample::TableRecordWriter t;
    t.cell(1, 1, 0x0C02, "A TABLE WIDER THAN THE PRINTED LINE, WITH A TITLE LONGER THAN ITS COLUMN");
    for (int column = 1; column <= 8; ++column) {
        std::string name = "Column " + std::to_string(column) + " head";
        t.cell(column, 2, column % 2 ? 0x1000 : 0x2000, name + "...", column == 3 ? std::vector<int>{1, 3} : std::vector<int>{});
        t.cell(column, 3, 0x0000, std::to_string(column * 11));
    }
    // These are the two notes the head of column 3 refers to; number 2 is left out, so note
    // numbers have a gap.
    t.note(1, {"The first note."});
    t.note(3, {"The third note."});
    return t.tableData(3, 2);
}

}  // namespace

FixtureDataBase::FixtureDataBase()
{
    using namespace sample;
    registerImageDecoders();
    AdbWriter w("2.3");
    // Blocks are added from the leaves up, because a parent needs the BlockRef of each child when
    // it is written.
    BlockRef table = addTableRecord(w, addTableDataWithId(w, "Wide Table", wideTableData()));
    AdbImage image;
    image.title = "Fixture Figure";
    image.caption = "Fig. 9: Three pieces";
    const int sizes[3][2] = {{64, 250}, {64, 40}, {72, 30}};
    for (const auto& size : sizes) {
        AdbBitmap bitmap;
        bitmap.width = static_cast<std::int16_t>(size[0]);
        bitmap.height = static_cast<std::int16_t>(size[1]);
        bitmap.data = fixturePiece(size[0], size[1]);
        image.pieces.push_back(addBitmap(w, bitmap));
    }
    BlockRef imageRecord = addImageRecord(w, addImageBlock(w, image));
    sample::TableRecordWriter inline_;
    inline_.cell(1, 1, 0x1000, "INLINE TABLE");
    inline_.cell(1, 2, 0x1000, "Inline");
    inline_.cell(2, 2, 0x1000, "table");
    // This is bare table data without a table record, and it is not among the information type's
    // children: only the article's figure sequence leads to it.
    BlockRef inlineTable = addTableData(w, "Inline Table", inline_.tableData(1, 1));
    ArticleText text;
    text.text("Before the table\n").figure(inlineTable).text("After the table\n").figure(imageRecord);
    text.text("\nThe end.\n");
    BlockRef article = addArticle(w, text.data(), false, 2);
    AdbBulletin bulletin;
    bulletin.name = "No Synopsis";
    bulletin.number = "99-01-01";
    bulletin.date = "010199";
    bulletin.children = w.childListForAll({addArticle(w, std::string("Bulletin text.\n"))});
    BlockRef bulletinRecord = addBulletin(w, bulletin);
    AdbLabor labor;
    labor.regularTime = "1.5";
    labor.warrantyTime = "0.0";
    labor.description = "Pads, front, R&R";
    BlockRef laborRecord = addLabor(w, labor);
    AdbProm prom;
    prom.number = "16196397";
    BlockRef promRecord = addProm(w, prom);
    // The order of this list decides what find returns. The article stands before the bulletin,
    // which has an article of its own, so a search for ArticleBlock gets the one with the figures.
    BlockRef it = addInformationType(
        w, 10,
        w.childListForAll({article, bulletinRecord, laborRecord, table, imageRecord}));
    AdbHeader header;
    // The 10 is the same id that addInformationType received above; it ties that block to its
    // name.
    header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
    header.roots = {{0, addToc(w, "Shop Manual", w.childListForAll({it}))},
                    {1, addToc(w, "PROM", w.childListForAll({promRecord}))}};
    w.setHeader(header);
    dir_.write("fixture.adb", w.bytes());
    db_ = std::make_unique<KezDbFile>(dir_.file("fixture.adb"));
    db_->setCarId(1);
}

DbNode FixtureDataBase::find(int type, int rootId)
{
    DbNode found = findNode(root(rootId), type);
    EXPECT_FALSE(found.empty()) << "no node of type " << type;
    return found;
}

std::string withCaret(std::string text)
{
    for (char& c : text)
        if (c == kCommandStringByte)
            c = '^';
    return text;
}

// Every caret is converted, so markup that needs a literal '^' cannot be written this way.
std::string fromCaret(std::string text)
{
    for (char& c : text)
        if (c == '^')
            c = kCommandStringByte;
    return text;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    // If the file cannot be opened nothing is copied and the result is empty, so a missing golden
    // file shows as a difference from an empty text.
    out << in.rdbuf();
    return out.str();
}

}  // namespace kez::test

namespace kez::test {

std::string pdfText(const std::string& path)
{
    std::string text = run("pdftotext -raw " + shellQuoted(path) + " -");
    // Runs of blanks (the printer places words and columns apart) read as one.
    std::string out;
    // A blank is dropped only when the last character kept is a blank too: "a   b" becomes "a b",
    // while line ends stay as they are.
    for (char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' '))
            out += c;
    return out;
}

int pdfPages(const std::string& path)
{
    // atoi gives 0 when the field holds no number, so a failed query reads as a PDF of no pages.
    return std::atoi(field(run("pdfinfo " + shellQuoted(path)), "Pages").c_str());
}

}  // namespace kez::test
