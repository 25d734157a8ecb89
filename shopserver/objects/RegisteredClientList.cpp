/*
 * Keeps four lists of names in memory, each a copy of one ";"-separated registry value. Loading
 * splits a value into its list; add() and remove() go through change(), which reads the value
 * afresh inside the update callback, edits those names rather than the copy, and renews the copy
 * only after a successful write. Type numbers pass through typeOf() before they index an array, so
 * an unknown number lands on list 0 instead of running past the end.
 */
#include "shopserver/objects/RegisteredClientList.h"

#include <algorithm>
#include <sys/stat.h>

#include "platform/os/Registry.h"

namespace kez::shop {

namespace {

constexpr const char* kClientsKey =
    "HKEY_LOCAL_MACHINE\\Software\\Brimolt Corporation\\rUvir\\clients";

}  // namespace

RegisteredClientList::RegisteredClientList()
{
    for (int type : {0, 2, 1, 3})
        load(type);
}

int RegisteredClientList::typeOf(LONG serverType)
{
    return serverType >= 1 && serverType <= 3 ? static_cast<int>(serverType) : 0;
}

const char* RegisteredClientList::valueName(int type)
{
    static const char* const names[] = {"BRParts", "BRRepair", "QSParts", "QSRepair"};
    return names[typeOf(type)];
}

std::vector<std::string> RegisteredClientList::split(const std::string& value)
{
    std::vector<std::string> names;
    std::size_t from = 0;
    // Empty names between separators are kept: "A;;B" gives "A", "" and "B", while "A;" gives just
    // "A".
    for (std::size_t at; (at = value.find(';', from)) != std::string::npos; from = at + 1)
        names.push_back(value.substr(from, at - from));
    if (from < value.size())
        names.push_back(value.substr(from));
    return names;
}

std::string RegisteredClientList::join(const std::vector<std::string>& names)
{
    std::string value;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i)
            value += ';';
        value += names[i];
    }
    return value;
}

bool RegisteredClientList::load(int type)
{
    auto& list = lists_[typeOf(type)];
    list.clear();
    auto value = platform::Registry::readString(kClientsKey, valueName(type));
    if (!value)
        return false;
    list = split(*value);
    return true;
}

long RegisteredClientList::indexOf(const std::string& name, int type) const
{
    const auto& list = clients(type);
    auto found = std::find(list.begin(), list.end(), name);
    return found == list.end() ? -1 : static_cast<long>(found - list.begin());
}

bool RegisteredClientList::change(int type,
                                  const std::function<bool(std::vector<std::string>&)>& edit)
{
    // Declared outside the callback because the names are needed again once the update is over.
    std::vector<std::string> names;
    bool written = platform::Registry::updateString(
        kClientsKey, valueName(type),
        [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            names = current ? split(*current) : std::vector<std::string>{};
            if (!edit(names))
                return std::nullopt;
            return join(names);
        });
    // Splitting the joined text makes the copy equal to what load() would read back: a name added
    // as "A;B" shows up here as two names.
    if (written)
        lists_[typeOf(type)] = split(join(names));
    return written;
}

bool RegisteredClientList::add(const std::string& name, int type)
{
    return change(type, [&](std::vector<std::string>& names) {
        if (std::find(names.begin(), names.end(), name) != names.end())
            return false;
        names.push_back(name);
        return true;
    });
}

bool RegisteredClientList::remove(const std::string& name, int type)
{
    return change(type, [&](std::vector<std::string>& names) {
        auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end())
            return false;
        names.erase(found);
        return true;
    });
}

bool RegisteredClientList::canChange(uid_t user)
{
    if (user == 0)
        return true;
    struct stat info {};
    // If the hive file cannot be examined, every user but root is refused.
    if (::stat(platform::Registry::hivePath().c_str(), &info) != 0)
        return false;
    return info.st_uid == user;
}

}  // namespace kez::shop
