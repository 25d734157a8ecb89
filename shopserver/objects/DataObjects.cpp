/*
 * Holds the data that the server hands to its clients over COM: prices, messages, parts and labor,
 * service intervals, buyers-guide and specification rows, and photos. The server side fills an
 * object through plain add and set methods, and the client reads it back through getters that
 * answer HRESULTs. Row objects keep one cursor: a client calls MoveFirst, reads the fields of the
 * current row, then calls MoveNext until a getter fails. Message and photo sets are addressed by a
 * number from 1 instead. Parts-and-labor items are staged first and join the list only at endItem.
 */
#include "shopserver/objects/DataObjects.h"

#include <cmath>
#include <cstdio>

#include "data/KezDb.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// The texts of error information no resource holds: the enumerator, its array and the items'
// IDispatch.
constexpr HRESULT kArrayNotAllocated = static_cast<HRESULT>(0x8001A490);

// The row at a cursor, or null.
template <class Row>
const Row* rowAt(const std::vector<Row>& rows, LONG cursor)
{
    // The cursor may stand past the last row, since MoveNext has no upper bound, so every read
    // goes through this check. An empty table has no valid cursor at all.
    return cursor >= 0 && cursor < static_cast<LONG>(rows.size())
               ? &rows[static_cast<std::size_t>(cursor)]
               : nullptr;
}

// Shared by the buyers-guide and specification cursors; the member pointer picks the column. A
// null out pointer is reported before the cursor is looked at, and on E_UNEXPECTED the caller's
// variable is left as it was.
template <class Row>
HRESULT rowText(const std::vector<Row>& rows, LONG cursor, BSTR* out, Bstr Row::*field)
{
    if (!out)
        return E_POINTER;
    const Row* row = rowAt(rows, cursor);
    if (!row)
        return E_UNEXPECTED;
    return handOutText(row->*field, out);
}

// MoveNext of a cursor without an upper bound that never wraps round.
void stepOn(LONG& cursor)
{
    // Adding one to the largest LONG would be signed overflow, which is undefined, so the cursor
    // stays there.
    if (cursor < std::numeric_limits<LONG>::max())
        ++cursor;
}

}  // namespace

// Copies the items into an array of variants and builds the enumerator over that array. The
// enumerator is therefore a snapshot: items added to the collection later do not show up in it.
// Every failure after the pointer check leaves *enumerator null and sets error information under
// the source class and the item interface.
template <class I>
HRESULT enumerateItems(const std::vector<ComPtr<I>>& items, IUnknown* owner, REFCLSID source,
                       IUnknown** enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = nullptr;
    std::vector<Variant> array;
    try {
        // Reserving the full size up front means the emplace_back calls below never reallocate, so
        // this is the one place where growing the array can run out of memory. That is why the
        // loop can stand outside the try block.
        array.reserve(items.size());
    } catch (const std::bad_alloc&) {
        return platform::com::setErrorInfo(kArrayNotAllocated, "", source, I::iid);
    }
    for (const ComPtr<I>& item : items) {
        ComPtr<IDispatch> dispatch;
        // One item that refuses IDispatch ends the whole enumeration; no shorter list is handed
        // out.
        if (HRESULT hr = item->QueryInterface(IID_IDispatch, dispatch.outVoid()); FAILED(hr))
            return platform::com::setErrorInfo(hr, "", source, I::iid);
        array.emplace_back(dispatch.get());
    }
    ComPtr<IEnumVARIANT> made = platform::com::createEnumVariant(
        std::move(array), owner, platform::com::EmptyNext::Refused);
    if (!made)
        return platform::com::setErrorInfo(E_OUTOFMEMORY, "", source, I::iid);
    *enumerator = made.detach();
    return S_OK;
}

// The template's body is in this source file, so other source files can link only against the
// instantiations listed here. A collection of another item type needs its own line.
template HRESULT enumerateItems<IiSHOPNavItem>(const std::vector<ComPtr<IiSHOPNavItem>>&,
                                               IUnknown*, REFCLSID, IUnknown**);
