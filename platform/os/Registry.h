#pragma once
// The registry: one hive per machine, kept as a REGEDIT-format text file ("Windows Registry
// Editor Version 5.00") whose path comes from the environment variable KEZ_REGISTRY. Every change
// is written through at once (aside, then renamed over the file) under a file lock, so that
// several processes share one hive. A missing file is an empty hive.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/WinTypes.h"

extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_USERS;
extern const HKEY HKEY_CURRENT_CONFIG;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegOpenKeyA(HKEY key, const char* subKey, HKEY* result);
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                     REGSAM access, const SECURITY_ATTRIBUTES* security, HKEY* result,
                     DWORD* disposition);
LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataSize);
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataSize);
LONG RegDeleteValueA(HKEY key, const char* name);
LONG RegDeleteKeyA(HKEY key, const char* subKey);
LONG RegDeleteTreeA(HKEY key, const char* subKey);
LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                   char* keyClass, DWORD* classLength, FILETIME* lastWrite);
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* dataSize);
LONG RegQueryInfoKeyA(HKEY key, char* keyClass, DWORD* classLength, DWORD* reserved,
                      DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength,
                      DWORD* values, DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptor, FILETIME* lastWrite);
LONG RegFlushKey(HKEY key);

namespace platform {

// One change in a batch that Registry::apply makes as a single update of the hive.
struct RegistryEdit {
    enum class Kind {
        CreateKey,
        SetValue,
        DeleteValue,
        DeleteKey,   // only when it has no subkeys left; else it stays
        DeleteTree,  // with everything under it
    };
    Kind kind = Kind::CreateKey;
    std::string key;  // "ROOT\sub\key"
    std::string name;  // of a value; empty for the default value
    DWORD type = REG_SZ;
    std::string data;  // raw bytes (a REG_SZ with its terminating zero)

    static RegistryEdit createKey(std::string key) { return of(Kind::CreateKey, std::move(key)); }
    static RegistryEdit setValue(std::string key, std::string name, DWORD type, std::string data)
    {
        return of(Kind::SetValue, std::move(key), std::move(name), type, std::move(data));
    }
    static RegistryEdit setString(std::string key, std::string name, std::string_view text)
    {
        return setValue(std::move(key), std::move(name), REG_SZ, std::string(text) + '\0');
    }
    static RegistryEdit deleteValue(std::string key, std::string name)
    {
        return of(Kind::DeleteValue, std::move(key), std::move(name));
    }
    static RegistryEdit deleteKey(std::string key) { return of(Kind::DeleteKey, std::move(key)); }
    static RegistryEdit deleteTree(std::string key) { return of(Kind::DeleteTree, std::move(key)); }
    static RegistryEdit of(Kind kind, std::string key, std::string name = {}, DWORD type = REG_SZ,
                           std::string data = {})
    {
        return {kind, std::move(key), std::move(name), type, std::move(data)};
    }

    friend bool operator==(const RegistryEdit&, const RegistryEdit&) = default;
};

// Convenience access for the system's own tools and the other stand-ins. Paths are "ROOT\sub\key"
// with the root's full name ("HKEY_LOCAL_MACHINE\SOFTWARE\...").
class Registry {
public:
    static std::string hivePath();
    // What keeps the hive from being read ("the registry hive PATH does not exist: ...", "...
    // cannot be read: ..." (also when it is no regular file), "... is damaged: ..." when it lacks
    // its header line or its last line end, or holds a NUL, "... is not read: ..." when users the
    // program may not take settings from could change it: FileUse::Settings), or none. Programs that read their settings from the registry check it first: a missing hive
    // reads as an empty one.
    static std::optional<std::string> hiveProblem();

    static std::optional<std::string> readString(const std::string& keyPath,
                                                 const std::string& name);
    static std::optional<DWORD> readDword(const std::string& keyPath, const std::string& name);
    static bool writeString(const std::string& keyPath, const std::string& name,
                            const std::string& value);
    static bool writeDword(const std::string& keyPath, const std::string& name, DWORD value);
    // Reads a string value and writes what `change` makes of it, under one lock of the hive so
    // that no other process's change comes in between: `change` gets the text (nothing when the
    // value is missing or not a string) and answers the new text, or nothing to leave the value
    // as it is. The key is created when a text is written. False when the hive cannot be
    // written.
    static bool updateString(
        const std::string& keyPath, const std::string& name,
        const std::function<std::optional<std::string>(const std::optional<std::string>&)>& change);
    static bool deleteValue(const std::string& keyPath, const std::string& name);
    static bool deleteTree(const std::string& keyPath);
    static std::vector<std::string> subKeys(const std::string& keyPath);

    // Applies the edits in order under one lock and writes the hive once. Deleting what does not
    // exist is no failure, and root keys are never deleted. False, with nothing changed, when a
    // path names no root key or the hive cannot be written.
    static bool apply(const std::vector<RegistryEdit>& edits);

    // The whole hive in its file format (what the file holds, or would hold).
    static std::string exportText();
};

}  // namespace platform
