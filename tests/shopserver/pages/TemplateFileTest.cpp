// Filling HTML templates: loading, the order of substitutions and what they see of each other.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shopserver/pages/TemplateFile.h"
#include "tests/support/TempDir.h"

namespace kez::test {
namespace {

TEST(TemplateFileTest, LoadingEndsEveryLineWithALineFeed)
{
    TempDir dir;
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"one\r\ntwo\r\n", "one\ntwo\n"},
        {"one\ntwo", "one\ntwo\n"},
        {"one\r\n\r\ntwo", "one\n\ntwo\n"},
        {"a\rb\n", "a\rb\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        dir.write("t_template.html", c.bytes);
        TemplateFile file;
        EXPECT_TRUE(file.load(dir.file("t_template.html")));
        EXPECT_EQ(file.text(), c.text) << c.bytes;
    }
    TemplateFile twice;
    dir.write("t_template.html", "x\n");
    twice.load(dir.file("t_template.html"));
    twice.load(dir.file("t_template.html"));
    EXPECT_EQ(twice.text(), "x\nx\n");

    TemplateFile missing;
    EXPECT_FALSE(missing.load(dir.file("missing_template.html")));
    EXPECT_EQ(missing.text(), "");
}

TEST(TemplateFileTest, SubstitutionsApplyInTheOrderTheirTagsWereFirstSet)
{
    struct Substitution {
        const char* tag;
        const char* value;  // null: the empty text
    };
    struct Case {
        const char* name;
        const char* text;
        std::vector<Substitution> substitutions;
        const char* result;
    };
    const Case cases[] = {
        {"every occurrence", "<a />,<a />", {{"<a />", "x"}}, "x,x"},
        {"the second value at the first place", "<a /><b />",
         {{"<a />", "1"}, {"<b />", "<a />"}, {"<a />", "2"}}, "2<a />"},
        {"a later tag brought in by an earlier value", "<a />", {{"<a />", "<b />"}, {"<b />", "B"}},
         "B"},
        {"an earlier tag brought in by a later value", "<b />", {{"<a />", "A"}, {"<b />", "<a />"}},
         "<a />"},
        {"inserted text is not searched again", "<a />", {{"<a />", "<a /><a />"}}, "<a /><a />"},
        {"no overlap", "aaaa", {{"aa", "b"}}, "bb"},
        {"case matters", "<A /><a />", {{"<a />", "x"}}, "<A />x"},
        {"a null value", "[<a />]", {{"<a />", nullptr}}, "[]"},
        {"an empty tag", "abc", {{"", "x"}}, "abc"},
        {"a tag not in the text", "abc", {{"<z />", "x"}}, "abc"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        dir.write("t.html", c.text);
        TemplateFile file;
        file.load(dir.file("t.html"));
        for (const auto& s : c.substitutions)
            file.substitute(s.tag, s.value);
        EXPECT_EQ(file.text(), std::string(c.result) + "\n") << c.name;
    }
}

TEST(TemplateFileTest, AskingAgainGivesTheSameText)
{
    TempDir dir;
    dir.write("t.html", "<a />");
    TemplateFile file;
    file.load(dir.file("t.html"));
    file.substituteString("<a />", "<a />!");
    std::string first = file.text();
    EXPECT_EQ(first, "<a />!\n");
    EXPECT_EQ(file.text(), first);
}

// The cache's clocks as a test sets them, in nanoseconds.
std::int64_t testWall = 0;
std::int64_t testSteady = 0;

struct TestClocks {
    TestClocks() { setTemplateClocks({[] { return testWall; }, [] { return testSteady; }}); }
    ~TestClocks() { setTemplateClocks({}); }
};

// A file changed 2 s or more before it was read is trusted for 1 s without a look; one changed
// more recently is looked at on every load, and a rewrite within the same tick of the file
// system's clock (its modification time unchanged) shows by its size.
TEST(TemplateFileTest, AChangeShowsOnceTheCacheLooksAgain)
{
    constexpr std::int64_t kModified = 1'700'000'000'000'000'000;
    struct Case {
        std::int64_t changedBeforeRead;
        std::int64_t sinceRead;
        bool sameTime;  // the rewrite keeps the file's modification time
        const char* text;
    };
    const Case cases[] = {
        {2'000'000'000, 999'999'999, false, "before\n"},
        {2'000'000'000, 1'000'000'000, false, "after, longer\n"},
        {1'999'999'999, 0, false, "after, longer\n"},
        {1'999'999'999, 0, true, "after, longer\n"},
        {2'000'000'000, 1'000'000'000, true, "after, longer\n"},
    };
    TestClocks clocks;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.changedBeforeRead) + " " + std::to_string(c.sinceRead) +
                     (c.sameTime ? " same time" : ""));
        TempDir dir;
        dir.write("t.html", "before");
        const timespec modified[2] = {{kModified / 1'000'000'000, 0}, {kModified / 1'000'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("t.html").c_str(), modified, 0), 0);
        testWall = kModified + c.changedBeforeRead;
        testSteady = 5'000'000'000;
        TemplateFile first;
        ASSERT_TRUE(first.load(dir.file("t.html")));
        EXPECT_EQ(first.text(), "before\n");

        dir.write("t.html", "after, longer");
        if (c.sameTime) {
            ASSERT_EQ(::utimensat(AT_FDCWD, dir.file("t.html").c_str(), modified, 0), 0);
        }
        testSteady += c.sinceRead;
        TemplateFile again;
        ASSERT_TRUE(again.load(dir.file("t.html")));
        EXPECT_EQ(again.text(), c.text);
    }
}

}  // namespace
}  // namespace kez::test
