// The lines BRiShopClient's exchange dialogs write, over objects of the test's own: the
// availability words of a part, a navigation state's line, an entry taken out of a VARIANT, and
// the repair dialog's maintenance and specification lines, the photos "Images" hands on, and the
// parent firm's line filtering of the parts list.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/SafeArray.h"
#include "platform/gui/Shell.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "vehicleserver/client/ClientResources.h"
#include "vehicleserver/client/PartDialogs.h"
#include "vehicleserver/client/RepairDialogs.h"

namespace {

using namespace kez::shop;
using kez::client::navStateLine;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::DispatchImpl;
using platform::com::InterfaceList;
using platform::com::makeObject;

HRESULT giveText(const char* text, BSTR* out)
{
    *out = text ? Bstr::fromAnsi(text).detach() : nullptr;
    return S_OK;
}

// One navigation entry with fixed fields; only the text varies from object to object. Type is the
// field given as null, so a line built from this item also covers an absent string. Changing a
// constant here changes the exact line expected in NavigationStateLineAndEntriesOutOfVariants.
class NavItem : public DispatchImpl<IiSHOPNavItem> {
public:
    using Interfaces = InterfaceList<IiSHOPNavItem>;
    explicit NavItem(std::string text = "Engine, 4.0L") : text_(std::move(text)) {}
    HRESULT get_Description(BSTR* text) override { return giveText("Select an entry", text); }
    HRESULT get_Name(BSTR* text) override { return giveText("Engine", text); }
    HRESULT get_Owner(BSTR* text) override { return giveText("BRIMOLTNavigation", text); }
    // The comma operator stores the result first and then yields S_OK as the return value; the
    // other one-line getters and cursor moves below use the same form.
    HRESULT get_Value(LONG* value) override { return *value = 127, S_OK; }
    HRESULT get_Text(BSTR* text) override { return giveText(text_.c_str(), text); }
    HRESULT get_Type(BSTR* text) override { return giveText(nullptr, text); }

private:
    std::string text_;
};

// A collection of navigation items with these texts.
class NavSet : public DispatchImpl<IiSHOPNavSet> {
public:
    using Interfaces = InterfaceList<IiSHOPNavSet>;
    explicit NavSet(std::vector<std::string> texts) : texts_(std::move(texts)) {}
    // Positions count from 1, as in COM collections. With three texts, 1 to 3 are valid and 3
    // reads texts_[2]; 0 and 4 return E_INVALIDARG and leave the VARIANT untouched.
    HRESULT get_Item(LONG position, VARIANT* item) override
    {
        if (position < 1 || position > static_cast<LONG>(texts_.size()))
            return E_INVALIDARG;
        // The VARIANT is an out parameter and may hold garbage, so it is initialised rather than
        // cleared; clearing would try to free whatever it seemed to contain.
        VariantInit(item);
        item->vt = VT_DISPATCH;
        // detach gives the object's reference to the VARIANT, and the caller releases it by
        // clearing the VARIANT. Each call makes a new item, so two reads of the same position
        // match by text and not by pointer.
        item->pdispVal = makeObject<NavItem>(texts_[static_cast<size_t>(position - 1)]).detach();
        return S_OK;
    }
    HRESULT get_Count(LONG* count) override { return *count = static_cast<LONG>(texts_.size()), S_OK; }
    HRESULT get_Description(BSTR* text) override { return giveText("", text); }
    HRESULT get_Name(BSTR* text) override { return giveText("", text); }
    HRESULT get_Number(LONG* number) override { return *number = 0, S_OK; }
    HRESULT get_Owner(BSTR* text) override { return giveText("", text); }
    // Members that these tests have no data for return E_NOTIMPL and leave their out parameter
    // unset, here and in the classes below.
    HRESULT Reserved13(IUnknown**) override { return E_NOTIMPL; }

private:
    std::vector<std::string> texts_;
};

// Labor lines with these descriptions.
class LaborList : public DispatchImpl<IiSHOPPartsLaborDataItemList> {
public:
    using Interfaces = InterfaceList<IiSHOPPartsLaborDataItemList>;
    explicit LaborList(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    HRESULT get_ItemType(LONG* kind) override { return *kind = 2, S_OK; }
    // Reads the line the cursor stands on. The moves below do no range check, so the reader must
    // stop by get_Count; at() throws once the cursor is outside the lines.
    HRESULT get_Description(BSTR* text) override { return giveText(lines_.at(at_).c_str(), text); }
    HRESULT get_Count(LONG* count) override { return *count = static_cast<LONG>(lines_.size()), S_OK; }
    HRESULT get_Callout(BSTR* text) override { return giveText(nullptr, text); }
    HRESULT get_PartNumber(BSTR* text) override { return giveText(nullptr, text); }
    HRESULT get_Quantity(float*) override { return E_NOTIMPL; }
    HRESULT get_QuantityUOM(BSTR* text) override { return giveText(nullptr, text); }
    HRESULT get_SkillLevelCode(BSTR* text) override { return giveText(nullptr, text); }
    HRESULT get_SkillLevelText(BSTR* text) override { return giveText("B", text); }
    HRESULT get_StandardTime(BSTR* text) override { return giveText("1.2", text); }
    HRESULT get_WarrantyTime(BSTR* text) override { return giveText("1.0", text); }
    HRESULT MoveFirst() override { return at_ = 0, S_OK; }
    HRESULT MoveNext() override { return ++at_, S_OK; }
    HRESULT MovePrevious() override { return --at_, S_OK; }
    // Success with a null object means the line has no messages; manufacturer and price below
    // answer in the same way, so a reader has to test the pointer as well as the result.
    HRESULT get_Messages(IiSHOPMessageSet** messages) override { return *messages = nullptr, S_OK; }
    HRESULT get_Manufacturer(IiSHOPManufacturer** maker) override { return *maker = nullptr, S_OK; }
    HRESULT get_Price(IiSHOPPrice** price) override { return *price = nullptr, S_OK; }

private:
    std::vector<std::string> lines_;
    size_t at_ = 0;
};

// A line-filtering configuration that shows the lines whose description starts with its name.
class Filtering : public DispatchImpl<IQSiSHOPLineFiltering> {
public:
    using Interfaces = InterfaceList<IQSiSHOPLineFiltering>;
    explicit Filtering(std::string name) : name_(std::move(name)) {}
    HRESULT get_Name(BSTR* name) override { return giveText(name_.c_str(), name); }
    HRESULT get_PartTypes(IiSHOPNavSet**) override { return E_NOTIMPL; }
    HRESULT get_CatalogsForPartType(LONG, IiSHOPNavSet**) override { return E_NOTIMPL; }
    HRESULT put_CatalogState(LONG, LONG, LONG) override { return E_NOTIMPL; }
    // Judges only the line on which the passed list currently stands, so the caller must move the
    // cursor there first. The cursor is read and not moved, which lets a caller ask in the middle
    // of its own loop.
    HRESULT get_ShowPart(IDispatch* items, VARIANT_BOOL* show) override
    {
        ComPtr<IiSHOPPartsLaborDataItemList> list;
        // The caller passes a plain IDispatch, so the list interface has to be queried for. A null
        // pointer or an object of another kind is refused with E_INVALIDARG.
        if (!items || FAILED(items->QueryInterface(IiSHOPPartsLaborDataItemList::iid, list.outVoid())))
            return E_INVALIDARG;
        BSTR text = nullptr;
        list->get_Description(&text);
        // attach takes over the BSTR from get_Description, so it is freed with the temporary. The
        // rfind from position 0 can match only at the start: for the name "Tire", "Tire rotation"
        // gives 0 and is shown, while "Brake pads" gives npos and is hidden.
        const std::string description = Bstr::attach(text).ansi();
        *show = description.rfind(name_, 0) == 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    std::string name_;
};

// The parent firm's store of configurations with these names, one of them active.
class FilteringStore : public DispatchImpl<IQSiSHOPLineFilteringStore> {
public:
    using Interfaces = InterfaceList<IQSiSHOPLineFilteringStore>;
    FilteringStore(std::vector<std::string> names, std::string active)
        : names_(std::move(names)), active_(std::move(active))
    {
    }
    // Lets a test read the outcome directly, without going through the COM getter and a temporary
    // configuration.
    const std::string& active() const { return active_; }

