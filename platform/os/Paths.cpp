/*
 * Turns the paths a Windows program passes into host paths and answers its file, drive and search
 * calls with POSIX calls on them. A path is first made absolute from its text and the current
 * directory alone; hostPath then finds the drive's folder in the registry table and matches the
 * components against the names on disk. Two things are shared: the current directory, kept behind
 * a mutex, and the drive table, of which this code holds no copy, so each look-up asks the
 * registry again. A search keeps its own state, which lives from FindFirstFileA until FindClose.
 */
#include "platform/os/Paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/os/LastError.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"

namespace platform {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The letter test is plain ASCII, so it does not depend on the locale. "C:" alone passes; a
// one-character path fails on its length before path[1] is read.
bool hasDriveLetter(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
}

// Works on the text alone, so ".." drops the component before it even where that is a link on
// disk, and a ".." at the root is ignored. For example "a\..\..\b/./c" gives b, c: "a" is added
// and dropped, the second ".." finds nothing, "." is skipped.
std::vector<std::string> splitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = start;
        while (end < path.size() && !isSeparator(path[end]))
            ++end;
        std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        // Steps over the separator. At the last component this lands one past the end, which the
        // loop condition takes as finished; doubled separators give an empty part, which is
        // skipped above.
        start = end + 1;
    }
    return parts;
}

// The letter is put in upper case so that 'c' and 'C' reach the same key, here one that ends in
// "KezDrives\C".
std::string driveKey(char letter)
{
    return std::string(Drives::kTableKey) + "\\" + asciiUpper(letter);
}

// The current directory as the program set it; empty: the host's working directory. Made on
// first use, since programs set it from the constructors of their global objects.
struct CurrentDirectorySetting {
    std::mutex mutex;
    std::string path;
};
CurrentDirectorySetting& currentDirectorySetting()
{
    static CurrentDirectorySetting setting;
    return setting;
}

std::string currentDirectory()
{
    {
        // The inner block frees the lock before getcwd is called, and the path is returned as a
        // copy, so no caller holds a reference to text another thread may replace.
        CurrentDirectorySetting& set = currentDirectorySetting();
        std::lock_guard lock(set.mutex);
        if (!set.path.empty())
            return set.path;
    }
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return buffer;
    return "/";
}

// The absolute form: a drive path "C:\a\b", or a host path "/a/b".
std::string absolute(std::string_view path)
{
    // A UNC path is passed on unchanged so that hostPath can recognise it and refuse it with its
    // own error.
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return std::string(path);  // UNC: left as it is
    std::string prefix;
    std::string_view rest;
    if (!path.empty() && path[0] == '/') {
        prefix = "/";
        rest = path;
    } else if (hasDriveLetter(path)) {
        // The prefix already ends in its separator, so the joining loop adds one only between
        // components. A path without components stays "C:\" or "/".
        prefix = std::string(1, asciiUpper(path[0])) + ":\\";
        rest = path.substr(2);
        if (!rest.empty() && !isSeparator(rest[0])) {
            // "C:name" is relative to the drive's current folder; only the current drive has one.
            std::string cwd = currentDirectory();
            // With the current directory "C:\Games", "c:x" becomes "C:\Games\x". "D:x" does not
            // match the current drive, falls through and becomes "D:\x", as if it started at the
            // root.
            if (hasDriveLetter(cwd) && asciiUpper(cwd[0]) == asciiUpper(path[0]))
                return absolute(cwd + "\\" + std::string(rest));
        }
    } else {
        std::string cwd = currentDirectory();
        if (!path.empty() && path[0] == '\\') {
            // Root of the current drive.
            if (hasDriveLetter(cwd))
                return absolute(cwd.substr(0, 2) + std::string(path));
            prefix = "/";
            rest = path;
        } else {
            // The current directory is absolute itself, so this second pass takes one of the
            // branches above and the recursion ends. An empty path thus means the current
            // directory.
            return absolute(cwd + (cwd.empty() || isSeparator(cwd.back()) ? "" : "\\") +
                            std::string(path));
        }
    }
    // Host paths are split at backslashes too, so "/a\b" comes out as "/a/b".
    auto parts = splitComponents(rest);
    std::string out = prefix;
    char sep = prefix == "/" ? '/' : '\\';
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += sep;
        out += parts[i];
    }
    return out;
}

