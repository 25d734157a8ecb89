#pragma once
// Fixtures of the printing tests: a printer on made-up metrics (every character of size 10 is
// `zeroWidth` pixels wide, lines 16 high; 300 dots per inch, so images print at 270), queued
// commands written as one short line each, and the sample data base seen by vehicle 1068.
//
// Commands: "T x,y f<font> 'text'", "I x,y <width>x<height> #<piece>" (image piece), "P" (end of
// page), "D" (end of document), "H y a-b" (horizontal line), "V x a-b" (vertical line).

#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "data/KezDbFile.h"
#include "html/print/PrinterBase.h"
#include "tests/support/TempDir.h"

namespace kez::test {

class TestPrinter : public PrinterBase {
public:
    explicit TestPrinter(int width = 800, int pageHeight = 1000, int zeroWidth = 8);

    int open() override { return 1; }
    int setup(HWND, int) override { return 0; }
    int runQueue() override { return 0; }
    int hasQueuedCommands() override { return queueLength() > 0; }
    int printRichEditPair(HWND, HWND) override { return 0; }
    int printRichEdit(HWND) override { return 0; }
};

std::string describeCommand(const PrinterCommand& command);
// The queue, one command a line.
std::string describeQueue(const PrinterBase& printer);

// The sample installation's main data base, for vehicle 1068 (a 1991-2001 Jeep Cherokee).
class SampleDataBase {
public:
    static constexpr std::int32_t kCarId = 1068;

    SampleDataBase();
    KezDb& db() { return *db_; }
    // The first node, depth first from the root, of the type whose heading holds the text.
    DbNode find(int root, int type, const std::string& headingPart = "");

private:
    TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
};

// A small data base for the cases the sample lacks, one information type "Service & Repair"
// under the table of contents "Shop Manual" holding, in order:
//   an article whose first figure sequence names a table block ("Inline", "table") and whose
//     second names the three-piece image;
//   a bulletin "No Synopsis" (99-01-01, without synopsis) over a one-line article;
//   a labor operation of skill level 0 and warranty time "0.0";
//   the wide table (8 columns of 18 characters, notes 1 and 3, a cell referring to both);
//   the three-piece image "Fig. 9: Three pieces" (bilevel, 64 x 250, 64 x 40, 72 x 30 at
//     200 dots per inch).
// Root 1 is a table of contents "PROM" over a PROM record.
class FixtureDataBase {
public:
    FixtureDataBase();
    KezDb& db() { return *db_; }
    DbNode root(int id = 0) { return db_->rootNode(id); }
    // The first node of the type below a root, depth first.
    DbNode find(int type, int root = 0);

private:
    TempDir dir_;
    std::unique_ptr<KezDbFile> db_;
};

// The first node of the type below `node` whose heading holds the text; empty when none.
DbNode findNode(const DbNode& node, int type, const std::string& headingPart = "");

// Markup written with '^' for the control sequence introducer 0x9B, and back.
std::string withCaret(std::string text);
std::string fromCaret(std::string text);

std::string readFile(const std::string& path);
// A PDF's text as pdftotext reads it (blanks between words), and its page count by pdfinfo.
std::string pdfText(const std::string& path);
int pdfPages(const std::string& path);

}  // namespace kez::test
