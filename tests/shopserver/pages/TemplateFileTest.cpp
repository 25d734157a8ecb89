// Filling HTML templates: loading, the order of substitutions and what they see of each other.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kez::test
