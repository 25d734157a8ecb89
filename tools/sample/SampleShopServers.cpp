/*
 * Enters two parts servers and two repair servers into the installation's registry. The client
 * list gives each server's title under its kind and number, and that title in turn names the
 * server's own key, where its program id stands.
 */
#include "tools/sample/SampleShopServers.h"

#include <string>

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

void addSampleShopServers(SampleInstallation& installation)
{
    const std::string clients = "HKEY_LOCAL_MACHINE\\Software\\AAIA\\RUvir\\Clients\\Default\\";
    const std::string servers = "HKEY_LOCAL_MACHINE\\Software\\AAIA\\RUvir\\Servers\\";
    struct Server {
        const char* kind;
        const char* number;
        const char* title;
        const char* progId;
    };
    const Server list[] = {
        {"PartsLabor", "01", "Brimolt Parts", "KIV.rUvirPartsServer"},
        {"PartsLabor", "02", "QSCommercial Parts", "QSCommercial.rUvirPartsServer"},
        {"Repair", "01", "Brimolt Repair", "KIV.rUvirRepairServer"},
        {"Repair", "02", "QSCommercial Repair", "QSCommercial.rUvirRepairServer"},
    };
    for (const Server& server : list) {
        installation.registry.setString(clients + server.kind, server.number, server.title);
        // The title is the link between the two lists, so this key must end in exactly the text
        // stored above.
        const std::string key = servers + server.kind + "\\" + server.title;
        installation.registry.setString(key, "ProgId", server.progId);
        installation.registry.setString(key, "ApplicationTitle", server.title);
    }
}

}  // namespace kez::sample
