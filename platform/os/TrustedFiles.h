#pragma once
// Whether a file that a program runs (a library it loads) can be changed by users other than
// root and the running user: the file and every folder above it must belong to one of those two
// and be writable by no one else. A folder open to others with the sticky bit (as /tmp) counts
// as closed for what belongs to the trusted users inside it, who alone may rename or remove it.

#ifdef __cplusplus

#include <cstddef>
#include <string>

namespace platform {

// Empty when the file at the host path is trusted; otherwise why not, naming the file or folder
// that others can change (or that is missing).
std::string untrustedReason(const std::string& hostPath);

}  // namespace platform

extern "C" {
#else
#include <stddef.h>
#endif

// The same for programs written in C: 0 when the file is trusted; otherwise 1, with the reason
// in `reason` (cut to `size` bytes with its NUL).
int kezUntrustedFile(const char* hostPath, char* reason, size_t size);

#ifdef __cplusplus
}
#endif
