// pagelayout: lays out a command string, or an article or specification node of a data base,
// for a window or for printed pages, and prints the items one a line, or renders them to PNG
// through the GDI stand-in.
//
//   pagelayout [--width N] [--printer] [--page-height N] [--fixed] [--title TEXT] [--png FILE]
//              (--text MARKUP | --file FILE | --adb FILE [--car ID] --node OFFSET [--unit ID])
//
// In --text, \xHH, \n, \t and \\ are escapes (\x9B starts a control sequence); texts print in
// UTF-8. --fixed measures with made-up metrics (8 by 16 pixels a character at size 10) instead
// of the fonts. A specification node is laid out as its table (--unit converts its values
// first); an article node as its text, its figures as frames with the figure node's name, its
// links with their targets' names. A malformed input gives one error line and exit status 1.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "data/RealNode.h"
#include "data/SpecificationNode.h"
#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"
#include "pages/SpecificationLayout.h"
#include "pages/UnitConversion.h"
#include "pages/gdi/GdiFont.h"
#include "platform/os/CodePage.h"
#include "tools/ToolArguments.h"
#include "tools/pagelayout/ItemPainter.h"

namespace {

using namespace kez;

struct Options {
    int width = 600;
    int pageHeight = 0;  // 0: 1000 on a printer, endless on a window
    LayoutSurface surface = LayoutSurface::Window;
    bool fixedMetrics = false;
    std::string title;
    std::string png;
    std::string text;
    bool haveText = false;
    std::string adb;
    std::int32_t carId = 0;
    std::int32_t node = 0;
    std::int32_t unit = 0;
};

// The text with \xHH, \n, \t and \\ turned into their bytes.
std::string unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == 'x' && i + 2 < text.size() &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += next;
    }
    return out;
}

bool readFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::int32_t number = 0;
        if (arg == "--printer") {
            options.surface = LayoutSurface::Printer;
        } else if (arg == "--fixed") {
            options.fixedMetrics = true;
        } else if (!value) {
            return false;
        } else if (arg == "--width" || arg == "--page-height" || arg == "--car" ||
                   arg == "--node" || arg == "--unit") {
            // Sizes of a page in pixels; ids and offsets never negative.
            const bool size = arg == "--width" || arg == "--page-height";
            if (!tools::parseNumber(value, number, size ? 1 : 0, size ? 20000 : INT32_MAX))
                return false;
            (arg == "--width"         ? options.width
             : arg == "--page-height" ? options.pageHeight
             : arg == "--car"         ? options.carId
             : arg == "--node"        ? options.node
                                      : options.unit) = number;
            ++i;
        } else if (arg == "--title") {
            options.title = value;
            ++i;
        } else if (arg == "--png") {
            options.png = value;
            ++i;
        } else if (arg == "--text") {
            options.text = unescape(value);
            options.haveText = true;
            ++i;
        } else if (arg == "--file") {
            if (std::error_code error; std::filesystem::is_directory(value, error)) {
                std::fprintf(stderr, "pagelayout: %s is a folder, not a file\n", value);
                std::exit(1);
            }
            if (!readFile(value, options.text)) {
                std::fprintf(stderr, "pagelayout: cannot read %s\n", value);
                std::exit(1);
            }
            options.haveText = true;
            ++i;
        } else if (arg == "--adb") {
            options.adb = value;
            ++i;
        } else {
            return false;
        }
    }
    return options.haveText != !options.adb.empty() && (options.adb.empty() || options.node != 0) &&
           options.width > 0;
}

// The handle of the node at the offset in the vehicle's tree, so that its links can be
// followed; empty when the vehicle does not reach it.
DbNode findInTree(const DbNode& node, std::int32_t offset, int depth)
{
    if (node.offset() == offset)
        return node;
    if (depth > 32)
        return DbNode();
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        if (DbNode found = findInTree(child, offset, depth + 1); !found.empty())
            return found;
    return DbNode();
}

// Figures drawn as frames named after the figure's node; links named after their targets.
void setArticleFactories(CommandString& commandString, const DbNode& article, KezDb* db)
{
    commandString.setFigureFactory([db](int offset) {
        auto figure = std::make_unique<CommandStringFigure>();
        figure->width = 160;
        figure->height = 100;
        std::shared_ptr<RealNode> node = db && offset > 0 ? db->nodeAt(offset) : nullptr;
        figure->caption = node ? node->name() : "Figure " + std::to_string(offset);
        return figure;
    });
    commandString.setHyperlinkFactory([article](int offset) {
        auto link = std::make_unique<CommandStringHyperlink>();
        if (!article.empty())
            link->target = article.findNodePath(offset, DbNode::PathMatch::MatchingOnly);
        std::string name = link->target ? link->target->text() : "link " + std::to_string(offset);
        link->text = "\233 10C\233 1mSee: " + name + "\233 0m";
        return link;
    });
    commandString.setMetalinkFactory([article](int offset) {
        auto link = std::make_unique<CommandStringMetalink>();
        if (!article.empty())
            link->target = article.findNodePath(offset, DbNode::PathMatch::MatchingOnly);
        link->flag = 1;
        link->text = "\233 1m\233 4m";
        return link;
    });
}

