#include "data/VehicleSeams.h"

#include "data/ConnectionManager.h"

namespace kez {

namespace {

VehicleChooser defaultChooser;
VehicleChooser* currentChooser = &defaultChooser;

DataLocations* currentLocations = nullptr;  // the connection manager's devices

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

VehicleChooser::NewCarChoice VehicleChooser::chooseNew(CarDb&, CarHistory&, const Car&,
                                                       const CoverageCallback&, bool)
{
    return {};
}

Car VehicleChooser::choosePrevious(CarDb&, CarHistory&, const CoverageCallback&, bool)
{
    return {};
}

int VehicleChooser::chooseRemapped(const std::vector<std::string>&) { return -1; }

std::int32_t VehicleChooser::chooseAnalyzerVehicle(SunVehicleMatch&) { return 0; }

VehicleChooser& vehicleChooser() { return *currentChooser; }

void setVehicleChooser(VehicleChooser* chooser)
{
    currentChooser = chooser ? chooser : &defaultChooser;
}

std::string joinLocationPath(const std::string& path, const std::string& name)
{
    std::string joined = path;
    bool nameHasSeparator = !name.empty() && isSeparator(name.front());
    if (!joined.empty() && isSeparator(joined.back()) && nameHasSeparator)
        joined.pop_back();
    else if (!joined.empty() && joined.back() == ':' && !name.empty() && !nameHasSeparator)
        joined += '\\';
    return joined + name;
}

std::string FolderLocations::joinPath(int location, const std::string& name)
{
    return joinLocationPath(paths_.at(static_cast<size_t>(location)), name);
}

DataLocations& dataLocations()
{
    return currentLocations ? *currentLocations : connectionManager();
}

void setDataLocations(DataLocations* locations) { currentLocations = locations; }

}  // namespace kez
