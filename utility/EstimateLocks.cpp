#include "utility/EstimateLocks.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateLock.h"
#include "platform/os/Paths.h"
#include "utility/UtilityFolders.h"

namespace kez {

namespace {

std::string firstLine(const std::string& path)
{
    std::string line;
    std::string bytes;
    if (!readFile(path, bytes, 4096))
        return line;
    line = bytes.substr(0, bytes.find_first_of("\r\n"));
    return line;
}

}  // namespace

std::string lockTimeText(std::time_t time)
{
    std::tm tm{};
    localtime_r(&time, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

EstimateLockList listEstimateLocks(const std::string& folder)
{
    EstimateLockList list;
    EstimateDirectory index{EstimateFiles(hostFolder(folder))};
    try {
        index.load();
    } catch (const std::exception& e) {
        list.error = e.what();
    }
    for (const auto& entry : index.entries()) {
        // Only names the program writes lead to a lock file.
        auto number = estimateFileNumber(entry.fileName);
        if (!number)
            continue;
        std::string lock =
            hostFolder(lockFilePath(index.folder().file(estimateFileName(*number))));
        if (!platform::fileExists(lock))
            continue;
        EstimateLockRow row;
        row.name = entry.name;
        row.vid = entry.vid;
        row.number = entry.serialNumber;
        row.path = lock;
        row.identity = FileIdentity::of(lock);
        if (::access(lock.c_str(), R_OK) == 0) {
            row.written = platform::fileModifiedTime(lock);
            row.machine = firstLine(lock);
            if (row.written)
                row.lockedText = lockTimeText(*row.written);
        }
        auto at = list.rows.end();
        if (row.written)
            at = std::find_if(list.rows.begin(), list.rows.end(), [&](const EstimateLockRow& r) {
                return !r.written || *r.written > *row.written;
            });
        list.rows.insert(at, std::move(row));
    }
    return list;
}

std::vector<std::string> removeEstimateLocks(const std::vector<EstimateLockRow>& rows)
{
    std::vector<std::string> failed;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto& row = *it;
        if (row.identity)
            removeIfSameFile(row.path, *row.identity);
        if (platform::fileExists(row.path))
            failed.push_back(row.name.empty() ? row.path : row.name);
    }
    return failed;
}

}  // namespace kez