template HRESULT enumerateItems<IiSHOPMessage>(const std::vector<ComPtr<IiSHOPMessage>>&,
                                               IUnknown*, REFCLSID, IUnknown**);

// ---- Manufacturer ------------------------------------------------------------------------------

void rUVIRManufacturer::setValues(const Bstr& name, const Bstr& identifier, const Bstr& code)
{
    name_ = name;
    identifier_ = identifier;
    code_ = code;
}

// ---- Price -------------------------------------------------------------------------------------

HRESULT rUVIRPrice::setMSRP(double value)
{
    // Multiplying first and dropping the fraction would turn 19.99 into 19.9899: the product
    // is rounded instead.
    const double scaled = std::round(value * 10000.0);
    // The limits are those of a 64-bit integer, -2^63 to 2^63 - 1. The upper test is strict
    // because 2^63 itself is a double but does not fit. The condition is written as a negated
    // range so that NaN, for which both comparisons are false, is refused too instead of reaching
    // the cast.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        return DISP_E_OVERFLOW;
    // CY counts ten-thousandths of the currency unit, so 19.99 is stored as 199900.
    setMSRPCurrency(CY{.int64 = static_cast<long long>(scaled)});
    return S_OK;
}

// Slot 3 of the price table is the MSRP; the true beside the amount marks the slot as set.
void rUVIRPrice::setMSRPCurrency(CY value) { prices_[3] = {value, true}; }

// Gives clients the marker amount that stands for "no price", so they can compare a price with it
// instead of knowing the number.
HRESULT rUVIRPrice::get_NoPriceValue(CY* price)
{
    return handOutValue(CY{.int64 = kNoPrice}, price);
}

// Does not check the slot number: which must be a valid index of prices_. The amount goes out
// whether or not the slot has been marked as set.
HRESULT rUVIRPrice::handOut(int which, CY* price) const
{
    return handOutValue(prices_[which].amount, price);
}

// ---- Messages ----------------------------------------------------------------------------------

void rUVIRMessage::setValues(std::u16string_view text, LONG kind)
{
    text_ = text;
    kind_ = kind;
}

// The raw pointer is there only to reach setValues, which the interface does not offer; the
// reference in made keeps the object alive. The message joins the set after it is filled, so a
// failed creation leaves the set unchanged.
HRESULT rUVIRMessageSet::addMessage(std::u16string_view text, LONG kind)
{
    rUVIRMessage* message = nullptr;
    ComPtr<IiSHOPMessage> made = makeComObject<rUVIRMessage, IiSHOPMessage>(message);
    if (!made)
        return platform::com::setErrorInfo(E_OUTOFMEMORY, "Error Creating rUVIRMessage", clsid,
                                           IiSHOPMessage::iid);
    message->setValues(text, kind);
    messages_.push_back(std::move(made));
    return S_OK;
}

// The set passes itself as the owner of the enumerator; the cast names the interface through which
// it becomes an IUnknown.
HRESULT rUVIRMessageSet::get__NewEnum(IUnknown** enumerator)
{
    return enumerateItems(messages_, static_cast<IiSHOPMessageSet*>(this), clsid, enumerator);
}

HRESULT rUVIRMessageSet::get_Item(LONG index, VARIANT* item)
{
    if (!item)
        return E_POINTER;
    // VariantInit only marks the variant empty and does not release what it held, so a caller
    // reusing a variant must clear it first. Doing this before the index check means a bad index
    // still returns a well-formed empty variant.
    VariantInit(item);
    // Indexes run from 1, as is usual for automation collections: with three messages 1 to 3 are
    // valid, and 0 and 4 answer E_INVALIDARG.
    if (index < 1 || index > static_cast<LONG>(messages_.size()))
        return E_INVALIDARG;
    IiSHOPMessage* found = messages_[static_cast<std::size_t>(index - 1)].get();
    // The variant carries a raw pointer, so the reference it stands for has to be taken by hand.
    // It belongs to the caller, who gives it back with VariantClear.
    found->AddRef();
    item->vt = VT_DISPATCH;
    item->pdispVal = found;
    return S_OK;
}

