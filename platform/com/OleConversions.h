#pragma once
// Conversions of the automation scalars: CURRENCY (CY, a 64-bit count of ten-thousandths) and
// DATE (days since 30 December 1899, the fraction the time of day; before that day the fraction
// still counts forward from midnight, so -1.25 is 29 December 1899 06:00), to and from numbers
// and text. Rounding to an integer or to four decimals is to the nearest, ties to even. Text is
// read and written with English (United States) conventions.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/com/ComTypes.h"

HRESULT VarCyFromR8(double value, CY* result);
HRESULT VarR8FromCy(CY value, double* result);
HRESULT VarCyFromI4(LONG value, CY* result);
HRESULT VarI4FromCy(CY value, LONG* result);
HRESULT VarCyFromStr(LPCOLESTR text, LCID lcid, ULONG flags, CY* result);
HRESULT VarBstrFromCy(CY value, LCID lcid, ULONG flags, BSTR* result);
HRESULT VarDateFromStr(LPCOLESTR text, LCID lcid, ULONG flags, DATE* result);
HRESULT VarBstrFromDate(DATE value, LCID lcid, ULONG flags, BSTR* result);
// Seconds are rounded; milliseconds are not kept. FALSE for a date outside the years 100 to 9999
// or a field out of range.
INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* result);
INT VariantTimeToSystemTime(DATE value, SYSTEMTIME* result);

namespace platform::com {

inline constexpr DATE kMinDate = -657434.0;              // 1 January 100
inline constexpr DATE kMaxDate = 2958465.99999999;       // 31 December 9999, 23:59:59

// A number read from text: exact when it is a whole number in 64 bits, else a double.
using ParsedNumber = std::variant<long long, unsigned long long, double>;
// Blanks around, a sign, thousands separators, a decimal point and an exponent are accepted, and
// "&H" / "&O" for hexadecimal and octal. Nothing for any other text.
std::optional<ParsedNumber> parseNumber(std::u16string_view text);
std::optional<CY> parseCurrency(std::u16string_view text);
std::optional<DATE> parseDate(std::u16string_view text);

std::string formatCurrency(CY value);
std::string formatDate(DATE value);
// 15 significant digits for a double, 7 for a float.
std::string formatReal(double value, bool single);

// Round to nearest, ties to even.
double roundHalfEven(double value);

}  // namespace platform::com
