#pragma once
// The sample installation, written once for the test program and entered by each test as a
// shop system runs in it: its registry hive, its folder as the current folder, and the library
// loaded there (headless).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/fennix/Fennix.h"
#include "catalog/fennix/FennixLibrary.h"
#include "data/ConnectionManager.h"
#include "data/DataFolders.h"
#include "data/DataPathList.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::test {

class FennixTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sample_ = new TempDir;
        sample::writeSampleInstallation(sample_->file("shop"));
    }
    static void TearDownTestSuite()
    {
        delete sample_;
        sample_ = nullptr;
    }
    static std::string shop() { return sample_->file("shop"); }

    void SetUp() override { enter(shop()); }
    void TearDown() override { leave(); }

    // Enters the folder with the installation's hive and loads the library there.
    void enter(const std::string& folder)
    {
        if (const char* hive = std::getenv("KEZ_REGISTRY"))
            savedHive_ = hive;
        ::setenv("KEZ_REGISTRY", (shop() + "/registry.reg").c_str(), 1);
        savedFolder_ = platform::fullPath(".");
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        setDataBaseFolder(shop());
        dataPathList() = DataPathList();
        platform::MessageBoxes::clearLog();
        fennix::loadFennix({.headless = true});
    }
    // Loads the library again in another folder (the hive stays the installation's).
    void reloadIn(const std::string& folder)
    {
        fennix::unloadFennix();
        ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
        platform::MessageBoxes::clearLog();
        fennix::loadFennix({.headless = true});
    }
    void leave()
    {
        fennix::unloadFennix();
        connectionManager().clearDevices();
        clearProfileFile();
        setDataBaseFolder("");
        SetCurrentDirectoryA(savedFolder_.c_str());
        if (savedHive_)
            ::setenv("KEZ_REGISTRY", savedHive_->c_str(), 1);
        platform::MessageBoxes::clearLog();
    }

    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::MessageBoxes::log())
            texts.push_back(box.text);
        return texts;
    }

private:
    static inline TempDir* sample_ = nullptr;
    std::optional<std::string> savedHive_;
    std::string savedFolder_;
};

}  // namespace kez::test
