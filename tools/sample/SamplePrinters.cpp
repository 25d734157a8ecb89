// The sample installation's printer: one PDF printer, the default, writing into "spool".

#include "platform/gdi/Print.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

// Gives the printer a key of its own in the printer list, then makes it the default through the
// "Device" value, which joins name, driver and port with commas. Driver and port there must repeat
// the values set in the printer's key.
void addSamplePrinter(SampleInstallation& installation)
{
    std::string key = std::string(platform::Printers::kListKey) + "\\" + kSamplePrinter;
    auto& r = installation.registry;
    r.setString(key, "Name", kSamplePrinter);
    r.setString(key, "Printer Driver", "winspool");
    r.setString(key, "Port", "PDF:");
    r.setString(key, "Spool Folder", installation.file("spool"));
    r.setDword(key, "Paper Size", DMPAPER_LETTER);
    r.setDword(key, "Resolution", 300);
    r.setString(platform::Printers::kWindowsKey, "Device",
                std::string(kSamplePrinter) + ",winspool,PDF:");
    makeFolders(installation.file("spool"));
}

}  // namespace kez::sample