HRESULT rUVIRMessageSet::get_Count(LONG* count)
{
    return handOutValue(static_cast<LONG>(messages_.size()), count);
}

// ---- Parts-and-labor item list -----------------------------------------------------------------

void rUVIRPartsLaborDataItemList::DataItem::setPart(
    std::u16string_view description, float quantity, std::u16string_view unit,
    std::u16string_view partNumber, LONG partTypeId, LONG catalogId, LONG catalogFlags,
    IiSHOPManufacturer* manufacturer, IiSHOPPrice* price, std::u16string_view callout,
    LONG itemNumber, LONG indent)
{
    // Sets the part fields only; messages already staged on the item stay. The availability below
    // shifts the catalog flags down by one and keeps three bits: flags 10 (2 and 8) become 5, in
    // the store and to order. Flag 1 and everything above 8 drop out.
    kind_ = kPart;
    description_ = description;
    quantity_ = quantity;
    unit_ = unit;
    partNumber_ = partNumber;
    partTypeId_ = partTypeId;
    catalogId_ = catalogId;
    // Catalog flag 2 is in the store, 4 at the distribution centre, 8 to order.
    availability_ = (static_cast<unsigned long>(catalogFlags) >> 1) & 7;
    manufacturer_ = ComPtr<IiSHOPManufacturer>(manufacturer);
    price_ = ComPtr<IiSHOPPrice>(price);
    callout_ = callout;
    itemNumber_ = itemNumber;
    indent_ = indent;
}

void rUVIRPartsLaborDataItemList::DataItem::setLabor(
    std::u16string_view description, std::u16string_view extra, std::u16string_view skillCode,
    std::u16string_view skillText, std::u16string_view standardTime,
    std::u16string_view warrantyTime, LONG indent)
{
    // Fields that belong to a part are not reset here. An item is expected to be staged as one
    // kind and then closed with endItem, which clears the staged fields for the next one.
    kind_ = kLabor;
    description_ = description;
    laborExtra_ = extra;
    skillCode_ = skillCode;
    skillText_ = skillText;
    standardTime_ = standardTime;
    warrantyTime_ = warrantyTime;
    indent_ = indent;
}

void rUVIRPartsLaborDataItemList::DataItem::setText(std::u16string_view text)
{
    kind_ = kText;
    description_ = text;
}

void rUVIRPartsLaborDataItemList::DataItem::addMessage(std::u16string_view text, LONG kind)
{
    // The message set is made at the first message, so an item without messages has none.
    // messages_ owns the set, while messageSet_ is a plain pointer to the same object for calling
    // addMessage, and is valid only as long as messages_ holds it.
    if (!messages_) {
        messages_ = makeComObject<rUVIRMessageSet, IiSHOPMessageSet>(messageSet_);
        if (!messages_)
            return;
    }
    messageSet_->addMessage(text, kind);
}

HRESULT rUVIRPartsLaborDataItemList::addPart(
    std::u16string_view description, float quantity, std::u16string_view unit,
    std::u16string_view partNumber, LONG partTypeId, LONG catalogId, LONG catalogFlags,
    IiSHOPManufacturer* manufacturer, IiSHOPPrice* price, std::u16string_view callout,
    LONG itemNumber, LONG indent)
{
    // Only fills the staged item. Nothing shows in get_Count or under the cursor until endItem,
    // and a second addPart before that overwrites the first.
    staged_.setPart(description, quantity, unit, partNumber, partTypeId, catalogId, catalogFlags,
                    manufacturer, price, callout, itemNumber, indent);
    return S_OK;
}

HRESULT rUVIRPartsLaborDataItemList::addLabor(std::u16string_view description,
                                              std::u16string_view extra,
                                              std::u16string_view skillCode,
                                              std::u16string_view skillText,
                                              std::u16string_view standardTime,
                                              std::u16string_view warrantyTime, LONG indent)
{
    staged_.setLabor(description, extra, skillCode, skillText, standardTime, warrantyTime,
                     indent);
    return S_OK;
}

