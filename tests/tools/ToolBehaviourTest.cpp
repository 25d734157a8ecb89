// The command-line programs as a user meets them, run as programs over a fresh sample
// installation: their help, their refusals of wrong command lines, damaged and missing inputs,
// and the files they create or leave alone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"

namespace {

const std::string kBin = KEZ_BIN_DIR;

struct Outcome {
    int exit = -1;
    std::string out;
    std::string err;
};

// Runs a command line of the shell (programs named without their folder) with the installation's
// environment, standard input empty and no display, as a script runs them: a library's message
// box shown on a display would wait for a click that never comes.
Outcome runProgram(const std::string& commandLine, const kez::test::TempDir& dir)
{
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
    const std::string command = "cd " + kez::sample::shellQuoted(dir.path()) +
                                " && unset DISPLAY && export PATH=" +
                                kez::sample::shellQuoted(kBin) + ":\"$PATH\" && { " +
                                commandLine + "; } </dev/null >" + out +
                                " 2>" + err;
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = dir.read("stdout");
    outcome.err = dir.read("stderr");
    return outcome;
}

class ToolBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kez::sample::writeSampleInstallation(dir_.file("shop"));
        saved_ = {std::getenv("KEZ_REGISTRY"), std::getenv("KEZ_WINDIR")};
        ::setenv("KEZ_REGISTRY", dir_.file("shop/registry.reg").c_str(), 1);
        ::setenv("KEZ_WINDIR", dir_.file("shop/windows").c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("KEZ_REGISTRY", saved_[0].c_str(), 1);
        ::setenv("KEZ_WINDIR", saved_[1].c_str(), 1);
    }
    Outcome run(const std::string& commandLine) const { return runProgram(commandLine, dir_); }
    // The first `percent` of a file of the installation, as a new file of the test's folder.
    std::string cut(const std::string& file, int percent, const std::string& as) const
    {
        const std::string bytes = dir_.read("shop/" + file);
        dir_.write(as, bytes.substr(0, bytes.size() * std::size_t(percent) / 100));
        return dir_.file(as);
    }

    kez::test::TempDir dir_;
    std::vector<std::string> saved_;
};

const char* const kPrograms[] = {
    "adbdump",  "cardb",   "gatemoor", "iso2html", "kezbrowse", "kezcopy",     "kezdemo",
    "kezdrive", "kezest",  "kezframe", "kezhttpd", "kezimage",  "kezopen",     "kezprint",
    "kezrc",    "kezregsvr", "kezsample", "kezsettings", "kezvehicle", "pagelayout",
    "kezcatalog", "kezsupplier", "fennixcall", "kezshop", "kezanno", "kez", "brutil", "halvard",
    "knobset2"};

TEST_F(ToolBehaviourTest, HelpIsOnStandardOutputAndInTheReadme)
{
    std::ifstream file(std::string(KEZ_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    readme << file.rdbuf();
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        const Outcome help = run(std::string(program) + " --help");
        EXPECT_EQ(help.exit, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + program, 0), 0u) << help.out;
        // Each line that names the program is in the README's list as it stands.
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.find(program) != std::string::npos) {
                EXPECT_NE(readme.str().find(line), std::string::npos) << line;
            }
        }
        const Outcome wrong = run(std::string(program) + " --no-such-option");
        EXPECT_NE(wrong.exit, 0);
        EXPECT_NE(wrong.err.find("usage: "), std::string::npos) << wrong.err;
    }
    EXPECT_FALSE(dir_.exists("--help"));  // no option is taken for a folder
}

