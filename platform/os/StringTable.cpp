/*
 * Keeps string resources by id in one process-wide table and copies them into caller buffers.
 * Registration, lookup and the installed source share a single lock that each function takes for
 * itself, so none of them may be called while it is held. Loading asks the source first and falls
 * back to the registered texts.
 */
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
    StringTable::Source source;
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

void StringTable::setResourceSource(Source source)
{
    std::lock_guard lock(table().mutex);
    table().source = std::move(source);
}

}  // namespace platform

int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    platform::StringTable::Source source;
    {
        // The source is copied under the lock but called after its release, since a source that
        // used this table would otherwise deadlock on the non-recursive mutex.
        std::lock_guard lock(platform::table().mutex);
        source = platform::table().source;
    }
    std::optional<std::string> found;
    if (source)
        found = source(instance, id);
    if (!found && platform::StringTable::contains(id))
        found = platform::StringTable::text(id);
    if (!found) {
        buffer[0] = '\0';
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    std::string text = *found;
    // One byte is kept for the terminator: with a bufferSize of 4, "Hello" is stored as "Hel" and
    // 3 is returned.
    size_t n = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
