/*
 * Keeps one process-wide copy of the information charge settings and turns it into the charge, the
 * dialog texts and the pieces of the printed sheet. Loading fills the copy from the profile once;
 * the store and copies functions then change the copy and the profile side by side, so later
 * readers need no reload. Amounts travel as whole cents and become a decimal or a text only at the
 * edges. The sheet functions build strings that mix plain text with control codes.
 */
#include "estimates/InformationAccess.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "estimates/EstimateSetup.h"
#include "pages/PrintMarkup.h"
#include "platform/os/Text.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr const char* kSection = InformationAccessSettings::kSection;

// The sequences of the sheet carry a blank between the control byte and the number.
std::string spacedCode(int value, char letter)
{
    // A code for 14 and 'C' comes out as the control byte, a blank and "14C".
    std::string code(1, kCommandStringByte);
    code += ' ';
    code += std::to_string(value);
    code += letter;
    return code;
}

}  // namespace

InformationAccessSettings& informationAccessSettings()
{
    static InformationAccessSettings settings;
    return settings;
}

void loadInformationAccessSettings()
{
    // The flag is set last and tested first, so the profile is read once until somebody clears it.
    // An entry that is absent takes the default given here: charge off, sheet offered, amount 0,
    // one copy.
    InformationAccessSettings& settings = informationAccessSettings();
    if (settings.loaded)
        return;
    settings.active = getProfileInt(kSection, "Active", 0);
    settings.print = getProfileInt(kSection, "Print", 1);
    settings.amountCents = getProfileInt(kSection, "Amount", 0);
    settings.count = getProfileInt(kSection, "Count", 1);
    settings.loaded = true;
}

Decimal informationAccessCharge()
{
    loadInformationAccessSettings();
    const InformationAccessSettings& settings = informationAccessSettings();
    if (settings.active == 0)
        return {};
    // Moving the decimal point keeps the amount exact: 1250 cents become 12.50.
    return Decimal::fromInteger(settings.amountCents).shifted(-2);
}

std::string informationAccessAmountText(long long cents)
{
    // The sign is taken off in unsigned arithmetic because negating the smallest long long would
    // overflow.
    unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents)
                                             : static_cast<unsigned long long>(cents);
    // The remainder needs its leading zero: 905 cents split into 9 and 5, and without the zero
    // would read 9.5 instead of 9.05.
    std::string fraction = std::to_string(magnitude % 100);
    if (fraction.size() < 2)
        fraction.insert(0, "0");
    std::string text = (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
    // Padding to five characters gives the width of "%5.2f": 950 becomes " 9.50", while 1999
    // already fills the width.
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), ' ');
    return text;
}

bool parseInformationAccessAmount(std::string_view text, long long& cents)
{
    // The shift turns the typed amount into cents before rounding, so "12.34" becomes "1234" and
    // no binary fraction is involved.
    std::string whole = Decimal::parse(text).shifted(2).rounded(0).fixedText(0);
    errno = 0;
    long long value = std::strtoll(whole.c_str(), nullptr, 10);
    // The limits are those of an int, because the profile entry is written as one. On refusal
    // `cents` keeps its former value.
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return false;
    cents = value;
    return true;
}

void storeInformationAccessSetup(int active, int print, long long amountCents)
{
    InformationAccessSettings& settings = informationAccessSettings();
    settings.active = active;
    settings.print = print;
    settings.amountCents = amountCents;
    writeProfileInt(kSection, "Active", active);
    writeProfileInt(kSection, "Print", print);
    // The narrowing loses nothing as long as the amount has passed parseInformationAccessAmount,
    // which refuses what an int cannot hold.
    writeProfileInt(kSection, "Amount", static_cast<int>(amountCents));
}

InformationAccessCopies readInformationAccessCopies(std::string_view text, int& copies)
{
    std::string_view field = platform::trim(text);
    // An empty field passes this test and reads as 0, which changes no setting. On Invalid neither
    // `copies` nor the settings are touched.
    if (field.find_first_not_of("-0123456789") != std::string_view::npos)
        return InformationAccessCopies::Invalid;
    std::string digits(field);
    errno = 0;
    long value = std::strtol(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return InformationAccessCopies::Invalid;
    copies = static_cast<int>(value);
    InformationAccessSettings& settings = informationAccessSettings();
    // The sign selects the setting: -1 clears the print switch and leaves the count, 3 stores the
    // count and leaves the switch.
    if (copies < 0) {
        settings.print = 0;
        writeProfileInt(kSection, "Print", 0);
    } else if (copies > 0) {
        settings.count = copies;
        writeProfileInt(kSection, "Count", copies);
    }
    return InformationAccessCopies::Copies;
}

std::string indentCode(int column)
{
    std::string code;
    appendCommandStringCode(code, 'G', column);
    return code;
}

std::string informationAccessTitle(const std::string& vehicle, const std::string& word,
                                   const std::string& version)
{
    std::string title;
    // The version follows the word without a blank, so a caller that wants one must include it.
    appendCommandStringText(title, vehicle + " " + word + version);
    title += "\n\n";
    std::string header;
    EstimateSetup().formatHeader(header, 0, 0);
    title += header;
    title += "\n\n";
    title += indentCode(5);
    title += spacedCode(14, 'C');
    title += "Information accessed for a ";
    title += spacedCode(1, 'm');
    appendCommandStringText(title, vehicle);
    title += spacedCode(0, 'm');
    title += spacedCode(12, 'C');
    title += "\n\n";
    return title;
}

void appendInformationAccessChargeRow(std::string& list)
{
    list += "\n\n";
    list += indentCode(5);
    list += spacedCode(1, 'm');
    list += "Information Charge:  $";
    // Trimming removes the width padding, so 950 cents print as "$9.50". The amount is the kept
    // one, so the settings must be loaded before this call.
    list += platform::trim(informationAccessAmountText(informationAccessSettings().amountCents));
}

}  // namespace kez
