/*
 * Drives the request and answer halves of the estimate service through plain byte buffers.
 * Requests are built as 32-bit words, decoded by readEstimateRequest and given to an
 * EstimateServiceState, whose fields then steer what buildEstimateAnswer writes. The request cases
 * look only at the state left behind; the answer cases copy the bytes back into header and line
 * records or compare them with golden files. Order matters: while one hand-over is open a second
 * request is refused, so a test that wants several full answers must reset the state in between.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "estimates/Estimate.h"
#include "estimates/EstimateService.h"
#include "estimates/EstimateSetup.h"
#include "tests/estimates/EstimateFixture.h"

namespace kez::test {
namespace {

// A size of 0 takes the length of the words. A smaller size cuts the request off, even inside a
// word: five words with size 18 give four whole words and two bytes of the fifth. A larger size
// would leave zeros at the end.
std::vector<char> requestBytes(std::vector<std::int32_t> words, std::size_t size = 0)
{
    std::vector<char> bytes(size ? size : words.size() * 4);
    // The smaller of the two lengths bounds the copy, so it neither reads past the words nor
    // writes past the buffer.
    std::memcpy(bytes.data(), words.data(), std::min(bytes.size(), words.size() * 4));
    return bytes;
}

using Outcome = EstimateServiceState::Outcome;

// One request and the state expected after it. With openFirst set, the expected values of a
// request that changes nothing are those request 7 left: open, kind 1, path true, stored id 7.
struct RequestCase {
    const char* name;
    bool openFirst;  // a hand-over of request 7, mode 0, path flag 1, is open before
    std::vector<std::int32_t> words;
    std::size_t size;  // 0: the words' own size
    Outcome outcome;
    bool open;
    int kind;
    bool path;
    int state;
    int stored;
    int refused;
};

class EstimateRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(EstimateRequestTest, TakesTheRequest)
{
    const RequestCase& c = GetParam();
    EstimateServiceState state;
    int posts = 0;
    // Counts the notices; it is installed before the first request so that an unwanted one from
    // the opening hand-over would be counted too.
    state.postAdvise = [&] { ++posts; };
    if (c.openFirst) {
        std::vector<char> first = requestBytes({7, 0, 0});
        ASSERT_EQ(state.takeRequest(readEstimateRequest(first.data(), first.size())),
                  Outcome::Opened);
    }
    std::vector<char> bytes = requestBytes(c.words, c.size);
    EXPECT_EQ(state.takeRequest(readEstimateRequest(bytes.data(), bytes.size())), c.outcome);
    EXPECT_EQ(state.handOverOpen, c.open);
    EXPECT_EQ(state.currentAnswerKind(), c.kind);
    EXPECT_EQ(state.pathFlag, c.path);
    EXPECT_EQ(state.state, c.state);
    EXPECT_EQ(state.storedRequestId, c.stored);
    EXPECT_EQ(state.refusedRequestId, c.refused);
    // A refusal posts exactly one notice; opening, ending or ignoring a request posts none.
    EXPECT_EQ(posts, c.outcome == Outcome::Refused ? 1 : 0);
}

// The words are request id, mode, vehicle and path flag. In mode 2 a vehicle of 0 gives kind 2 and
// another value kind 3, while 12 bytes leave the flag out and paths are on. With 14 bytes the
// half-sent flag word is ignored, so paths stay on as with 12. A flag of 0x100 reads as off, and
// 32 bytes turn paths on although the flag is 0. A refused request leaves stored id 7 alone and
// records its own id, 11, as refused.
INSTANTIATE_TEST_SUITE_P(
    Requests, EstimateRequestTest,
    ::testing::Values(
        RequestCase{"NoVehicle12Bytes", false, {7, 0, 0}, 0, Outcome::Opened, true, 1, true, 0, 7, 0},
        RequestCase{"Vehicle16Bytes", false, {8, 2, 1234, 0}, 0, Outcome::Opened, true, 3, false, 0, 8, 0},
        RequestCase{"ThirtyTwoBytesAskForPaths", false, {9, 2, 0, 0, 5, 5, 5, 5}, 0, Outcome::Opened, true, 2, true, 0, 9, 0},
        RequestCase{"TwentyBytesKeepTheirFlag", false, {9, 2, 0, 0, 5}, 0, Outcome::Opened, true, 2, false, 0, 9, 0},
        RequestCase{"LongRequestReadsSixteen", false, {9, 0, 55, 0x100, 1}, 18, Outcome::Opened, true, 3, false, 0, 9, 0},
        RequestCase{"PartialWordIgnored", false, {9, 2, 55, 0}, 14, Outcome::Opened, true, 3, true, 0, 9, 0},
        RequestCase{"Mode4WithVehicleIsKind2", false, {10, 4, 1234}, 0, Outcome::Opened, true, 2, true, 0, 10, 0},
        RequestCase{"OtherModeNotProcessed", false, {10, 5, 0}, 0, Outcome::NotProcessed, false, 1, false, 0, 0, 0},
        RequestCase{"ShortRequestChangesNothing", true, {11, 2}, 7, Outcome::NotProcessed, true, 1, true, 0, 7, 0},
        RequestCase{"BusyKeepsTheOpenHandOver", true, {11, 2, 99, 0}, 0, Outcome::Refused, true, 1, true, 2, 7, 11},
        RequestCase{"EndOtherIdChangesNothing", true, {12, 3, 99, 0}, 0, Outcome::NotProcessed, true, 1, true, 0, 7, 0},
        RequestCase{"EndOwnIdCloses", true, {7, 1}, 0, Outcome::Ended, false, 1, true, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- answers ----

class EstimateAnswerTest : public EstimateFixture {
protected:
    // Builds one tree that reaches the awkward cases together: a name too long for its field,
    // headings without lines, lines of different kinds, and nesting deeper than a path can hold.
    void SetUp() override
    {
        EstimateFixture::SetUp();
        estimate_ = std::make_unique<Estimate>();
        Estimate& e = *estimate_;
        e.info().setCustomerName(std::string(300, 'N'));
        e.info().setCity("Salem");
        e.info().setRateLetter('B');
        // Indexes 0 to 2 hold the labor rates for the letters A to C, and index 3 the parts tax.
        // Index 2 is left unset here.
        e.rates().setValueText(0, "60");
        e.rates().setValueText(1, "85.5");
        e.rates().setValueText(3, "6.25");
        // X holds just the heading Y, and Y holds nothing, so neither has a line to carry its name
        // into an answer.
        EstimateNode& x = note(e.root(), "X");
        note(x, "Y");
        EstimateNode& z = note(e.root(), "Z");
        EstimateNode& pads = line(z, EstimateNode::PartKind, "Brake pads");
        // The fraction tells the record kinds apart: kind 1 reports the quantity as 2, kind 3 as
        // 2.5.
        pads.setQuantity("2.5");
        // List price and price differ on purpose, so a test can see which one was sent: kind 1
        // gives 40, kind 3 gives 35.
        pads.setListPrice("35");
        pads.setPrice("40", EstimateNode::Marking::Quiet);
        pads.setPartNumber("BP-1");
        pads.setTaxClass(EstimateNode::PartsTaxed);
        pads.setCatalogItem(29);
        line(e.root(), EstimateNode::PartKind, "Shop supplies").setTaxClass(EstimateNode::LaborTaxed);
        EstimateNode& labor = line(e.root(), EstimateNode::LaborKind, "Replace pads");
        labor.setHours("1.5", EstimateNode::Marking::Quiet, EstimateNode::Places::Hundredths);
        // D is outside A to C; the kind 1 record names such a line "Labor Rate 1".
        labor.setRateLetterCode('D');
        line(e.root(), EstimateNode::PartsPercentKind, "Parts discount").setPercent("10");
        // Nests 21 headings, L0 to L20, one more than a path has room for, and hangs a part on the
        // innermost.
        EstimateNode* deep = &e.root();
        for (int level = 0; level <= 20; ++level)
            deep = &note(*deep, "L" + std::to_string(level));
        line(*deep, EstimateNode::PartKind, "Deep part").setQuantity("1");
        note(e.root(), "Last");
    }

    static EstimateNode& note(EstimateNode& parent, const std::string& text)
    {
        return line(parent, EstimateNode::NoteKind, text);
    }
    static EstimateNode& line(EstimateNode& parent, int kind, const std::string& text)
    {
        auto made = std::make_unique<EstimateNode>();
        made->setKind(kind);
        made->setDescription(text);
        // The reference is taken before the move, because made may no longer hold the node
        // afterwards. Callers use it to fill in the line or to nest further nodes under it.
        EstimateNode& added = *made;
        parent.addChild(std::move(made));
        return added;
    }

    // Sends the request to the shared state_ and builds the answer from whatever results. It
    // neither resets state_ nor checks the outcome, so a call made while a hand-over is open
    // yields the answer to a refusal.
    std::vector<char> answer(std::vector<std::int32_t> request, bool printPartNumbers = true)
    {
        std::vector<char> bytes = requestBytes(request);
        state_.takeRequest(readEstimateRequest(bytes.data(), bytes.size()));
        EstimateSetup setup;
        setup.setPrintPartNumbers(printPartNumbers ? 1 : 0);
        return buildEstimateAnswer(*estimate_, state_, setup);
    }

    // Expects at least header bytes; with fewer, the unsigned subtraction would wrap to a huge
    // count. Bytes that do not fill a whole record are dropped. Copying avoids reading records in
    // place from a buffer that need not be aligned for them.
    template <class Record>
    static std::vector<Record> records(const std::vector<char>& bytes, std::size_t header)
    {
        std::vector<Record> out((bytes.size() - header) / sizeof(Record));
        std::memcpy(out.data(), bytes.data() + header, out.size() * sizeof(Record));
        return out;
    }

    // With KEZ_UPDATE_GOLDEN set, to whatever value, the file is first rewritten from the answer,
    // so that run compares the answer with itself. The temporary output stream closes at the end
    // of its statement, before the file is read back. A mismatch prints the two sizes instead of
    // the contents.
    static void expectGolden(const std::vector<char>& bytes, const std::string& name)
    {
        const std::string path = std::string(KEZ_SERVICE_GOLDEN_DIR) + "/" + name;
        if (std::getenv("KEZ_UPDATE_GOLDEN"))
            std::ofstream(path, std::ios::binary).write(bytes.data(),
                                                        static_cast<std::streamsize>(bytes.size()));
        std::ifstream in(path, std::ios::binary);
        std::vector<char> golden{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(golden == bytes) << name << ": " << bytes.size() << " bytes, golden "
                                     << golden.size();
    }

    std::unique_ptr<Estimate> estimate_;
    EstimateServiceState state_;
};

TEST_F(EstimateAnswerTest, KindsMatchTheirGoldenFiles)
{
    struct Case {
        const char* golden;
        std::vector<std::int32_t> request;
    };
    for (const Case& c : {Case{"kind1.bin", {21, 0, 0}}, Case{"kind2-paths.bin", {22, 2, 0, 1}},
                          Case{"kind2.bin", {23, 2, 0, 0}}, Case{"kind3-paths.bin", {24, 2, 1068, 1}},
                          Case{"kind3.bin", {25, 2, 1068, 0}}}) {
        // The previous answer left its hand-over open; without a fresh state the next request
        // would be refused.
        state_ = EstimateServiceState{};
        expectGolden(answer(c.request), c.golden);
    }
}

TEST_F(EstimateAnswerTest, Kind1Records)
{
    std::vector<char> bytes = answer({21, 0, 0});
    ASSERT_GE(bytes.size(), sizeof(EWSHeader));
    EWSHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.requestId, 21);
    // The 300 characters are cut to 255, which leaves the terminator its place.
    EXPECT_EQ(std::strlen(header.customer.texts.customerName), 255u);
    EXPECT_STREQ(header.customer.laborRate, "85.50");
    auto lines = records<EWSDataRec>(bytes, sizeof header);
    ASSERT_EQ(header.recordCount, static_cast<int>(lines.size()));
    // Only lines get a record in kind 1; headings show up just as a prefix to the description.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_STREQ(lines[0].description, "Z: Brake pads");
    EXPECT_EQ(lines[0].quantity, 2);
    EXPECT_FLOAT_EQ(lines[0].amount, 40);
    EXPECT_STREQ(lines[0].itemType, "BP-1");
    EXPECT_STREQ(lines[1].itemType, "Flat Rate");
    EXPECT_EQ(lines[1].lineClass, 1);
    EXPECT_STREQ(lines[2].itemType, "Labor Rate 1");  // a choice other than A, B, C
    // For labor the amount is the hours, and for a percentage line the fraction: 10 percent
    // becomes 0.1.
    EXPECT_FLOAT_EQ(lines[2].amount, 1.5f);
    EXPECT_EQ(lines[2].lineClass, 0);
    EXPECT_STREQ(lines[3].itemType, "Percentage");
    EXPECT_FLOAT_EQ(lines[3].amount, 0.1f);
    // Just the innermost heading is named, although a 12-byte request turns the path flag on.
    EXPECT_STREQ(lines[4].description, "L20: Deep part");
}

// The labor-rate text goes into both customer records only for the letters A to C.
TEST_F(EstimateAnswerTest, TheLaborRateTextIsWrittenOnlyForTheRatesAToC)
{
    // Gives rate C a text as well. The letter D would land on index 3, which holds the tax text
    // 6.25, and '@' one place before A, so a lookup without bounds would show in the result.
    estimate_->rates().setValueText(2, "72.5");
    const struct {
        int letter;
        const char* text;
    } cases[] = {{'A', "60.00"}, {'B', "85.50"}, {'C', "72.50"}, {'D', ""}, {'@', ""}, {0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        estimate_->info().setRateLetter(c.letter);
        // Zeroed first, so a text that is not written reads as empty.
        EstimateCustomerBlock block{};
        fillCustomerBlock(*estimate_, block);
        EXPECT_STREQ(block.laborRate, c.text);
        EstimateCustomerRecord record{};
        fillCustomerRecord(*estimate_, record);
        EXPECT_STREQ(record.laborRate, c.text);
    }
}

TEST_F(EstimateAnswerTest, HeadingPathsOfKind3)
{
    std::vector<char> bytes = answer({24, 2, 1068, 1});
    EWSHeader2 header;
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.customer.version, 2);
    EXPECT_EQ(header.customer.size, 3344);
    EXPECT_FLOAT_EQ(header.customer.partsTax, 6.25f);
    auto lines = records<EWSDataRec3>(bytes, sizeof header);
    ASSERT_EQ(header.recordCount, static_cast<int>(lines.size()));
    std::vector<std::string> descriptions;
    for (const auto& r : lines) {
        EXPECT_EQ(r.line.version, 3);
        EXPECT_EQ(r.line.size, 792);
        descriptions.push_back(r.line.description);
    }
    // No record for the path X: Y (the next heading is not at its depth); the last heading
    // without lines ends the answer; levels past 20 share the last.
    std::string deepPath;
    // Adds L0 to L18. With L20 that makes twenty parts; L19 is absent because L20 took over the
    // last place.
    for (int level = 0; level < 19; ++level)
        deepPath += "L" + std::to_string(level) + ": ";
    deepPath += "L20: ";
    EXPECT_EQ(descriptions, (std::vector<std::string>{"Z: Brake pads", "Shop supplies",
                                                      "Replace pads", "Parts discount",
                                                      deepPath + "Deep part", "Last"}));
    EXPECT_FLOAT_EQ(lines[0].line.quantity, 2.5f);
    EXPECT_FLOAT_EQ(lines[0].line.amount, 35);  // the list price
    EXPECT_EQ(lines[0].line.lineClass, 3);
    EXPECT_EQ(lines[0].itemNumber, 29);
    EXPECT_EQ(lines[1].line.lineClass, 0);  // flat rate
    EXPECT_EQ(lines.back().line.lineClass, 2);
}

TEST_F(EstimateAnswerTest, PartsWithoutPrintedNumbers)
{
    std::vector<char> bytes = answer({23, 2, 0, 0}, false);
    auto lines = records<EWSDataRec2>(bytes, sizeof(EWSHeader2));
    ASSERT_FALSE(lines.empty());
    // With part numbers switched off, the word "Part" stands where "BP-1" would be.
    EXPECT_STREQ(lines[0].itemType, "Part");
    EXPECT_EQ(lines[0].lineClass, 1);
}

// The short answers: a refusal names the refused request, a cancel the cancelled one; with no
// hand-over open there is nothing to send.
TEST_F(EstimateAnswerTest, StatusAnswers)
{
    std::vector<std::vector<char>> posted;
    // Builds the answer inside the notice, so what is kept is the state at that very moment,
    // before later calls change it.
    state_.postAdvise = [&] {
        posted.push_back(buildEstimateAnswer(*estimate_, state_, EstimateSetup()));
    };
    // Request 7 opens and posts nothing. Request 11 then finds it open and is refused, which posts
    // the first answer; ending the hand-over posts the second.
    answer({7, 0, 0});
    answer({11, 2, 0});
    state_.endHandOver(1);
    ASSERT_EQ(posted.size(), 2u);
    auto status = [](const std::vector<char>& bytes) {
        EWSStatus s{};
        EXPECT_EQ(bytes.size(), sizeof s);
        // The copy is bounded by the shorter length, so an answer of the wrong size fails the
        // check above without overrunning s.
        std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
        return std::pair{s.requestId, s.state};
    };
    EXPECT_EQ(status(posted[0]), (std::pair{11, 2}));
    EXPECT_EQ(status(posted[1]), (std::pair{7, 1}));
    EXPECT_FALSE(state_.handOverOpen);
    EXPECT_EQ(state_.storedRequestId, 0);
    EXPECT_TRUE(buildEstimateAnswer(*estimate_, state_, EstimateSetup()).empty());
}

}  // namespace
}  // namespace kez::test
