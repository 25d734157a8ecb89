#pragma once
// A shop computer for the maintenance utility's tests: an installation folder "install" with its
// settings file, the backup folder "KIVBackup" beside it, message boxes answered from a script
// and recorded, and estimates written through the estimate storage.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "estimates/EstimateDirectory.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "tests/support/TempDir.h"
#include "utility/DataBackup.h"
#include "utility/UtilityFolders.h"

namespace kez::test {

class UtilityFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        std::filesystem::create_directories(dir_.file("install"));
        std::filesystem::create_directories(dir_.file("KIVBackup"));
        dir_.write("install/kez.ini", "[Options]\nNotSplash=0\n");
        setProfileFile(dir_.file("install/kez.ini"));
        folders_.installation = dir_.file("install");
        folders_.backup = backupFolderFor(folders_.installation);
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::clearScript();
    }

    void TearDown() override
    {
        DataBackup::setCopyFailureHook({});
        DataBackup::setSwapFailureHook({});
        for (char letter : drives_)
            platform::Drives::remove(letter);
        clearProfileFile();
        platform::MessageBoxes::clearScript();
    }

    std::string file(const std::string& relative) const { return dir_.file(relative); }
    void write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(dir_.file(relative)).parent_path());
        dir_.write(relative, bytes);
    }
    std::string read(const std::string& relative) const { return dir_.read(relative); }
    bool exists(const std::string& relative) const { return dir_.exists(relative); }

    // The texts of the message boxes shown since the last call.
    std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::MessageBoxes::log())
            texts.push_back(box.text);
        platform::MessageBoxes::clearLog();
        return texts;
    }
    std::string lastMessage()
    {
        auto texts = messages();
        return texts.empty() ? std::string() : texts.back();
    }

    // The names of the files of a folder, sorted.
    std::vector<std::string> filesOf(const std::string& relative) const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.file(relative), error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // An estimate entered into a folder's index under a file name, with its bytes.
    void addEstimate(const std::string& folder, const std::string& fileName,
                     const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(dir_.file(folder));
        EstimateDirectory index{EstimateFiles(dir_.file(folder))};
        EstimateDirectory::Update update;
        update.fileName = fileName;
        update.name = name;
        update.vid = "VID-" + name;
        update.serialNumber = 1000 + static_cast<int>(name.size());
        index.update(update, [&](const EstimateDirectory::Update& u) {
            dir_.write(folder + "/" + u.fileName, bytes);
        });
    }

    void defineDrive(char letter, UINT type, const std::string& folder)
    {
        std::filesystem::create_directories(dir_.file(folder));
        platform::Drives::define({letter, dir_.file(folder), type, "", 0});
        drives_.push_back(letter);
    }

    TempDir dir_;
    UtilityFolders folders_;
    std::vector<char> drives_;
};

}  // namespace kez::test
