#include "platform/com/OleConversions.h"

#include <cctype>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/com/Bstr.h"

namespace platform::com {

namespace {

constexpr long long kCyScale = 10000;
constexpr double kSecondsPerDay = 86400.0;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trim(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Days from 1 January of year 1 (proleptic Gregorian) to the date; month 1..12.
long long daysFromCivil(long long year, unsigned month, unsigned day)
{
    year -= month <= 2;
    long long era = (year >= 0 ? year : year - 399) / 400;
    unsigned yoe = static_cast<unsigned>(year - era * 400);
    unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe);
}

void civilFromDays(long long days, int& year, unsigned& month, unsigned& day)
{
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(days - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = static_cast<long long>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(y + (month <= 2));
}

const long long kEpochDays = daysFromCivil(1899, 12, 30);

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(int year, unsigned month)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// A DATE from a day number relative to the epoch and seconds into that day.
DATE makeDate(long long days, double seconds)
{
    double fraction = seconds / kSecondsPerDay;
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

bool validDateFields(int year, unsigned month, unsigned day)
{
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::string toAscii(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '\x7F';
    return out;
}

BSTR makeBstr(const std::string& ascii) { return bstrFromAnsi(ascii); }

}  // namespace

double roundHalfEven(double value)
{
    // nearbyint rounds in the current mode, which is to nearest (ties to even) unless changed.
    std::fenv_t env;
    std::feholdexcept(&env);
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(value);
    std::feupdateenv(&env);
    return r;
}

std::optional<ParsedNumber> parseNumber(std::u16string_view text)
{
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    if (text.size() > 2 && text[0] == u'&' && (text[1] == u'H' || text[1] == u'h' ||
                                               text[1] == u'O' || text[1] == u'o')) {
        unsigned base = (text[1] == u'H' || text[1] == u'h') ? 16 : 8;
        unsigned long long value = 0;
        for (char16_t c : text.substr(2)) {
            unsigned d = isDigit(c) ? c - u'0'
                         : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                         : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                    : 99;
            if (d >= base || value > (std::numeric_limits<unsigned long long>::max() - d) / base)
                return std::nullopt;
            value = value * base + d;
        }
        return ParsedNumber{value};
    }
    std::string plain;
    size_t i = 0;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    size_t digits = 0;
    for (; i < text.size() && (isDigit(text[i]) || (text[i] == u',' && digits > 0)); ++i)
        if (text[i] != u',') {
            plain += static_cast<char>(text[i]);
            ++digits;
        }
    bool whole = true;
    if (i < text.size() && text[i] == u'.') {
        whole = false;
        plain += '.';
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++digits)
            plain += static_cast<char>(text[i]);
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        whole = false;
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            plain += static_cast<char>(text[i++]);
        size_t expDigits = 0;
        for (; i < text.size() && isDigit(text[i]); ++i, ++expDigits)
            plain += static_cast<char>(text[i]);
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    if (whole && plain.size() <= 19) {
        unsigned long long magnitude = std::strtoull(plain.c_str(), nullptr, 10);
        if (!negative)
            return ParsedNumber{magnitude};
        if (magnitude <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1)
            return ParsedNumber{static_cast<long long>(0 - magnitude)};
    }
    double value = std::strtod(plain.c_str(), nullptr);
    return ParsedNumber{negative ? -value : value};
}

std::optional<CY> parseCurrency(std::u16string_view text)
{
    auto number = parseNumber(text);
    if (!number)
        return std::nullopt;
    CY cy;
    if (auto* i = std::get_if<long long>(number.operator->())) {
        if (*i < std::numeric_limits<long long>::min() / kCyScale)
            return std::nullopt;
        cy.int64 = *i * kCyScale;
        return cy;
    }
    if (auto* u = std::get_if<unsigned long long>(number.operator->())) {
        if (*u > static_cast<unsigned long long>(std::numeric_limits<long long>::max() / kCyScale))
            return std::nullopt;
        cy.int64 = static_cast<long long>(*u) * kCyScale;
        return cy;
    }
    // Decimal text: read the digits exactly rather than through a double, so that "0.1" is
    // 1000 ten-thousandths and not one off.
    std::u16string_view t = trim(text);
    bool exact = t.find_first_of(u"eE&") == std::u16string_view::npos;
    if (exact) {
        bool negative = !t.empty() && t[0] == u'-';
        __int128 value = 0;
        int decimals = -1;
        int roundDigit = -1;
        bool sticky = false;
        for (char16_t c : t) {
            if (c == u'.') {
                decimals = 0;
                continue;
            }
            if (!isDigit(c))
                continue;
            if (decimals >= 4) {
                if (roundDigit < 0)
                    roundDigit = c - u'0';
                else if (c != u'0')
                    sticky = true;
                continue;
            }
            value = value * 10 + (c - u'0');
            if (value > (__int128{1} << 64))
                return std::nullopt;
            if (decimals >= 0)
                ++decimals;
        }
        for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d)
            value *= 10;
        if (roundDigit > 5 || (roundDigit == 5 && (sticky || (value & 1))))
            ++value;
        if (negative)
            value = -value;
        if (value > std::numeric_limits<long long>::max() ||
            value < std::numeric_limits<long long>::min())
            return std::nullopt;
        cy.int64 = static_cast<long long>(value);
        return cy;
    }
    if (FAILED(VarCyFromR8(std::get<double>(*number), &cy)))
        return std::nullopt;
    return cy;
}

std::optional<DATE> parseDate(std::u16string_view text)
{
    std::string s = toAscii(trim(text));
    if (s.empty())
        return std::nullopt;
    int year = 1899;
    unsigned month = 12, day = 30;
    size_t i = 0;
    auto readNumber = [&](int& out, size_t maxDigits) {
        size_t start = i;
        long long v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < maxDigits)
            v = v * 10 + (s[i++] - '0');
        out = static_cast<int>(v);
        return i > start ? static_cast<int>(i - start) : 0;
    };
    // The date part: M/D/Y, M-D-Y or Y-M-D.
    size_t colon = s.find(':');
    size_t separator = s.find_first_of("/-");
    bool hasDate = separator != std::string::npos && (colon == std::string::npos || separator < colon);
    if (hasDate) {
        int a, b, c;
        int aDigits = readNumber(a, 4);
        if (!aDigits || i >= s.size() || (s[i] != '/' && s[i] != '-'))
            return std::nullopt;
        char sep = s[i++];
        if (!readNumber(b, 2) || i >= s.size() || s[i] != sep)
            return std::nullopt;
        ++i;
        int cDigits = readNumber(c, 4);
        if (!cDigits)
            return std::nullopt;
        if (aDigits == 4) {
            year = a;
            month = static_cast<unsigned>(b);
            day = static_cast<unsigned>(c);
        } else {
            month = static_cast<unsigned>(a);
            day = static_cast<unsigned>(b);
            year = c;
            if (cDigits <= 2)
                year += year < 30 ? 2000 : 1900;
        }
        if (!validDateFields(year, month, day))
            return std::nullopt;
        while (i < s.size() && s[i] == ' ')
            ++i;
    }
    double seconds = 0;
    if (i < s.size()) {
        int hour, minute = 0, second = 0;
        if (!readNumber(hour, 2))
            return std::nullopt;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!readNumber(minute, 2))
                return std::nullopt;
            if (i < s.size() && s[i] == ':') {
                ++i;
                if (!readNumber(second, 2))
                    return std::nullopt;
            }
        } else if (!hasDate && i == s.size()) {
            return std::nullopt;  // a bare number is not a date
        }
        while (i < s.size() && s[i] == ' ')
            ++i;
        std::string rest = s.substr(i);
        for (auto& ch : rest)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (rest == "AM" || rest == "PM") {
            if (hour < 1 || hour > 12)
                return std::nullopt;
            hour = hour % 12 + (rest == "PM" ? 12 : 0);
        } else if (!rest.empty()) {
            return std::nullopt;
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        seconds = hour * 3600.0 + minute * 60.0 + second;
    } else if (!hasDate) {
        return std::nullopt;
    }
    return makeDate(daysFromCivil(year, month, day) - kEpochDays, seconds);
}

std::string formatCurrency(CY value)
{
    bool negative = value.int64 < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value.int64)
                                            : static_cast<unsigned long long>(value.int64);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / kCyScale);
    unsigned fraction = static_cast<unsigned>(magnitude % kCyScale);
    if (fraction) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04u", fraction);
        std::string f = digits;
        while (f.back() == '0')
            f.pop_back();
        text += "." + f;
    }
    return text;
}

