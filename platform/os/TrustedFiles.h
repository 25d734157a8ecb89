#pragma once
// Whether a file can be changed by users the running program must not take it from: the file
// and every folder above it (links not followed, then again along where the links lead) must
// belong to, and be writable by, no one else. A folder open to others with the sticky bit (as
// /tmp) counts as closed for what belongs to the trusted users inside it, who alone may rename or
// remove it.
//
// Who is trusted depends on what the file is for (FileUse):
// - Code (a library a program loads, a program it starts): root and the running user only.
// - Settings (a registry hive, a settings file): the same for root, which trusts nothing other
//   users may write. Any other user shares an installation that was opened to a group of its
//   users: what a group of the running user's may write counts as theirs, and so does a file of
//   another member of such a group in a folder that group may write. What every user may write,
//   or a user or group the running user shares no such group with, is never trusted.

#ifdef __cplusplus

#include <cstddef>
#include <string>

namespace platform {

enum class FileUse { Code, Settings };

// Empty when the file at the host path is trusted for that use; otherwise why not, naming the
// file or folder that others can change (or that is missing).
std::string untrustedReason(const std::string& hostPath, FileUse use = FileUse::Code);

// Opens a host path with open(2)'s `flags` (O_PATH for its metadata alone; O_CREAT with `mode`)
// walking it one name at a time without following a link: a symbolic link anywhere on it, or a
// file (not a folder) with a second name, as another user could have made beside it, fails with
// ELOOP. A file that is no regular file or folder is opened only with O_PATH (ENXIO otherwise),
// so a FIFO never holds the caller. -1 with errno set on failure; the descriptor otherwise.
int openWithoutLinks(const std::string& hostPath, int flags, unsigned mode = 0);

// The name by which the loader takes the very file that untrustedReason examined: a name without
// a folder gets "./" before it, since the loader would otherwise look for it in its own folders
// (LD_LIBRARY_PATH, the cache, the system's) and not in the working folder.
std::string loaderPath(const std::string& hostPath);

}  // namespace platform

extern "C" {
#else
#include <stddef.h>
#endif

// The same for programs written in C, for code: 0 when the file is trusted; otherwise 1, with
// the reason in `reason` (cut to `size` bytes with its NUL).
int kezUntrustedFile(const char* hostPath, char* reason, size_t size);

// loaderPath for programs written in C, into `buffer`; 0 when it does not fit in `size` bytes.
int kezLoaderPath(const char* hostPath, char* buffer, size_t size);

#ifdef __cplusplus
}
#endif
