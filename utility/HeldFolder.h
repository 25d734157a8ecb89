#pragma once
// A folder the utility works in, opened one name at a time from the root and held open while it
// works. A link on the way is followed only when it belongs to root or to the running user:
// another user's link, as one put in place of the estimates folder in a folder that user may
// write, would lead a backup or a restore run by root into a folder of that user's choosing.
// While held, the folder stays the one opened whatever is renamed or linked on its path
// meanwhile: path() names it through the descriptor.

#include <string>

namespace kez {

class HeldFolder {
public:
    enum class Missing { Fail, Made };  // Made: the last folder is made when it is missing

    // `hostPath`: an absolute host path, or one relative to the current folder.
    HeldFolder(const std::string& hostPath, Missing missing);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool valid() const { return fd_ >= 0; }
    // The folder as a host path that leads to what was opened ("/proc/self/fd/N"); empty when
    // not valid.
    const std::string& path() const { return path_; }
    // The link that was not followed (its host path as walked); empty unless the walk stopped
    // at one.
    const std::string& plantedLink() const { return plantedLink_; }
    // Why it is not valid (errno: ENOENT for a missing folder, EACCES for a planted link).
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
    std::string path_;
    std::string plantedLink_;
};

}  // namespace kez
