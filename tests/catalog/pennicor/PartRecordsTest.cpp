// The supplier's part records: token sequences in, records or the first failure out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/pennicor/PartRecords.h"
#include "platform/os/CodePage.h"

namespace {

// Cuts at each single space: "PR LP 1" becomes three tokens, two spaces in a row would give an
// empty token, and a trailing space adds nothing. A value in a case therefore can't contain a
// space itself.
PartTokens tokensOf(const std::string& words)
{
    PartTokens tokens;
    std::size_t at = 0;
    while (at < words.size()) {
        std::size_t end = words.find(' ', at);
        if (end == std::string::npos)
            end = words.size();
        tokens.push_back(platform::utf8ToUtf16(words.substr(at, end - at)));
        // Steps over the space; after the last word this lands at size() + 1, which ends the loop.
        at = end + 1;
    }
    return tokens;
}

std::string utf8(const std::u16string& text) { return platform::utf16ToUtf8(text); }

// A record as "kind:field=value,..." of the fields a test looks at.
std::string describe(const PartRecord& r)
{
    // Starts with the numeric kind. Empty texts and zero numbers are left out, so a field that was
    // read as zero looks the same as one that was never sent.
    std::string s = std::to_string(r.kind);
    auto text = [&](const char* name, const std::u16string& value) {
        if (!value.empty())
            s += std::string(" ") + name + "=" + utf8(value);
    };
    auto number = [&](const char* name, std::int64_t value) {
        if (value != 0)
            s += std::string(" ") + name + "=" + std::to_string(value);
    };
    text("maker", r.manufacturerName);
    text("part", r.partNumber);
    text("group", r.groupPartNumber);
    text("spec", r.specification);
    text("TX", r.TX);
    text("GD", r.GD);
    number("MT", r.MT);
    number("ON", r.ON);
    // Currency fields print their raw int64, which counts ten-thousandths: 9.99 reads 99900.
    number("PC", r.PC.int64);
    number("LP", r.LP.int64);
    number("CP", r.CP.int64);
    number("SD", r.SD.int64);
    return s;
}

// `left` defaults to 0, so a successful case also demands that the whole queue was consumed.
struct ParseCase {
    const char* tokens;
    HRESULT result;
    std::vector<std::string> records;  // when it succeeds
    std::size_t left = 0;              // tokens still queued
};

TEST(PartRecords, ParsesTokenSequences)
{
    // The refusals show where parsing stops, since a code that isn't accepted stays queued: "HR LP
    // 1" gives up HR and leaves 2 tokens, while the unknown "XX" leaves its 3. Codes are
    // case-sensitive, a repeated field keeps its last value, and a record code in a value's place
    // is read as the value, as in "PR TX SR".
    const ParseCase cases[] = {
        {"", S_OK, {}},
        {"MR TX ACME PR PN 123 LP 9.99", S_OK, {"0 maker=ACME", "1 part=123 LP=99900"}},
        {"GR PN X1", S_OK, {"1 group=X1"}},
        {"SR PN S1", S_OK, {"3 spec=S1"}},
        {"PR PC 12.5", S_OK, {"1 PC=120000"}},
        {"PR SD 1 SJ 2", S_OK, {"1 SD=20000"}},
        {"PR LP 1 LP 3", S_OK, {"1 LP=30000"}},
        {"DR MR TX A1", S_OK, {"4", "0 maker=A1"}},
        {"PR TX SR", S_OK, {"1 TX=SR"}},
        {"MR ON 7 MT -3 LC x", S_OK, {"0 MT=-3 ON=7"}},
        {"PR CX 4 MN Zed GD Brakes", S_OK, {"1 maker=Zed GD=Brakes ON=4"}},
        {"HR TX Head GD G1 MT 2", S_OK, {"2 TX=Head GD=G1 MT=2"}},
        // amounts stay decimal: no binary rounding on the way
        {"PR LP 2.675 CP 0.1 SD -1.00005", S_OK, {"1 LP=26750 CP=1000 SD=-10000"}},
        {"PR LP 2.67545 CP 2.675451 SD x", S_OK, {"1 LP=26754 CP=26755"}},
        // an amount may carry an exponent; PC, an integer, stops at the point
        {"PR LP 1.5E2 CP 4e-2 PC 1.5E2", S_OK, {"1 PC=10000 LP=1500000 CP=400"}},
        {"HR LP 1", E_UNEXPECTED, {}, 2},
        {"MR TX", E_INVALIDARG, {}, 2},
        {"XX TX A", E_UNEXPECTED, {}, 3},
        {"PR PN 1 LP", E_INVALIDARG, {}, 1},
        {"MR TX A DR", E_INVALIDARG, {}, 1},
        {"PR pn 1", E_UNEXPECTED, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tokens);
        // parse() takes tokens off this queue, so each case builds a fresh one and its size
        // afterwards tells how far parsing got.
        PartTokens tokens = tokensOf(c.tokens);
        PennicorPartRecords parsed;
        EXPECT_EQ(parsed.parse(tokens), c.result);
        EXPECT_EQ(tokens.size(), c.left);
        // After a failure only the result and the queue are checked, not the records.
        if (c.result == S_OK) {
            std::vector<std::string> got;
            for (const auto& r : parsed.records)
                got.push_back(describe(r));
            EXPECT_EQ(got, c.records);
        }
    }
}

TEST(PartRecords, NumbersAndAmountsReadTheirLeadingDigits)
{
    // The number stops at the first character that is no digit, so "1.5E2" reads 1, while the
    // amount applies the exponent and gives 150, stored as 1500000. Both clamp instead of
    // wrapping: 1e14 still fits as 10^18 ten-thousandths, but 1e15 would need 10^19 and becomes
    // INT64_MAX.
    const struct {
        std::u16string_view text;
        std::int32_t number;
        std::int64_t amount;
    } cases[] = {
        {u"", 0, 0},
        {u"abc", 0, 0},
        {u"  42xyz", 42, 420000},
        {u"-7.25", -7, -72500},
        {u"+3", 3, 30000},
        {u".5", 0, 5000},
        {u"0.00005", 0, 0},       // a tie rounds to even
        {u"0.00015", 0, 2},
        {u"99999999999", 2147483647, 999999999990000},
        {u"-99999999999", -2147483647 - 1, -999999999990000},
        {u"99999999999999999999", 2147483647, INT64_MAX},
        // An exponent moves the point; one without digits is not read.
        {u"1.5E2", 1, 1500000},
        {u"1.5e+2", 1, 1500000},
        {u"-25e-1", -25, -25000},
        {u"12.5E-5", 12, 1},
        {u"0.000125e1", 0, 12},  // a tie past the fourth place rounds to even
        {u"7e", 7, 70000},
        {u"7E+x", 7, 70000},
        {u".5e1", 0, 50000},
        {u"1e14", 1, 1000000000000000000},
        {u"1e15", 1, INT64_MAX},
        {u"-1e999999999999", -1, INT64_MIN},
        {u"1e-999999999999", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::utf16ToUtf8(c.text));
        EXPECT_EQ(integerPrefix(c.text), c.number);
        EXPECT_EQ(currencyPrefix(c.text).int64, c.amount);
    }
}

}  // namespace
