// adbdump FILE [--car ID] [--depth N] [--node OFFSET]: prints a data base's index header and
// tables, then the node tree that the vehicle sees from each root: one line per node with its
// type name, id, offset and heading. With --node, prints the node at the offset in full instead.
// A malformed file gives one error line and exit status 1.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "data/RealNode.h"
#include "images/dbimage/ImageDecoders.h"
#include "tools/ToolArguments.h"
#include "tools/adbdump/NodeDump.h"

namespace {

using namespace kez;

// What the dump was doing, for the error line: some of the data base's messages name no place.
std::string step = "reading the index header";

std::string format(const char* pattern, int a, int b)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

constexpr const char* kUsage = "usage: adbdump FILE [--car ID] [--depth N] [--node OFFSET]\n";

struct Options {
    std::string file;
    bool carGiven = false;
    std::int32_t carId = kNoVehicleId;
    std::int32_t depth = -1;  // levels to print from a root; -1: all
    std::int32_t node = 0;    // the offset of a node to print in full; 0: the tree
};

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--car" || arg == "--depth" || arg == "--node") {
            std::int32_t& value = arg == "--car"     ? options.carId
                                  : arg == "--depth" ? options.depth
                                                     : options.node;
            if (i + 1 == argc || !tools::parseNumber(argv[++i], value, 0, INT32_MAX))
                return false;
            options.carGiven = options.carGiven || arg == "--car";
        } else if (!tools::isOption(arg) && options.file.empty()) {
            options.file = arg;
        } else {
            return false;
        }
    }
    return !options.file.empty();
}

std::string oneLine(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, " | ");
    return text;
}

void printTable(const char* name, std::int32_t offset, size_t rows)
{
    if (offset == 0)
        std::printf("  %-22s none\n", name);
    else
        std::printf("  %-22s at %d, %zu rows\n", name, offset, rows);
}

void printHeader(KezDb& db, const Options& options)
{
    std::printf("File:     %s\n", options.file.c_str());
    std::printf("Version:  %s\n", db.version().c_str());
    std::printf("Date:     %s\n", db.date().c_str());
    std::printf("Name:     %s\n", db.name().c_str());
    if (options.carGiven)
        std::printf("Vehicle:  %d\n", db.carId());
    else
        std::printf("Vehicle:  %d (the tree is filtered by the data base's own vehicle id; "
                    "--car ID filters by another)\n",
                    db.carId());
    std::printf("Roots:\n");
    for (const auto& root : db.roots())
        std::printf("  root %d at %d (extra %d)\n", root.id, root.offset, root.extra);
    std::printf("Tables:\n");
    if (db.compareVersion("1.6") >= 0)
        printTable("information types", db.itTableOffset(), db.itRows().size());
    SpecTables& tables = db.specTables();
    if (tables.units().offset)
        tables.readUnits();
    if (tables.conversions().offset)
        tables.readConversions();
    if (tables.types().offset)
        tables.readTypes();
    if (tables.images().offset)
        tables.readImages();
    printTable("units of measure", tables.units().offset, tables.units().rows.size());
    printTable("conversions", tables.conversions().offset, tables.conversions().rows.size());
    printTable("specification types", tables.types().offset, tables.types().rows.size());
    printTable("specification images", tables.images().offset, tables.images().rows.size());
}

// Prints the node and, depth allowing, its children. A node whose offset is already on the path
// above it is printed but not entered again.
void printTree(const DbNode& node, int level, const Options& options,
               std::vector<std::int32_t>& above)
{
    std::int32_t offset = node.offset();
    bool again = false;
    for (std::int32_t seen : above)
        again = again || seen == offset;
    std::printf("%*s%s %d @%d %s%s\n", 2 * level, "", node.typeName().c_str(), node.id(), offset,
                oneLine(node.heading()).c_str(), again ? " (already above)" : "");
    if (again || (options.depth >= 0 && level >= options.depth))
        return;
    above.push_back(offset);
    const std::string children = format("reading the children of node %d at offset %d",
                                        node.id(), offset);
    step = children;
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0)) {
        printTree(child, level + 1, options, above);
        step = children;
    }
    above.pop_back();
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (auto exit = tools::checkCommandLine(argc, argv, kUsage,
                                            [&] { return parseOptions(argc, argv, options); }))
        return *exit;
    registerImageDecoders();
    try {
        KezDbFile db(options.file);
        db.setCarId(options.carId);
        if (options.node != 0) {
            step = format("reading the node at offset %d", options.node, 0);
            auto node = db.nodeAt(options.node);
            if (!node) {
                std::fprintf(stderr, "adbdump: %s: the block at %d makes no node\n",
                             options.file.c_str(), options.node);
                return 1;
            }
            printNode(stdout, *node);
            return 0;
        }
        step = "reading the tables";
        printHeader(db, options);
        for (const auto& root : db.roots()) {
            std::printf("Tree of root %d:\n", root.id);
            step = format("reading root %d at offset %d", root.id, root.offset);
            DbNode node = db.rootNode(root.id);
            if (node.empty()) {
                std::printf("  (no node)\n");
                continue;
            }
            std::vector<std::int32_t> above;
            printTree(node, 1, options, above);
        }
    } catch (const KezException& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "adbdump: %s: %s (%s)\n", options.file.c_str(),
                     oneLine(e.text()).c_str(), step.c_str());
        return 1;
    }
    return 0;
}
