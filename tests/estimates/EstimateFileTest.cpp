// Estimate files: saving and loading through the shared index, serial numbers, renaming, "New
// From Prev", the current estimate's prompts, and what several processes and a killed save leave
// in the folder.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateService.h"
#include "platform/os/ByteCodec.h"
#include "tests/estimates/EstimateStorageFixture.h"
#include "tools/sample/SampleEstimates.h"

namespace {

using namespace kez;

// Saves, loads, renames and damages estimate files in a temporary folder and compares what is on
// disk with what the objects report. Helpers build a small estimate, flatten its lines to text,
// and read the index or one file afresh, so a check does not lean on the object that did the
// saving. Faults come from cut, padded or foreign files and from a folder change hook that throws
// or kills the process at a named step. Child processes share the folder to test concurrent and
// interrupted saves. The later tests drive the holder of the current estimate through scripted
// message boxes and dialog answers.
std::unique_ptr<EstimateNode> part(const std::string& description, const std::string& price)
{
    auto line = std::make_unique<EstimateNode>();
    line->setDescription(description);
    line->setKind(EstimateNode::PartKind);
    line->setTaxClass(EstimateNode::PartsTaxed);
    line->setQuantity("1");
    line->setTypedPrice(price);
    return line;
}

// Joins the lines in layout order, each closed by a semicolon, so one string comparison checks
// content, order and count: pads followed by a rotor give "Front Brake Pads;Rotor;".
std::string linesOf(Estimate& estimate)
{
    std::string text;
    estimate.layoutLines([&](EstimateNode& line) { text += line.displayText() + ";"; });
    return text;
}

class EstimateFileTest : public kez::test::EstimateStorageFixture {
protected:
    // A new estimate for the customer with one part.
    std::unique_ptr<Estimate> newEstimate(const std::string& customer,
                                          const std::string& line = "Front Brake Pads")
    {
        auto estimate = std::make_unique<Estimate>();
        estimate->info().setCustomerName(customer);
        estimate->addNode(part(line, "54.99"));
        return estimate;
    }
    // Loads the index from disk on every call, so the entries returned are the ones another
    // program sharing the folder would find.
    std::vector<EstimateDirEntry> index() const
    {
        EstimateDirectory directory(folder());
        directory.load();
        return directory.entries();
    }
    // Reads the file without going through the locking constructor, so a test can look at an
    // estimate while another object still holds its lock.
    std::unique_ptr<Estimate> stored(const std::string& fileName) const
    {
        return Estimate::readFile(estimatePath(fileName));
    }
};

TEST_F(EstimateFileTest, AFirstSaveNumbersNamesAndLocksTheEstimate)
{
    auto estimate = newEstimate("Maria Garcia");
    ASSERT_TRUE(estimate->save());
    EXPECT_EQ(dialogs_.nameAsked, 1);
    EXPECT_EQ(host_.events, std::vector<int>{Estimate::kSaveEvent});
    EXPECT_EQ(estimate->serialNumber(), 1000);
    // The number file holds the next number, not the one just given: the bytes E9 03 00 00, lowest
    // first, are 0x3E9 or 1001, while this estimate got 1000.
    EXPECT_EQ(dir_.read("estimate/ENF.DAT"), std::string("\xE9\x03\0\0", 4));
    EXPECT_EQ(estimate->info().fileName(), "00000000.KEZ");
    EXPECT_EQ(estimate->info().olderFileName(), "00000000.EST");
    EXPECT_FALSE(estimate->info().lastSaved().empty());
    // On a first save both times are the same; a check for equality also catches one of them being
    // taken from a second look at the clock.
    EXPECT_EQ(estimate->info().firstSaved(), estimate->info().lastSaved());
    EXPECT_FALSE(estimate->hasUnsavedData());
    EXPECT_TRUE(inFolder("00000000.LOC"));
    EXPECT_TRUE(inFolder("00000000.EST"));
    EXPECT_EQ(estimateLockKeeper().fileName(), estimatePath("00000000.LOC"));

    auto entries = index();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Maria Garcia");
    EXPECT_EQ(entries[0].serialNumber, 1000);
    EXPECT_EQ(entries[0].guid, estimate->info().guid());
    EXPECT_EQ(entries[0].savedText, estimate->info().lastSaved());

    // Saving again with nothing changed asks nothing.
    EXPECT_TRUE(estimate->save());
    // The count is still 1 from the first save, which shows that the name dialog was not opened
    // again.
    EXPECT_EQ(dialogs_.nameAsked, 1);
    // Destroying the estimate is what gives the lock up; while the object lives, other users of
    // the folder find the ".LOC" file.
    estimate.reset();
    EXPECT_FALSE(inFolder("00000000.LOC"));
}

TEST_F(EstimateFileTest, ALoadedEstimateIsTheSavedOne)
{
    // Kept outside the block so that the saved object, and its lock, are gone before the same file
    // is loaded. The text is taken after the save, so it includes the serial number and save times
    // that the save filled in.
    std::string written;
    {
        auto estimate = newEstimate("Tran Nguyen");
        estimate->info().setVid("1HGCD5634RA071224");
        estimate->info().setCar(carRecordOf(kez::test::sampleCar(1068, "Cherokee")));
        estimate->rates().setValueText(EstimateRateValues::LaborRate1, "99.00");
        estimate->save();
        std::ostringstream out;
        estimate->write(out);
        written = out.str();
    }
    // The vehicle in the program must match the one in the estimate, otherwise loading would ask
    // which one counts and the check for zero questions would fail.
    host_.current = kez::test::sampleCar(1068, "Cherokee");  // the estimate's own vehicle
    Estimate loaded("00000000.KEZ");
    EXPECT_FALSE(loaded.lockFailed());
    EXPECT_TRUE(loaded.isSaved());
    EXPECT_FALSE(loaded.hasUnsavedData());
    EXPECT_EQ(dialogs_.vehicleAsked, 0);
    std::ostringstream out;
    loaded.write(out);
    // Comparing the whole written form covers fields that have no check of their own below, such
    // as the labor rate and the line's price.
    EXPECT_EQ(out.str(), written);
    EXPECT_EQ(loaded.serialNumber(), 1000);
    EXPECT_EQ(loaded.info().vid(), "1HGCD5634RA071224");
    EXPECT_EQ(loaded.info().vehicleText(), "1995 Jeep Cherokee 4.0L L6 VIN S");
    EXPECT_TRUE(inFolder("00000000.LOC"));
}

TEST_F(EstimateFileTest, ALoadedEstimateOfAnotherVehicleAsksWhichOneCounts)
{
    {
        auto estimate = newEstimate("Raj Patel");
        estimate->info().setCar(carRecordOf(kez::test::sampleCar(1068, "Cherokee")));
        estimate->save();
    }
    // Differs from the estimate's vehicle only by what the sample car is given, 1070 against 1068,
    // and that is enough to raise the question.
    host_.current = kez::test::sampleCar(1070, "Wrangler");
    {
        // Under the dialog's preset answer the estimate keeps its own vehicle, 1068. The block
        // ends the object's life so its lock is free for the second load, and nothing is saved, so
        // that load meets the same conflict.
        Estimate cancelled("00000000.KEZ");
        EXPECT_EQ(dialogs_.vehicleAsked, 1);
        EXPECT_EQ(cancelled.info().carId(), 1068);
    }
    dialogs_.vehicleAnswer = EstimateDialogs::Accepted;
    dialogs_.takeCurrentVehicle = true;
    Estimate taken("00000000.KEZ");
    EXPECT_EQ(taken.info().carId(), 1070);
}

TEST_F(EstimateFileTest, CancellingTheNameSavesNothing)
{
    // An empty name stands for a cancelled dialog. The save must then stop before it takes a
    // serial number, reserves a file or enters anything in the index.
    dialogs_.names = {""};
    auto estimate = newEstimate("");
    EXPECT_FALSE(estimate->save());
    EXPECT_EQ(estimate->serialNumber(), 0);
    EXPECT_TRUE(index().empty());
    EXPECT_FALSE(inFolder("00000000.KEZ"));
    EXPECT_TRUE(estimate->hasUnsavedData());
}

TEST_F(EstimateFileTest, ARenamedEstimateMovesToANewFile)
{
    // The temporary dies at the end of the statement and frees its lock, so the load below can
    // take it.
    newEstimate("Karen Johnson")->save();
    {
        Estimate loaded("00000000.KEZ");
        loaded.addNode(part("Timing Belt", "56.57"));
        dialogs_.names = {"Karen Johnson 2"};
        // Drops the broadcasts made so far, so the comparison after the save sees just the one
        // that the renaming save sends.
        host_.broadcasts.clear();
        ASSERT_TRUE(loaded.save());
        EXPECT_EQ(loaded.info().fileName(), "00000001.KEZ");
        EXPECT_EQ(loaded.serialNumber(), 1000);  // the estimate keeps its number
        // The lock follows the estimate: once the new file is the one being edited, the old one
        // must be open to others again.
        EXPECT_FALSE(inFolder("00000000.LOC"));
        EXPECT_TRUE(inFolder("00000001.LOC"));
        EXPECT_EQ(host_.broadcasts, std::vector<int>{EstimateChangedCommand});
    }
    auto entries = index();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Karen Johnson");
    EXPECT_EQ(entries[1].name, "Karen Johnson 2");
    // The added line went to the new file alone. Under the old name the estimate stays as it was
    // first saved, which makes a rename work as a copy.
    EXPECT_EQ(linesOf(*stored("00000000.KEZ")), "Front Brake Pads;");
    EXPECT_EQ(linesOf(*stored("00000001.KEZ")), "Front Brake Pads;Timing Belt;");
}

TEST_F(EstimateFileTest, UnreadableFilesGiveTheirLockUp)
{
    newEstimate("Maria Garcia")->save();
    std::string bytes = dir_.read("estimate/00000000.KEZ");
    dir_.write("estimate/00000001.KEZ", sample::estimateIndex({}));  // no record 32000
    // Forty bytes off the end leave the record structure unfinished, so reading raises an error,
    // unlike the file above, which is well formed but holds no estimate.
    dir_.write("estimate/00000002.KEZ", bytes.substr(0, bytes.size() - 40));
    {
        Estimate empty("00000001.KEZ");
        EXPECT_FALSE(empty.lockFailed());
        EXPECT_EQ(empty.root().childCount(), 0);
        // The lock could be had, so the load did not fail for that reason, yet an estimate that
        // was not read must not keep others from the file.
        EXPECT_FALSE(inFolder("00000001.LOC"));
    }
    // When a constructor throws, there is no estimate left that could release the lock later, so
    // it has to be released before the exception leaves. The checks below look at both the file
    // and the lock keeper's own record.
    EXPECT_THROW(Estimate("00000002.KEZ"), DataStreamException);
    EXPECT_FALSE(inFolder("00000002.LOC"));
    EXPECT_EQ(estimateLockKeeper().fileName(), "");
    // A name that leads out of the estimates folder is refused with a file error, a different type
    // from the stream error of a damaged file.
    EXPECT_THROW(Estimate("../kez.ini"), FileException);
}

TEST_F(EstimateFileTest, AFileCutInsideARecordReadsWhatIsThereAndSaysSo)
{
    auto estimate = newEstimate("Maria Garcia");
    // Four more lines make five in total, which gives the cut below several records to fall
    // between and sets the limit of 5 for the child count.
    for (const char* line : {"Rotor", "Caliper", "Brake Hose", "Bleeder Screw"})
        estimate->addNode(part(line, "10.00"));
    ASSERT_TRUE(estimate->save());
    estimate.reset();
    const std::string bytes = dir_.read("estimate/00000000.KEZ");
    EXPECT_TRUE(stored("00000000.KEZ")->readWhole());
    // Cut among the lines (not inside a value, which raises the stream's error).
    for (std::size_t keep = bytes.size() * 3 / 4; keep > bytes.size() / 3; --keep) {
        dir_.write("estimate/00000001.KEZ", bytes.substr(0, keep));
        try {
            auto cut = stored("00000001.KEZ");
            // A shortened file may load without an exception, so the flag is the one sign that
            // lines are missing.
            EXPECT_FALSE(cut->readWhole()) << keep;
            EXPECT_LT(cut->root().childCount(), 5) << keep;
            return;
        } catch (const DataStreamException&) {
        }
    }
    FAIL() << "no cut between two values";
}

// The folder may be open to every user: a file made sparse or padded to gigabytes is read only as
// far as its records go, never past the bound the program reads of a file. An index or estimate
// whose records go past the bound is refused by name; what lies within is listed.
// A file of exactly the bound is read whole; one byte more is too large, read whole or as a stream.
TEST_F(EstimateFileTest, AFileOfExactlyTheBoundIsReadAndOneByteMoreIsNot)
{
    const std::string path = dir_.file("estimate/bound.bin");
    for (size_t extra : {0, 1}) {
        SCOPED_TRACE(extra);
        dir_.write("estimate/bound.bin", "");
        // Sets the length without writing the contents, so a file of the full bound costs little
        // time or, where holes are supported, disk space.
        std::filesystem::resize_file(path, kMaxEstimateFileBytes + extra);
        std::string bytes;
        // Successful calls do not reset errno, so it is cleared here; otherwise an older error
        // could make the check for 0 fail.
        errno = 0;
        EXPECT_EQ(readFile(path, bytes), extra == 0);
        // A refused file leaves the string empty instead of holding the first part, so a caller
        // cannot mistake a piece for the whole.
        EXPECT_EQ(bytes.size(), extra == 0 ? kMaxEstimateFileBytes : 0);
        EXPECT_EQ(errno, extra == 0 ? 0 : EFBIG);

        const size_t bound = 16;
        dir_.write("estimate/bound.bin", std::string(bound + extra, 'x'));
        EstimateFileStream stream(path, bound);
        std::string read(std::istreambuf_iterator<char>(stream.in()), {});
        // The stream hands out 16 bytes for a file of 16 and for one of 17, so the count cannot
        // tell them apart; only pastBound() does.
        EXPECT_EQ(read.size(), bound);
        EXPECT_EQ(stream.pastBound(), extra == 1);
    }
}

TEST_F(EstimateFileTest, SparseAndPaddedFilesAreReadByTheirOwnRecords)
{
    newEstimate("Maria Garcia")->save();
    const std::string estimate = dir_.read("estimate/00000000.KEZ");
    const std::string index = dir_.read("estimate/DIR.KEZ");
    // A text value whose length runs past the bound; the file's hole gives it its zeros.
    std::string hugeText;
    // Appends three 32-bit words, 12 bytes in all, the last being a length 4096 above the bound.
    // No text follows, since the hole made later reads as zeros.
    for (std::uint32_t word : {8u, 1u, static_cast<std::uint32_t>(kMaxEstimateFileBytes) + 4096})
        platform::appendLE32(hugeText, word);
    // The first 16 bytes of a real file open a record, so the oversized value is met where a
    // reader expects one.
    const std::string begin32000 = estimate.substr(0, 16);
    const std::string begin32005 = index.substr(0, 16);
    const std::uint64_t terabyte = std::uint64_t{1} << 40;
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
        // For the refused cases this is twice the bound, so the bound is reached well before the
        // end of the file and the refusal cannot come from running out of data.
        std::uint64_t size;  // made this long with a hole
        // An index padded with zeros still lists its one entry, and zeros alone list none. The
        // entry before an oversized one counts too, which is why a refused index still expects 1.
        int entries;         // of the index; -1: the estimate is read
        bool refused;
    } cases[] = {
        {"an index made a terabyte long", "DIR.KEZ", index, terabyte, 1, false},
        {"a terabyte of nothing as the index", "DIR.KEZ", "", terabyte, 0, false},
        {"an index entry past the bound", "DIR.KEZ", index + begin32005 + hugeText,
         2 * kMaxEstimateFileBytes, 1, true},
        {"an estimate padded to 3 GB", "00000000.KEZ", estimate, std::uint64_t{3} << 30, -1, false},
        {"an estimate whose text goes past the bound", "00000000.KEZ", begin32000 + hugeText,
         2 * kMaxEstimateFileBytes, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both good files are put back first, because the case before may have left either of them
        // padded or damaged.
        dir_.write("estimate/DIR.KEZ", index);
        dir_.write("estimate/00000000.KEZ", estimate);
        dir_.write(std::string("estimate/") + c.file, c.bytes);
        std::filesystem::resize_file(dir_.file(std::string("estimate/") + c.file), c.size);
        if (c.entries >= 0) {
            EstimateDirectory directory(folder());
            directory.load();
            EXPECT_EQ(directory.entries().size(), static_cast<std::size_t>(c.entries));
            EXPECT_EQ(directory.tooLarge(), c.refused);
            if (c.refused) {
                // Written back, the index would lose what lies past the bound.
                EstimateDirectory::Update u;
                u.name = "Another";
                // The update has to fail before the file is touched; the unchanged size below
                // shows that it was not rewritten from the one entry that could be read.
                EXPECT_THROW(directory.update(u, nullptr), FileException);
                EXPECT_EQ(std::filesystem::file_size(dir_.file("estimate/DIR.KEZ")), c.size);
            }
            continue;
        }
        try {
            auto read = stored("00000000.KEZ");
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(read->info().customerName(), "Maria Garcia");
            EXPECT_TRUE(read->readWhole());
        } catch (const FileException& e) {
            EXPECT_TRUE(c.refused) << e.what();
            // The user may have many estimates, so the message must name the file that was
            // refused.
            EXPECT_NE(std::string(e.what()).find("00000000.KEZ"), std::string::npos) << e.what();
        }
    }
}

TEST_F(EstimateFileTest, ALockedEstimateIsNotRead)
{
    newEstimate("Maria Garcia")->save();
    // The saved estimate is gone and its own lock with it, so this file stands for a lock held by
    // another computer.
    dir_.write("estimate/00000000.LOC", "BAY2\r\n");
    Estimate locked("00000000.KEZ");
    EXPECT_TRUE(locked.lockFailed());
    EXPECT_EQ(locked.root().childCount(), 0);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    // Giving up a failed load must not remove a lock that this program does not own.
    EXPECT_TRUE(inFolder("00000000.LOC"));
}

TEST_F(EstimateFileTest, ASerialNumberGivenWhenPrintingIsSaved)
{
    sample::SampleEstimate old = sample::sampleEstimates()[0];
    // Serial number 0 means that none was given yet. The file and its index entry are both built
    // from this record, so they agree before the test starts.
    old.serialNumber = 0;
    dir_.write("estimate/00000000.KEZ", sample::estimateFile(old));
    dir_.write("estimate/DIR.KEZ", sample::estimateIndex({sample::indexEntryOf(old)}));
    dir_.write("estimate/ENF.DAT", sample::serialNumberFile(1500));
    Estimate loaded("00000000.KEZ");
    EXPECT_FALSE(loaded.hasUnsavedData());
    loaded.takeSerialNumber();
    EXPECT_EQ(loaded.serialNumber(), 1500);
    // Taking the number counts as a change. Without that, save() would find nothing to do and 1500
    // would be used up in the number file but missing from the estimate.
    EXPECT_TRUE(loaded.hasUnsavedData());
    ASSERT_TRUE(loaded.save());
    EXPECT_EQ(stored("00000000.KEZ")->serialNumber(), 1500);
    EXPECT_EQ(index()[0].serialNumber, 1500);
}

TEST_F(EstimateFileTest, AFailedSaveIsReportedAndChangesNothing)
{
    platform::Clock::setManual(0, 1773400000);
    newEstimate("Maria Garcia")->save();
    // Time moves on after the first save, so a save time kept from one of the failing saves would
    // differ from the one in the file.
    platform::Clock::advance(60000);
    std::string file = dir_.read("estimate/00000000.KEZ");
    std::string indexBytes = dir_.read("estimate/DIR.KEZ");
    Estimate loaded("00000000.KEZ");
    loaded.addNode(part("Rotor", "83.36"));
    // The same loaded estimate goes through both failures. It stays unsaved after the first, so
    // the second save has work to do and gets as far as the index.
    for (const char* failing : {"estimate file", "index"}) {
        SCOPED_TRACE(failing);
        setFolderChangeHook([&](const char* step) {
            if (std::string(step) == failing)
                throw FileException(MessageCode::FileError, "No space left on device", step);
        });
        EXPECT_THROW(loaded.save(), FileException);
        // Compared only when the estimate file itself fails. In the index round that step has
        // already been passed, so its bytes are left unchecked while the index must still be the
        // old one.
        if (std::string(failing) == "estimate file") {
            EXPECT_EQ(dir_.read("estimate/00000000.KEZ"), file);
        }
        EXPECT_EQ(dir_.read("estimate/DIR.KEZ"), indexBytes);
        EXPECT_EQ(loaded.info().fileName(), "00000000.KEZ");
        EXPECT_TRUE(loaded.hasUnsavedData());
        if (std::string(failing) == "estimate file") {
            EXPECT_EQ(loaded.info().lastSaved(), stored("00000000.KEZ")->info().lastSaved());
        }
    }
    // The hook refers to the loop variable, which no longer exists here, so it must be removed
    // before the next save calls it.
    setFolderChangeHook(nullptr);
    EXPECT_TRUE(loaded.save());
    EXPECT_EQ(linesOf(*stored("00000000.KEZ")), "Front Brake Pads;Rotor;");
}

TEST_F(EstimateFileTest, NewFromPreviousMakesANewEstimateOfTheLines)
{
    newEstimate("Maria Garcia")->save();
    Estimate loaded("00000000.KEZ");
    GUID guid = loaded.info().guid();
    // The line's guid is noted as well, since the new estimate must share neither its own identity
    // nor that of its lines with the old one.
    GUID lineGuid = loaded.root().child(0)->guid();
    loaded.newFromPrevious();
    EXPECT_EQ(loaded.serialNumber(), 0);
    EXPECT_NE(loaded.info().guid(), guid);
    EXPECT_NE(loaded.root().child(0)->guid(), lineGuid);
    EXPECT_EQ(loaded.info().estimateName(), "");
    EXPECT_TRUE(loaded.info().firstSaved().empty());
    // The new estimate no longer belongs to the old file, so the lock goes at once and not at the
    // next save.
    EXPECT_FALSE(inFolder("00000000.LOC"));
    dialogs_.names = {"Maria Garcia, second visit"};
    ASSERT_TRUE(loaded.save());
    EXPECT_EQ(loaded.info().fileName(), "00000001.KEZ");
    // The number file moved on to 1001 when the first estimate took 1000, and file 00000000 is
    // still in use, so both the number and the name are the next free ones.
    EXPECT_EQ(loaded.serialNumber(), 1001);
}

// Saves a few new estimates from a child process; the exit status says whether all went well.
[[noreturn]] void saveFromChild(int startSignal, const std::string& customer, int count)
{
    char go;
    // Nobody writes to the pipe. The read blocks until the last write end is closed and then
    // returns 0, so 0 is the start signal and only a negative result is an error.
    if (::read(startSignal, &go, 1) < 0)
        ::_exit(3);
    try {
        for (int i = 0; i < count; ++i) {
            Estimate estimate;
            estimate.info().setCustomerName(customer + " " + std::to_string(i));
            estimate.addNode(part("Spark Plug", "6.55"));
            if (!estimate.save())
                ::_exit(2);
        }
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

TEST_F(EstimateFileTest, TwoComputersSavingAtOnceGetTheirOwnNumbersAndKeepEverything)
{
    constexpr int kSaves = 6;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (const char* customer : {"Bay one", "Bay two"}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            // The child's copy of the write end has to be closed before this call, or the child
            // would keep its own pipe open and wait for ever.
            saveFromChild(start[0], customer, kSaves);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);  // both start now
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    auto entries = index();
    // Two children with six saves each make 12 entries; fewer would mean that one process wrote
    // its index over the other's.
    ASSERT_EQ(entries.size(), 2u * kSaves);
    std::set<std::string> files, names;
    std::set<std::int32_t> serials;
    for (const auto& e : entries) {
        files.insert(e.fileName);
        serials.insert(e.serialNumber);
        names.insert(e.name);
        // Opening the listed file and comparing names finds a file that two saves both wrote,
        // which counting the entries would not show.
        EXPECT_EQ(stored(e.fileName)->info().estimateName(), e.name);
    }
    EXPECT_EQ(files.size(), entries.size());
    EXPECT_EQ(serials.size(), entries.size());
    EXPECT_EQ(names.size(), entries.size());
    // Together with 12 different numbers this shows that counting began at the default of 1000 and
    // that no number was given twice.
    EXPECT_EQ(*serials.begin(), 1000);
    EXPECT_FALSE(inFolder("ENF.LOC"));
}

TEST_F(EstimateFileTest, ASaveKilledAtAnyStepLeavesTheOldOrTheNewEstimateWhole)
{
    newEstimate("Maria Garcia")->save();
    const std::string estimates = dir_.file("estimate");
    const std::string snapshot = dir_.file("snapshot");
    // Taken after the first estimate gave its lock up, so no run starts with a lock file in the
    // folder.
    std::filesystem::copy(estimates, snapshot);
    const std::string before = "Front Brake Pads;";
    const std::string after = "Front Brake Pads;Rotor;";
    int steps = 0;
    // Run number n kills the child at its change number n, counted from 0. Once n reaches the
    // number of changes the child makes, it finishes by itself and the loop ends, so a step added
    // to saving is covered without touching this test.
    for (;; ++steps) {
        // Each run starts from the folder as the first save left it.
        std::filesystem::remove_all(estimates);
        std::filesystem::copy(snapshot, estimates);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int seen = 0;
            setFolderChangeHook([&](const char*) {
                // SIGKILL cannot be caught, so no destructor or handler tidies up and the folder
                // stays as a power cut in the program would leave it.
                if (seen++ == steps)
                    ::raise(SIGKILL);
            });
            try {
                Estimate loaded("00000000.KEZ");
                loaded.addNode(part("Rotor", "83.36"));
                loaded.save();
                newEstimate("Tran Nguyen", "Spark Plug")->save();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        bool killed = WIFSIGNALED(status);
        ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

        // Every estimate the index lists reads whole; the first one is one version or the other.
        auto entries = index();
        ASSERT_GE(entries.size(), 1u);
        // The first estimate is listed whatever the step; the second one joins it only if its save
        // got as far as the index.
        ASSERT_LE(entries.size(), 2u);
        std::string first = linesOf(*stored("00000000.KEZ"));
        EXPECT_TRUE(first == before || first == after) << first;
        if (entries.size() == 2) {
            // A listed estimate must have its complete file, which holds only if the file is
            // finished before the index names it.
            EXPECT_EQ(linesOf(*stored(entries[1].fileName)), "Spark Plug;");
        }
        if (!killed)
            break;
    }
    // Guards the test itself: if the hook were not called, the first child would finish and the
    // loop would end with nothing tested.
    EXPECT_GE(steps, 8);
}

class CurrentEstimateTest : public kez::test::EstimateStorageFixture {
protected:
    CurrentEstimate current_;
};

// Walks one holder through its answers in order. estimate(true) makes an estimate when there is
// none, while estimate(false) only returns the present one or null, which is how the test sees
// whether confirmSave() let it go.
TEST_F(CurrentEstimateTest, ClosingAsksToSaveOnlyUnsavedData)
{
    EXPECT_TRUE(current_.confirmSave());
    Estimate* estimate = current_.estimate(true);
    EXPECT_EQ(current_.estimate(false), estimate);
    EXPECT_TRUE(current_.confirmSave());  // new and empty: no question
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
    EXPECT_EQ(current_.estimate(false), nullptr);

    current_.estimate(true)->info().setCustomerName("Raj Patel");
    current_.estimate(false)->addNode(part("Water Pump", "97.61"));
    platform::MessageBoxes::script({IDCANCEL});
    EXPECT_FALSE(current_.confirmSave());
    ASSERT_NE(current_.estimate(false), nullptr);
    const auto& box = platform::MessageBoxes::log().back();
    EXPECT_EQ(box.text, "The current estimate \"Raj Patel\"\rcontains information that has not "
                        "been saved.\rWould you like to save this estimate? (WARNING #2010)");
    EXPECT_EQ(box.helpId, 3049u);

    dialogs_.names = {""};
    platform::MessageBoxes::script({IDYES});
    // Answering Yes is not enough: the save did not take place, so closing must be refused or the
    // user would lose the estimate.
    EXPECT_FALSE(current_.confirmSave());  // the name dialog was cancelled
    EXPECT_NE(current_.estimate(false), nullptr);
    EXPECT_FALSE(inFolder("DIR.KEZ"));

    platform::MessageBoxes::script({IDNO});
    host_.broadcasts.clear();
    EXPECT_TRUE(current_.confirmSave());
    EXPECT_EQ(current_.estimate(false), nullptr);
    EXPECT_EQ(host_.broadcasts, std::vector<int>{EstimateChangedCommand});
}

// The first prompt after a hand-over opened offers three choices instead of the usual question.
TEST_F(CurrentEstimateTest, APendingHandOverOffersToKeepTheEstimate)
{
    using Choice = EstimateDialogs::HandOverSave;
    struct Case {
        const char* name;
        Choice choice;
        // What confirmSave() returns, true meaning that the caller may go on.
        bool result;
        bool kept;
        // Tells the later steps of the hand-over to leave the current estimate in place; only the
        // "keep" answer sets it.
        bool keepFlag;
        bool saved;
    };
    const Case cases[] = {
        {"cancel", Choice::Cancelled, false, true, false, false},
        {"keep", Choice::KeepCurrent, true, true, true, false},
        {"discard", Choice::Discard, true, false, false, false},
        {"save first", Choice::SaveFirst, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The service state is global, so it is reset for each case, and the old estimate is
        // dropped so that the kept one does not carry over.
        estimateServiceState() = EstimateServiceState{};
        estimateServiceState().handOverPending = true;
        current_.discard();
        current_.estimate(true)->info().setCustomerName("Raj Patel");
        current_.estimate(false)->addNode(part("Water Pump", "97.61"));
        dialogs_.handOverAsked = 0;
        dialogs_.handOverAnswer = c.choice;
        EXPECT_EQ(current_.confirmSave(), c.result);
        EXPECT_EQ(dialogs_.handOverAsked, 1);
        // The pending mark goes whatever the answer, including Cancel, so the three choices are
        // offered once.
        EXPECT_FALSE(estimateServiceState().handOverPending);
        EXPECT_EQ(current_.estimate(false) != nullptr, c.kept);
        EXPECT_EQ(estimateServiceState().keepCurrentEstimate, c.keepFlag);
        // Works because "save first" is the last case; the index it writes stays in the folder and
        // would upset a case placed after it.
        EXPECT_EQ(inFolder("DIR.KEZ"), c.saved);
    }
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
    // Consumed: the next prompt is the usual question.
    platform::MessageBoxes::script({IDNO});
    current_.estimate(true)->addNode(part("Water Pump", "97.61"));
    EXPECT_TRUE(current_.confirmSave());
    EXPECT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(dialogs_.handOverAsked, 1);
    estimateServiceState() = EstimateServiceState{};
}

TEST_F(CurrentEstimateTest, ASaveThatFailsKeepsTheEstimate)
{
    current_.estimate(true)->info().setCustomerName("Raj Patel");
    current_.estimate(false)->addNode(part("Water Pump", "97.61"));
    setFolderChangeHook([](const char* step) {
        if (std::string(step) == "estimate file")
            throw FileException(MessageCode::FileError, "No space left on device", step);
    });
    platform::MessageBoxes::script({IDYES});
    // The exception from save() does not reach the caller: it becomes a message box with its text,
    // and the false result keeps the estimate open.
    EXPECT_FALSE(current_.confirmSave());
    EXPECT_NE(current_.estimate(false), nullptr);
    EXPECT_NE(platform::MessageBoxes::log().back().text.find("No space left"), std::string::npos);
}

TEST_F(CurrentEstimateTest, LoadingALockedEstimateLeavesANewOne)
{
    EXPECT_EQ(current_.load(), nullptr);  // nothing chosen
    {
        // The estimate lives in its own block so that its lock is gone before the holder loads the
        // file.
        auto saved = std::make_unique<Estimate>();
        saved->info().setCustomerName("Karen Johnson");
        saved->addNode(part("Timing Belt", "56.57"));
        saved->save();
    }
    dialogs_.chosenFile = "00000000.KEZ";
    Estimate* loaded = current_.load();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->info().estimateName(), "Karen Johnson");

    dir_.write("estimate/00000001.KEZ", dir_.read("estimate/00000000.KEZ"));
    // A copy of a good file under a foreign lock, so the lock is the only reason the load can
    // fail.
    dir_.write("estimate/00000001.LOC", "BAY2\r\n");
    dialogs_.chosenFile = "00000001.KEZ";
    EXPECT_EQ(current_.load(), nullptr);
    // The earlier estimate was closed before the lock was tried, so after the failure the holder
    // has a fresh, empty one and not the previous one.
    ASSERT_NE(current_.estimate(false), nullptr);
    EXPECT_TRUE(current_.estimate(false)->isNewAndEmpty());
    EXPECT_FALSE(inFolder("00000000.LOC"));  // the estimate closed gave its lock up
}

}  // namespace