// Finds the entry of a folder whose name matches without regard to case (exact match first).
std::optional<std::string> matchEntry(const std::string& folder, const std::string& name)
{
    struct stat st {};
    std::string exact = folder + (folder.back() == '/' ? "" : "/") + name;
    // lstat rather than stat, so a link whose target is gone still counts as an entry.
    if (::lstat(exact.c_str(), &st) == 0)
        return name;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return std::nullopt;
    // When several entries differ only in case and none matches exactly, the first that readdir
    // returns wins; that order is the file system's, not alphabetical.
    while (dirent* entry = ::readdir(dir.get()))
        if (equalsIgnoreCase(entry->d_name, name))
            return std::string(entry->d_name);
    return std::nullopt;
}

// Gives a path even when part of it does not exist, so that callers can create files there. Once a
// component is not found, it and the ones after it keep the spelling they were given: with only
// /srv/data on disk, base "/srv" and Data, New, F.txt give "/srv/data/New/F.txt". The base must
// not be empty, since its last character is read.
std::string resolveComponents(std::string base, const std::vector<std::string>& parts)
{
    // A path that exists as written is its own answer: one look-up instead of one per folder.
    std::string exact = base;
    for (const auto& part : parts) {
        if (exact.back() != '/')
            exact += '/';
        exact += part;
    }
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0)
        return exact;
    bool exists = true;
    for (const auto& part : parts) {
        std::string name = part;
        // After the first miss there is no folder left to search, so the remaining components are
        // appended without opening anything.
        if (exists) {
            if (auto found = matchEntry(base, part))
                name = *found;
            else
                exists = false;
        }
        if (base.back() != '/')
            base += '/';
        base += name;
    }
    return base;
}

// Follows the Windows rule for returned lengths: the length without the terminator when the text
// fitted, else the size needed with it. "C:\ab" has 5 characters: a buffer of 6 is filled and 5
// returned, one of 5 is left untouched and 6 returned. A result below the buffer size therefore
// means success.
DWORD copyOut(const std::string& text, char* buffer, DWORD size)
{
    if (!buffer || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// Null or empty stands for the root of the current drive, given as "C:" without a backslash, or
// "/" when the current directory is a host path. The result is never empty, so callers may read
// its first character.
std::string rootOf(const char* rootPath)
{
    if (!rootPath || !*rootPath) {
        std::string cwd = currentDirectory();
        return hasDriveLetter(cwd) ? cwd.substr(0, 2) : std::string("/");
    }
    return rootPath;
}

// Follows links, so the tests built on it describe the target. Only a failure in hostPath sets the
// last error here; a failed stat leaves it alone.
bool statPath(std::string_view path, struct stat& st)
{
    auto host = hostPath(path);
    return host && ::stat(host->c_str(), &st) == 0;
}

// Reads errno, so nothing that could change it may run between the failed call and this one.
// Callers that already know of a failure pass -1 to have the current errno reported.
BOOL posixResult(int rc)
{
    if (rc == 0)
        return TRUE;
    SetLastError(static_cast<DWORD>(win32ErrorFromErrno(errno)));
    return FALSE;
}

// What a search handle points to. It holds an open directory stream that the struct does not close
// itself: whoever deletes the state must call closedir first.
struct FindState {
    std::string hostFolder;
    std::string pattern;
    DIR* dir = nullptr;
};

// Moves the directory stream on to the next entry that fits and fills the caller's record. The
// stream's position is the only progress kept, so entries come in readdir order, with "." and ".."
// among them when the pattern matches.
bool nextMatch(FindState& state, WIN32_FIND_DATAA* data)
{
    while (dirent* entry = ::readdir(state.dir)) {
        std::string name = entry->d_name;
        if (!wildcardMatch(state.pattern, name))
            continue;
        struct stat st {};
        std::string full = state.hostFolder + "/" + name;
        // An entry that cannot be statted, such as a link without a target or a file deleted since
        // it was read, is passed over and does not end the search.
        if (::stat(full.c_str(), &st) != 0)
            continue;
        std::memset(data, 0, sizeof *data);
        data->dwFileAttributes =
            S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        data->ftCreationTime = fileTimeFromUnix(st.st_ctime);
        data->ftLastAccessTime = fileTimeFromUnix(st.st_atime);
        data->ftLastWriteTime = fileTimeFromUnix(st.st_mtime);
        auto size = static_cast<unsigned long long>(st.st_size);
        // The size is split into two 32-bit halves: 5368709120 bytes (5 GiB) give a high part of 1
        // and a low part of 1073741824.
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        std::snprintf(data->cFileName, sizeof data->cFileName, "%s", name.c_str());
        return true;
    }
    return false;
}

// The bytes of the regular files below a host folder; links are not followed.
unsigned long long bytesOfFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    unsigned long long total = 0;
    std::error_code error;
    // The error-code forms keep the walk from throwing. A failure to open or advance ends it with
    // the sum so far, while a file whose size cannot be read is left out and the walk goes on.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code sizeError;
        // is_regular_file follows a link to its target, so the separate link test is what keeps
        // linked files out of the sum.
        if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) {
            auto size = it->file_size(sizeError);
            if (!sizeError)
                total += size;
        }
    }
    return total;
}

}  // namespace

