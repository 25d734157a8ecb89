#include "shopserver/http/WebFiles.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "data/DataFolders.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

struct WebType {
    const char* extension;
    const char* contentType;
};

constexpr WebType kWebTypes[] = {
    {"htm", "text/html"},  {"html", "text/html"}, {"gif", "image/gif"},
    {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},
    {"css", "text/css"},   {"js", "text/javascript"}, {"txt", "text/plain"},
};

// Percent escapes decoded once; false for a malformed escape or a NUL byte.
bool percentDecode(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size())
                return false;
            int high = platform::hexDigitValue(text[i + 1]);
            int low = platform::hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0')
            return false;
        out += c;
    }
    return true;
}

// A Windows-style or host path of the settings, as a real host path; empty when it is missing.
std::string realHostPath(const std::string& path)
{
    auto host = platform::hostPath(path);
    return host ? realPath(*host) : std::string();
}

// Which file or folder a path leads to (links followed), as one walk of the system's.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> idOf(const char* path)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// A path of the settings: as written when it leads somewhere, else with its names found without
// regard to case (and a drive letter's folder); none when it is missing.
std::optional<FileId> idOfSetting(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        if (auto id = idOf(path.c_str()))
            return id;
    auto host = platform::hostPath(path);
    return host && *host != path ? idOf(host->c_str()) : std::nullopt;
}

// Whether any user may read the file: it may be read by others, and every folder between the
// installation folder and it may be entered by others. The server hands out only what its user
// could give to anyone; a file closed to others stays closed over HTTP.
bool othersMayRead(const std::string& realPath, const struct stat& file, const std::string& folder)
{
    if (!(file.st_mode & S_IROTH))
        return false;
    for (size_t slash = realPath.rfind('/'); slash != std::string::npos && slash > folder.size();
         slash = realPath.rfind('/', slash - 1)) {
        struct stat above {};
        if (::stat(realPath.substr(0, slash).c_str(), &above) != 0 || !(above.st_mode & S_IXOTH))
            return false;
    }
    return true;
}

}  // namespace

// The real path (links and dots resolved) of an existing file or folder; empty otherwise.
std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

// The real path of an open file, as the system keeps it.
std::string openedPath(int file)
{
    char buffer[PATH_MAX];
    std::string link = "/proc/self/fd/" + std::to_string(file);
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 && static_cast<size_t>(n) < sizeof buffer ? std::string(buffer, static_cast<size_t>(n))
                                                            : std::string();
}

bool isBelow(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

const char* WebFiles::contentType(std::string_view fileName)
{
    size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return nullptr;
    std::string_view extension = fileName.substr(dot + 1);
    for (const auto& type : kWebTypes)
        if (platform::equalsIgnoreCase(extension, type.extension))
            return type.contentType;
    return nullptr;
}

std::shared_ptr<const WebFiles> WebFiles::ofInstallation()
{
    std::string folder = installationFolder().value_or("");
    std::vector<std::string> closedFolders;
    std::vector<std::string> closedFiles;
    if (!folder.empty()) {
        std::string base = platform::fullPath(folder);
        for (int kind : {EstimateFolder, CustomItemsFolder, AnnotationFolder, CacheFolder})
            closedFolders.push_back(dataDirectoryName(kind, base));
        std::string logs = getProfileString("Logging", "Directory", "");
        closedFolders.push_back(logs.empty() ? platform::joinPath(base, "LogFiles") : logs);
        closedFiles.push_back(profileFile());
        closedFiles.push_back(platform::joinPath(base, "kez.ini"));
    }
    return std::make_shared<const WebFiles>(folder, closedFolders, closedFiles);
}

WebFiles::WebFiles(const std::string& folder, const std::vector<std::string>& closedFolders,
                   const std::vector<std::string>& closedFiles)
    : folder_(folder.empty() ? std::string() : realHostPath(folder)),
      closedFolders_(closedFolders),
      closedFiles_(closedFiles)
{
}

bool WebFiles::isClosed(const std::string& path, const struct stat& file) const
{
    // Found again at each request, so that a closed folder made, moved or linked after the start
    // counts; each is compared by what it is with the file and the folders it lies in.
    const FileId fileId{file.st_dev, file.st_ino};
    for (const auto& closed : closedFiles_)
        if (idOfSetting(closed) == fileId)
            return true;
    std::vector<FileId> closedFolders;
    for (const auto& closed : closedFolders_)
        if (auto id = idOfSetting(closed))
            closedFolders.push_back(*id);
    if (closedFolders.empty())
        return false;
    auto isClosedFolder = [&](const FileId& id) {
        return std::find(closedFolders.begin(), closedFolders.end(), id) != closedFolders.end();
    };
    if (isClosedFolder(fileId))
        return true;
    for (size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1))
        if (auto id = idOf(path.substr(0, slash).c_str()); id && isClosedFolder(*id))
            return true;
    return isClosedFolder(idOf("/").value_or(FileId{}));
}

WebFiles::Lookup WebFiles::find(std::string_view requestPath) const
{
    Lookup lookup;
    requestPath = requestPath.substr(0, requestPath.find_first_of("?#"));
    std::string decoded;
    if (!percentDecode(requestPath, decoded)) {
        lookup.outcome = Outcome::BadRequest;
        return lookup;
    }
    std::string relative;
    std::string lastStep;
    size_t start = 0;
    while (start <= decoded.size()) {
        size_t end = decoded.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = decoded.size();
        std::string_view step = std::string_view(decoded).substr(start, end - start);
        start = end + 1;
        if (step.empty() || step == ".")
            continue;
        if (step == ".." || step.find(':') != std::string_view::npos) {
            lookup.outcome = Outcome::Forbidden;
            return lookup;
        }
        relative += '/';
        relative += step;
        lastStep = step;
    }
    if (relative.empty() || folder_.empty())
        return lookup;
    lookup.contentType = contentType(lastStep);
    if (!lookup.contentType) {
        lookup.outcome = Outcome::Forbidden;
        return lookup;
    }
    // The name as written is tried first; only when that fails are names compared without
    // regard to case.
    int file = ::open((folder_ + relative).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        if (auto host = platform::hostPath(folder_ + relative))
            file = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0)
        return lookup;
    lookup.file = file;
    struct stat st {};
    if (::fstat(file, &st) != 0)
        return lookup;
    std::string real = openedPath(file);
    // A link is judged by what it leads to.
    if (real.empty() || !isBelow(real, folder_) || isClosed(real, st) ||
        !contentType(platform::namePart(real))) {
        lookup.outcome = Outcome::Forbidden;
        return lookup;
    }
    if (!S_ISREG(st.st_mode))
        return lookup;
    if (!othersMayRead(real, st, folder_)) {
        lookup.outcome = Outcome::Forbidden;
        return lookup;
    }
    lookup.outcome = Outcome::Found;
    lookup.size = st.st_size;
    return lookup;
}

WebFiles::Lookup::Lookup(Lookup&& other) noexcept
    : outcome(other.outcome), file(other.take()), size(other.size), contentType(other.contentType)
{
}

WebFiles::Lookup& WebFiles::Lookup::operator=(Lookup&& other) noexcept
{
    if (this != &other) {
        if (file >= 0)
            ::close(file);
        outcome = other.outcome;
        file = other.take();
        size = other.size;
        contentType = other.contentType;
    }
    return *this;
}

WebFiles::Lookup::~Lookup()
{
    if (file >= 0)
        ::close(file);
}

int WebFiles::Lookup::take()
{
    int taken = file;
    file = -1;
    return taken;
}

}  // namespace kez
