// kezdrive [eject LETTER | insert LETTER FOLDER LABEL]: shows the drive table of the registry hive
// (KEZ_REGISTRY), takes the disc out of a CD-ROM drive, or puts another disc (a host folder with
// its volume label) into it.

#include <cstdio>
#include <string>

#include "platform/os/Paths.h"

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

int usage()
{
    std::fprintf(stderr, "usage: kezdrive [eject LETTER | insert LETTER FOLDER LABEL]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 1) {
        for (const auto& drive : platform::Drives::all())
            std::printf("%c: %-9s %-12s %s\n", drive.letter, typeName(drive.type),
                        drive.label.c_str(),
                        drive.hostFolder.empty() ? "(no disc)" : drive.hostFolder.c_str());
        return 0;
    }
    std::string command = argv[1];
    if (argc < 3 || std::string(argv[2]).size() != 1)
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
    else if (command == "insert" && argc == 5)
        done = platform::Drives::insertDisc(letter, argv[3], argv[4]);
    else
        return usage();
    if (!done) {
        std::fprintf(stderr, "kezdrive: the drive table could not be written\n");
        return 1;
    }
    return 0;
}
