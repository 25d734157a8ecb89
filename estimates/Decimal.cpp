/*
 * Keeps a number as an unbounded integer mantissa and a count of decimal places: 2.50 is 250 at
 * scale 2. Sums and comparisons first bring both mantissas to the larger scale, and products add
 * the scales. Trailing zeros are not stripped, so equal values can have different mantissas and
 * must be compared through the operators. Digits are dropped only by parse, rounded and dividedBy;
 * the text functions round first and then place the point in the digit string.
 */
#include "estimates/Decimal.h"

#include <vector>

namespace kez {

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// n must not be negative: cast to an unsigned type it would miss the table and ask for an enormous
// power. Powers from 128 up are computed on each call.
Decimal::Integer Decimal::powerOfTen(int n)
{
    static const std::vector<Integer> powers = [] {
        std::vector<Integer> table(1, Integer(1));
        for (int i = 1; i < 128; ++i)
            table.push_back(Integer(table.back() * 10));
        return table;
    }();
    if (static_cast<size_t>(n) < powers.size())
        return powers[static_cast<size_t>(n)];
    return boost::multiprecision::pow(Integer(10), static_cast<unsigned>(n));
}

Decimal::Integer Decimal::mantissaAt(int scale) const
{
    return scale == scale_ ? mantissa_ : mantissa_ * powerOfTen(scale - scale_);
}

Decimal Decimal::parse(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    // Digits gather in a machine word and move into the mantissa eighteen at a time.
    Integer mantissa = 0;
    // Eighteen nines stay below 2^64, so the chunk cannot overflow before it is moved.
    unsigned long long chunk = 0;
    int chunkDigits = 0;
    auto take = [&](char digit) {
        chunk = chunk * 10 + static_cast<unsigned>(digit - '0');
        if (++chunkDigits == 18) {
            mantissa = mantissa * powerOfTen(18) + chunk;
            chunk = 0;
            chunkDigits = 0;
        }
    };
    int integerDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        // Leading zeros are not counted, so they cannot use up the digit limit.
        if (integerDigits == 0 && text[i] == '0')
            continue;
        if (++integerDigits > kMaxIntegerDigits)
            return Decimal();
        take(text[i]);
    }
    int scale = 0;
    if (i < text.size() && text[i] == '.') {
        // The scale grows only with digits that are taken, which keeps it in step with the
        // mantissa.
        for (++i; i < text.size() && isDigit(text[i]); ++i)
            if (scale < kMaxFractionDigits) {
                take(text[i]);
                ++scale;
            }
    }
    // Appends the last 0 to 17 digits. "12.5" arrives here as chunk 125 with three digits and
    // scale 1.
    mantissa = mantissa * powerOfTen(chunkDigits) + chunk;
    return Decimal(negative ? Integer(-mantissa) : mantissa, scale);
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    int scale = std::max(a.scale_, b.scale_);
    return Decimal(a.mantissaAt(scale) + b.mantissaAt(scale), scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }

Decimal operator*(const Decimal& a, const Decimal& b)
{
    return Decimal(a.mantissa_ * b.mantissa_, a.scale_ + b.scale_);
}

Decimal Decimal::operator-() const { return Decimal(-mantissa_, scale_); }

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    int scale = std::max(a.scale_, b.scale_);
    int c = a.mantissaAt(scale).compare(b.mantissaAt(scale));
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

// A positive shift multiplies the mantissa instead of lowering the scale, which could make it
// negative. 7 shifted by -2 is 7 at scale 2, or 0.07.
Decimal Decimal::shifted(int places) const
{
    if (places >= 0)
        return Decimal(mantissa_ * powerOfTen(places), scale_);
    return Decimal(mantissa_, scale_ - places);
}

// -2.345 to two places: -2345 / 10 gives -234 remainder -5, and twice 5 reaches 10, so the result
// is -2.35. A value with fewer places is returned as it is, without padding.
Decimal Decimal::rounded(int places) const
{
    if (scale_ <= places)
        return *this;
    Integer divisor = powerOfTen(scale_ - places);
    Integer quotient = mantissa_ / divisor;  // toward zero
    Integer remainder = mantissa_ % divisor;  // the sign of the mantissa
    if (remainder < 0)
        remainder = -remainder;
    if (remainder * 2 >= divisor)
        quotient += mantissa_.sign();
    return Decimal(std::move(quotient), places);
}

// 2 / 3 to two places: the shift is 3, 2000 / 3 gives 666, and its last digit 6 raises 66 to 67,
// or 0.67.
Decimal Decimal::dividedBy(const Decimal& divisor, int places) const
{
    if (divisor.isZero() || places < 0)
        return {};
    // a / b = (ma / 10^sa) / (mb / 10^sb): the quotient with places + 1 digits after the point is
    // ma * 10^(sb + places + 1 - sa) / mb.
    int shift = divisor.scale_ + places + 1 - scale_;
    Integer numerator = mantissa_;
    Integer denominator = divisor.mantissa_;
    if (shift >= 0)
        numerator *= powerOfTen(shift);
    else
        denominator *= powerOfTen(-shift);
    // With a positive denominator the numerator carries the result's sign. The rounding needs it
    // there, because the quotient may already be 0: -1 / 2 to no places goes from -5 to 0 and then
    // to -1.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // One digit more than asked, toward zero: that digit alone decides the rounding (5 or more
    // is half or more).
    Integer quotient = numerator / denominator;
    Integer last = quotient % 10;
    quotient /= 10;
    if (last < 0)
        last = -last;
    if (last >= 5)
        quotient += numerator.sign();
    return Decimal(std::move(quotient), places);
}

// The sign is read after rounding. 0.05 to two places has the single digit "5", is padded to "005"
// and becomes "0.05".
std::string Decimal::fixedText(int places) const
{
    Integer mantissa = rounded(places).mantissaAt(places);
    bool negative = mantissa < 0;
    std::string digits = (negative ? Integer(-mantissa) : mantissa).str();
    if (digits.size() <= static_cast<size_t>(places))
        digits.insert(0, static_cast<size_t>(places) + 1 - digits.size(), '0');
    if (places > 0)
        digits.insert(digits.size() - static_cast<size_t>(places), 1, '.');
    return negative ? "-" + digits : digits;
}

std::string Decimal::compactText() const
{
    std::string text = fixedText(6);
    // Six places guarantee a point in the text, so the stripping stops there and 100 keeps its own
    // zeros.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text.empty() ? "0" : text;
}

}  // namespace kez
