#pragma once
// A machine for the copy wizard's tests: drives of the drive table over folders of a temporary
// folder (with the free space they report), a settings file "kez.ini" of the test's own, the
// catalog registry key, and message boxes answered by the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "copywizard/InstalledDiscs.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "settings/ProfileFunctions.h"
#include "tests/support/TempDir.h"

namespace kez::test {

inline const std::string kCatalogKeyPath =
    std::string("HKEY_LOCAL_MACHINE\\") + InstalledDiscs::kCatalogKey;

class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setProfileFile(settingsPath());
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::clearScript();
    }

    void TearDown() override
    {
        removeDrives();
        platform::Registry::deleteTree(kCatalogKeyPath);
        clearProfileFile();
        platform::MessageBoxes::setPresenter({});
        platform::MessageBoxes::clearScript();
    }

    void removeDrives()
    {
        for (char letter : drives_)
            platform::Drives::remove(letter);
        drives_.clear();
    }

    // A drive over the folder "drive_<letter>" (none for a CD-ROM drive without a disc).
    void defineDrive(char letter, UINT type, std::optional<unsigned long long> freeSpace = {},
                     bool medium = true)
    {
        std::string folder = dir_.file(std::string("drive_") + letter);
        std::filesystem::create_directories(folder);
        platform::Drives::define({letter, medium ? folder : "", type, "", 0});
        if (freeSpace)
            platform::Drives::setFreeSpace(letter, freeSpace);
        drives_.push_back(letter);
    }

    // The host path of a file on a drive defined above.
    std::string onDrive(char letter, const std::string& path) const
    {
        return dir_.file(std::string("drive_") + letter + "/" + path);
    }
    void writeOnDrive(char letter, const std::string& path, const std::string& bytes) const
    {
        dir_.write(std::string("drive_") + letter + "/" + path, bytes);
    }

    std::string settingsPath() const { return dir_.file("kez.ini"); }
    void writeSettings(const std::string& text) const { dir_.write("kez.ini", text); }

    void setCatalogLocation(const std::string& location) const
    {
        platform::Registry::writeString(kCatalogKeyPath, InstalledDiscs::kCatalogValue, location);
    }
    std::optional<std::string> catalogLocation() const
    {
        return platform::Registry::readString(kCatalogKeyPath, InstalledDiscs::kCatalogValue);
    }

    TempDir dir_;
    std::vector<char> drives_;
};

}  // namespace kez::test
