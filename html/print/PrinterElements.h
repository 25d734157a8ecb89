#pragma once
// The elements a print job's layout places: a figure for each piece of a printed image, the
// hyperlinks of printed text (their target's path after "See: ", underlined in print), and the
// metalinks, which have no effect in print. The three factories are what PrinterBase::beginText
// hands the job's command string.

#include <cstdint>
#include <memory>

#include "images/dbimage/DbImage.h"
#include "pages/CommandStringElements.h"

namespace kez {

class PrinterBase;

// One piece of an image in a print job, sized in printer pixels at the print resolution. The
// figures of one image share the DbImage; the last of them to go deletes it. A figure also
// counts the rows of its piece already drawn.
class PrinterFigureClass : public CommandStringFigure {
public:
    // Piece `number` of the image (KezDbException 2005 outside its pieces).
    PrinterFigureClass(PrinterBase& printer, std::shared_ptr<DbImage> image, int number);
    // A figure the layout drops without placing anything.
    static std::unique_ptr<PrinterFigureClass> omitted();

    DbImage* image() const { return image_.get(); }
    // Null for an omitted figure.
    DbImagePiece* piece() const { return piece_; }
    int pieceNumber() const { return pieceNumber_; }
    int rowsDone = 0;

private:
    PrinterFigureClass() = default;

    std::shared_ptr<DbImage> image_;
    DbImagePiece* piece_ = nullptr;  // owned by the image
    int pieceNumber_ = 0;
};

class PrinterHyperlinkClass : public CommandStringHyperlink {};

// Figure sequence: in text-only jobs, and without a node, an omitted figure. Otherwise the figure of the image at the
// offset of the printer's node, every piece but the last placed at once, the last returned
// with the caption; an offset that names a table instead prints the table in place (an omitted
// figure is returned). Null for an image without pieces.
std::unique_ptr<CommandStringFigure> makePrinterFigure(PrinterBase& printer, int imageOffset);
// Hyperlink sequence: "See: " and the path of the link's target from the printer's node; no
// text when the link has no target for the vehicle.
std::unique_ptr<CommandStringHyperlink> makePrinterHyperlink(PrinterBase& printer, int linkOffset);
// Metalink sequence: a metalink without target, which the layout ignores.
std::unique_ptr<CommandStringMetalink> makePrinterMetalink(PrinterBase& printer, int linkOffset);

}  // namespace kez
