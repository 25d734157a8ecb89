#include "tools/sample/SampleCatalog.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <vector>

#include "platform/os/CodePage.h"

extern char** environ;

namespace kez::sample {

namespace {

// Texts below write GS as '|', RS as '^' and ETB as '$'.
std::u16string wire(std::string_view text)
{
    std::u16string out;
    for (char16_t c : platform::utf8ToUtf16(text))
        out += c == u'|' ? char16_t{0x1D} : c == u'^' ? char16_t{0x1E} : c == u'$' ? char16_t{0x17}
                                                                                     : c;
    return out;
}

struct Line {
    const char* supplier;
    const char* verb;
    const char* parameters;
    std::int32_t status;
    const char* response;
};

// The sample vehicles: 1995 and 1996; the AAIA codes of car 1068 (12345, 12347 and 22222) all
// reach the 4.0L Cherokee, so the car maps to one catalog vehicle; car 1027 has 22222 and 33333,
// the 1995 Accord, so it maps to two.
const Line kVehicleTree[] = {
    {"*", "VY", "", 0, "Y|1995|1996|^$"},
    {"*", "VM", "1995|", 0, "Y|Jeep|7|JE|Honda|12|HO|^$"},
    {"*", "VM", "1996|", 0, "Y|Jeep|7|JE|^$"},
    {"*", "VM", "*", 0, "N|^$"},
    {"*", "Vm", "1995|7|", 0, "Y|Cherokee|123|Grand Cherokee|124|^$"},
    {"*", "Vm", "1996|7|", 0, "Y|Cherokee|123|^$"},
    {"*", "Vm", "1995|12|", 0, "Y|Accord|210|^$"},
    {"*", "Vm", "*", 0, "N|^$"},
    {"*", "VE", "1995|7|123|0|0|", 0, "Y|4.0L L6 VIN S|41|2.5L L4 VIN P|42|^$"},
    {"*", "VE", "1995|7|124|0|0|", 0, "Y|5.2L V8 VIN Y|51|^$"},
    {"*", "VE", "1995|12|210|0|0|", 0, "Y|2.2L L4 VIN 6|61|^$"},
    {"*", "VE", "1996|7|123|0|0|", 0, "Y|4.0L L6 VIN S|41|^$"},
    {"*", "VE", "*", 0, "N|^$"},
    {"*", "vY", "12345|", 0, "Y|1995|^$"},
    {"*", "vY", "12347|", 0, "Y|1995|^$"},
    {"*", "vY", "22222|", 0, "Y|1995|^$"},
    {"*", "vY", "33333|", 0, "Y|1995|^$"},
    {"*", "vY", "*", 0, "N|^$"},
    {"*", "vM", "12345|1995|", 0, "Y|Jeep|7|^$"},
    {"*", "vM", "12347|1995|", 0, "Y|Jeep|7|^$"},
    {"*", "vM", "22222|1995|", 0, "Y|Jeep|7|^$"},
    {"*", "vM", "33333|1995|", 0, "Y|Honda|12|^$"},
    {"*", "vM", "*", 0, "N|^$"},
    {"*", "vm", "12345|1995|7|", 0, "Y|Cherokee|123|^$"},
    {"*", "vm", "12347|1995|7|", 0, "Y|Cherokee|123|^$"},
    {"*", "vm", "22222|1995|7|", 0, "Y|Cherokee|123|^$"},
    {"*", "vm", "33333|1995|12|", 0, "Y|Accord|210|^$"},
    {"*", "vm", "*", 110, "No vehicle carries this AAIA code."},
    {"*", "vE", "12345|1995|7|123|0|", 0, "Y|4.0L L6 VIN S|41|^$"},
    {"*", "vE", "12347|1995|7|123|0|", 0, "Y|4.0L L6 VIN S|41|^$"},
    {"*", "vE", "22222|1995|7|123|0|", 0, "Y|4.0L L6 VIN S|41|^$"},
    {"*", "vE", "33333|1995|12|210|0|", 0, "Y|2.2L L4 VIN 6|61|^$"},
    {"*", "vE", "*", 0, "N|^$"},
};

// A part list of all six record kinds; amounts are decimal texts ("2.675" stays exact).
constexpr const char* kBrakePadParts =
    "PD|MR|TX|Northside Brakes|LC|NB|ON|1|MT|0|"
    "PR|PN|BP-1001|LP|42.50|CP|5.00|SP|38.25|PC|2|TX|Ceramic, with hardware|"
    "XD|Front disc brake pads|CC|NB|MN|Northside Brakes|MT|1|PI|101|GD|Front Brake Pads|"
    "GR|PN|BP-KIT|LP|2.675|MN|Northside Brakes|MT|2|PI|101|"
    "HR|TX|Rear|GD|Rear Brake Pads|"
    "SR|PN|Semi-metallic|TX|Material|TS|1|TR|A|"
    "DR|GN|1|GD|Pads are sold in axle sets|^$";

constexpr const char* kRotorParts =
    "PD|MR|TX|Quelsand Rotors|PR|PN|RT-2002|LP|61.99|CP|12.00|TX|Vented|MT|1|PI|102|"
    "GD|Brake Rotors|^$";

const Line kParts[] = {
    {"*", "SL", "", 0, "Quelsand Electronic Ordering|TS|Northside Parts|^$"},
    {"*", "FT", "", 0, "2026-11-01|^$"},
    {"*", "CT", "", 0, "Y|Brakes|1|Engine|2|^$"},
    {"*", "PG", "1|", 0, "Y|Disc Brakes|11|B|Drum Brakes|12|B|^$"},
    {"*", "PG", "2|", 0, "Y|Oil Filters|21|E|^$"},
    {"*", "PG", "*", 0, "N|^$"},
    {"*", "Pv", "11|^|^*", 0, "Y|BP|Brake Pad|101|1|BR|Brake Rotor|102|1|^$"},
    {"*", "Pd", "11|^|", 0, "Y|BP|Brake Pad|101|1|BR|Brake Rotor|102|1|^$"},
    {"*", "Pv", "12|^|^*", 0, "Y|BS|Brake Shoe|103|1|^$"},
    {"*", "Pd", "12|^|", 0, "Y|BS|Brake Shoe|103|1|^$"},
    {"*", "Pv", "21|^|^*", 0, "Y|OF|Oil Filter|201|1|^$"},
    {"*", "Pd", "21|^|", 0, "Y|OF|Oil Filter|201|1|^$"},
    {"*", "PV", "*rotor*", 0, "Y|BR|Brake Rotor|102|1|^$"},
    {"*", "PD", "*rotor*", 0, "Y|BR|Brake Rotor|102|1|^$"},
    {"*", "PV", "*brake*", 0, "Y|BP|Brake Pad|101|1|BR|Brake Rotor|102|1|^$"},
    {"*", "PD", "*brake*", 0, "Y|BP|Brake Pad|101|1|BR|Brake Rotor|102|1|^$"},
    {"*", "PD", "|", 0, "Y|BP|Brake Pad|101|1|BR|Brake Rotor|102|1|OF|Oil Filter|201|1|^$"},
    {"*", "Pd", "*", 3, "No part types match."},
    {"*", "Pv", "*", 3, "No part types match."},
    {"*", "PD", "*", 3, "No part types match."},
    {"*", "PV", "*", 3, "No part types match."},
    // The first part type gives part lines; the second asks a yes-or-no question, then a
    // choice list.
    {"*", "P1", "*|Brake Pad|^|^*", 0, kBrakePadParts},
    {"*", "P1", "*|Brake Rotor|^|^|^|", 0,
     "SR|BO|Does the vehicle have rear disc brakes?|501|^$"},
    {"*", "P1", "*|Brake Rotor|^|^*601|Y|*", 0, kRotorParts},
    {"*", "P1", "*|Brake Rotor|^|^*602|Y|*", 0, kRotorParts},
    {"*", "P1", "*|Brake Rotor|^|^*501|Y|*", 0, "SR|CL|Front rotor|601|Rear rotor|602|^$"},
    {"*", "P1", "*|Brake Rotor|^|^*", 0, kRotorParts},
    {"*", "P1", "*", 4, "No parts are listed for this part type."},
};

// Runs a program with the installation's hive; throws when it fails.
void runWithHive(const SampleInstallation& installation, std::vector<std::string> words)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("KEZ_REGISTRY=", 0) != 0)
            environment.emplace_back(*e);
    environment.push_back("KEZ_REGISTRY=" + installation.hivePath());
    std::vector<char*> argv, envp;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("registering with " + words.front() + " failed");
}

}  // namespace

