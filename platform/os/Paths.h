#pragma once
// Windows-style paths over the host file system. A drive table in the registry hive maps drive
// letters to host folders, with a drive type, a volume label and a serial number; a CD-ROM
// letter's folder can be swapped (another disc inserted) or cleared (no disc). Each component of a
// path is looked up without regard to case. Host paths that start with "/" are accepted as they
// are; backslashes in them count as separators.

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/WinTypes.h"

namespace platform {

struct Drive {
    char letter = 'C';           // upper case
    std::string hostFolder;      // empty: no medium (a CD-ROM drive without a disc)
    UINT type = DRIVE_FIXED;
    std::string label;
    DWORD serial = 0;
};

class Drives {
public:
    static constexpr const char* kTableKey = "HKEY_LOCAL_MACHINE\\SYSTEM\\KezDrives";

    static std::optional<Drive> find(char letter);
    static std::vector<Drive> all();
    static bool define(const Drive& drive);
    static bool remove(char letter);
    // A CD-ROM drive gets another disc: its folder and label change together, and its serial
    // when one is given (else the drive's serial stays).
    static bool insertDisc(char letter, const std::string& hostFolder, const std::string& label,
                           std::optional<DWORD> serial = std::nullopt);
    static bool ejectDisc(char letter);
    // The bytes free on a drive as it reports them: unset, the host file system's; a test sets
    // it to stand for a drive that is small or full.
    // With FreeSpaceRule::LessFiles the bytes stand for the empty drive, and the drive reports
    // them less the bytes of the files on it, so its free space falls as files land.
    enum class FreeSpaceRule { Fixed, LessFiles };
    static bool setFreeSpace(char letter, std::optional<unsigned long long> bytes,
                             FreeSpaceRule rule = FreeSpaceRule::Fixed);
    static std::optional<unsigned long long> freeSpace(char letter);
};

// The host path of a Windows-style or host path; nullopt (with the last error set) when its drive
// is unknown or has no medium.
std::optional<std::string> hostPath(std::string_view path);

// The absolute, normalised form of a path: "C:\A\B" for drive paths, "/a/b" for host paths.
std::string fullPath(std::string_view path);

// The folder and the file-name parts of a path (split at the last '\' or '/').
std::string folderPart(std::string_view path);
std::string namePart(std::string_view path);

// Joins a folder and a name with one separator (none added when the folder already ends in
// one): '/' for a host folder (one that starts with '/'), '\' for a Windows-form one, so a path
// keeps one style.
std::string joinPath(std::string_view folder, std::string_view name);

// fopen on a resolved path; null with the last error set on failure. Opening for reading only
// takes nothing but a regular file, and never waits (a FIFO is refused at once).
std::FILE* openFile(std::string_view path, const char* mode);

// Copies what is left of the open file `in` to `out`; the bytes copied, or -1 when a read or a
// write failed (errno tells why).
long long copyBytes(int in, int out);

bool fileExists(std::string_view path);
bool folderExists(std::string_view path);
// Length in bytes, or nullopt when the file cannot be statted.
std::optional<long long> fileSize(std::string_view path);
std::optional<std::time_t> fileModifiedTime(std::string_view path);
bool setFileModifiedTime(std::string_view path, std::time_t time);

// Windows wildcard matching ('*' and '?', without regard to case).
bool wildcardMatch(std::string_view pattern, std::string_view name);

// The full path of the running program.
std::string programPath();

// Where a module that ships with the programs is looked for, in this order: the library folder
// beside the program's folder (the build tree's lib/ beside its bin/ and tests/, an
// installation's lib/ beside its bin/), then the program's own folder.
std::vector<std::string> programModulePaths(std::string_view file);

}  // namespace platform

// Windows file-system calls over the drive table.
UINT GetDriveTypeA(const char* rootPath);
DWORD GetLogicalDrives();
BOOL GetVolumeInformationA(const char* rootPath, char* volumeName, DWORD volumeNameSize,
                           DWORD* serialNumber, DWORD* maxComponentLength, DWORD* fileSystemFlags,
                           char* fileSystemName, DWORD fileSystemNameSize);
DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer);
BOOL SetCurrentDirectoryA(const char* path);
DWORD GetFullPathNameA(const char* fileName, DWORD bufferLength, char* buffer, char** filePart);
DWORD GetFileAttributesA(const char* path);
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
BOOL RemoveDirectoryA(const char* path);
BOOL DeleteFileA(const char* path);
// Copies a plain file, never what a link leads to, a FIFO or a device (ERROR_ACCESS_DENIED). A
// file replaced keeps its permissions; a new one is made for its owner alone (0600). The copy
// takes the source's times.
BOOL CopyFileA(const char* existing, const char* target, BOOL failIfExists);
BOOL MoveFileA(const char* existing, const char* target);
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
BOOL MoveFileExA(const char* existing, const char* target, DWORD flags);
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// The free and total bytes of the file system that holds the folder (the drive table's free
// space when it sets one); any argument may be null.
BOOL GetDiskFreeSpaceExA(const char* folder, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalBytes, ULARGE_INTEGER* totalFreeBytes);

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};
using HANDLE = void*;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

namespace platform {
// FILETIME (100 ns since 1601) from and to time_t.
FILETIME fileTimeFromUnix(std::time_t t);
std::time_t unixFromFileTime(const FILETIME& ft);
}  // namespace platform