TEST_F(ToolBehaviourTest, WrongInputsAreRefusedWithTheirReason)
{
    dir_.write("empty/.keep", "");
    std::filesystem::create_directory(dir_.file("estimates"));
    dir_.write("estimates/00000000.KEZ", dir_.read("shop/estimate/00000000.KEZ").substr(0, 900));
    const std::string hive = dir_.read("shop/registry.reg");
    // Cut inside a line: a hive cut between two lines reads as a smaller hive.
    dir_.write("cut.reg", hive.substr(0, hive.find('=', hive.size() / 2) + 1));
    dir_.write("nul.reg", std::string(512, '\0'));
    dir_.write("odd.reg", "\x13\x9c random bytes, no hive\n");
    dir_.write("big.htm", "<html><body>Big<!--" + std::string(5u << 20, '-') + "--></body></html>");
    const std::string index = dir_.read("shop/estimate/DIR.KEZ");
    dir_.write("cut-index/DIR.KEZ", index.substr(0, index.size() * 2 / 3));
    dir_.write("odd-index/DIR.KEZ", index.substr(0, 40) + std::string(300, '\x7f'));
    const std::string jobs = dir_.read("shop/estimate/custom.dat");
    dir_.write("cut-jobs/custom.dat", jobs.substr(0, jobs.size() / 2));
    struct Row {
        std::string commandLine;
        int exit;
        std::string message;  // in standard error
    };
    const Row rows[] = {
        {"kezdemo --headless --quit-after abc", 2, "usage: kezdemo"},
        {"kezframe --headless --quit-after 99999999999", 2, "usage: kezframe"},
        {"kez --headless --quit-after -5", 2, "usage: kez"},
        {"kez --headless --vehicle", 2, "--vehicle needs a value"},
        {"KEZ_REGISTRY=" + dir_.file("none.reg") + " kez --headless", 1,
         "kez: the registry hive " + dir_.file("none.reg") + " does not exist"},
        {"KEZ_REGISTRY=empty kez --headless", 1, "kez: the registry hive empty cannot be read"},
        {"kezbrowse --headless --size 10x10 x.htm", 2, "usage: kezbrowse"},
        {"kezbrowse --headless big.htm", 0, "big.htm is larger than 4194304 bytes"},
        {"adbdump shop/brimolt.car --depth -1", 2, "usage: adbdump"},
        {"kezsample --help-me", 2, "usage: kezsample"},
        {"cardb " + cut("brimolt.car", 60, "cut.car") + " years", 1, "cut.car"},
        {"cardb shop/brimolt.car remap 424242", 1, "car id 424242 is not in the vehicle file"},
        {"kezest estimates show 00000000.KEZ", 1, "kezest: "},
        {"kezest cut-index list", 1, "the index " + dir_.file("cut-index/DIR.KEZ") + " is damaged"},
        {"kezest odd-index list", 1, "the index " + dir_.file("odd-index/DIR.KEZ") + " is damaged"},
        {"kezest empty list", 0, "has no index " + dir_.file("empty/DIR.KEZ") + "; 0 estimate"},
        {"kezest cut-jobs jobs", 1, dir_.file("cut-jobs/custom.dat") + " is damaged"},
        {"iso2html shop/articles/wheel-torque.tbl", 2, "convert it with --kind 0"},
        {"iso2html --kind 0 " + cut("articles/wheel-torque.tbl", 50, "cut.tbl"), 1,
         "the table record stream ends early"},
        {"kezimage " + cut("images/figure.gif", 70, "cut.gif") + " out.png", 1, "is damaged"},
        {"kezimage shop/images/photo.jpg out.jpg", 2, "must end in .gif, .png or .pbm"},
        {"kezanno estimates/00000000.KEZ", 1, "00000000.KEZ is damaged"},
        {"kezanno empty", 1, "empty cannot be read"},
        {"kezrc -o out.res empty", 1, "is a folder"},
        {"kezdrive insert D no-such-folder DISC", 1, "no-such-folder is not a folder"},
        {"KEZ_REGISTRY=" + dir_.file("none.reg") + " kezdrive", 1,
         "the registry hive " + dir_.file("none.reg") + " does not exist"},
        {"KEZ_REGISTRY=" + dir_.file("none.reg") + " kezopen", 1, "does not exist"},
        {"KEZ_REGISTRY=" + dir_.file("cut.reg") + " kezdrive", 1,
         "the registry hive " + dir_.file("cut.reg") + " is damaged"},
        {"KEZ_REGISTRY=" + dir_.file("nul.reg") + " kezopen", 1,
         "the registry hive " + dir_.file("nul.reg") + " is damaged"},
        {"KEZ_REGISTRY=" + dir_.file("odd.reg") + " kezsettings", 1,
         "the registry hive " + dir_.file("odd.reg") + " is damaged"},
        {"mv shop/kez.ini shop/kez.moved && kezsettings", 1,
         "the settings file " + dir_.file("shop/kez.ini") + " does not exist"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        const Outcome outcome = run(row.commandLine);
        EXPECT_EQ(outcome.exit, row.exit) << outcome.err;
        EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.empty() ? '\n' : outcome.err.back(), '\n');  // whole lines
    }
    // Reading created nothing beside the files read.
    for (const char* lock : {"none.reg.lock", "run", "shop/registry.reg.lock", "shop/kez.ini.lock"})
        EXPECT_FALSE(dir_.exists(lock)) << lock;
}

