// The older record format: its readers, the estimate written in it, and the export's index of
// the latest 200 files.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "estimates/Estimate.h"
#include "estimates/EstimateFiles.h"
#include "estimates/OlderEstimateFiles.h"
#include "platform/os/ByteCodec.h"
#include "tests/estimates/EstimateStorageFixture.h"
#include "tools/sample/SampleEstimates.h"

namespace {

using namespace kez;
using sample::OlderRecordWriter;

// The views point into the bytes passed in, so the caller must keep those alive in a variable.
// Reading stops at the end and at a damaged record alike; damage shows only as a shorter list.
std::vector<std::string_view> records(std::string_view bytes)
{
    std::vector<std::string_view> out;
    size_t pos = 0;
    std::string_view record;
    while (readLegacyRecord(bytes, pos, record) == LegacyRead::Record)
        out.push_back(record);
    return out;
}

// Reads the first two bytes, low byte first; the field must hold at least that many.
std::int16_t shortOf(const LegacyField& f)
{
    return platform::getLEInt16(f.data.data());
}

// Reads the first four bytes as the bits of a float. In a field of eight bytes this is the first
// value only.
float floatOf(const LegacyField& f)
{
    return std::bit_cast<float>(platform::getLE32(f.data.data()));
}

// Builds a record with a second one nested in it, then checks splitting, searching and sequential
// reading. Sizes count their own head: a record head is two bytes of size and two of type, and a
// field head is laid out the same way.
TEST(OlderRecordFormatTest, ReadersTakeOnlyRecordsWhoseSizesAddUp)
{
    std::string nested = OlderRecordWriter(20010).text(215, "inner").bytes();
    // The first four bytes of the nested record are its own head. They are dropped because raw()
    // supplies a field head in their place.
    std::string record = OlderRecordWriter(20003).text(216, "Garcia").raw(20010, nested.substr(4))
                             .text(214, " 3/02/26").bytes();
    auto fields = splitLegacyRecord(record);
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 3u);
    EXPECT_EQ(legacyText((*fields)[0]), "Garcia");
    // Field 215 is not among the three outer fields, so the search has to go down into 20010 to
    // find it. Starting one byte past its offset finds nothing, as there is no second one.
    auto inner = findLegacyField(record, 215);
    ASSERT_TRUE(inner);
    EXPECT_EQ(legacyText(*inner), "inner");
    EXPECT_FALSE(findLegacyField(record, 215, inner->offset + 1));

    struct Case {
        const char* what;
        std::string bytes;
    };
    // In the first case the record claims 8 bytes, 4 of them its head, while its field claims 6
    // and only 4 are left. In the second the field claims 2, less than the 4 bytes of its own
    // head. In the third one byte follows the size the record states.
    const Case broken[] = {
        {"field past the record", std::string("\x08\x00\x23\x4E\x06\x00\xD8\x00", 8)},
        {"field smaller than its head", std::string("\x08\x00\x23\x4E\x02\x00\xD8\x00", 8)},
        {"record size not the bytes", record + "x"},
    };
    for (const auto& c : broken)
        EXPECT_FALSE(splitLegacyRecord(c.bytes)) << c.what;

    size_t pos = 0;
    std::string_view read;
    std::string file = record + std::string("\xFF\xFF\x23\x4E", 4);  // a negative size
    EXPECT_EQ(readLegacyRecord(file, pos, read), LegacyRead::Record);
    EXPECT_EQ(read, record);
    EXPECT_EQ(readLegacyRecord(file, pos, read), LegacyRead::Failed);
    // Four bytes past the record is exactly the end of the file. That must be reported as End,
    // which callers can tell from Failed.
    pos = record.size() + 4;
    EXPECT_EQ(readLegacyRecord(file, pos, read), LegacyRead::End);
}

