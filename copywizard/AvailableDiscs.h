#pragma once
// The data discs that the wizard can copy, read once from the disc list "SubsetListP4.xml" of the
// installation folder, and the DVD drive they are copied from.
//
// The disc list, as far as it is read (names compare exactly; other elements and attributes are
// ignored, and so is the root element's name):
//   the first DISCLIST element: DISC children with "Name", "Label" and "IDFile", the discs;
//   the first COMPONENTLIST element: COMPONENT children, each with a SOURCEDISC whose "Ref" names
//   its disc and a SOURCEDIR whose "Name" is a folder on the disc ("\" for the root); below
//   SOURCEDIR, and below every DIRECTORY ("Name"), the FILE elements ("Name", "Size" in bytes)
//   and further DIRECTORY elements. Only the first SOURCEDISC and SOURCEDIR of a COMPONENT count.
//
// A list is refused ("Unable to load XML file") when it is not well-formed or hostile (see
// platform/xml), lacks one of the elements or attributes above, or names a disc, folder or file
// that is not a plain name below the disc's root: a name holding "\", "/", ':' or another
// character Windows refuses in file names, or "." or "..", would copy outside the target folder.
// Sizes must be whole numbers from 0 to kMaxFileSize.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/xml/XmlDocument.h"

namespace kez {

class AvailableDiscs {
public:
    static constexpr const char* kDiscListFile = "SubsetListP4.xml";
    // Sizes are counted in whole sectors of a DVD.
    static constexpr std::int64_t kSectorSize = 2048;
    static constexpr std::int64_t kMaxFileSize = std::int64_t{1} << 44;

    enum Kind : std::int32_t { kOrdinaryDisc = 0, kVarnholtDisc = 1, kCatalogDisc = 2 };

    struct DiscInfo {
        // Every file of the disc relative to its root, each beginning with "\", in list order.
        std::vector<std::string> files;
        // The files' sizes, each raised to a whole number of sectors.
        std::int64_t size = 0;
        std::string name;  // identifies the disc: target folder name, prompts
        std::string label;  // what the user sees
        std::string idFile;  // its presence on the DVD drive proves the disc is inserted
        std::int32_t kind = kOrdinaryDisc;
        bool selected = true;
        bool copied = false;  // set in the copy plan's copy when the disc was copied whole
        std::int32_t listIndex = 0;  // position among the DISC elements of the file, from 0
    };

    // The list is read from `listFile` (relative to the current folder unless absolute).
    explicit AvailableDiscs(std::string listFile = kDiscListFile);

    // Loads the list once: true when it is loaded (at once when it was before), false after
    // showing why it could not be.
    bool loadDiscList();
    // The parsed disc list, or nullopt after showing "Unable to load XML file".
    std::optional<platform::xml::Document> loadXmlDocument();
    // Fills the list from a parsed disc list; false after showing that it is refused.
    bool readDiscList(const platform::xml::Document& document);
    // Appends the disc's files to its file list; their total size. Nullopt for a refused list.
    std::optional<std::int64_t> measureComponents(const platform::xml::Document& document,
                                                  DiscInfo& disc);
    // The walk over one SOURCEDIR or DIRECTORY element; nullopt for a refused entry.
    std::optional<std::int64_t> addDirectoryFiles(const platform::xml::Node& element,
                                                  std::vector<std::string>& files,
                                                  const std::string& prefix);

    int count() const { return static_cast<int>(discs_.size()); }
    // Throws std::invalid_argument for an index outside 0 to count()-1.
    DiscInfo& disc(int index);
    const DiscInfo& disc(int index) const;

    const std::string& getSourceDrive() const { return sourceDrive_; }
    void setSourceDrive(std::string drive) { sourceDrive_ = std::move(drive); }

    // Appends "x:\" for every CD-ROM drive, a to z.
    static void listDvdDrives(std::vector<std::string>& drives);

    // Why the last load failed, for logs and tools; empty after a successful load.
    const std::string& loadError() const { return loadError_; }

private:
    bool refuse(std::string reason);

    std::vector<DiscInfo> discs_;
    std::string sourceDrive_;
    std::string listFile_;
    std::string loadError_;
};

// A size raised to a whole number of sectors (0 stays 0).
std::int64_t roundToSector(std::int64_t size);

// Whether a name can be one level of a path below a folder: not empty, not "." or "..", and no
// character that Windows refuses in file names (control characters, \ / : * ? " < > |).
bool isPlainFileName(const std::string& name);

}  // namespace kez