std::string formatDate(DATE value)
{
    SYSTEMTIME t;
    if (!VariantTimeToSystemTime(value, &t))
        return {};
    char buffer[64];
    std::string text;
    double whole;
    double fraction = std::modf(value, &whole);
    bool hasDate = whole != 0;
    bool hasTime = fraction != 0 || !hasDate;
    if (hasDate) {
        std::snprintf(buffer, sizeof buffer, "%u/%u/%u", t.wMonth, t.wDay, t.wYear);
        text = buffer;
    }
    if (hasTime && !(hasDate && t.wHour == 0 && t.wMinute == 0 && t.wSecond == 0)) {
        unsigned hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        std::snprintf(buffer, sizeof buffer, "%s%u:%02u:%02u %s", hasDate ? " " : "", hour12,
                      t.wMinute, t.wSecond, t.wHour < 12 ? "AM" : "PM");
        text += buffer;
    }
    return text;
}

std::string formatReal(double value, bool single)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, single ? "%.7G" : "%.15G", value);
    return buffer;
}

}  // namespace platform::com

using namespace platform::com;

HRESULT VarCyFromR8(double value, CY* result)
{
    if (!result)
        return E_INVALIDARG;
    double scaled = roundHalfEven(value * 10000.0);
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        return DISP_E_OVERFLOW;
    result->int64 = static_cast<long long>(scaled);
    return S_OK;
}