// The "Type" value decides whether a drive exists; the other values fall back to empty or zero. An
// empty folder is a valid result and means a drive without a medium.
std::optional<Drive> Drives::find(char letter)
{
    letter = asciiUpper(letter);
    if (letter < 'A' || letter > 'Z')
        return std::nullopt;
    std::string key = driveKey(letter);
    auto type = Registry::readDword(key, "Type");
    if (!type)
        return std::nullopt;
    Drive d;
    d.letter = letter;
    d.type = *type;
    d.hostFolder = Registry::readString(key, "Path").value_or("");
    d.label = Registry::readString(key, "Label").value_or("");
    d.serial = Registry::readDword(key, "Serial").value_or(0);
    return d;
}

std::vector<Drive> Drives::all()
{
    std::vector<Drive> drives;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (auto d = find(c))
            drives.push_back(*d);
    return drives;
}

// Writes stop at the first that fails, so false can leave some values new and others old. The
// free-space values are not written here and outlast a change of disc.
bool Drives::define(const Drive& drive)
{
    std::string key = driveKey(drive.letter);
    return Registry::writeDword(key, "Type", drive.type) &&
           Registry::writeString(key, "Path", drive.hostFolder) &&
           Registry::writeString(key, "Label", drive.label) &&
           Registry::writeDword(key, "Serial", drive.serial);
}

bool Drives::setFreeSpace(char letter, std::optional<unsigned long long> bytes, FreeSpaceRule rule)
{
    if (!find(letter))
        return false;
    // No value means a return to the host's figures. Both entries go, so that an old rule cannot
    // apply to a number set later.
    if (!bytes) {
        Registry::deleteValue(driveKey(letter), "FreeSpace");
        Registry::deleteValue(driveKey(letter), "FreeSpaceLessFiles");
        return true;
    }
    // The count is stored as decimal text because a DWORD value ends at 4 GiB.
    return Registry::writeString(driveKey(letter), "FreeSpace", std::to_string(*bytes)) &&
           Registry::writeDword(driveKey(letter), "FreeSpaceLessFiles",
                                rule == FreeSpaceRule::LessFiles ? 1 : 0);
}

