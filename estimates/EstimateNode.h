#pragma once
// One line of an estimate: a part, a labor operation, a note or title, a percentage charge, or a
// group that only holds other lines. Lines form a tree that owns its children; an estimate owns
// one root line whose children are the lines the user sees. Amounts, quantities, hours and
// percentages are kept as the decimal texts that are shown and stored; the totals read them as
// exact decimals and write prices, hours and totals back. Stored as value record 32001.

#include <cstdint>
#include <ctime>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "estimates/Decimal.h"
#include "platform/os/Guid.h"

namespace kez {

class DbNodeAttributes;

class EstimateNode {
public:
    static constexpr std::int16_t kRecordId = 32001;
    static constexpr std::int32_t kRecordVersion = 4;
    // The id of the information access charge line.
    static constexpr std::int32_t informationAccessChargeId = 2147483647;
    // The catalog item number that prices a part with the aftermarket-parts markup.
    static constexpr std::int32_t kAftermarketCatalogItem = -50;

    enum Kind {
        NoteKind = 0,
        PartKind = 1,
        LaborKind = 2,
        PartsPercentKind = 3,
        LaborPercentKind = 4,
        SubtotalPercentKind = 5,
        CustomItemGroupKind = 6,
    };
    enum TaxClass { Untaxed = 0, PartsTaxed = 1, LaborTaxed = 2 };
    enum SearchMode { ById = 0, ByLookupKey = 1 };

    // An empty line: a new GUID, stamped with the estimates folder's time.
    EstimateNode();
    // A copy of the other line's stored fields (and its in-memory hours and indent), with a new
    // GUID, no parent and marked modified; with `withChildren`, the whole subtree.
    EstimateNode(const EstimateNode& other, bool withChildren);
    // A line made from a data-base node: a part (kind 1), a labor operation (kind 2, at the
    // labor rate `laborRateLetter`, the current estimate's choice), an aftermarket part (kind
    // 1), or a title for any other node type.
    EstimateNode(const DbNodeAttributes& node, int laborRateLetter);
    ~EstimateNode();
    EstimateNode(const EstimateNode&) = delete;
    EstimateNode& operator=(const EstimateNode&) = delete;

    // Tree. The line takes ownership of a line added or inserted.
    void addChild(std::unique_ptr<EstimateNode> child);
    // Inserts before the child at `index` and gives null; for an index outside 0 to
    // childCount() - 1 nothing happens and the line comes back.
    std::unique_ptr<EstimateNode> insertChild(std::unique_ptr<EstimateNode> child, int index);
    // Unlinks a child and hands it to the caller; null when it is not a child of this line.
    std::unique_ptr<EstimateNode> removeChild(EstimateNode* child);
    std::unique_ptr<EstimateNode> detach();
    void deleteChildren();
    int childCount() const { return static_cast<int>(children_.size()); }
    EstimateNode* child(int index) const;
    EstimateNode* parent() const { return parent_; }

    // Depth-first searches, the line before its children; the first match wins.
    EstimateNode* findLine(std::int32_t value, SearchMode mode);
    EstimateNode* findByCatalogItem(std::int32_t item);
    EstimateNode* findBySource(std::int32_t source);
    EstimateNode* findByCode(const std::string& code, const std::string& number);
    // Visits the line and every line below it, depth first, the line before its children.
    template <class Visit>
    void forEachLine(Visit&& visit)
    {
        visit(*this);
        for (auto& c : children_)
            c->forEachLine(visit);
    }

    // A new GUID and time stamp for the line and every line below it.
    void renewIdentity();
    // Takes the other line's stored fields (not its children) with a new GUID.
    void copyValues(const EstimateNode& other);

    // How many places after the point a time is checked against and stored with: hundredths
    // ("%.2f") as the lines show them, or the exact hours ("%.8f") of a labor operation.
    enum class Places : int { Hundredths = 2, Exact = 8 };
    // Whether a price or time taken by a setter marks the line modified.
    enum class Marking { Quiet, MarkModified };

    // Setters of texts. A numeric setter checks the text (isValidNumberText) and returns whether
    // it took it; a refused text leaves the field as it was.
    void setDescription(const std::string& text);
    bool setQuantity(const std::string& text);
    bool setPercent(const std::string& text);
    bool setMaximum(const std::string& text);
    bool setMinimum(const std::string& text);
    bool setListPrice(const std::string& text);
    bool setPrice(const std::string& text, Marking marking);
    // A precision of another count of places checks the text and stores nothing.
    bool setHours(const std::string& text, Marking marking, Places places);
    bool setListHours(const std::string& text, Places places);
    bool setAltHours(const std::string& text, Places places);
    // A price or time typed by the user: taken as the list value and the value, and kept by the
    // next markup pass of the totals.
    bool setTypedPrice(const std::string& text);
    bool setTypedHours(const std::string& text, Places places);
    void setDbDescription(const std::string& text);
    void setManufacturer(const std::string& text);
    void setPartNumber(const std::string& text);
    void setCatalogCode(const std::string& text);
    void setDisplayText(const std::string& text) { displayText_ = text; }
    // Rounds the amount to cents, stores it as the line total and returns the rounded amount.
    Decimal setTotal(const Decimal& amount);

