/*
 * Gives the shell a factory for the usage log. The log's callbacks ask for the open data at each
 * call instead of keeping a pointer to it, so a vehicle or data base opened later is picked up;
 * with no open data the car id is 0 and there is no root offset.
 */
#include "shell/usagelog/UsageLogService.h"

#include "data/DbNode.h"
#include "data/KezDb.h"
#include "settings/ProfileFunctions.h"
#include "shell/services/AppServices.h"
#include "shell/services/OpenData.h"
#include "shell/services/ShellServices.h"
#include "shell/usagelog/UsageLog.h"

namespace kez {

void registerUsageLog(ShellServices& services)
{
    services.createUsageLog = [] {
        UsageLogSource source;
        source.currentCarId = [] {
            OpenData* data = openData();
            return data ? data->currentCarId() : 0;
        };
        source.rootOffset = [](std::int32_t id) -> std::optional<std::int32_t> {
            OpenData* data = openData();
            KezDb* db = data ? data->currentDb() : nullptr;
            if (!db)
                return std::nullopt;
            // An empty node is answered as no offset, so an unknown id can't match a real block.
            DbNode root = db->rootNode(id);
            if (root.empty())
                return std::nullopt;
            return root.offset();
        };
        // The installation's number, where the installation sets one.
        source.installationNumber = [] {
            return static_cast<std::uint32_t>(getProfileInt("Logging", "InstallationNumber", 0));
        };
        return std::make_shared<UsageLog>(std::move(source));
    };
}

}  // namespace kez
