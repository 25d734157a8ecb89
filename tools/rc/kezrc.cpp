// kezrc: compiles a resource script into a resource pack.
// Usage: kezrc [-I folder]... [-d depfile] -o pack script.rc

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/AtomicFile.h"
#include "platform/resources/ResourceFile.h"
#include "tools/ToolArguments.h"
#include "tools/rc/ResourceCompiler.h"

namespace {

constexpr const char* kUsage = "usage: kezrc [-I folder]... [-d depfile] -o pack script.rc\n";

int usage() { return kez::tools::usageError(kUsage); }

std::string escapeForMake(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '$')
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    std::vector<std::string> includes;
    std::string output;
    std::string depfile;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes an option's value in either spelling: "-Ifoo" gives "foo" from the same argument,
        // while "-I foo" moves the loop's i past "foo", so that it isn't taken for the script. An
        // option that ends the command line gives an empty string, which for -o leads to the usage
        // error below.
        auto value = [&]() -> std::string {
            if (arg.size() > 2)
                return arg.substr(2);
            if (i + 1 >= argc)
                return {};
            return argv[++i];
        };
        if (arg.rfind("-I", 0) == 0)
            includes.push_back(value());
        else if (arg.rfind("-o", 0) == 0)
            output = value();
        else if (arg.rfind("-d", 0) == 0)
            depfile = value();
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else if (script.empty())
            script = arg;
        else
            return usage();
    }
    if (script.empty() || output.empty())
        return usage();
    try {
        kez::rc::ResourceCompiler compiler(includes);
        auto entries = compiler.compile(script);
        if (!platform::writeFileAtomically(output, platform::writeResourcePack(entries))) {
            std::fprintf(stderr, "kezrc: cannot write %s\n", output.c_str());
            return 1;
        }
        // This must follow compile(), which fills the dependency set. The text is one make rule,
        // such as "out.pak: a.rc b.h", with the files in the set's sorted order. The pack is
        // already written by now, so a failure here returns 1 but leaves the pack in place.
        if (!depfile.empty()) {
            std::string deps = escapeForMake(output) + ":";
            for (const auto& file : compiler.dependencies())
                deps += " " + escapeForMake(file);
            deps += "\n";
            if (!platform::writeFileAtomically(depfile, deps)) {
                std::fprintf(stderr, "kezrc: cannot write %s\n", depfile.c_str());
                return 1;
            }
        }
    } catch (const kez::rc::CompileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