std::optional<unsigned long long> Drives::freeSpace(char letter)
{
    auto text = Registry::readString(driveKey(asciiUpper(letter)), "FreeSpace");
    // strtoull would accept leading blanks and a sign, so anything but digits is refused first and
    // counts as unset.
    if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // strtoull reports overflow only through errno and does not clear it on success, so a value
    // left by an earlier call would make a good number look bad.
    errno = 0;
    unsigned long long bytes = std::strtoull(text->c_str(), nullptr, 10);
    if (errno)
        return std::nullopt;
    // With 1000 bytes set and 300 bytes of files, 700 are reported; with 1200 bytes of files the
    // result is 0, since the unsigned subtraction would wrap round to a huge number. Each query
    // walks the whole drive folder, so its cost grows with the number of files.
    if (Registry::readDword(driveKey(asciiUpper(letter)), "FreeSpaceLessFiles").value_or(0) == 1) {
        auto drive = find(letter);
        unsigned long long used = drive && !drive->hostFolder.empty() ? bytesOfFiles(drive->hostFolder) : 0;
        bytes = used < bytes ? bytes - used : 0;
    }
    return bytes;
}

bool Drives::remove(char letter) { return Registry::deleteTree(driveKey(letter)); }

// Reads the whole record, changes it and writes it back, so the drive type is kept. It fails for a
// letter not in the table; define must have made the drive before.
bool Drives::insertDisc(char letter, const std::string& hostFolder, const std::string& label,
                        std::optional<DWORD> serial)
{
    auto d = find(letter);
    if (!d)
        return false;
    d->hostFolder = hostFolder;
    d->label = label;
    d->serial = serial.value_or(d->serial);
    return define(*d);
}

bool Drives::ejectDisc(char letter) { return insertDisc(letter, "", ""); }

// The one way from a program's path to the host. Success does not mean that the file exists, only
// that its drive is known and has a medium; callers find out the rest from their own system call.
std::optional<std::string> hostPath(std::string_view path)
{
    std::string full = absolute(path);
    if (full.size() >= 2 && full[0] == '\\' && full[1] == '\\') {
        SetLastError(ERROR_BAD_NETPATH);
        return std::nullopt;
    }
    if (!full.empty() && full[0] == '/')
        return resolveComponents("/", splitComponents(full));
    auto drive = Drives::find(full[0]);
    if (!drive) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    if (drive->hostFolder.empty()) {
        SetLastError(ERROR_NOT_READY);
        return std::nullopt;
    }
    // The first two characters are the letter and the colon; what follows is split again and
    // looked up below the drive's folder. Leading ".." components are already gone, so they do not
    // climb out of that folder.
    return resolveComponents(drive->hostFolder, splitComponents(std::string_view(full).substr(2)));
}

std::string fullPath(std::string_view path) { return absolute(path); }

// The separator itself is dropped: "C:\a\b" gives "C:\a", but "C:\a" gives "C:" and "/a" gives an
// empty string, the same as a bare name. Callers that need a root folder must add the separator
// back, as FindFirstFileA does.
std::string folderPart(std::string_view path)
{
    size_t i = path.size();
    while (i > 0 && !isSeparator(path[i - 1]))
        --i;
    if (i == 0)
        return {};
    return std::string(path.substr(0, i - 1));
}

std::string namePart(std::string_view path)
{
    size_t i = path.size();
    while (i > 0 && !isSeparator(path[i - 1]))
        --i;
    return std::string(path.substr(i));
}

// An empty folder gives the name alone, with no separator that would turn it into a path from the
// root.
std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    if (!out.empty() && !isSeparator(out.back()))
        out += out.front() == '/' ? '/' : '\\';
    out += name;
    return out;
}

namespace {

// A file opened for reading only. The open does not wait (a FIFO would wait for a writer for
// ever), and only a regular file is taken: Windows reads no FIFO, socket or device by a file name.
std::FILE* openForReading(const std::string& host, const char* mode)
{
    int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(static_cast<DWORD>(win32ErrorFromErrno(errno)));
        return nullptr;
    }
    struct stat st {};
    // The test is made on the open descriptor, not on the path, so it speaks of the very file that
    // will be read even if the name is given to another file meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and fclose closes it. On failure it is still ours
    // to close, after errno has been read, because close may change it.
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        SetLastError(static_cast<DWORD>(win32ErrorFromErrno(errno)));
        ::close(fd);
    }
    return f;
}

}  // namespace

