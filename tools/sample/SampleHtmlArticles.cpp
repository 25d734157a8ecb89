#include "tools/sample/SampleHtmlArticles.h"

#include <string>

#include "tools/sample/AdbRecords.h"

namespace kez::sample {

namespace {

// A one-piece line drawing: a frame and a diagonal whose slope tells the pieces apart.
BlockRef drawnPiece(AdbWriter& w, int width, int height, int slope)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<size_t>(width), '.');
        for (int x = 0; x < width; ++x)
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2 || (x * slope) / 4 == y)
                row[static_cast<size_t>(x)] = '#';
        rows.push_back(row);
    }
    return addBitmap(w, {0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                         200, rawBitmapRows(rows, width)});
}

std::string head(const std::string& title)
{
    return "<html><head><title>" + title +
           "</title><link rel=\"stylesheet\" href=\"br:style_sheet=" + kSampleStyleSheet +
           "\"></head><body><h1>" + title + "</h1>";
}

}  // namespace

std::vector<BlockRef> addSampleHtmlArticles(AdbWriter& w, BlockRef notAnImage)
{
    std::vector<BlockRef> pieces;
    for (int i = 0; i < 6; ++i)
        pieces.push_back(drawnPiece(w, 96, 64, i + 1));
    BlockRef sixPieces = addImageRecord(
        w, addImageBlock(w, {"Rotor Measurements", 0, {}, 2, pieces,
                             "Fig. 4: Rotor thickness and run-out, six steps"}));
    BlockRef single = addImageRecord(
        w, addImageBlock(w, {"Pad Wear Step", 0, {}, 1, {drawnPiece(w, 64, 48, 2)},
                             "Pad wear step"}));

    ArticleText measuring;
    measuring.text(head("Rotor Measurements") + "<br:para=1/><p>Measure the rotor in six steps. ");
    measuring.htmlFigure(sixPieces);
    measuring.text("</p><br:para=2/><p>Replace a rotor below its minimum thickness.</p>"
                   "</body></html>");

    ArticleText wear;
    wear.text(head("Pad Wear Steps"));
    for (int i = 1; i <= 75; ++i) {
        wear.text("<br:para=" + std::to_string(i) + "/><p>Step " + std::to_string(i) + ". ");
        wear.htmlFigure(single);
        wear.text("</p>");
    }
    wear.text("</body></html>");

    // What a damaged or hostile disc may hold: each part is shown as text or left out.
    BlockRef noTarget = w.childListForAll({});
    BlockRef markupCaption = addImageRecord(
        w, addImageBlock(w, {"Caliper Bracket", 0, {}, 1, {drawnPiece(w, 64, 48, 3)},
                             "Fig. 5: <Caliper> & bracket </table>"}));
    ArticleText hostile;
    hostile.text("<html><head><title>Brake <Noise> & Judder</title>"
                 "<link rel=\"stylesheet\" href=\"br:style_sheet=../../../etc/passwd\">"
                 "</head><body><h1>Brake Noise &amp; Judder</h1><br:para=1/><p>A figure that is "
                 "no image: ");
    hostile.htmlFigure(notAnImage);
    hostile.text(" and one whose caption holds markup: ");
    hostile.htmlFigure(markupCaption);
    hostile.text("</p><br:para=99999999999/><p>A link to nothing: ");
    hostile.htmlHyperlink(noTarget);
    hostile.text(" and a metalink to nothing: ");
    hostile.htmlMetalink(noTarget, "nowhere");
    hostile.text("</p></body></html>");

    return {addArticle(w, measuring.data(), true, 1), addArticle(w, wear.data(), true, 75),
            addArticle(w, hostile.data(), true, 1)};
}

}  // namespace kez::sample
