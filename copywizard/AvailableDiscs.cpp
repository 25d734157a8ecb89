#include "copywizard/AvailableDiscs.h"

#include <charconv>

#include "copywizard/IndexedAccess.h"
#include "copywizard/ShowMessage.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

using platform::xml::Document;
using platform::xml::Node;

constexpr const char* kVarnholtName = "Varnholt";
constexpr const char* kCatalogName = "QSParts";

// A decimal size at the start of the text; 0 when the text does not start with a number, nullopt
// when the number is negative or larger than a file can be.
std::optional<std::int64_t> parseSize(const std::string& text)
{
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    if (error != std::errc())
        return 0;
    if (value < 0 || value > AvailableDiscs::kMaxFileSize)
        return std::nullopt;
    return value;
}

// A folder below the disc root as the disc list writes it: "\" alone, or "\" and plain names
// separated by "\".
bool isDiscFolder(const std::string& folder)
{
    if (folder.empty() || folder[0] != '\\')
        return false;
    if (folder.size() == 1)
        return true;
    size_t start = 1;
    while (start <= folder.size()) {
        size_t end = folder.find('\\', start);
        if (end == std::string::npos)
            end = folder.size();
        if (!isPlainFileName(folder.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

// A file below the disc root: plain names separated by "\", with or without a leading "\".
bool isDiscFile(const std::string& path)
{
    return isDiscFolder(path[0] == '\\' ? path : "\\" + path) && path != "\\";
}

std::string attributeText(const Node& element, const char* name)
{
    return element.attribute(name).value_or("");
}

}  // namespace

std::int64_t roundToSector(std::int64_t size)
{
    std::int64_t rest = size % AvailableDiscs::kSectorSize;
    return rest == 0 ? size : size + (AvailableDiscs::kSectorSize - rest);
}

bool isPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) !=
                                          std::string_view::npos)
            return false;
    return true;
}

AvailableDiscs::AvailableDiscs(std::string listFile) : listFile_(std::move(listFile)) {}

AvailableDiscs::DiscInfo& AvailableDiscs::disc(int index)
{
    return elementAt(discs_, index, "disc");
}

const AvailableDiscs::DiscInfo& AvailableDiscs::disc(int index) const
{
    return elementAt(discs_, index, "disc");
}

bool AvailableDiscs::refuse(std::string reason)
{
    loadError_ = std::move(reason);
    discs_.clear();
    showMessage("Unable to load XML file", MB_OK | MB_ICONSTOP, kHelpDiscListNotLoaded);
    return false;
}

std::optional<Document> AvailableDiscs::loadXmlDocument()
{
    Document document;
    if (!document.load(listFile_)) {
        const auto& error = document.parseError();
        std::string where = error.line ? " (line " + std::to_string(error.line) + ")" : "";
        refuse(listFile_ + ": " + error.reason + where);
        return std::nullopt;
    }
    return document;
}

bool AvailableDiscs::loadDiscList()
{
    if (!discs_.empty())
        return true;
    loadError_.clear();
    auto document = loadXmlDocument();
    return document && readDiscList(*document);
}

bool AvailableDiscs::readDiscList(const Document& document)
{
    discs_.clear();
    auto discLists = document.node().elementsByTagName("DISCLIST");
    if (discLists.empty())
        return refuse(listFile_ + ": no DISCLIST element");
    std::vector<DiscInfo> discs;
    std::int32_t index = 0;
    for (const Node& element : discLists.front().childElements("DISC")) {
        DiscInfo disc;
        auto name = element.attribute("Name");
        auto label = element.attribute("Label");
        auto idFile = element.attribute("IDFile");
        if (!name || !label || !idFile)
            return refuse(listFile_ + ": a DISC lacks Name, Label or IDFile");
        if (!isPlainFileName(*name) || !isDiscFile(*idFile))
            return refuse(listFile_ + ": the disc name \"" + *name + "\" or its IDFile \"" +
                          *idFile + "\" is not a plain name below the disc");
        disc.name = *name;
        disc.label = *label;
        disc.idFile = *idFile;
        auto size = measureComponents(document, disc);
        if (!size)
            return false;
        disc.size = *size;
        disc.listIndex = index++;
        disc.kind = disc.name == kVarnholtName  ? kVarnholtDisc
                    : disc.name == kCatalogName ? kCatalogDisc
                                                : kOrdinaryDisc;
        discs.push_back(std::move(disc));
    }
    // The Varnholt disc is listed last; its listIndex keeps its place in the file.
    for (size_t i = discs.size(); i-- > 0;) {
        if (discs[i].kind == kVarnholtDisc) {
            DiscInfo varnholt = std::move(discs[i]);
            discs.erase(discs.begin() + static_cast<long>(i));
            discs.push_back(std::move(varnholt));
            break;
        }
    }
    discs_ = std::move(discs);
    return true;
}