HRESULT rUVIRPartsLaborDataItemList::addText(std::u16string_view text)
{
    staged_.setText(text);
    return S_OK;
}

HRESULT rUVIRPartsLaborDataItemList::addMessage(std::u16string_view text, LONG kind, LONG)
{
    // Belongs to the item being staged, so it has to come before that item's endItem; called after
    // it, the message would land on the next item. Its order relative to addPart, addLabor or
    // addText does not matter.
    staged_.addMessage(text, kind);
    return S_OK;
}

HRESULT rUVIRPartsLaborDataItemList::endItem()
{
    // Appends whatever is staged, even when nothing was set since the last call, so call it
    // exactly once per item. The clear afterwards is needed because a moved-from item is left in
    // an unspecified state.
    items_.push_back(std::move(staged_));
    staged_.clear();
    return S_OK;
}

const rUVIRPartsLaborDataItemList::DataItem* rUVIRPartsLaborDataItemList::current() const
{
    // Null covers both an empty list and a cursor that has run past the end; the getters turn it
    // into E_UNEXPECTED, which is how a client notices the end of the list.
    if (cursor_ < 0 || cursor_ >= static_cast<LONG>(items_.size()))
        return nullptr;
    return &items_[static_cast<std::size_t>(cursor_)];
}

// The number getters run through here and pass a small lambda that picks the field. The order of
// checks is the same as for the texts: E_POINTER for a null out pointer, then E_UNEXPECTED without
// a current item, with *out written only on success.
template <class T, class Read>
HRESULT rUVIRPartsLaborDataItemList::currentValue(T* out, Read read) const
{
    if (!out)
        return E_POINTER;
    const DataItem* item = current();
    if (!item)
        return E_UNEXPECTED;
    *out = read(*item);
    return S_OK;
}

// The text twin of currentValue; it differs in handing the string out as a BSTR through
// handOutWide.
template <class Read>
HRESULT rUVIRPartsLaborDataItemList::currentText(BSTR* out, Read read) const
{
    if (!out)
        return E_POINTER;
    const DataItem* item = current();
    if (!item)
        return E_UNEXPECTED;
    return handOutWide(read(*item), out);
}

