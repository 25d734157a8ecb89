/*
 * Defines COM objects that server code fills through class-only methods and clients read through
 * dispatch interfaces. The parts-and-labor list, maintenance data, buyers guide and specifications
 * are cursor objects: the Move methods set one position held in the object, and the getters read
 * the entry there, so clients sharing an object share its position too. Message sets and photo
 * sets are read by index instead. Parts-and-labor lines are staged first and join the list at
 * endItem, while the other row holders take a whole row in one call. Prices, manufacturers and
 * message sets are separate counted objects, so several lines can refer to the same one.
 */
#pragma once
// The data objects a BRiShop server hands to its clients: the parts-and-labor item list with its
// manufacturers, prices, messages and message sets, the maintenance data, the buyers-guide and
// specification cursors, the photos and photo sets, and the three vehicle-data objects that
// answer without data. Every class is also creatable by a client, which then gets an empty
// object. The server builds them through the plain operations below, which no interface offers.
//
// Every member tests its out-arguments (E_POINTER): the page builder calls them in process,
// where no marshaller stands between. Each class answers error information for its first
// interface only. The list, message set, message, manufacturer, price and maintenance data
// report their lifetimes to the outside logging component; the others report nothing.

#include <deque>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "data/DbNode.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/HandOut.h"
#include "shopserver/objects/ExternalLogClient.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

// A new object of class T held through its interface I; `object` names the class for the
// operations no interface offers (null when it could not be made).
template <class T, class I>
platform::com::ComPtr<I> makeComObject(T*& object)
{
    // The nothrow form turns a failed allocation into null, so callers test the pointer instead of
    // catching std::bad_alloc.
    auto* made = new (std::nothrow) platform::com::ComObject<T>();
    // The raw pointer carries no reference of its own. It is good for calling the class's setters
    // while the returned ComPtr, or another reference, keeps the object alive.
    object = made;
    return platform::com::ComPtr<I>(made ? static_cast<I*>(made) : nullptr);
}

using platform::com::handOutAnsi;
using platform::com::handOutObject;
using platform::com::handOutText;
using platform::com::handOutValue;
using platform::com::handOutWide;

// The enumerator of a collection's members (`get__NewEnum`, which no interface offers): each
// item as its IDispatch, in order, over a copy the enumerator keeps. Next with n of 0 answers
// E_INVALIDARG. A failure sets error information with `source` and answers its HRESULT.
template <class I>
HRESULT enumerateItems(const std::vector<platform::com::ComPtr<I>>& items, IUnknown* owner,
                       REFCLSID source, IUnknown** enumerator);

// ---- Parts-and-labor data ----------------------------------------------------------------------

class rUVIRManufacturer : public platform::com::DispatchImpl<IiSHOPManufacturer>,
                          public platform::com::SupportErrorInfoImpl<IiSHOPManufacturer> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPManufacturer, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRManufacturer;

    // The three texts have the same type, so swapped arguments compile without complaint. The
    // order here is name, identifier, code, which differs from the order of the getters below.
    void setValues(const platform::com::Bstr& name, const platform::com::Bstr& identifier,
                   const platform::com::Bstr& code);

    // By COM convention the caller frees the BSTR it receives, so the string handed out must be
    // separate from the member.
    HRESULT get_Identifier(BSTR* text) override { return handOutText(identifier_, text); }
    HRESULT get_Name(BSTR* text) override { return handOutText(name_, text); }
    HRESULT get_Code(BSTR* text) override { return handOutText(code_, text); }

private:
    // A member marks the lifetime by being constructed and destroyed along with the object, which
    // is why the class needs no constructor or destructor for it.
    LoggedLifetime lifetime_{LoggedKind::Manufacturer};
    platform::com::Bstr name_, identifier_, code_;
};

