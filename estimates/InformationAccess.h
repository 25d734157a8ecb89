#pragma once
// The charge for looked-up repair information, settings section "InformationAccess" of
// "kez.ini": whether the charge is active (the estimate gets a charge line and the sheet of
// visited information a charge row), whether the sheet is offered when a vehicle is left, the
// amount and the last number of copies. The settings are read once a run; the set-up and copies
// dialogs change the kept values and the file together.

#include <string>
#include <string_view>

#include "estimates/Decimal.h"

namespace kez {

struct InformationAccessSettings {
    static constexpr const char* kSection = "InformationAccess";

    int active = 0;
    int print = 1;
    long long amountCents = 0;  // "Amount", whole hundredths
    int count = 1;
    bool loaded = false;
};

// The kept settings (tests forget them by setting `loaded` to false).
InformationAccessSettings& informationAccessSettings();
// Reads the section the first time; later calls keep what was read.
void loadInformationAccessSettings();
// The amount while the charge is active, else 0; exact to the cent.
Decimal informationAccessCharge();

// An amount in cents as "%5.2f" shows it (" 9.50", "19.99").
std::string informationAccessAmountText(long long cents);
// The amount field read as a decimal number, rounded to the nearest cent (no number gives 0);
// false for an amount that "Amount" cannot hold.
bool parseInformationAccessAmount(std::string_view text, long long& cents);
// Keeps and writes the set-up dialog's values.
void storeInformationAccessSetup(int active, int print, long long amountCents);

// What a copies field asks for.
enum class InformationAccessCopies { Invalid, Copies };
// Reads the copies field: white space trimmed, then only "-0123456789" allowed, read as a
// decimal number. A negative number switches the sheet off ("Print" = 0), a positive one is kept
// as "Count". A number beyond 32 bits is refused like other text.
InformationAccessCopies readInformationAccessCopies(std::string_view text, int& copies);

// 0x9B column 'G'.
std::string indentCode(int column);
// The sheet's title: the vehicle, the word and the version, the shop's header and the heading.
std::string informationAccessTitle(const std::string& vehicle, const std::string& word,
                                   const std::string& version);
// The charge row appended to the list of visited information while the charge is active.
void appendInformationAccessChargeRow(std::string& list);

}  // namespace kez
