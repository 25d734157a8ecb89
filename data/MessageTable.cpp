#include "data/MessageTable.h"

namespace kez {

namespace {

#define KEZ_PHONE "1-800-555-0142"
static_assert(std::string_view(KEZ_PHONE) == kCustomerServicePhone);

// Rows in table order; the order is not sorted and lookups scan from the first row.
constexpr MessageRow kRows[] = {
    {100, 0, "Skill Level A"},
    {101, 0, "Skill Level B"},
    {102, 0, "Skill Level C"},
    {103, 0, "Labor Total"},
    {104, 0, "Parts Total"},
    {105, 0, "Sub Total"},
    {106, 0, "Standard"},
    {107, 0, "Parts"},
    {108, 0, "Undercar"},
    {109, 0, "Undercar Range"},
    {110, 0, "DDB"},
    {111, 0, "All"},
    {112, 0, "All"},
    {113, 0, "PASSPORT"},
    {114, 0, "All"},
    {115, 0, "Domestic"},
    {116, 0, "Import"},
    {117, 0, "GM"},
    {118, 0, "Ford"},
    {119, 0, "Chrysler"},
    {120, 0, "Asian"},
    {121, 0, "European"},
    {122, 0, "Single Make"},
    {1000, 0, "CommandString"},
    {1001, 0, "Printer"},
    {1002, 0, "Kez Database"},
    {1003, 0, "FilePtr"},
    {1004, 0, "Decompression"},
    {1005, 0, "Image"},
    {1006, 0, "Device"},
    {1007, 0, "Connection"},
    {1008, 0, "Device Window"},
    {1009, 0, "Table"},
    {1010, 0, "Data Stream"},
    {1011, 0, "Custom Item"},
    {2000, 4000, "Missing ISO terminator after character %d. (ERROR #3126)"},
    {2001, 4001, "Missing Y location command in command list. (ERROR #3127)"},
    {2002, 4002,
     "Brimolt was unable to perform the requested hyperlink. (ERROR #3022)\nIf this problem "
     "persists, please contact our Customer Service Department at " KEZ_PHONE "."},
    {2003, 4003,
     "Brimolt was unable to perform the requested hyperlink. (ERROR #3023)\nIf this problem "
     "persists, please contact our Customer Service Department at " KEZ_PHONE "."},
    {2005, 4004,
     "Brimolt was unable to properly display the requested article. (ERROR #3024)\nFor "
     "information on this subject, please contact our Customer Service Department at " KEZ_PHONE
     "."},
    {2006, 4005,
     "Brimolt was unable to load the requested font type.  Please reselect another font type. "
     "(ERROR #3025)\nIf this problem persists, please contact our Customer Service Department "
     "at " KEZ_PHONE "."},
    {2007, 4006, "Parsing Error: %s. (ERROR #3128)"},
    {2008, 4007, "Invalid %s command: %d. (ERROR #3129)"},
    {2009, 4008, "%s has not been implemented for %s %s. (ERROR #3130)"},
    {2010, 4009,
     "Expected data of type %d, but received data of type %d at offset %ld.  Have you "
     "installed your latest update of Brimolt for Windows? (ERROR #3131)"},
    {2011, 4010,
     "Expected data of type %d, but received data of type %d.  Have you installed your latest "
     "update of Brimolt for Windows? (ERROR #3132)"},
    {2012, 4011, "The current database is not an Brimolt database. (ERROR #3133)"},
    {2014, 4012, "Found an un-initialized node when %s. (ERROR #3134)"},
    {2015, 4013, "The path to the %s node is missing when %s. (ERROR #3135)"},
    {2016, 4014, "Unable to get %s from a node with a type of %s. (ERROR #3136)"},
    {2017, 4015, "The realnode object is missing in method %s. (ERROR #3137)"},
    {2018, 4016, "File error %s from/to file %s. (ERROR #3138)"},
    {2020, 4017, "Error %s from the device at %s. (ERROR #3139)"},
    {2022, 4018, "The application failed to create %s. (ERROR #3140)"},
    {2024, 4019, "Incorrect version found in %s. (ERROR #3141)"},
    {2025, 4020, "Unknown return code (%d) from %s. (ERROR #3142)"},
    {2026, 4021, "The %s file contains a checksum error. (ERROR #3143)"},
    {2029, 4022, "Unable to create a bitmap (error code %d, width %d, height %d). (ERROR #3144)"},
    {2030, 4023, "Unable to start the printer (error code %d). (ERROR #3145)"},
    {2031, 4024,
     "This article is exceptionally long, and can not be completely viewed with the current "
     "font. (ERROR #3146)"},
    {2033, 3004,
     "Unable to update Brimolt.car on your hard drive.  Please check that there is enough space "
     "and that the current file on your drive is NOT Read Only. (ERROR #3071)"},
    {2034, 4029,
     "A problem with your data has been found. Please contact our Customer Service Department "
     "at " KEZ_PHONE ". (ERROR #3150)"},
    {2004, 0, nullptr},
    {2013, 0, nullptr},
    {2019, 0, nullptr},
    {2021, 0, nullptr},
    {2023, 0, nullptr},
    {2027, 0, nullptr},
    {2036, 0, nullptr},  // end of the table
};

constexpr int kEndCode = 2036;

}  // namespace

bool lookupMessage(int code, std::string& text, std::int32_t& helpId)
{
    for (const auto& row : kRows) {
        if (row.code == kEndCode)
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
