#pragma once
// Runs code in a child process whose files cannot grow past a limit, the way a full disk or a
// quota stops a write: a write past the limit fails with EFBIG (SIGXFSZ is ignored).

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kez::test {

// True when `body` returned true in the child. Test assertions inside `body` do not reach the
// parent: return what to check.
inline bool inChildWithFileSizeLimit(rlim_t bytes, const std::function<bool()>& body)
{
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kez::test
