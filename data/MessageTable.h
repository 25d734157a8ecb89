#pragma once
// The message table compiled into the program: estimate labels (100-122), names of failing
// components (1000-1011) and error texts (2000-2036).

#include <cstdint>
#include <string>

namespace kez {

// The maker's customer-service telephone number that several messages end with.
inline constexpr const char* kCustomerServicePhone = "1-800-555-0142";

// Every code of the table, and the codes that are raised without a row of their own.
enum class MessageCode : std::int32_t {
    // Labels of the estimate pages.
    SkillLevelA = 100,
    SkillLevelB = 101,
    SkillLevelC = 102,
    LaborTotal = 103,
    PartsTotal = 104,
    SubTotal = 105,
    Standard = 106,
    Parts = 107,
    Undercar = 108,
    UndercarRange = 109,
    Ddb = 110,
    AllDdb = 111,
    All = 112,
    Passport = 113,
    AllPassport = 114,
    Domestic = 115,
    Import = 116,
    Gm = 117,
    Ford = 118,
    Chrysler = 119,
    Asian = 120,
    European = 121,
    SingleMake = 122,

    // Names of the failing components: the exceptions' kind codes.
    CommandStringKind = 1000,
    PrinterKind = 1001,
    KezDbKind = 1002,
    FilePtrKind = 1003,
    DecompressionKind = 1004,
    ImageKind = 1005,
    DeviceKind = 1006,
    ConnectionKind = 1007,
    DeviceWindowKind = 1008,
    TableKind = 1009,
    DataStreamKind = 1010,
    CustomItemKind = 1011,

    // Errors.
    MissingIsoTerminator = 2000,  // the character's index
    MissingYLocation = 2001,
    HyperlinkFailed = 2002,
    HyperlinkTargetMissing = 2003,
    BadData = 2005,  // a step text and a value, or none
    FontFailed = 2006,
    ParsingError = 2007,             // what failed to parse
    InvalidCommand = 2008,           // the command's kind and value
    NotImplemented = 2009,           // operation, "KEZ Databases", which versions
    WrongTypeAtOffset = 2010,        // expected type, type found, offset
    WrongType = 2011,                // expected type, type found
    NotADataBase = 2012,
    NoNodeClass = 2013,              // block type, offset (no text)
    UninitializedNode = 2014,        // what was being done
    MissingPath = 2015,              // which node, what was being done
    MissingAttribute = 2016,         // attribute name, type description
    MissingRealNode = 2017,          // the method's name
    FileError = 2018,                // step, file path
    DiscChanged = 2019,              // no text; never shown
    DeviceError = 2020,              // what failed, the device's path
    DiscDialogAnswered2 = 2021,      // no text
    NotCreated = 2022,               // what could not be created
    DiscNotInserted = 2023,          // no text
    WrongVersion = 2024,
    UnknownReturnCode = 2025,
    ChecksumError = 2026,
    BitmapFailed = 2029,
    PrinterFailed = 2030,
    ArticleTooLong = 2031,
    NoConnection = 2032,             // no row: the text is empty
    CarFileNotUpdated = 2033,
    DatesApart = 2034,
    EndOfTable = 2036,               // the last row, never found
};

constexpr std::int32_t toInt(MessageCode code) { return static_cast<std::int32_t>(code); }

struct MessageRow {
    MessageCode code;
    std::int32_t helpId;
    const char* text;  // null: the row has no text
};

// Finds a code's row; false when there is none (the end row is never found).
bool lookupMessage(MessageCode code, std::string& text, std::int32_t& helpId);

}  // namespace kez
