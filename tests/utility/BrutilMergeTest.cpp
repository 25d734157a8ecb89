// Merging estimates folders: the copies take the target's lowest free numbers (files that lie
// unlisted in the target are kept), keep the source entries' names, numbers and save times, and
// a copy that fails leaves neither an entry nor a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/utility/UtilityFixture.h"
#include "utility/EstimateMerge.h"

namespace kez::test {
namespace {

// Merges a source folder of two estimates into differently prepared targets and compares the
// numbers given, the index and the bytes. The fixture builds the source, a case's function
// prepares the target, and the index is then loaded again from disk. The plain tests reuse the
// fixture under a second name and cover kept entry fields, a failed copy and missing folders.
struct MergeCase {
    const char* name;
    std::function<void(UtilityFixture&)> target;
    std::vector<std::string> copied;
    // The target's index after the merge: file name and estimate name, in order.
    std::vector<std::string> index;
};

// Serves TEST_P directly and TEST_F through the alias BrutilMergeTest. GetParam() may be called
// only in the TEST_P body, as the plain tests have no parameter.
class BrutilMerge : public UtilityFixture, public ::testing::WithParamInterface<MergeCase> {
protected:
    void SetUp() override
    {
        UtilityFixture::SetUp();
        addEstimate("source", "00000000.KEZ", "Brakes", "brakes bytes");
        addEstimate("source", "00000001.KEZ", "Clutch", "clutch bytes");
    }
    // Loads a new index object from the folder on each call and keeps the order of its entries, so
    // an expected list also fixes where a merged entry is added.
    std::vector<std::string> indexOf(const std::string& folder)
    {
        EstimateDirectory index{EstimateFiles(file(folder))};
        index.load();
        std::vector<std::string> out;
        for (const auto& e : index.entries())
            out.push_back(e.fileName + " " + e.name);
        return out;
    }
};

TEST_P(BrutilMerge, CopiesIntoTheLowestFreeNumbers)
{
    const auto& c = GetParam();
    std::filesystem::create_directories(file("target"));
    // A case with nullptr leaves this function empty, and calling an empty std::function would
    // throw; its target stays an empty folder.
    if (c.target)
        c.target(*this);
    auto result = mergeEstimates(file("source"), file("target"));
    EXPECT_TRUE(result.failed.empty()) << result.error;
    EXPECT_EQ(result.copied, c.copied);
    EXPECT_EQ(indexOf("target"), c.index);
    EXPECT_EQ(read("target/" + c.copied[0]), "brakes bytes");
    EXPECT_EQ(read("target/" + c.copied[1]), "clutch bytes");
}

// Lists 0, 1 and 3, so 2 and then 4 are the lowest free numbers. The downcast holds because each
// caller passes a BrutilMerge.
void gaps(UtilityFixture& f)
{
    auto& u = static_cast<BrutilMerge&>(f);
    for (const char* name : {"00000000.KEZ", "00000001.KEZ", "00000003.KEZ"})
        u.addEstimate("target", name, std::string("Old ") + name, "old");
}

// New entries go to the end of the index whatever their number, so 00000002.KEZ stands after
// 00000003.KEZ. When an unlisted file occupies 2, the copies move on to 4 and 5.
const MergeCase kMergeCases[] = {
    {"FillsTheGaps", gaps, {"00000002.KEZ", "00000004.KEZ"},
     {"00000000.KEZ Old 00000000.KEZ", "00000001.KEZ Old 00000001.KEZ",
      "00000003.KEZ Old 00000003.KEZ", "00000002.KEZ Brakes", "00000004.KEZ Clutch"}},
    {"KeepsAnUnlistedFile",
     [](UtilityFixture& f) {
         gaps(f);
         f.write("target/00000002.KEZ", "someone else's");
     },
     {"00000004.KEZ", "00000005.KEZ"},
     {"00000000.KEZ Old 00000000.KEZ", "00000001.KEZ Old 00000001.KEZ",
      "00000003.KEZ Old 00000003.KEZ", "00000004.KEZ Brakes", "00000005.KEZ Clutch"}},
    {"NoTargetIndex", nullptr, {"00000000.KEZ", "00000001.KEZ"},
     {"00000000.KEZ Brakes", "00000001.KEZ Clutch"}},
};

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Folders, BrutilMerge, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

using BrutilMergeTest = BrutilMerge;

TEST_F(BrutilMergeTest, UnlistedFileStaysUntouched)
{
    gaps(*this);
    write("target/00000002.KEZ", "someone else's");
    mergeEstimates(file("source"), file("target"));
    EXPECT_EQ(read("target/00000002.KEZ"), "someone else's");
}

TEST_F(BrutilMergeTest, CopiesKeepTheSourceEntries)
{
    EstimateDirectory source{EstimateFiles(file("source"))};
    source.load();
    std::filesystem::create_directories(file("target"));
    mergeEstimates(file("source"), file("target"));
    EstimateDirectory target{EstimateFiles(file("target"))};
    target.load();
    // Stops the test before the loop indexes past a short list. The target began empty, so entries
    // pair up by position.
    ASSERT_EQ(target.entries().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& from = source.entries()[i];
        const auto& to = target.entries()[i];
        EXPECT_EQ(to.vid, from.vid);
        EXPECT_EQ(to.serialNumber, from.serialNumber);
        EXPECT_EQ(to.savedText, from.savedText);
        EXPECT_EQ(to.guid, from.guid);
    }
}

TEST_F(BrutilMergeTest, FailedCopyLeavesNoEntryAndNoFile)
{
    // The index still lists Brakes but its file is gone, so that copy fails. Its number is not
    // used up: Clutch, copied next, gets 00000000.KEZ.
    std::filesystem::remove(file("source/00000000.KEZ"));
    std::filesystem::create_directories(file("target"));
    auto result = mergeEstimates(file("source"), file("target"));
    EXPECT_EQ(result.failed, std::vector<std::string>{"Brakes"});
    EXPECT_EQ(result.copied, std::vector<std::string>{"00000000.KEZ"});
    EXPECT_EQ(indexOf("target"), std::vector<std::string>{"00000000.KEZ Clutch"});
    EXPECT_EQ(filesOf("target"), (std::vector<std::string>{"00000000.KEZ", "DIR.KEZ"}));
}

TEST_F(BrutilMergeTest, EmptySourceAndMissingTarget)
{
    EXPECT_TRUE(mergeEstimates(file("nothing"), file("target")).sourceEmpty);
    // The target's parent is absent too. Both source estimates are reported as failed, and the
    // merge creates neither folder.
    auto result = mergeEstimates(file("source"), file("missing/target"));
    EXPECT_EQ(result.failed.size(), 2u);
    EXPECT_FALSE(exists("missing"));
}

}  // namespace
}  // namespace kez::test