HRESULT rUVIRPartsLaborDataItemList::get_ItemType(LONG* kind)
{
    return currentValue(kind, [](const DataItem& i) { return i.kind(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_Description(BSTR* text)
{
    return currentText(text, [](const DataItem& i) { return i.description(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_Count(LONG* count)
{
    return handOutValue(static_cast<LONG>(items_.size()), count);
}

HRESULT rUVIRPartsLaborDataItemList::get_Callout(BSTR* text)
{
    return currentText(text, [](const DataItem& i) { return i.callout(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_PartNumber(BSTR* text)
{
    return currentText(text, [](const DataItem& i) { return i.partNumber(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_Quantity(float* quantity)
{
    return currentValue(quantity, [](const DataItem& i) { return i.quantity(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_QuantityUOM(BSTR* text)
{
    return currentText(text, [](const DataItem& i) { return i.unit(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_SkillLevelCode(BSTR* text)
{
    return currentText(text, [](const DataItem& i) { return i.skillLevelCode(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_SkillLevelText(BSTR* text)
{
    return currentText(text, [](const DataItem& i) { return i.skillLevelText(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_StandardTime(BSTR* text)
{
    return currentText(text, [](const DataItem& i) { return i.standardTime(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_WarrantyTime(BSTR* text)
{
    return currentText(text, [](const DataItem& i) { return i.warrantyTime(); });
}

HRESULT rUVIRPartsLaborDataItemList::MoveFirst()
{
    // Succeeds on an empty list as well; the first getter then answers E_UNEXPECTED.
    cursor_ = 0;
    return S_OK;
}

HRESULT rUVIRPartsLaborDataItemList::MoveNext()
{
    // No upper bound, but the cursor never wraps round to a readable item.
    if (cursor_ < std::numeric_limits<LONG>::max())
        ++cursor_;
    return S_OK;
}

HRESULT rUVIRPartsLaborDataItemList::MovePrevious()
{
    // Stops at the first item and still answers S_OK. Steps taken past the end must be taken back
    // one by one: with three items and the cursor at 5, three calls are needed to reach the last
    // item at 2.
    if (cursor_ > 0)
        --cursor_;
    return S_OK;
}

// Does for the item's COM objects what currentValue does for numbers. The item comes in as a
// pointer, null when the cursor is on none, and the member pointer names the accessor to read.
template <class I>
HRESULT handOutCurrentObject(const rUVIRPartsLaborDataItemList::DataItem* item,
                             const ComPtr<I>& (rUVIRPartsLaborDataItemList::DataItem::*read)() const,
                             I** out)
{
    if (!out)
        return E_POINTER;
    if (!item)
        return E_UNEXPECTED;
    return handOutObject((item->*read)(), out);
}

HRESULT rUVIRPartsLaborDataItemList::get_Messages(IiSHOPMessageSet** messages)
{
    return handOutCurrentObject(current(), &DataItem::messages, messages);
}

HRESULT rUVIRPartsLaborDataItemList::get_Manufacturer(IiSHOPManufacturer** manufacturer)
{
    return handOutCurrentObject(current(), &DataItem::manufacturer, manufacturer);
}

HRESULT rUVIRPartsLaborDataItemList::get_Price(IiSHOPPrice** price)
{
    return handOutCurrentObject(current(), &DataItem::price, price);
}

HRESULT rUVIRPartsLaborDataItemList::get_PartTypeId(LONG* id)
{
    return currentValue(id, [](const DataItem& i) { return i.partTypeId(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_CatalogId(LONG* id)
{
    return currentValue(id, [](const DataItem& i) { return i.catalogId(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_Availability(LONG* bits)
{
    return currentValue(bits, [](const DataItem& i) { return i.availability(); });
}

HRESULT rUVIRPartsLaborDataItemList::get_Item(LONG* number)
{
    return currentValue(number, [](const DataItem& i) { return i.itemNumber(); });
}

// ---- Maintenance data --------------------------------------------------------------------------

void rUVIRMaintenanceData::clear()
{
    // The cursor is set again after clearing because emptying the container invalidates an
    // iterator to one of its entries. At the end position the text getters answer E_FAIL until
    // MoveFirst finds an entry.
    entries_.clear();
    cursor_ = entries_.end();
}

void rUVIRMaintenanceData::addServiceInterval(const DbNodePtr& node)
{
    // The two branches are an object and a temporary, so the expression yields a temporary in
    // either case, and binding it to the reference keeps it alive to the end of the function. A
    // null node thus gives an entry built from a default DbNode.
    const DbNode& n = node ? *node : DbNode();
    maintInfo entry;
    // Sixteen characters are enough for any 32-bit number: at most ten digits, a sign and the
    // closing zero.
    char mileage[16];
    std::snprintf(mileage, sizeof mileage, "%d", static_cast<int>(n.myMileage()));
    entry.mileageInterval = mileage;
    entry.component = n.myCompName();
    entry.notes = n.myNotes();
    const char warranty = static_cast<char>(n.myWarranty());
    // Both forms are four characters wide, so operation names line up whether or not there is a
    // warranty code. A code of W gives "(W) " before the name, a blank code four spaces.
    const std::string marker = warranty != ' ' ? std::string("(") + warranty + ") " : "    ";
    entry.operation = marker + n.kezDb().itName(n.myItId(), &n);
    // Only a capital Y counts as severe; any other value, a blank included, reads as normal.
    entry.drivingCondition = n.mySevere() == 'Y' ? "Severe" : "Normal";
    entries_.push_back(std::move(entry));
}

HRESULT rUVIRMaintenanceData::get_Count(LONG* count)
{
    return handOutValue(static_cast<LONG>(entries_.size()), count);
}

// Unlike the index cursors, this one answers E_FAIL rather than E_UNEXPECTED when it stands on no
// entry.
HRESULT rUVIRMaintenanceData::currentText(BSTR* out, std::string maintInfo::*field) const
{
    if (!out)
        return E_POINTER;
    if (cursor_ == entries_.end())
        return E_FAIL;
    return handOutAnsi((*cursor_).*field, out);
}

HRESULT rUVIRMaintenanceData::get_DrivingCondition(BSTR* text)
{
    return currentText(text, &maintInfo::drivingCondition);
}
HRESULT rUVIRMaintenanceData::get_MileageInterval(BSTR* text)
{
    return currentText(text, &maintInfo::mileageInterval);
}
HRESULT rUVIRMaintenanceData::get_KilometerInterval(BSTR* text)
{
    return currentText(text, &maintInfo::kilometerInterval);
}
HRESULT rUVIRMaintenanceData::get_TimeInterval(BSTR* text)
{
    return currentText(text, &maintInfo::timeInterval);
}
HRESULT rUVIRMaintenanceData::get_TimeUnits(BSTR* text)
{
    return currentText(text, &maintInfo::timeUnits);
}
HRESULT rUVIRMaintenanceData::get_Operation(BSTR* text)
{
    return currentText(text, &maintInfo::operation);
}
HRESULT rUVIRMaintenanceData::get_Component(BSTR* text)
{
    return currentText(text, &maintInfo::component);
}
HRESULT rUVIRMaintenanceData::get_Notes(BSTR* text) { return currentText(text, &maintInfo::notes); }

HRESULT rUVIRMaintenanceData::MoveFirst()
{
    // On an empty table begin and end are the same, so the cursor stands on no entry and the call
    // itself reports E_FAIL. The other cursors answer S_OK here.
    cursor_ = entries_.begin();
    return entries_.empty() ? E_FAIL : S_OK;
}

HRESULT rUVIRMaintenanceData::MoveNext()
{
    // Stepping off the last entry still answers S_OK; it is the next getter or move that fails.
    // Incrementing an end iterator is undefined, hence the check.
    if (cursor_ == entries_.end())
        return E_FAIL;
    ++cursor_;
    return S_OK;
}

HRESULT rUVIRMaintenanceData::MovePrevious()
{
    // Once at the end position, neither MovePrevious nor MoveNext leads back; only MoveFirst does.
    // Stepping back from the first entry goes to that same position and answers S_OK.
    if (cursor_ == entries_.end())
        return E_FAIL;
    // Before the first entry there is none.
    cursor_ = cursor_ == entries_.begin() ? entries_.end() : std::prev(cursor_);
    return S_OK;
}

// ---- Buyers-guide and specification cursors ----------------------------------------------------

rUVIRBuyersGuideData::DataItem::DataItem(Bstr applicationNote, Bstr catalog, Bstr component,
                                         Bstr engineName, Bstr manufacturerName, Bstr modelName,
                                         Bstr partNumber, Bstr popCode, IiSHOPPrice* price,
                                         Bstr yearRange)
    : applicationNote(std::move(applicationNote)), catalog(std::move(catalog)),
      component(std::move(component)), engineName(std::move(engineName)),
      manufacturerName(std::move(manufacturerName)), modelName(std::move(modelName)),
      partNumber(std::move(partNumber)), popCode(std::move(popCode)),
      yearRange(std::move(yearRange)), price(price)
{
}

// The texts are taken by value and moved on, so a caller that passes temporaries pays for no
// further copy. The cursor is an index, so adding rows does not disturb it.
void rUVIRBuyersGuideData::addRow(Bstr applicationNote, Bstr catalog, Bstr component,
                                  Bstr engineName, Bstr manufacturerName, Bstr modelName,
                                  Bstr partNumber, Bstr popCode, IiSHOPPrice* price,
                                  Bstr yearRange)
{
    rows_.emplace_back(std::move(applicationNote), std::move(catalog), std::move(component),
                       std::move(engineName), std::move(manufacturerName), std::move(modelName),
                       std::move(partNumber), std::move(popCode), price, std::move(yearRange));
}

HRESULT rUVIRBuyersGuideData::rowText(BSTR* out, Bstr DataItem::*field) const
{
    // The qualified name is needed: inside the class, rowText alone would find this member and not
    // the shared template.
    return kez::shop::rowText(rows_, cursor_, out, field);
}

HRESULT rUVIRBuyersGuideData::get_ApplicationNote(BSTR* text)
{
    return rowText(text, &DataItem::applicationNote);
}
HRESULT rUVIRBuyersGuideData::get_Catalog(BSTR* text) { return rowText(text, &DataItem::catalog); }
HRESULT rUVIRBuyersGuideData::get_Component(BSTR* text)
{
    return rowText(text, &DataItem::component);
}
HRESULT rUVIRBuyersGuideData::get_Count(LONG* count)
{
    return handOutValue(static_cast<LONG>(rows_.size()), count);
}
HRESULT rUVIRBuyersGuideData::get_EngineName(BSTR* text)
{
    return rowText(text, &DataItem::engineName);
}
HRESULT rUVIRBuyersGuideData::get_ManufacturerName(BSTR* text)
{
    return rowText(text, &DataItem::manufacturerName);
}
HRESULT rUVIRBuyersGuideData::get_ModelName(BSTR* text)
{
    return rowText(text, &DataItem::modelName);
}
HRESULT rUVIRBuyersGuideData::get_PartNumber(BSTR* text)
{
    return rowText(text, &DataItem::partNumber);
}
HRESULT rUVIRBuyersGuideData::get_POPCode(BSTR* text) { return rowText(text, &DataItem::popCode); }
HRESULT rUVIRBuyersGuideData::get_Price(IiSHOPPrice** price)
{
    // Repeats the checks of rowText by hand because the price is an object and not a Bstr column.
    if (!price)
        return E_POINTER;
    const DataItem* row = rowAt(rows_, cursor_);
    if (!row)
        return E_UNEXPECTED;
    return handOutObject(row->price, price);
}
HRESULT rUVIRBuyersGuideData::get_YearRange(BSTR* text)
{
    return rowText(text, &DataItem::yearRange);
}
HRESULT rUVIRBuyersGuideData::MoveFirst()
{
    cursor_ = 0;
    return S_OK;
}
HRESULT rUVIRBuyersGuideData::MoveNext()
{
    // May go past the last row without an error; the getters then answer E_UNEXPECTED.
    stepOn(cursor_);
    return S_OK;
}
HRESULT rUVIRBuyersGuideData::MovePrevious()
{
    if (cursor_ > 0)
        --cursor_;
    return S_OK;
}

QSrOvezIpecificationData::DataItem::DataItem(Bstr value, Bstr unit, Bstr note)
    : value(std::move(value)), unit(std::move(unit)), note(std::move(note))
{
}

void QSrOvezIpecificationData::addRow(Bstr value, Bstr unit, Bstr note)
{
    // Argument order is value, unit, note; all three are Bstr, so the compiler will not notice a
    // swap.
    rows_.emplace_back(std::move(value), std::move(unit), std::move(note));
}

HRESULT QSrOvezIpecificationData::rowText(BSTR* out, Bstr DataItem::*field) const
{
    return kez::shop::rowText(rows_, cursor_, out, field);
}

HRESULT QSrOvezIpecificationData::get_Count(LONG* count)
{
    return handOutValue(static_cast<LONG>(rows_.size()), count);
}
HRESULT QSrOvezIpecificationData::get_Note(BSTR* text) { return rowText(text, &DataItem::note); }
HRESULT QSrOvezIpecificationData::get_Value(BSTR* text) { return rowText(text, &DataItem::value); }
HRESULT QSrOvezIpecificationData::get_Unit(BSTR* text) { return rowText(text, &DataItem::unit); }
HRESULT QSrOvezIpecificationData::MoveFirst()
{
    cursor_ = 0;
    return S_OK;
}
HRESULT QSrOvezIpecificationData::MoveNext()
{
    stepOn(cursor_);
    return S_OK;
}
HRESULT QSrOvezIpecificationData::MovePrevious()
{
    if (cursor_ > 0)
        --cursor_;
    return S_OK;
}

// ---- Photos ------------------------------------------------------------------------------------

rUVIRPhoto::~rUVIRPhoto()
{
    // image_ is this object's own copy, made in put_Image, so it is destroyed here and nowhere
    // else but on replacement.
    if (image_)
        SafeArrayDestroy(image_);
}

HRESULT rUVIRPhoto::setValues(BSTR caption, SAFEARRAY* image)
{
    // The image goes first, and a failure there leaves the caption untouched. If the caption fails
    // afterwards, the new image stays in place.
    if (HRESULT hr = put_Image(image); FAILED(hr))
        return hr;
    return put_Caption(caption);
}

HRESULT rUVIRPhoto::put_Value(double value)
{
    value_ = value;
    return S_OK;
}

HRESULT rUVIRPhoto::put_Caption(BSTR text)
{
    Bstr copy = Bstr::copyOf(text);
    // A null caption is allowed and gives a null copy; a null copy of a text that is not null can
    // only mean that memory ran out. The old caption is kept in that case.
    if (text && copy.isNull())
        return E_OUTOFMEMORY;
    caption_ = std::move(copy);
    return S_OK;
}

HRESULT rUVIRPhoto::get_Image(SAFEARRAY** image)
{
    if (!image)
        return E_POINTER;
    *image = nullptr;
    // The caller gets its own copy and must destroy it. A photo without an image answers S_OK with
    // a null array, so success alone does not promise an image.
    return image_ ? SafeArrayCopy(image_, image) : S_OK;
}

HRESULT rUVIRPhoto::put_Image(SAFEARRAY* image)
{
    SAFEARRAY* copy = nullptr;
    // The copy is made before the old image is destroyed, so a failed copy leaves the photo as it
    // was, and passing the array already held works as well. A null image removes the present one.
    if (image)
        if (HRESULT hr = SafeArrayCopy(image, &copy); FAILED(hr))
            return hr;
    if (image_)
        SafeArrayDestroy(image_);
    image_ = copy;
    return S_OK;
}

HRESULT rUVIRPhotoSet::Add(BSTR caption, SAFEARRAY* image, IiSHOPPhoto** photo)
{
    if (photo)
        *photo = nullptr;
    rUVIRPhoto* made = nullptr;
    ComPtr<IiSHOPPhoto> held = makeComObject<rUVIRPhoto, IiSHOPPhoto>(made);
    if (!held)
        return platform::com::setErrorInfo(E_OUTOFMEMORY, "Error Creating rUVIRPhoto", clsid,
                                           IiSHOPPhoto::iid);
    // The photo is filled before it joins the set; on failure the held reference is the last one,
    // and the half-filled object goes away with it.
    if (HRESULT hr = made->setValues(caption, image); FAILED(hr))
        return platform::com::setErrorInfo(hr, "Error Copying the Photo's Image", clsid,
                                           IiSHOPPhoto::iid);
    photos_.push_back(std::move(held));
    return S_OK;
}

HRESULT rUVIRPhotoSet::get_Count(LONG* count)
{
    return handOutValue(static_cast<LONG>(photos_.size()), count);
}

HRESULT rUVIRPhotoSet::get_Item(LONG index, IiSHOPPhoto** photo)
{
    if (!photo)
        return E_POINTER;
    *photo = nullptr;
    // Photos are numbered from 1, and the out pointer is already null when a bad index is refused.
    if (index < 1 || index > static_cast<LONG>(photos_.size()))
        return E_INVALIDARG;
    return handOutObject(photos_[static_cast<std::size_t>(index - 1)], photo);
}

HRESULT rUVIRPhotoSet::Remove(LONG index)
{
    if (index < 1 || index > static_cast<LONG>(photos_.size()))
        return E_INVALIDARG;
    // Later photos move down by one: after removing 1 of three, the former 2 is 1. To remove
    // several by number, start with the highest. Only the set's reference is dropped, so a client
    // still holding the photo can go on using it.
    photos_.erase(photos_.begin() + (index - 1));
    return S_OK;
}

// ---- Vehicle-data objects ----------------------------------------------------------------------

HRESULT emptyDataCount(LONG* count) { return handOutValue(LONG{0}, count); }

}  // namespace kez::shop
