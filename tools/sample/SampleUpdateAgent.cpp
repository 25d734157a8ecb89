#include "tools/sample/SampleUpdateAgent.h"

#include <filesystem>

#include "platform/os/Processes.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

namespace {

void copyProgram(const std::string& from, const std::string& to)
{
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

void installUpdateAgent(SampleInstallation& installation)
{
    copyProgram(KEZ_UPDATE_SCHEDULER, installation.file(kSchedulerFile));
    // The agent's library is registered where it was built, as the catalog's is: code kept out of
    // the installation folder stays trusted when the installer opens that folder to its users.
    const std::string agent = KEZ_UPDATE_AGENT;

    auto& registry = installation.registry;
    registry.setString(platform::SpecialFolders::kTableKey, "CommonAppData", kCommonAppData);
    registry.setString(kUpdateAgentClassKey, "", "Update Agent Class");
    registry.setString(kUpdateAgentClassKey, "LogFile", installation.file(kUpdateAgentLog));
    std::string server = std::string(kUpdateAgentClassKey) + "\\InprocServer32";
    registry.setString(server, "", agent);
    registry.setString(server, "ThreadingModel", "Apartment");
}

}  // namespace kez::sample
