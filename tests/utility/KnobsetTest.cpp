// Knobset2's save: "kez.ini" copied to "kez2.ini" first, then the three keys written together;
// a missing settings file or a failed copy writes nothing and says so.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/Profile.h"
#include "tests/utility/UtilityFixture.h"
#include "utility/KnobsetOptions.h"

namespace kez::test {
namespace {

// One row of the save test: the choice handed to the save and the texts its keys must then hold.
// The three keys need only two expected texts, since "NoMaint" and "NoPNL" are both compared with
// the maintenance text.
struct ChoiceCase {
    const char* name;
    KnobsetChoice choice;
    const char* estimating;
    const char* maintenance;
};

class KnobsetChoices : public UtilityFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(KnobsetChoices, WritesTheThreeKeys)
{
    const auto& c = GetParam();
    // The file starts with a value that no row expects and without the other two keys. A key left
    // unwritten therefore shows up as "5" or as the default "-" and cannot pass for a saved one.
    write("install/kez.ini", "[Options]\nNoEWS=5\n");
    EXPECT_EQ(saveKnobsetOptions(file("install"), c.choice), KnobsetResult::Saved);
    platform::ProfileFile ini(file("install/kez.ini"));
    EXPECT_EQ(ini.readString("Options", "NoEWS", "-"), c.estimating);
    EXPECT_EQ(ini.readString("Options", "NoMaint", "-"), c.maintenance);
    EXPECT_EQ(ini.readString("Options", "NoPNL", "-"), c.maintenance);
    // The copy must hold the bytes from before the save; a copy made after the keys were written
    // would differ.
    EXPECT_EQ(read("install/kez2.ini"), "[Options]\nNoEWS=5\n");
}

const ChoiceCase kChoices[] = {
    {"Both", {true, true}, "1", "1"},
    {"MaintenanceOnly", {false, true}, "0", "1"},
    {"Neither", {false, false}, "0", "0"},
};

INSTANTIATE_TEST_SUITE_P(Choices, KnobsetChoices, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

using KnobsetTest = UtilityFixture;

TEST_F(KnobsetTest, SecondSaveKeepsTheFirstResultInTheCopy)
{
    saveKnobsetOptions(file("install"), {true, true});
    std::string first = read("install/kez.ini");
    // The opposite choice makes the two saves differ, so a copy left over from the first save
    // would not match.
    saveKnobsetOptions(file("install"), {false, false});
    EXPECT_EQ(read("install/kez2.ini"), first);
}

TEST_F(KnobsetTest, NothingWrittenWithoutACopy)
{
    EXPECT_EQ(saveKnobsetOptions(file("elsewhere"), {}), KnobsetResult::NoSettingsFile);
    EXPECT_FALSE(exists("elsewhere/kez2.ini"));

    // A folder standing under the copy's name makes the copying fail although the settings file is
    // there.
    std::filesystem::create_directories(file("install/kez2.ini"));  // cannot be replaced
    std::string before = read("install/kez.ini");
    EXPECT_EQ(saveKnobsetOptions(file("install"), {}), KnobsetResult::CopyFailed);
    EXPECT_EQ(read("install/kez.ini"), before);
    EXPECT_NE(knobsetMessage(KnobsetResult::CopyFailed, "x").find("Error saving setting"),
              std::string::npos);
}

}  // namespace
}  // namespace kez::test