// A windowed program copied alone into a folder, without the resource pack beside it, says
// which file it misses and ends as a failure, before it shows anything.
TEST_F(ToolBehaviourTest, AWindowedProgramWithoutItsResourcesSaysSoAndFails)
{
    std::filesystem::create_directory(dir_.file("alone"));
    for (const char* program : {"kez", "brutil", "halvard", "knobset2", "brishopclient"}) {
        SCOPED_TRACE(program);
        std::filesystem::copy_file(kBin + "/" + program, dir_.file(std::string("alone/") + program));
        const Outcome outcome = run(std::string("alone/") + program + " --headless");
        EXPECT_EQ(outcome.exit, 1) << outcome.err;
        EXPECT_EQ(outcome.err, std::string(program) + ": its resources cannot be loaded: " +
                                   dir_.file(std::string("alone/") + program) + ".res is missing\n");
    }
}

TEST_F(ToolBehaviourTest, FileNamesOfTheCommandLineAreTakenFromTheCallersFolder)
{
    // Kez works in its installation folder, yet writes its picture where it was asked to.
    const Outcome kez = run("kez --headless --screenshot kez.png");
    EXPECT_EQ(kez.exit, 0) << kez.err;
    EXPECT_EQ(dir_.read("kez.png").rfind("\x89PNG", 0), 0u);
    // One that cannot be written is named as the caller gave it, from the caller's folder.
    const Outcome failed = run("kez --headless --screenshot missing/kez.png");
    EXPECT_EQ(failed.exit, 1);
    EXPECT_NE(failed.err.find("the screenshot " + dir_.file("missing/kez.png") +
                              " could not be written"),
              std::string::npos)
        << failed.err;
}