supplier::SupplierCatalog sampleSupplierCatalog()
{
    supplier::SupplierCatalog catalog;
    auto add = [&](const Line& line) {
        catalog.add({platform::utf8ToUtf16(line.supplier), platform::utf8ToUtf16(line.verb),
                     wire(line.parameters), line.status, wire(line.response)});
    };
    for (const Line& line : kVehicleTree)
        add(line);
    for (const Line& line : kParts) {
        add(line);
        // The catalog lists part types in capitals, and a client asks for parts by the listed
        // text: the part-list answers hold for that spelling too.
        if (std::string_view(line.verb) == "P1") {
            std::string capitals = line.parameters;
            for (char& c : capitals)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (capitals != line.parameters)
                add({line.supplier, line.verb, capitals.c_str(), line.status, line.response});
        }
    }
    return catalog;
}

void installPartsCatalog(const SampleInstallation& installation)
{
    std::string catalogPath = installation.file(kSupplierCatalogFile);
    std::filesystem::create_directories(std::filesystem::path(catalogPath).parent_path());
    writeFile(catalogPath, sampleSupplierCatalog().text());
    runWithHive(installation, {KEZ_REGSVR, "-s", KEZ_PENNICOR_CATALOG});
    runWithHive(installation, {KEZ_SUPPLIER, "-RegServer", "--catalog", catalogPath});
    // The registrations wrote the hive under its lock file, which a fresh installation lacks.
    std::error_code ignored;
    std::filesystem::remove(installation.hivePath() + ".lock", ignored);
}

}  // namespace kez::sample
