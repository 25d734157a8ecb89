#include <gtest/gtest.h>

#include "data/ArchFile.h"
#include "data/BlockType.h"
#include "data/CarDb.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "platform/os/MessageBox.h"
#include "settings/ProfileFunctions.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/ArchiveWriter.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

const ArchiveWriter::Key& kKey = kSampleArchiveKey;

TEST(PartNodeTest, RecordLayoutsByVersion)
{
    AdbFiles files;
    for (const char* version : {"1.6", "1.7"}) {
        SCOPED_TRACE(version);
        AdbWriter w(version);
        BlockRef data = addPartData(w, {"Ford", "E7TZ-2001-A", "61.35", "Pad kit, front"});
        BlockRef part = addPart(w, data, "Front");
        BlockRef labor = addLabor(w, {'W', "1.2", "1.0", 'B', "Pads, front, replace"});
        BlockRef aftermarket = addAmPart(w, {true, "89.99", "42.50", "Set"});
        BlockData notPartRecord;
        notPartRecord.i32(9);
        if (w.versionAbove("1.6"))
            notPartRecord.text("Rear");
        BlockRef notPart = w.add(adb::Part, std::move(notPartRecord.ref(labor)));
        BlockRef brakes = addComponent(w, {"Brakes", w.childListForAll({part, labor, aftermarket})});
        test::setSingleRootHeader(w, brakes);
        auto db = files.open(w);

        DbNode partNode = db->rootNode(0).firstChild();
        EXPECT_EQ(partNode.type(), PartBlock);
        EXPECT_EQ(partNode.manufacturer(), "Ford");
        EXPECT_EQ(partNode.number(), "E7TZ-2001-A");
        EXPECT_EQ(partNode.price(), "61.35");
        EXPECT_EQ(partNode.description(), "Pad kit, front");
        EXPECT_EQ(partNode.getReal()->spot(), std::string(version) == "1.6" ? "" : "Front");
        EXPECT_EQ(partNode.name(false), "Brakes");

        DbNode laborNode = partNode.sibling(0);
        EXPECT_EQ(laborNode.getReal()->laborType(), 'W');
        EXPECT_EQ(laborNode.regularTime(), "1.2");
        EXPECT_EQ(laborNode.warrantyTime(), "1.0");
        EXPECT_EQ(laborNode.skillLevel(), 'B');
        EXPECT_EQ(laborNode.description(), "Pads, front, replace");
        EXPECT_EQ(laborNode.name(true), "Brakes");

        auto am = laborNode.sibling(0).getReal();
        EXPECT_EQ(am->hiPrice(), "89.99");
        EXPECT_EQ(am->loPrice(), "42.50");
        EXPECT_EQ(am->uom(), "Set");
        EXPECT_EQ(am->ambiguous(), 1);
        EXPECT_EQ(dbError([&] { am->price(); }).code(), MessageCode::MissingAttribute);

        // Reached as roots they have no display name.
        EXPECT_EQ(db->nodeAt(w.offsetOf(part))->displayName(true), "");
        auto e = dbError([&] { db->nodeAt(w.offsetOf(notPart)); });
        EXPECT_EQ(e.code(), MessageCode::WrongTypeAtOffset);
        EXPECT_NE(e.text().find("type 21, but received data of type 9"), std::string::npos);
    }
}

// A data base with parts of two makes, a vehicle file and a manufacturer archive.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setProfileFile(dir_.file("kez.ini"));
        vehicles_.add({1001, 1996, "Ford", "F-150", "4.9L L6", "\\main.adb"});
        vehicles_.add({1002, 1996, "Honda", "Civic", "1.6L L4", "\\main.adb"});
        vehicles_.add({1003, 1996, "Jeep", "Cherokee", "4.0L L6", "\\main.adb"});
        vehicles_.write(dir_.file("brimolt.car"));
        cars_ = std::make_unique<CarDb>(dir_.file("brimolt.car"));

        BlockRef pads = addPart(w_, addPartData(w_, {"Ford", "E7TZ-2001-A", "61.35", "Pads"}));
        BlockRef rotor = addPart(w_, addPartData(w_, {"Ford", "F1TZ-1125-B", "88.00", "Rotor"}));
        BlockRef longNumber = addPart(
            w_, addPartData(w_, {"Ford", "F1TZ-1125-B-EXTRA-LONG-NUMBER", "1.00", "Shim"}));
        test::setSingleRootHeader(w_, addComponent(w_, {"Brakes", w_.childListForAll({pads})}));
        offsets_ = {w_.offsetOf(pads), w_.offsetOf(rotor), w_.offsetOf(longNumber)};
        db_ = files_.open(w_);
        platform::MessageBoxes::clearLog();
    }
    void TearDown() override
    {
        setArchiveSource(nullptr);
        clearProfileFile();
    }

    void useArchive(const ArchiveWriter& archive)
    {
        dir_.write("parts.arc", archive.bytes());
        writeProfileString("Archive", "File", dir_.file("parts.arc"));
        writeProfileString("Archive", "Key", ArchiveWriter::keyText(kKey));
        source_.file = openArchiveFromSettings(*cars_);
        setArchiveSource(&source_);
    }

    std::shared_ptr<RealNode> part(int i) { return db_->nodeAt(offsets_[static_cast<size_t>(i)]); }

    struct Source : ArchiveSource {
        ArchFile* archive() override { return file.get(); }
        std::unique_ptr<ArchFile> file;
    };

    test::TempDir dir_;
    VehicleFileWriter vehicles_;
    std::unique_ptr<CarDb> cars_;
    AdbFiles files_;
    AdbWriter w_{"2.3"};
    std::vector<std::int32_t> offsets_;
    std::unique_ptr<test::CountingDb> db_;
    Source source_;
};

