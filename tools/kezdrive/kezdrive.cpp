// kezdrive [eject LETTER | insert LETTER FOLDER LABEL]: shows the drive table of the registry hive
// (KEZ_REGISTRY), takes the disc out of a CD-ROM drive, or puts another disc (a host folder with
// its volume label) into it. The drive keeps its serial number.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "tools/ToolArguments.h"

namespace {

const char* typeName(UINT type)
{
    switch (type) {
    case DRIVE_REMOVABLE: return "removable";
    case DRIVE_FIXED: return "fixed";
    case DRIVE_REMOTE: return "network";
    case DRIVE_CDROM: return "CD-ROM";
    case DRIVE_RAMDISK: return "RAM disk";
    default: return "unknown";
    }
}

constexpr const char* kUsage = "usage: kezdrive [eject LETTER | insert LETTER FOLDER LABEL]\n";

int usage() { return kez::tools::usageError(kUsage); }

// The disc's folder as the drive table keeps it: absolute, and a folder that exists.
bool discFolder(const char* given, std::string& folder)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(given, error).lexically_normal();
    if (error || !std::filesystem::is_directory(path, error)) {
        std::fprintf(stderr, "kezdrive: %s is not a folder\n", given);
        return false;
    }
    folder = path.string();
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    if (auto problem = platform::Registry::hiveProblem()) {
        std::fprintf(stderr, "kezdrive: %s\n", problem->c_str());
        return 1;
    }
    if (argc == 1) {
        for (const auto& drive : platform::Drives::all())
            std::printf("%c: %-9s %-12s %s\n", drive.letter, typeName(drive.type),
                        drive.label.c_str(),
                        drive.hostFolder.empty() ? "(no disc)" : drive.hostFolder.c_str());
        return 0;
    }
    std::string command = argv[1];
    if ((command != "eject" && command != "insert") || argc < 3 ||
        std::string(argv[2]).size() != 1)
        return usage();
    const char letter = argv[2][0];
    auto drive = platform::Drives::find(letter);
    if (!drive || drive->type != DRIVE_CDROM) {
        std::fprintf(stderr, "kezdrive: %c: is not a CD-ROM drive\n", letter);
        return 1;
    }
    bool done = false;
    if (command == "eject" && argc == 3)
        done = platform::Drives::ejectDisc(letter);
    else if (command == "insert" && argc == 5) {
        std::string folder;
        if (!discFolder(argv[3], folder))
            return 1;
        done = platform::Drives::insertDisc(letter, folder, argv[4]);
    } else
        return usage();
    if (!done) {
        std::fprintf(stderr, "kezdrive: the drive table could not be written\n");
        return 1;
    }
    return 0;
}
