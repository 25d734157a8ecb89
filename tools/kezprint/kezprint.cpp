// kezprint: prints through the program's printer manager to the printer of the settings (the
// default printer when they name none) in the installation that the registry hive
// (KEZ_REGISTRY) names, runs the print queue to its end and prints the path of each document it
// wrote.
//
//   kezprint --adb FILE --car ID --node OFFSET [--text-only] [--title TEXT]
//       the node at the offset of the data base as the vehicle sees it, in its print form
//   kezprint --adb FILE --car ID --image OFFSET [--piece N] [--part L,T,R,B] [--title TEXT]
//       the image node at the offset: all pieces, only piece N, or a part of piece N fitted to
//       the page
//   kezprint --article FILE [--text-only] [--title TEXT]
//       an article text in the program's markup (such as articles/*.iso of the installation)
//
// Exit status 0 when the documents were written, 1 on failure, 2 for a wrong command line.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "data/ImageNode.h"
#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/DbImage.h"
#include "images/dbimage/ImageDecoders.h"
#include "pages/SpecificationLayout.h"
#include "platform/gdi/Print.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "tools/InstallationFolder.h"
#include "tools/PrintedDocuments.h"
#include "tools/ToolArguments.h"

namespace {

using kez::tools::documentsIn;

using namespace kez;

struct Options {
    std::string adb;
    std::string article;
    std::int32_t carId = 0;
    std::int32_t node = 0;
    std::int32_t image = 0;
    std::int32_t piece = -1;
    std::vector<std::int32_t> part;
    bool textOnly = false;
    std::string title;
};

constexpr const char* kUsage =
    "usage: kezprint --adb FILE --car ID --node OFFSET [--text-only] [--title TEXT]\n"
    "       kezprint --adb FILE --car ID --image OFFSET [--piece N] [--part L,T,R,B] "
    "[--title TEXT]\n"
    "       kezprint --article FILE [--text-only] [--title TEXT]\n";

bool parsePart(const std::string& text, std::vector<std::int32_t>& part)
{
    std::stringstream in(text);
    std::string number;
    while (std::getline(in, number, ',')) {
        std::int32_t value = 0;
        if (!tools::parseNumber(number, value) || value < 0)
            return false;
        part.push_back(value);
    }
    return part.size() == 4 && part[2] > part[0] && part[3] > part[1];
}

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--text-only") {
            o.textOnly = true;
        } else if (!hasValue) {
            return false;
        } else if (arg == "--adb") {
            o.adb = argv[++i];
        } else if (arg == "--article") {
            o.article = argv[++i];
        } else if (arg == "--title") {
            o.title = argv[++i];
        } else if (arg == "--part") {
            if (!parsePart(argv[++i], o.part))
                return false;
        } else if (arg == "--car" || arg == "--node" || arg == "--image" || arg == "--piece") {
            std::int32_t& value = arg == "--car"    ? o.carId
                                  : arg == "--node" ? o.node
                                  : arg == "--image" ? o.image
                                                     : o.piece;
            if (!tools::parseNumber(argv[++i], value) || value < 0)
                return false;
        } else {
            return false;
        }
    }
    const bool nodeRequest = !o.adb.empty() && o.carId > 0 && (o.node > 0) != (o.image > 0);
    const bool articleRequest = !o.article.empty() && o.adb.empty();
    return nodeRequest != articleRequest && (o.part.empty() || o.piece >= 0 || o.image > 0);
}

int fail(const std::string& text) { return tools::fail("kezprint", text); }

// The node at the offset as the vehicle reaches it from a root, depth first.
DbNode findByOffset(const DbNode& node, std::int32_t offset, std::set<std::int32_t>& above)
{
    if (node.offset() == offset)
        return node;
    if (!above.insert(node.offset()).second)
        return DbNode();
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        if (DbNode found = findByOffset(child, offset, above); !found.empty())
            return found;
    above.erase(node.offset());
    return DbNode();
}

// The message boxes a printout raised, as errors on standard error.
bool reportMessages()
{
    for (const auto& box : platform::MessageBoxes::log())
        std::fprintf(stderr, "kezprint: %s\n", box.text.c_str());
    return platform::MessageBoxes::log().empty();
}

int print(PrinterManager& manager, const Options& o)
{
    if (!o.article.empty()) {
        if (std::error_code error; std::filesystem::is_directory(o.article, error))
            return fail(o.article + " is a folder, not a file");
        std::ifstream in(o.article, std::ios::binary);
        if (!in)
            return fail("cannot read " + o.article);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string title = o.title.empty() ? std::filesystem::path(o.article).filename().string() : o.title;
        return manager.printTitledText(text, title, o.textOnly ? kPrintTextOnly : kPrintWithFigures) ? 0 : 1;
    }
    KezDbFile db(o.adb);
    db.setCarId(o.carId);
    if (o.image > 0) {
        auto image = DbImage::imageNodeAt(db, o.image);
        int mode = kPrintWithFigures;
        if (o.piece >= 0)
            mode = kPrintTextOnly;
        RECT part{};
        if (!o.part.empty()) {
            part = RECT{o.part[0], o.part[1], o.part[2], o.part[3]};
            mode = kPrintTextOnly | kPrintFitPart;
        }
        const std::string title = o.title.empty() ? image->title() : o.title;
        return manager.printImage(image, title, mode, "", std::max(o.piece, 0),
                                  o.part.empty() ? nullptr : &part)
                   ? 0
                   : 1;
    }
    DbNode node;
    for (const auto& root : db.roots()) {
        std::set<std::int32_t> above;
        if (DbNode start = db.rootNode(root.id); !start.empty())
            node = findByOffset(start, o.node, above);
        if (!node.empty())
            break;
    }
    if (node.empty())
        return fail("vehicle " + std::to_string(o.carId) + " sees no node at offset " +
                    std::to_string(o.node));
    const std::string title = o.title.empty() ? node.heading() : o.title;
    return manager.printNode(node, title, o.textOnly ? kPrintTextOnly : kPrintWithFigures) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (auto exit = tools::checkCommandLine(argc, argv, kUsage,
                                            [&] { return parseOptions(argc, argv, options); }))
        return *exit;
    platform::MessageBoxes::setQuiet(true);
    // File names on the command line are the caller's: they are made whole before the
    // installation folder becomes the working folder.
    for (std::string* file : {&options.adb, &options.article}) {
        std::error_code error;
        if (!file->empty())
            if (auto whole = std::filesystem::absolute(*file, error); !error)
                *file = whole.string();
    }
    if (auto error = tools::enterInstallationFolder())
        return fail(*error);
    registerImageDecoders();
    registerSpecificationLayout();

    try {
        PrinterManager manager;
        if (!manager.canPrint(PrinterManager::kPrintCommand))
            return fail("no printer: the settings name none and there is no default printer");
        auto printer = platform::Printers::find(manager.printer()->names().device);
        auto spool = printer ? platform::hostPath(printer->spoolFolder) : std::nullopt;
        const auto before = spool ? documentsIn(*spool) : std::set<std::string>();
        const int requested = print(manager, options);
        if (!reportMessages() || requested != 0)
            return 1;
        while (manager.processQueue() == 1) {
        }
        if (!reportMessages())
            return 1;
        int written = 0;
        for (const std::string& document : spool ? documentsIn(*spool) : std::set<std::string>())
            if (!before.count(document)) {
                std::printf("%s\n", document.c_str());
                ++written;
            }
        if (written == 0)
            return fail("the printer wrote no document");
        return 0;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