TEST_F(ArchiveTest, CurrentNumberAndPrice)
{
    ArchiveWriter archive(kKey);
    archive.addMake(vehicles_.makeId("Ford"), "FORD");
    archive.addMake(vehicles_.makeId("Jeep"), "JEEP");
    archive.addPart("FORD", "E7TZ-2001-A", "64.10", "E7TZ-2001-AR");
    archive.addPart("FORD", "B0", "1", "1");
    archive.addPart("FORD", "F1TZ-1125-B-EXTRA-LO", "2.50", "F1TZ-1125-C");
    archive.addPart("JEEP", "E7TZ-2001-A", "9.99", "wrong make");
    useArchive(archive);

    db_->setCarId(1001);
    EXPECT_EQ(part(0)->price(), "64.10");
    EXPECT_EQ(part(0)->number(), "E7TZ-2001-AR");
    EXPECT_EQ(part(1)->price(), "88.00");  // not in the archive
    EXPECT_EQ(part(1)->number(), "F1TZ-1125-B");
    // A number is looked up by its first 20 characters.
    EXPECT_EQ(part(2)->number(), "F1TZ-1125-C");
    EXPECT_TRUE(platform::MessageBoxes::log().empty());

    // Without an archive the data base's texts stay.
    setArchiveSource(nullptr);
    EXPECT_EQ(part(0)->price(), "61.35");
}

// Every failing lookup shows its box; within one user action only the first does, and the next
// action shows its own. The part keeps the data base's texts each time.
TEST_F(ArchiveTest, AFailingLookupShowsItsBoxOncePerUserAction)
{
    ArchiveWriter archive(kKey);
    archive.addMake(vehicles_.makeId("Ford"), "FORD");
    archive.addPart("FORD", "E7TZ-2001-A", "64.10", "E7TZ-2001-AR");
    useArchive(archive);
    db_->setCarId(1002);  // a make the archive does not know
    const auto lookUp = [&](int parts) {
        for (int i = 0; i < parts; ++i)
            EXPECT_EQ(part(i % 2)->price(), i % 2 ? "88.00" : "61.35");
    };

    lookUp(3);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 3u);
    for (const auto& box : platform::MessageBoxes::log()) {
        EXPECT_NE(box.text.find("No Manufacturer Match Found"), std::string::npos);
        EXPECT_EQ(box.helpId, 3024u);
    }

    platform::MessageBoxes::clearLog();
    for (int action = 0; action < 2; ++action) {
        const ArchiveErrorAction outer;
        lookUp(2);
        const ArchiveErrorAction inner;  // a nested action is part of the outer one
        lookUp(2);
    }
    EXPECT_EQ(platform::MessageBoxes::log().size(), 2u);

    platform::MessageBoxes::clearLog();
    {
        const ArchiveErrorAction action;
        lookUp(1);
        writeProfileString("Archive", "Key", "not a key");
        EXPECT_THROW(openArchiveFromSettings(*cars_), ArchFileErr);
    }
    EXPECT_EQ(platform::MessageBoxes::log().size(), 1u);
}

