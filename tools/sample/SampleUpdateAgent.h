#pragma once
// The update agent that Kez reports to, installed as the product installs it: the scheduler
// program below the common application-data folder (drive C's "ProgramData"), the agent object
// registered in the hive (its library where it was built), and the agent's log file
// "updateagent.log" in the installation.

#include <string>

namespace kez::sample {

struct SampleInstallation;

inline constexpr const char* kCommonAppData = "C:\\ProgramData";
inline constexpr const char* kSchedulerFile = "drive_c/ProgramData/FLEXnet/Connect/11/isuspm.exe";
inline constexpr const char* kUpdateAgentLog = "updateagent.log";
inline constexpr const char* kUpdateAgentClassKey =
    "HKEY_CLASSES_ROOT\\CLSID\\{11D3ED8F-3FA3-4642-8A03-BED919B50C2E}";

// Copies the built scheduler into the installation (drive C must be defined) and registers it
// and the built agent.
void installUpdateAgent(SampleInstallation& installation);

}  // namespace kez::sample
