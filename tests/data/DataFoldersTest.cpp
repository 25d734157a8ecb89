/*
 * Runs the data folder lookup against a temporary install folder that holds an empty profile file.
 * Base folder and profile are shared settings, so the fixture sets both before a test and undoes
 * both afterwards; otherwise a later test would still point into a deleted folder. The tests cover
 * default places, then configured ones.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/DataFolders.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "tests/support/TempDir.h"

namespace {

using namespace kez;

class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("install/kez.ini", "");
        setDataBaseFolder(dir_.file("install"));
        setProfileFile(dir_.file("install/kez.ini"));
    }
    void TearDown() override
    {
        clearProfileFile();
        setDataBaseFolder("");
    }
    kez::test::TempDir dir_;
};

TEST_F(DataFoldersTest, DefaultsLieInTheBaseFolderAndAreCreated)
{
    std::string install = dir_.file("install");
    EXPECT_EQ(dataDirectory(EstimateFolder), install + "/estimate");
    EXPECT_EQ(dataDirectory(CustomItemsFolder), install + "/estimate");
    EXPECT_TRUE(dir_.exists("install/estimate"));
    EXPECT_EQ(dataDirectory(LocalDataFolder), install);
    // The value 3 is no known folder: asking for its directory gives an empty string, while
    // building a file path from it throws.
    EXPECT_EQ(dataDirectory(3), "");
    EXPECT_EQ(dataFilePath(LocalDataFolder, "cdnum.car"), install + "/cdnum.car");
    EXPECT_THROW(dataFilePath(3, "x"), std::invalid_argument);
}

TEST_F(DataFoldersTest, ConfiguredFolderIsCreatedAlongItsPath)
{
    platform::Drives::define({'D', dir_.file("d"), DRIVE_FIXED, "", 0});
    dir_.write("d/.keep", "");
    setDataDirectory(CacheFolder, "D:\\A\\B\\C");
    EXPECT_EQ(dataDirectory(CacheFolder), "D:\\A\\B\\C");
    EXPECT_TRUE(dir_.exists("d/A/B/C"));
    platform::Drives::remove('D');

    setDataDirectory(EstimateFolder, "");  // an empty value falls back to the default
    EXPECT_EQ(dataDirectory(EstimateFolder), dir_.file("install") + "/estimate");
}

}  // namespace