// Holds four currency amounts in one array: slots 0 to 2 are the other prices and slot 3 is the
// MSRP. The two setters are for the MSRP; a slot that nothing has set keeps kNoPrice and a false
// valid flag.
class rUVIRPrice : public platform::com::DispatchImpl<IiSHOPPrice>,
                   public platform::com::SupportErrorInfoImpl<IiSHOPPrice> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPPrice, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRPrice;

    // Whole units -9876 and fraction 54 by the currency rule: what an unset price holds.
    static constexpr long long kNoPrice = -98759946;

    // The MSRP from a number, rounded to the nearest ten-thousandth (half away from zero);
    // DISP_E_OVERFLOW leaves it unset for a number a currency cannot hold.
    HRESULT setMSRP(double value);
    // Takes an amount already scaled to ten-thousandths, so it needs no rounding and has no
    // overflow to report: 19.99 arrives as int64 199900. Passing an unscaled 19 here would mean
    // 0.0019.
    void setMSRPCurrency(CY value);

    // The interface counts these prices from 1 and the array from 0, so OtherPrice1 is slot 0.
    HRESULT get_OtherPrice1(CY* price) override { return handOut(0, price); }
    HRESULT get_OtherPrice2(CY* price) override { return handOut(1, price); }
    HRESULT get_OtherPrice3(CY* price) override { return handOut(2, price); }
    // The MSRP takes the last slot, after the three other prices.
    HRESULT get_MSRP(CY* price) override { return handOut(3, price); }
    HRESULT get_NoPriceValue(CY* price) override;

private:
    // The index must lie in 0 to 3. The four getters pass constants, so a new price needs a larger
    // prices_ array as well as a new getter.
    HRESULT handOut(int which, CY* price) const;

    // The flag is kept beside the amount, so a slot that was set can be told from an unset one
    // without comparing amounts.
    struct Value {
        // A CY counts ten-thousandths, so the value works out as -9876 * 10000 + 54 = -98759946,
        // which reads as -9875.9946.
        CY amount{.int64 = kNoPrice};
        bool valid = false;
    };
    Value prices_[4];
    LoggedLifetime lifetime_{LoggedKind::Price};
};

// One message of a set. Clients can only read it, as the interface part has getters alone; the
// server gives it its content through setValues.
class rUVIRMessage : public platform::com::DispatchImpl<IiSHOPMessage>,
                     public platform::com::SupportErrorInfoImpl<IiSHOPMessage> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPMessage, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRMessage;

    // Kinds: shown before the item, shown after it.
    static constexpr LONG kBefore = 0;
    static constexpr LONG kAfter = 1;

    // The text is kept in a std::u16string, which owns its characters, so the caller's view need
    // only last for the call. The kind is a plain LONG, and the type does not limit it to the two
    // constants above.
    void setValues(std::u16string_view text, LONG kind);

    HRESULT get_Type(LONG* kind) override { return handOutValue(kind_, kind); }
    HRESULT get_Text(BSTR* text) override { return handOutWide(text_, text); }

private:
    std::u16string text_;
    // Zero equals kBefore, so a message that was never given values reads as an empty text shown
    // before the item.
    LONG kind_ = 0;
    LoggedLifetime lifetime_{LoggedKind::Message};
};

// An ordered collection without a cursor: readers ask by index or take an enumerator, so two
// readers of one set do not disturb each other's position.
class rUVIRMessageSet : public platform::com::DispatchImpl<IiSHOPMessageSet>,
                        public platform::com::SupportErrorInfoImpl<IiSHOPMessageSet> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPMessageSet, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRMessageSet;

    // Appends a new message; a failure leaves error information and adds nothing.
    HRESULT addMessage(std::u16string_view text, LONG kind);
    // Declared as a new virtual, not an override, so it is called through a class pointer such as
    // the one makeComObject supplies.
    virtual HRESULT get__NewEnum(IUnknown** enumerator);

    // The message comes back inside a VARIANT, unlike the typed pointer of rUVIRPhotoSet. By COM
    // convention the caller releases it with VariantClear.
    HRESULT get_Item(LONG index, VARIANT* item) override;
    HRESULT get_Count(LONG* count) override;

private:
    // Each entry holds a reference, so a message lives as long as the set does, and longer if a
    // client still holds it.
    std::vector<platform::com::ComPtr<IiSHOPMessage>> messages_;
    LoggedLifetime lifetime_{LoggedKind::MessageSet};
};