// The same failures over every program they apply to: a file name of the command line is the
// caller's, a file that cannot be written or read is named, a folder given for a file is refused,
// and an error code comes with its words.
TEST_F(ToolBehaviourTest, EveryProgramNamesTheFileItFailsOnAndTakesItFromTheCallersFolder)
{
    std::filesystem::create_directory(dir_.file("folder"));
    const std::string page = "shop/drive_c/BRIMOLTData/BRDOM2611/alliance.htm";
    const std::string none = dir_.file("none.reg");
    struct Row {
        std::string commandLine;
        int exit;
        std::string message;  // in standard error
        std::string written;  // a file of the caller's folder the run writes
    };
    const Row rows[] = {
        // Written into the caller's folder.
        {"kezframe --headless --screenshot frame.png", 0, "", "frame.png"},
        {"kezdemo --headless --screenshot demo.png", 0, "", "demo.png"},
        {"kezbrowse --headless --screenshot page.png " + page, 0, "", "page.png"},
        {"brutil --headless --screenshot brutil.png", 0, "", "brutil.png"},
        // Read from the caller's folder, though the program works in the installation folder.
        {"kezprint --article shop/articles/engine-oil.iso", 0, "", ""},
        // A screenshot that cannot be written is named.
        {"kezframe --headless --screenshot missing/frame.png", 1,
         "the screenshot missing/frame.png could not be written", ""},
        {"kezdemo --headless --screenshot missing/demo.png", 1,
         "the screenshot missing/demo.png could not be written", ""},
        {"kezbrowse --headless --screenshot missing/page.png " + page, 1,
         "the screenshot missing/page.png could not be written", ""},
        {"brutil --headless --screenshot missing/brutil.png", 1,
         "the screenshot " + dir_.file("missing/brutil.png") + " could not be written", ""},
        // A folder where a file belongs.
        {"pagelayout --file folder", 1, "folder is a folder, not a file", ""},
        {"kezprint --article folder", 1, dir_.file("folder") + " is a folder, not a file", ""},
        // A hive that cannot be read is named.
        {"KEZ_REGISTRY=" + none + " kezcopy --list", 1, none, ""},
        {"KEZ_REGISTRY=" + dir_.file("folder") + " kezcopy --list", 1, dir_.file("folder"), ""},
        {"KEZ_REGISTRY=" + none + " kez --headless", 1, none, ""},
        // BRUTIL goes on without its installation, saying so.
        {"KEZ_REGISTRY=" + none + " brutil --headless", 0, "KIV is NOT properly installed.", ""},
        // A class nobody registered: said in words, with the way to register it.
        {"kezvehicle --id 1", 2, "the vehicle server is not registered", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        const Outcome outcome = run(row.commandLine);
        EXPECT_EQ(outcome.exit, row.exit) << outcome.err;
        EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
        if (!row.written.empty()) {
            EXPECT_TRUE(dir_.exists(row.written)) << row.written;
        }
    }
}

TEST_F(ToolBehaviourTest, ShowingAnEstimateCreatesNothing)
{
    // A copied estimates folder of another name: the installation above it has no estimates
    // folder of its own, and neither folder gains a file, not even for a moment.
    std::filesystem::create_directories(dir_.file("copy/bay"));
    dir_.write("copy/bay/00000000.KEZ", dir_.read("shop/estimate/00000000.KEZ"));
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const char* folder : {"copy", "copy/bay"})
        ASSERT_GE(::inotify_add_watch(watch, dir_.file(folder).c_str(), IN_CREATE), 0);

    const Outcome shown = run("kezest copy/bay show 00000000.KEZ");
    EXPECT_EQ(shown.exit, 0) << shown.err;
    EXPECT_NE(shown.out.find("totals"), std::string::npos);
    char events[4096];
    ssize_t got = ::read(watch, events, sizeof events);
    if (got > 0) {
        const auto* event = reinterpret_cast<const inotify_event*>(events);
        ADD_FAILURE() << "created " << (event->len ? event->name : "?");
    }
    ::close(watch);
}

TEST_F(ToolBehaviourTest, WhatIsWrittenIsWhole)
{
    // An export into a folder that stands where the older file goes fails and says so.
    std::filesystem::remove(dir_.file("shop/estimate/00000001.EST"));
    std::filesystem::create_directory(dir_.file("shop/estimate/00000001.EST"));
    Outcome exported = run("kezest shop/estimate export 00000001.KEZ");
    EXPECT_EQ(exported.exit, 1);
    EXPECT_NE(exported.err.find("was not exported"), std::string::npos) << exported.err;
    EXPECT_EQ(exported.out, "");

    // An output through a link is written at its target; a device is written, not replaced.
    std::filesystem::create_symlink(dir_.file("target.pbm"), dir_.file("link.pbm"));
    ASSERT_EQ(run("kezimage shop/images/photo.jpg link.pbm").exit, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir_.file("link.pbm")));
    EXPECT_EQ(dir_.read("target.pbm").substr(0, 11), "P4\n160 120\n");
    dir_.write("empty.rc", "");
    EXPECT_EQ(run("kezrc -o /dev/null empty.rc").exit, 0);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    // The sample's paths are quoted for the shell.
    const Outcome sample = run("kezsample \"it's here\"");
    ASSERT_EQ(sample.exit, 0) << sample.err;
    EXPECT_NE(sample.out.find("'" + dir_.path() + "/it'\\''s here/env.sh'"), std::string::npos)
        << sample.out;
    EXPECT_EQ(run(". \"./it's here/env.sh\" && test \"$KEZ_WINDIR\" = \"" + dir_.path() +
                  "/it's here/windows\"")
                  .exit,
              0);
}

}  // namespace