    // Setters of numbers.
    void setKind(int kind);
    void setTaxClass(int taxClass);
    void setId(std::int32_t id);
    void setRateLetterCode(int code);
    // '1', '2', '3' stand for 'A', 'B', 'C'; either case; anything else is refused.
    bool setRateLetter(char letter);
    bool setRateLetterText(const std::string& text);
    void setLookupKey(std::int32_t key) { lookupKey_ = key; }
    void setCatalogItem(std::int32_t item) { catalogItem_ = item; }
    void setSourceId(std::int32_t id) { sourceId_ = id; }
    void setAltSourceId(std::int32_t id) { altSourceId_ = id; }
    void setIndent(int indent) { indent_ = indent; }
    void setHeading(int heading) { heading_ = heading; }
    void setKeepPrice() { keepPrice_ = 1; }
    void clearModified() { modified_ = false; }

    // "Labor Rate 2" for the letter B, "Labor Rate 3" for C, "Labor Rate 1" for any other.
    std::string rateText() const;

    // Getters.
    std::int32_t id() const { return id_; }
    std::int32_t sourceId() const { return sourceId_; }
    std::int32_t altSourceId() const { return altSourceId_; }
    std::int32_t catalogItem() const { return catalogItem_; }
    std::string description() const { return description_; }
    std::string displayText() const { return displayText_; }
    std::string dbDescription() const { return dbDescription_; }
    std::string quantityText() const { return quantity_; }
    std::string manufacturer() const { return manufacturer_; }
    std::string partNumber() const { return partNumber_; }
    std::string priceText() const { return price_; }
    std::string listPriceText() const { return listPrice_; }
    std::string hoursText() const { return hours_; }
    std::string altHoursText() const { return altHours_; }
    std::string listHoursText() const { return listHours_; }
    std::string percentText() const { return percent_; }
    std::string maximumText() const { return maximum_; }
    std::string minimumText() const { return minimum_; }
    std::string totalText() const { return total_; }
    std::string catalogCode() const { return catalogCode_; }
    int rateLetter() const { return rateLetter_; }
    int kind() const { return kind_; }
    int taxClass() const { return taxClass_; }
    int heading() const { return heading_; }
    bool isModified() const { return modified_; }
    int keepPrice() const { return keepPrice_; }
    int indent() const { return indent_; }
    std::int32_t lookupKey() const { return lookupKey_; }
    const GUID& guid() const { return guid_; }
    std::time_t timeStamp() const { return timeStamp_; }

    // The texts read as decimal numbers (an empty or unreadable text is 0).
    Decimal quantityValue() const { return Decimal::parse(quantity_); }
    Decimal priceValue() const { return Decimal::parse(price_); }
    Decimal listPriceValue() const { return Decimal::parse(listPrice_); }
    Decimal hoursValue() const { return Decimal::parse(hours_); }
    Decimal listHoursValue() const { return Decimal::parse(listHours_); }
    Decimal maximumValue() const { return Decimal::parse(maximum_); }
    Decimal minimumValue() const { return Decimal::parse(minimum_); }
    Decimal percentValue() const { return Decimal::parse(percent_).shifted(-2); }

    // A line that is still to be read: no guid, no time stamp, nothing asked of the folder.
    struct Unstamped {};
    explicit EstimateNode(Unstamped);

    // Reads the line's record after its begin marker, children included; a line or record
    // without a time stamp gets the folder's time, one without a guid a new one. A record that
    // is not well formed raises DataStreamException.
    void read(std::istream& in);
    // Writes the line's record, children included.
    void write(std::ostream& out) const;

    // Whether a numeric setter takes the text: trimmed, with at most `places` characters after
    // the point once trailing zeros are dropped, and nothing but digits, that point and one '-'.
    // An empty text is taken (as zero).
    static bool isValidNumberText(const std::string& text, int places);

private:
    struct ReadContext;
    void copyFields(const EstimateNode& other);
    // A data-base part's or labor operation's description and data-base description.
    void takeDescription(const DbNodeAttributes& node);
    bool read(ReadContext& context, int depth);  // whether the record held a time stamp
    bool storeNumber(std::string& field, const std::string& text, Places places);
    bool markIf(bool taken, Marking marking);

    std::int32_t id_ = 0;
    std::int32_t sourceId_ = 0;
    std::int32_t altSourceId_ = 0;
    std::int32_t catalogItem_ = -1;
    std::string description_;
    std::string displayText_;
    std::string dbDescription_;
    std::string quantity_;
    std::string manufacturer_;
    std::string partNumber_;
    std::string price_;
    std::string listPrice_;
    std::string hours_;
    std::string altHours_;
    std::string listHours_;
    std::string percent_;
    std::string maximum_;
    std::string minimum_;
    std::string total_;
    std::string catalogCode_;
    int rateLetter_ = 'A';
    int kind_ = NoteKind;
    int taxClass_ = Untaxed;
    int heading_ = 0;
    bool modified_ = false;
    std::int16_t keepPrice_ = 0;
    int indent_ = 0;
    std::int32_t lookupKey_ = 0;
    GUID guid_;
    std::time_t timeStamp_ = 0;
    EstimateNode* parent_ = nullptr;
    std::vector<std::unique_ptr<EstimateNode>> children_;
};

}  // namespace kez