class OlderEstimateFilesTest : public kez::test::EstimateStorageFixture {
protected:
    void SetUp() override
    {
        EstimateStorageFixture::SetUp();
        // A fixed clock makes the date written into a new index entry predictable; the test of the
        // 200 entries compares it.
        platform::Clock::setManual(0, 1773480000);  // March 14, 2026
    }
    // "estimate.dir" listing the numbers given, newest first, each with its ".EST" file.
    void writeOlderIndex(const std::vector<std::string>& files) const
    {
        // The files get a short dummy content, since the tests ask only whether they are still
        // there after an export.
        std::string bytes;
        for (const auto& f : files) {
            bytes += sample::olderIndexEntry("Estimate " + f, f, "12/01/25");
            dir_.write("estimate/" + f, "older");
        }
        dir_.write("estimate/estimate.dir", bytes);
    }
    // The older file names of "estimate.dir", "-" for a record without one.
    std::vector<std::string> olderIndex() const
    {
        std::vector<std::string> names;
        std::string bytes = dir_.read("estimate/estimate.dir");
        for (auto r : records(bytes)) {
            auto file = findLegacyField(r, 215);
            names.push_back(file ? legacyText(*file) : "-");
        }
        return names;
    }
    // Exports an estimate whose file names are made from the number, so 500 gives 00000500.EST.
    // The result of the export is not checked here; callers judge by what the folder holds
    // afterwards.
    std::unique_ptr<Estimate> exported(std::int32_t number) const
    {
        auto estimate = std::make_unique<Estimate>();
        estimate->info().setEstimateName("Maria Garcia");
        estimate->info().setFileName(estimateFileName(number));
        estimate->info().setOlderFileName(olderFileName(number));
        estimate->exportOlderFiles(folder());
        return estimate;
    }
};

// Starts just below, at and just above the limit. The new entry takes the head, so 199 old ones
// fit behind it: numbers 0 to 198. With 200 there before, number 199 drops out, and with 201 both
// 199 and 200 do, each together with its file.
TEST_F(OlderEstimateFilesTest, TheIndexKeepsTheLatestTwoHundred)
{
    for (int existing : {199, 200, 201}) {
        SCOPED_TRACE(existing);
        std::vector<std::string> files;
        for (int i = 0; i < existing; ++i)
            files.push_back(olderFileName(i));
        writeOlderIndex(files);
        exported(500);

        auto names = olderIndex();
        ASSERT_EQ(names.size(), 200u);
        EXPECT_EQ(names[0], "00000500.EST");
        EXPECT_EQ(names[199], "00000198.EST");
        EXPECT_TRUE(inFolder("00000198.EST"));
        for (int dropped = 199; dropped < existing; ++dropped)
            EXPECT_FALSE(inFolder(olderFileName(dropped)));
        EXPECT_EQ(dir_.read("estimate/00000500.EST"), dir_.read("estimate/last.est"));
    }
    // Kept in a variable because records() returns views into it.
    std::string index = dir_.read("estimate/estimate.dir");
    auto head = findLegacyField(records(index)[0], 214);
    EXPECT_EQ(legacyText(*head), " 3/14/26");
}

TEST_F(OlderEstimateFilesTest, SavingAgainMovesTheEntryToTheHead)
{
    writeOlderIndex({"00000001.EST", "00000002.EST", "00000003.EST"});
    exported(2);
    // Still three entries: the old one for number 2 is taken out when the new one goes to the
    // head, and the others keep their order.
    EXPECT_EQ(olderIndex(), (std::vector<std::string>{"00000002.EST", "00000001.EST",
                                                      "00000003.EST"}));
}