// The list has two sides. The server stages a line, adds its messages and closes it with endItem;
// clients then move the cursor and read one property at a time from the line it stands on.
class rUVIRPartsLaborDataItemList
    : public platform::com::SupportErrorInfoImpl<IiSHOPPartsLaborDataItemList>,
      public platform::com::DispatchImpl<IiSHOPPartsLaborDataItemList2>,
      public platform::com::DispatchImpl<IQSiSHOPPartsLaborDataItemList> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, IiSHOPPartsLaborDataItemList2,
                                                    IQSiSHOPPartsLaborDataItemList>;
    static constexpr CLSID clsid = CLSID_rUVIRPartsLaborDataItemList;

    // Kinds of item.
    static constexpr LONG kText = 0;
    static constexpr LONG kPart = 1;
    static constexpr LONG kLabor = 2;

    // One line of the list. Copies share the objects it holds.
    class DataItem {
    public:
        // A fresh item is a text line with quantity 1, availability QSNotFound and no price,
        // manufacturer or messages.
        DataItem() = default;
        // Assigning a default item resets each field, including ones added later, and drops the
        // references to the price, manufacturer and message set. Reusing an item without this step
        // would leave it tied to the message set of its earlier copies.
        void clear() { *this = DataItem(); }

        // Several neighbouring arguments are plain LONGs, so a mix-up of partTypeId, catalogId and
        // catalogFlags, or of itemNumber and indent, goes unnoticed by the compiler. The item has
        // no field named for catalogFlags.
        void setPart(std::u16string_view description, float quantity, std::u16string_view unit,
                     std::u16string_view partNumber, LONG partTypeId, LONG catalogId,
                     LONG catalogFlags, IiSHOPManufacturer* manufacturer, IiSHOPPrice* price,
                     std::u16string_view callout, LONG itemNumber, LONG indent);
        // Six texts of one type stand in a row, so their order matters. Both times are text, not
        // numbers, and cannot be added up without parsing.
        void setLabor(std::u16string_view description, std::u16string_view extra,
                      std::u16string_view skillCode, std::u16string_view skillText,
                      std::u16string_view standardTime, std::u16string_view warrantyTime,
                      LONG indent);
        void setText(std::u16string_view text);
        void addMessage(std::u16string_view text, LONG kind);

        LONG kind() const { return kind_; }
        // The text accessors return references into the item, so they last no longer than the item
        // and change if it is set again.
        const std::u16string& description() const { return description_; }
        const std::u16string& callout() const { return callout_; }
        const std::u16string& partNumber() const { return partNumber_; }
        const std::u16string& unit() const { return unit_; }
        const std::u16string& skillLevelCode() const { return skillCode_; }
        const std::u16string& skillLevelText() const { return skillText_; }
        const std::u16string& standardTime() const { return standardTime_; }
        const std::u16string& warrantyTime() const { return warrantyTime_; }
        const std::u16string& laborExtra() const { return laborExtra_; }
        float quantity() const { return quantity_; }
        LONG indent() const { return indent_; }
        LONG partTypeId() const { return partTypeId_; }
        LONG catalogId() const { return catalogId_; }
        LONG availability() const { return availability_; }
        LONG itemNumber() const { return itemNumber_; }
        // Returns the holder by reference, which adds no count. Copy the ComPtr to keep the object
        // beyond the item's life.
        const platform::com::ComPtr<IiSHOPPrice>& price() const { return price_; }
        const platform::com::ComPtr<IiSHOPManufacturer>& manufacturer() const
        {
            return manufacturer_;
        }
        const platform::com::ComPtr<IiSHOPMessageSet>& messages() const { return messages_; }

    private:
        std::u16string description_, callout_, partNumber_, unit_, skillCode_, skillText_,
            standardTime_, warrantyTime_, laborExtra_;
        // Only setPart takes a quantity, so a labor or text line built on a fresh item reads as 1,
        // not 0.
        float quantity_ = 1.0f;
        LONG indent_ = 0;
        LONG partTypeId_ = 0;
        LONG catalogId_ = 0;
        // Starts as not found, so a line does not claim availability before something sets it.
        LONG availability_ = QSNotFound;
        LONG itemNumber_ = 0;
        LONG kind_ = kText;
        platform::com::ComPtr<IiSHOPPrice> price_;
        platform::com::ComPtr<IiSHOPManufacturer> manufacturer_;
        platform::com::ComPtr<IiSHOPMessageSet> messages_;
        // Kept because addMessage exists on the class and not on IiSHOPMessageSet. It holds no
        // reference and is valid only while messages_ keeps the object alive, so the two must be
        // set and cleared together. A copied item carries both pointers, and a message added
        // through one copy shows in the other.
        rUVIRMessageSet* messageSet_ = nullptr;  // the class of messages_
    };

    // Building: stage one part, labor or text line with its messages, then endItem.
    HRESULT addPart(std::u16string_view description, float quantity, std::u16string_view unit,
                    std::u16string_view partNumber, LONG partTypeId, LONG catalogId,
                    LONG catalogFlags, IiSHOPManufacturer* manufacturer, IiSHOPPrice* price,
                    std::u16string_view callout, LONG itemNumber, LONG indent);
    HRESULT addLabor(std::u16string_view description, std::u16string_view extra,
                     std::u16string_view skillCode, std::u16string_view skillText,
                     std::u16string_view standardTime, std::u16string_view warrantyTime,
                     LONG indent);
    HRESULT addText(std::u16string_view text);
    // The message belongs to the staged line, not to the line at the cursor, so it must come
    // before the endItem that closes its line.
    HRESULT addMessage(std::u16string_view text, LONG kind, LONG unused);
    // Marks the end of one line. Until then the line exists only in staged_, apart from items_:
    // addPart, two addMessage calls and endItem make one item with two messages, not three items.
    HRESULT endItem();

    // Lets server code walk the lines directly, without moving the cursor that interface clients
    // depend on.
    const std::deque<DataItem>& items() const { return items_; }
    LONG cursor() const { return cursor_; }

    HRESULT get_ItemType(LONG* kind) override;
    HRESULT get_Description(BSTR* text) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Callout(BSTR* text) override;
    HRESULT get_PartNumber(BSTR* text) override;
    HRESULT get_Quantity(float* quantity) override;
    HRESULT get_QuantityUOM(BSTR* text) override;
    HRESULT get_SkillLevelCode(BSTR* text) override;
    HRESULT get_SkillLevelText(BSTR* text) override;
    HRESULT get_StandardTime(BSTR* text) override;
    HRESULT get_WarrantyTime(BSTR* text) override;
    // A new list stands at -1, which is no line, so a reader sets the position before asking for
    // properties.
    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    HRESULT MovePrevious() override;
    // Hands out the line's message set as an object, not a copy of its texts. By COM convention
    // the client releases the pointer it gets.
    HRESULT get_Messages(IiSHOPMessageSet** messages) override;
    HRESULT get_Manufacturer(IiSHOPManufacturer** manufacturer) override;
    HRESULT get_Price(IiSHOPPrice** price) override;
    HRESULT get_PartTypeId(LONG* id) override;
    HRESULT get_CatalogId(LONG* id) override;
    HRESULT get_Availability(LONG* bits) override;
    // Despite its name this is no lookup by index: it has only an out-argument, for a number of
    // the current line.
    HRESULT get_Item(LONG* number) override;

