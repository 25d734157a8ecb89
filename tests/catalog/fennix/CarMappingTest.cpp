/*
 * Checks how mapAPAAtoBRIMOLT and getAPAAMatch work together on sample files. The first takes a
 * code and answers with a car id, with 0 when there is a list to choose from, or with -1 when it
 * refuses; the second then hands out that list entry by entry. The library remembers the list and
 * the drill-down level between calls, so the tests reload it to start from a known state. Message
 * boxes are collected and compared as texts, except in the last test, which puts up a real window.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/fennix/BrimoltCarMapping.h"
#include "platform/gui/Display.h"
#include "platform/gui/MessageBoxWindow.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "tests/catalog/fennix/FennixFixture.h"
#include "tools/sample/SampleApaaMap.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;
using Match = fennix::BrimoltCarMapping::FoundData;

// Every entry getAPAAMatch gives until it answers 0.
std::vector<Match> allMatches()
{
    std::vector<Match> matches;
    char text[kFennixTextSize];
    std::int32_t id = 0;
    // The last entry comes together with the answer 0, so it is stored before the loop ends; for
    // code 22222 the answers 1 and 0 bring two entries. An empty list also answers 0, but with no
    // text and id 0, and adds nothing. The limit of 1000 stops a list that never ends.
    for (int more = 1; more == 1 && matches.size() < 1000;) {
        more = getAPAAMatch(text, &id);
        if (text[0] || id)
            matches.push_back({id, text});
    }
    return matches;
}

bool contains(const std::vector<Match>& list, const Match& match)
{
    for (const Match& m : list)
        if (m == match)
            return true;
    return false;
}

class CarMappingTest : public test::FennixTest {};

TEST_F(CarMappingTest, CodesAndDrillDownLeadToCarIds)
{
    const sample::VehicleFileWriter vehicles = sample::sampleVehicleFile();
    // Ids are asked of the sample file's writer, so the expectations follow its numbering.
    const std::int32_t jeep = vehicles.makeId("Jeep");
    const std::int32_t cherokee = vehicles.modelId("Jeep", "Cherokee");
    const std::int32_t engine = vehicles.engineId("4.0L L6 VIN S");
    // Drill-down choices are negative ids, which keeps them apart from the positive codes and car
    // ids.
    const Match year1995 = {-1995, "1995"};
    const Match firstYear = {-1979, "1979"};
    // A step with both lists empty does not read the matches at all, so it cannot state that a
    // list is empty.
    struct Step {
        std::int32_t code;
        std::int32_t result;
        std::vector<Match> exact;     // the whole match list, when not empty
        std::vector<Match> includes;  // entries the list holds
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Step start = {0, 0, {}, {firstYear, year1995}};
    // Each code after the first is an id that the step before it listed: year, make, model,
    // engine. Only the engine settles the car, and its answer is the car id 1068 in place of 0.
    const std::vector<Step> toJeep = {
        start,
        {-1995, 0, {}, {{-jeep, "Jeep"}}},
        {-jeep, 0, {}, {{-cherokee, "Cherokee"}}},
        {-cherokee, 0, {{-engine, "4.0L L6 VIN S"}}, {}},
        {-engine, 1068, {}, {}},
    };
    // Takes the steps by value, so toJeep stays as it is for the other cases.
    auto then = [](std::vector<Step> steps, const Step& step) {
        steps.push_back(step);
        return steps;
    };
    // A refused id is followed by a listed one to show that the level was kept. INT32_MIN is among
    // the refused because its negation does not fit in 32 bits.
    const Case cases[] = {
        {"a code of one car", {{12345, 1068, {}, {}}}},
        {"a code of two cars lists them",
         {{22222, 0, {{1068, "1995 Jeep Cherokee 4.0L L6 VIN S"},
                      {1027, "1994 Honda Accord 2.2L L4 VIN 6"}}, {}}}},
        {"a code whose only record has no car starts the drill-down",
         {{30000, 0, {}, {firstYear, year1995}}}},
        {"a car the vehicle file lacks is skipped", {{40000, 0, {}, {firstYear}}}},
        {"an unknown code", {{99999, 0, {}, {firstYear}}}},
        {"year, make, model and engine give the car", toJeep},
        {"a negative code after the car starts anew", then(toJeep, {-1995, 0, {}, {firstYear}})},
        {"a negative code without a drill-down starts one", {{-1995, 0, {}, {firstYear}}}},
        {"0 abandons a drill-down under way",
         {start, {-1995, 0, {}, {{-jeep, "Jeep"}}}, {0, 0, {}, {firstYear}},
          {-1995, 0, {}, {{-jeep, "Jeep"}}}}},
        {"an unknown code abandons a drill-down under way",
         {start, {-1995, 0, {}, {}}, {99999, 0, {}, {firstYear}}, {-1995, 0, {}, {{-jeep, "Jeep"}}}}},
        // An id the level does not list is refused as unknown; the level waits for a listed one.
        {"an unknown year", {start, {-2, -1, {}, {}}, {-1995, 0, {}, {{-jeep, "Jeep"}}}}},
        {"an unknown make",
         {start, {-1995, 0, {}, {}}, {-2001, -1, {}, {}}, {-jeep, 0, {}, {{-cherokee, "Cherokee"}}}}},
        {"an unknown engine",
         {toJeep[0], toJeep[1], toJeep[2], toJeep[3], {-1, -1, {}, {}}, toJeep[4]}},
        {"the most negative code", {start, {INT32_MIN, -1, {}, {}}, {-1995, 0, {}, {}}}},
    };
    auto unknownChoice = [](std::int32_t code) {
        return "Unknown vehicle choice (" + std::to_string(code) +
               ").  Choose one of the ids getAPAAMatch gives for this level.";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh load, a drill-down left by one case would change the next; the case of a
        // negative code without a drill-down depends on there being none.
        reloadIn(shop());
        std::vector<std::string> boxes;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i) + ": " + std::to_string(step.code));
            // Later steps build on this one's state, so a wrong answer ends the test here.
            ASSERT_EQ(mapAPAAtoBRIMOLT(step.code), step.result);
            if (step.result == -1)
                boxes.push_back(unknownChoice(step.code));
            if (step.exact.empty() && step.includes.empty())
                continue;
            // Read once and kept, because reading uses the list up.
            const std::vector<Match> matches = allMatches();
            if (!step.exact.empty()) {
                EXPECT_EQ(matches, step.exact);
            }
            for (const Match& m : step.includes)
                EXPECT_TRUE(contains(matches, m)) << m.id << " " << m.text;
        }
        // Compared as a whole after the last step, so a box from a step that was not refused fails
        // the case too.
        EXPECT_EQ(boxTexts(), boxes);
    }
}

// Past the end, on an empty list or after the last entry: an empty text, id 0 and 0.
TEST_F(CarMappingTest, MatchPastTheEndIsEmpty)
{
    // The buffer and the id start with values that cannot pass for empty, so an output left
    // untouched is noticed. The whole buffer must be zero, not just its first character.
    auto expectEmpty = [](const char* when) {
        SCOPED_TRACE(when);
        char text[kFennixTextSize];
        std::memset(text, 'x', sizeof text);
        std::int32_t id = 77;
        EXPECT_EQ(getAPAAMatch(text, &id), 0);
        EXPECT_EQ(id, 0);
        EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '\0'));
    };
    expectEmpty("before any list");
    ASSERT_EQ(mapAPAAtoBRIMOLT(22222), 0);
    // Reading both entries uses up the list; the two calls after it show that the end stays the
    // end.
    EXPECT_EQ(allMatches().size(), 2u);
    expectEmpty("after the last");
    expectEmpty("again");
    std::int32_t id = 0;
    char text[kFennixTextSize];
    EXPECT_EQ(getAPAAMatch(nullptr, &id), 0);
    EXPECT_EQ(getAPAAMatch(text, nullptr), 0);
}

TEST_F(CarMappingTest, TheFilesOfTheFolderAtLoad)
{
    const std::string service =
        "  Please contact the BRIMOLT Customer Service Department at " +
        std::string(fennix::kCustomerServicePhone);
    // The expected boxes are those of the load alone, since they are compared before the code is
    // mapped.
    struct Case {
        const char* name;
        std::string map;  // empty: no file
        bool vehicles;
        std::vector<std::string> boxes;
        std::int32_t result;  // of code 12345
    };
    // A map that claims 2 records but holds 1 loads without a box, yet code 12345 finds no entry
    // and answers 0. Two equal records also answer 0, because they make a list of two instead of
    // one sure car.
    const Case cases[] = {
        {"no map", "", true, {"Error opening APAA map file." + service}, -1},
        {"not a map", sample::apaaMapFile({{12345, 1068}}, {}, "APAB"), true,
         {"Incorrect APAA file type." + service}, -1},
        {"no vehicle file", sample::apaaMapFile({{12345, 1068}}), false,
         {"Error opening Car Database file." + service}, -1},
        {"a count past the end reads as no entry", sample::apaaMapFile({{12345, 1068}}, 2), true,
         {}, 0},
        {"both there", sample::apaaMapFile({{12345, 1068}}), true, {}, 1068},
        {"two records of one car are two entries",
         sample::apaaMapFile({{12345, 1068}, {12345, 1068}}), true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (!c.map.empty())
            dir.write("apaacar.map", c.map);
        if (c.vehicles)
            sample::sampleVehicleFile().write(dir.file("brimolt.car"));
        reloadIn(dir.path());
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(mapAPAAtoBRIMOLT(12345), c.result);
        // The low four bits of a message box type are its button set; the mask leaves out icon and
        // other flags.
        for (const auto& box : platform::MessageBoxes::log())
            EXPECT_EQ(box.type & 0xF, static_cast<UINT>(MB_OK));
        // Moves the library back to the sample folder before this case's own folder goes out of
        // scope.
        reloadIn(shop());
    }
}

// The box as the user sees it: the window system's box, answered by the robot.
TEST_F(CarMappingTest, LoadBoxIsAWindowWithOnlyOk)
{
    test::TempDir dir;
    platform::MessageBoxes::setPresenter(platform::showMessageBoxWindow);
    std::vector<std::string> buttons;
    std::string shot = dir.file("no-map.png");
    // Must be in place before the reload: the box is modal, so reloadIn returns only after the
    // handler has clicked OK.
    platform::Robot::onModal([&](HWND box) {
        // Child windows with ids from 1 to 99 are taken as buttons, a range that holds IDOK and
        // the other standard answers.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgCtrlID(child) > 0 && GetDlgCtrlID(child) < 100)
                buttons.push_back(std::to_string(GetDlgCtrlID(child)));
        EXPECT_TRUE(platform::Display::saveScreenshot(box, shot));
        platform::Robot::click(box, IDOK);
    });
    reloadIn(dir.path());
    // The handler refers to locals of this test, so it is removed before they go, and the
    // presenter is reset for the tests that follow.
    platform::Robot::onModal({});
    platform::MessageBoxes::setPresenter({});
    // The folder is empty, so the vehicle file is missing too, but only the map's box is expected.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Error opening APAA map file.  Please contact the BRIMOLT Customer "
                              "Service Department at " + std::string(fennix::kCustomerServicePhone)});
    EXPECT_EQ(buttons, std::vector<std::string>{std::to_string(IDOK)});
    EXPECT_GT(dir.read("no-map.png").size(), 0u);
    // Stops here on an empty log, which the next line could not index.
    ASSERT_FALSE(platform::MessageBoxes::log().empty());
    EXPECT_EQ(platform::MessageBoxes::log()[0].answer, IDOK);
}

}  // namespace
