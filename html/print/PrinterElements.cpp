#include "html/print/PrinterElements.h"

#include "data/BlockType.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/NodePath.h"
#include "html/print/NodePrintForms.h"
#include "html/print/PrintJobText.h"
#include "html/print/PrinterBase.h"

namespace kez {

namespace {

// Figure sequences of articles name tables too.
bool namesTable(const DbNode& node, int offset)
{
    auto block = node.kezDb().readBlock(offset);
    return block && (block->type == TableRecordBlock || block->type == TableDataBlock);
}

}  // namespace

PrinterFigureClass* PrinterCommand::printerFigure() const
{
    return code == ImagePieceCommand ? dynamic_cast<PrinterFigureClass*>(figure.get()) : nullptr;
}

PrinterFigureClass::PrinterFigureClass(PrinterBase& printer, std::shared_ptr<DbImage> image,
                                       int number)
    : image_(std::move(image)), piece_(&image_->piece(number)), pieceNumber_(number)
{
    height = printer.scaleY(piece_->height(), piece_->resolution());
    width = printer.scaleX(piece_->width(), piece_->resolution());
}

std::unique_ptr<PrinterFigureClass> PrinterFigureClass::omitted()
{
    std::unique_ptr<PrinterFigureClass> figure(new PrinterFigureClass());
    figure->skip = true;
    return figure;
}

std::unique_ptr<CommandStringFigure> makePrinterFigure(PrinterBase& printer, int imageOffset)
{
    // A text printed without a node has no figures to find.
    if (printer.jobMode() == kPrintTextOnly || printer.node().empty())
        return PrinterFigureClass::omitted();
    if (namesTable(printer.node(), imageOffset)) {
        printTableNode(printer, printer.node(), printer.job(), imageOffset);
        return PrinterFigureClass::omitted();
    }
    auto image = std::make_shared<DbImage>(printer.node(), imageOffset);
    const int pieces = image->pieceCount();
    if (pieces < 1)
        return nullptr;
    for (int i = 0; i + 1 < pieces; ++i)
        printer.job().addFigure(std::make_unique<PrinterFigureClass>(printer, image, i));
    auto last = std::make_unique<PrinterFigureClass>(printer, image, pieces - 1);
    last->caption = image->caption();
    return last;
}

std::unique_ptr<CommandStringHyperlink> makePrinterHyperlink(PrinterBase& printer, int linkOffset)
{
    auto link = std::make_unique<PrinterHyperlinkClass>();
    if (printer.node().empty())
        return link;
    link->target = printer.node().findNodePath(linkOffset, DbNode::PathMatch::MatchingOnly);
    if (link->target)
        link->text = "See: " + link->target->text();
    return link;
}

std::unique_ptr<CommandStringMetalink> makePrinterMetalink(PrinterBase&, int)
{
    return std::make_unique<CommandStringMetalink>();
}

}  // namespace kez
