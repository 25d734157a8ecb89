// cardb FILE COMMAND: looks at a vehicle file ("brimolt.car", "main.car").
//   years | makes YEAR | models YEAR MAKE | engines YEAR MAKE MODEL   the selection lists
//   find CARID                                                       the vehicle record
//   remap CARID [MODE]                                               the vehicle-index answer
// Makes and models are given by id or by name. `remap` takes FILE as the local vehicle file and
// the folder that holds FILE as the one data location (its "main.car" or "data\main.car").

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/CarDb.h"
#include "data/VehicleIndex.h"
#include "data/VehicleSeams.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"
#include "tools/ToolArguments.h"

namespace {

using namespace kez;

// One text for both uses: --help sends it to standard output, a wrong command line to standard
// error.
constexpr const char* kUsage = "usage: cardb FILE years\n"
                                "       cardb FILE makes YEAR\n"
                                "       cardb FILE models YEAR MAKE\n"
                                "       cardb FILE engines YEAR MAKE MODEL\n"
                                "       cardb FILE find CARID\n"
                                "       cardb FILE remap CARID [MODE]\n";

// For run, which finds the wrong commands and argument counts that the check in main lets through;
// the exit code is 2 in both places.
int usage() { return tools::usageError(kUsage); }

// A type of its own lets idOf catch just this failure and reword it, while main reports it with
// the other standard exceptions and exits with 1.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws BadArgument unless the whole text is a decimal int32. Unlike tools::parseNumber it takes
// leading blanks and a plus sign, as strtol does.
std::int32_t number(const std::string& text)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would turn
    // down a good number.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test, since strtol then leaves end at the terminator as after a
    // full read. The range test matters where long has 64 bits: 3000000000 fits there but not in
    // an int32.
    if (text.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        throw BadArgument("not a number: " + text);
    return static_cast<std::int32_t>(v);
}

// An id given as a number or as a name of the rows.
std::int32_t idOf(const std::vector<CarRow>& rows, const std::string& text, const char* what)
{
    // Names come before numbers, so a row named "900" is chosen by that text even if another row
    // has the id 900. Case is ignored and the first match wins.
    for (const auto& row : rows)
        if (platform::equalsIgnoreCase(row.name, text))
            return row.id;
    // A number is returned without looking for it among the rows; an id that is not listed goes on
    // to the next query.
    try {
        return number(text);
    } catch (const BadArgument&) {
        throw BadArgument(std::string("no ") + what + " " + text);
    }
}

void printRows(const std::vector<CarRow>& rows)
{
    for (const auto& row : rows)
        std::printf("%d\t%s\n", row.id, row.name.c_str());
}

void printCar(const Car& car)
{
    std::printf("car id\t%d\n", car.carId);
    std::printf("description\t%s\n", car.description.c_str());
    std::printf("year\t%s\t(id %d)\n", car.yearText.c_str(), car.yearId);
    std::printf("make\t%s\t(id %d)\n", car.make.c_str(), car.makeId);
    std::printf("model\t%s\t(id %d)\n", car.model.c_str(), car.modelId);
    std::printf("engine\t%s\t(id %d)\n", car.engine.c_str(), car.engineId);
    std::printf("marker\t%c\n", car.marker ? car.marker : ' ');
    std::printf("data file\t%s\n", car.dataFile.c_str());
}

// Lists the replacement vehicles and chooses none: a console has no dialog.
class ListingChooser : public VehicleChooser {
public:
    // Runs inside the lookup that run starts, so this list comes out before the line with the
    // answer. The -1 is no position in the list.
    int chooseRemapped(const std::vector<std::string>& descriptions) override
    {
        std::printf("replaced by %zu vehicles; the user would choose one of:\n",
                    descriptions.size());
        for (const auto& d : descriptions)
            std::printf("  %s\n", d.c_str());
        return -1;
    }
};

// Needs at least one argument, the command. Returns 0 when done, 1 for a car id that is not found
// and 2 for a wrong command or count; bad numbers and names leave as exceptions.
int run(const std::string& path, const std::vector<std::string>& args)
{
    const std::string& command = args[0];
    CarDb db(path);
    if (command == "years" && args.size() == 1) {
        printRows(db.years());
    } else if (command == "makes" && args.size() == 2) {
        printRows(db.makes(number(args[1])));
    } else if (command == "models" && args.size() == 3) {
        std::int32_t year = number(args[1]);
        printRows(db.models(year, idOf(db.makes(year), args[2], "make")));
    } else if (command == "engines" && args.size() == 4) {
        // Each name is looked up in the list that the choices before it allow, so the order year,
        // make, model cannot change.
        std::int32_t year = number(args[1]);
        std::int32_t make = idOf(db.makes(year), args[2], "make");
        std::int32_t model = idOf(db.models(year, make), args[3], "model");
        // The car id printed is what engineName returns for the row; the engine's name comes from
        // the row itself.
        for (const auto& row : db.engines(year, make, model))
            std::printf("%d\t%s\tcar id %d\n", row.id, row.name.c_str(),
                        db.engineName(year, make, model, row.id));
    } else if (command == "find" && args.size() == 2) {
        Car car = db.find(number(args[1]), true);
        // A record with car id 0 stands for no vehicle found.
        if (car.carId == 0) {
            std::fprintf(stderr, "cardb: car id %s is not in the vehicle file\n", args[1].c_str());
            return 1;
        }
        printCar(car);
    } else if (command == "remap" && (args.size() == 2 || args.size() == 3)) {
        std::int32_t carId = number(args[1]);
        if (db.find(carId, true).carId != carId) {
            std::fprintf(stderr, "cardb: car id %d is not in the vehicle file\n", carId);
            return 1;
        }
        // The path is made full first, because a bare "main.car" names no folder to take.
        FolderLocations locations({platform::folderPart(platform::fullPath(path))});
        ListingChooser chooser;
        // Both registrations hold addresses of locals in this branch, so they are set back to null
        // once the lookup has answered. The local file and the mode are set before the lookup too;
        // without MODE the mode is 0.
        setDataLocations(&locations);
        setVehicleChooser(&chooser);
        VehicleIndex& index = vehicleIndex();
        index.setLocalFile(path);
        index.setMode(args.size() == 3 ? number(args[2]) : 0);
        Car answer = index.lookup(carId);
        setVehicleChooser(nullptr);
        setDataLocations(nullptr);
        // Three outcomes: id 0 means no vehicle, the same id means no replacement, and a different
        // id is a replacement, printed in full.
        if (answer.carId == 0)
            std::printf("car id %d: no vehicle on this data\n", carId);
        else if (answer.carId == carId)
            std::printf("car id %d stands for itself\n", carId);
        else
            printCar(answer);
    } else {
        return usage();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Three entries are the program, FILE and a command, so args below is never empty when run
    // reads its first element. A FILE that starts with a dash must be given as "./-name".
    if (auto exit = tools::checkCommandLine(argc, argv, kUsage, [&] {
            return argc >= 3 && !tools::isOption(argv[1]);
        }))
        return *exit;
    platform::MessageBoxes::setDefaultCaption("cardb");
    // args[0] is the command and its operands start at args[1], so the counts tested in run
    // include the command.
    std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return run(argv[1], args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cardb: %s: %s\n", argv[1], e.what());
    }
    return 1;
}
