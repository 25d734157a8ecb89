// gatemoor: loads the installer's helper library as an installer does and calls one of its
// exports by name, printing its result code.
//
//   gatemoor [--library PATH] EXPORT [ARGUMENT...]
//
// The library is the one named by --library, else by KEZ_GATEMOOR_LIBRARY, else libgatemoor.so
// in the build's library folder beside this program's folder. The caller enters a COM apartment
// first, as the library expects. IsRebootRequired takes a file, a pattern and an optional buffer
// size (260) and also prints the buffer. Exit status: 0 when the call was made, 2 on a usage
// error or a library that does not load. A library that another user could change (it or a
// folder above it belongs to, or may be written by, someone other than root and the running
// user) is not loaded, and the reason is named.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Apartment.h"
#include "platform/os/Paths.h"
#include "platform/os/TrustedFiles.h"
#include "tools/ToolArguments.h"

namespace {

enum class Kind { None, Text, Reboot };

struct Export {
    const char* name;
    Kind kind;
};

constexpr Export kExports[] = {
    {"AreFirewallExceptionsEnabled", Kind::None}, {"CreateVTSQLServerException", Kind::None},
    {"CreateSQLBrowserException", Kind::None},    {"CreateTMException", Kind::None},
    {"DisableVTSQLServerException", Kind::None}, {"DisableSQLBrowserException", Kind::None},
    {"DisableTMException", Kind::None},           {"DoesVTSQLServerExceptionExist", Kind::None},
    {"DoesSQLBrowserExceptionExist", Kind::None}, {"DoesTMExceptionExist", Kind::None},
    {"EnableFileSharingException", Kind::None},  {"EnableVTSQLServerException", Kind::None},
    {"EnableSQLBrowserException", Kind::None},    {"EnableTMException", Kind::None},
    {"IsFileSharingExceptionEnabled", Kind::None}, {"IsFirewallEnabled", Kind::None},
    {"IsRebootRequired", Kind::Reboot},           {"IsVTSQLServerExceptionEnabled", Kind::None},
    {"IsSQLBrowserExceptionEnabled", Kind::None}, {"IsTMExceptionEnabled", Kind::None},
    {"KillProcessByName", Kind::Text},            {"RemoveVTSQLServerException", Kind::None},
    {"RemoveSQLBrowserException", Kind::None},    {"RemoveTMException", Kind::None},
    {"SetFilePermissions", Kind::Text},           {"SetRegKeyPermissions", Kind::Text},
};

void printUsage(std::FILE* out)
{
    std::fprintf(out, "usage: gatemoor [--library PATH] EXPORT [ARGUMENT...]\nexports:");
    for (const auto& e : kExports)
        std::fprintf(out, " %s", e.name);
    std::fprintf(out, "\n");
}

int usage()
{
    printUsage(stderr);
    return 2;
}

std::string defaultLibrary()
{
    if (const char* named = std::getenv("KEZ_GATEMOOR_LIBRARY"); named && *named)
        return named;
    std::string program = platform::programPath();
    std::string bin = program.substr(0, program.rfind('/'));
    return bin.substr(0, bin.rfind('/')) + "/lib/libgatemoor.so";
}

void printResult(const char* name, std::int32_t result)
{
    if (result < 0)
        std::printf("%s: %d (0x%08X)\n", name, result, static_cast<unsigned>(result));
    else
        std::printf("%s: %d\n", name, result);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && kez::tools::isHelp(args[0])) {
        printUsage(stdout);
        return 0;
    }
    std::string library = defaultLibrary();
    if (args.size() >= 2 && args[0] == "--library") {
        library = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty())
        return usage();
    const Export* chosen = nullptr;
    for (const auto& e : kExports)
        if (args[0] == e.name)
            chosen = &e;
    if (!chosen) {
        std::fprintf(stderr, "gatemoor: no export named %s\n", std::string(args[0]).c_str());
        return usage();
    }
    size_t given = args.size() - 1;
    bool fits = (chosen->kind == Kind::None && given == 0) ||
                (chosen->kind == Kind::Text && given == 1) ||
                (chosen->kind == Kind::Reboot && (given == 2 || given == 3));
    std::int32_t bufferSize = 260;
    if (chosen->kind == Kind::Reboot && given == 3 &&
        (!kez::tools::parseNumber(args[3], bufferSize) || bufferSize < 1 || bufferSize > 65536)) {
        std::fprintf(stderr, "gatemoor: the buffer size must be 1 to 65536\n");
        return 2;
    }
    if (!fits)
        return usage();

    // Loaded by the very path examined: a bare name would send the loader searching its own
    // folders for a file of that name.
    library = platform::loaderPath(library);
    if (std::string reason = platform::untrustedReason(library); !reason.empty()) {
        std::fprintf(stderr, "gatemoor: %s is not loaded: %s\n", library.c_str(), reason.c_str());
        return 2;
    }
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "gatemoor: cannot load %s: %s\n", library.c_str(), dlerror());
        return 2;
    }
    void* function = dlsym(handle, chosen->name);
    if (!function) {
        std::fprintf(stderr, "gatemoor: %s does not export %s\n", library.c_str(), chosen->name);
        dlclose(handle);
        return 2;
    }
    CoInitialize(nullptr);
    std::string text = given >= 1 ? std::string(args[1]) : std::string();
    switch (chosen->kind) {
    case Kind::None:
        printResult(chosen->name, reinterpret_cast<std::int32_t (*)()>(function)());
        break;
    case Kind::Text:
        printResult(chosen->name,
                    reinterpret_cast<std::int32_t (*)(const char*)>(function)(text.c_str()));
        break;
    case Kind::Reboot: {
        std::string pattern(args[2]);
        std::vector<char> buffer(static_cast<size_t>(bufferSize), '\0');
        auto call = reinterpret_cast<std::int32_t (*)(const char*, const char*, char*,
                                                      std::int32_t)>(function);
        std::int32_t result = call(text.c_str(), pattern.c_str(), buffer.data(), bufferSize);
        printResult(chosen->name, result);
        if (result == 1)
            std::printf("%s\n", buffer.data());
        break;
    }
    }
    CoUninitialize();
    dlclose(handle);
    return 0;
}
