// iso2html [--kind 0|1|2] [FILE]: converts a repair article in ISO article text (kind 1, the
// default, or 2), or a table record stream (kind 0), from FILE or standard input and prints the
// HTML. iso2html [--kind 1|2] --adb FILE --node OFFSET converts the text of the article node at
// the offset of a data base (an HTML article is printed as it stands). Exits with the
// converter's result: 0 converted, 1 the conversion failed, 2 bad usage, an unreadable file or
// no article at the offset.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "data/ArticleNodes.h"
#include "data/KezDbFile.h"
#include "data/KezException.h"
#include "platform/os/Text.h"
#include "shopserver/convert/Convert.h"
#include "tools/ToolArguments.h"

namespace {

constexpr const char* kUsage = "usage: iso2html [--kind 0|1|2] [FILE]\n"
                                "       iso2html [--kind 1|2] --adb FILE --node OFFSET\n";

int usage() { return kez::tools::usageError(kUsage); }

// Whether the file name ends in ".tbl", the table record streams' extension.
bool isTableFile(std::string_view path)
{
    return path.size() > 4 && platform::equalsIgnoreCase(path.substr(path.size() - 4), ".tbl");
}

// The decimal offset that is the whole text; 0 for anything else.
std::int32_t parseOffset(std::string_view text)
{
    std::int32_t offset = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || offset > (INT32_MAX - (c - '0')) / 10)
            return 0;
        offset = offset * 10 + (c - '0');
    }
    return offset;
}

// The text of the article node at the offset; false (with a message) when there is none.
bool readArticle(const char* path, std::int32_t offset, std::string& text, bool& html)
{
    try {
        kez::KezDbFile db(path);
        auto article = std::dynamic_pointer_cast<kez::ArticleNode>(db.nodeAt(offset));
        if (!article) {
            std::fprintf(stderr, "iso2html: %s: the node at %d is no article\n", path, offset);
            return false;
        }
        text = article->text();
        html = article->isHtml();
        return true;
    } catch (const kez::KezException& e) {
        std::fprintf(stderr, "iso2html: %s: %s\n", path, e.text().c_str());
        return false;
    }
}

bool readAll(std::FILE* file, std::string& bytes)
{
    struct stat status;
    if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode))
        bytes.reserve(static_cast<size_t>(status.st_size));
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    return !std::ferror(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    int kind = kez::Convert::Article;
    bool kindGiven = false;
    const char* path = nullptr;
    const char* dataBase = nullptr;
    std::int32_t node = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--kind" && i + 1 < argc) {
            std::string_view value = argv[++i];
            if (value.size() != 1 || value[0] < '0' || value[0] > '2')
                return usage();
            kind = value[0] - '0';
            kindGiven = true;
        } else if (arg == "--adb" && i + 1 < argc && !dataBase) {
            dataBase = argv[++i];
        } else if (arg == "--node" && i + 1 < argc && node == 0) {
            node = parseOffset(argv[++i]);
            if (node == 0)
                return usage();
        } else if (!path && (arg == "-" || !arg.starts_with("-"))) {
            path = argv[i];
        } else {
            return usage();
        }
    }

    std::string bytes;
    if (dataBase || node != 0) {
        bool html = false;
        if (!dataBase || node == 0 || path || kind == kez::Convert::TableRecords)
            return usage();
        if (!readArticle(dataBase, node, bytes, html))
            return 2;
        if (html) {
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            return 0;
        }
    } else {
        if (path && isTableFile(path) && !kindGiven) {
            std::fprintf(stderr, "iso2html: %s is a table record stream: convert it with "
                                 "--kind 0\n", path);
            return 2;
        }
        std::FILE* file = path && std::strcmp(path, "-") != 0 ? std::fopen(path, "rb") : stdin;
        if (!file || !readAll(file, bytes)) {
            std::fprintf(stderr, "iso2html: cannot read %s: %s\n",
                         path ? path : "standard input", std::strerror(errno));
            return 2;
        }
        if (file != stdin)
            std::fclose(file);
    }

    // The HTML goes to standard output, so the converter's notes go to standard error.
    kez::ConversionContext::process().diagnostics = [](kez::DiagnosticStream,
                                                       std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
    };
    const kez::ConversionResult converted =
        kez::convertArticle(bytes, static_cast<kez::Convert::Type>(kind));
    std::fwrite(converted.text.data(), 1, converted.text.size(), stdout);
    if (converted.result != 0) {
        std::fprintf(stderr, "iso2html: the data is no table record stream with cells\n");
        return converted.result;
    }
    if (!converted.complete) {
        std::fprintf(stderr, "iso2html: %s is damaged: the table record stream ends early\n",
                     path ? path : "standard input");
        return 1;
    }
    return 0;
}
