#pragma once
// What BRiShopClient's dialogs call on a shop-system server, through whichever of the two
// standard server interfaces the exchange holds: every failed call throws a ComError with the
// thread's error information, so that the user's action ends with its message. Also the small
// helpers the dialogs share: a COM string as text, an entry out of a VARIANT, a list box whose
// lines hold references to navigation items.

#include <string>

#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Property.h"
#include "platform/com/Variant.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::client {

using platform::com::ComPtr;
using shop::IiSHOPNavItem;
using shop::IiSHOPNavSet;
using shop::IiSHOPNavStateSet;
using shop::IiSHOPPartsLaborServer;
using shop::IiSHOPRepairServer;
using shop::IrOVEZIerverAdmin;

// Throws a ComError for a failed call, with the error information the call left.
void check(HRESULT hr);

// A string a call handed out, as narrow text (a null string is empty); the string is freed.
std::string takeText(BSTR text);

// The text a string member of an object answers (empty for a null string).
template <class I, class O>
std::string textOf(O* object, HRESULT (I::*member)(BSTR*))
{
    return platform::com::textProperty(object, member).ansi();
}

// The interface I of an entry held by a VARIANT: an object directly when the VARIANT holds one,
// otherwise its VT_DISPATCH conversion and, when that has not the interface, its VT_UNKNOWN
// one. Throws when the entry has not the interface.
ComPtr<IUnknown> entryObject(const VARIANT& entry, REFIID iid);
template <class I>
ComPtr<I> entryAs(const VARIANT& entry)
{
    ComPtr<IUnknown> object = entryObject(entry, I::iid);
    return ComPtr<I>::attach(static_cast<I*>(object.detach()));
}

// The interface I of an object when it answers for it; null otherwise.
template <class I>
ComPtr<I> answerFor(IUnknown* object)
{
    ComPtr<I> result;
    if (object)
        object->QueryInterface(I::iid, result.outVoid());
    return result;
}

// The exchange's server, a parts-and-labor or a repair server; holds no reference.
class ExchangeServer {
public:
    explicit ExchangeServer(IiSHOPPartsLaborServer* parts) : parts_(parts) {}
    explicit ExchangeServer(IiSHOPRepairServer* repair) : repair_(repair) {}

    IiSHOPPartsLaborServer* parts() const { return parts_; }
    IiSHOPRepairServer* repair() const { return repair_; }
    IUnknown* object() const;

    void open(const std::string& client);
    void close();
    void setVehicle(shop::IiSHOPVehicle* vehicle);
    void putNavigationKeyValue(const std::string& value);
    ComPtr<IiSHOPNavSet> navigate();
    ComPtr<IiSHOPNavStateSet> navState();
    ComPtr<IrOVEZIerverAdmin> serverAdmin();
    std::string url();
    void addNavState(IiSHOPNavItem* item);
    void clearNavState();
    void removeNavState(LONG position);

private:
    IiSHOPPartsLaborServer* parts_ = nullptr;
    IiSHOPRepairServer* repair_ = nullptr;
};

// The lines of list box `id` of a dialog: texts, each holding one reference to a navigation
// item or none. Clearing the list releases them.
void addEntryLine(HWND dialog, int id, const std::string& text, IiSHOPNavItem* item);
void addTextLine(HWND dialog, int id, const std::string& text);
void clearEntryLines(HWND dialog, int id);
IiSHOPNavItem* entryOfLine(HWND dialog, int id, int line);

}  // namespace kez::client
