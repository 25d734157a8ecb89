#include "platform/os/StringTable.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/os/LastError.h"

namespace platform {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<UINT, std::string> texts;
};

Table& table()
{
    static Table t;
    return t;
}

}  // namespace

void StringTable::add(UINT id, std::string text)
{
    std::lock_guard lock(table().mutex);
    table().texts[id] = std::move(text);
}

void StringTable::remove(UINT id)
{
    std::lock_guard lock(table().mutex);
    table().texts.erase(id);
}

std::string StringTable::text(UINT id)
{
    std::lock_guard lock(table().mutex);
    auto it = table().texts.find(id);
    return it == table().texts.end() ? std::string() : it->second;
}

bool StringTable::contains(UINT id)
{
    std::lock_guard lock(table().mutex);
    return table().texts.count(id) != 0;
}

}  // namespace platform

int LoadStringA(HINSTANCE, UINT id, char* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!platform::StringTable::contains(id)) {
        buffer[0] = '\0';
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    std::string text = platform::StringTable::text(id);
    size_t n = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
