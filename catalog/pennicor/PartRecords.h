#pragma once
// The supplier's part lists: after the leading "PD" the answer's tokens form tagged records,
//     list = record*,  record = kind (tag value)*,
// where kind is one of "MR", "PR", "GR", "HR", "SR", "DR", each tag is a two-letter token the
// kind accepts and the value is the next token, whatever it holds. A record ends where a kind
// token stands in tag position or the tokens end. A later tag overwrites the field an earlier
// one filled.
//
// Failures (the first ends the parse): an unknown kind or a tag the kind does not accept,
// E_UNEXPECTED; a record of fewer than three tokens, or a last tag without its value,
// E_INVALIDARG.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/com/ComTypes.h"

using PartTokens = std::deque<std::u16string>;

// One record; numbers are read from the value's leading decimal integer, amounts as currency
// from its leading decimal number (exactly, never through binary floating point).
struct PartRecord {
    std::int32_t kind = 0;  // the LineTypes value: MR 0, PR and GR 1, HR 2, SR 3, DR 4
    std::int32_t DN = 0;
    std::int32_t GN = 0;
    std::int32_t ON = 0;  // "ON" in MR, "CX" in PR and GR
    std::int32_t MT = 0;
    std::int32_t PI = 0;
    std::int32_t NF = 0;
    std::int32_t QT = 0;
    CY PC{};  // read as an integer
    CY LP{};
    CY CP{};
    CY SP{};
    CY MI{};
    CY SD{};  // "SD" and "SJ"
    CY NP{};
    CY JP{};
    CY OP{};
    CY UP{};
    std::u16string LC;
    std::u16string PD;
    std::u16string XD;
    std::u16string CC;
    std::u16string partNumber;  // "PN" in PR
    std::u16string YR;
    std::u16string ID;
    std::u16string TX;
    std::u16string US;
    std::u16string manufacturerName;  // "TX" in MR, "MN" in PR, GR and SR
    std::u16string GD;
    std::u16string SK;
    std::u16string IN;
    std::u16string CT;
    std::u16string groupPartNumber;  // "PN" in GR
    std::u16string specification;    // "PN" in SR
    std::u16string TS;
    std::u16string TR;
};

class PennicorPartRecords {
public:
    virtual ~PennicorPartRecords() = default;

    // Parses records from the front of the queue until it is empty or a record fails; S_OK or
    // the failure. After a failure the records are not to be used.
    HRESULT parse(PartTokens& tokens);

    std::vector<PartRecord> records;
};

// One record from the front of the queue; an unknown kind token gives E_UNEXPECTED and removes
// nothing.
HRESULT parseRecord(PartRecord& record, PartTokens& tokens);
// True when the queue is empty or its front token is a kind.
bool isRecordStart(const PartTokens& tokens);

// The leading decimal floating-point number of a text as currency: blanks, a sign, digits, a
// point and more digits, and an exponent ("e" or "E", a sign, digits; "1.5E2" is 150); places
// past the fourth round to nearest, ties to even; 0 when there is no digit; saturated at the
// limits of the type.
CY currencyPrefix(std::u16string_view text);
// The leading decimal integer of a text (blanks, a sign, digits); 0 when there is no digit;
// saturated at the limits of 32 bits.
std::int32_t integerPrefix(std::u16string_view text);