private:
    // The item at the cursor, or null.
    const DataItem* current() const;
    // One path for the plain-valued getters: each supplies a callable that picks its field, so the
    // cursor and pointer tests need not be repeated in each getter. Being const, it cannot move
    // the cursor.
    template <class T, class Read>
    HRESULT currentValue(T* out, Read read) const;
    template <class Read>
    HRESULT currentText(BSTR* out, Read read) const;

    // Appending to a deque keeps references to existing elements valid but invalidates iterators,
    // which is why the cursor is an index. A vector would move the items when it grows.
    std::deque<DataItem> items_;  // never moved once appended
    // Signed, because -1 stands for no line. Compared directly with the unsigned size(), -1 would
    // turn into a huge number, so test for negative values first.
    LONG cursor_ = -1;
    // The line under construction. It is kept out of items_ so that readers do not meet a
    // half-built line.
    DataItem staged_;
    LoggedLifetime lifetime_{LoggedKind::PartsLaborDataItemList};
};

// ---- Maintenance data --------------------------------------------------------------------------

class rUVIRMaintenanceData : public platform::com::DispatchImpl<IiSHOPMaintenanceData>,
                             public platform::com::SupportErrorInfoImpl<IiSHOPMaintenanceData> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPMaintenanceData, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRMaintenanceData;

    // One service interval, its texts in the data base's ANSI code page.
    struct maintInfo {
        // Intervals are stored as text, and the time units are a field of their own, so
        // timeInterval has no meaning without timeUnits.
        std::string notes, component, operation, timeUnits, timeInterval, kilometerInterval,
            mileageInterval, drivingCondition;
    };

    // Erasing list entries invalidates iterators to them, so cursor_ must be reset together with
    // entries_.
    void clear();
    // Appends the entry of a service-interval node; a KezDbException of the node passes to
    // the caller and adds nothing.
    void addServiceInterval(const DbNodePtr& node);
    const std::list<maintInfo>& entries() const { return entries_; }

    HRESULT get_Count(LONG* count) override;
    HRESULT get_DrivingCondition(BSTR* text) override;
    HRESULT get_MileageInterval(BSTR* text) override;
    HRESULT get_KilometerInterval(BSTR* text) override;
    HRESULT get_TimeInterval(BSTR* text) override;
    HRESULT get_TimeUnits(BSTR* text) override;
    HRESULT get_Operation(BSTR* text) override;
    HRESULT get_Component(BSTR* text) override;
    HRESULT get_Notes(BSTR* text) override;
    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    // The cursor is a list iterator: stepping back from begin() or forward from end() is
    // undefined, so moves have to be checked against both ends first.
    HRESULT MovePrevious() override;