// The manufacturer table's code is the offset of the make's index: code 0 names none, and the
// lookup stops there (nothing is read at offset 0, nothing reported, the data base's price
// stays). Codes 1 and 2 are looked up like any offset; in this file they fall inside the table,
// whose bytes there read as no index (a record count beyond 32767): reported, the price stays.
TEST_F(ArchiveTest, AMakeOfCodeZeroHasNoIndex)
{
    struct RecordingArchive : ArchFile {
        using ArchFile::ArchFile;
        void seek(long offset) override
        {
            seeks.push_back(offset);
            ArchFile::seek(offset);
        }
        std::vector<long> seeks;
    };
    struct Case {
        const char* name;
        std::int32_t code;  // -1: the make's own index
        std::vector<long> indexSeeks;  // where the lookup looked for an index
        size_t boxes;
        const char* price;
    };
    const Case cases[] = {
        {"code 0", 0, {}, 0, "61.35"},
        {"code 1", 1, {1}, 1, "61.35"},
        {"code 2", 2, {2}, 1, "61.35"},
        {"an index", -1, {}, 0, "64.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveWriter archive(kKey);
        archive.addMake(vehicles_.makeId("Ford"), "FORD");
        if (c.code < 0)
            archive.addMake(vehicles_.makeId("Jeep"), "JEEP");
        else
            archive.addMakeCode(vehicles_.makeId("Jeep"), c.code);
        archive.addPart("JEEP", "E7TZ-2001-A", "64.10", "E7TZ-2001-AR");
        archive.addPart("FORD", "E7TZ-2001-A", "9.99", "wrong make");
        dir_.write("parts.arc", archive.bytes());
        auto file = std::make_unique<RecordingArchive>(dir_.file("parts.arc"), kKey, *cars_);
        RecordingArchive& recording = *file;
        source_.file = std::move(file);
        setArchiveSource(&source_);
        platform::MessageBoxes::clearLog();

        db_->setCarId(1003);
        EXPECT_EQ(part(0)->price(), c.price);
        EXPECT_EQ(platform::MessageBoxes::log().size(), c.boxes);
        if (c.code >= 0) {
            EXPECT_EQ(recording.seeks, c.indexSeeks);
        } else {
            // The make's index past the table, then the part's entry.
            ASSERT_EQ(recording.seeks.size(), 2u);
            EXPECT_GT(recording.seeks[0], 2);
        }
    }
}

TEST_F(ArchiveTest, IndexSearch)
{
    ArchiveWriter archive(kKey);
    archive.addMake(vehicles_.makeId("Ford"), "FORD");
    archive.addMake(vehicles_.makeId("Honda"), "HONDA");
    for (const char* number : {"A", "B", "C", "D", "E"})
        archive.addPart("FORD", number, std::string("p") + number, std::string("n") + number);
    useArchive(archive);
    ArchFile& file = *source_.file;
    std::int32_t ford = file.manufacturerCode(1001);
    std::int32_t honda = file.manufacturerCode(1002);
    for (const char* number : {"A", "C", "E"}) {
        std::int32_t entry = file.find(ford, number);
        ASSERT_GT(entry, 0) << number;
        file.seek(entry);
        EXPECT_EQ(file.unscrambled(file.readText()), std::string("p") + number);
    }
    EXPECT_EQ(file.find(ford, "BB"), -1);
    EXPECT_EQ(file.find(honda, "A"), -1);  // an empty index
    EXPECT_THROW(file.manufacturerCode(1003), ArchFileErr);
}

TEST_F(ArchiveTest, BrokenArchives)
{
    std::string good = [] {
        ArchiveWriter archive(kKey);
        archive.addMake(1, "FORD");
        archive.addPart("FORD", "A", "1", "2");
        return archive.bytes();
    }();
    const std::string broken[] = {
        std::string("\xFF\xFF\xFF\x7F", 4),  // more manufacturer rows than the file holds
        good.substr(0, 6),
    };
    for (const auto& bytes : broken) {
        dir_.write("broken.arc", bytes);
        writeProfileString("Archive", "File", dir_.file("broken.arc"));
        writeProfileString("Archive", "Key", ArchiveWriter::keyText(kKey));
        EXPECT_THROW(openArchiveFromSettings(*cars_), ArchFileErr);
    }
    writeProfileString("Archive", "Key", "not a key");
    EXPECT_THROW(openArchiveFromSettings(*cars_), ArchFileErr);
    writeProfileString("Archive", "File", "");
    EXPECT_EQ(openArchiveFromSettings(*cars_), nullptr);

    // An index whose record count is negative, and a record beyond the end of the file.
    std::string badIndex = good;
    badIndex.replace(10, 4, std::string("\xFF\xFF\xFF\xFF", 4));
    std::string cut = good.substr(0, 30);
    for (const auto& bytes : {badIndex, cut}) {
        dir_.write("bad.arc", bytes);
        ArchFile file(dir_.file("bad.arc"), kKey, *cars_);
        EXPECT_THROW(file.find(10, "A"), ArchFileErr);
    }
}

}  // namespace
