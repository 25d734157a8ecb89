#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalog/fennix/BrimoltPartAccess.h"
#include "data/KezDbFile.h"
#include "tests/catalog/fennix/FennixFixture.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace {

using namespace kez;
using Texts = std::vector<std::string>;
using test::TempDir;

// Every child of the current entry as "index name".
Texts children(FennixHandle handle)
{
    Texts names;
    char text[kFennixTextSize];
    for (int more = 1; more == 1 && names.size() < 1000;) {
        std::int32_t index = -1;
        more = getSubComponent(handle, text, &index);
        if (text[0])
            names.push_back(std::to_string(index) + " " + text);
    }
    return names;
}

// Every record of the current entry.
Texts records(FennixHandle handle)
{
    Texts texts;
    char text[kFennixTextSize];
    for (int more = 1; more == 1 && texts.size() < 1000;) {
        more = getPLData(handle, text);
        if (text[0])
            texts.push_back(text);
    }
    return texts;
}

fennix::BrimoltPartAccess& accessOf(FennixHandle handle)
{
    return *fennix::fennix().handles.find(reinterpret_cast<std::uintptr_t>(handle));
}

class PartAccessTest : public test::FennixTest {
protected:
    void TearDown() override
    {
        closePartsDatabase(handle);
        FennixTest::TearDown();
    }
    FennixHandle handle = nullptr;
};

const Texts kRootChildren = {"0 Engine", "1 Brakes", "2 Electrical", "3 Suspension"};