void printItems(CommandString& commandString, KezFont& font)
{
    CommandStringCursor cursor(commandString);
    std::printf("content width %d, height %d\n", cursor.width(), cursor.lastLine() + 1);
    for (cursor.seek(INT32_MIN); !cursor.atEnd(); cursor.next()) {
        const CommandStringItem& item = *cursor.item();
        switch (item.kind()) {
        case XItem: std::printf("  XItem %d\n", item.value()); break;
        case LineItem:
            std::printf("LineItem %d (text offset %d)\n", item.value(),
                        cursor.offsetAtLine(item.value()));
            break;
        case FontItem: {
            FontSpec spec = font.spec(item.value());
            std::printf("  FontItem %d: %d pt %s%s%s%s\n", item.value(), spec.size,
                        spec.family == kProportionalFamily ? "proportional" : "fixed pitch",
                        spec.style & kBold ? " bold" : "", spec.style & kItalic ? " italic" : "",
                        spec.style & kUnderline ? " underline" : "");
            break;
        }
        case TextItem:
            std::printf("  TextItem \"%s\"\n", platform::cp1252ToUtf8(item.text()).c_str());
            break;
        case HyperlinkItem:
        case MetalinkItem:
            std::printf("  %s %s\n",
                        item.kind() == HyperlinkItem ? "HyperlinkItem" : "MetalinkItem",
                        item.element() ? ("start " + std::to_string(item.element()->number)).c_str()
                                       : "end");
            break;
        case FigureItem:
            std::printf("  FigureItem %d: %d x %d \"%s\"\n", item.figure()->number,
                        item.figure()->width, item.figure()->height,
                        platform::cp1252ToUtf8(item.figure()->caption).c_str());
            break;
        case PageItem: std::printf("PageItem %d\n", item.value()); break;
        case WidthItem: std::printf("  WidthItem %d\n", item.value()); break;
        case RuleItem:
            std::printf("  RuleItem %d to %d\n", item.value() & 0xFFFF,
                        static_cast<std::uint32_t>(item.value()) >> 16);
            break;
        case VerticalItem: std::printf("  VerticalItem %d\n", item.value()); break;
        }
    }
}

int run(const Options& options)
{
    HDC dc = CreateCompatibleDC(nullptr);
    std::unique_ptr<KezFont> font;
    if (options.fixedMetrics)
        font = std::make_unique<FixedMetricsFont>();
    else
        font = std::make_unique<GdiFont>(dc);
    int pageHeight = options.pageHeight > 0                      ? options.pageHeight
                     : options.surface == LayoutSurface::Printer ? 1000
                                                                 : 0x7FFFFFFF;
    LayoutContext context(options.surface, *font, options.width, pageHeight);
    CommandString commandString(context);
    commandString.setTitle(options.title);

    std::unique_ptr<KezDbFile> db;
    DbNode article;
    std::string text = options.text;
    bool isSpecification = false;
    if (!options.adb.empty()) {
        db = std::make_unique<KezDbFile>(options.adb);
        db->setCarId(options.carId);
        for (std::int32_t root = 0; root < 3 && article.empty(); ++root)
            if (DbNode top = db->rootNode(root); !top.empty())
                article = findInTree(top, options.node, 0);
        std::shared_ptr<RealNode> node = db->nodeAt(options.node);
        if (!node) {
            std::fprintf(stderr, "pagelayout: the block at %d makes no node\n", options.node);
            return 1;
        }
        if (auto* specification = dynamic_cast<SpecificationNode*>(node.get())) {
            isSpecification = true;
            registerSpecificationLayout();
            if (options.unit != 0)
                appliedSpecConversions().assign(1, options.unit);
            if (context.isPaged()) {
                specificationPrintText(*specification, context);
            } else {
                if (options.unit != 0)
                    convertSpecTableUnits(*specification->getSpecTable(), options.unit);
                layoutSpecificationTable(*specification, context);
            }
            text = specification->text();
        } else {
            text = node->text();
        }
    }
    setArticleFactories(commandString, article, db.get());
    if (isSpecification) {
        // Convertible values are metalinks that only mark their text.
        commandString.setMetalinkFactory([](int) {
            auto link = std::make_unique<CommandStringMetalink>();
            link->flag = 1;
            return link;
        });
    }

    commandString.parse(text);
    if (options.png.empty()) {
        printItems(commandString, *font);
    } else {
        auto* fonts = dynamic_cast<GdiFont*>(font.get());
        if (!fonts) {
            std::fprintf(stderr, "pagelayout: --png draws with the fonts, not with --fixed\n");
            return 1;
        }
        if (!renderItems(dc, commandString, *fonts, options.png)) {
            std::fprintf(stderr, "pagelayout: cannot write %s\n", options.png.c_str());
            return 1;
        }
    }
    DeleteDC(dc);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: pagelayout [--width N] [--printer] [--page-height N] [--fixed] [--title TEXT] "
        "[--png FILE]\n"
        "                  (--text MARKUP | --file FILE | --adb FILE [--car ID] --node OFFSET "
        "[--unit ID])\n";
    if (tools::wantsHelp(argc, argv))
        return tools::printHelp(kUsage);
    Options options;
    if (!parseOptions(argc, argv, options))
        return tools::usageError(kUsage);
    try {
        return run(options);
    } catch (const KezException& e) {
        std::fprintf(stderr, "pagelayout: %s\n", e.text().c_str());
        return 1;
    }
}
