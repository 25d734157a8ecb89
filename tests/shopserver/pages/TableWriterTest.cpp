// Table nodes as page groups, and as HTML through the installation's templates.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "data/DataHost.h"
#include "data/DbNode.h"
#include "data/KezDbFile.h"
#include "platform/os/Registry.h"
#include "shopserver/pages/PageBuilder.h"
#include "shopserver/pages/TableWriter.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleArticles.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleTemplates.h"

namespace kez::test {
namespace {

// The group tree, one group a line, indented by level: name, then name=value per attribute.
std::string dump(const PageGroup& group, int level = 0)
{
    std::string line(static_cast<size_t>(2 * level), ' ');
    line += group.name();
    for (const auto& [name, value] : group.attributes())
        line += " " + name + "=" + value;
    line += "\n";
    for (const auto& child : group.children())
        line += dump(child, level + 1);
    return line;
}

Table tableOf(const sample::TableRecordWriter& writer, int headingRows)
{
    std::string data = writer.tableData(headingRows + 1, 1);
    return Table(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

TEST(TableWriterTest, RowsColumnsCellsAndNotes)
{
    sample::TableRecordWriter t;
    t.cell(1, 1, 0, "Part");
    t.cell(2, 1, 0, "   ");
    t.cell(3, 1, 0, "Torque", {3, 5});
    t.cell(1, 2, 0, "Bolt");
    t.cell(3, 2, 0, "22 N.m");  // no cell in column 2
    t.note(4, {"Dry threads."});
    t.note(3, {"New bolts", "only."});
    t.note(5, {});
    PageGroup group("Table");
    writeTableGroups(group, tableOf(t, 1));
    EXPECT_EQ(dump(group),
              "Table rowCount=2 columnCount=3 dataCellCount=6 Notes="
              "<a name=4>[ 4] Dry threads. </a><br />"
              "<a name=3>[ 3] New bolts only. </a><br />"
              "<a name=5>[ 5] Note information is not available</a><br />\n"
              "  Row Index=0\n"
              "    Column Index=0\n"
              "      Data text=<b>Part</b> rowIndex=0 columnIndex=0 noteText=\n"
              "    Column Index=1\n"
              "      Data text=&nbsp; rowIndex=0 columnIndex=1 noteText=\n"
              "    Column Index=2\n"
              "      Data text=<b>Torque</b> rowIndex=0 columnIndex=2 "
              "noteText=<a href=#3>3</a><a href=#5>5</a>\n"
              "  Row Index=1\n"
              "    Column Index=0\n"
              "      Data text=Bolt rowIndex=1 columnIndex=0 noteText=\n"
              "    Column Index=1\n"
              "      Data text=&nbsp;\n"
              "    Column Index=2\n"
              "      Data text=22 N.m rowIndex=1 columnIndex=2 noteText=\n");
}

TEST(TableWriterTest, ATableWithoutNotesHasAnEmptyNoteList)
{
    sample::TableRecordWriter t;
    t.cell(1, 1, 0, "Only");
    PageGroup group("Table");
    writeTableGroups(group, tableOf(t, 0));
    EXPECT_EQ(group.attribute("Notes"), "");
    EXPECT_EQ(group.children()[0].children()[0].children()[0].attribute("text"), "Only");
}

TEST(SpecTableWriterTest, RecordsEntriesAndEmptyPlaces)
{
    SpecTable s;
    s.version = 2;
    s.frameRules = 1;
    s.tableAlignment = 2;
    s.caption = "Torque";
    s.captionAlignment = 1;
    s.headerCellCount = 1;
    s.dataCellCount = 3;
    s.noteText = "Dry threads.";
    s.rows = {{1, 2, 1, 0, 0, "first"}, {}};
    s.columns = {{3, 3, 0, 0, 0, ""}, {}};
    s.entries = {
        {1, 1, 0, "n1", "Bolt", 7, 1, 2, 1, 1, 2},
        {0, 0, 0, "", "ignored: a later entry at the same place", 0, 1, 1, 1, 1, 0},
        {0, 0, 0, "", "   ", 6, 1, 1, 2, 2, 0},
    };
    PageGroup group("Spec");
    writeSpecTableGroups(group, s);
    EXPECT_EQ(dump(group),
              "Spec version=3.0 horizontalAlignment=Left verticalAlignment=Top frameRules=BORDER "
              "tableAlignment=Center rowCount=2 columnCount=2 caption=Torque "
              "captionAlignment=Bottom headerCellCount=1 footerCellCount=0 dataCellCount=3 "
              "imageCount=0 noteText=Dry threads.\n"
              "  Row horizontalAlignment=Center verticalAlignment=Bottom headerCellCount=1 "
              "footerCellCount=0 imageCount=0 noteText=first\n"
              "    Column Index=0 horizontalAlignment=Justify verticalAlignment=Baseline "
              "headerCellCount=0 footerCellCount=0 imageCount=0 noteText=\n"
              "      Data horizontalAlignment=Center verticalAlignment=Middle imageCount=0 "
              "noteText=n1 text=Bolt dataType=String rowSpan=1 columnSpan=2 rowIndex=1 "
              "columnIndex=1 frameRules=BORDER\n"
              "    Column Index=1 horizontalAlignment=Left verticalAlignment=Top headerCellCount=0 "
              "footerCellCount=0 imageCount=0 noteText=\n"
              "      Data text=&nbsp;\n"
              "  Row horizontalAlignment=Left verticalAlignment=Top headerCellCount=0 "
              "footerCellCount=0 imageCount=0 noteText=\n"
              "    Column Index=0 horizontalAlignment=Justify verticalAlignment=Baseline "
              "headerCellCount=0 footerCellCount=0 imageCount=0 noteText=\n"
              "      Data text=&nbsp;\n"
              "    Column Index=1 horizontalAlignment=Left verticalAlignment=Top headerCellCount=0 "
              "footerCellCount=0 imageCount=0 noteText=\n"
              "      Data horizontalAlignment=Left verticalAlignment=Top imageCount=0 noteText= "
              "text=&nbsp; dataType=Double rowSpan=1 columnSpan=1 rowIndex=2 columnIndex=2 "
              "frameRules=\n");
}

// A table without rows has the table's attributes alone; codes outside the table of words read
// as the words of the last code.
TEST(SpecTableWriterTest, CodesBecomeWords)
{
    struct Case {
        std::int32_t code;
        const char* horizontal;
        const char* vertical;
        const char* frameRules;
        const char* tableAlignment;
        const char* version;
    };
    const Case cases[] = {
        {0, "Left", "Top", "", "Left", "2.5"},
        {1, "Center", "Middle", "BORDER", "Right", "2.6"},
        {3, "Justify", "Baseline", "BORDER", "Middle", "3.1"},
        {4, "Left", "Top", "BORDER", "Bottom", "?.?"},
        {8, "Left", "Top", "BORDER", "Left", "?.?"},
        {-1, "Left", "Top", "BORDER", "Left", "?.?"},
    };
    for (const auto& c : cases) {
        SpecTable s;
        s.version = s.horizontalAlignment = s.verticalAlignment = s.frameRules = s.tableAlignment =
            c.code;
        s.columns.resize(2);  // no rows: no groups
        PageGroup group("Spec");
        writeSpecTableGroups(group, s);
        EXPECT_EQ(dump(group), std::string("Spec version=") + c.version +
                                   " horizontalAlignment=" + c.horizontal +
                                   " verticalAlignment=" + c.vertical + " frameRules=" +
                                   c.frameRules + " tableAlignment=" + c.tableAlignment +
                                   " rowCount=0 columnCount=2 caption= captionAlignment=Top "
                                   "headerCellCount=0 footerCellCount=0 dataCellCount=0 "
                                   "imageCount=0 noteText=\n")
            << c.code;
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tables of the sample data base, rendered as a table node's group through the sample
// installation's templates, are the golden pages.
TEST(TableWriterTest, TheSampleTablesRenderAsTheirGoldenPages)
{
    TempDir install;
    sample::SampleInstallation installation(install.path());
    sample::writeSampleTemplates(installation);
    ASSERT_TRUE(platform::Registry::writeString(kInstallationKey, "Path", install.path()));
    install.write("main.adb", sample::sampleMainDataBase());
    KezDbFile db(install.file("main.adb"));
    db.setCarId(1075);

    std::vector<DbNode> tables;
    std::set<std::int32_t> visited;
    std::vector<DbNode> pending = {db.rootNode(0)};
    while (!pending.empty()) {
        DbNode node = pending.back();
        pending.pop_back();
        for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
            if (visited.insert(child.offset()).second) {
                if (child.type() == 7)
                    tables.push_back(child);
                pending.push_back(child);
            }
    }
    // The lining table, written before the drum table.
    ASSERT_EQ(tables.size(), 2u);
    if (tables[1].offset() < tables[0].offset())
        std::swap(tables[0], tables[1]);

    PageBuilder builder;
    PageGroup& group = builder.root();
    group.setName("Table");
    group.addAttribute("title", tables[0].name(true));
    writeTableGroups(group, tables[0].table());
    std::string html = builder.finishPage("http://x/", "", nullptr);
    std::string golden = std::string(KEZ_PAGES_GOLDEN_DIR) + "/brake-lining-specifications.html";
    if (std::getenv("KEZ_WRITE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << html;
    EXPECT_EQ(html, readFile(golden));
    platform::Registry::deleteValue(kInstallationKey, "Path");
}

TEST(PageBuilderTest, AGroupWithoutItsTemplateRendersAsAMessage)
{
    TempDir install;
    ASSERT_TRUE(platform::Registry::writeString(kInstallationKey, "Path", install.path()));
    install.write("html/Row_template.html", "[<Missing />]");
    PageBuilder builder;
    PageGroup row("Row");
    row.appendChild(PageGroup("Missing"));
    row.appendChild(PageGroup());
    EXPECT_EQ(builder.renderGroups(row, false),
              "[Unable to open html template file: " + install.path() +
                  "/html/Missing_template.html]\n");
    platform::Registry::deleteValue(kInstallationKey, "Path");
}

}  // namespace
}  // namespace kez::test
