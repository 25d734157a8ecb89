// The shop's jobs in "custom.dat": name order, free ids, the round trip through the file, the
// older text-mode format, and damaged files: what is kept, the ".bad" copy, the whole new file;
// a link, a pipe or a sparse file past the bound is not read, and is moved aside as it stands.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "estimates/CustomPartStore.h"
#include "tests/estimates/EstimateFixture.h"
#include "tools/sample/EstimateRecords.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleShopJobs.h"

namespace kez {
namespace {

using sample::SampleEstimateLine;

// The job is a line of the custom group kind whose description serves as its name. An id of 0
// stands for one not yet given, which assignIds fills in later.
std::unique_ptr<EstimateNode> job(const std::string& name, std::int32_t id = 0)
{
    auto line = std::make_unique<EstimateNode>();
    line->setKind(EstimateNode::CustomItemGroupKind);
    line->setDescription(name);
    line->setId(id);
    return line;
}

class CustomPartStoreTest : public test::EstimateFixture {
protected:
    std::string path() const { return dir_.file("custom.dat"); }
    // Reads the entries by index from 0 to count, so the result shows the store's own order with
    // deleted jobs left out.
    std::vector<std::string> names(CustomPartStore& store)
    {
        std::vector<std::string> out;
        for (int i = 0; i < store.count(); ++i)
            out.push_back(customJobName(*store.storedEntry(i)->job));
        return out;
    }
};

TEST_F(CustomPartStoreTest, JobsKeepNameOrderAndTakeFreeIds)
{
    CustomPartStore store(path());
    // Free ids are negative and start at -1 in an empty store.
    EXPECT_EQ(store.nextFreeId(), -1);
    store.add(job("Tune-up", -1));
    store.add(job("brakes", -3));
    CustomPart* alignment = store.add(job("Alignment"));
    store.add(job("Brakes"));  // equal names: the later one first
    EXPECT_EQ(names(store), (std::vector<std::string>{"Alignment", "Brakes", "brakes", "Tune-up"}));

    // The jobs hold -1 and -3, and this child line of "Tune-up" takes -2. With -1 to -3 all in
    // use, the next free id is -4, which assignIds then gives to the job still at 0.
    auto line = std::make_unique<EstimateNode>();
    line->setId(-2);
    store.storedEntry(3)->job->addChild(std::move(line));
    EXPECT_EQ(store.nextFreeId(), -4);
    store.assignIds(*alignment->job);
    EXPECT_EQ(alignment->job->id(), -4);

    // A new description does not move the job by itself, so reposition has to follow it. "Wheel
    // alignment" goes from first to last, which leaves "Brakes" at index 0 to be the one deleted.
    alignment->job->setDescription("Wheel alignment");
    store.reposition(alignment);
    store.markDeleted(store.storedEntry(0));
    EXPECT_EQ(names(store), (std::vector<std::string>{"brakes", "Tune-up", "Wheel alignment"}));
    EXPECT_EQ(store.count(), 3);
    // Three jobs remain at indexes 0 to 2; an index equal to the count gives null.
    EXPECT_EQ(store.storedEntry(3), nullptr);
}

TEST_F(CustomPartStoreTest, TheFileRoundTripsAndAMissingFileSavesAnEmptyOne)
{
    CustomPartStore empty(path());
    EXPECT_EQ(empty.load(), CustomPartStore::Load::NoFile);
    ASSERT_TRUE(empty.save());
    // Saving a store without jobs writes the same bytes as the sample writer does for an empty
    // list.
    EXPECT_TRUE(dir_.read("custom.dat") == sample::shopJobsFile({}));

    for (std::int32_t version : {2, 1}) {
        SCOPED_TRACE(version);
        dir_.write("custom.dat", sample::shopJobsFile(sample::sampleShopJobs(), version));
        CustomPartStore store(path());
        ASSERT_EQ(store.load(), CustomPartStore::Load::Whole);
        // This order is not alphabetical, as "Oil change" stands before "Brake job": loaded jobs
        // are not put into the name order that add keeps.
        EXPECT_EQ(names(store), (std::vector<std::string>{"Oil change, up to 5 quarts",
                                                          "Brake job, front", "Shop supplies"}));
        EXPECT_EQ(store.storedEntry(1)->job->childCount(), 3);
        EXPECT_EQ(store.storedEntry(1)->job->child(1)->quantityText(), "2");
        ASSERT_TRUE(store.save());
        // A second store reads the saved file, so the checks below see what was written and not
        // what the first one holds in memory.
        CustomPartStore again(path());
        ASSERT_EQ(again.load(), CustomPartStore::Load::Whole);
        EXPECT_EQ(names(again), names(store));
        EXPECT_EQ(again.storedEntry(2)->job->child(0)->percentText(), "5");
        EXPECT_FALSE(std::filesystem::exists(path() + ".bad"));
    }

    // A stored line that is no job becomes the only line of one.
    SampleEstimateLine part;
    part.kind = 1;
    part.description = "Wiper blades";
    dir_.write("custom.dat", sample::shopJobsFile({part}));
    CustomPartStore wrapped(path());
    ASSERT_EQ(wrapped.load(), CustomPartStore::Load::Whole);
    ASSERT_EQ(wrapped.count(), 1);
    EXPECT_EQ(wrapped.storedEntry(0)->job->kind(), EstimateNode::CustomItemGroupKind);
    EXPECT_EQ(wrapped.storedEntry(0)->job->child(0)->description(), "Wiper blades");
}

TEST_F(CustomPartStoreTest, ADamagedFileKeepsWhatWasReadAndIsSetAsideBeforeTheSave)
{
    const std::string whole = sample::shopJobsFile(sample::sampleShopJobs());
    // The version here is a valid number stored as a string, so it is the type of the value that
    // stops the load.
    sample::TaggedValueWriter textVersion;
    sample::beginRecord(textVersion, CustomPartStore::kFileRecordId);
    textVersion.addString(CustomPartStore::kVersionId, "2");
    sample::endRecord(textVersion, CustomPartStore::kFileRecordId);
    // The first job's first value claims more bytes than the file holds.
    std::string tooLong = whole;
    const size_t firstValueLength = 12 + 16 + 12 + 8;
    // The four bytes at offset 12 + 16 + 12 + 8 = 48 are overwritten in place. The file keeps its
    // size and the rest of its content, and only that length is wrong.
    tooLong.replace(firstValueLength, 4, "\xff\xff\xff\x7f");
    // Every case ends as StoppedEarly, but the callback runs only for a job that is cut or cannot
    // be read. A missing end record still yields all 3 jobs, and an unknown start or version
    // yields none, both without a report.
    const struct {
        const char* name;
        std::string bytes;
        int jobs;
        bool reported;
    } cases[] = {
        {"cut inside the last job", whole.substr(0, whole.size() - 300), 2, true},
        {"without the end record", whole.substr(0, whole.size() - 12), 3, false},
        {"another first record", std::string("\x01\x00\x00\x00\x94\x7d\x00\x00\x00\x00\x00\x00", 12) + whole.substr(12), 0, false},
        {"version 3", sample::shopJobsFile({}, 3), 0, false},
        {"a version that is no integer", textVersion.bytes(), 0, false},
        {"a job that cannot be read", tooLong, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.write("custom.dat", c.bytes);
        // The copy left by the case before must go, or the comparison below could pass on old
        // bytes.
        std::filesystem::remove(path() + ".bad");
        CustomPartStore store(path());
        bool reported = false;
        EXPECT_EQ(store.load([&] { reported = true; }), CustomPartStore::Load::StoppedEarly);
        EXPECT_EQ(store.count(), c.jobs);
        EXPECT_EQ(reported, c.reported);
        ASSERT_TRUE(store.save());
        EXPECT_TRUE(dir_.read("custom.dat.bad") == c.bytes) << "the unread file is kept";
        // The save has replaced the damaged file with a complete one holding just the jobs that
        // were kept, so this load is Whole.
        CustomPartStore saved(path());
        EXPECT_EQ(saved.load(), CustomPartStore::Load::Whole);
        EXPECT_EQ(saved.count(), c.jobs);
    }
}

TEST_F(CustomPartStoreTest, AFileThatIsNotReadIsReportedAndMovedAsideWhole)
{
    // The content is a valid jobs file, so the link and the sparse file are refused for what they
    // are and not for what they hold.
    const std::string elsewhere = sample::shopJobsFile(sample::sampleShopJobs());
    dir_.write("elsewhere.dat", elsewhere);
    // Each case leaves something at the store's path that must not be read. A pipe without a
    // writer would block an ordinary open for reading, so a mistake there would hang the test.
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a link", [&] { std::filesystem::create_symlink(dir_.file("elsewhere.dat"), path()); }},
        {"a sparse file past the bound",
         [&] {
             dir_.write("custom.dat", elsewhere);
             std::filesystem::resize_file(path(), std::uintmax_t{1} << 40);
         }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path().c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path still holds the file saved by the previous case, and neither a link nor a pipe
        // can be created over an existing name.
        std::filesystem::remove(path());
        std::filesystem::remove(path() + ".bad");
        c.make();
        // symlink_status describes the link itself, where status would describe its target. It is
        // taken before the load so that it can be compared with the ".bad" entry after the save.
        const auto unread = std::filesystem::symlink_status(path());
        CustomPartStore store(path());
        bool reported = false;
        EXPECT_EQ(store.load([&] { reported = true; }), CustomPartStore::Load::StoppedEarly);
        EXPECT_TRUE(reported);
        EXPECT_EQ(store.count(), 0);
        store.add(job("Tune-up"));
        ASSERT_TRUE(store.save());
        EXPECT_EQ(std::filesystem::symlink_status(path() + ".bad").type(), unread.type());
        // The size is asked only of the regular file: 1 << 40 bytes, which shows that it was moved
        // aside at full length.
        if (unread.type() == std::filesystem::file_type::regular) {
            EXPECT_EQ(std::filesystem::file_size(path() + ".bad"), std::uintmax_t{1} << 40);
        }
        EXPECT_TRUE(dir_.read("elsewhere.dat") == elsewhere) << "nothing written through a link";
        CustomPartStore saved(path());
        EXPECT_EQ(saved.load(), CustomPartStore::Load::Whole);
        EXPECT_EQ(names(saved), std::vector<std::string>{"Tune-up"});
    }
}

}  // namespace
}  // namespace kez
