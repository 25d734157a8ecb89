// The estimate index "DIR.KEZ" and the serial-number file "ENF.DAT" of a shared estimates folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "data/KezException.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateNumberFile.h"
#include "estimates/EstimateTime.h"
#include "platform/os/Paths.h"
#include "tests/estimates/EstimateStorageFixture.h"
#include "tools/sample/SampleEstimates.h"

namespace {

using namespace kez;
using kez::sample::SampleDirEntry;

// Tests the shared index and the number file by writing their bytes directly, running one
// operation and loading the result again. Sample writers produce the starting files, and a helper
// enters a new estimate whose file contains just its name. The tests cover reading damaged
// entries, choosing file names, giving them back after failures, removing entries and working out
// display times. The last ones set a manual clock to study the lock around the folder, so waits
// can be measured in ticks.
class EstimateIndexTest : public kez::test::EstimateStorageFixture {
protected:
    void writeIndex(const std::vector<SampleDirEntry>& entries) const
    {
        dir_.write("estimate/DIR.KEZ", sample::estimateIndex(entries));
    }
    // Uses a new object for each look, so the result comes from the file and not from entries an
    // earlier object still remembers.
    EstimateDirectory loaded() const
    {
        EstimateDirectory index(folder());
        index.load();
        return index;
    }
    // Enters a new estimate; the file written is a marker of its name.
    EstimateDirectory::Update enterNew(const std::string& name)
    {
        EstimateDirectory::Update u;
        u.name = name;
        u.serialNumber = 1000;
        // The writer is called once the file name has been chosen, so it can use names.fileName.
        // The same update is filled in for the caller, who reads the chosen names from the
        // returned copy.
        EstimateDirectory(folder()).update(u, [&](const EstimateDirectory::Update& names) {
            dir_.write("estimate/" + names.fileName, name);
        });
        return u;
    }
};

// The name is built from the file name, so entry("00000001.KEZ", 1001) is listed as "Estimate
// 00000001.KEZ". The guid is the same in each entry made here, so it cannot be used to tell them
// apart.
SampleDirEntry entry(const char* fileName, std::int32_t serial = 1000)
{
    SampleDirEntry e;
    e.name = std::string("Estimate ") + fileName;
    e.vid = "1J4FJ68S5SL552311";
    e.saved = "20260302101500";
    e.fileName = fileName;
    e.serialNumber = serial;
    e.guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
    e.created = "20260301090000";
    return e;
}

TEST_F(EstimateIndexTest, ReadsAndWritesTheRecordsAsTheyStand)
{
    std::vector<SampleDirEntry> entries = {entry("00000000.KEZ", 1000), entry("00000001.KEZ", 1001)};
    writeIndex(entries);
    EstimateDirectory index = loaded();
    ASSERT_EQ(index.entries().size(), 2u);
    const auto& e = index.entries()[1];
    EXPECT_EQ(e.name, "Estimate 00000001.KEZ");
    EXPECT_EQ(e.vid, "1J4FJ68S5SL552311");
    EXPECT_EQ(e.serialNumber, 1001);
    EXPECT_EQ(platform::guidText(e.guid), "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
    EXPECT_EQ(timeStampText(e.created()), "20260301090000");
    // Writing back what was read gives the same bytes, so loading and saving the index does not
    // reorder or drop fields.
    EXPECT_EQ(index.bytes(), sample::estimateIndex(entries));
}

TEST_F(EstimateIndexTest, DamagedEntriesGiveWhatCanBeRead)
{
    sample::TaggedValueWriter bytes;
    sample::beginRecord(bytes, 32005);
    bytes.addString(4, "00000000.KEZ");
    bytes.addString(5, "1000");          // a serial number as text: left out
    // The digits have the right length but name month 13 and day 99, so the check is on the values
    // and not only on the form.
    bytes.addString(3, "20261399000000");  // no time: no save time
    bytes.addString(7, "");                // no creation time: now
    sample::endRecord(bytes, 32005);
    sample::beginRecord(bytes, 32005);
    bytes.addString(4, "00000001.KEZ");
    bytes.addString(7, "not a time");
    sample::endRecord(bytes, 32005);
    std::string damaged = bytes.bytes() + sample::estimateIndex({entry("00000002.KEZ")});
    // Cutting the end affects only the last record; the two before it are complete and must still
    // be listed.
    damaged.resize(damaged.size() - 30);  // the third entry is cut short
    dir_.write("estimate/DIR.KEZ", damaged);

    platform::Clock::setManual(0, 1773400000);
    EstimateDirectory index = loaded();
    ASSERT_EQ(index.entries().size(), 2u);
    EXPECT_EQ(index.entries()[0].serialNumber, 0);
    EXPECT_EQ(index.entries()[0].savedText, "");
    // An empty creation time becomes the present time, while the unreadable one in the second
    // entry becomes 0; the two cases are kept apart.
    EXPECT_EQ(index.entries()[0].created(), 1773400000);
    EXPECT_EQ(index.entries()[1].created(), 0);
}

TEST_F(EstimateIndexTest, NewEstimatesTakeTheLowestNumberNeitherIndexNorFolderHolds)
{
    EXPECT_EQ(enterNew("First").fileName, "00000000.KEZ");
    EXPECT_EQ(loaded().entries()[0].name, "First");

    // Number 00000002 is held by the index alone, as no such file exists, and 00000001 is free in
    // both places, so the gap is filled before counting on.
    writeIndex({entry("00000000.KEZ"), entry("00000002.KEZ")});
    auto second = enterNew("Gap");
    EXPECT_EQ(second.fileName, "00000001.KEZ");
    EXPECT_EQ(second.olderFileName, "00000001.EST");
    EXPECT_TRUE(parseTimeStampText(second.savedText));

    // A file another computer made without listing it yet keeps its number.
    dir_.write("estimate/00000003.KEZ", "");
    // Now 0, 1 and 2 are listed and 3 exists only as a file, so 4 is the lowest number left. The
    // file found in the folder is not entered, which leaves four entries.
    EXPECT_EQ(enterNew("After").fileName, "00000004.KEZ");
    EXPECT_EQ(dir_.read("estimate/00000004.KEZ"), "After");
    EXPECT_EQ(loaded().entries().size(), 4u);
}

TEST_F(EstimateIndexTest, UpdateChangesTheEntryButKeepsItsGuid)
{
    writeIndex({entry("00000000.KEZ"), entry("00000001.KEZ")});
    EstimateDirectory::Update u;
    u.fileName = "00000001.KEZ";
    u.name = "Renamed";
    u.vid = "VID";
    u.serialNumber = 1200;
    // A guid different from the entry's own, to show that it is ignored for an entry that is
    // already listed.
    u.guid = platform::newGuid();
    u.readOnly = 1;
    // With no writer given, only the index changes. The save time is put into the update as well,
    // which the comparison with savedText below relies on.
    EstimateDirectory(folder()).update(u, nullptr);
    EstimateDirectory index = loaded();
    ASSERT_EQ(index.entries().size(), 2u);
    const auto& e = index.entries()[1];
    EXPECT_EQ(e.name, "Renamed");
    EXPECT_EQ(e.serialNumber, 1200);
    EXPECT_EQ(e.readOnly, 1);
    EXPECT_EQ(e.savedText, u.savedText);
    EXPECT_EQ(platform::guidText(e.guid), "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");

    // A file name the index lost (it was replaced) is entered again.
    u.fileName = "00000007.KEZ";
    EstimateDirectory(folder()).update(u, nullptr);
    EXPECT_EQ(loaded().entries().back().fileName, "00000007.KEZ");
    // Here there is no older entry whose guid could be kept, so the one from the update is used.
    EXPECT_EQ(loaded().entries().back().guid, u.guid);
}

TEST_F(EstimateIndexTest, AFailedWriteLeavesTheIndexAndGivesTheNumberBack)
{
    writeIndex({entry("00000000.KEZ")});
    std::string before = dir_.read("estimate/DIR.KEZ");
    EstimateDirectory::Update u;
    // The update has no file name, so 00000001 is reserved for it before the writer runs. When the
    // writer throws, the reserved file has to go again and the exception must reach the caller
    // unchanged.
    EXPECT_THROW(EstimateDirectory(folder()).update(
                     u, [](const EstimateDirectory::Update&) { throw std::runtime_error("full"); }),
                 std::runtime_error);
    EXPECT_EQ(dir_.read("estimate/DIR.KEZ"), before);
    EXPECT_FALSE(inFolder("00000001.KEZ"));
    EXPECT_FALSE(inFolder("ENF.LOC"));
}

TEST_F(EstimateIndexTest, UpdatingSeveralSkipsAFailedOneAndGivesNumbersBackWhenTheIndexFails)
{
    auto named = [](const char* name) {
        EstimateDirectory::Update u;
        u.name = name;
        return u;
    };
    auto writeMarker = [&](std::size_t, const EstimateDirectory::Update& names) {
        if (names.name == "Broken")
            throw std::runtime_error("full");
        dir_.write("estimate/" + names.fileName, names.name);
    };
    std::vector<std::size_t> failedAt;
    auto noteFailure = [&](std::size_t i, const std::exception&) { failedAt.push_back(i); };

    std::vector<EstimateDirectory::Update> batch{named("One"), named("Broken"), named("Two")};
    // A failure of one writer is passed to the callback with its position and the rest of the
    // batch goes on. "Two" gets 00000001 because "Broken" gave that number back before the next
    // one was chosen.
    EstimateDirectory(folder()).updateAll(batch, writeMarker,
                                          EstimateDirectory::SaveTime::Now, noteFailure);
    EXPECT_EQ(failedAt, std::vector<std::size_t>{1});
    EstimateDirectory index = loaded();
    ASSERT_EQ(index.entries().size(), 2u);
    EXPECT_EQ(index.entries()[0].name, "One");
    EXPECT_EQ(index.entries()[1].name, "Two");
    EXPECT_EQ(index.entries()[1].fileName, "00000001.KEZ");  // the failed one's number came back

    // An index that cannot be replaced (a folder stands in its place): nothing is entered and the
    // files reserved for the batch are gone again.
    std::filesystem::remove(dir_.file("estimate/DIR.KEZ"));
    // The folder holds another folder, so it is not empty and a file cannot be renamed over it.
    // The writers succeed here and only the last step, replacing the index, fails.
    std::filesystem::create_directories(dir_.file("estimate/DIR.KEZ/held"));
    std::vector<EstimateDirectory::Update> more{named("Three"), named("Four")};
    EXPECT_THROW(EstimateDirectory(folder()).updateAll(more, writeMarker,
                                                       EstimateDirectory::SaveTime::Now,
                                                       noteFailure),
                 KezException);
    EXPECT_FALSE(inFolder(more[0].fileName));
    EXPECT_FALSE(inFolder(more[1].fileName));
    // Only files reserved for the failed batch are removed; the one saved by the first batch
    // stays.
    EXPECT_TRUE(inFolder("00000000.KEZ"));
}

TEST_F(EstimateIndexTest, RemovingDeletesTheFileOnlyForNamesOfTheProgram)
{
    writeIndex({entry("00000000.KEZ"), entry("00000001.KEZ"), entry("../outside.KEZ")});
    for (const char* name : {"00000000.KEZ", "00000001.KEZ", "00000005.EST"})
        dir_.write(std::string("estimate/") + name, "x");
    dir_.write("outside.KEZ", "keep");

    EstimateDirectory index(folder());
    // The object has not been loaded; removing reads the index by itself, so the other entries
    // survive the rewrite.
    index.remove("00000001.KEZ");
    index.remove("00000005.EST");  // not listed: the file goes all the same
    // The entry goes, but the name leads out of the estimates folder, so the file it points to
    // must stay.
    index.remove("../outside.KEZ");
    EstimateDirectory after = loaded();
    ASSERT_EQ(after.entries().size(), 1u);
    EXPECT_EQ(after.entries()[0].fileName, "00000000.KEZ");
    EXPECT_FALSE(inFolder("00000001.KEZ"));
    EXPECT_FALSE(inFolder("00000005.EST"));
    EXPECT_TRUE(dir_.exists("outside.KEZ"));
}

TEST_F(EstimateIndexTest, DisplayTimeFallsBackToCreationFileAndNow)
{
    platform::Clock::setManual(0, 1773400000);
    dir_.write("estimate/00000004.KEZ", "x");
    platform::setFileModifiedTime(estimatePath("00000004.KEZ"), 1773000000);
    EstimateDirEntry e;
    e.savedText = "20260302101500";
    e.setCreated(1772000000);
    EXPECT_EQ(timeStampText(e.displayTime(folder())), "20260302101500");
    // Takes the sources away one after another to show their order: save time, creation time, the
    // file's modification time, and at last the present.
    e.savedText.clear();
    EXPECT_EQ(e.displayTime(folder()), 1772000000);
    e.setCreated(0);
    e.fileName = "00000004.KEZ";
    EXPECT_EQ(e.displayTime(folder()), 1773000000);
    // The time found from the file is stored in the entry, so it has to be cleared again before
    // the last fallback can be tested.
    EXPECT_EQ(e.created(), 1773000000);  // kept
    e.setCreated(0);
    e.fileName = "00000009.KEZ";
    EXPECT_EQ(e.displayTime(folder()), 1773400000);
}

TEST_F(EstimateIndexTest, SerialNumbersComeFromTheNumberFileThenIndexThenSetting)
{
    {
        EstimateNumberFile numbers(folder());
        EXPECT_EQ(numbers.next(), 1000);  // the setting's default for an empty folder
    }
    // The four bytes, lowest first, are 0x3E9 or 1001: the file names the number to give next,
    // after 1000 was handed out.
    EXPECT_EQ(dir_.read("estimate/ENF.DAT"), std::string("\xE9\x03\0\0", 4));
    EXPECT_FALSE(inFolder("ENF.LOC"));
    EXPECT_EQ(EstimateNumberFile(folder()).next(), 1001);

    std::filesystem::remove(dir_.file("estimate/ENF.DAT"));
    writeIndex({entry("00000000.KEZ", 1041), entry("00000001.KEZ", 1007)});
    // One above the highest number listed, 1041, although the last entry has 1007; going by the
    // last entry would give out numbers already in use.
    EXPECT_EQ(EstimateNumberFile(folder()).current(), 1042);

    std::filesystem::remove(dir_.file("estimate/DIR.KEZ"));
    sample::SampleIni ini;
    ini.set("Estimate Setup", "EstimateSerialNumber", "5000");
    writeSettings(ini);
    EstimateNumberFile numbers(folder());
    numbers.set(7000);
    // A number that is set counts as used, so 7000 makes 7001 the next one, and the number file is
    // preferred to the 5000 in the settings.
    EXPECT_EQ(numbers.current(), 7001);
}

TEST_F(EstimateIndexTest, ALeftBehindNumberLockIsReplacedAfterFifteenSeconds)
{
    platform::Clock::setManual(0, 1773400000);
    dir_.write("estimate/ENF.LOC", "");
    EstimateNumberFile numbers(folder());
    EXPECT_TRUE(numbers.locked());
    // The constructor itself does the waiting. The manual clock started at 0, so its reading is
    // the time waited before the old lock was replaced.
    EXPECT_GE(platform::Clock::ticks(), EstimateFolderLock::kStaleMilliseconds);
    EXPECT_EQ(numbers.next(), 1000);
}

// The folder's work shows the wait cursor, and the wait dialog while "ENF.LOC" is waited for: a
// lock left behind never keeps the program waiting with no sign. The serial number shows the
// dialog all through taking its lock; the other users of the lock only while it is held.
TEST_F(EstimateIndexTest, WaitsOnTheFolderShowTheWaitCursorAndTheWaitDialog)
{
    const struct {
        const char* name;
        bool lockLeftBehind;
        std::function<void()> act;
        int dialogs;
    } cases[] = {
        {"a serial number", false, [&] { EstimateNumberFile(folder()).next(); }, 1},
        {"a serial number behind a lock left behind", true,
         [&] { EstimateNumberFile(folder()).next(); }, 1},
        {"the index loaded", false, [&] { loaded(); }, 0},
        {"an estimate entered", false, [&] { enterNew("Maria Garcia"); }, 0},
        {"an estimate entered behind a lock left behind", true,
         [&] { enterNew("Maria Garcia"); }, 1},
        {"a first save, its files written under the cursor", false,
         [&] {
             // The serial number is taken before the save's cursor shows; its lock shows its own.
             std::string bareSteps;
             // Collects the names of steps taken while no wait cursor shows. Taking the folder
             // lock and the serial number are left out, so an empty list means that the other
             // changes happened under the cursor.
             setFolderChangeHook([&](const char* step) {
                 const std::string name = step;
                 if (name != "folder lock" && name != "serial number" && host_.cursorDepth <= 0)
                     bareSteps += name + ";";
             });
             Estimate estimate;
             estimate.info().setEstimateName("Maria Garcia");
             estimate.info().setCustomerName("Maria Garcia");
             EXPECT_TRUE(estimate.save());
             // The hook refers to a string local to this function, so it must be removed before
             // the function returns.
             setFolderChangeHook(nullptr);
             EXPECT_EQ(bareSteps, "");
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting again from 0 makes the ticks read after the action the wait of this case alone.
        platform::Clock::setManual(0, 1773400000);
        host_.cursorsShown = host_.dialogsShown = host_.waitsWithoutSign = 0;
        if (c.lockLeftBehind)
            dir_.write("estimate/ENF.LOC", "");
        c.act();
        EXPECT_GT(host_.cursorsShown, 0);
        EXPECT_EQ(host_.dialogsShown, c.dialogs);
        EXPECT_EQ(host_.waitsWithoutSign, 0);
        // The depths must return to 0, which shows that each cursor and dialog shown was also
        // taken away.
        EXPECT_EQ(host_.cursorDepth, 0);
        EXPECT_EQ(host_.dialogDepth, 0);
        if (c.lockLeftBehind) {
            EXPECT_GE(platform::Clock::ticks(), EstimateFolderLock::kStaleMilliseconds);
        }
        estimateLockKeeper().stop();
    }
}

TEST_F(EstimateIndexTest, ANumberLockThatCannotBeHadIsReportedNotNumberedZero)
{
    platform::Clock::setManual(0, 1773400000);
    std::filesystem::create_directory(dir_.file("estimate/ENF.LOC"));  // cannot be removed
    EstimateNumberFile numbers(folder());
    EXPECT_FALSE(numbers.locked());
    EXPECT_EQ(numbers.current(), 0);
    try {
        // current() may answer 0 without the lock, but next() has to throw, since an estimate
        // saved with 0 would count as having no number.
        numbers.next();
        FAIL() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.code(), MessageCode::FileError);
    }
    EXPECT_FALSE(inFolder("ENF.DAT"));
}

}  // namespace
