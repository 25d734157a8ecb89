#pragma once
// Resource libraries. LoadLibrary of a resource library opens its resource pack (a file named
// as the library, for example "TELSVGA.DLL", found beside the program, in the current folder,
// in folders added here or on PATH); the module handle names the pack, and FindResource,
// LoadResource, LockResource and SizeofResource give the bytes of a resource by type and name.
// The program's own resources are the pack "<program>.res" beside the executable, or the one
// set with ResourceModules::setProgramPack; GetModuleHandle(NULL) names them. Once a module
// function has been used, LoadStringA answers from the packs before the registered texts.

#include <optional>
#include <string>
#include <string_view>

#include "platform/resources/ResourceTypes.h"

struct KezResourceTag;
using HRSRC = KezResourceTag*;
using HGLOBAL = void*;

inline constexpr LONG ERROR_MOD_NOT_FOUND = 126;
inline constexpr LONG ERROR_BAD_EXE_FORMAT = 193;
inline constexpr LONG ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr LONG ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr LONG ERROR_RESOURCE_LANG_NOT_FOUND = 1815;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;

HMODULE LoadLibraryA(const char* fileName);
HMODULE LoadLibraryExA(const char* fileName, void* reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
HMODULE GetModuleHandleA(const char* moduleName);
HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
HRSRC FindResourceExA(HMODULE module, const char* type, const char* name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
void* LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resource);

namespace platform {

class ResourceModules {
public:
    // The bytes of a resource of a module (null: the program's); they stay valid while the
    // module is loaded. nullopt when there is no such resource.
    static std::optional<std::string_view> find(HMODULE module, const ResourceId& type,
                                                const ResourceId& name);
    // The program's own pack (tests and tools name it; programs find theirs by their name).
    static void setProgramPack(const std::string& path);
    // A folder searched for resource libraries after the program's folder and the current one.
    static void addSearchFolder(const std::string& folder);
    // Why the program's own pack cannot be loaded (it is missing, unreadable or no pack), or
    // nullopt when it loads.
    static std::optional<std::string> programPackProblem();
    // The handle of the program's own module.
    static HMODULE programModule();
};

}  // namespace platform