private:
    // The field is chosen by a pointer to member, such as &maintInfo::notes, so the eight text
    // getters can share one cursor check and one conversion from ANSI.
    HRESULT currentText(BSTR* out, std::string maintInfo::*field) const;

    std::list<maintInfo> entries_;
    // entries_ must stay declared above this line, since members are initialized in declaration
    // order and this one calls entries_.end(). Appending to a std::list leaves the iterator valid
    // and still at the end, so a first entry does not become current by itself.
    std::list<maintInfo>::const_iterator cursor_ = entries_.end();
    LoggedLifetime lifetime_{LoggedKind::MaintenanceData};
};

// ---- Buyers-guide and specification cursors ----------------------------------------------------

class rUVIRBuyersGuideData : public platform::com::DispatchImpl<IiSHOPBuyersGuideData>,
                             public platform::com::DispatchImpl<IQSiSHOPBuyersGuideData>,
                             public platform::com::SupportErrorInfoImpl<IQSiSHOPBuyersGuideData> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPBuyersGuideData, IQSiSHOPBuyersGuideData,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRBuyersGuideData;

    struct DataItem {
        // Arguments run in alphabetical order, with the price between popCode and yearRange. Nine
        // of the ten are Bstr, so the compiler catches a misplaced price but not two swapped
        // texts.
        DataItem(platform::com::Bstr applicationNote, platform::com::Bstr catalog,
                 platform::com::Bstr component, platform::com::Bstr engineName,
                 platform::com::Bstr manufacturerName, platform::com::Bstr modelName,
                 platform::com::Bstr partNumber, platform::com::Bstr popCode, IiSHOPPrice* price,
                 platform::com::Bstr yearRange);

        platform::com::Bstr applicationNote, catalog, component, engineName, manufacturerName,
            modelName, partNumber, popCode, yearRange;
        // Declared after the texts, so it is initialized last although its argument comes before
        // yearRange. Rows may share one price object, and a change to it shows in each of them.
        platform::com::ComPtr<IiSHOPPrice> price;
    };

    // Rows sit in a vector, which may move them as it grows, so a pointer or reference to a row
    // must not be kept across this call. The index cursor is unaffected.
    void addRow(platform::com::Bstr applicationNote, platform::com::Bstr catalog,
                platform::com::Bstr component, platform::com::Bstr engineName,
                platform::com::Bstr manufacturerName, platform::com::Bstr modelName,
                platform::com::Bstr partNumber, platform::com::Bstr popCode, IiSHOPPrice* price,
                platform::com::Bstr yearRange);

    HRESULT get_ApplicationNote(BSTR* text) override;
    HRESULT get_Catalog(BSTR* text) override;
    HRESULT get_Component(BSTR* text) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_EngineName(BSTR* text) override;
    HRESULT get_ManufacturerName(BSTR* text) override;
    HRESULT get_ModelName(BSTR* text) override;
    HRESULT get_PartNumber(BSTR* text) override;
    HRESULT get_POPCode(BSTR* text) override;
    HRESULT get_Price(IiSHOPPrice** price) override;
    HRESULT get_YearRange(BSTR* text) override;
    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    HRESULT MovePrevious() override;

