#pragma once
// What the BRiShop object tests share: a registry hive and an installation folder of the test's
// own (its settings let the HTTP server take a free port), and helpers over the hive.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/DataHost.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "settings/ProfileFunctions.h"
#include "tests/support/TempDir.h"

namespace kez::test {

inline constexpr const char* kClientsKey =
    "HKEY_LOCAL_MACHINE\\Software\\Brimolt Corporation\\rUvir\\clients";
inline constexpr const char* kCatalogKey = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\QSCatalog";

class ShopHive {
public:
    ShopHive()
    {
        if (const char* saved = std::getenv("KEZ_REGISTRY"))
            saved_ = saved;
        ::setenv("KEZ_REGISTRY", dir_.file("hive.reg").c_str(), 1);
        platform::Registry::writeString(kInstallationKey, "Path", dir_.path());
        dir_.write("kez.ini", "[rUvir]\r\nHTTPPort=0\r\n");
        setProfileFile(dir_.file("kez.ini"));
    }
    ~ShopHive()
    {
        clearProfileFile();
        ::setenv("KEZ_REGISTRY", saved_.c_str(), 1);
    }
    ShopHive(const ShopHive&) = delete;
    ShopHive& operator=(const ShopHive&) = delete;

    const TempDir& folder() const { return dir_; }

private:
    TempDir dir_;
    std::string saved_;
};

// The name a shop-management system on this computer opens the servers with.
inline std::string thisComputer()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    GetComputerNameA(name, &size);
    return std::string(name, size);
}

}  // namespace kez::test