HRESULT VarR8FromCy(CY value, double* result)
{
    if (!result)
        return E_INVALIDARG;
    *result = static_cast<double>(value.int64) / 10000.0;
    return S_OK;
}

HRESULT VarCyFromI4(LONG value, CY* result)
{
    if (!result)
        return E_INVALIDARG;
    result->int64 = static_cast<long long>(value) * 10000;
    return S_OK;
}

HRESULT VarI4FromCy(CY value, LONG* result)
{
    if (!result)
        return E_INVALIDARG;
    long long whole = value.int64 / 10000;
    long long rest = value.int64 % 10000;
    if (rest > 5000 || (rest == 5000 && (whole & 1)))
        ++whole;
    else if (rest < -5000 || (rest == -5000 && (whole & 1)))
        --whole;
    if (whole > std::numeric_limits<LONG>::max() || whole < std::numeric_limits<LONG>::min())
        return DISP_E_OVERFLOW;
    *result = static_cast<LONG>(whole);
    return S_OK;
}

HRESULT VarCyFromStr(LPCOLESTR text, LCID, ULONG, CY* result)
{
    if (!text || !result)
        return E_INVALIDARG;
    std::u16string_view view(text);
    if (!parseNumber(view))
        return DISP_E_TYPEMISMATCH;
    auto cy = parseCurrency(view);
    if (!cy)
        return DISP_E_OVERFLOW;
    *result = *cy;
    return S_OK;
}

HRESULT VarBstrFromCy(CY value, LCID, ULONG, BSTR* result)
{
    if (!result)
        return E_INVALIDARG;
    *result = makeBstr(formatCurrency(value));
    return *result ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarDateFromStr(LPCOLESTR text, LCID, ULONG, DATE* result)
{
    if (!text || !result)
        return E_INVALIDARG;
    auto date = parseDate(text);
    if (!date)
        return DISP_E_TYPEMISMATCH;
    *result = *date;
    return S_OK;
}

HRESULT VarBstrFromDate(DATE value, LCID, ULONG, BSTR* result)
{
    if (!result)
        return E_INVALIDARG;
    if (!(value >= kMinDate && value <= kMaxDate))
        return E_INVALIDARG;
    *result = makeBstr(formatDate(value));
    return *result ? S_OK : E_OUTOFMEMORY;
}

INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* result)
{
    if (!time || !result)
        return FALSE;
    if (!validDateFields(time->wYear, time->wMonth, time->wDay) || time->wHour > 23 ||
        time->wMinute > 59 || time->wSecond > 59)
        return FALSE;
    *result = makeDate(daysFromCivil(time->wYear, time->wMonth, time->wDay) - kEpochDays,
                       time->wHour * 3600.0 + time->wMinute * 60.0 + time->wSecond);
    return TRUE;
}

INT VariantTimeToSystemTime(DATE value, SYSTEMTIME* result)
{
    if (!result || !(value >= kMinDate && value <= kMaxDate))
        return FALSE;
    double whole;
    double fraction = std::fabs(std::modf(value, &whole));
    auto days = static_cast<long long>(whole);
    auto seconds = static_cast<long long>(std::llround(fraction * 86400.0));
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;  // the time of day counts forward on both sides of the epoch
    }
    int year;
    unsigned month, day;
    civilFromDays(days + kEpochDays, year, month, day);
    result->wYear = static_cast<WORD>(year);
    result->wMonth = static_cast<WORD>(month);
    result->wDay = static_cast<WORD>(day);
    // 1 January 1601 was a Monday; any known weekday anchors the count.
    long long weekday = (days + kEpochDays - daysFromCivil(1601, 1, 1) + 1) % 7;
    result->wDayOfWeek = static_cast<WORD>(weekday < 0 ? weekday + 7 : weekday);
    result->wHour = static_cast<WORD>(seconds / 3600);
    result->wMinute = static_cast<WORD>(seconds / 60 % 60);
    result->wSecond = static_cast<WORD>(seconds % 60);
    result->wMilliseconds = 0;
    return TRUE;
}
