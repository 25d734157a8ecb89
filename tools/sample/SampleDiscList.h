#pragma once
// The copy wizard's disc list "SubsetListP4.xml": the discs (name, label, identifying file) and,
// per disc, components that list its files with their sizes. Each disc gets one component for the
// files at its root (source folder "\") and one per folder at its root, with the folders below
// as DIRECTORY elements.

#include <cstdint>
#include <string>
#include <vector>

namespace kez::sample {

struct SampleInstallation;

struct DiscListFile {
    std::string path;  // below the disc's root, beginning with "\"
    std::int64_t size = 0;
};

struct DiscListDisc {
    std::string name;
    std::string label;
    std::string idFile;
    std::vector<DiscListFile> files;  // folders in the order their first file comes
};

std::string discListXml(const std::vector<DiscListDisc>& discs);

// The files below a host folder as a disc's file list, names sorted within each folder.
std::vector<DiscListFile> discFiles(const std::string& hostFolder);

// The sample installation's disc list: the domestic disc (as its copy on C: holds it) and the
// import disc in the DVD drive D:.
void writeDiscListSample(const SampleInstallation& installation);

// Adds files of random bytes below "\images" of a disc folder until its files hold at least
// `bytes` (a disc of realistic size for timing copies).
void growDisc(const std::string& hostFolder, std::int64_t bytes);

}  // namespace kez::sample
