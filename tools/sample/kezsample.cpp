// kezsample [--import-disc-bytes N] DIR: writes a complete sample installation into DIR; with
// the option, the import disc in the DVD drive grows to N bytes of files.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "tools/ToolArguments.h"
#include "tools/sample/SampleInstallation.h"

// The directory is the last argument: at index 1 in the plain form, and at index 3 after the
// option and its count. Exit codes tell failures apart: 2 for a bad byte count, 1 when writing the
// sample throws, with the reason on stderr.
int main(int argc, char** argv)
{
    constexpr const char* kUsage = "usage: kezsample [--import-disc-bytes N] DIR\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    kez::sample::SampleOptions options;
    int arg = 1;
    if (argc == 4 && std::strcmp(argv[1], "--import-disc-bytes") == 0) {
        char* end = nullptr;
        options.importDiscBytes = std::strtoll(argv[2], &end, 10);
        // An empty argument leaves `end` on its terminator just as a clean number does, so it is
        // tested on its own. "12x" stops at the x and is refused, as are 0 and negative counts.
        if (!*argv[2] || *end || options.importDiscBytes <= 0) {
            std::fprintf(stderr, "kezsample: not a byte count: %s\n", argv[2]);
            return 2;
        }
        arg = 3;
    }
    if (argc != arg + 1 || kez::tools::isOption(argv[arg]))
        return kez::tools::usageError(kUsage);
    try {
        kez::sample::writeSampleInstallation(argv[arg], options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kezsample: %s\n", e.what());
        return 1;
    }
    kez::sample::SampleInstallation installation(argv[arg]);
    std::printf("Sample installation written to %s\n",
                kez::sample::shellQuoted(installation.root).c_str());
    std::printf("Use it with: . %s\n",
                kez::sample::shellQuoted(installation.file("env.sh")).c_str());
    return 0;
}
