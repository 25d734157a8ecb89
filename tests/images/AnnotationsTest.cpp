// The user's notes: the note file byte for byte, damaged files, saving safely against crashes,
// full disks and a second Kez, and the notes of a node in the sample data base.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "data/RealNode.h"
#include "images/annotations/Annotations.h"
#include "platform/os/AtomicFile.h"
#include "tests/data/AdbFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleDataBase.h"

namespace {

using namespace kez;

// The file's values written word by word, apart from the writer.
struct Bytes {
    std::string out;
    Bytes& word(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& mark(std::int32_t type, std::int32_t id) { word(type).word(id).word(0); out += "0000"; return *this; }
    Bytes& i32(std::int32_t id, std::int32_t v) { return word(6).word(id).word(4).word(v); }
    Bytes& i16(std::int32_t id, std::int16_t v)
    {
        word(4).word(id).word(2);
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    Bytes& text(std::int32_t id, const std::string& t)
    {
        word(8).word(id).word(static_cast<std::int32_t>(t.size() + 1));
        out += t;
        out += '\0';
        return *this;
    }
    Bytes& common(const Annotation& n)
    {
        text(305, n.keyText).text(306, n.date).i32(307, n.timeStamp).text(308, n.note);
        i16(309, static_cast<std::int16_t>(n.featureType)).text(310, n.componentName);
        return i32(311, n.itId).i32(312, n.nodeId).i32(313, n.extraId).mark(10, 32007);
    }
};

ArticleAnnotation articleNote()
{
    ArticleAnnotation note;
    note.textOffset_ = 42;
    note.keyText = "article1234";
    note.date = "Mon Dec 14 09:05:00 2026\n";
    note.note = "Check the pad wear sensor \xE9t\xE9";
    note.featureType = 3;
    note.componentName = "Disc Brakes";
    note.itId = 38;
    note.nodeId = 1234;
    note.timeStamp = 77;
    return note;
}

ImageAnnotation imageNote()
{
    ImageAnnotation note;
    note.piece_ = 1;
    note.x_ = 300;
    note.y_ = -2;
    note.keyText = "article99";
    note.date = "Tue Dec 15 10:00:01 2026\n";
    note.note = "Caliper bolt";
    note.featureType = 40000;  // kept in 16 bits
    note.componentName = "Brakes";
    note.nodeId = 1234;
    note.extraId = 99;
    return note;
}

std::string goldenFile()
{
    Bytes b;
    b.mark(1, 32004).i32(150, 1);
    const ArticleAnnotation a = articleNote();
    b.mark(1, 32007).i32(300, 1).i32(301, 42).common(a);
    const ImageAnnotation i = imageNote();
    b.mark(1, 32008).i32(300, 1).i16(302, 300).i16(303, -2).i16(304, 1).common(i);
    b.mark(10, 32004);
    return b.out;
}

AnnotationFile::Notes bothNotes()
{
    AnnotationFile::Notes notes;
    notes.push_back(articleNote().clone());
    notes.push_back(imageNote().clone());
    return notes;
}

TEST(AnnotationFileTest, WritesTheFileByteForByteAndReadsBothKindsBack)
{
    EXPECT_EQ(AnnotationFile::serialize(bothNotes()), goldenFile());

    AnnotationFileStatus status;
    auto notes = AnnotationFile::parse(goldenFile(), nullptr, status);
    EXPECT_FALSE(status.damaged);
    ASSERT_EQ(notes.size(), 2u);
    ASSERT_EQ(notes[0]->kind(), Annotation::kArticle);
    EXPECT_EQ(static_cast<ArticleAnnotation&>(*notes[0]).textOffset(), 42);
    EXPECT_EQ(notes[0]->note, articleNote().note);
    EXPECT_EQ(notes[0]->timeStamp, 77);
    ASSERT_EQ(notes[1]->kind(), Annotation::kImage);
    const auto& image = static_cast<ImageAnnotation&>(*notes[1]);
    EXPECT_EQ(image.piece(), 1);
    EXPECT_EQ(image.x(), 300);
    EXPECT_EQ(image.y(), -2);
    EXPECT_EQ(image.featureType, 40000 - 65536);
    EXPECT_EQ(image.extraId, 99);
    // Position fields of the other kind are ignored.
    Bytes odd;
    odd.mark(1, 32004).mark(1, 32007).i16(302, 5).i32(301, 8).text(305, "k").mark(10, 32007)
        .mark(1, 32008).i32(301, 9).i16(304, 2).mark(10, 32007).mark(10, 32004);
    notes = AnnotationFile::parse(odd.out, nullptr, status);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(static_cast<ArticleAnnotation&>(*notes[0]).textOffset(), 8);
    EXPECT_EQ(static_cast<ImageAnnotation&>(*notes[1]).piece(), 2);
    EXPECT_FALSE(status.damaged);
}

TEST(AnnotationFileTest, DamagedFilesKeepWhatWasReadAndNeverThrow)
{
    const std::string golden = goldenFile();
    const size_t secondNote = golden.find(std::string("\x01\0\0\0\x08\x7d", 6));  // 1, 32008
    ASSERT_NE(secondNote, std::string::npos);
    Bytes wrongType;
    wrongType.mark(1, 32004).mark(1, 32007).i32(301, 3).i32(305, 7).i32(312, 5).mark(10, 32007)
        .mark(10, 32004);
    Bytes huge;
    huge.mark(1, 32004).mark(1, 32007).word(8).word(308).word(0x7FFFFFF0);
    struct Case {
        const char* name;
        std::string bytes;
        size_t notes;
    };
    const Case cases[] = {
        {"cut before the file's close", golden.substr(0, golden.size() - 16), 2},
        {"cut inside the second note's value", golden.substr(0, secondNote + 50), 2},
        {"cut between notes", golden.substr(0, secondNote), 1},
        {"a number where the key's text belongs", wrongType.out, 1},
        {"a length past the end", huge.out, 1},
        {"a type above 250", golden.substr(0, secondNote) + Bytes().mark(251, 1).out, 1},
        {"no file record at all", std::string("garbage!"), 0},
        {"another kind of record", Bytes().mark(1, 500).mark(10, 500).out, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationFileStatus status;
        auto notes = AnnotationFile::parse(c.bytes, nullptr, status);
        EXPECT_TRUE(status.damaged);
        EXPECT_FALSE(status.fault.empty());
        EXPECT_EQ(notes.size(), c.notes);
    }
    AnnotationFileStatus status;
    EXPECT_TRUE(AnnotationFile::parse("", nullptr, status).empty());
    EXPECT_FALSE(status.damaged);
}

// A note folder of its own; problems told to the user are collected.
class AnnotationSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        annotationProblemReporter() = [this](const std::string& m) { told.push_back(m); };
    }
    void TearDown() override
    {
        annotationProblemReporter() = nullptr;
        annotateDialogRunner() = nullptr;
        unloadAnnotationFile();
    }
    std::string path() const { return dir.file("1068.ano"); }

    test::TempDir dir;
    std::vector<std::string> told;
};

TEST_F(AnnotationSaveTest, AStoppedOrFullSaveLeavesTheOldFileAndTheList)
{
    dir.write("1068.ano", AnnotationFile::serialize({}));
    const std::string before = dir.read("1068.ano");
    std::string after;
    {
        AnnotationFile::Notes one;
        one.push_back(articleNote().clone());
        after = AnnotationFile::serialize(one);
    }
    // The write stopped at every size up to the whole file: old or new, never a mix.
    for (rlim_t limit : {size_t(0), size_t(1), size_t(16), size_t(100), after.size() - 1, after.size()}) {
        SCOPED_TRACE(limit);
        const bool saved = test::inChildWithFileSizeLimit(limit, [&] {
            AnnotationFile file(path(), nullptr);
            return file.add(articleNote(), true);
        });
        const std::string now = dir.read("1068.ano");
        EXPECT_TRUE(now == before || now == after);
        EXPECT_EQ(saved, now == after);
        EXPECT_EQ(saved, limit >= after.size());
        dir.write("1068.ano", before);
    }
    // In this process: the list stays as it was and the user is told.
    bool listKept = test::inChildWithFileSizeLimit(10, [&] {
        AnnotationFile file(path(), nullptr);
        told.clear();
        return !file.add(articleNote(), true) && file.notes().empty() && told.size() == 1 &&
               told[0].find("could not be saved") != std::string::npos;
    });
    EXPECT_TRUE(listKept);
    EXPECT_EQ(dir.read("1068.ano"), before);
}

TEST_F(AnnotationSaveTest, TwoSaversKeepEachOthersNotes)
{
    AnnotationFile first(path(), nullptr);
    AnnotationFile second(path(), nullptr);  // another Kez, loaded before the first saved
    ASSERT_TRUE(first.add(articleNote(), true));
    ASSERT_TRUE(second.add(imageNote(), true));
    EXPECT_EQ(dir.read("1068.ano"), goldenFile());
    EXPECT_EQ(second.notes().size(), 2u);
    // A note the other one removed meanwhile cannot be changed here; the rest is untouched.
    const AnnotationHandle handle = first.handleOf(*first.notes()[0]);
    ASSERT_TRUE(second.remove(second.notes()[0].get(), true));
    EXPECT_EQ(first.replace(handle, articleNote()), AnnotationFile::Outcome::NoteGone);
    EXPECT_EQ(first.notes().size(), 1u);
    EXPECT_EQ(AnnotationFile(path(), nullptr).notes().size(), 1u);
}

TEST_F(AnnotationSaveTest, ADamagedFileIsSetAsideOnceBeforeTheNextWrite)
{
    const std::string golden = goldenFile();
    const std::string damaged = golden.substr(0, golden.size() - 30);
    dir.write("1068.ano", damaged);
    AnnotationFile file(path(), nullptr);
    EXPECT_TRUE(file.status().damaged);
    EXPECT_EQ(file.notes().size(), 2u);
    EXPECT_TRUE(told.empty());  // reading tells nothing: paints read

    ASSERT_TRUE(file.add(articleNote(), true));
    EXPECT_EQ(dir.read("1068.ano.damaged"), damaged);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("damaged"), std::string::npos);
    AnnotationFile again(path(), nullptr);
    EXPECT_FALSE(again.status().damaged);
    EXPECT_EQ(again.notes().size(), 3u);
    ASSERT_TRUE(file.add(imageNote(), true));
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(dir.exists("1068.ano.damaged1"));
}

// The sample data base of vehicle 1068 and its brake pad article.
class AnnotationNodeTest : public AnnotationSaveTest {
protected:
    void SetUp() override
    {
        AnnotationSaveTest::SetUp();
        db->setCarId(1068);
        setAnnotationFolder(dir.path());
        for (DbNode n = db->rootNode(0).firstChild(); !n.empty(); n = n.sibling(0))
            if (n.name(true) == "Brakes")
                brakes = n;
        ASSERT_FALSE(brakes.empty());
        for (DbNode n = brakes.firstChild(); !n.empty(); n = n.sibling(0))
            if (n.name(true) == "Service & Repair")
                pads = n.firstChild();
        ASSERT_FALSE(pads.empty());
    }
    void TearDown() override
    {
        currentAnnotationFeature() = nullptr;
        AnnotationSaveTest::TearDown();
    }
    void inFeature(int type)
    {
        currentAnnotationFeature() = [type] { return AnnotationFeature{type, 38, "Front Brakes"}; };
    }