private:
    // Serves the nine text fields through a pointer to member. The price is not a Bstr, so
    // get_Price cannot go through here.
    HRESULT rowText(BSTR* out, platform::com::Bstr DataItem::*field) const;

    std::vector<DataItem> rows_;
    // Starts at 0, not at -1 as in the parts-and-labor list, so the first row is under the cursor
    // without a MoveFirst. In an empty table 0 is already past the end and has to be checked
    // against rows_.size().
    LONG cursor_ = 0;
};

// Works like the buyers-guide cursor with three texts to a row. Error information is declared for
// IQSrOVEZIpecificationData, although IrOVEZIpecificationData comes first in the interface list.
class QSrOvezIpecificationData
    : public platform::com::DispatchImpl<IrOVEZIpecificationData>,
      public platform::com::DispatchImpl<IQSrOVEZIpecificationData>,
      public platform::com::SupportErrorInfoImpl<IQSrOVEZIpecificationData> {
public:
    using Interfaces = platform::com::InterfaceList<IrOVEZIpecificationData,
                                                    IQSrOVEZIpecificationData, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_QSrOvezIpecificationData;

    struct DataItem {
        DataItem(platform::com::Bstr value, platform::com::Bstr unit, platform::com::Bstr note);

        platform::com::Bstr value, unit, note;
    };

    // The order is value, unit, note: a row of 4.5, qt and a remark gives 4.5 from get_Value and
    // qt from get_Unit. The three share a type, so a swap compiles.
    void addRow(platform::com::Bstr value, platform::com::Bstr unit, platform::com::Bstr note);

    HRESULT get_Count(LONG* count) override;
    HRESULT get_Note(BSTR* text) override;
    HRESULT get_Value(BSTR* text) override;
    HRESULT get_Unit(BSTR* text) override;
    HRESULT MoveFirst() override;
    HRESULT MoveNext() override;
    HRESULT MovePrevious() override;

private:
    HRESULT rowText(BSTR* out, platform::com::Bstr DataItem::*field) const;

    std::vector<DataItem> rows_;
    // An index into rows_, starting on the first row; it stays meaningful when the vector
    // reallocates.
    LONG cursor_ = 0;
};

// ---- Photos ------------------------------------------------------------------------------------

class rUVIRPhoto : public platform::com::DispatchImpl<IiSHOPPhoto>,
                   public platform::com::SupportErrorInfoImpl<IiSHOPPhoto> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPPhoto, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRPhoto;

    // Needed for image_, a raw SAFEARRAY pointer that does not free itself as the Bstr members do.
    // A memberwise copy of a photo would leave two objects owning one array.
    ~rUVIRPhoto();

    // The caption and a copy of the image; a failed copy answers its HRESULT and changes
    // nothing.
    HRESULT setValues(BSTR caption, SAFEARRAY* image);

    // Value, caption and image are writable by clients, so a photo can change after the server has
    // handed it out.
    HRESULT put_Value(double value) override;
    HRESULT get_Value(double* value) override { return handOutValue(value_, value); }
    HRESULT get_Caption(BSTR* text) override { return handOutText(caption_, text); }
    HRESULT put_Caption(BSTR text) override;
    HRESULT get_Description(BSTR* text) override { return handOutText(description_, text); }
    // By COM convention the caller destroys an array it receives, so it must get a copy and never
    // image_ itself.
    HRESULT get_Image(SAFEARRAY** image) override;
    // An in-argument array stays the caller's property under COM rules, so keeping it beyond the
    // call takes a copy.
    HRESULT put_Image(SAFEARRAY* image) override;