// Every amount kezest shows of each sample estimate is printed whole, inside the printable area
// of each paper the sample's printer offers (letter, legal, A4: a quarter inch stays blank).
TEST_F(ToolBehaviourTest, KezestPrintsEveryAmountWholeOnEveryPaper)
{
    const std::string hive = dir_.read("shop/registry.reg");
    const std::string letter = "\"Paper Size\"=dword:00000001";
    ASSERT_NE(hive.find(letter), std::string::npos);
    const std::regex amount(R"(\b\d+\.\d\d\b)");
    const std::regex word(R"#(<page width="([0-9.]+)"|xMax="([0-9.]+)")#");
    for (const char* paper : {"00000001", "00000005", "00000009"}) {
        std::string changed = hive;
        changed.replace(changed.find(letter), letter.size(),
                        std::string("\"Paper Size\"=dword:") + paper);
        dir_.write("shop/registry.reg", changed);
        for (const char* file : {"00000000.KEZ", "00000001.KEZ", "00000002.KEZ", "00000003.KEZ"}) {
            SCOPED_TRACE(std::string(file) + " on paper " + paper);
            const Outcome shown = run(std::string("kezest shop/estimate show ") + file);
            ASSERT_EQ(shown.exit, 0) << shown.err;
            const Outcome printed = run(std::string("kezest shop/estimate print ") + file);
            ASSERT_EQ(printed.exit, 0) << printed.err;
            const std::string pdf = printed.out.substr(0, printed.out.find('\n'));
            std::istringstream printedText(run("pdftotext -layout '" + pdf + "' -").out);
            std::set<std::string> words{std::istream_iterator<std::string>(printedText), {}};
            // The limits of a percentage charge, in parentheses, are not printed.
            const std::string lines = std::regex_replace(
                shown.out.substr(shown.out.find("\nlines\n")), std::regex(R"(\([^)]*\))"), "");
            for (std::sregex_iterator i(lines.begin(), lines.end(), amount), end; i != end; ++i) {
                if (i->str() != "0.00") {
                    EXPECT_TRUE(words.count(i->str())) << i->str() << " is not printed whole";
                }
            }
            const std::string boxes = run("pdftotext -bbox '" + pdf + "' -").out;
            double right = 0;
            for (std::sregex_iterator i(boxes.begin(), boxes.end(), word), end; i != end; ++i) {
                if ((*i)[1].matched) {
                    right = std::stod((*i)[1].str()) - 18;  // the page less its margin
                } else {
                    EXPECT_LE(std::stod((*i)[2].str()), right + 0.5) << "a word runs off the page";
                }
            }
            EXPECT_GT(right, 0);
        }
    }
}

