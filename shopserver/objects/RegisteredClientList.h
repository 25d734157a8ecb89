#pragma once
// The computers registered as clients of BRiShop's servers: four lists of computer names, one
// per server type, kept in the machine registry under the key
// "Software\Brimolt Corporation\rUvir\clients" as ";"-separated texts ("BRParts", "BRRepair",
// "QSParts", "QSRepair").
//
// Reading writes nothing. add() and remove() rewrite their one value under the hive's lock, so
// a change another process makes at the same time is kept; values of any length are read and
// written whole. Only the installation's owner or root may change a list (canChange()).

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

class RegisteredClientList {
public:
    // Loads all four lists.
    RegisteredClientList();

    // Every number but 1, 2 and 3 is type 0.
    static int typeOf(LONG serverType);
    // The registry value of a type.
    static const char* valueName(int type);
    // A value's names: split at ";"; the text after the last separator is a name unless empty.
    static std::vector<std::string> split(const std::string& value);
    static std::string join(const std::vector<std::string>& names);

    // Reads the type's list again; false (an empty list) when the value is missing.
    bool load(int type);

    bool isRegistered(const std::string& name, int type) const { return contains(name, type); }
    bool contains(const std::string& name, int type) const { return indexOf(name, type) >= 0; }
    // The first exact (case-sensitive) match, or -1.
    long indexOf(const std::string& name, int type) const;
    const std::vector<std::string>& clients(int type) const { return lists_[typeOf(type)]; }

    // Appends a name not yet listed / erases its first entry, in the registry and here; a name
    // already listed (not listed) changes nothing. False when the value could not be written.
    bool add(const std::string& name, int type);
    bool remove(const std::string& name, int type);

    // Whether a user may change the lists: root or the owner of the registry hive that holds
    // the installation.
    static bool canChange(uid_t user);

private:
    // Rewrites the type's value under the hive's lock with what `edit` makes of the names read
    // there; `edit` answers false to leave the value as it is.
    bool change(int type, const std::function<bool(std::vector<std::string>&)>& edit);

    std::vector<std::string> lists_[4];
};

}  // namespace kez::shop
