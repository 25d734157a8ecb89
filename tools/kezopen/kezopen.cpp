// kezopen [--car CARID]: opens a vehicle's repair data as the program does. In the installation
// that the registry hive (KEZ_REGISTRY) names, it loads the data locations of the settings, finds
// the location that holds the vehicle's data (asking for the disc when none does; with no window
// the prompt is answered "cancel"), opens the main data base there and prints the location, the
// disc and the first levels of the vehicle's table of contents. Without --car it opens the most
// recent vehicle of the vehicle history.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/CarDb.h"
#include "data/CarHistory.h"
#include "data/ConnectionManager.h"
#include "data/DataFolders.h"
#include "data/DataHost.h"
#include "data/DataLocationList.h"
#include "data/DbNode.h"
#include "data/FindDlg.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "tools/ToolInstallation.h"
#include "tools/ToolArguments.h"

namespace {

using namespace kez;

constexpr int kTocLevels = 2;

// Shows the disc prompt on standard error and answers it as a user who has no such disc.
class CommandLineHost : public DataHost {
public:
    int runDiscDialog(FindDlg& dialog) override
    {
        std::fprintf(stderr, "kezopen: disc prompt: %s: insert \"%s\" (answered: cancel)\n",
                     dialog.prompt().c_str(), dialog.discName().c_str());
        return DataHost::runDiscDialog(dialog);
    }
};

bool parseCarId(const char* text, std::int32_t& carId)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || errno || value <= 0 || value > INT32_MAX)
        return false;
    carId = static_cast<std::int32_t>(value);
    return true;
}

int fail(const std::string& text) { return tools::fail("kezopen", text); }

void printToc(const DbNode& node, int level)
{
    std::printf("%*s%s %d %s\n", 2 * level, "", node.typeName().c_str(), node.id(),
                node.name(false).c_str());
    if (level >= kTocLevels)
        return;
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        printToc(child, level + 1);
}

int openVehicle(Car car)
{
    const std::int32_t asked = car.carId;
    try {
        KezDbConnection db(RepairDataBase, &car);
        if (car.carId != asked)
            std::printf("Vehicle %d is now vehicle %d\n", asked, car.carId);
        std::printf("Vehicle:   %d %s\n", car.carId, car.description.c_str());
        std::printf("Location:  %s\n", db.devicePath().c_str());
        std::printf("Disc:      %s\n", db.discName().c_str());
        std::printf("File:      %s\n", db.connection().filePath().c_str());
        std::printf("Data base: %s, version %s, dated %s\n", db.name().c_str(),
                    db.version().c_str(), db.date().c_str());
        std::printf("Table of contents:\n");
        DbNode root = db.rootNode(0);
        if (root.empty())
            return fail("the data base has no table of contents");
        printToc(root, 1);
        return 0;
    } catch (const KezException& e) {
        if (e.code() == MessageCode::DiscNotInserted) {
            std::string disc = connectionManager().discNameForCar(car.carId);
            return fail("no data location holds the data of vehicle " + std::to_string(car.carId) +
                        " and its disc \"" + disc + "\" was not inserted (error 2023)");
        }
        return fail((e.text().empty() ? "no connection" : e.text()) + " (error " +
                    std::to_string(toInt(e.code())) + ")");
    } catch (const PlainError& e) {
        return fail(e.text());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage = "usage: kezopen [--car CARID]\n";
    std::int32_t carId = 0;
    if (auto exit = tools::checkCommandLine(argc, argv, kUsage, [&] {
            const bool carGiven = argc == 3 && std::string(argv[1]) == "--car";
            return argc == 1 || (carGiven && parseCarId(argv[2], carId));
        }))
        return *exit;
    CommandLineHost host;
    try {
        Car car;
        if (std::string error = tools::enterVehicle(host, carId, car); !error.empty())
            return fail(error);
        return openVehicle(car);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
