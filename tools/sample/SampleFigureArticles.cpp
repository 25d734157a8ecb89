#include "tools/sample/SampleFigureArticles.h"

#include <string>
#include <vector>

#include "tools/sample/AdbRecords.h"
#include "tools/sample/SampleArticles.h"

namespace kez::sample {

namespace {

// A 64 by 48 piece: a frame and a diagonal, with the piece's number of bars in the middle;
// stored turned by the quarter turns.
BlockRef harnessPiece(AdbWriter& w, int number, std::uint8_t quarterTurns = 0)
{
    std::vector<std::string> rows(48, std::string(64, '.'));
    for (int x = 0; x < 64; ++x)
        rows[0][x] = rows[47][x] = '#';
    for (int y = 0; y < 48; ++y) {
        rows[y][0] = rows[y][63] = '#';
        rows[y][y * 63 / 47] = '#';
    }
    for (int bar = 0; bar < number; ++bar)
        for (int y = 18; y < 30; ++y)
            rows[y][28 + 4 * bar] = '#';
    AdbBitmap bitmap;
    bitmap.width = 64;
    bitmap.height = 48;
    bitmap.orientation = quarterTurns;
    bitmap.data = rawBitmapRows(rows, 64);
    return addBitmap(w, bitmap);
}

}  // namespace

BlockRef figureKindsFolder(AdbWriter& w)
{
    AdbImage harness;
    harness.title = "Harness Routing";
    harness.caption = "Fig. 1: Engine harness routing, left to right";
    harness.rows = 1;
    harness.pieces = {harnessPiece(w, 1), harnessPiece(w, 2), harnessPiece(w, 3)};
    BlockRef image = addImageRecord(w, addImageBlock(w, harness));
    AdbImage turned = harness;
    turned.title = "Harness Routing, Turned";
    turned.caption = "Fig. 2: Engine harness routing, the pages stored turned";
    turned.pieces = {harnessPiece(w, 1, 1), harnessPiece(w, 2, 1), harnessPiece(w, 3, 1)};
    BlockRef turnedImage = addImageRecord(w, addImageBlock(w, turned));

    TableRecordWriter cells;
    // Column, row: a heading row and two rows of connectors.
    cells.cell(1, 1, 0x1000, "CONNECTOR");
    cells.cell(2, 1, 0x1000, "PINS");
    cells.cell(1, 2, 0, "C101");
    cells.cell(2, 2, 0, "12");
    cells.cell(1, 3, 0, "C102");
    cells.cell(2, 3, 0, "8");
    BlockRef table = addTableRecord(w, addTableData(w, "Harness Connectors",
                                                   cells.tableData(1, 1)));

    ArticleText text;
    text.text("The engine harness runs from the bulkhead connector along the left valve cover "
              "to the generator.\n\n")
        .figure(image)
        .text("\nThe connectors of the harness and their pin counts:\n\n")
        .figure(table)
        .text("\nThe same routing as the pages were scanned, turned by a quarter:\n\n")
        .figure(turnedImage)
        .text("\n");
    BlockRef article = addArticle(w, text.data(), false, 2);
    return addToc(w, "Wiring Harness", w.childListForAll({article}));
}

}  // namespace kez::sample
