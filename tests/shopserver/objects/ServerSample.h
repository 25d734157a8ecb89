#pragma once
// The sample installation for the tests of BRiShop's servers.

#include <string>

#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::test {

// The sample installation in the folder `name` of `dir`, its BRiShop set to take a free port.
inline void writeServerSample(const TempDir& dir, const std::string& name)
{
    sample::writeSampleInstallation(dir.file(name));
    std::string ini = dir.read(name + "/kez.ini");
    const std::string fixed = "HTTPPort=56134";
    ini.replace(ini.find(fixed), fixed.size(), "HTTPPort=0");
    dir.write(name + "/kez.ini", ini);
}

}  // namespace kez::test
