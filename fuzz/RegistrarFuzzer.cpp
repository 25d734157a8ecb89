// Reads arbitrary bytes as a registrar script. Both modes must agree on whether it parses; a
// script that parses is registered and unregistered on an empty hive of the fuzzer's own, and
// - the hive file must read back as the hive that was written;
// - when unregistering deletes every key that registering created (the key itself, or a tree
//   above it), the hive must be empty again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/com/Registrar.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"

namespace {

using platform::Registry;
using platform::RegistryEdit;
using namespace platform::com;

std::string folder;

void removeFolder()
{
    ::unlink((folder + "/hive.reg").c_str());
    ::unlink((folder + "/hive.reg.lock").c_str());
    ::unlink((folder + "/copy.reg").c_str());
    ::unlink((folder + "/copy.reg.lock").c_str());
    ::rmdir(folder.c_str());
}

bool isUnder(std::string_view key, std::string_view ancestor)
{
    return platform::equalsIgnoreCase(key, ancestor) ||
           (key.size() > ancestor.size() && key[ancestor.size()] == '\\' &&
            platform::startsWithIgnoreCase(key, ancestor));
}

bool isStrictlyUnder(std::string_view key, std::string_view ancestor)
{
    return key.size() > ancestor.size() && isUnder(key, ancestor);
}

bool unregisteringRemovesEverything(const std::vector<RegistryEdit>& registering,
                                    const std::vector<RegistryEdit>& unregistering)
{
    using Kind = RegistryEdit::Kind;
    // Deleting a key removes it only when it has no subkeys left: when no later edit deletes
    // something below it (a key named twice, once with NoRemove, is deleted before its
    // children); deleting a tree removes everything below it. A key no edit removes (a
    // NoRemove child) fails on its own and keeps its parents.
    auto deletesBelowAfter = [&](const std::string& key, size_t index) {
        for (size_t later = index + 1; later < unregistering.size(); ++later) {
            const RegistryEdit& e = unregistering[later];
            if ((e.kind == Kind::DeleteKey || e.kind == Kind::DeleteTree) &&
                isStrictlyUnder(e.key, key))
                return true;
        }
        return false;
    };
    for (const auto& created : registering) {
        if (created.kind != Kind::CreateKey)
            continue;
        bool removed = false;
        for (size_t i = 0; i < unregistering.size() && !removed; ++i) {
            const RegistryEdit& e = unregistering[i];
            removed = (e.kind == Kind::DeleteTree && isUnder(created.key, e.key)) ||
                      (e.kind == Kind::DeleteKey &&
                       platform::equalsIgnoreCase(created.key, e.key) &&
                       !deletesBelowAfter(created.key, i));
        }
        if (!removed)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/kez-fuzz-registrar-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    folder = pattern;
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view script(reinterpret_cast<const char*>(data), size);
    const RegistrarVariable variables[] = {{"MODULE", "/opt/kez/it's {a}\\b%.so"}};
    std::vector<RegistryEdit> registering, unregistering;
    HRESULT forwards = planRegistrarScript(script, variables, RegistrarMode::Register, registering);
    HRESULT backwards =
        planRegistrarScript(script, variables, RegistrarMode::Unregister, unregistering);
    if (SUCCEEDED(forwards) != SUCCEEDED(backwards))
        __builtin_trap();
    if (FAILED(forwards))
        return 0;

    const std::string hive = folder + "/hive.reg";
    ::unlink(hive.c_str());
    ::setenv("KEZ_REGISTRY", hive.c_str(), 1);
    if (!Registry::apply(registering))
        __builtin_trap();
    const std::string written = Registry::exportText();
    // A copy of the file, read afresh.
    std::string copy = folder + "/copy.reg";
    std::FILE* in = std::fopen(hive.c_str(), "rb");  // none when nothing was written
    std::FILE* out = std::fopen(copy.c_str(), "wb");
    if (!out)
        std::abort();
    if (!in)
        in = std::fopen("/dev/null", "rb");
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    std::fclose(out);
    ::setenv("KEZ_REGISTRY", copy.c_str(), 1);
    if (Registry::exportText() != written)
        __builtin_trap();

    ::setenv("KEZ_REGISTRY", hive.c_str(), 1);
    if (!Registry::apply(unregistering))
        __builtin_trap();
    if (unregisteringRemovesEverything(registering, unregistering) &&
        Registry::exportText().find('[') != std::string::npos)
        __builtin_trap();
    return 0;
}
