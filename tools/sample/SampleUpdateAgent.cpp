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
    std::string agent = installation.file("updateagent/kezupdateagent.so");
    copyProgram(KEZ_UPDATE_AGENT, agent);

    auto& registry = installation.registry;
    registry.setString(platform::SpecialFolders::kTableKey, "CommonAppData", kCommonAppData);
    registry.setString(kUpdateAgentClassKey, "", "Update Agent Class");
    registry.setString(kUpdateAgentClassKey, "LogFile", installation.file(kUpdateAgentLog));
    std::string server = std::string(kUpdateAgentClassKey) + "\\InprocServer32";
    registry.setString(server, "", agent);
    registry.setString(server, "ThreadingModel", "Apartment");
}

}  // namespace kez::sample
