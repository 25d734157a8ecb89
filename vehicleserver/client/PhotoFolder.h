#pragma once
// Where BRiShopClient puts the photos a server sends before it hands them to the system's
// viewer: a folder of its own for the run (mode 0700, removed with the object), each photo a new
// file created there exclusively, and only bytes that are a JPEG, GIF or PNG picture.

#include <cstdint>
#include <string>
#include <string_view>

namespace kez::client {

// The picture kind the bytes begin with ("jpg", "gif", "png"); empty for anything else.
std::string pictureKind(std::string_view bytes);

class PhotoFolder {
public:
    // Makes the folder under TMPDIR (or /tmp); path() is empty when that fails.
    PhotoFolder();
    ~PhotoFolder();
    PhotoFolder(const PhotoFolder&) = delete;
    PhotoFolder& operator=(const PhotoFolder&) = delete;

    const std::string& path() const { return path_; }
    // Writes photo `number` as "rUvirImage<number>.<kind>"; the file's path, or empty when the
    // bytes are no picture, the file exists already or cannot be written whole.
    std::string save(int number, std::string_view bytes);

private:
    std::string path_;
};

}  // namespace kez::client
