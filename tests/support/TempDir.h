#pragma once
// A temporary folder for one test, removed with everything in it at the end.

#include <string>
#include <string_view>

namespace kez::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The host path of a file or folder inside.
    std::string file(std::string_view name) const;
    void write(std::string_view name, std::string_view bytes) const;
    std::string read(std::string_view name) const;
    bool exists(std::string_view name) const;

private:
    std::string path_;
};

}  // namespace kez::test
