#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "data/CarDb.h"
#include "data/CarHistory.h"
#include "platform/os/Paths.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;

class CarHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("brimolt.car", file_.bytes());
        db_ = std::make_unique<CarDb>(dir_.file("brimolt.car"));
    }

    Car car(std::int32_t carId) { return db_->find(carId, true); }
    std::string path() const { return dir_.file("carhist.dat"); }
    // The car ids of the history as a new CarHistory reads them from the file.
    std::vector<std::int32_t> idsInFile() const
    {
        CarHistory history(path());
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < history.count(); ++i)
            ids.push_back(history.get(i).carId);
        return ids;
    }

    kez::test::TempDir dir_;
    kez::sample::VehicleFileWriter file_ = kez::sample::sampleVehicleFile();
    std::unique_ptr<CarDb> db_;
};

TEST_F(CarHistoryTest, MostRecentFirstEachCarOnceAtMostFifty)
{
    CarHistory history(path());
    EXPECT_EQ(history.count(), 0);
    for (std::int32_t id = 1001; id <= 1010; ++id)
        history.add(car(id));
    EXPECT_EQ(idsInFile(), (std::vector<std::int32_t>{1010, 1009, 1008, 1007, 1006, 1005, 1004,
                                                      1003, 1002, 1001}));
    history.add(car(1006));  // fifth moves to the head
    EXPECT_EQ(idsInFile(), (std::vector<std::int32_t>{1006, 1010, 1009, 1008, 1007, 1005, 1004,
                                                      1003, 1002, 1001}));
    EXPECT_EQ(CarHistory(path()).get(0), car(1006));  // the whole record is kept

    for (std::int32_t id = 1011; id <= 1051; ++id)
        history.add(car(id));
    auto ids = idsInFile();
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.front(), 1051);
    EXPECT_EQ(ids.back(), 1002);  // 1001 dropped
    EXPECT_EQ(history.get(50), Car{});
}

TEST_F(CarHistoryTest, ChoosingTheFirstCarAgainLeavesTheFileAlone)
{
    CarHistory history(path());
    history.add(car(1001));
    history.add(car(1002));
    platform::setFileModifiedTime(path(), 1000000000);
    std::string before = dir_.read("carhist.dat");
    history.add(car(1002));
    EXPECT_EQ(dir_.read("carhist.dat"), before);
    EXPECT_EQ(platform::fileModifiedTime(path()), 1000000000);
}

TEST_F(CarHistoryTest, FilesThatAreNoHistory)
{
    using kez::sample::historyFile;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"eight bytes, no records", historyFile({})},
        {"seven bytes", historyFile({}).substr(0, 7)},
        {"version 1", historyFile({file_.historyRecord(1001)}, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir_.write("carhist.dat", c.bytes);
        CarHistory history(path());
        EXPECT_EQ(history.count(), 0);
        history.add(car(1002));
        EXPECT_EQ(idsInFile(), std::vector<std::int32_t>{1002});
        EXPECT_EQ(dir_.read("carhist.dat").substr(0, 4), std::string("\2\0\0\0", 4));
    }
}

TEST_F(CarHistoryTest, CountLargerThanTheFileIsAReadError)
{
    std::string bytes = kez::sample::historyFile({file_.historyRecord(1001)});
    bytes[4] = 2;  // two records claimed, one present
    dir_.write("carhist.dat", bytes);
    CarHistory history(path());
    try {
        history.count();
        FAIL() << "a short history was read";
    } catch (const CarDbErr& e) {
        EXPECT_EQ(e.messageId, CarDbErr::HistoryReadFailed);
        EXPECT_EQ(e.detail, path());
    }
    EXPECT_EQ(history.count(), 0);
}

TEST_F(CarHistoryTest, FailedWriteKeepsTheOldFile)
{
    CarHistory history(path());
    history.add(car(1001));
    history.add(car(1002));
    std::string before = dir_.read("carhist.dat");

    // Files may not grow beyond 1000 bytes: the new history (three records) cannot be written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    bool failed = false;
    try {
        history.add(car(1003));
    } catch (const CarDbErr& e) {
        failed = e.messageId == CarDbErr::HistoryWriteFailed;
    }
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_TRUE(failed);
    EXPECT_EQ(dir_.read("carhist.dat"), before);
    EXPECT_EQ(history.count(), 3);  // the list keeps its new contents
}

TEST_F(CarHistoryTest, ClearDeletesTheFileOfTheLatestPath)
{
    CarHistory history(path());
    history.add(car(1001));
    CarHistory other(dir_.file("other.dat"));
    history.clear();
    EXPECT_TRUE(dir_.exists("carhist.dat"));  // every history uses the latest path
    CarHistory again(path());
    again.clear();
    EXPECT_FALSE(dir_.exists("carhist.dat"));
    EXPECT_EQ(again.count(), 0);

    CarHistory none("");
    none.add(car(1001));
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(dir_.exists("carhist.dat"));
}

}  // namespace
