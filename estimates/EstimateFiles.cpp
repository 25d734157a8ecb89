#include "estimates/EstimateFiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "data/DataFolders.h"
#include "data/KezException.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace kez {

namespace {

constexpr int kFileError = 2018;
constexpr size_t kDigits = 8;

std::string numberedName(std::int32_t number, const char* extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "%08d%s", static_cast<int>(number), extension);
    return name;
}

std::optional<std::int32_t> numberOf(std::string_view name, std::string_view extension)
{
    if (name.size() != kDigits + extension.size() ||
        !platform::equalsIgnoreCase(name.substr(kDigits), extension))
        return std::nullopt;
    std::int32_t number = 0;
    for (size_t i = 0; i < kDigits; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

}  // namespace

EstimateFiles EstimateFiles::current()
{
    std::string folder = dataDirectory(EstimateFolder);
    auto host = platform::hostPath(folder);
    if (!host)
        throwFileError("the folder cannot be reached", folder);
    return EstimateFiles(*host);
}

EstimateFiles::EstimateFiles(std::string hostFolder) : folder_(std::move(hostFolder))
{
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

std::string EstimateFiles::file(std::string_view name) const
{
    return folder_ + "/" + std::string(name);
}

std::string estimateFileName(std::int32_t number) { return numberedName(number, ".KEZ"); }

std::string olderFileName(std::int32_t number) { return numberedName(number, ".EST"); }

std::optional<std::int32_t> estimateFileNumber(std::string_view name)
{
    return numberOf(name, ".KEZ");
}

std::optional<std::int32_t> olderFileNumber(std::string_view name)
{
    return numberOf(name, ".EST");
}

bool createNewFile(const std::string& hostPath, std::string_view bytes)
{
    int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool readFilePrefix(const std::string& hostPath, size_t maxBytes, std::string& bytes)
{
    std::FILE* file = std::fopen(hostPath.c_str(), "rb");
    if (!file)
        return false;
    bytes.resize(maxBytes);
    size_t n = std::fread(bytes.data(), 1, maxBytes, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bytes.resize(n);
    return !failed;
}

namespace {
FolderChangeHook changeHook;
}  // namespace

void setFolderChangeHook(FolderChangeHook hook) { changeHook = std::move(hook); }

void announceFolderChange(const char* step)
{
    if (changeHook)
        changeHook(step);
}

void throwFileError(const std::string& what, const std::string& path)
{
    throw FileException(kFileError, what, path);
}

}  // namespace kez
