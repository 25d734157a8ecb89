/*
 * Turns a queue of text tokens into typed records by table lookup. A kind token picks a bit and a
 * line type; then tags and values are taken in pairs, and the tag's table entry holds the member
 * pointer that says where the converted value goes. Tokens are removed from the front as they are
 * used, so the front of the queue marks how far parsing got. The two prefix functions convert
 * numbers and have no failure result, while the record parsers report theirs as an HRESULT and
 * stop there.
 */
#include "catalog/pennicor/PartRecords.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <variant>

namespace {

// The record kinds as bits, so that a tag lists the kinds that accept it.
enum KindBit : unsigned { MR = 1, PR = 2, GR = 4, HR = 8, SR = 16, DR = 32 };

// Kinds and tags are two letters: each table holds them as one number, so that a lookup
// compares one integer per entry rather than a string.
constexpr std::uint32_t code(std::u16string_view token)
{
    // The first character fills the upper 16 bits and the second the lower ones, so u"PR" becomes
    // 0x00500052. Any other length gives 0, which the lookups treat as no match.
    return token.size() == 2 ? std::uint32_t{token[0]} << 16 | token[1] : 0;
}

struct Kind {
    std::uint32_t code;
    KindBit bit;
    std::int32_t lineType;
};

constexpr std::array<Kind, 6> kKinds{{
    {code(u"MR"), MR, 0},
    {code(u"PR"), PR, 1},
    {code(u"GR"), GR, 1},
    {code(u"HR"), HR, 2},
    {code(u"SR"), SR, 3},
    {code(u"DR"), DR, 4},
}};

using Field = std::variant<std::int32_t PartRecord::*, CY PartRecord::*,
                           std::u16string PartRecord::*>;

// A tag may stand in the table more than once: "PN" has three entries whose kind sets do not
// overlap, so their order does not matter. An entry that shares both tag and kind with an earlier
// one would never be reached for that kind.
struct Tag {
    std::uint32_t code;
    unsigned kinds;
    Field field;
};

constexpr unsigned kPartKinds = PR | GR;

// The first entry whose tag and kind match names the field.
const Tag kTags[] = {
    {code(u"DN"), PR | GR | HR | SR | DR, &PartRecord::DN},
    {code(u"GN"), PR | GR | HR | SR | DR, &PartRecord::GN},
    {code(u"ON"), MR, &PartRecord::ON},
    {code(u"CX"), kPartKinds, &PartRecord::ON},
    {code(u"MT"), MR | PR | GR | HR | SR, &PartRecord::MT},
    {code(u"PI"), kPartKinds, &PartRecord::PI},
    {code(u"NF"), kPartKinds, &PartRecord::NF},
    {code(u"QT"), kPartKinds, &PartRecord::QT},
    {code(u"PC"), kPartKinds, &PartRecord::PC},
    {code(u"LP"), kPartKinds, &PartRecord::LP},
    {code(u"CP"), kPartKinds, &PartRecord::CP},
    {code(u"SP"), kPartKinds, &PartRecord::SP},
    {code(u"MI"), kPartKinds, &PartRecord::MI},
    {code(u"SD"), kPartKinds, &PartRecord::SD},
    {code(u"SJ"), kPartKinds, &PartRecord::SD},
    {code(u"NP"), kPartKinds, &PartRecord::NP},
    {code(u"JP"), kPartKinds, &PartRecord::JP},
    {code(u"OP"), kPartKinds, &PartRecord::OP},
    {code(u"UP"), kPartKinds, &PartRecord::UP},
    {code(u"LC"), MR | PR | GR | SR, &PartRecord::LC},
    {code(u"PD"), PR | GR | HR | SR, &PartRecord::PD},
    {code(u"XD"), PR | GR | HR | SR, &PartRecord::XD},
    {code(u"CC"), PR | GR | SR, &PartRecord::CC},
    {code(u"PN"), PR, &PartRecord::partNumber},
    {code(u"PN"), GR, &PartRecord::groupPartNumber},
    {code(u"PN"), SR, &PartRecord::specification},
    {code(u"YR"), PR | GR | SR, &PartRecord::YR},
    {code(u"ID"), kPartKinds, &PartRecord::ID},
    {code(u"TX"), PR | GR | HR | SR, &PartRecord::TX},
    {code(u"TX"), MR, &PartRecord::manufacturerName},
    {code(u"US"), PR | GR | SR, &PartRecord::US},
    {code(u"MN"), PR | GR | SR, &PartRecord::manufacturerName},
    {code(u"GD"), PR | GR | HR | SR | DR, &PartRecord::GD},
    {code(u"SK"), kPartKinds, &PartRecord::SK},
    {code(u"IN"), PR | GR | SR, &PartRecord::IN},
    {code(u"CT"), kPartKinds, &PartRecord::CT},
    {code(u"TS"), SR, &PartRecord::TS},
    {code(u"TR"), SR, &PartRecord::TR},
};

const Kind* kindOf(std::u16string_view token)
{
    const std::uint32_t wanted = code(token);
    if (wanted == 0)
        return nullptr;
    for (const Kind& kind : kKinds)
        if (kind.code == wanted)
            return &kind;
    return nullptr;
}

const Tag* tagOf(std::u16string_view token, KindBit kind)
{
    const std::uint32_t wanted = code(token);
    if (wanted == 0)
        return nullptr;
    for (const Tag& tag : kTags)
        if (tag.code == wanted && (tag.kinds & kind))
            return &tag;
    return nullptr;
}

// Stores a value token in its field; a text takes the token's own storage.
void store(PartRecord& record, const Field& field, std::u16string& value)
{
    if (auto* number = std::get_if<std::int32_t PartRecord::*>(&field)) {
        record.**number = integerPrefix(value);
    } else if (auto* amount = std::get_if<CY PartRecord::*>(&field)) {
        // integerPrefix drops the fraction, so "12.9" is stored as 120000, which is 12. The
        // product is formed in 64 bits because a large 32-bit number times 10000 would overflow.
        if (*amount == &PartRecord::PC)  // an integer kept as an amount
            (record.**amount).int64 = std::int64_t{integerPrefix(value)} * 10000;
        else
            record.**amount = currencyPrefix(value);
    } else {
        // The move leaves the token with unspecified content, so it must not be read again;
        // parseFresh removes it right after.
        record.*std::get<std::u16string PartRecord::*>(field) = std::move(value);
    }
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Skips leading blanks and a sign; whether the number is negative.
bool skipToDigits(std::u16string_view text, std::size_t& at)
{
    while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    return negative;
}

// Reads one record into a fresh one.
HRESULT parseFresh(PartRecord& record, PartTokens& tokens)
{
    const Kind* kind = tokens.empty() ? nullptr : kindOf(tokens.front());
    if (!kind)
        return E_UNEXPECTED;
    // The count is that of the whole queue, later records included. It is checked before the kind
    // token is removed, so this failure leaves the queue as it was.
    if (tokens.size() < 3)
        return E_INVALIDARG;
    record.kind = kind->lineType;
    tokens.pop_front();
    // A kind token counts only in tag position: in a "PR" record, "PN" followed by "SR" stores the
    // text "SR". The test also ends the loop on an empty queue, which keeps front() below valid.
    while (!isRecordStart(tokens)) {
        const Tag* tag = tagOf(tokens.front(), kind->bit);
        if (!tag)
            return E_UNEXPECTED;
        if (tokens.size() < 2)
            return E_INVALIDARG;
        // The value must be stored before the two removals, because store works on the token
        // inside the queue.
        store(record, tag->field, tokens[1]);
        tokens.pop_front();
        tokens.pop_front();
    }
    return S_OK;
}

}  // namespace

std::int32_t integerPrefix(std::u16string_view text)
{
    std::size_t at = 0;
    bool negative = skipToDigits(text, at);
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    // Growth stops once the value exceeds 2147483648, though the remaining digits are still passed
    // over, so even a very long number cannot overflow the 64 bits.
    for (; at < text.size() && isDigit(text[at]); ++at)
        if (value <= kLimit)
            value = value * 10 + (text[at] - u'0');
    // The sign is applied before the limits are checked, so "-2147483648" comes out exactly and is
    // not cut to the positive maximum first.
    value = negative ? -value : value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// Works on decimal digits throughout. For "-12.345" the digits are 12345 with the point at 2; four
// places more make six digits to keep, 123450, and the result is -123450 ten-thousandths.
CY currencyPrefix(std::u16string_view text)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr int kPlaces = 4;  // currency counts ten-thousandths
    // More significant digits than currency holds: the amount saturates.
    constexpr std::int64_t kMostDigits = std::numeric_limits<std::int64_t>::digits10 + 2;
    std::size_t at = 0;
    const bool negative = skipToDigits(text, at);
    // The number as its significant digits (leading zeros dropped) and the place of the decimal
    // point among them, which the exponent moves.
    std::u16string digits;
    std::int64_t point = 0;
    bool anyDigit = false;
    for (; at < text.size() && isDigit(text[at]); ++at, anyDigit = true) {
        if (!digits.empty() || text[at] != u'0') {
            digits += text[at];
            ++point;
        }
    }
    if (at < text.size() && text[at] == u'.') {
        // Zeros right after the point are not stored but move the point left: "0.05" becomes the
        // digit 5 with the point at -1, so three digits are kept and the units are 500.
        for (++at; at < text.size() && isDigit(text[at]); ++at, anyDigit = true) {
            if (!digits.empty() || text[at] != u'0')
                digits += text[at];
            else
                --point;
        }
    }
    CY result{};
    if (!anyDigit)
        return result;
    if (at + 1 < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        std::size_t e = at + 1;
        const bool down = text[e] == u'-';
        if (text[e] == u'-' || text[e] == u'+')
            ++e;
        std::int64_t exponent = 0;
        // The cap keeps a very long exponent from overflowing; a million is already far outside
        // the range of currency.
        for (; e < text.size() && isDigit(text[e]); ++e)
            exponent = std::min<std::int64_t>(exponent * 10 + (text[e] - u'0'), 1'000'000);
        if (e > at + 1 && isDigit(text[e - 1]))  // an exponent without digits is no exponent
            point += down ? -exponent : exponent;
    }
    // Zero has no significant digits, so it must leave here: "0e99" would otherwise pass the size
    // test below and saturate.
    if (digits.empty())
        return result;
    // The digits down to the fourth place, then the fifth rounds (to nearest, ties to even).
    const std::int64_t kept = point + kPlaces;
    // The first stored digit is not zero, so more than 20 kept digits are certain to exceed the
    // type. This also bounds the loop below when the exponent is large.
    if (kept > kMostDigits) {
        result.int64 = negative ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
        return result;
    }
    // Positions outside the stored digits read as zero, which pads "5" to 5.0000 and makes tiny
    // numbers, with a negative kept, round to zero.
    auto digitAt = [&](std::int64_t i) {
        return i >= 0 && i < static_cast<std::int64_t>(digits.size())
                   ? static_cast<unsigned>(digits[static_cast<std::size_t>(i)] - u'0')
                   : 0u;
    };
    std::uint64_t units = 0;
    bool saturated = false;
    for (std::int64_t i = 0; i < kept && !saturated; ++i) {
        const unsigned digit = digitAt(i);
        // Tests whether units * 10 + digit would pass the maximum, without computing the
        // overflowing product.
        if (units > (kMax - digit) / 10)
            saturated = true;
        else
            units = units * 10 + digit;
    }
    const unsigned roundDigit = digitAt(kept);
    bool beyondRound = false;
    for (std::int64_t i = std::max<std::int64_t>(kept + 1, 0);
         i < static_cast<std::int64_t>(digits.size()) && !beyondRound; ++i)
        beyondRound = digitAt(i) != 0;
    // A tie goes to the even unit: "0.00005" gives 0 and "0.00015" gives 2, but "0.000051" has a
    // digit beyond the five and rounds up to 1.
    if (!saturated && (roundDigit > 5 || (roundDigit == 5 && (beyondRound || (units & 1))))) {
        if (units == kMax)
            saturated = true;
        else
            ++units;
    }
    if (saturated) {
        result.int64 = negative ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
        return result;
    }
    result.int64 = negative ? -static_cast<std::int64_t>(units) : static_cast<std::int64_t>(units);
    return result;
}

bool isRecordStart(const PartTokens& tokens)
{
    return tokens.empty() || kindOf(tokens.front()) != nullptr;
}

// Both checks come before the reset, so a failure there leaves the caller's record and the queue
// untouched. A later failure leaves the record partly filled and the used tokens gone.
HRESULT parseRecord(PartRecord& record, PartTokens& tokens)
{
    if (tokens.empty() || !kindOf(tokens.front()))
        return E_UNEXPECTED;
    if (tokens.size() < 3)
        return E_INVALIDARG;
    record = PartRecord{};
    return parseFresh(record, tokens);
}

HRESULT PennicorPartRecords::parse(PartTokens& tokens)
{
    // Records are large: room for as many as there are kind tokens (a value may look like one,
    // which only reserves a little more) spares moving them as the list grows.
    std::size_t kinds = 0;
    for (const auto& token : tokens)
        kinds += kindOf(token) != nullptr;
    records.reserve(records.size() + kinds);
    HRESULT hr = S_OK;
    while (!tokens.empty() && SUCCEEDED(hr)) {
        // The record is parsed in place and removed again if it fails, while those before it stay
        // in the list. A successful parse takes at least the kind token, so the loop comes to an
        // end.
        records.emplace_back();
        hr = parseFresh(records.back(), tokens);
        if (FAILED(hr))
            records.pop_back();
    }
    return hr;
}
