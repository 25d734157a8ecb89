/*
 * Answers a help request with the usage text, and otherwise passes the unchanged command line to
 * runVehicleServer, whose result becomes the exit code.
 */
#include "tools/ToolArguments.h"
#include "vehicleserver/VehicleServer.h"

int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: BRiShopVehicleServer [-RegServer | -UnregServer | -Embedding]\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    return vehicleserver::runVehicleServer(argc, argv);
}