private:
    // Null means no image, the state of a photo a client has just created.
    SAFEARRAY* image_ = nullptr;
    platform::com::Bstr description_;
    platform::com::Bstr caption_;
    double value_ = 0;
};

// Unlike the message set, this collection can be changed by clients, since Add and Remove belong
// to its interface.
class rUVIRPhotoSet : public platform::com::DispatchImpl<IiSHOPPhotoSet>,
                      public platform::com::SupportErrorInfoImpl<IiSHOPPhotoSet> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPPhotoSet, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRPhotoSet;

    // Adds a photo of the caption and a copy of the image; the out-argument (which may be
    // null) is set to null. A photo that cannot be made or whose image cannot be copied is not
    // added, and its failure is answered.
    HRESULT Add(BSTR caption, SAFEARRAY* image, IiSHOPPhoto** photo) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(LONG index, IiSHOPPhoto** photo) override;
    // Erasing from a vector moves later entries down one place, so anyone removing several photos
    // should go from the highest index to the lowest. A photo that a client still holds survives
    // its removal.
    HRESULT Remove(LONG index) override;

private:
    std::vector<platform::com::ComPtr<IiSHOPPhoto>> photos_;
};

// ---- Vehicle-data objects without data ---------------------------------------------------------

// Answers a count of 0; every other member E_NOTIMPL, its out-argument untouched.
HRESULT emptyDataCount(LONG* count);
// The argument is ignored, so a null pointer also gets E_NOTIMPL and not E_POINTER.
inline HRESULT emptyDataGetter(BSTR*) { return E_NOTIMPL; }
// E_NOTIMPL is a failure code, so a client that loops while moves succeed stops at once.
inline HRESULT emptyDataMove() { return E_NOTIMPL; }

// Keeps no rows and no cursor; its answers are constant and do not depend on earlier calls.
class rUVIRBatteryData : public platform::com::DispatchImpl<IiSHOPBatteryData>,
                         public platform::com::SupportErrorInfoImpl<IiSHOPBatteryData> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPBatteryData, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRBatteryData;

    // A client that loops by count makes no passes and so never meets the failing getters.
    HRESULT get_Count(LONG* count) override { return emptyDataCount(count); }
    HRESULT get_GroupSize(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_ColdCrankingAmps(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_ReserveCapacity(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT MoveFirst() override { return emptyDataMove(); }
    HRESULT MoveNext() override { return emptyDataMove(); }
    HRESULT MovePrevious() override { return emptyDataMove(); }
};

// Follows the same pattern as the battery data, with the getters of its own interface.
class rUVIRFluidCapacityData : public platform::com::DispatchImpl<IiSHOPFluidCapacityData>,
                               public platform::com::SupportErrorInfoImpl<IiSHOPFluidCapacityData> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPFluidCapacityData, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRFluidCapacityData;

    HRESULT get_Count(LONG* count) override { return emptyDataCount(count); }
    HRESULT get_Component(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_FluidType(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_Capacity(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_CapacityUnits(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_Specification(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_Notes(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT MoveFirst() override { return emptyDataMove(); }
    HRESULT MoveNext() override { return emptyDataMove(); }
    HRESULT MovePrevious() override { return emptyDataMove(); }
};

class rUVIRTireFitmentData : public platform::com::DispatchImpl<IiSHOPTireFitmentData>,
                             public platform::com::SupportErrorInfoImpl<IiSHOPTireFitmentData> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPTireFitmentData, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRTireFitmentData;

    HRESULT get_Count(LONG* count) override { return emptyDataCount(count); }
    HRESULT get_Position(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_TireSize(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_LoadIndex(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_SpeedRating(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_Pressure(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_PressureUnits(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_WheelSize(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_LugTorque(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT MoveFirst() override { return emptyDataMove(); }
    HRESULT MoveNext() override { return emptyDataMove(); }
    HRESULT MovePrevious() override { return emptyDataMove(); }
    // Standing after the moves makes no difference to callers: an override takes its place in the
    // call table from the interface, not from its position in this class.
    HRESULT get_OptionalTireSize(BSTR* text) override { return emptyDataGetter(text); }
    HRESULT get_Notes(BSTR* text) override { return emptyDataGetter(text); }
};

}  // namespace kez::shop