std::optional<std::int64_t> AvailableDiscs::measureComponents(const Document& document,
                                                              DiscInfo& disc)
{
    auto lists = document.node().elementsByTagName("COMPONENTLIST");
    if (lists.empty()) {
        refuse(listFile_ + ": no COMPONENTLIST element");
        return std::nullopt;
    }
    std::int64_t total = 0;
    for (const Node& component : lists.front().childElements("COMPONENT")) {
        Node sourceDisc = component.firstChildElement("SOURCEDISC");
        Node sourceDir = component.firstChildElement("SOURCEDIR");
        auto ref = sourceDisc.attribute("Ref");
        auto folder = sourceDir.attribute("Name");
        if (!ref || !folder) {
            refuse(listFile_ + ": a COMPONENT lacks its SOURCEDISC Ref or SOURCEDIR Name");
            return std::nullopt;
        }
        if (*ref != disc.name)
            continue;
        if (!isDiscFolder(*folder)) {
            refuse(listFile_ + ": the folder \"" + *folder + "\" is not a folder below the disc");
            return std::nullopt;
        }
        std::string prefix = *folder;
        if (prefix.size() > 1)
            prefix += '\\';
        auto size = addDirectoryFiles(sourceDir, disc.files, prefix);
        if (!size)
            return std::nullopt;
        if (*size > kMaxFileSize - total) {
            refuse(listFile_ + ": the disc " + disc.name + " is too large");
            return std::nullopt;
        }
        total += *size;
    }
    return total;
}

std::optional<std::int64_t> AvailableDiscs::addDirectoryFiles(const Node& element,
                                                              std::vector<std::string>& files,
                                                              const std::string& prefix)
{
    std::int64_t total = 0;
    for (const Node& child : element.childElements()) {
        const std::string kind = child.name();
        if (kind != "FILE" && kind != "DIRECTORY")
            continue;
        auto name = child.attribute("Name");
        if (!name || !isPlainFileName(*name)) {
            refuse(listFile_ + ": the " + kind + " name \"" + attributeText(child, "Name") +
                   "\" in " + prefix + " is not a plain name");
            return std::nullopt;
        }
        std::optional<std::int64_t> size;
        if (kind == "FILE") {
            files.push_back(prefix + *name);
            auto sizeText = child.attribute("Size");
            size = sizeText ? parseSize(*sizeText) : std::nullopt;
            if (!size) {
                refuse(listFile_ + ": the size of " + prefix + *name + " is missing or invalid");
                return std::nullopt;
            }
            size = roundToSector(*size);
        } else {
            size = addDirectoryFiles(child, files, prefix + *name + "\\");
            if (!size)
                return std::nullopt;
        }
        if (*size > kMaxFileSize - total) {
            refuse(listFile_ + ": " + prefix + " holds too much");
            return std::nullopt;
        }
        total += *size;
    }
    return total;
}

void AvailableDiscs::listDvdDrives(std::vector<std::string>& drives)
{
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        std::string root = std::string(1, letter) + ":\\";
        if (GetDriveTypeA(root.c_str()) == DRIVE_CDROM)
            drives.push_back(root);
    }
}

}  // namespace kez
