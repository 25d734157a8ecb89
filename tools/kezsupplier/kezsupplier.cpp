// kezsupplier: the stand-in for the catalog supplier's COM server, a local server under the
// supplier's class that answers checkReady, request and lastError from a catalog file
// (SupplierCatalog.h).
//
//     kezsupplier -RegServer --catalog FILE [SWITCHES]   registers the server with its switches
//     kezsupplier -UnregServer
//     kezsupplier --catalog FILE [SWITCHES]               serves (COM adds -Embedding)
//
// The registered command is the program alone (COM starts a server with the arguments of its
// command only from a hive no other user may change); the switches are kept beside it, in the
// value "Switches" of the class's LocalServer32 key, and a server started without them takes
// them from there.
//
// Switches for tests: --not-ready (checkReady answers 0, lastError 21), --status N (every
// request answers status N), --delay MS (every request answers after MS milliseconds), --raw
// TEXT (every request answers TEXT, \g \r \e escapes as in the file). A catalog that is
// missing, not a plain file or over 64 MB (lastError 2), or malformed (lastError 13), makes the
// server not ready, and the reason goes to standard error.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalog/pennicor/SupplierServer.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/local/LocalServer.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/gui/Messages.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CommandLine.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Registry.h"
#include "tools/ToolArguments.h"
#include "tools/kezsupplier/SupplierCatalog.h"

namespace {

using namespace platform::com;
using kez::supplier::SupplierCatalog;

constexpr const char* kUsage =
    "usage: kezsupplier -RegServer --catalog FILE [--not-ready] [--status N] [--delay MS]\n"
    "                   [--raw TEXT]\n"
    "       kezsupplier -UnregServer\n"
    "       kezsupplier --catalog FILE [SWITCHES] [-Embedding]\n"
    "The stand-in for the catalog supplier's COM server. -RegServer registers it in the\n"
    "registry hive (KEZ_REGISTRY) with the switches given (none may hold a double quote),\n"
    "which the server started by COM reads there; -UnregServer removes it.\n"
    "  --catalog FILE  the answers, one a line: SUPPLIER<tab>VERB<tab>PARAMETERS<tab>STATUS\n"
    "                  <tab>RESPONSE; SUPPLIER \"*\" is any, a \"*\" in PARAMETERS any text;\n"
    "                  \\g is GS, \\r RS, \\e ETB, \\t a tab, \\\\ a backslash; lines starting\n"
    "                  with # are comments; a request no line answers gets status 2\n"
    "  --not-ready     checkReady answers 0, and lastError 21\n"
    "  --status N      every request answers status N\n"
    "  --delay MS      every request answers after MS milliseconds (at most 600000)\n"
    "  --raw TEXT      every request answers TEXT (escapes as in the file), status 0 unless\n"
    "                  --status is given\n"
    "A catalog that is missing, not a plain file or over 64 MB (lastError 2), or malformed\n"
    "(lastError 13), makes the server not ready, with the reason on standard error.\n";

constexpr LONG kNotReadyCode = 21;         // the device is not ready
constexpr LONG kNoCatalogCode = 2;         // the file is not found
constexpr LONG kBadCatalogCode = 13;       // the data is invalid
constexpr std::int32_t kMaxDelayMs = 600000;
constexpr long long kMostCatalogBytes = 64LL << 20;

struct Options {
    std::string catalogPath;
    bool notReady = false;
    std::optional<std::int32_t> status;
    std::int32_t delayMs = 0;
    std::optional<std::u16string> raw;
    std::vector<std::string> switches;  // as given, for the registered command
};

struct ServerState {
    Options options;
    SupplierCatalog catalog;
    LONG notReadyCode = 0;  // 0: ready
    LONG lastCode = 0;
};

ServerState& state()
{
    static ServerState s;
    return s;
}

class SupplierObject : public DispatchImpl<ISupplierServer> {
public:
    using Interfaces = InterfaceList<ISupplierServer>;
    static constexpr CLSID clsid = CLSID_SupplierServer;

    HRESULT checkReady(LONG* ready) override
    {
        if (!ready)
            return E_POINTER;
        *ready = state().notReadyCode == 0 ? 1 : 0;
        if (state().notReadyCode != 0)
            state().lastCode = state().notReadyCode;
        return S_OK;
    }
    HRESULT request(BSTR supplier, BSTR verb, BSTR parameters, BSTR* response,
                    LONG* status) override
    {
        if (!response || !status)
            return E_POINTER;
        const Options& o = state().options;
        if (o.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(o.delayMs));
        auto [code, text] = state().catalog.answer(bstrView(supplier), bstrView(verb),
                                                   bstrView(parameters));
        if (o.raw) {
            text = *o.raw;
            code = 0;
        }
        if (o.status)
            code = *o.status;
        *response = bstrFromUtf16(text);
        *status = code;
        if (code != 0)
            state().lastCode = code;
        return S_OK;
    }
    HRESULT lastError(LONG* unused, LONG* code) override
    {
        if (!unused || !code)
            return E_POINTER;
        *unused = 0;
        *code = state().lastCode;
        return S_OK;
    }
};

ObjectMap& serverMap()
{
    static ObjectMap map(
        {
            objectEntry<SupplierObject>(classRegistrarScript(
                CLSID_SupplierServer, ClassRegistration("Catalog Supplier Server")
                                          .progIds("KezSupplier.Server.1", "KezSupplier.Server")
                                          .localServer())),
        },
        {}, &supplierServerLibrary());
    return map;
}

std::string shellWord(const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos)
        return word;
    return "\"" + word + "\"";
}

