#pragma once
// Estimate tests run against a settings file and an estimates folder of their own.

#include <gtest/gtest.h>

#include "data/DataFolders.h"
#include "settings/ProfileFunctions.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleFiles.h"

namespace kez::test {

class EstimateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDataBaseFolder(dir_.path());
        setProfileFile(dir_.file("kez.ini"));
    }
    void TearDown() override { clearProfileFile(); }

    // Replaces "kez.ini" with the settings given.
    void writeSettings(const sample::SampleIni& ini) const { ini.write(dir_.file("kez.ini")); }
    std::string settingsText() const { return dir_.read("kez.ini"); }

    TempDir dir_;
};

}  // namespace kez::test
