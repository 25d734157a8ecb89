#include "data/MessageTable.h"

namespace kez {

namespace {

#define KEZ_PHONE "1-800-555-0142"
static_assert(std::string_view(KEZ_PHONE) == kCustomerServicePhone);

// Rows in table order; the order is not sorted and lookups scan from the first row.
constexpr MessageRow kRows[] = {
    {MessageCode{100}, 0, "Skill Level A"},
    {MessageCode{101}, 0, "Skill Level B"},
    {MessageCode{102}, 0, "Skill Level C"},
    {MessageCode{103}, 0, "Labor Total"},
    {MessageCode{104}, 0, "Parts Total"},
    {MessageCode{105}, 0, "Sub Total"},
    {MessageCode{106}, 0, "Standard"},
    {MessageCode{107}, 0, "Parts"},
    {MessageCode{108}, 0, "Undercar"},
    {MessageCode{109}, 0, "Undercar Range"},
    {MessageCode{110}, 0, "DDB"},
    {MessageCode{111}, 0, "All"},
    {MessageCode{112}, 0, "All"},
    {MessageCode{113}, 0, "PASSPORT"},
    {MessageCode{114}, 0, "All"},
    {MessageCode{115}, 0, "Domestic"},
    {MessageCode{116}, 0, "Import"},
    {MessageCode{117}, 0, "GM"},
    {MessageCode{118}, 0, "Ford"},
    {MessageCode{119}, 0, "Chrysler"},
    {MessageCode{120}, 0, "Asian"},
    {MessageCode{121}, 0, "European"},
    {MessageCode{122}, 0, "Single Make"},
    {MessageCode{1000}, 0, "CommandString"},
    {MessageCode{1001}, 0, "Printer"},
    {MessageCode{1002}, 0, "Kez Database"},
    {MessageCode{1003}, 0, "FilePtr"},
    {MessageCode{1004}, 0, "Decompression"},
    {MessageCode{1005}, 0, "Image"},
    {MessageCode{1006}, 0, "Device"},
    {MessageCode{1007}, 0, "Connection"},
    {MessageCode{1008}, 0, "Device Window"},
    {MessageCode{1009}, 0, "Table"},
    {MessageCode{1010}, 0, "Data Stream"},
    {MessageCode{1011}, 0, "Custom Item"},
    {MessageCode{2000}, 4000, "Missing ISO terminator after character %d. (ERROR #3126)"},
    {MessageCode{2001}, 4001, "Missing Y location command in command list. (ERROR #3127)"},
    {MessageCode{2002}, 4002,
     "Brimolt was unable to perform the requested hyperlink. (ERROR #3022)\nIf this problem "
     "persists, please contact our Customer Service Department at " KEZ_PHONE "."},
    {MessageCode{2003}, 4003,
     "Brimolt was unable to perform the requested hyperlink. (ERROR #3023)\nIf this problem "
     "persists, please contact our Customer Service Department at " KEZ_PHONE "."},
    {MessageCode{2005}, 4004,
     "Brimolt was unable to properly display the requested article. (ERROR #3024)\nFor "
     "information on this subject, please contact our Customer Service Department at " KEZ_PHONE
     "."},
    {MessageCode{2006}, 4005,
     "Brimolt was unable to load the requested font type.  Please reselect another font type. "
     "(ERROR #3025)\nIf this problem persists, please contact our Customer Service Department "
     "at " KEZ_PHONE "."},
    {MessageCode{2007}, 4006, "Parsing Error: %s. (ERROR #3128)"},
    {MessageCode{2008}, 4007, "Invalid %s command: %d. (ERROR #3129)"},
    {MessageCode{2009}, 4008, "%s has not been implemented for %s %s. (ERROR #3130)"},
    {MessageCode{2010}, 4009,
     "Expected data of type %d, but received data of type %d at offset %ld.  Have you "
     "installed your latest update of Brimolt for Windows? (ERROR #3131)"},
    {MessageCode{2011}, 4010,
     "Expected data of type %d, but received data of type %d.  Have you installed your latest "
     "update of Brimolt for Windows? (ERROR #3132)"},
    {MessageCode{2012}, 4011, "The current database is not an Brimolt database. (ERROR #3133)"},
    {MessageCode{2014}, 4012, "Found an un-initialized node when %s. (ERROR #3134)"},
    {MessageCode{2015}, 4013, "The path to the %s node is missing when %s. (ERROR #3135)"},
    {MessageCode{2016}, 4014, "Unable to get %s from a node with a type of %s. (ERROR #3136)"},
    {MessageCode{2017}, 4015, "The realnode object is missing in method %s. (ERROR #3137)"},
    {MessageCode{2018}, 4016, "File error %s from/to file %s. (ERROR #3138)"},
    {MessageCode{2020}, 4017, "Error %s from the device at %s. (ERROR #3139)"},
    {MessageCode{2022}, 4018, "The application failed to create %s. (ERROR #3140)"},
    {MessageCode{2024}, 4019, "Incorrect version found in %s. (ERROR #3141)"},
    {MessageCode{2025}, 4020, "Unknown return code (%d) from %s. (ERROR #3142)"},
    {MessageCode{2026}, 4021, "The %s file contains a checksum error. (ERROR #3143)"},
    {MessageCode{2029}, 4022, "Unable to create a bitmap (error code %d, width %d, height %d). (ERROR #3144)"},
    {MessageCode{2030}, 4023, "Unable to start the printer (error code %d). (ERROR #3145)"},
    {MessageCode{2031}, 4024,
     "This article is exceptionally long, and can not be completely viewed with the current "
     "font. (ERROR #3146)"},
    {MessageCode{2033}, 3004,
     "Unable to update Brimolt.car on your hard drive.  Please check that there is enough space "
     "and that the current file on your drive is NOT Read Only. (ERROR #3071)"},
    {MessageCode{2034}, 4029,
     "A problem with your data has been found. Please contact our Customer Service Department "
     "at " KEZ_PHONE ". (ERROR #3150)"},
    {MessageCode{2004}, 0, nullptr},
    {MessageCode{2013}, 0, nullptr},
    {MessageCode{2019}, 0, nullptr},
    {MessageCode{2021}, 0, nullptr},
    {MessageCode{2023}, 0, nullptr},
    {MessageCode{2027}, 0, nullptr},
    {MessageCode{2036}, 0, nullptr},  // end of the table
};

}  // namespace

bool lookupMessage(MessageCode code, std::string& text, std::int32_t& helpId)
{
    for (const auto& row : kRows) {
        if (row.code == MessageCode::EndOfTable)
            break;
        if (row.code == code) {
            text = row.text ? row.text : "";
            helpId = row.helpId;
            return true;
        }
    }
    return false;
}

}  // namespace kez
