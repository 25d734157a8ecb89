/*
 * Stands in for the Win32 module and resource calls by serving them from resource packs held in
 * memory. A load call finds the file, parses it into a Module and hands out a number as its
 * handle; a find call turns that number back into the Module and picks an entry by type, name and
 * language. The HRSRC given back is the address of that entry, so LoadResource and SizeofResource
 * need no further lookup. The loaded modules, search folders and program pack path are shared by
 * all threads and guarded by one mutex. Pointers and views into a module end when it is unloaded.
 */
#include "platform/resources/Modules.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/os/AtomicFile.h"
#include "platform/os/LastError.h"
#include "platform/os/Paths.h"
#include "platform/os/StringTable.h"
#include "platform/os/Text.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/ResourceTemplates.h"

namespace platform {

namespace {

// Handles are plain numbers used as map keys and are not addresses of anything. The program's
// number lies below the first library's, so counting upward cannot reach it: the first two
// libraries get 0x10000000 and 0x10010000.
constexpr std::uintptr_t kProgramModule = 0x00400000;
constexpr std::uintptr_t kFirstLibrary = 0x10000000;
constexpr std::uintptr_t kLibraryStep = 0x00010000;

// A loaded library: its pack read once, whole, into memory (never mapped: the file may be
// replaced or cut short while the program runs), its entries viewing their data in it.
struct Module {
    std::string path;
    std::string name;  // file name, for GetModuleHandle
    // The entries' data views point into this string, so it must not change once they are made.
    std::string bytes;
    std::vector<ResourceEntryView> entries;
    // Type and name to positions in entries, kept in pack order; one key has several positions
    // when the pack holds it in several languages.
    std::map<std::pair<ResourceId, ResourceId>, std::vector<size_t>> index;
    // Starts at one for the load that opened the pack. LoadLibraryExA adds one for each repeated
    // load, FreeLibrary takes one away.
    int references = 1;
};

struct Modules {
    // Recursive, so a thread already holding it can enter another of these functions without
    // blocking on itself.
    std::recursive_mutex mutex;
    std::map<std::uintptr_t, std::shared_ptr<Module>> loaded;
    // Not lowered by FreeLibrary, so the handle of a freed library is simply unknown afterwards
    // and does not come to name the next one loaded.
    std::uintptr_t next = kFirstLibrary;
    // Empty means the default, the program's path with ".res" added.
    std::string programPack;
    bool programTried = false;
    std::vector<std::string> searchFolders;
};

Modules& modules()
{
    // Created on first use and not deleted, so it can still be used by destructors that run while
    // the program exits.
    static auto* m = new Modules;
    return *m;
}

// Gives a fully built module, or null with the last error telling an unreadable file from one that
// is no pack. Touches no shared state; the caller registers the result.
std::shared_ptr<Module> openPack(const std::string& hostPath)
{
    auto module = std::make_shared<Module>();
    if (!readWholeFile(hostPath, module->bytes)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // The views must be taken from the module's own string, not a local one, so that they live as
    // long as the module.
    auto entries = viewResourcePack(module->bytes);
    if (!entries) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    module->path = hostPath;
    module->name = namePart(hostPath);
    module->entries = std::move(*entries);
    // Walking forward keeps the positions under each key in pack order, which findEntry relies on
    // when it settles for the first entry.
    for (size_t i = 0; i < module->entries.size(); ++i) {
        const auto& e = module->entries[i];
        module->index[{e.type, e.name}].push_back(i);
    }
    return module;
}

std::optional<std::string> resourceString(HINSTANCE instance, UINT id);

void installStringSource()
{
    // However many entry points call here, and from whichever threads, the source is registered
    // once, and callers arriving meanwhile wait until that is done.
    static std::once_flag once;
    std::call_once(once, [] { StringTable::setResourceSource(resourceString); });
}

// The module of a handle (null: the program's, loaded on first use); callers hold the lock.
std::shared_ptr<Module> moduleOf(HMODULE handle)
{
    auto& m = modules();
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0)
        value = kProgramModule;
    if (value == kProgramModule && !m.programTried) {
        // Marked before the attempt, so that a missing or broken pack is not looked for again on
        // each lookup. Only setProgramPack clears the mark.
        m.programTried = true;
        std::string path = m.programPack.empty() ? programPath() + ".res" : m.programPack;
        if (fileExists(path))
            if (auto module = openPack(path))
                m.loaded[kProgramModule] = module;
    }
    // An unknown or freed handle ends here as null, and so does the program's handle when its pack
    // did not load.
    auto it = m.loaded.find(value);
    return it == m.loaded.end() ? nullptr : it->second;
}

// The result points into module.entries and is good only as long as the module is. With a language
// the match must be exact; without one the order of preference below applies.
const ResourceEntryView* findEntry(const Module& module, const ResourceId& type, const ResourceId& name,
                               std::optional<WORD> language)
{
    auto it = module.index.find({type, name});
    if (it == module.index.end())
        return nullptr;
    const ResourceEntryView* best = nullptr;
    for (size_t i : it->second) {
        const auto& e = module.entries[i];
        if (language) {
            if (e.language == *language)
                return &e;
            continue;
        }
        // Neutral first, then US English, then whatever comes first.
        if (e.language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))
            return &e;
        // US English replaces an earlier choice, other languages only fill an empty one. With
        // German, US English and French in that order, best goes German, US English and stays
        // there; a neutral entry further on would still win by returning at once.
        if (!best || e.language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))
            best = &e;
    }
    return best;
}

