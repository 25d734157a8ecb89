/*
 * Exercises the exported Convert::convert entry: its result codes, the buffer it hands back, where
 * it takes the input to end, and the state kept between calls. Most tests go through exported(),
 * which passes an explicit length and a context of the test's choosing; the others call the short
 * form, which takes zero-terminated text. The last test converts generated sample articles and
 * compares them with stored HTML files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "shopserver/convert/Convert.h"
#include "tests/shopserver/convert/ConvertTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleArticles.h"
#include "tools/sample/SampleInstallation.h"

namespace {

using namespace kez;
using kez::test::iso;

// Binary mode keeps the line ends as they are on disk, which a comparison byte for byte needs. A
// file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Output {
    int result;
    std::string text;
};

// The converter allocates the output and the caller must release it with delete[], so the text is
// copied into the Output before the buffer goes.
Output exported(const std::string& data, Convert::Type type, ConversionContext& context)
{
    char* out = nullptr;
    int result = Convert::convert(data.data(), data.size(), &out, type, context);
    Output output{result, out};
    EXPECT_EQ(std::strlen(out), output.text.size());
    delete[] out;
    return output;
}

TEST(ConvertTest, EmptyText)
{
    ConversionContext context;
    for (auto type : {Convert::Article, Convert::BlockTree, static_cast<Convert::Type>(3)}) {
        char* out = nullptr;
        EXPECT_EQ(Convert::convert("", &out, type), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out[0], '\0');
        delete[] out;
    }
    // An empty table record stream reports 1 where the article kinds report 0, yet the caller
    // still receives an empty string that it has to free.
    char* out = nullptr;
    EXPECT_EQ(Convert::convert("", &out, Convert::TableRecords), 1);
    EXPECT_EQ(out[0], '\0');
    delete[] out;
}

TEST(ConvertTest, OtherKindsConvertAsArticles)
{
    const std::string text = iso("1.^5GOne\n2.^5GTwo\nA^20GB\n");
    // Two contexts, because a style left open by the first conversion would otherwise show up in
    // the second.
    ConversionContext first;
    ConversionContext second;
    EXPECT_EQ(exported(text, static_cast<Convert::Type>(3), first).text,
              exported(text, Convert::Article, second).text);
}

// Table record streams hold zero bytes: given with their length they convert; cut at the first
// zero byte, as the zero-terminated entry takes its text, they cannot.
TEST(ConvertTest, TableRecordStreamsTakeAnExplicitLength)
{
    sample::TableRecordWriter stream;
    stream.cell(1, 1, 0, "Torque");
    const std::string bytes = stream.bytes();
    ConversionContext context;
    Output whole = exported(bytes, Convert::TableRecords, context);
    EXPECT_EQ(whole.result, 0);
    EXPECT_NE(whole.text.find("Torque"), std::string::npos);

    char* out = nullptr;
    EXPECT_EQ(Convert::convert(bytes.c_str(), &out, Convert::TableRecords), 1);
    delete[] out;
}

TEST(ConvertTest, ArticleTextEndsAtAZeroByte)
{
    ConversionContext context;
    // The length of 7 keeps the zero byte and "Two" in the input; without it the string would
    // already end after "One" and the test would prove nothing.
    EXPECT_EQ(exported(std::string("One\0Two", 7), Convert::Article, context).text,
              "<P>One<BR>\n</P>\n");
}

// The process's context carries the state of the exported entry from call to call.
TEST(ConvertTest, ProcessContextServesTheEntry)
{
    ConversionContext& process = ConversionContext::process();
    process.diagnostics = [](DiagnosticStream, std::string_view) {};
    char* out = nullptr;
    // Bold is never ended here, which leaves openStyle at 2, and the introducer inside the second
    // sequence makes that sequence unknown, which drops the confidence to 0.
    Convert::convert(iso("^1mBold^12^3C").c_str(), &out, Convert::Article);
    delete[] out;
    EXPECT_EQ(process.openStyle, 2);
    EXPECT_EQ(process.conversionLog.confidence, 0);
    Convert::convert(iso("^0mText").c_str(), &out, Convert::Article);
    // The end of bold comes first because the style was opened by the previous call.
    EXPECT_STREQ(out, "<P></B>Text<BR>\n</P>\n");
    delete[] out;
    // The process context outlives this test, so it is reset; otherwise the silenced diagnostics
    // and the log would remain for later users of it.
    process = ConversionContext();
}

// The sample articles against their HTML, byte for byte.
TEST(ConvertTest, GoldenConversions)
{
    // Declared before the installation so that it is destroyed after it.
    kez::test::TempDir folder;
    sample::SampleInstallation installation(folder.path());
    sample::writeSampleArticles(installation);
    struct {
        const char* article;
        Convert::Type type;
        const char* html;
    } cases[] = {
        {"front-brake-pads.iso", Convert::Article, "front-brake-pads.html"},
        {"engine-oil.iso", Convert::Article, "engine-oil.html"},
        {"lean-condition.iso", Convert::Article, "lean-condition.html"},
        {"engine-oil.iso", Convert::BlockTree, "engine-oil-blocks.html"},
        {"wheel-torque.tbl", Convert::TableRecords, "wheel-torque.html"},
    };
    for (const auto& c : cases) {
        ConversionContext context;
        context.diagnostics = [](DiagnosticStream, std::string_view) {};
        Output output =
            exported(readFile(installation.file(std::string("articles/") + c.article)), c.type, context);
        EXPECT_EQ(output.result, 0);
        EXPECT_EQ(output.text, readFile(std::string(KEZ_CONVERT_GOLDEN_DIR "/") + c.html))
            << c.article;
    }
}

}  // namespace
