// The printer list in the registry hive and the default printer.

#include <algorithm>

#include "platform/gdi/Print.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"

namespace platform {

namespace {

// Each printer is one subkey of kListKey, named after the printer. The name must therefore hold no
// backslash, which would reach into a deeper key; find and define turn such names away.
std::string keyOf(const std::string& name)
{
    return std::string(Printers::kListKey) + "\\" + name;
}

std::optional<PrinterInfo> read(const std::string& name)
{
    std::string key = keyOf(name);
    // The driver value is what makes a subkey a printer: without it the entry is skipped by all
    // and not found by find. The other values have fallbacks.
    auto driver = Registry::readString(key, "Printer Driver");
    if (!driver)
        return std::nullopt;
    PrinterInfo p;
    p.name = Registry::readString(key, "Name").value_or(name);
    p.driver = *driver;
    p.port = Registry::readString(key, "Port").value_or("");
    p.spoolFolder = Registry::readString(key, "Spool Folder").value_or("");
    p.cupsQueue = Registry::readString(key, "Queue").value_or("");
    p.paperSize = static_cast<int>(Registry::readDword(key, "Paper Size").value_or(DMPAPER_LETTER));
    // A hand-edited resolution stays within what a page surface can hold.
    p.resolution =
        std::clamp(static_cast<int>(Registry::readDword(key, "Resolution").value_or(300)), 72, 600);
    return p;
}

}  // namespace

std::vector<PrinterInfo> Printers::all()
{
    std::vector<PrinterInfo> printers;
    for (const std::string& name : Registry::subKeys(kListKey))
        if (auto p = read(name))
            printers.push_back(*p);
    return printers;
}

std::optional<PrinterInfo> Printers::find(const std::string& name)
{
    if (name.empty() || name.find('\\') != std::string::npos)
        return std::nullopt;
    // The match ignores case, and the entry is then read under the spelling the list uses, not the
    // caller's.
    for (const std::string& listed : Registry::subKeys(kListKey))
        if (equalsIgnoreCase(listed, name))
            return read(listed);
    return std::nullopt;
}

bool Printers::define(const PrinterInfo& p)
{
    if (p.name.empty() || p.name.find('\\') != std::string::npos)
        return false;
    std::string key = keyOf(p.name);
    // The chain stops at the first write that fails, and values written before it stay in the key.
    bool ok = Registry::writeString(key, "Name", p.name) &&
              Registry::writeString(key, "Printer Driver", p.driver) &&
              Registry::writeString(key, "Port", p.port) &&
              Registry::writeString(key, "Spool Folder", p.spoolFolder) &&
              Registry::writeDword(key, "Paper Size", static_cast<DWORD>(p.paperSize)) &&
              Registry::writeDword(key, "Resolution", static_cast<DWORD>(p.resolution));
    // An empty queue deletes the value, so redefining a printer does not keep its earlier queue.
    // The result of the deletion is not counted, since there may be nothing to delete.
    if (ok && !p.cupsQueue.empty())
        ok = Registry::writeString(key, "Queue", p.cupsQueue);
    else if (ok)
        Registry::deleteValue(key, "Queue");
    return ok;
}

bool Printers::remove(const std::string& name)
{
    auto p = find(name);
    return p && Registry::deleteTree(keyOf(p->name));
}

std::optional<PrinterInfo> Printers::defaultPrinter()
{
    auto device = Registry::readString(kWindowsKey, "Device");
    if (!device)
        return std::nullopt;
    // The value has the form setDefault writes, "name,driver,port", so "Laser,PS,LPT1:" looks up
    // "Laser". Without a comma the whole value is the name. A default that is no longer in the
    // list gives nullopt.
    return find(device->substr(0, device->find(',')));
}

bool Printers::setDefault(const std::string& name)
{
    auto p = find(name);
    return p &&
           Registry::writeString(kWindowsKey, "Device", p->name + "," + p->driver + "," + p->port);
}

// Portrait sizes in tenths of a millimetre: A4 is 210.0 x 297.0 mm. Any other code gets Letter,
// which is also the paper size read falls back to.
SIZE Printers::paperSize(int dmPaper)
{
    switch (dmPaper) {
    case DMPAPER_A4: return {2100, 2970};
    case DMPAPER_LEGAL: return {2159, 3556};
    default: return {2159, 2794};
    }
}

}  // namespace platform
