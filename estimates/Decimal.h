#pragma once
// Exact decimal numbers for the amounts, quantities, hours and percentages of estimates. Every sum
// and product is exact; rounding happens only where asked, and always half away from zero.

#include <boost/multiprecision/cpp_int.hpp>
#include <compare>
#include <string>
#include <string_view>

namespace kez {

class Decimal {
public:
    Decimal() = default;
    static Decimal fromInteger(long long value) { return Decimal(value, 0); }

    // Reads a number the way the C library's atof reads one, without exponents: leading white
    // space, a sign, digits, one point, digits; reading stops at the first other character and
    // nothing readable is 0. A number whose integer part has more than kMaxIntegerDigits
    // significant digits is unreadable (0); fraction digits after the kMaxFractionDigits-th are
    // dropped.
    static Decimal parse(std::string_view text);
    static constexpr int kMaxIntegerDigits = 30;
    static constexpr int kMaxFractionDigits = 30;

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal operator-() const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

    bool isZero() const { return mantissa_ == 0; }
    int sign() const { return mantissa_.sign(); }
    Decimal abs() const { return sign() < 0 ? -*this : *this; }

    // The value times 10 to the power given (exact in both directions): percent(-2) is value/100.
    Decimal shifted(int places) const;
    // Rounded to the given number of places, a 5 in the next place rounding away from zero.
    Decimal rounded(int places) const;
    Decimal roundedToCents() const { return rounded(2); }
    // The quotient rounded to the given number of places, half away from zero; a divisor of 0
    // gives 0.
    Decimal dividedBy(const Decimal& divisor, int places) const;

    // printf's "%.*f" with this rounding; a value that rounds to zero shows no sign.
    std::string fixedText(int places) const;
    // "%f" with its trailing zeros removed, then a trailing point ("2.5", "3", "0").
    std::string compactText() const;

private:
    using Integer = boost::multiprecision::cpp_int;
    Decimal(Integer mantissa, int scale) : mantissa_(std::move(mantissa)), scale_(scale) {}
    static Integer powerOfTen(int n);
    Integer mantissaAt(int scale) const;  // the mantissa for a scale at least scale_

    Integer mantissa_ = 0;  // the value is mantissa_ / 10^scale_
    int scale_ = 0;         // never negative
};

}  // namespace kez