TEST_F(ToolBehaviourTest, KezestPrintsAnEstimateAndLeavesItAsItIs)
{
    const std::string before = dir_.read("shop/estimate/00000000.KEZ");
    const Outcome printed = run("kezest shop/estimate print 00000000.KEZ --copies 2");
    ASSERT_EQ(printed.exit, 0) << printed.err;
    std::vector<std::string> documents;
    for (size_t at = 0, end; (end = printed.out.find('\n', at)) != std::string::npos; at = end + 1)
        documents.push_back(printed.out.substr(at, end - at));
    ASSERT_EQ(documents.size(), 2u) << printed.out;
    EXPECT_EQ(dir_.read("shop/estimate/00000000.KEZ"), before) << "no serial number is taken";
    const Outcome text = run("pdftotext -layout '" + documents[0] + "' -");
    for (const char* expected : {"Front Brake Pads", "Sub-Total", "Signature"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
    for (const char* refused : {"--copies 0", "--copies x", "--copies", "--pages 2"})
        EXPECT_EQ(run(std::string("kezest shop/estimate print 00000000.KEZ ") + refused).exit, 2)
            << refused;
}

TEST_F(ToolBehaviourTest, KezestReadsNoEstimateThroughAnotherUsersLink)
{
    // Another user of the shared folder plants a link to an estimate only its owner may read.
    std::filesystem::create_directories(dir_.file("private"));
    dir_.write("private/mine.KEZ", dir_.read("shop/estimate/00000000.KEZ"));
    std::filesystem::permissions(dir_.file("private"), std::filesystem::perms::owner_all);
    std::filesystem::permissions(dir_.file("private/mine.KEZ"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(dir_.file("private/mine.KEZ"),
                                    dir_.file("shop/estimate/00000009.KEZ"));
    for (const char* command : {"show", "export", "print"}) {
        SCOPED_TRACE(command);
        const Outcome outcome = run(std::string("kezest shop/estimate ") + command + " 00000009.KEZ");
        EXPECT_EQ(outcome.exit, 1) << outcome.out;
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("00000009.KEZ"), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(dir_.exists("shop/estimate/00000009.EST"));
}

TEST_F(ToolBehaviourTest, ALibraryAnotherUserCouldChangeIsNotLoaded)
{
    // The libraries in a folder every user may write, as another user could have replaced them;
    // run as root, one of them also belongs to another user.
    const std::string lib = kBin + "/../lib/";
    std::filesystem::create_directories(dir_.file("open"));
    for (const char* name : {"libfennix.so", "libgatemoor.so", "PennicorCatalog.so"})
        std::filesystem::copy_file(lib + name, dir_.file(std::string("open/") + name));
    std::filesystem::permissions(dir_.file("open"), std::filesystem::perms::all);
    const std::string hive = dir_.read("shop/registry.reg");
    struct Row {
        std::string commandLine;
        int exit;
    };
    const Row rows[] = {
        {"kezregsvr open/PennicorCatalog.so", 2},
        {"gatemoor --library open/libgatemoor.so IsRebootRequired x y", 2},
        {"cd shop && fennixcall --library " + dir_.file("open/libfennix.so") + " map X", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        const Outcome outcome = run(row.commandLine);
        EXPECT_EQ(outcome.exit, row.exit) << outcome.out;
        EXPECT_NE(outcome.err.find("is not loaded: " + dir_.file("open") +
                                   " can be written by all users"),
                  std::string::npos)
            << outcome.err;
    }
    EXPECT_EQ(dir_.read("shop/registry.reg"), hive) << "the hive names no library";

    // A library of another user in a closed folder.
    std::filesystem::permissions(dir_.file("open"), std::filesystem::perms::owner_all);
    if (::geteuid() == 0 && ::chown(dir_.file("open/PennicorCatalog.so").c_str(), 65534, 65534) == 0) {
        const Outcome outcome = run("kezregsvr open/PennicorCatalog.so");
        EXPECT_EQ(outcome.exit, 2);
        EXPECT_NE(outcome.err.find("open/PennicorCatalog.so belongs to another user"),
                  std::string::npos)
            << outcome.err;
    }
}

// A library named without a folder is the file of that name in the working folder, the one its
// check examined, never one the loader finds in the folders it searches (here a folder every user
// may write, holding another library under that name).
TEST_F(ToolBehaviourTest, ALibraryNamedWithoutAFolderIsTheWorkingFoldersFile)
{
    const std::string lib = kBin + "/../lib/";
    std::filesystem::create_directories(dir_.file("closed"));
    std::filesystem::create_directories(dir_.file("open"));
    std::filesystem::permissions(dir_.file("open"), std::filesystem::perms::all);
    struct Row {
        const char* library;
        const char* impostor;  // put under the library's name in the searched folder
        const char* commandLine;
        const char* impostorSays;
    };
    const Row rows[] = {
        {"libgatemoor.so", "libfennix.so", "gatemoor --library libgatemoor.so IsRebootRequired x y",
         "does not export"},
        {"libfennix.so", "libgatemoor.so", "fennixcall --library libfennix.so map 12345",
         "exports no"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        std::filesystem::copy_file(lib + row.library, dir_.file("closed/") + row.library);
        std::filesystem::copy_file(lib + row.impostor, dir_.file("open/") + row.library);
        const Outcome outcome = run("cd closed && LD_LIBRARY_PATH=" + dir_.file("open") + " " +
                                    row.commandLine);
        EXPECT_EQ(outcome.exit, 0) << outcome.err;
        EXPECT_EQ(outcome.err.find(row.impostorSays), std::string::npos) << outcome.err;
    }
}