// The source given to StringTable. Strings are stored sixteen to a block, so the id gives both the
// block's name and, in its low four bits, the slot: id 37 is slot 5.
std::optional<std::string> resourceString(HINSTANCE instance, UINT id)
{
    auto block = ResourceModules::find(instance, ResourceId(RT_STRING_ID),
                                       ResourceId(stringBlockId(id)));
    if (!block)
        return std::nullopt;
    auto text = stringFromBlock(*block, id & 15);
    // An unused slot in a block is stored as an empty string, so empty counts as not found.
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

// Gives the host path of the first existing match. Takes the lock itself, only while copying the
// added folders, so the file checks run without it.
std::optional<std::string> locateLibrary(const std::string& fileName)
{
    // A name with a folder in it is tried as given, with no search.
    if (fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos) {
        auto host = hostPath(fileName);
        return host && fileExists(*host) ? host : std::nullopt;
    }
    std::vector<std::string> folders;
    std::string program = programPath();
    if (!program.empty())
        folders.push_back(folderPart(program));
    folders.push_back(".");
    {
        auto& m = modules();
        std::lock_guard lock(m.mutex);
        folders.insert(folders.end(), m.searchFolders.begin(), m.searchFolders.end());
    }
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        size_t start = 0;
        // Splits at colons and drops empty parts: "/a::/b" gives "/a" and "/b". The test allows
        // start to equal the size, which happens after a closing colon and yields one last empty
        // part.
        while (start <= all.size()) {
            size_t colon = all.find(':', start);
            std::string folder = all.substr(start, colon == std::string::npos ? std::string::npos
                                                                              : colon - start);
            if (!folder.empty())
                folders.push_back(folder);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    for (const auto& folder : folders) {
        std::string candidate = folder == "." ? fileName : folder + "/" + fileName;
        if (auto host = hostPath(candidate); host && fileExists(*host))
            return host;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> ResourceModules::find(HMODULE handle, const ResourceId& type,
                                                      const ResourceId& name)
{
    installStringSource();
    auto& m = modules();
    std::lock_guard lock(m.mutex);
    auto module = moduleOf(handle);
    if (!module)
        return std::nullopt;
    const ResourceEntryView* e = findEntry(*module, type, name, std::nullopt);
    if (!e)
        return std::nullopt;
    return e->data;
}

// Drops the pack in use and clears the tried mark, so the next lookup for the program opens the
// new path. Views and HRSRC values from the old pack end with it.
void ResourceModules::setProgramPack(const std::string& path)
{
    installStringSource();
    auto& m = modules();
    std::lock_guard lock(m.mutex);
    m.programPack = path;
    m.programTried = false;
    m.loaded.erase(kProgramModule);
}

void ResourceModules::addSearchFolder(const std::string& folder)
{
    auto& m = modules();
    std::lock_guard lock(m.mutex);
    m.searchFolders.push_back(folder);
}

std::optional<std::string> ResourceModules::programPackProblem()
{
    installStringSource();
    auto& m = modules();
    std::lock_guard lock(m.mutex);
    // Makes the first attempt to load the pack if none was made yet.
    if (moduleOf(nullptr))
        return std::nullopt;
    // Must choose the path just as moduleOf does, or the message would name another file.
    const std::string path = m.programPack.empty() ? programPath() + ".res" : m.programPack;
    if (!fileExists(path))
        return path + " is missing";
    return path + " cannot be read or is no resource pack";
}

// Gives the handle whether or not a pack exists; the pack is opened at the first lookup.
HMODULE ResourceModules::programModule()
{
    installStringSource();
    return reinterpret_cast<HMODULE>(kProgramModule);
}

}  // namespace platform

using namespace platform;

HMODULE LoadLibraryA(const char* fileName)
{
    return LoadLibraryExA(fileName, nullptr, 0);
}

// The reserved argument and the flags have no effect: whatever is loaded is read as a resource
// pack.
HMODULE LoadLibraryExA(const char* fileName, void*, DWORD)
{
    installStringSource();
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto path = locateLibrary(fileName);
    if (!path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto& m = modules();
    std::lock_guard lock(m.mutex);
    // The search and the opening share one lock, so two threads loading the same path end up with
    // one module. The program's entry is passed over because FreeLibrary refuses its handle.
    for (auto& [handle, module] : m.loaded)
        if (module->path == *path && handle != kProgramModule) {
            ++module->references;
            return reinterpret_cast<HMODULE>(handle);
        }
    auto module = openPack(*path);
    // openPack has already set the last error.
    if (!module)
        return nullptr;
    std::uintptr_t handle = m.next;
    m.next += kLibraryStep;
    m.loaded[handle] = module;
    return reinterpret_cast<HMODULE>(handle);
}

BOOL FreeLibrary(HMODULE handle)
{
    auto& m = modules();
    std::lock_guard lock(m.mutex);
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    auto it = m.loaded.find(value);
    // The program's pack cannot be freed, and null is refused as well, since no module is stored
    // under zero.
    if (it == m.loaded.end() || value == kProgramModule) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The last release destroys the module and its bytes. A library loaded twice needs two calls
    // to get there.
    if (--it->second->references == 0)
        m.loaded.erase(it);
    return TRUE;
}

HMODULE GetModuleHandleA(const char* moduleName)
{
    installStringSource();
    if (!moduleName)
        return reinterpret_cast<HMODULE>(kProgramModule);
    auto& m = modules();
    std::lock_guard lock(m.mutex);
    std::string wanted = namePart(moduleName);
    // Matches the file name without regard to case and leaves the reference count alone. Handles
    // are visited in rising order, so of two libraries with the same name the one loaded first is
    // found.
    for (auto& [handle, module] : m.loaded)
        if (handle != kProgramModule && equalsIgnoreCase(module->name, wanted))
            return reinterpret_cast<HMODULE>(handle);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HRSRC FindResourceExA(HMODULE handle, const char* type, const char* name, WORD language)
{
    installStringSource();
    if (!type || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& m = modules();
    std::lock_guard lock(m.mutex);
    auto module = moduleOf(handle);
    if (!module) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The neutral language stands for no preference, not for neutral entries alone.
    std::optional<WORD> lang;
    if (language != MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))
        lang = language;
    const ResourceEntryView* e = findEntry(*module, ResourceId::fromArgument(type),
                                       ResourceId::fromArgument(name), lang);
    // A language the pack lacks falls back to the general order of preference instead of failing.
    if (!e && lang)
        e = findEntry(*module, ResourceId::fromArgument(type), ResourceId::fromArgument(name),
                      std::nullopt);
    if (!e) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The address of the entry itself. The entries are not changed after openPack, so it holds
    // until the module is unloaded.
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntryView*>(e));
}

// Takes name before type, the reverse of FindResourceExA.
HRSRC FindResourceA(HMODULE handle, const char* name, const char* type)
{
    return FindResourceExA(handle, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The data lies in the module's own copy of its pack.
    return const_cast<char*>(reinterpret_cast<ResourceEntryView*>(resource)->data.data());
}

// The HGLOBAL is already the data's address, so there is nothing to lock and null stays null.
void* LockResource(HGLOBAL resource) { return resource; }

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    return resource
               ? static_cast<DWORD>(reinterpret_cast<ResourceEntryView*>(resource)->data.size())
               : 0;
}

// LoadResource allocates nothing, so there is nothing to free. FALSE is the Win32 answer for
// success here.
BOOL FreeResource(HGLOBAL) { return FALSE; }
