#pragma once
// Specification values: a value text (a number, a range, two values joined by "at", a number
// in angle brackets) normalised for display; the units a table's values come in and can be
// shown in; and the conversion of a whole table into one unit with the factors and addends of
// the data base's conversion table, written back as text with the unit's abbreviation.
//
// Conversions always start from the value as stored, so converting to one unit and then to
// another gives the same text as converting to the second directly, and converting to the
// stored unit gives the stored text back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/SpecTables.h"
#include "data/SpecificationData.h"

namespace kez {

// Trailing white space removed, "-" emptied, line breaks turned into blanks, and the angle
// brackets around a value removed.
std::string formatSpecValue(std::string text);

// The number at the position (a leading minus, digits, one point followed by a digit; commas
// are skipped), the position moved past it.
std::string scanSpecNumber(std::string_view text, size_t& position);
// The text from the position up to the next stop character; once a word has been copied, a
// blank makes "." and "-" stop too (a point or minus after a word starts a number). At position
// 0 a text beginning with "-" gives nothing (the minus belongs to the number).
std::string scanSpecText(std::string_view text, std::string_view stops, size_t& position);
// Trailing zeros, then one trailing point, removed.
std::string trimTrailingZeros(std::string text);

// The stored value converted by the conversion row, with the unit attached: each part of the
// value (split at "at", else at "@"; at most three) by its own factor and addend, the parts
// joined by " at ". Not convertible: the value with the conversion's from-unit. Nothing when a
// number of the value cannot be read as one (a decimal comma, a number out of range): such a
// value is not to be converted.
std::optional<std::string> formatConvertedValue(const std::string& raw, bool convertible,
                                                const ConversionRow& conversion, KezDb* db);

// Adds to the list (each id once) the specification types of the table's units.
void specUnitTypes(const SpecificationData& data, std::vector<std::int32_t>& types);
// Adds the units that the table's convertible values of the type can be shown in, with their
// stored units.
void specTargetUnits(const SpecificationData& data, std::int32_t type,
                     std::vector<std::int32_t>& units);
// Puts the units in order of their abbreviations, without regard to case.
void sortUnitsByAbbreviation(const SpecificationData& data, std::int32_t type,
                             std::vector<std::int32_t>& units);
// The conversions into the unit, in table order (the table is read again).
std::vector<ConversionRow> selectConversions(const SpecificationData& data, std::int32_t target);
// Shows every value that can be in the unit: converted from its stored unit, or the stored text
// when the unit is the stored one. A value that cannot be converted keeps its stored text and
// unit.
void convertSpecTableUnits(SpecificationData& data, std::int32_t target);
// Shows every value in the unit it is stored in, whatever units it was converted to before.
void restoreSpecTableUnits(SpecificationData& data);

// The units chosen on the specification pages, in order, that printouts convert to.
std::vector<std::int32_t>& appliedSpecConversions();

}  // namespace kez
