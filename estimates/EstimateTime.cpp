/*
 * Reads the time of the estimates folder from a short-lived file created in it, and converts times
 * to and from 14-digit local-time text. A result of 0 from the folder functions means that no time
 * could be had, so callers must test for it before stamping.
 */
#include "estimates/EstimateTime.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "data/DataFolders.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

namespace kez {

std::time_t serverNow()
{
    auto folder = platform::hostPath(dataDirectory(EstimateFolder));
    return folder ? folderNow(*folder) : 0;
}

std::time_t folderNow(const std::string& folder)
{
    // Each thread has its own generator, seeded once, so no lock is needed.
    static thread_local std::minstd_rand names{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[16];
        std::snprintf(name, sizeof name, "KIV%04X.TMP", static_cast<unsigned>(names() & 0xFFFF));
        std::string path = folder + "/" + name;
        // O_EXCL makes the call fail on an existing name, so another computer's file is never
        // opened or deleted here. Only that failure is worth another name; other errors give up at
        // once.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return 0;
        }
        struct stat info {};
        // The time is read while the file is open, and the file is removed before any result is
        // returned.
        bool known = ::fstat(fd, &info) == 0;
        ::close(fd);
        ::unlink(path.c_str());
        if (!known)
            return 0;
        return platform::Clock::isManual() ? platform::Clock::now() : info.st_mtime;
    }
    return 0;
}

std::string timeStampText(std::time_t time)
{
    std::tm tm = platform::Clock::localTime(time);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

std::optional<std::tm> parseTimeStampFields(std::string_view text)
{
    // Six fields of 4, 2, 2, 2, 2 and 2 digits.
    constexpr int kWidths[6] = {4, 2, 2, 2, 2, 2};
    int fields[6];
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        // The length is checked before each field, so a short text ends the parse without reading
        // past its end.
        if (at + static_cast<size_t>(kWidths[i]) > text.size())
            return std::nullopt;
        fields[i] = 0;
        for (int k = 0; k < kWidths[i]; ++k, ++at) {
            char c = text[at];
            if (c < '0' || c > '9')
                return std::nullopt;
            fields[i] = fields[i] * 10 + (c - '0');
        }
    }
    auto [year, month, day, hour, minute, second] = fields;
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A value of -1 lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    return tm;
}

std::optional<std::time_t> parseTimeStampText(std::string_view text)
{
    auto tm = parseTimeStampFields(text);
    if (!tm)
        return std::nullopt;
    return std::mktime(&*tm);
}

}  // namespace kez