    test::AdbFiles files;
    std::unique_ptr<test::CountingDb> db = files.open(sample::sampleMainDataBase());
    DbNode brakes;
    DbNode pads;
};

TEST_F(AnnotationNodeTest, KeysFollowTheFeatureAndNotesAreFoundByNode)
{
    const std::int32_t id = pads.id();
    ASSERT_NE(id, 0);
    struct Case {
        int feature;
        std::string key;
    };
    const Case cases[] = {{3, "article" + std::to_string(id)}, {0, "article" + std::to_string(id)},
                          {4, "name_" + pads.getReal()->name()}};
    for (const auto& c : cases) {
        inFeature(c.feature);
        EXPECT_EQ(makeAnnotationKey(pads), c.key) << c.feature;
    }

    inFeature(3);
    annotateDialogRunner() = [](Annotation& note) {
        note.note = "Measure the pads";
        return 1;
    };
    ArticleAnnotation made(pads, 5, 9);
    EXPECT_EQ(made.componentName, "Front Brakes");
    EXPECT_EQ(made.itId, 38);
    EXPECT_EQ(made.extraId, 0);  // kept only for nodes without an id
    EXPECT_EQ(made.create(), 1);
    EXPECT_EQ(made.create(), 1);
    EXPECT_EQ(countNodeAnnotations(pads), 2);
    EXPECT_EQ(countNodeAnnotations(brakes), 0);
    EXPECT_EQ(countFeatureAnnotations(3), 2);
    EXPECT_EQ(countFeatureAnnotations(4), 0);
    EXPECT_NE(nthFeatureAnnotation(1, 3), nullptr);
    EXPECT_EQ(nthFeatureAnnotation(3, 3), nullptr);
    // The estimate feature does not see them: its key is the name.
    inFeature(4);
    EXPECT_EQ(countNodeAnnotations(pads), 0);
    inFeature(3);

    // A new note has seen the node as it is: not marked changed. One that saw another time
    // stamp (the node changed since) is marked, and keeps the node's new stamp.
    const std::int32_t stamp = pads.getReal()->timestamp();
    ASSERT_NE(stamp, 0);
    Annotation* first = findNodeAnnotation(pads, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->timeStamp, stamp);
    EXPECT_FALSE(first->isChanged());
    first->timeStamp = stamp - 1;
    EXPECT_EQ(findNodeAnnotation(pads, 0), first);
    EXPECT_TRUE(first->isChanged());
    EXPECT_EQ(first->timeStamp, stamp);
    EXPECT_EQ(findNodeAnnotation(pads, 2), nullptr);
}

TEST_F(AnnotationNodeTest, EditsOutliveAReloadAndANoteGoneIsTold)
{
    inFeature(3);
    annotateDialogRunner() = [](Annotation& note) {
        note.note = "first";
        return 1;
    };
    ArticleAnnotation made(pads, 1, 0);
    ASSERT_EQ(made.create(), 1);
    made.textOffset_ = 2;
    ASSERT_EQ(made.create(), 1);

    // During the dialog another vehicle's file is loaded: the edit still lands in this one,
    // and the edited note moves to the end.
    annotateDialogRunner() = [this](Annotation& note) {
        db->setCarId(1004);
        loadAnnotationFile(*db);
        db->setCarId(1068);
        note.note = "changed";
        return 1;
    };
    EXPECT_EQ(findNodeAnnotation(pads, 0)->edit(), 1);
    unloadAnnotationFile();
    ASSERT_EQ(countNodeAnnotations(pads), 2);
    EXPECT_EQ(findNodeAnnotation(pads, 1)->note, "changed");
    EXPECT_EQ(static_cast<ArticleAnnotation*>(findNodeAnnotation(pads, 1))->textOffset(), 1);

    // A note the node changed since (its stamp in the file an older one) is marked when found;
    // another Kez adds a note while its dialog is open, so the file is read anew: the note is
    // found again by its record, the newer stamp aside, and the edit lands.
    {
        AnnotationFile other(dir.file("1068.ano"), nullptr);
        ASSERT_EQ(other.notes().size(), 2u);
        other.notes()[1]->timeStamp -= 1;
        ASSERT_TRUE(other.save());
    }
    unloadAnnotationFile();
    Annotation* stale = findNodeAnnotation(pads, 1);
    ASSERT_NE(stale, nullptr);
    ASSERT_TRUE(stale->isChanged());
    annotateDialogRunner() = [this](Annotation& note) {
        AnnotationFile other(dir.file("1068.ano"), nullptr);
        other.add(ArticleAnnotation(pads, 7, 0), true);
        note.note = "seen";
        return 1;
    };
    told.clear();
    EXPECT_EQ(stale->edit(), 1);
    EXPECT_TRUE(told.empty());
    unloadAnnotationFile();
    ASSERT_EQ(countNodeAnnotations(pads), 3);
    EXPECT_EQ(findNodeAnnotation(pads, 2)->note, "seen");

    // Another Kez deletes the note while the dialog is open: the delete is told, nothing lost.
    annotateDialogRunner() = [this](Annotation&) {
        AnnotationFile other(dir.file("1068.ano"), nullptr);
        other.remove(other.notes()[0].get(), true);
        return 2;
    };
    told.clear();
    EXPECT_EQ(findNodeAnnotation(pads, 0)->edit(), 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("no longer"), std::string::npos);
    EXPECT_EQ(countNodeAnnotations(pads), 2);
}

}  // namespace