std::FILE* openFile(std::string_view path, const char* mode)
{
    auto host = hostPath(path);
    if (!host)
        return nullptr;
    // Modes such as "rb" take the strict path. "r+", "w" and "a" may write or create, and go
    // through fopen.
    if (mode[0] == 'r' && !std::strchr(mode, '+'))
        return openForReading(*host, mode);
    std::FILE* f = std::fopen(host->c_str(), mode);
    if (!f) {
        SetLastError(static_cast<DWORD>(win32ErrorFromErrno(errno)));
        return nullptr;
    }
    // fopen succeeds on folders for reading; Windows refuses them.
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return f;
}

// Starts at the current offsets of both descriptors and closes neither. A count of 0 is a success
// with nothing left to read, so callers must test for a negative result.
long long copyBytes(int in, int out)
{
    long long length = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return length;
        // write may take less than it was given: of 100 bytes it might take 60, and the next turn
        // offers the other 40. Without the loop the rest would be lost unnoticed.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return -1;
            done += w;
        }
        length += n;
    }
}

bool fileExists(std::string_view path)
{
    struct stat st {};
    return statPath(path, st) && S_ISREG(st.st_mode);
}

bool folderExists(std::string_view path)
{
    struct stat st {};
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

std::optional<long long> fileSize(std::string_view path)
{
    struct stat st {};
    if (!statPath(path, st))
        return std::nullopt;
    return static_cast<long long>(st.st_size);
}

std::optional<std::time_t> fileModifiedTime(std::string_view path)
{
    struct stat st {};
    if (!statPath(path, st))
        return std::nullopt;
    return st.st_mtime;
}

bool setFileModifiedTime(std::string_view path, std::time_t time)
{
    auto host = hostPath(path);
    if (!host)
        return false;
    // Sets the access time as well as the modification time, both to the whole second, and follows
    // a link to its target.
    timespec times[2] = {{time, 0}, {time, 0}};
    return ::utimensat(AT_FDCWD, host->c_str(), times, 0) == 0;
}

// The name must match as a whole. On a mismatch the last '*' takes one more character and matching
// resumes behind it. "a*b" on "aXbYb": the star first takes "X" and b matches, but "Y" is left
// over, so the star grows to "XbY" and the last b ends both. Going back to the last star alone is
// enough, as an earlier one gains nothing by taking more.
bool wildcardMatch(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*")  // every name, with or without a dot, as on Windows
        return true;
    // Iterative matcher with one backtrack point for the last '*'.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || asciiLower(pattern[p]) == asciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up; only stars can match nothing, so any other character left in the
    // pattern means no match.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string programPath()
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminator, so the string is built from the returned length.
    return std::string(buffer, static_cast<size_t>(n));
}

// For a program at /opt/x/bin/app and the file m.so this gives /opt/x/lib/m.so, then
// /opt/x/bin/m.so. Neither path is checked for existence; the caller tries them in turn.
std::vector<std::string> programModulePaths(std::string_view file)
{
    std::string program = programPath();
    std::string folder = program.substr(0, program.rfind('/'));
    std::string parent = folder.substr(0, folder.rfind('/'));
    return {parent + "/lib/" + std::string(file), folder + "/" + std::string(file)};
}

FILETIME fileTimeFromUnix(std::time_t t)
{
    // Moves the start from 1970 back to 1601 in seconds, then scales to 100 ns units. Time 0 gives
    // 116444736000000000, stored as high 0x019DB1DE and low 0xD53E8000.
    unsigned long long v = (static_cast<unsigned long long>(t) + 11644473600ULL) * 10000000ULL;
    return {static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

std::time_t unixFromFileTime(const FILETIME& ft)
{
    unsigned long long v =
        (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // The division drops fractions of a second. The subtraction is done in the signed type, so
    // dates before 1970 come out negative and do not wrap.
    return static_cast<std::time_t>(v / 10000000ULL) - static_cast<std::time_t>(11644473600LL);
}

}  // namespace platform

using namespace platform;

// A host path counts as a fixed disk, and a root with neither a leading slash nor a drive letter
// has no drive type. A drive without a medium still reports its type, since only the table is
// asked.
UINT GetDriveTypeA(const char* rootPath)
{
    std::string root = rootOf(rootPath);
    if (root[0] == '/')
        return DRIVE_FIXED;
    if (!hasDriveLetter(root))
        return DRIVE_NO_ROOT_DIR;
    auto drive = Drives::find(root[0]);
    return drive ? drive->type : DRIVE_NO_ROOT_DIR;
}

DWORD GetLogicalDrives()
{
    DWORD mask = 0;
    // Bit 0 stands for A, so drives C and E give 4 + 16 = 20. find yields only letters from A to
    // Z, which keeps the shift within 26 bits.
    for (const auto& d : Drives::all())
        mask |= 1u << (d.letter - 'A');
    return mask;
}

BOOL GetDiskFreeSpaceExA(const char* folder, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalBytes, ULARGE_INTEGER* totalFreeBytes)
{
    std::string path = rootOf(folder);
    auto host = hostPath(path);
    struct statvfs fs {};
    if (!host || ::statvfs(host->c_str(), &fs) != 0) {
        if (host)
            SetLastError(static_cast<DWORD>(win32ErrorFromErrno(errno)));
        return FALSE;
    }
    // Block counts are widened to 64 bits before they are multiplied, so large disks do not
    // overflow. f_bavail leaves out the blocks kept for the superuser, f_bfree includes them.
    std::uint64_t available = std::uint64_t{fs.f_bavail} * fs.f_frsize;
    std::uint64_t total = std::uint64_t{fs.f_blocks} * fs.f_frsize;
    std::uint64_t free = std::uint64_t{fs.f_bfree} * fs.f_frsize;
    std::string full = fullPath(path);
    if (hasDriveLetter(full))
        if (auto set = Drives::freeSpace(full[0]))
            available = free = *set;
    if (freeBytesAvailableToCaller)
        freeBytesAvailableToCaller->QuadPart = available;
    // A free space set in the table may exceed the host disk's size; the total is raised to it so
    // that a program never sees more bytes free than in all.
    if (totalBytes)
        totalBytes->QuadPart = std::max(total, free);
    if (totalFreeBytes)
        totalFreeBytes->QuadPart = free;
    return TRUE;
}

BOOL GetVolumeInformationA(const char* rootPath, char* volumeName, DWORD volumeNameSize,
                           DWORD* serialNumber, DWORD* maxComponentLength, DWORD* fileSystemFlags,
                           char* fileSystemName, DWORD fileSystemNameSize)
{
    // Host paths skip the table and answer with an empty label, serial 0 and the default file
    // system name.
    std::string root = rootOf(rootPath);
    std::string label;
    DWORD serial = 0;
    std::string fsName = "NTFS";
    if (root[0] != '/') {
        if (!hasDriveLetter(root)) {
            SetLastError(ERROR_INVALID_NAME);
            return FALSE;
        }
        auto drive = Drives::find(root[0]);
        if (!drive) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        if (drive->hostFolder.empty()) {
            SetLastError(ERROR_NOT_READY);
            return FALSE;
        }
        label = drive->label;
        serial = drive->serial;
        if (drive->type == DRIVE_CDROM)
            fsName = "CDFS";
    }
    if (volumeName && volumeNameSize) {
        // The label needs room for its terminator: 4 characters need a buffer of 5. Outputs are
        // filled in order, so a failure at the file system name leaves the earlier ones already
        // written.
        if (volumeNameSize <= label.size()) {
            SetLastError(ERROR_MORE_DATA);
            return FALSE;
        }
        std::memcpy(volumeName, label.c_str(), label.size() + 1);
    }
    if (serialNumber)
        *serialNumber = serial;
    if (maxComponentLength)
        *maxComponentLength = 255;
    if (fileSystemFlags)
        *fileSystemFlags = 0;
    if (fileSystemName && fileSystemNameSize) {
        if (fileSystemNameSize <= fsName.size()) {
            SetLastError(ERROR_MORE_DATA);
            return FALSE;
        }
        std::memcpy(fileSystemName, fsName.c_str(), fsName.size() + 1);
    }
    return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer)
{
    return copyOut(currentDirectory(), buffer, bufferLength);
}

BOOL SetCurrentDirectoryA(const char* path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string full = absolute(path);
    // The absolute form is resolved, so the folder entered and the text stored below come from the
    // same reading of the old current directory.
    auto host = hostPath(full);
    if (!host)
        return FALSE;
    if (::chdir(host->c_str()) != 0) {
        SetLastError(static_cast<DWORD>(win32ErrorFromErrno(errno)));
        return FALSE;
    }
    // Stored only after chdir has succeeded, so a failed call leaves both the setting and the
    // process's directory as they were. The Windows form is kept because relative paths must go on
    // resolving against a drive letter, which getcwd cannot tell.
    CurrentDirectorySetting& set = currentDirectorySetting();
    std::lock_guard lock(set.mutex);
    set.path = full;
    return TRUE;
}

DWORD GetFullPathNameA(const char* fileName, DWORD bufferLength, char* buffer, char** filePart)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string full = absolute(fileName);
    DWORD n = copyOut(full, buffer, bufferLength);
    // copyOut returns more than the buffer size when the text did not fit, so this test lets the
    // pointer be set only into a filled buffer. A path that ends in a separator, such as "C:\",
    // has no file part and gives null.
    if (filePart && buffer && n < bufferLength) {
        size_t name = full.size() - namePart(full).size();
        *filePart = name < full.size() ? buffer + name : nullptr;
    }
    return n;
}

DWORD GetFileAttributesA(const char* path)
{
    auto host = hostPath(path ? path : "");
    struct stat st {};
    if (!host || ::stat(host->c_str(), &st) != 0) {
        if (host)
            SetLastError(static_cast<DWORD>(win32ErrorFromErrno(errno)));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    // Read-only is judged by whether this process may write the file, not by a stored attribute,
    // so the answer can differ between users.
    if (::access(host->c_str(), W_OK) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

BOOL CreateDirectoryA(const char* path, void*)
{
    auto host = hostPath(path ? path : "");
    if (!host)
        return FALSE;
    return posixResult(::mkdir(host->c_str(), 0777));
}

BOOL RemoveDirectoryA(const char* path)
{
    auto host = hostPath(path ? path : "");
    if (!host)
        return FALSE;
    return posixResult(::rmdir(host->c_str()));
}

BOOL DeleteFileA(const char* path)
{
    auto host = hostPath(path ? path : "");
    if (!host)
        return FALSE;
    struct stat st {};
    // Folders are refused here with the error Windows gives for them. stat follows links, so a
    // link to a folder is refused too; a link to a file is itself removed by unlink, and its
    // target stays.
    if (::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return posixResult(::unlink(host->c_str()));
}

BOOL CopyFileA(const char* existing, const char* target, BOOL failIfExists)
{
    auto from = hostPath(existing ? existing : "");
    auto to = hostPath(target ? target : "");
    if (!from || !to)
        return FALSE;
    // Only a plain file is copied, never what a link leads to (a file its owner alone may read,
    // copied by root), nor a FIFO or a device that would hold the copy.
    int in = ::open(from->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // ELOOP is what O_NOFOLLOW gives when the source is a link. It is left to the next test, which
    // answers it like the other things that are not plain files.
    if (in < 0 && errno != ELOOP)
        return posixResult(-1);
    struct stat source {};
    if (in < 0 || ::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        if (in >= 0)
            ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A file replaced keeps its permissions; a new one is its owner's alone. The copy goes only
    // into a plain file: a link there would have it overwrite what the link leads to, a FIFO
    // would hold it.
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                (failIfExists ? O_EXCL : 0);
    int out = ::open(to->c_str(), flags, 0600);
    if (out < 0) {
        // Kept before close, which may change errno. A FIFO without a reader fails the
        // non-blocking open with ENXIO, hence its place beside ELOOP below.
        int saved = errno;
        ::close(in);
        SetLastError(saved == EEXIST                    ? ERROR_FILE_EXISTS
                     : saved == ELOOP || saved == ENXIO ? ERROR_ACCESS_DENIED
                                                        : static_cast<DWORD>(win32ErrorFromErrno(saved)));
        return FALSE;
    }
    struct stat copy {};
    // The open does not ask for truncation; the old content is cut off only once the target is
    // known to be a plain file.
    if (::fstat(out, &copy) != 0 || !S_ISREG(copy.st_mode) || ::ftruncate(out, 0) != 0) {
        ::close(out);
        ::close(in);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    bool ok = platform::copyBytes(in, out) >= 0;
    int saved = errno;
    // Taken from the fstat made before the copy, as reading may move the source's access time.
    // They are set after the last write, which would otherwise replace the modification time.
    const timespec times[2] = {source.st_atim, source.st_mtim};
    if (ok)
        ::futimens(out, times);
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (!ok) {
        SetLastError(static_cast<DWORD>(win32ErrorFromErrno(saved)));
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(const char* existing, const char* target, DWORD flags)
{
    auto from = hostPath(existing ? existing : "");
    auto to = hostPath(target ? target : "");
    if (!from || !to)
        return FALSE;
    struct stat st {};
    // lstat makes a link without a target count as existing too. Without this test rename would
    // silently replace the target.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::lstat(to->c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (::rename(from->c_str(), to->c_str()) == 0)
        return TRUE;
    // rename cannot cross file systems. The source is deleted only after the copy has succeeded;
    // if that deletion fails, the call fails and both files remain. The copy may overwrite,
    // because the test above has already settled whether a target is allowed.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
        if (!CopyFileA(existing, target, FALSE))
            return FALSE;
        return DeleteFileA(existing);
    }
    return posixResult(-1);
}

BOOL MoveFileA(const char* existing, const char* target)
{
    return MoveFileExA(existing, target, MOVEFILE_COPY_ALLOWED);
}

DWORD GetModuleFileNameA(HMODULE, char* buffer, DWORD size)
{
    std::string path = programPath();
    if (!buffer || size == 0)
        return 0;
    // One byte is kept for the terminator. A path that is too long is cut, still terminated, and
    // marked by the last error; the return value is the number of characters copied.
    size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    if (n < path.size())
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(n);
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string full = fullPath(pattern);
    std::string folder = folderPart(full);
    if (folder.empty() || folder.back() == ':')
        folder += full[0] == '/' ? "/" : "\\";
    auto host = hostPath(folder);
    if (!host)
        return INVALID_HANDLE_VALUE;
    auto state = std::make_unique<FindState>();
    state->hostFolder = *host;
    state->pattern = namePart(full);
    state->dir = ::opendir(host->c_str());
    if (!state->dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The first match is fetched at once, so a handle is given out only when there is a record to
    // go with it. On failure the stream is closed by hand and the unique_ptr frees the state.
    if (!nextMatch(*state, data)) {
        ::closedir(state->dir);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Ownership passes to the caller, who must give the handle back to FindClose.
    return state.release();
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (nextMatch(*static_cast<FindState*>(find), data))
        return TRUE;
    // The end of the listing is a failure with its own code, by which a program tells it from a
    // bad handle. The search stays open until FindClose.
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The handle is cast back to the state FindFirstFileA made; handles of other kinds must not
    // come here. After this call it points to freed memory and must not be used again.
    auto* state = static_cast<FindState*>(find);
    ::closedir(state->dir);
    delete state;
    return TRUE;
}
