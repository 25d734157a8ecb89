#pragma once
// A program run as a child with its output read line by line, while the test's own message loop
// keeps running (the test may be the other end of its conversations).

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/LoopbackClient.h"

extern char** environ;

namespace kez::test {

class DdePeerProcess {
public:
    // words[0] is the program's path.
    explicit DdePeerProcess(std::vector<std::string> words)
    {
        int pipes[2];
        if (::pipe2(pipes, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipes[1]);
        fd_ = pipes[0];
        ::fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~DdePeerProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    DdePeerProcess(DdePeerProcess&& other) noexcept
        : pid_(std::exchange(other.pid_, -1)), fd_(std::exchange(other.fd_, -1)),
          buffer_(std::move(other.buffer_))
    {
    }
    DdePeerProcess& operator=(DdePeerProcess&&) = delete;

    // The next line it printed ("" when none came in time or it ended).
    std::string readLine(int timeoutMs = 10000)
    {
        std::string line;
        pumpUntil(
            [&] {
                char chunk[4096];
                ssize_t got = 0;
                while ((got = ::read(fd_, chunk, sizeof chunk)) > 0)
                    buffer_.append(chunk, static_cast<std::size_t>(got));
                if (auto end = buffer_.find('\n'); end != std::string::npos) {
                    line = buffer_.substr(0, end);
                    buffer_.erase(0, end + 1);
                    return true;
                }
                return got == 0;  // it ended
            },
            timeoutMs);
        return line;
    }
    // Its exit code once it ended (-1 when killed, -2 when it still runs after the timeout).
    int exitCode(int timeoutMs = 20000)
    {
        if (pid_ <= 0)
            return status_;
        int status = 0;
        bool ended = pumpUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; },
                               timeoutMs);
        if (!ended)
            return -2;
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    void kill()
    {
        ::kill(pid_, SIGKILL);
        exitCode();
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    int status_ = -2;
};

}  // namespace kez::test
