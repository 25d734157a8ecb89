// isuspm: the project's stand-in for the update agent's scheduler, which Kez keeps running
// while it reports to the agent. Started with "-scheduler" it notes its start in "isuspm.log"
// beside itself, stays for KEZ_SCHEDULER_SECONDS seconds (60 when unset) and ends; any other
// start ends it at once.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "-scheduler") != 0)
        return 0;
    char self[4096];
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string log(self, static_cast<size_t>(length));
        log = log.substr(0, log.rfind('/') + 1) + "isuspm.log";
        int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (file >= 0) {
            std::string line = "started -scheduler " + std::to_string(::getpid()) + "\n";
            ssize_t written = ::write(file, line.data(), line.size());
            (void)written;
            ::close(file);
        }
    }
    int seconds = 60;
    if (const char* env = std::getenv("KEZ_SCHEDULER_SECONDS"); env && *env)
        seconds = std::atoi(env);
    std::this_thread::sleep_for(std::chrono::seconds(seconds > 0 ? seconds : 0));
    return 0;
}
