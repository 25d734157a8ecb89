#pragma once
// Profile (INI) files with the Windows rules: sections and keys compare without case, a missing
// key gives the caller's default, writing a null value deletes the key and a null key deletes the
// section, values are cut to the caller's buffer. A name without a folder lies in the Windows
// folder (environment variable KEZ_WINDIR). Every write replaces the file atomically under a lock.
// The files read last stay in memory, parsed, and are read again only once they may have changed
// (FileVersion in AtomicFile.h); a write through these functions shows at the next read.

#include <optional>
#include <string>
#include <vector>

#include "platform/os/WinTypes.h"

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                               char* buffer, DWORD size, const char* fileName);
UINT GetPrivateProfileIntA(const char* section, const char* key, INT defaultValue,
                           const char* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);
DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size,
                                const char* fileName);
DWORD GetProfileStringA(const char* section, const char* key, const char* defaultValue,
                        char* buffer, DWORD size);
UINT GetProfileIntA(const char* section, const char* key, INT defaultValue);
BOOL WriteProfileStringA(const char* section, const char* key, const char* value);
UINT GetWindowsDirectoryA(char* buffer, UINT size);

namespace platform {

// One change of a batch: a value to write, or none to delete the key.
struct ProfileChange {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

// The same operations for the system's own code, with string results.
class ProfileFile {
public:
    explicit ProfileFile(std::string fileName) : fileName_(std::move(fileName)) {}

    std::optional<std::string> read(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    int readInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool write(const std::string& section, const std::string& key, const std::string& value);
    bool removeKey(const std::string& section, const std::string& key);
    bool removeSection(const std::string& section);
    // Applies the changes in order and replaces the file once: a crash leaves all of them or none.
    bool apply(const std::vector<ProfileChange>& changes);
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;

    const std::string& fileName() const { return fileName_; }

private:
    std::string fileName_;
};

// The Windows folder (where WIN.INI lives), as a host path.
std::string windowsFolder();

// The integer rule of GetPrivateProfileInt: leading blanks, a sign, an optional "0x" prefix and
// the digits up to the first other character; no digits gives 0.
int parseProfileInt(const std::string& text);

}  // namespace platform
