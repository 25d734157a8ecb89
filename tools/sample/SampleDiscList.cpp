#include "tools/sample/SampleDiscList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

namespace {

namespace fs = std::filesystem;

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// A folder of a disc and what is below it, in the order first met.
struct Folder {
    std::string name;
    std::vector<DiscListFile> files;  // names only
    std::vector<Folder> folders;

    Folder& folder(const std::string& child)
    {
        for (auto& f : folders)
            if (f.name == child)
                return f;
        folders.push_back({child, {}, {}});
        return folders.back();
    }
};

Folder folderTree(const std::vector<DiscListFile>& files)
{
    Folder root;
    for (const auto& file : files) {
        Folder* at = &root;
        size_t start = 1;
        for (size_t slash; (slash = file.path.find('\\', start)) != std::string::npos;
             start = slash + 1)
            at = &at->folder(file.path.substr(start, slash - start));
        at->files.push_back({file.path.substr(start), file.size});
    }
    return root;
}

void listFolder(const Folder& folder, const std::string& indent, std::string& out)
{
    for (const auto& file : folder.files)
        out += indent + "<FILE Name=\"" + escaped(file.path) + "\" Size=\"" +
               std::to_string(file.size) + "\"/>\n";
    for (const auto& child : folder.folders) {
        out += indent + "<DIRECTORY Name=\"" + escaped(child.name) + "\">\n";
        listFolder(child, indent + "  ", out);
        out += indent + "</DIRECTORY>\n";
    }
}

void component(const std::string& disc, const std::string& sourceDir, const Folder& folder,
               std::string& out)
{
    out += "    <COMPONENT>\n      <SOURCEDISC Ref=\"" + escaped(disc) +
           "\"/>\n      <SOURCEDIR Name=\"" + escaped(sourceDir) + "\">\n";
    listFolder(folder, "        ", out);
    out += "      </SOURCEDIR>\n    </COMPONENT>\n";
}

void addFiles(const fs::path& folder, const std::string& prefix, std::vector<DiscListFile>& out)
{
    std::vector<fs::directory_entry> entries(fs::directory_iterator(folder), {});
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        std::string path = prefix + "\\" + entry.path().filename().string();
        if (entry.is_directory())
            addFiles(entry.path(), path, out);
        else
            out.push_back({path, static_cast<std::int64_t>(entry.file_size())});
    }
}

}  // namespace

std::string discListXml(const std::vector<DiscListDisc>& discs)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SUBSETLIST>\n  <DISCLIST>\n";
    for (const auto& disc : discs)
        out += "    <DISC Name=\"" + escaped(disc.name) + "\" Label=\"" + escaped(disc.label) +
               "\" IDFile=\"" + escaped(disc.idFile) + "\"/>\n";
    out += "  </DISCLIST>\n  <COMPONENTLIST>\n";
    for (const auto& disc : discs) {
        Folder root = folderTree(disc.files);
        if (!root.files.empty())
            component(disc.name, "\\", Folder{"", root.files, {}}, out);
        for (const auto& top : root.folders)
            component(disc.name, "\\" + top.name, top, out);
    }
    out += "  </COMPONENTLIST>\n</SUBSETLIST>\n";
    return out;
}

std::vector<DiscListFile> discFiles(const std::string& hostFolder)
{
    std::vector<DiscListFile> files;
    addFiles(hostFolder, "", files);
    return files;
}

void writeDiscListSample(const SampleInstallation& installation)
{
    writeFile(installation.file("SubsetListP4.xml"),
              discListXml({{"BRDOM2611", "Brimolt Domestic 11/2026", "BRDOM2611.cid",
                            discFiles(installation.file("drive_c/BRIMOLTData/BRDOM2611"))},
                           {"BRIMP2611", "Brimolt Import 11/2026", "BRIMP2611.cid",
                            discFiles(installation.file("discs/BRIMP2611"))}}));
}

void growDisc(const std::string& hostFolder, std::int64_t bytes)
{
    std::int64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(hostFolder))
        if (entry.is_regular_file())
            total += static_cast<std::int64_t>(entry.file_size());
    // Image files of a few sizes, as a disc holds them; random bytes, so that nothing on the way
    // can compress them.
    constexpr std::int64_t kSizes[] = {48 << 20, 200 << 10, 6 << 20, 1 << 20, 24 << 20, 64 << 10};
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::vector<std::uint64_t> block(1 << 17);
    for (int n = 1; total < bytes; ++n) {
        std::int64_t size = std::min(kSizes[n % std::size(kSizes)], bytes - total);
        char name[32];
        std::snprintf(name, sizeof name, "IMG%05d.IMG", n);
        fs::path path = fs::path(hostFolder) / "images" / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (std::int64_t left = size; left > 0;) {
            for (auto& word : block) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = state;
            }
            auto piece = std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size() * 8));
            out.write(reinterpret_cast<const char*>(block.data()), piece);
            left -= piece;
        }
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
        total += size;
    }
}

}  // namespace kez::sample
