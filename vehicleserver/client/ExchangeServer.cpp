/*
 * Forwards a shop exchange's calls to whichever server interface is set, parts first and repair
 * otherwise, and turns failed results into thrown ComErrors through check. Objects come back in
 * owning pointers, and strings are freed as they are converted. The list-box helpers keep one
 * counted reference to a navigation item in a line's item data, so a list with such lines has to
 * be emptied through clearEntryLines.
 */
#include "vehicleserver/client/ExchangeServer.h"

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/gui/Dialogs.h"

namespace kez::client {

using platform::com::Bstr;
using platform::com::ComError;

void check(HRESULT hr)
{
    // Success codes other than S_OK, such as S_FALSE, pass. The error information belongs to the
    // thread, so it is taken at once, before another COM call can replace it.
    if (FAILED(hr))
        throw ComError(hr, platform::com::takeErrorInfo(nullptr, IID_NULL));
}

std::string takeText(BSTR text)
{
    return Bstr::attach(text).ansi();
}

ComPtr<IUnknown> entryObject(const VARIANT& entry, REFIID iid)
{
    ComPtr<IUnknown> found;
    if (entry.vt == VT_DISPATCH || entry.vt == VT_UNKNOWN) {
        IUnknown* object = entry.vt == VT_DISPATCH ? entry.pdispVal : entry.punkVal;
        if (!object)
            check(E_NOINTERFACE);
        // The pointer stored here is of interface iid although its holder is typed IUnknown;
        // entryAs relies on that when it casts it back.
        check(object->QueryInterface(iid, found.outVoid()));
        return found;
    }
    // An entry of type VT_DISPATCH | VT_BYREF, for example, equals neither constant above and is
    // converted here.
    platform::com::Variant converted;
    check(VariantChangeType(&converted, &entry, 0, VT_DISPATCH));
    if (converted.pdispVal && SUCCEEDED(converted.pdispVal->QueryInterface(iid, found.outVoid())))
        return found;
    // The conversion starts again from entry, since a dispatch object without the interface is not
    // yet a failure.
    check(VariantChangeType(&converted, &entry, 0, VT_UNKNOWN));
    if (!converted.punkVal)
        check(E_NOINTERFACE);
    check(converted.punkVal->QueryInterface(iid, found.outVoid()));
    return found;
}

IUnknown* ExchangeServer::object() const
{
    return parts_ ? static_cast<IUnknown*>(parts_) : static_cast<IUnknown*>(repair_);
}

void ExchangeServer::open(const std::string& client)
{
    Bstr name = Bstr::fromAnsi(client);
    check(parts_ ? parts_->Open(name) : repair_->Open(name));
}

void ExchangeServer::close()
{
    check(parts_ ? parts_->Close() : repair_->Close());
}

void ExchangeServer::setVehicle(shop::IiSHOPVehicle* vehicle)
{
    check(parts_ ? parts_->SetVehicle(vehicle) : repair_->SetVehicle(vehicle));
}

void ExchangeServer::putNavigationKeyValue(const std::string& value)
{
    Bstr text = Bstr::fromAnsi(value);
    check(parts_ ? parts_->put_NavigationKeyValue(text) : repair_->put_NavigationKeyValue(text));
}

ComPtr<IiSHOPNavSet> ExchangeServer::navigate()
{
    ComPtr<IiSHOPNavSet> collection;
    check(parts_ ? parts_->Navigate(collection.out()) : repair_->Navigate(collection.out()));
    return collection;
}

ComPtr<IiSHOPNavStateSet> ExchangeServer::navState()
{
    ComPtr<IiSHOPNavStateSet> states;
    check(parts_ ? parts_->GetNavState(states.out()) : repair_->GetNavState(states.out()));
    // A call that succeeds without an object becomes a failure here, so callers may use the result
    // unchecked; navigate can return null.
    if (!states)
        check(E_POINTER);
    return states;
}

ComPtr<IrOVEZIerverAdmin> ExchangeServer::serverAdmin()
{
    ComPtr<IrOVEZIerverAdmin> admin;
    check(parts_ ? parts_->get_ServerAdmin(admin.out()) : repair_->get_ServerAdmin(admin.out()));
    if (!admin)
        check(E_POINTER);
    return admin;
}

std::string ExchangeServer::url()
{
    BSTR text = nullptr;
    check(parts_ ? parts_->GetURL(&text) : repair_->GetURL(&text));
    return takeText(text);
}

void ExchangeServer::addNavState(IiSHOPNavItem* item)
{
    check(parts_ ? parts_->AddNavState(item) : repair_->AddNavState(item));
}

void ExchangeServer::clearNavState()
{
    check(parts_ ? parts_->ClearNavState() : repair_->ClearNavState());
}

void ExchangeServer::removeNavState(LONG position)
{
    check(parts_ ? parts_->RemoveNavState(position) : repair_->RemoveNavState(position));
}

void addEntryLine(HWND dialog, int id, const std::string& text, IiSHOPNavItem* item)
{
    const LRESULT line =
        SendDlgItemMessageA(dialog, id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // LB_ERR and LB_ERRSPACE are negative: no line was added, so no reference may be taken.
    if (line < 0 || !item)
        return;
    // This reference belongs to the line until clearEntryLines releases it.
    item->AddRef();
    SendDlgItemMessageA(dialog, id, LB_SETITEMDATA, static_cast<WPARAM>(line),
                        reinterpret_cast<LPARAM>(item));
}

void addTextLine(HWND dialog, int id, const std::string& text)
{
    addEntryLine(dialog, id, text, nullptr);
}

IiSHOPNavItem* entryOfLine(HWND dialog, int id, int line)
{
    // A text line without an item has data 0 and so gives null too. The caller borrows the line's
    // reference.
    const LRESULT data = SendDlgItemMessageA(dialog, id, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
    return data == LB_ERR ? nullptr : reinterpret_cast<IiSHOPNavItem*>(data);
}

void clearEntryLines(HWND dialog, int id)
{
    const LRESULT count = SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT line = 0; line < count; ++line)
        if (IiSHOPNavItem* item = entryOfLine(dialog, id, static_cast<int>(line)))
            item->Release();
    // The reset discards the item data without releasing anything, so it must come after the loop.
    SendDlgItemMessageA(dialog, id, LB_RESETCONTENT, 0, 0);
}

}  // namespace kez::client
