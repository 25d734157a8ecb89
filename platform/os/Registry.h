#pragma once
// The registry: one hive per machine, kept as a REGEDIT-format text file ("Windows Registry
// Editor Version 5.00") whose path comes from the environment variable KEZ_REGISTRY. Every change
// is written through at once (aside, then renamed over the file) under a file lock, so that
// several processes share one hive. A missing file is an empty hive.

#include <optional>
#include <string>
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

// Convenience access for the system's own tools and the other stand-ins. Paths are "ROOT\sub\key"
// with the root's full name ("HKEY_LOCAL_MACHINE\SOFTWARE\...").
class Registry {
public:
    static std::string hivePath();

    static std::optional<std::string> readString(const std::string& keyPath,
                                                 const std::string& name);
    static std::optional<DWORD> readDword(const std::string& keyPath, const std::string& name);
    static bool writeString(const std::string& keyPath, const std::string& name,
                            const std::string& value);
    static bool writeDword(const std::string& keyPath, const std::string& name, DWORD value);
    static bool deleteValue(const std::string& keyPath, const std::string& name);
    static bool deleteTree(const std::string& keyPath);
    static std::vector<std::string> subKeys(const std::string& keyPath);

    // The whole hive in its file format (what the file holds, or would hold).
    static std::string exportText();
};

}  // namespace platform
