// kezsettings: prints the installation named by the registry hive (KEZ_REGISTRY): its registry
// values, its settings file, its data folders and the sample file of tagged values.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/DataFolders.h"
#include "data/DataStream.h"
#include "data/KezException.h"
#include "platform/os/Paths.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "reusable/RegistryKey.h"
#include "settings/ProfileFunctions.h"
#include "tools/ToolArguments.h"

namespace {

constexpr const char* kUsage = "usage: kezsettings\n";

// Relative to the local machine root. Of its values, main needs "Path" to go on, while
// "ReleaseDate" is only shown.
constexpr const char* kInstallKey = "SOFTWARE\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";

// Every value is read as text by its section and key, so numbers and flags appear as they are
// written in the settings.
void printSettings(const std::string& file)
{
    platform::ProfileFile settings(file);
    for (const auto& section : settings.sections()) {
        std::printf("  [%s]\n", section.c_str());
        for (const auto& key : settings.keys(section))
            std::printf("    %s=%s\n", key.c_str(), settings.readString(section, key, "").c_str());
    }
}

// Prints one line per record until a record of type 0 ends the list. A KezException raised on the
// way is left to main, which reports it and exits with 1.
void printTaggedValues(const std::string& path)
{
    // When the path has no host form, it is tried as given.
    auto host = platform::hostPath(path);
    std::ifstream in(host ? *host : path, std::ios::binary);
    // A file that cannot be opened is not a failure here: "(none)" is printed and the exit status
    // stays 0.
    if (!in) {
        std::printf("  (none)\n");
        return;
    }
    kez::DataStreamValue value;
    // The comma drops the result of the read, so the loop condition tests the type alone, not the
    // state of the stream.
    while (in >> value, value.type() != 0) {
        std::printf("  id %d, type %d, %d bytes:", value.id(), value.type(), value.length());
        // The line begun above is still open; each case, the default included, must end it with a
        // newline.
        switch (value.type()) {
        case kez::DataStreamValue::Byte: std::printf(" %u\n", value.getByte()); break;
        case kez::DataStreamValue::Short: std::printf(" %d\n", value.getShort()); break;
        case kez::DataStreamValue::Int: std::printf(" %d\n", value.getInt()); break;
        case kez::DataStreamValue::String: std::printf(" \"%s\"\n", value.getString().c_str()); break;
        default: std::printf(" (raw)\n"); break;
        }
    }
}

// The text with line ends of one kind: "\r\n" becomes "\n".
std::string plainLineEnds(const std::string& text)
{
    std::string out;
    // A "\r" is dropped only directly before "\n": "a\r\nb\rc" becomes "a\nb\rc", and "\r\r\n"
    // keeps its first "\r". The size test comes first so that a final "\r" is kept without looking
    // past the end.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            out += text[i];
    return out;
}

}  // namespace

// Each stage relies on the one before: the hive gives the installation folder, which becomes the
// working folder before the settings and data folders are looked up. A failed stage returns 1, and
// what was already printed stays.
int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    if (argc > 1)
        return kez::tools::usageError(kUsage);
    if (auto problem = platform::Registry::hiveProblem()) {
        std::fprintf(stderr, "kezsettings: %s\n", problem->c_str());
        return 1;
    }
    std::printf("Registry hive: %s\n", platform::Registry::hivePath().c_str());
    std::fputs(plainLineEnds(platform::Registry::exportText()).c_str(), stdout);
    std::printf("\n");

    std::string installFolder;
    auto key = BRReusable::RegistryKey::localMachine().openSubKey(kInstallKey, KEY_READ);
    // The key is queried only if it opened; an absent key and an absent "Path" end in the same
    // message.
    if (!key.isOpen() || !key.queryString("Path", installFolder)) {
        std::fprintf(stderr, "kezsettings: the registry names no installation folder\n");
        return 1;
    }
    std::string releaseDate;
    // The result is ignored on purpose of display only: a missing release date does not stop the
    // run.
    key.queryString("ReleaseDate", releaseDate);
    // This changes the folder for the whole process, so relative file names used from here on
    // start at the installation.
    if (!SetCurrentDirectoryA(installFolder.c_str())) {
        std::fprintf(stderr, "kezsettings: cannot enter the installation folder %s\n",
                     installFolder.c_str());
        return 1;
    }
    // The location comes from the program's path, not directly from the "Path" value read above.
    std::string settingsFile = kez::settingsFileLocation(platform::programPath());
    if (auto problem = kez::settingsFileProblem(settingsFile)) {
        std::fprintf(stderr, "kezsettings: %s\n", problem->c_str());
        return 1;
    }
    kez::setProfileFile(settingsFile);

    std::printf("Installation folder: %s\nRelease date: %s\nSettings file: %s\n",
                installFolder.c_str(), releaseDate.c_str(), settingsFile.c_str());
    // Tested after the summary is printed, so the expected location is on standard output even
    // when the file is absent.
    if (!platform::fileExists(settingsFile)) {
        std::fprintf(stderr, "kezsettings: the settings file %s does not exist\n",
                     settingsFile.c_str());
        return 1;
    }
    printSettings(settingsFile);

    std::printf("Data folders:\n");
    const std::pair<int, const char*> kinds[] = {{kez::EstimateFolder, "Estimates"},
                                                 {kez::AnnotationFolder, "Annotations"},
                                                 {kez::CacheFolder, "Cache"},
                                                 {kez::CustomItemsFolder, "Custom items"},
                                                 {kez::LocalDataFolder, "Local data"}};
    // The longest label, "Custom items", has 12 characters, so a width of 13 keeps the folder
    // names in one column.
    for (auto [kind, name] : kinds)
        std::printf("  %-13s %s\n", name,
                    kez::dataDirectoryName(kind, kez::dataBaseFolder()).c_str());

    std::printf("Tagged values in sample.dat:\n");
    // The folder lookup is inside the try as well, so a KezException from it is reported like one
    // from reading the file.
    try {
        printTaggedValues(platform::joinPath(
            kez::dataDirectoryName(kez::LocalDataFolder, kez::dataBaseFolder()), "sample.dat"));
    } catch (const kez::KezException& e) {
        std::fprintf(stderr, "kezsettings: %s\n", e.text().c_str());
        return 1;
    }
    return 0;
}
