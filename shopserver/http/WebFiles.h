#pragma once
// The files of the installation folder that the HTTP server hands out: web files (pages, style
// sheets, scripts, images and texts, by their extension) anywhere below the folder, except inside
// the program's own folders (estimates, custom items, annotations, the cache and the logs) and
// except the settings file, and only files that every user may read (a file, or a folder below
// the installation folder, closed to others is refused). A request path is taken up to its
// query, percent-decoded once and split at '/' and '\'; a ".." step, a step holding ':', a
// decoded NUL byte, and a path that leads outside the folder (through a link) are refused. Names
// are found without regard to case.

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

// The real path (links and dots resolved) of an existing file or folder; empty otherwise.
std::string realPath(const std::string& path);
// The real path of an open file, as the system keeps it; empty when it cannot be read.
std::string openedPath(int file);
// Whether the real path lies inside the real folder.
bool isBelow(const std::string& path, const std::string& folder);

class WebFiles {
public:
    enum class Outcome { Found, Forbidden, NotFound, BadRequest };

    // A file found is open: it is judged by what was opened, so a file renamed or linked
    // meanwhile cannot slip past the checks.
    struct Lookup {
        Lookup() = default;
        Lookup(Lookup&& other) noexcept;
        Lookup& operator=(Lookup&& other) noexcept;
        ~Lookup();

        Outcome outcome = Outcome::NotFound;
        int file = -1;  // open for reading when found; closed with the lookup unless taken
        long long size = 0;
        const char* contentType = nullptr;

        // The open file, now the caller's to close.
        int take();
    };

    // The installation folder that the registry names ("." when the key holds no folder), with
    // the program's folders as the settings name them. Without the registry key no file is
    // served.
    static std::shared_ptr<const WebFiles> ofInstallation();

    // `folder` empty: no file is served. Closed folders and files may be missing; one made
    // later is closed from then on.
    WebFiles(const std::string& folder, const std::vector<std::string>& closedFolders,
             const std::vector<std::string>& closedFiles);

    Lookup find(std::string_view requestPath) const;
    // The folder's real path; empty when no file is served.
    const std::string& folder() const { return folder_; }

    // The content type of a web file's name; null for every other name.
    static const char* contentType(std::string_view fileName);

private:
    bool isClosed(const std::string& realPath, const struct stat& file) const;

    std::string folder_;
    // As the settings name them; what they lead to is found at each request.
    std::vector<std::string> closedFolders_;
    std::vector<std::string> closedFiles_;
};

}  // namespace kez
