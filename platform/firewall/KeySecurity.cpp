/*
 * Keeps the access entries of registry keys in one text file shared by all keys. Reading and
 * writing both first open the key in the registry to prove that it exists, then parse the whole
 * file into records and select those of the key without regard to case. A write rebuilds the full
 * text and replaces the file in one go. Nothing is cached between calls, so the file is the only
 * state.
 */
#include "platform/firewall/KeySecurity.h"

#include <cstdio>
#include <sstream>

#include "platform/os/AtomicFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"

namespace platform::firewall {

namespace {

struct Record {
    std::string key;
    KeyAccessEntry entry;
};

std::string recordPath() { return folderPart(Registry::hivePath()) + "/registry-security.txt"; }

// Fills the record only when the whole line is good; on false it is left untouched.
bool parseLine(const std::string& line, Record& record)
{
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '\t'))
        f.push_back(field);
    if (f.size() != 4 || f[0].empty() || f[1].empty())
        return false;
    try {
        size_t used = 0;
        unsigned long mask = std::stoul(f[2], &used, 16);
        // The used count must reach the end of the field, so "1Fz" is refused rather than read as
        // 1F. The range test matters where unsigned long is 64 bits wide, since the cast to DWORD
        // would drop the high bits.
        if (used != f[2].size() || mask > 0xFFFFFFFFul)
            return false;
        unsigned long flags = std::stoul(f[3], &used, 10);
        if (used != f[3].size() || flags > 0xFF)
            return false;
        record = {f[0], {f[1], static_cast<DWORD>(mask), static_cast<DWORD>(flags)}};
        return true;
    } catch (const std::exception&) {
        // stoul throws when a field has no digits or overflows; either counts as a bad line.
        return false;
    }
}

LONG readRecords(std::vector<Record>& records)
{
    std::string path = recordPath();
    // No file yet means no entries, which is a success, so the first write can create it.
    if (!fileExists(path))
        return ERROR_SUCCESS;
    std::string text;
    if (!readWholeFile(path, text))
        return ERROR_ACCESS_DENIED;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        Record record;
        // One bad line fails the whole read, and thereby any write, so a rewrite can't silently
        // drop entries it did not understand.
        if (!parseLine(line, record))
            return ERROR_INVALID_DATA;
        records.push_back(std::move(record));
    }
    return ERROR_SUCCESS;
}

std::string recordLine(const std::string& key, const KeyAccessEntry& entry)
{
    char mask[16];
    std::snprintf(mask, sizeof mask, "%X", static_cast<unsigned>(entry.mask));
    return key + "\t" + entry.trustee + "\t" + mask + "\t" + std::to_string(entry.inheritance) +
           "\n";
}

LONG keyExists(const std::string& keyPath)
{
    size_t slash = keyPath.find('\\');
    std::string root = keyPath.substr(0, slash);
    HKEY rootKey = nullptr;
    if (equalsIgnoreCase(root, "HKEY_LOCAL_MACHINE"))
        rootKey = HKEY_LOCAL_MACHINE;
    else if (equalsIgnoreCase(root, "HKEY_CURRENT_USER"))
        rootKey = HKEY_CURRENT_USER;
    else if (equalsIgnoreCase(root, "HKEY_USERS"))
        rootKey = HKEY_USERS;
    else if (equalsIgnoreCase(root, "HKEY_CLASSES_ROOT"))
        rootKey = HKEY_CLASSES_ROOT;
    else
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    // A bare root such as "HKEY_USERS" has no backslash and gives an empty subkey, which opens the
    // root itself.
    std::string sub = slash == std::string::npos ? std::string() : keyPath.substr(slash + 1);
    LONG error = RegOpenKeyExA(rootKey, sub.c_str(), 0, KEY_READ, &key);
    if (error == ERROR_SUCCESS)
        RegCloseKey(key);
    return error;
}

}  // namespace

std::optional<std::string> registryPathOfSecurityName(const std::string& name)
{
    static const std::pair<const char*, const char*> kRoots[] = {
        {"MACHINE", "HKEY_LOCAL_MACHINE"},
        {"CURRENT_USER", "HKEY_CURRENT_USER"},
        {"USERS", "HKEY_USERS"},
        {"CLASSES_ROOT", "HKEY_CLASSES_ROOT"},
    };
    size_t slash = name.find('\\');
    std::string root = name.substr(0, slash);
    // The rest is copied from the backslash on: "machine\SOFTWARE\x" becomes
    // "HKEY_LOCAL_MACHINE\SOFTWARE\x".
    for (const auto& [securityName, registryName] : kRoots)
        if (equalsIgnoreCase(root, securityName))
            return slash == std::string::npos ? std::string(registryName)
                                              : registryName + name.substr(slash);
    return std::nullopt;
}

LONG readKeyAccessList(const std::string& keyPath, std::vector<KeyAccessEntry>& entries)
{
    if (LONG error = keyExists(keyPath); error != ERROR_SUCCESS)
        return error;
    std::vector<Record> records;
    if (LONG error = readRecords(records); error != ERROR_SUCCESS)
        return error;
    // Cleared only after both checks passed, so a failed call leaves the caller's list as it was.
    entries.clear();
    for (const auto& r : records)
        if (equalsIgnoreCase(r.key, keyPath))
            entries.push_back(r.entry);
    return ERROR_SUCCESS;
}

LONG writeKeyAccessList(const std::string& keyPath, const std::vector<KeyAccessEntry>& entries)
{
    if (LONG error = keyExists(keyPath); error != ERROR_SUCCESS)
        return error;
    // Tabs and line breaks separate fields and records, so a path holding one would corrupt the
    // file.
    if (keyPath.find_first_of("\t\n\r") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    std::vector<Record> records;
    if (LONG error = readRecords(records); error != ERROR_SUCCESS)
        return error;
    std::string text;
    // Other keys keep their lines and order; this key's entries move to the end, and an empty list
    // removes them.
    for (const auto& r : records)
        if (!equalsIgnoreCase(r.key, keyPath))
            text += recordLine(r.key, r.entry);
    for (const auto& e : entries)
        text += recordLine(keyPath, e);
    return writeFileAtomically(recordPath(), text) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

}  // namespace platform::firewall