    // Offers the names as navigation items in the order they were given, unsorted. The item's text
    // is the link back: get_Configuration below reads it to find out which configuration was
    // meant.
    HRESULT get_Configurations(IiSHOPNavSet** configurations) override
    {
        *configurations = makeObject<NavSet>(names_).detach();
        return S_OK;
    }
    // Builds a configuration from the item's text alone, without looking it up in names_. An item
    // whose text is not among the names therefore still yields a configuration of that name.
    HRESULT get_Configuration(IiSHOPNavItem* item, IQSiSHOPLineFiltering** configuration) override
    {
        BSTR text = nullptr;
        if (!item || FAILED(item->get_Text(&text)))
            return E_INVALIDARG;
        *configuration = makeObject<Filtering>(Bstr::attach(text).ansi()).detach();
        return S_OK;
    }
    // Remembers the configuration's name and not the object, so no reference is kept and the
    // caller may release its configuration straight away.
    HRESULT put_ActiveConfiguration(IQSiSHOPLineFiltering* configuration) override
    {
        BSTR name = nullptr;
        if (configuration)
            configuration->get_Name(&name);
        active_ = Bstr::attach(name).ansi();
        return S_OK;
    }
    // An empty name stands for "none active" and gives S_OK with a null configuration. Otherwise a
    // new object is made on each call, so callers have to compare configurations by name, not by
    // pointer.
    HRESULT get_ActiveConfiguration(IQSiSHOPLineFiltering** configuration) override
    {
        *configuration = active_.empty() ? nullptr : makeObject<Filtering>(active_).detach();
        return S_OK;
    }
    HRESULT NewConfiguration(BSTR, IQSiSHOPLineFiltering**) override { return E_NOTIMPL; }
    HRESULT get_Enabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Enabled(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT DeleteConfiguration(BSTR) override { return E_NOTIMPL; }

private:
    std::vector<std::string> names_;
    std::string active_;
};

// One row a line: the texts of the maintenance data's slots 8 to 15.
using Row = std::vector<const char*>;

// Walks the rows with a cursor that starts at the first one. Each getter picks one column of the
// current row by its index, 0 for the driving condition up to 7 for the notes, so a Row needs all
// eight entries in that order.
class Maintenance : public DispatchImpl<IiSHOPMaintenanceData> {
public:
    using Interfaces = InterfaceList<IiSHOPMaintenanceData>;
    explicit Maintenance(std::vector<Row> rows) : rows_(std::move(rows)) {}
    HRESULT get_Count(LONG* count) override { return *count = static_cast<LONG>(rows_.size()), S_OK; }
    HRESULT get_DrivingCondition(BSTR* t) override { return field(0, t); }
    HRESULT get_MileageInterval(BSTR* t) override { return field(1, t); }
    HRESULT get_KilometerInterval(BSTR* t) override { return field(2, t); }
    HRESULT get_TimeInterval(BSTR* t) override { return field(3, t); }
    HRESULT get_TimeUnits(BSTR* t) override { return field(4, t); }
    HRESULT get_Operation(BSTR* t) override { return field(5, t); }
    HRESULT get_Component(BSTR* t) override { return field(6, t); }
    HRESULT get_Notes(BSTR* t) override { return field(7, t); }
    HRESULT MoveFirst() override { return at_ = 0, S_OK; }
    HRESULT MoveNext() override { return ++at_, S_OK; }
    HRESULT MovePrevious() override { return --at_, S_OK; }

private:
    // Both lookups are checked: a cursor outside the rows or a row with fewer than eight texts
    // throws instead of reading past the end. A nullptr entry passes through giveText as a null
    // BSTR.
    HRESULT field(size_t i, BSTR* text) { return giveText(rows_.at(at_).at(i), text); }
    std::vector<Row> rows_;
    size_t at_ = 0;
};

// Two fixed rows chosen for their differences. The first has value, unit and note, with the blank
// before "(cold)" being part of the note itself; the second has an empty unit and a null note. Any
// cursor position other than 0 answers as the second row.
class Specification : public DispatchImpl<IQSrOVEZIpecificationData> {
public:
    using Interfaces = InterfaceList<IQSrOVEZIpecificationData>;
    HRESULT get_Count(LONG* count) override { return *count = 2, S_OK; }
    HRESULT get_Note(BSTR* t) override { return giveText(at_ == 0 ? " (cold)" : nullptr, t); }
    HRESULT get_Value(BSTR* t) override { return giveText(at_ == 0 ? "5.7" : "DOT 3", t); }
    HRESULT get_Unit(BSTR* t) override { return giveText(at_ == 0 ? "L" : "", t); }
    HRESULT MoveFirst() override { return at_ = 0, S_OK; }
    HRESULT MoveNext() override { return ++at_, S_OK; }
    HRESULT MovePrevious() override { return --at_, S_OK; }

private:
    int at_ = 0;
};

// A repair server that navigates nowhere and hands out its maintenance rows and, with the
// parent firm's interface, its specification.
class RepairServer : public DispatchImpl<IiSHOPRepairServer>,
                     public DispatchImpl<IQSiSHOPRepairServer> {
public:
    using Interfaces = InterfaceList<IiSHOPRepairServer, IQSiSHOPRepairServer>;
    explicit RepairServer(std::vector<Row> rows) : rows_(std::move(rows)) {}
    HRESULT get_NavigationKey(LONG*) override { return E_NOTIMPL; }
    HRESULT put_NavigationKey(LONG) override { return E_NOTIMPL; }
    HRESULT get_NavigationKeyValue(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_NavigationKeyValue(BSTR) override { return E_NOTIMPL; }
    HRESULT get_DocumentType(LONG*) override { return E_NOTIMPL; }
    HRESULT put_DocumentType(LONG) override { return E_NOTIMPL; }
    HRESULT get_ServerAdmin(IrOVEZIerverAdmin**) override { return E_NOTIMPL; }
    HRESULT Open(BSTR) override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT GetNavState(IiSHOPNavStateSet**) override { return E_NOTIMPL; }
    // Success with a null collection means there is nothing further to choose from, which differs
    // from a failed navigation.
    HRESULT Navigate(IiSHOPNavSet** collection) override { return *collection = nullptr, S_OK; }
    HRESULT GetURL(BSTR*) override { return E_NOTIMPL; }
    HRESULT Reserved19(BSTR*) override { return E_NOTIMPL; }
    HRESULT Reserved20(BSTR*) override { return E_NOTIMPL; }
    HRESULT Reserved21(BSTR*) override { return E_NOTIMPL; }
    // Each call hands out a new object over a copy of the rows, with its cursor at the first. With
    // no rows the result is still a valid object whose count is 0, and that is the case in which
    // the dialog is expected to turn to the specification.
    HRESULT get_MaintenanceData(IiSHOPMaintenanceData** data) override
    {
        *data = makeObject<Maintenance>(rows_).detach();
        return S_OK;
    }
    HRESULT GetVehicle(IiSHOPVehicle**) override { return E_NOTIMPL; }
    HRESULT SetVehicle(IiSHOPVehicle*) override { return S_OK; }
    HRESULT AddNavState(IiSHOPNavItem*) override { return E_NOTIMPL; }
    HRESULT ClearNavState() override { return E_NOTIMPL; }
    HRESULT RemoveNavState(LONG) override { return E_NOTIMPL; }
    // The data leaves as a plain IDispatch, so the receiver has to query for the specification
    // interface. The reference from detach belongs to the receiver.
    HRESULT GetSpecificationData(IDispatch** data) override
    {
        *data = static_cast<IDispatch*>(makeObject<Specification>().detach());
        return S_OK;
    }

private:
    std::vector<Row> rows_;
};

// A photo whose image is the given bytes.
class Photo : public DispatchImpl<IiSHOPPhoto> {
public:
    using Interfaces = InterfaceList<IiSHOPPhoto>;
    explicit Photo(std::string bytes) : bytes_(std::move(bytes)) {}
    HRESULT put_Value(double) override { return E_NOTIMPL; }
    HRESULT get_Value(double*) override { return E_NOTIMPL; }
    HRESULT get_Caption(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Caption(BSTR) override { return E_NOTIMPL; }
    HRESULT get_Description(BSTR*) override { return E_NOTIMPL; }
    // Copies the bytes into a new one-dimensional byte array with lower bound 0, which the caller
    // must destroy. The length comes from the string's size, so zero bytes inside an image are
    // kept.
    HRESULT get_Image(SAFEARRAY** image) override
    {
        *image = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes_.size()));
        void* data = nullptr;
        // Accessing the data locks the array and gives its raw memory.
        SafeArrayAccessData(*image, &data);
        std::memcpy(data, bytes_.data(), bytes_.size());
        // The lock must be given back before the array is handed on, because a locked SAFEARRAY
        // cannot be destroyed by its new owner.
        SafeArrayUnaccessData(*image);
        return S_OK;
    }
    HRESULT put_Image(SAFEARRAY*) override { return E_NOTIMPL; }

private:
    std::string bytes_;
};

class Photos : public DispatchImpl<IiSHOPPhotoSet> {
public:
    using Interfaces = InterfaceList<IiSHOPPhotoSet>;
    explicit Photos(std::vector<std::string> images) : images_(std::move(images)) {}
    HRESULT Add(BSTR, SAFEARRAY*, IiSHOPPhoto**) override { return E_NOTIMPL; }
    HRESULT get_Count(LONG* count) override { return *count = static_cast<LONG>(images_.size()), S_OK; }
    // Indexes count from 1, so index 1 reads images_[0]. The photo numbers in the dialog's file
    // name and message follow the same count.
    HRESULT get_Item(LONG index, IiSHOPPhoto** photo) override
    {
        if (index < 1 || index > static_cast<LONG>(images_.size()))
            return E_INVALIDARG;
        *photo = makeObject<Photo>(images_[static_cast<size_t>(index - 1)]).detach();
        return S_OK;
    }
    HRESULT Remove(LONG) override { return E_NOTIMPL; }

private:
    std::vector<std::string> images_;
};

// A parts server of the parent firm's kind that navigates nowhere and offers its photos, its
// labor lines (none when empty) and its line-filtering store (none when null).
class PartsServer : public DispatchImpl<IiSHOPPartsLaborServer>,
                    public DispatchImpl<IQSiSHOPPartsLaborServer> {
public:
    using Interfaces = InterfaceList<IiSHOPPartsLaborServer, IQSiSHOPPartsLaborServer>;
    explicit PartsServer(std::vector<std::string> images, std::vector<std::string> labor = {},
                         IQSiSHOPLineFilteringStore* store = nullptr)
        : images_(std::move(images)), labor_(std::move(labor)), store_(store)
    {
    }
    HRESULT Reserved7(BSTR*) override { return E_NOTIMPL; }
    HRESULT Reserved8(BSTR) override { return E_NOTIMPL; }
    HRESULT get_NavigationKey(LONG*) override { return E_NOTIMPL; }
    HRESULT put_NavigationKey(LONG) override { return E_NOTIMPL; }
    HRESULT Reserved13(BSTR*) override { return E_NOTIMPL; }
    HRESULT Reserved14(BSTR) override { return E_NOTIMPL; }
    HRESULT get_ServerAdmin(IrOVEZIerverAdmin**) override { return E_NOTIMPL; }
    HRESULT Open(BSTR) override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT GetNavState(IiSHOPNavStateSet**) override { return E_NOTIMPL; }
    HRESULT Navigate(IiSHOPNavSet** collection) override { return *collection = nullptr, S_OK; }
    // With no labor lines the call fails rather than returning an empty list, so a server made
    // with photos alone has no parts list at all. Otherwise each call starts a new list with its
    // cursor at the first line.
    HRESULT PartsLaborData(IDispatch** list) override
    {
        if (labor_.empty())
            return E_NOTIMPL;
        *list = static_cast<IDispatch*>(makeObject<LaborList>(labor_).detach());
        return S_OK;
    }
    HRESULT GetVehicle(IiSHOPVehicle**) override { return E_NOTIMPL; }
    HRESULT SetVehicle(IiSHOPVehicle*) override { return S_OK; }
    HRESULT GetURL(BSTR*) override { return E_NOTIMPL; }
    HRESULT AddNavState(IiSHOPNavItem*) override { return E_NOTIMPL; }
    HRESULT ClearNavState() override { return E_NOTIMPL; }
    HRESULT RemoveNavState(LONG) override { return E_NOTIMPL; }
    HRESULT get_NavType(LONG*) override { return E_NOTIMPL; }
    HRESULT put_NavType(LONG) override { return E_NOTIMPL; }
    HRESULT GetBuyersGuideData(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_DocumentType(LONG*) override { return E_NOTIMPL; }
    HRESULT put_DocumentType(LONG) override { return E_NOTIMPL; }
    // A server without a store answers S_OK with null, so the caller must test the pointer.
    HRESULT get_LineFilteringStore(IDispatch** store) override
    {
        *store = store_.get();
        // get() only lends the pointer, whereas an out parameter must carry a reference of its own
        // for the caller to release; without this AddRef the caller's Release would take away the
        // one held by store_.
        if (*store)
            (*store)->AddRef();
        return S_OK;
    }
    HRESULT get_Photos(IDispatch** photos) override
    {
        *photos = static_cast<IDispatch*>(makeObject<Photos>(images_).detach());
        return S_OK;
    }
    HRESULT get_VehicleDescription(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_NavigationKeyValue(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_NavigationKeyValue(BSTR) override { return E_NOTIMPL; }
    HRESULT get_ComponentNames(VARIANT*) override { return E_NOTIMPL; }

private:
    std::vector<std::string> images_;
    std::vector<std::string> labor_;
    ComPtr<IQSiSHOPLineFilteringStore> store_;
};

// Copies the texts out of a list box so they outlive the dialog. If the control is missing the
// count is not positive, the loop does not run or adds nothing, and the result is empty.
std::vector<std::string> listLines(HWND dialog, int id)
{
    std::vector<std::string> lines;
    const LRESULT count = SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // LB_GETTEXT is not told the size of the buffer, so a line with its closing zero has to
        // fit into these 1024 characters. CB_GETLBTEXT in comboLines has the same limit with 256.
        char text[1024] = {};
        SendDlgItemMessageA(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// The lines of a combo box, the selected one's text (empty for none).
std::vector<std::string> comboLines(HWND dialog, int id, std::string* selected)
{
    std::vector<std::string> lines;
    const LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i),
                            reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    // CB_GETCURSEL returns CB_ERR, which is -1, when nothing is selected, so the sign is tested
    // before the value serves as an index.
    const LRESULT current = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    *selected = current < 0 ? std::string() : lines.at(static_cast<size_t>(current));
    return lines;
}

// The bits add up: 1 gives "Store ", 2 "DC" and 4 "VDP". So 5 = 1 + 4 reads "Store VDP" and 6 = 2
// + 4 reads "DCVDP" with no blank between, since the blank belongs to "Store ". Without any bit
// the words are "Not Available ", also with a closing blank.
TEST(ExchangeLinesTest, AvailabilityWords)
{
    const struct {
        LONG bits;
        const char* text;
    } cases[] = {{0, "Not Available "}, {1, "Store "},   {3, "Store DC"},
                 {5, "Store VDP"},      {6, "DCVDP"},    {7, "Store DCVDP"}};
    for (const auto& c : cases)
        EXPECT_EQ(kez::client::availabilityText(c.bits), c.text) << c.bits;
}

// The comparison is exact, so the runs of blanks between the fields are part of what is checked.
// The item's null type must add no word and cause no failure.
TEST(ExchangeLinesTest, NavigationStateLineAndEntriesOutOfVariants)
{
    ComPtr<IiSHOPNavItem> item = makeObject<NavItem>();
    EXPECT_EQ(navStateLine(item.get()),
              "Engine, 4.0L 127  BRIMOLTNavigation          Engine Select an entry  ");

    // The same object is wrapped once as VT_DISPATCH and once as VT_UNKNOWN. Both must lead back
    // to the very same interface pointer, whichever way a server fills its VARIANT.
    platform::com::Variant asDispatch(static_cast<IDispatch*>(item.get()));
    platform::com::Variant asUnknown(static_cast<IUnknown*>(item.get()));
    for (const VARIANT* entry : {static_cast<const VARIANT*>(&asDispatch),
                                 static_cast<const VARIANT*>(&asUnknown)})
        EXPECT_EQ(kez::client::entryAs<IiSHOPNavItem>(*entry).get(), item.get());
    // A number holds no object to query, and the conversion must report that by throwing rather
    // than by returning a null pointer that callers would go on to use.
    platform::com::Variant number(LONG{4});
    EXPECT_THROW(kez::client::entryAs<IiSHOPNavItem>(number), platform::com::ComError);
}

// Gives each dialog test an initialised COM apartment, the client's resources and an empty, quiet
// message box log, and takes them back afterwards. The tests drive a modal dialog from a Robot
// handler, since DoModal does not return until the dialog is closed.
class ExchangeDialogLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SUCCEEDED also accepts S_FALSE, which CoInitialize returns when the thread was
        // initialised before; that call too needs its matching CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        platform::ResourceModules::setProgramPack(KEZ_BRISHOPCLIENT_PACK);
        // The tests check the log for being empty or for holding exactly one entry, so messages of
        // an earlier test must not remain in it.
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::setQuiet(true);
    }
    void TearDown() override
    {
        // The handlers capture locals of the test by reference, and those are gone by now.
        // Replacing the handler with an empty one keeps a later modal window from calling into
        // them.
        platform::Robot::onModal({});
        platform::ResourceModules::setProgramPack("");
        platform::MessageBoxes::setQuiet(false);
        // Comes last, and after the test body has ended, so the COM objects held by its local
        // pointers are released while the apartment still exists.
        CoUninitialize();
    }

    // The lines "View Data..." lists over a server with these maintenance rows.
    std::vector<std::string> viewData(std::vector<Row> rows)
    {
        ComPtr<IiSHOPRepairServer> server = makeObject<RepairServer>(std::move(rows));
        kez::client::RepairDisplayDialog dialog(server.get());
        std::vector<std::string> lines;
        // The handler has to be in place before DoModal, which blocks until something inside it
        // closes the dialog.
        platform::Robot::onModal([&](HWND window) {
            // The handler can be called for other modal windows as well; only the dialog under
            // test has these controls.
            if (window != dialog.m_hWnd)
                return;
            platform::Robot::click(window, IDC_VIEW_DATA);
            // The lines are read before OK is clicked, because the list box goes away with the
            // dialog.
            lines = listLines(window, IDC_ENTRIES);
            platform::Robot::click(window, IDOK);
        });
        dialog.DoModal();
        EXPECT_FALSE(dialog.failure());
        return lines;
    }
};

// Null and empty texts must print alike: the first row's null notes end in "NO: " just as the
// second row's empty condition gives "DC: ". In the specification, "5.7" + " " + "L" + " (cold)"
// gives "5.7 L (cold)", and "DOT 3" with its blank, an empty unit and a null note gives "DOT 3 ".
TEST_F(ExchangeDialogLines, MaintenanceRowsOrSpecificationRows)
{
    EXPECT_EQ(viewData({{"Severe", "3000", "4800", "3", "months", "Change", "Engine Oil", nullptr},
                        {"", "", "", "", "", "", "", "Inspect"}}),
              (std::vector<std::string>{
                  "DC:Severe MI:3000 KI:4800 TI:3 TU:months OP:Change CO:Engine Oil NO: ",
                  "DC: MI: KI: TI: TU: OP: CO: NO:Inspect "}));
    // Without maintenance data the parent firm's specification: value, a blank, unit and note.
    EXPECT_EQ(viewData({}), (std::vector<std::string>{"5.7 L (cold)", "DOT 3 "}));
    // Turning from the empty maintenance data to the specification is a normal path, so it must
    // not show a message.
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
}

// Of two photos, one a JPEG picture and the other a shell script, only the first may be saved and
// opened. The second has to end in a message and must not reach the desktop.
TEST_F(ExchangeDialogLines, ImagesHandsOnlyPicturesToTheViewerFromAFolderOfItsOwn)
{
    // The length is given because the text is binary: 4 marker bytes and the 8 characters of "
    // picture" make 12. The blank after E0 also ends the hex escape, which would otherwise take in
    // any hex digits that follow.
    const std::string jpeg("\xFF\xD8\xFF\xE0 picture", 12);
    ComPtr<IiSHOPPartsLaborServer> server =
        makeObject<PartsServer>(std::vector<std::string>{jpeg, "#!/bin/sh\nrm -rf ~\n"});
    // The desktop's association of JPEG pictures, in the test program's own hive.
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\.jpg", "", "jpegfile");
    // Completes the association begun above: the extension names the class "jpegfile", and this
    // key holds that class's open command. The quotes around %1 keep a path with blanks together
    // as one argument.
    platform::Registry::writeString("HKEY_CLASSES_ROOT\\jpegfile\\shell\\open\\command", "",
                                    "viewer.exe \"%1\"");
    kez::client::PartServerDialog dialog(server.get());
    // Requests are collected across tests, so the list is emptied to make the count below speak
    // for this dialog alone.
    platform::Desktop::clearRequests();
    // Both flags start with the opposite of what is expected, so the test fails if the handler
    // never runs.
    bool enabledAtOpening = true;
    bool enabledAfterNavigating = false;
    platform::Robot::onModal([&](HWND window) {
        if (window != dialog.m_hWnd)
            return;
        // Must be read before the navigation click, since the button is expected to be disabled
        // only until the server has navigated to its end.
        enabledAtOpening = IsWindowEnabled(GetDlgItem(window, IDC_IMAGES));
        platform::Robot::click(window, IDC_NAVIGATE_FORWARD);
        enabledAfterNavigating = IsWindowEnabled(GetDlgItem(window, IDC_IMAGES));
        platform::Robot::click(window, IDC_IMAGES);
        platform::Robot::click(window, IDOK);
    });
    dialog.DoModal();
    EXPECT_FALSE(dialog.failure());
    EXPECT_FALSE(enabledAtOpening);
    EXPECT_TRUE(enabledAfterNavigating);
    const auto& requests = platform::Desktop::requests();
    // An assertion and not an expectation, because the lines below read requests[0].
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, "open");
    const std::filesystem::path file(requests[0].file);
    EXPECT_EQ(file.filename(), "rUvirImage1.jpg");
    // Masked with the nine permission bits, the folder must have exactly 0700: full access for its
    // owner and none for group or others, so other users can neither read nor swap the picture.
    EXPECT_EQ(std::filesystem::status(file.parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // Opened in binary mode so the bytes compare unchanged. The read takes place after the dialog
    // has closed, so the file must still exist then for the viewer to load it.
    std::ifstream saved(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), jpeg);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    // The number is the photo's position counted from 1, so 2 is the script. As it is the only
    // message, the first photo was saved without complaint.
    EXPECT_EQ(platform::MessageBoxes::log()[0].text, "The photo could not be saved: 2");
}

// Each configuration shows the lines that begin with its name, so "Tire" leaves one line of three,
// "Brake" two and "Nothing" none. The names are given unsorted to show that the combo box sorts
// them.
TEST_F(ExchangeDialogLines, LineFilteringListsOnlyWhatTheActiveConfigurationShows)
{
    // Kept under its concrete type so that active() can be asked at the end; the server only sees
    // the store's interface.
    auto store =
        makeObject<FilteringStore>(std::vector<std::string>{"Tire", "Brake", "Nothing"}, "Tire");
    ComPtr<IiSHOPPartsLaborServer> server = makeObject<PartsServer>(
        std::vector<std::string>{}, std::vector<std::string>{"Brake pads", "Tire rotation", "Brake fluid"},
        store.get());
    kez::client::PartServerDialog dialog(server.get());
    struct Seen {
        std::vector<std::string> configurations;
        std::string selected;
        bool active = false;
        std::vector<std::string> parts;
    };
    // Filled inside the handler and compared after DoModal has returned, when the dialog's
    // controls no longer exist.
    std::vector<Seen> seen;
    platform::Robot::onModal([&](HWND window) {
        if (window != dialog.m_hWnd)
            return;
        // What the dialog shows after each choice: at opening, "Brake", "Nothing".
        for (int choice : {-1, 0, 1}) {
            // -1 leaves the selection as the dialog opened it. The other choices are positions in
            // the sorted combo box, not in the store's list: 0 is "Brake" and 1 is "Nothing".
            if (choice >= 0)
                platform::Robot::chooseComboItem(window, IDC_CONFIGURATIONS, choice);
            Seen now;
            now.configurations = comboLines(window, IDC_CONFIGURATIONS, &now.selected);
            now.active = IsDlgButtonChecked(window, IDC_CONFIGURATION_ACTIVE) == BST_CHECKED;
            // The parts have to be listed again after each choice, so that the entries read next
            // belong to the configuration just selected.
            platform::Robot::click(window, IDC_VIEW_PARTS);
            // Keeps only the description, which ends at the first double blank; the single blank
            // in "Brake pads" survives. If a line has no double blank, find returns npos and
            // substr keeps the whole line.
            for (const std::string& line : listLines(window, IDC_ENTRIES))
                now.parts.push_back(line.substr(0, line.find("  ")));
            seen.push_back(now);
        }
        platform::Robot::click(window, IDOK);
    });
    dialog.DoModal();
    EXPECT_FALSE(dialog.failure());
    // Must stop the test on any other count, because the loop below uses the same index into the
    // three expected entries.
    ASSERT_EQ(seen.size(), 3u);
    const std::vector<std::string> sorted{"Brake", "Nothing", "Tire"};
    // The parts stay in the server's order, "Brake pads" before "Brake fluid", unlike the
    // configuration names, which are sorted.
    const struct {
        const char* selected;
        std::vector<std::string> parts;
    } expected[] = {{"Tire", {"Tire rotation"}},
                    {"Brake", {"Brake pads", "Brake fluid"}},
                    {"Nothing", {}}};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].configurations, sorted) << i;
        EXPECT_EQ(seen[i].selected, expected[i].selected) << i;
        EXPECT_TRUE(seen[i].active) << i;
        EXPECT_EQ(seen[i].parts, expected[i].parts) << i;
    }
    // The handler never touches the "active" box, so selecting a configuration must by itself have
    // made it active in the store, and the last choice is the one that remains.
    EXPECT_EQ(store->active(), "Nothing");
    EXPECT_TRUE(platform::MessageBoxes::log().empty());
}

// Loads the icon by its resource number from the pack that SetUp registered, so it fails if the
// pack was built without that icon or could not be found.
TEST_F(ExchangeDialogLines, TheProgramPackHoldsTheProgramIcon)
{
    EXPECT_NE(LoadIconA(platform::ResourceModules::programModule(), MAKEINTRESOURCEA(IDR_BRISHOPCLIENT)),
              nullptr);
}

}  // namespace
