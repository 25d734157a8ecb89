// Opens arbitrary bytes as a data base and reads it as the pages do: the header and its tables,
// then a bounded walk of the nodes below every root, for a vehicle the input chooses, asking
// each node its attributes, children and headings, and reading its content: article text,
// table cells and notes, specification entries, image hot spots, pieces through their decoders
// (a band of rows, then the rest) and the GIF conversion of the print path, PROM bulletins. The
// roots' extra values serve as further offsets for tables and link lists, and as nodes read
// directly.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/AtoZList.h"
#include "data/DbNode.h"
#include "data/ImageNode.h"
#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "data/NodePath.h"
#include "data/SpecificationData.h"
#include "images/dbimage/DbImage.h"
#include "images/dbimage/ImageDecoders.h"

namespace {

using namespace kez;

constexpr int kMaxNodes = 100;
constexpr int kMaxDepth = 8;
constexpr size_t kMaxRoots = 8;
constexpr int kBandOfRows = 100;
constexpr std::int64_t kMaxGifPixels = 1 << 22;

void ask(const std::function<void()>& step)
{
    try {
        step();
    } catch (const KezException&) {
    }
}

void readPieces(const std::shared_ptr<RealNode>& node)
{
    auto imageNode = std::dynamic_pointer_cast<ImageNode>(node);
    if (!imageNode)
        return;
    DbImage image(imageNode);
    for (int i = 0; i < image.pieceCount(); ++i) {
        ask([&] {
            DbImagePiece& piece = image.piece(i);
            piece.decode(kBandOfRows);
            piece.decode(0);
            image.releasePiece(&piece);
        });
        ask([&] {
            const auto stored = imageNode->piece(static_cast<std::int16_t>(i));
            if (std::int64_t(stored->width) * stored->height > kMaxGifPixels)
                return;
            std::vector<std::uint8_t> gif;
            int size[2] = {};
            (void)ImageNode::pieceToGif(gif, imageNode, size, static_cast<std::int16_t>(i), true,
                                        2);
        });
    }
}

void readContent(const std::shared_ptr<RealNode>& shared)
{
    RealNode& node = *shared;
    ask([&] { readPieces(shared); });
    ask([&] { (void)node.text(); });
    ask([&] { (void)node.imageCount(); });
    ask([&] {
        Table table = node.table();
        for (std::int32_t column = 0; column < table.columnCount(); ++column)
            (void)table.columnWidth(column);
        for (const auto& cell : table.cells())
            if (table.noteCount() > 0)
                (void)cell.noteText(0);
        for (int i = 0; i < table.noteCount(); ++i)
            (void)table.noteText(i);
    });
    ask([&] {
        auto data = node.getSpecTable();
        (void)data->findEntry(1, 1);
        for (const auto& entry : data->cells())
            (void)countTextLines(entry.text);
    });
    ask([&] {
        for (std::int16_t i = 0; i < node.nHyperlinks(); ++i)
            (void)node.hyperlink(i).target;
    });
    ask([&] {
        for (std::int16_t i = 0; i < node.nTSB(); ++i)
            (void)node.PROMtsbNumber(i);
    });
    ask([&] { (void)node.price(); });
    ask([&] { (void)node.regularTime(); });
    ask([&] { (void)node.loPrice(); });
    ask([&] { (void)node.getNotes(); });
    ask([&] { (void)node.hasChildOfType(40); });
}

void walk(const DbNode& node, int depth, int& budget, const std::vector<std::int32_t>& offsets)
{
    if (--budget < 0)
        return;
    readContent(node.getReal());
    ask([&] {
        (void)node.typeName();
        (void)node.heading();
        (void)node.componentName();
        (void)node.nChildrenOfType(node.type());
        (void)node.hasGrandchildren();
        (void)node.firstChildOfType(2).siblingOfType(2, 0);
    });
    for (std::int32_t offset : offsets) {
        ask([&] { (void)node.tableAt(offset); });
        ask([&] {
            if (auto path = node.findNodePath(offset, DbNode::PathMatch::MatchingOnly)) {
                (void)path->text();
                (void)path->toDbNode().heading();
            }
        });
    }
    if (depth >= kMaxDepth)
        return;
    ask([&] {
        for (DbNode child = node.firstChild(); !child.empty() && budget > 0;
             child = child.sibling(0))
            walk(child, depth + 1, budget, offsets);
    });
}

// The file the input is written to, one per process.
const std::string& scratchFile()
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("kez-fuzz-" + std::to_string(::getpid()) + ".adb"))
                                        .string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (registerImageDecoders(), true);
    (void)registered;
    const std::string& path = scratchFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static const std::int32_t kVehicles[] = {1001, 1040, 1075, kNoVehicleId};
    try {
        KezDbFile db(path);
        db.setCarId(kVehicles[size % 4]);
        std::vector<std::int32_t> offsets;
        for (size_t i = 0; i < db.roots().size() && i < kMaxRoots; ++i)
            offsets.push_back(db.roots()[i].extra);
        ask([&] { (void)db.specTables().findUnit(1); });
        ask([&] { (void)db.specTables().findType(1); });
        ask([&] { (void)db.specTables().findImage("a"); });
        ask([&] { db.specTables().readConversions(); });
        ask([&] {
            if (!db.itRows().empty())
                (void)db.itName(db.itRows().front().id, nullptr);
        });
        int budget = kMaxNodes;
        for (size_t i = 0; i < db.roots().size() && i < kMaxRoots; ++i)
            ask([&] { walk(db.rootNode(db.roots()[i].id), 1, budget, offsets); });
        for (std::int32_t offset : offsets)
            ask([&] {
                if (auto node = db.nodeAt(offset))
                    readContent(node);
            });
        // The A-to-Z indexes, for the data base's vehicle and one the sample indexes.
        for (int kind = AtoZList::RepairIndex; kind <= AtoZList::MaintenanceIndex; ++kind)
            for (std::int32_t carId : {db.carId(), std::int32_t{1068}}) {
                AtoZList list(db, kind);
                if (!list.loadMap(carId))
                    continue;
                for (size_t i = 0; i < list.entries().size() && i < kMaxRoots; ++i)
                    ask([&] { (void)list.nodeForEntry(list.entries()[i])->name(true); });
            }
    } catch (const KezException&) {
    }
    std::remove(path.c_str());
    return 0;
}
