// kezhttpd [--port N] [--car CARID]: BRiShop's embedded HTTP server over an installation, with a
// server object of its own in place of BRiShop's. In the installation that the registry hive
// (KEZ_REGISTRY) names it opens a vehicle's repair data (CARID, or the most recent vehicle of the
// vehicle history) and serves the web files of the installation folder and the pages of the
// server object: "NAVCOLLECTION" lists the tables of the vehicle's data, "TABLE.<offset>" shows
// one through the installation's templates. The port is the settings' ("rUvir"/"HTTPPort")
// unless --port names one (0: any free port). It prints the navigation page's URL and serves
// until it is interrupted.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/DataHost.h"
#include "data/DbNode.h"
#include "data/KezDbConnection.h"
#include "platform/gui/Messages.h"
#include "shopserver/http/HTTPServerRegistry.h"
#include "shopserver/pages/PageBuilder.h"
#include "shopserver/pages/TableWriter.h"
#include "tools/ToolArguments.h"
#include "tools/ToolInstallation.h"

namespace {

using namespace kez;

constexpr int kTableType = 7;
constexpr char kTablePrefix[] = "/TABLE.";

class ServerHost : public DataHost {
public:
    Mode mode() const override { return Mode::Server; }
};

// The server object: the tables of one vehicle's repair data.
class SampleTablesServer : public iSHOPHTTPServerInterface {
public:
    SampleTablesServer(KezDb& db, std::string vehicle) : vehicle_(std::move(vehicle))
    {
        std::set<std::int32_t> visited;
        collectTables(db.rootNode(0), visited);
    }

    std::string HTTPCommand(const std::string& command) override
    {
        PageBuilder builder;
        PageGroup& root = builder.root();
        root.setName("BRIMOLTiSHOPData");
        if (command == "/NAVCOLLECTION") {
            root.addAttribute("GroupName", "Tables");
            for (const DbNode& table : tables_) {
                PageGroup entry("TOC");
                entry.addAttribute("ElementURL", "TABLE." + std::to_string(table.offset()));
                entry.addAttribute("Text", titleOf(table));
                root.appendChild(std::move(entry));
            }
        } else if (command.rfind(kTablePrefix, 0) == 0) {
            const DbNode* table = find(std::atol(command.c_str() + sizeof kTablePrefix - 1));
            if (!table)
                return {};
            root.addAttribute("GroupName", titleOf(*table));
            PageGroup group("Table");
            group.addAttribute("title", titleOf(*table));
            writeTableGroups(group, table->table());
            root.appendChild(std::move(group));
        } else {
            return {};
        }
        return finish(builder.finishPage({}, vehicle_, nullptr));
    }

private:
    void collectTables(const DbNode& node, std::set<std::int32_t>& visited)
    {
        for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0)) {
            if (!visited.insert(child.offset()).second)
                continue;
            if (child.type() == kTableType)
                tables_.push_back(child);
            collectTables(child, visited);
        }
    }

    // A table's own name (its display name is its parent's).
    static std::string titleOf(const DbNode& table)
    {
        table.table();
        std::string own = table.nodeName();
        return own.empty() ? table.name(true) : own;
    }

    const DbNode* find(std::int32_t offset) const
    {
        for (const auto& table : tables_)
            if (table.offset() == offset)
                return &table;
        return nullptr;
    }

    // The tables' chain tag that nothing followed taken out.
    static std::string finish(std::string page)
    {
        replaceAll(page, "<Table />", "");
        return page;
    }

    static void replaceAll(std::string& text, const std::string& tag, const std::string& value)
    {
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + value.size()))
            text.replace(at, tag.size(), value);
    }

    std::string vehicle_;
    std::vector<DbNode> tables_;
};

int fail(const std::string& text) { return tools::fail("kezhttpd", text); }

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage = "usage: kezhttpd [--port N] [--car CARID]\n";
    std::int32_t port = -1;
    std::int32_t carId = 0;
    if (auto exit = tools::checkCommandLine(argc, argv, kUsage, [&] {
            for (int i = 1; i < argc; ++i) {
                std::string arg = argv[i];
                bool ok = i + 1 < argc;
                if (arg == "--port" && ok)
                    ok = tools::parseNumber(argv[++i], port) && port >= 0 && port <= 65535;
                else if (arg == "--car" && ok)
                    ok = tools::parseNumber(argv[++i], carId) && carId > 0;
                else
                    ok = false;
                if (!ok)
                    return false;
            }
            return true;
        }))
        return *exit;
    ServerHost host;
    try {
        Car car;
        if (std::string error = tools::enterVehicle(host, carId, car); !error.empty())
            return fail(error);
        KezDbConnection db(RepairDataBase, &car);
        SampleTablesServer server(db, car.description);

        platform::quitOnSignals();
        auto registry = port < 0 ? std::make_unique<HTTPServerRegistry>()
                                 : std::make_unique<HTTPServerRegistry>(port);
        if (!registry->registerServer(&server))
            return fail("cannot listen on port " + std::to_string(registry->port()));
        std::printf("kezhttpd: %s serves the installation on port %d\n", car.description.c_str(),
                    registry->port());
        std::printf("%sNAVCOLLECTION\n", registry->getURL(&server).c_str());
        std::fflush(stdout);

        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        registry->unregisterServer(&server);
        return 0;
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
