// iso2html [--kind 0|1|2] [FILE]: converts a repair article in ISO article text (kind 1, the
// default, or 2), or a table record stream (kind 0), from FILE or standard input and prints the
// HTML. Exits with the converter's result: 0 converted, 1 the conversion failed, 2 bad usage or
// an unreadable file.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "shopserver/convert/Convert.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: iso2html [--kind 0|1|2] [FILE]\n");
    return 2;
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
    int kind = kez::Convert::Article;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--kind" && i + 1 < argc) {
            std::string_view value = argv[++i];
            if (value.size() != 1 || value[0] < '0' || value[0] > '2')
                return usage();
            kind = value[0] - '0';
        } else if (!path && (arg == "-" || !arg.starts_with("-"))) {
            path = argv[i];
        } else {
            return usage();
        }
    }

    std::string bytes;
    std::FILE* file = path && std::strcmp(path, "-") != 0 ? std::fopen(path, "rb") : stdin;
    if (!file || !readAll(file, bytes)) {
        std::fprintf(stderr, "iso2html: cannot read %s: %s\n", path ? path : "standard input",
                     std::strerror(errno));
        return 2;
    }
    if (file != stdin)
        std::fclose(file);

    // The HTML goes to standard output, so the converter's notes go to standard error.
    kez::ConversionContext::process().diagnostics = [](kez::DiagnosticStream,
                                                       std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
    };
    char* html = nullptr;
    int result = kez::Convert::convert(bytes.data(), bytes.size(), &html,
                                       static_cast<kez::Convert::Type>(kind));
    std::fwrite(html, 1, std::strlen(html), stdout);
    delete[] html;
    if (result != 0)
        std::fprintf(stderr, "iso2html: the data is no table record stream with cells\n");
    return result;
}
