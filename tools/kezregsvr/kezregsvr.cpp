// kezregsvr: registers an in-process server library in the registry hive (KEZ_REGISTRY) by
// calling its DllRegisterServer, or unregisters it with DllUnregisterServer.
//
//     kezregsvr [-u] [-s] LIBRARY
//
// -u unregisters; -s prints nothing on success. The switches may also start with "/". Exit
// codes: 0 done, 1 usage, 2 the library does not load, lacks the entry point or could be changed
// by another user (it or a folder above it belongs to, or may be written by, someone other than
// root and the running user), 3 the entry point failed (its HRESULT and the system's text for it are printed).

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <string_view>

#include "platform/com/Apartment.h"
#include "platform/com/ComError.h"
#include "platform/os/TrustedFiles.h"
#include "tools/ToolArguments.h"

namespace {

constexpr const char* kUsage = "usage: kezregsvr [-u] [-s] LIBRARY\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    bool unregister = false;
    bool silent = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') && (arg[1] == 'u' || arg[1] == 'U'))
            unregister = true;
        else if (arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') &&
                 (arg[1] == 's' || arg[1] == 'S'))
            silent = true;
        else if (!library && !arg.empty() && arg[0] != '-')
            library = argv[i];
        else
            return usage();
    }
    if (!library)
        return usage();

    // The library learns its own path from the loader, so it is loaded by its full path.
    char resolved[PATH_MAX];
    std::string path = ::realpath(library, resolved) ? resolved : library;
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // Loading runs the library's code, and the hive then names it for COM to load: only a file
    // no other user can change is taken.
    if (std::string reason = platform::untrustedReason(path); !reason.empty()) {
        std::fprintf(stderr, "kezregsvr: %s is not loaded: %s\n", path.c_str(), reason.c_str());
        return 2;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "kezregsvr: %s does not load: %s\n", path.c_str(), ::dlerror());
        return 2;
    }
    auto entry = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, entryName));
    if (!entry) {
        std::fprintf(stderr, "kezregsvr: %s has no %s\n", path.c_str(), entryName);
        ::dlclose(handle);
        return 2;
    }
    CoInitialize(nullptr);
    HRESULT hr = entry();
    CoUninitialize();
    ::dlclose(handle);
    if (FAILED(hr)) {
        std::fprintf(stderr, "kezregsvr: %s in %s failed: 0x%08X %s\n", entryName, path.c_str(),
                     static_cast<unsigned>(hr), platform::com::systemMessageText(hr).c_str());
        return 3;
    }
    if (!silent)
        std::printf("%s in %s succeeded.\n", entryName, path.c_str());
    return 0;
}