TEST_F(PartAccessTest, WalksThePathOfComponents)
{
    handle = openPartsDatabase(1068);
    ASSERT_NE(handle, nullptr);
    // The root is not expanded before the first (re)select.
    EXPECT_EQ(children(handle), Texts{});
    EXPECT_EQ(records(handle), Texts{});

    enum Call { Select, Reselect };
    struct Step {
        Call call;
        std::int32_t index;
        std::int32_t result;
        Texts path;      // names of the path's entries' nodes, root first
        size_t current;  // index of the current entry
        Texts children;
    };
    const Texts brakes = {"Parts & Labor", "Brakes"};
    const Step steps[] = {
        {Reselect, 0, 1, {"Parts & Labor"}, 0, kRootChildren},
        {Select, 4, -1, {"Parts & Labor"}, 0, {}},   // one past the last child
        {Select, -1, -1, {"Parts & Labor"}, 0, {}},
        {Select, 1, 1, brakes, 1, {}},
        {Select, 0, -1, brakes, 1, {}},  // no children, expanded already
        {Select, 1, -1, brakes, 1, {}},
        {Reselect, 2, 0, brakes, 1, {}},
        {Reselect, -1, 0, brakes, 1, {}},
        {Reselect, 0, 1, {"Parts & Labor"}, 0, kRootChildren},
        {Select, 2, 1, {"Parts & Labor", "Electrical"}, 1, {}},
        // Sub-components beside exploded diagrams: the diagrams are no child.
        {Reselect, 0, 1, {"Parts & Labor"}, 0, kRootChildren},
        {Select, 3, 1, {"Parts & Labor", "Suspension"}, 1,
         {"0 Front Suspension", "1 Rear Suspension"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE((step.call == Select ? "select " : "reselect ") + std::to_string(step.index));
        EXPECT_EQ(step.call == Select ? selectComponent(handle, step.index)
                                      : reselectComponent(handle, step.index),
                  step.result);
        const auto& access = accessOf(handle);
        Texts path;
        for (const auto& entry : access.path())
            path.push_back(entry.node.name(true));
        EXPECT_EQ(path, step.path);
        EXPECT_EQ(access.currentIndex(), step.current);
        EXPECT_EQ(children(handle), step.children);
    }
}

// The records of a component: parts, labor, comments of groups and the levels.
TEST_F(PartAccessTest, RecordsOfPartsLaborAndGroups)
{
    handle = openPartsDatabase(1068);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(selectComponent(handle, 0), 0);  // the root: no descent, just expanded
    EXPECT_EQ(records(handle), Texts{});
    ASSERT_EQ(selectComponent(handle, 2), 1);
    EXPECT_EQ(records(handle), (Texts{
        ";PART_NAME=Parts & Labor;PART_NUMBER=56005690;PART_DESCRIPTION=Generator, "
        "remanufactured;PART_PRICE=245.00;PART_MANUFACTURER=Jeep;LEVEL=0;",
        ";LABOR_NAME=Parts & Labor;LABOR_DESCRIPTION=Generator, R&R;LABOR_WARRANTY_TIME=0.8;"
        "LABOR_REGULAR_TIME=0.9;LABOR_OPERATION_TYPE=R;LABOR_SKILL_LEVEL=B;LEVEL=0;",
        // A group holding parts gives none of its own; a part without a price keeps the key.
        ";PART_NAME=Mounting Hardware;PART_NUMBER=W500213-S;PART_DESCRIPTION=Bolt, generator "
        "mount;PART_PRICE=1.25;LEVEL=0;",
        ";PART_NAME=Mounting Hardware;PART_NUMBER=F2TZ-10153-A;PART_DESCRIPTION=Bracket, "
        "generator;PART_PRICE=;LEVEL=0;",
        // A group holding only a group is a comment one level above its contents.
        ";COMMENT=Battery Accessories;LEVEL=0;",
        // An article is a comment at its level.
        ";COMMENT=Clean the cable ends before fitting new terminals.;LEVEL=1;",
        ";PART_NAME=Terminals;PART_NUMBER=BT-1;PART_DESCRIPTION=Terminal, battery;PART_PRICE=3.40;"
        "PART_MANUFACTURER=Motorcraft;LEVEL=1;",
        // Labor without texts, operation type or skill level.
        ";LABOR_NAME=Terminals;LEVEL=1;",
    }));
    // Reading again after a reselect starts from the first record.
    ASSERT_EQ(reselectComponent(handle, 1), 1);
    EXPECT_EQ(records(handle).size(), 8u);
}

TEST_F(PartAccessTest, SearchFindsComponentsByTheBeginningOfTheirNames)
{
    struct Case {
        std::int32_t carId;
        const char* text;
        std::int32_t result;
        Texts found;
    };
    const Case cases[] = {
        {1068, "bra", 1, {"0 Brakes"}},  // "Brakes" and "BRAKES": one result
        {1068, "BRAKES", 1, {"0 Brakes"}},
        {1068, "e", 1, {"0 Engine", "1 Electrical"}},
        {1068, "akes", 0, {}},  // only in the middle
        {1027, "el", 0, {}},    // not in this vehicle's index
        {1027, "", 1, {"0 Parts & Labor", "1 Brakes", "2 Engine", "3 Suspension",
                       "4 Front Suspension", "5 Rear Suspension"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.carId) + " " + c.text);
        FennixHandle h = openPartsDatabase(c.carId);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(reselectComponent(h, 0), 1);
        EXPECT_EQ(searchComponent(h, c.text), c.result);
        EXPECT_EQ(accessOf(h).path().size(), c.result ? 2u : 1u);
        EXPECT_EQ(children(h), c.result ? c.found : kRootChildren);
        closePartsDatabase(h);
    }
    // A result is a component to descend into.
    handle = openPartsDatabase(1068);
    ASSERT_EQ(searchComponent(handle, "bra"), 1);
    EXPECT_EQ(selectComponent(handle, 0), 2);
    EXPECT_EQ(accessOf(handle).path().back().node.name(true), "Brakes");
    EXPECT_FALSE(records(handle).empty());
    EXPECT_EQ(reselectComponent(handle, 1), 1);  // the results again
    EXPECT_EQ(children(handle), Texts{"0 Brakes"});
}

// Groups that reach the same group twice, 40 deep: the walk ends rather than visit 2^40 ways.
TEST_F(PartAccessTest, WalkOfADamagedDataBaseEnds)
{
    sample::AdbWriter w("2.3");
    sample::BlockRef next = sample::addToc(w, "Bottom");
    for (int i = 0; i < 40; ++i)
        next = sample::addToc(w, "Group " + std::to_string(i), w.childListForAll({next, next}));
    sample::BlockRef section = sample::addInformationType(w, 12, w.childListForAll({next}));
    sample::AdbHeader header;
    header.itTable = w.itTable({{12, 0, 0, "Parts & Labor"}});
    header.roots = {{1, sample::addToc(w, "Parts & Labor", w.childListForAll({section}))}};
    w.setHeader(header);
    TempDir dir;
    w.write(dir.file("deep.adb"));
    KezDbFile db(dir.file("deep.adb"));
    const auto items = fennix::collectPartsAndLabor(db.rootNode(1).firstChild(), 0);
    EXPECT_GT(items.size(), 40u);
    EXPECT_LT(items.size(), 200'000u);
}

// A component's sections are read once in child order: an IT 38 section before an IT 12 one
// gives its items first; sections of other information types give none.
TEST_F(PartAccessTest, SectionsAreReadInChildOrder)
{
    sample::AdbWriter w("2.3");
    auto section = [&](std::int32_t it, const std::string& number) {
        const sample::BlockRef part = sample::addPart(
            w, sample::addPartData(w, {"Jeep", number, "1.00", "Part " + number}));
        return sample::addInformationType(w, it, w.childListForAll({part}));
    };
    const sample::BlockRef component = sample::addComponent(
        w, {"Brakes", w.childListForAll({section(38, "A-38"), section(5, "B-5"),
                                         section(12, "C-12"), section(38, "D-38")})});
    sample::AdbHeader header;
    header.itTable = w.itTable(
        {{5, 0, 0, "Specifications"}, {12, 0, 0, "Parts & Labor"}, {38, 0, 0, "Accessories"}});
    header.roots = {{1, sample::addToc(w, "Parts & Labor", w.childListForAll({component}))}};
    w.setHeader(header);
    TempDir dir;
    w.write(dir.file("order.adb"));
    KezDbFile db(dir.file("order.adb"));
    Texts numbers;
    for (const auto& item : fennix::componentItems(db.rootNode(1).firstChild()))
        numbers.push_back(item.node.number());
    EXPECT_EQ(numbers, (Texts{"A-38", "C-12", "D-38"}));
}

TEST_F(PartAccessTest, StripsMarkupSequences)
{
    const std::string m = "\x9B";
    struct Case {
        std::string text;
        std::string stripped;
    };
    const Case cases[] = {
        {"Bolt" + m + "12mM8", "BoltM8"},
        {"A" + m + "xB", "AB"},
        {"A" + m + "1" + m + "2mB", "AB"},  // a sequence inside a sequence
        {"AB" + m + "12", "AB"},            // cut by the end
        {"AB" + m, "AB"},
        {"no markup", "no markup"},
        {std::string(40000, 'a') + m + "3mz", std::string(40000, 'a') + "z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fennix::stripMarkupSequences(c.text), c.stripped) << c.text.substr(0, 20);
}

TEST_F(PartAccessTest, TextsAreCutToTheCallersBuffer)
{
    struct Case {
        size_t length;
        size_t kept;
    };
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{1023, 1023}, Case{1024, 1023},
                         Case{5000, 1023}}) {
        char buffer[kFennixTextSize + 8];
        std::memset(buffer, 'x', sizeof buffer);
        fennix::copyText(buffer, std::string(c.length, 'a'));
        EXPECT_EQ(std::strlen(buffer), c.kept) << c.length;
        EXPECT_EQ(buffer[kFennixTextSize], 'x') << "wrote past the buffer";
    }
}

// Handles the library did not give out, or closed: the empty answer, nothing touched.
TEST_F(PartAccessTest, UnknownHandlesGetTheEmptyAnswer)
{
    handle = openPartsDatabase(1068);
    ASSERT_NE(handle, nullptr);
    FennixHandle closed = openPartsDatabase(1027);
    ASSERT_NE(closed, nullptr);
    closePartsDatabase(closed);
    char text[kFennixTextSize];
    std::int32_t index = 5;
    for (FennixHandle other : {closed, static_cast<FennixHandle>(static_cast<char*>(handle) + 8),
                               reinterpret_cast<FennixHandle>(std::uintptr_t{0x1234}),
                               static_cast<FennixHandle>(nullptr)}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(other));
        EXPECT_EQ(selectComponent(other, 0), -1);
        EXPECT_EQ(reselectComponent(other, 0), 0);
        EXPECT_EQ(searchComponent(other, "b"), 0);
        EXPECT_EQ(getSubComponent(other, text, &index), 0);
        EXPECT_EQ(getPLData(other, text), 0);
        closePartsDatabase(other);
    }
    // The real handle is untouched; null pointers of the caller get 0.
    EXPECT_EQ(reselectComponent(handle, 0), 1);
    EXPECT_EQ(searchComponent(handle, nullptr), 0);
    EXPECT_EQ(getSubComponent(handle, nullptr, &index), 0);
    EXPECT_EQ(getSubComponent(handle, text, nullptr), 0);
    EXPECT_EQ(getPLData(handle, nullptr), 0);
    EXPECT_EQ(children(handle), kRootChildren);
}

// A call that comes after the library was unloaded (a shop system's thread still running while
// the process ends) gets the empty answer and touches nothing; a handle of before stays closed
// when the library is loaded again.
TEST_F(PartAccessTest, LateCallsAfterTheUnloadGetTheEmptyAnswer)
{
    handle = openPartsDatabase(1068);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(reselectComponent(handle, 0), 1);
    fennix::unloadFennix();
    char text[kFennixTextSize];
    std::int32_t index = 5;
    struct Case {
        const char* call;
        std::function<std::int64_t()> run;
        std::int64_t empty;
    };
    const Case cases[] = {
        {"mapAPAAtoBRIMOLT", [] { return mapAPAAtoBRIMOLT(12345); }, -1},
        {"getAPAAMatch", [&] { return getAPAAMatch(text, &index); }, 0},
        {"openPartsDatabase",
         [] { return static_cast<std::int64_t>(openPartsDatabase(1068) != nullptr); }, 0},
        {"selectComponent", [&] { return selectComponent(handle, 0); }, -1},
        {"reselectComponent", [&] { return reselectComponent(handle, 0); }, 0},
        {"searchComponent", [&] { return searchComponent(handle, "b"); }, 0},
        {"getSubComponent", [&] { return getSubComponent(handle, text, &index); }, 0},
        {"getPLData", [&] { return getPLData(handle, text); }, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.run(), c.empty) << c.call;
    }
    closePartsDatabase(handle);
    EXPECT_TRUE(boxTexts().empty()) << boxTexts().front();

    fennix::loadFennix({.headless = true});
    EXPECT_EQ(reselectComponent(handle, 0), 0);
    EXPECT_EQ(mapAPAAtoBRIMOLT(12345), 1068);
}

TEST_F(PartAccessTest, UnknownCarFailsWithItsBox)
{
    EXPECT_EQ(openPartsDatabase(99999), nullptr);
    EXPECT_EQ(boxTexts().back(), "Unable to open the BRIMOLT Database");
}

}  // namespace