// What the folder holds decides how far the export goes: a record of "estimate.dir" that cannot
// be read ends it before anything is written (the entries after the damage are not lost); a
// foreign name is never deleted and a record without a name is kept; a "last.est" that cannot be
// written is passed over.
TEST_F(OlderEstimateFilesTest, TheIndexAsFoundDecidesHowFarTheExportGoes)
{
    const std::string three = sample::olderIndexEntry("Estimate 1", "00000001.EST", "12/01/25") +
                              sample::olderIndexEntry("Estimate 2", "00000002.EST", "12/01/25") +
                              sample::olderIndexEntry("Estimate 3", "00000003.EST", "12/01/25");
    const std::string nameless = OlderRecordWriter(20003).text(216, "No file name").bytes();
    const std::string damaged = std::string("\x02\x00\x23\x4E", 4);  // smaller than a head
    const std::string after = sample::olderIndexEntry("After", "00000300.EST", "12/01/25");
    // Seen from the estimate folder, this name leads to the "outside.EST" that each case writes
    // one level up.
    const std::string foreign = sample::olderIndexEntry("Foreign", "../outside.EST", "12/01/25");
    std::string full;
    // With 199 entries here and the new one at the head the index is full, so whatever follows
    // them in a case falls past the limit.
    for (int i = 0; i < 199; ++i)
        full += sample::olderIndexEntry("Estimate", olderFileName(i), "12/01/25");
    std::vector<std::string> latest = {"00000500.EST"};
    for (int i = 0; i < 199; ++i)
        latest.push_back(olderFileName(i));
    const struct {
        const char* name;
        std::string index;
        bool lastIsFolder;
        bool exported;
        std::vector<std::string> names;  // of the index afterwards; empty: as it was
    } cases[] = {
        {"a damaged record ends the export", three + damaged + after, false, false, {}},
        {"damage at the very start", damaged + three, false, false, {}},
        {"foreign and nameless records stay", three + foreign + nameless, false, true,
         {"00000500.EST", "00000001.EST", "00000002.EST", "00000003.EST", "../outside.EST", "-"}},
        {"a foreign name past the latest 200 deletes nothing", full + foreign + nameless, false,
         true, latest},
        {"a last.est that cannot be written is passed over", three, true, true,
         {"00000500.EST", "00000001.EST", "00000002.EST", "00000003.EST"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away what the previous case exported, so that a file found afterwards was written
        // by this one.
        for (const char* name : {"estimate/estimate.dir", "estimate/00000500.EST"})
            std::filesystem::remove(dir_.file(name));
        std::filesystem::remove_all(dir_.file("estimate/last.est"));
        dir_.write("estimate/estimate.dir", c.index);
        dir_.write("outside.EST", "keep");
        // A folder under that name makes opening the file for writing fail whatever rights the
        // test runs with.
        if (c.lastIsFolder)
            std::filesystem::create_directory(dir_.file("estimate/last.est"));

        exported(500);
        EXPECT_EQ(inFolder("00000500.EST"), c.exported);
        EXPECT_TRUE(dir_.exists("outside.EST"));
        // When the export ended early, the index must be the same byte for byte and no "last.est"
        // may have appeared.
        if (c.names.empty()) {
            EXPECT_EQ(dir_.read("estimate/estimate.dir"), c.index);
            EXPECT_FALSE(dir_.exists("estimate/last.est"));
        } else {
            EXPECT_EQ(olderIndex(), c.names);
        }
    }
}

TEST_F(OlderEstimateFilesTest, TwoExportsAtOnceKeepEveryEntry)
{
    // Two bays export 100 estimates each at once; the index holds exactly the 200 latest.
    constexpr int kRounds = 100;
    // The pipe is a starting gate. Each child blocks reading it until the parent closes the last
    // write end, which lets both go at nearly the same moment.
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int bay : {0, 1}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // A child closes its own write end first, or its read would never see the end of the pipe.
        // It leaves through _exit, so it does not run the rest of the test program, and its exit
        // code tells the cause: 2 for a failed export, 3 for a failed read.
        if (pid == 0) {
            ::close(start[1]);
            platform::Clock::setReal();  // waiting for the other bay takes real time
            char go;
            // Nothing is ever written to the pipe, so the normal result is 0, the end of the data.
            if (::read(start[0], &go, 1) < 0)
                ::_exit(3);
            for (int i = 0; i < kRounds; ++i) {
                Estimate estimate;
                // Numbers 0 to 99 and 1000 to 1099 never meet. Together they make exactly 200, so
                // nothing is dropped for age and an entry overwritten by the other process shows
                // as a smaller count.
                std::int32_t number = bay * 1000 + i;
                estimate.info().setFileName(estimateFileName(number));
                estimate.info().setOlderFileName(olderFileName(number));
                if (!estimate.exportOlderFiles(folder()))
                    ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal fails here too, since WIFEXITED is then false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    auto names = olderIndex();
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), 2u * kRounds);
    EXPECT_FALSE(inFolder("ENF.LOC"));
}

TEST_F(OlderEstimateFilesTest, LinesAreWrittenByTheirCodes)
{
    Estimate estimate;
    estimate.info().setCustomerName("Raj Patel");
    estimate.rates().setValueText(EstimateRateValues::LaborRate3, "135.00");
    estimate.rates().setValueText(EstimateRateValues::PartsTax, "7.0");
    // Every line gets the same quantity, price, percentage and minimum, whatever its kind. The
    // fields found in its record therefore show what the writer picks for that kind.
    auto line = [&](int kind, int taxClass, const char* text) {
        auto l = std::make_unique<EstimateNode>();
        l->setDescription(text);
        l->setKind(kind);
        l->setTaxClass(taxClass);
        l->setQuantity("2");
        l->setTypedPrice("12.50");
        l->setPercent("5");
        l->setMinimum("3.00");
        return l;
    };
    auto labor = line(EstimateNode::LaborKind, EstimateNode::LaborTaxed, "Replace water pump");
    labor->setRateLetter('C');
    labor->setTypedHours("2.3", EstimateNode::Places::Hundredths);
    estimate.addNode(std::move(labor));
    estimate.addNode(line(EstimateNode::PartKind, EstimateNode::Untaxed, "Coolant"));
    estimate.addNode(line(EstimateNode::PartsPercentKind, 1, "Disposal"));
    estimate.addNode(line(EstimateNode::LaborPercentKind, 2, "Shop time"));
    estimate.addNode(line(EstimateNode::NoteKind, 0, "Note"));

    std::string bytes = estimate.writeOlderEstimate();
    auto all = records(bytes);
    // One head record, one with the rates, then the five lines in the order they were added. The
    // head states the number of lines in field 218.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(shortOf(*findLegacyField(all[0], 218)), 5);
    EXPECT_EQ(legacyText(*findLegacyField(all[0], 211)), "Raj Patel");
    EXPECT_FLOAT_EQ(floatOf(*findLegacyField(all[1], 229)), 135.0f);
    // Percentages are stored as fractions, so "7.0" becomes 0.07, held in the first four of the
    // eight bytes.
    auto partsTax = findLegacyField(all[1], 238);
    EXPECT_EQ(partsTax->data.size(), 8u);
    EXPECT_FLOAT_EQ(floatOf(*partsTax), 0.07f);

    // The codes belong to the format and do not follow the order of the lines: labor 2, part 4,
    // percentage of parts 5, percentage of labor 6, note 3.
    auto codeOf = [&](size_t i) { return shortOf(*findLegacyField(all[i], 212)); };
    EXPECT_EQ(codeOf(2), 2);
    // The rate letter is stored as a single byte holding a number: 'C' is written as 2.
    EXPECT_EQ(findLegacyField(all[2], 242)->data, std::string_view("\x02", 1));
    EXPECT_FLOAT_EQ(floatOf(*findLegacyField(all[2], 253)), 2.3f);
    EXPECT_EQ(codeOf(3), 4);
    EXPECT_FLOAT_EQ(floatOf(*findLegacyField(all[3], 239)), 12.5f);
    EXPECT_FALSE(findLegacyField(all[3], 232));
    EXPECT_EQ(codeOf(4), 5);
    EXPECT_EQ(findLegacyField(all[4], 283)->data.size(), 8u);
    EXPECT_FLOAT_EQ(floatOf(*findLegacyField(all[4], 283)), 0.05f);
    EXPECT_EQ(codeOf(5), 6);
    EXPECT_EQ(findLegacyField(all[5], 284)->data.size(), 4u);
    EXPECT_EQ(codeOf(6), 3);
    EXPECT_EQ(legacyText(*findLegacyField(all[6], 213)), "Note");
}

}  // namespace
