#include <gtest/gtest.h>

#include "copywizard/AvailableDiscs.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "tests/support/TempDir.h"

namespace {

using kez::AvailableDiscs;

std::string discList(const std::string& discs, const std::string& components)
{
    return "<?xml version='1.0'?><SUBSETLIST><DISCLIST>" + discs +
           "</DISCLIST><COMPONENTLIST>" + components + "</COMPONENTLIST></SUBSETLIST>";
}

std::string disc(const std::string& name, const std::string& label = "L")
{
    return "<DISC Name='" + name + "' Label='" + label + "' IDFile='" + name + ".cid'/>";
}

std::string component(const std::string& ref, const std::string& dir, const std::string& body)
{
    return "<COMPONENT><SOURCEDISC Ref='" + ref + "'/><SOURCEDIR Name='" + dir + "'>" + body +
           "</SOURCEDIR></COMPONENT>";
}

class DiscListTest : public ::testing::Test {
protected:
    void SetUp() override { platform::MessageBoxes::clearLog(); }

    AvailableDiscs load(const std::string& xml)
    {
        dir_.write("SubsetListP4.xml", xml);
        AvailableDiscs discs(dir_.file("SubsetListP4.xml"));
        loaded_ = discs.loadDiscList();
        return discs;
    }

    kez::test::TempDir dir_;
    bool loaded_ = false;
};

TEST_F(DiscListTest, DiscsFilesAndSizesAsTheListGivesThem)
{
    AvailableDiscs discs = load(discList(
        disc("A", "Disc A") + disc("Varnholt") + disc("QSParts") + disc("varnholt") + disc("E"),
        component("A", "\\DATA",
                  "<FILE Name='A.ADB' Size='10'/><!-- c -->text<DIRECTORY Name='IMG'>"
                  "<FILE Name='B.IMG' Size='4096'/><OTHER Name='x' Size='1'/></DIRECTORY>") +
            component("Nobody", "\\", "<FILE Name='X' Size='9'/>") +
            component("A", "\\", "<FILE Name='brimolt.ver' Size='2048'/>"
                                 "<FILE Name='A.cid' Size='2049'/><FILE Name='Z' Size='0'/>"
                                 "<FILE Name='N' Size='12abc'/><FILE Name='W' Size='abc'/>") +
            component("Varnholt", "\\", "<FILE Name='V' Size='1'/>") +
            "<COMPONENT><SOURCEDISC Ref='QSParts'/><SOURCEDISC Ref='A'/>"
            "<SOURCEDIR Name='\\Q'><FILE Name='C' Size='5000'/></SOURCEDIR>"
            "<SOURCEDIR Name='\\R'/></COMPONENT>"));
    ASSERT_TRUE(loaded_) << discs.loadError();

    struct Expected {
        const char* name;
        std::int32_t kind;
        std::int32_t listIndex;
        std::int64_t size;
        std::vector<std::string> files;
    } expected[] = {
        {"A", 0, 0, 2048 + 4096 + 2048 + 4096 + 0 + 2048 + 0,
         {"\\DATA\\A.ADB", "\\DATA\\IMG\\B.IMG", "\\brimolt.ver", "\\A.cid", "\\Z", "\\N",
          "\\W"}},
        {"QSParts", 2, 2, 6144, {"\\Q\\C"}},
        {"varnholt", 0, 3, 0, {}},
        {"E", 0, 4, 0, {}},
        {"Varnholt", 1, 1, 2048, {"\\V"}},
    };
    ASSERT_EQ(discs.count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < discs.count(); ++i) {
        const auto& d = discs.disc(i);
        const auto& e = expected[i];
        EXPECT_EQ(d.name, e.name) << i;
        EXPECT_EQ(d.kind, e.kind) << e.name;
        EXPECT_EQ(d.listIndex, e.listIndex) << e.name;
        EXPECT_EQ(d.size, e.size) << e.name;
        EXPECT_EQ(d.files, e.files) << e.name;
        EXPECT_EQ(d.idFile, std::string(e.name) + ".cid");
        EXPECT_TRUE(d.selected);
        EXPECT_FALSE(d.copied);
    }
    EXPECT_EQ(discs.disc(0).label, "Disc A");
    EXPECT_THROW(discs.disc(5), std::invalid_argument);
    EXPECT_THROW(discs.disc(-1), std::invalid_argument);
    EXPECT_TRUE(platform::MessageBoxes::log().empty());

    // Loaded once: a second call does not read the file again.
    dir_.write("SubsetListP4.xml", "not xml");
    EXPECT_TRUE(discs.loadDiscList());
    EXPECT_EQ(discs.count(), 5);
}

TEST_F(DiscListTest, MalformedAndHostileListsAreRefusedWithTheListsMessage)
{
    const std::string ok = component("A", "\\", "<FILE Name='F' Size='1'/>");
    struct Case {
        const char* what;
        std::string xml;
    } cases[] = {
        {"not well-formed", discList(disc("A"), ok).substr(0, 60)},
        {"entity expansion",
         "<!DOCTYPE x [<!ENTITY a 'aaaa'>]>" + discList(disc("A"), ok).substr(21)},
        {"external entity",
         "<!DOCTYPE x [<!ENTITY e SYSTEM '/etc/passwd'>]><x><DISCLIST>"
         "<DISC Name='&e;' Label='l' IDFile='i'/></DISCLIST><COMPONENTLIST/></x>"},
        {"no DISCLIST", "<x><COMPONENTLIST/></x>"},
        {"no COMPONENTLIST", "<x><DISCLIST>" + disc("A") + "</DISCLIST></x>"},
        {"DISC without IDFile", discList("<DISC Name='A' Label='L'/>", ok)},
        {"COMPONENT without SOURCEDIR",
         discList(disc("A"), "<COMPONENT><SOURCEDISC Ref='A'/></COMPONENT>")},
        {"FILE without Size", discList(disc("A"), component("A", "\\", "<FILE Name='F'/>"))},
        {"negative size", discList(disc("A"), component("A", "\\", "<FILE Name='F' Size='-5'/>"))},
        {"size out of range",
         discList(disc("A"), component("A", "\\", "<FILE Name='F' Size='99999999999999999999'/>"))},
        {"files adding beyond any disc",
         discList(disc("A"), component("A", "\\", "<FILE Name='F' Size='17592186044416'/>"
                                                  "<FILE Name='G' Size='17592186044416'/>"))},
        {"file name with ..",
         discList(disc("A"), component("A", "\\", "<FILE Name='..' Size='1'/>"))},
        {"file name with a path",
         discList(disc("A"), component("A", "\\", "<FILE Name='..\\..\\evil' Size='1'/>"))},
        {"file name with a drive",
         discList(disc("A"), component("A", "\\", "<FILE Name='c:evil' Size='1'/>"))},
        {"file name with a slash",
         discList(disc("A"), component("A", "\\", "<FILE Name='a/b' Size='1'/>"))},
        {"directory name ..",
         discList(disc("A"), component("A", "\\", "<DIRECTORY Name='..'><FILE Name='F' "
                                                  "Size='1'/></DIRECTORY>"))},
        {"empty directory name",
         discList(disc("A"), component("A", "\\", "<DIRECTORY Name=''/>"))},
        {"source folder relative", discList(disc("A"), component("A", "DATA", ""))},
        {"source folder absolute", discList(disc("A"), component("A", "c:\\DATA", ""))},
        {"source folder climbing", discList(disc("A"), component("A", "\\DATA\\..\\..", ""))},
        {"disc name climbing", discList(disc(".."), component("..", "\\", ""))},
        {"disc name with a path", discList(disc("x\\..\\..\\y"), ok)},
        {"IDFile outside the disc",
         discList("<DISC Name='A' Label='L' IDFile='..\\x.cid'/>", ok)},
    };
    for (const Case& c : cases) {
        platform::MessageBoxes::clearLog();
        AvailableDiscs discs = load(c.xml);
        EXPECT_FALSE(loaded_) << c.what;
        EXPECT_EQ(discs.count(), 0) << c.what;
        EXPECT_FALSE(discs.loadError().empty()) << c.what;
        ASSERT_EQ(platform::MessageBoxes::log().size(), 1u) << c.what;
        const auto& box = platform::MessageBoxes::log().front();
        EXPECT_EQ(box.text, "Unable to load XML file") << c.what;
        EXPECT_EQ(box.helpId, 2007u) << c.what;
        EXPECT_EQ(box.type, MB_OK | MB_ICONSTOP | MB_HELP) << c.what;
    }
}

TEST_F(DiscListTest, AMissingListIsReadAgainAtTheNextAttempt)
{
    AvailableDiscs discs(dir_.file("SubsetListP4.xml"));
    EXPECT_FALSE(discs.loadDiscList());
    dir_.write("SubsetListP4.xml", discList(disc("A"), ""));
    EXPECT_TRUE(discs.loadDiscList());
    ASSERT_EQ(discs.count(), 1);
    EXPECT_EQ(discs.disc(0).size, 0) << "a disc without components has no files";
}

TEST_F(DiscListTest, DvdDrivesAreTheCdRomLettersInOrder)
{
    for (char letter : {'F', 'D', 'Q'})
        platform::Drives::define({letter, "", DRIVE_CDROM, "", 0});
    platform::Drives::define({'E', dir_.path(), DRIVE_FIXED, "", 0});
    std::vector<std::string> drives = {"kept"};
    AvailableDiscs::listDvdDrives(drives);
    EXPECT_EQ(drives, (std::vector<std::string>{"kept", "d:\\", "f:\\", "q:\\"}));
    for (char letter : {'D', 'E', 'F', 'Q'})
        platform::Drives::remove(letter);
}

}  // namespace