constexpr const char* kCommandKey =
    "HKEY_CLASSES_ROOT\\CLSID\\{2B4D4374-EA0B-11D3-BCE2-444553540000}\\LocalServer32";

// Whether the switches can be registered: one holding a double quote would not come back as
// one word.
bool registrable(const Options& options)
{
    for (const std::string& s : options.switches)
        if (s.find('"') != std::string::npos) {
            std::fprintf(stderr,
                         "kezsupplier: a switch registered cannot hold a double quote: %s\n",
                         s.c_str());
            return false;
        }
    return true;
}

// The registered command, this program, and its switches beside it.
bool registerCommand(const Options& options)
{
    std::string switches;
    for (const std::string& s : options.switches)
        switches += (switches.empty() ? "" : " ") + shellWord(s);
    return platform::Registry::writeString(kCommandKey, "", shellWord(modulePath())) &&
           platform::Registry::writeString(kCommandKey, "Switches", switches);
}

// The registered switches as words (a word in quotes may hold blanks). They are settings of
// the installation, read from a hive the registry trusts: the members of an installation opened
// to their group share them, as they share its other settings.
std::vector<std::string> registeredSwitches()
{
    return platform::commandLineWords(
        platform::Registry::readString(kCommandKey, "Switches").value_or(std::string()));
}

void loadCatalog(ServerState& s)
{
    // The catalog's path is a setting its group may change: only a plain file of a catalog's
    // size is read, never a FIFO or a device that would hold or flood the server.
    const platform::FileStamp stamp = platform::fileStamp(s.options.catalogPath);
    std::string text;
    if (!stamp.exists || !stamp.regular || stamp.size > kMostCatalogBytes ||
        !platform::readWholeFile(s.options.catalogPath, text) ||
        text.size() > static_cast<size_t>(kMostCatalogBytes)) {
        std::fprintf(stderr, "kezsupplier: cannot read the catalog %s\n",
                     s.options.catalogPath.c_str());
        s.notReadyCode = kNoCatalogCode;
        return;
    }
    std::string problem;
    auto catalog = SupplierCatalog::parse(text, &problem);
    if (!catalog) {
        std::fprintf(stderr, "kezsupplier: %s: %s\n", s.options.catalogPath.c_str(),
                     problem.c_str());
        s.notReadyCode = kBadCatalogCode;
        return;
    }
    s.catalog = std::move(*catalog);
    if (s.options.notReady)
        s.notReadyCode = kNotReadyCode;
}

// The switches COM and registration give: -RegServer, -UnregServer, -Embedding, -Automation
// (or with "/", any case).
bool isComSwitch(std::string_view arg)
{
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/'))
        return false;
    std::string word;
    for (char c : arg.substr(1))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "regserver" || word == "unregserver" || word == "embedding" ||
           word == "automation";
}

// Reads the switches among the words (COM's own are passed over); false on a word it does not
// know or a switch without its value.
bool parseSwitches(const std::vector<std::string>& words, Options& options)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& arg = words[i];
        auto value = [&]() -> const char* {
            return i + 1 < words.size() ? words[++i].c_str() : nullptr;
        };
        const std::size_t from = i;
        auto keep = [&] {
            for (std::size_t k = from; k <= i; ++k)
                options.switches.push_back(words[k]);
        };
        if (arg == "--catalog") {
            const char* path = value();
            if (!path)
                return false;
            options.catalogPath = path;
            keep();
        } else if (arg == "--not-ready") {
            options.notReady = true;
            keep();
        } else if (arg == "--status") {
            const char* text = value();
            std::int32_t status = 0;
            if (!text || !kez::tools::parseNumber(text, status))
                return false;
            options.status = status;
            keep();
        } else if (arg == "--delay") {
            const char* text = value();
            if (!text || !kez::tools::parseNumber(text, options.delayMs, 0, kMaxDelayMs))
                return false;
            keep();
        } else if (arg == "--raw") {
            const char* text = value();
            if (!text || !(options.raw = kez::supplier::unescapeField(text)))
                return false;
            keep();
        } else if (!isComSwitch(arg)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kez::tools;
    if (wantsHelp(argc, argv))
        return printHelp(kUsage);
    platform::MessageBoxes::setQuiet(true);
    Options& options = state().options;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!parseSwitches(arguments, options))
        return usageError(kUsage);
    // Started by COM with the program alone: the switches registered beside it.
    if (options.switches.empty() && startedByCom(argc, argv) &&
        !parseSwitches(registeredSwitches(), options))
        return usageError(kUsage);

    ObjectMap& map = serverMap();
    if (auto s = registrationSwitch(argc, argv)) {
        if (*s == RegistrationSwitch::Unregister)
            return FAILED(map.unregisterServer()) ? 1 : 0;
        if (options.catalogPath.empty())
            return usageError(kUsage);
        if (!registrable(options))
            return 1;
        if (FAILED(map.registerServer()) || !registerCommand(options)) {
            std::fprintf(stderr, "kezsupplier: registering the server failed\n");
            return 1;
        }
        return 0;
    }
    if (options.catalogPath.empty())
        return usageError(kUsage);
    loadCatalog(state());

    CoInitialize(nullptr);
    if (HRESULT hr = map.registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE);
        FAILED(hr)) {
        std::fprintf(stderr, "kezsupplier: registering the class failed: 0x%08X\n",
                     static_cast<unsigned>(hr));
        return 1;
    }
    if (startedByCom(argc, argv))
        quitWhenLastObjectReleased();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    map.revokeClassObjects();
    CoUninitialize();
    return 0;
}
