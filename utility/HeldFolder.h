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

    // A folder of a held folder, by its one name and never through a link. Child::Existing opens
    // the folder standing there; Child::New makes it now and fails when the name is taken
    // (EEXIST) or when what the name then opens is not the running user's (EACCES): another
    // user's folder put in the place of the one made.
    enum class Child { Existing, New };
    HeldFolder(const HeldFolder& parent, const std::string& name, Child child);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The folder as a host path that leads to what was opened ("/proc/self/fd/N"); empty when
    // not valid.
    const std::string& path() const { return path_; }
    // The link that was not followed (its host path as walked); empty unless the walk stopped
    // at one.
    const std::string& plantedLink() const { return plantedLink_; }
    // Why it is not valid (errno: ENOENT for a missing folder, EACCES for a planted link).
    int error() const { return error_; }

    // Whether the entry `name` of the held folder `parent` is this folder (and no link to it).
    bool isNamed(const HeldFolder& parent, const std::string& name) const;
    // Removes the folder's contents by descriptor, then its name from `parent` while that name
    // is still this folder; true when both are gone. A folder renamed meanwhile is emptied
    // wherever it went, and what now stands at the name is left alone.
    bool removeFrom(const HeldFolder& parent, const std::string& name) const;

private:
    void hold(int fd);

    int fd_ = -1;
    int error_ = 0;
    std::string path_;
    std::string plantedLink_;
};

}  // namespace kez
