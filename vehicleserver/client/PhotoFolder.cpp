/*
 * Writes pictures as new files in one temporary directory that lives as long as the object. The
 * constructor makes it, save() lets pictureKind() judge the leading bytes before it opens a file,
 * and the destructor deletes the whole tree. An empty path_ means the directory was not made, and
 * save() and the destructor then do nothing.
 */
#include "vehicleserver/client/PhotoFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace kez::client {

std::string pictureKind(std::string_view bytes)
{
    if (bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3))
        return "jpg";
    if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")
        return "gif";
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8))
        return "png";
    return {};
}

PhotoFolder::PhotoFolder()
{
    const char* root = std::getenv("TMPDIR");
    // mkdtemp fills in the X's in place, so pattern is the real path only once it has succeeded.
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/brishopclient-XXXXXX";
    // mkdtemp makes the folder with mode 0700.
    if (::mkdtemp(pattern.data()))
        path_ = pattern;
}

PhotoFolder::~PhotoFolder()
{
    if (path_.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string PhotoFolder::save(int number, std::string_view bytes)
{
    const std::string kind = pictureKind(bytes);
    if (path_.empty() || kind.empty())
        return {};
    const std::string file = path_ + "/rUvirImage" + std::to_string(number) + "." + kind;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    // close() comes first so that the descriptor is released even after a short write.
    const bool whole = ::close(fd) == 0 && written == bytes.size();
    if (!whole) {
        ::unlink(file.c_str());
        return {};
    }
    return file;
}

}  // namespace kez::client
