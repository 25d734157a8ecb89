/*
 * Builds, edits, searches and stores the lines of an estimate as a tree in which each line owns
 * its children and points back to its parent. Lines come from a data-base node, from another line
 * or from a stored record, and each of these ways settles the GUID, the time stamp and the
 * modified mark in its own manner. Number setters pass through isValidNumberText before anything
 * is stored, so a refused text changes nothing. write nests child records inside their parent's
 * record, and read rebuilds the same tree by recursion, then adjusts lines stored under lower
 * record versions.
 */
#include "estimates/EstimateNode.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "data/KezException.h"
#include "estimates/DbNodeAttributes.h"
#include "estimates/EstimateSetup.h"
#include "estimates/EstimateTime.h"
#include "estimates/RecordStream.h"
#include "platform/os/Clock.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// Value ids of record 32001.
enum LineValue : std::int16_t {
    // These numbers are part of the stored format: read and write must agree on them, and
    // renumbering one would make existing records load into the wrong field. An id not listed here
    // is skipped by read.
    VersionValue = 1,
    DescriptionValue = 4,
    DisplayTextValue = 5,
    DbDescriptionValue = 6,
    QuantityValue = 7,
    ManufacturerValue = 8,
    PartNumberValue = 9,
    PriceValue = 10,
    HoursValue = 11,
    PercentValue = 13,
    MaximumValue = 14,
    MinimumValue = 15,
    TotalValue = 16,
    RateLetterValue = 17,
    KindValue = 18,
    TaxClassValue = 19,
    HeadingValue = 21,
    IdValue = 22,
    ListPriceValue = 23,
    ListHoursValue = 24,
    KeepPriceValue = 25,
    LookupKeyValue = 26,
    GuidValue = 27,
    TimeStampValue = 28,
    CatalogItemValue = 29,
    AltSourceIdValue = 30,
    SourceIdValue = 31,
    CatalogCodeValue = 32,
};

// A limit that no text can exceed, so the check of places passes and only the characters are
// tested.
constexpr int kAnyPlaces = INT_MAX;

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return,
// whatever the locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result points into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Tests the starting line itself, then goes down each child's whole subtree before the next
// sibling. All public find methods use it, so when several lines match, the one highest up in
// display order is returned.
template <class Match>
EstimateNode* findFirst(EstimateNode& line, Match&& match)
{
    if (match(line))
        return &line;
    for (int i = 0; i < line.childCount(); ++i)
        if (EstimateNode* found = findFirst(*line.child(i), match))
            return found;
    return nullptr;
}

}  // namespace

// One context is passed down through the reading of a whole tree, so that all its lines share the
// stream and the clock reading.
struct EstimateNode::ReadContext {
    std::istream& in;
    std::optional<std::time_t> now;

    // Lines of records without a time stamp are stamped with one reading of the folder's clock.
    std::time_t serverTime()
    {
        // The optional tells "not asked yet" from a reading of 0, so a clock that cannot be read
        // is not asked again for every line.
        if (!now)
            now = serverNow();
        return *now;
    }
};

EstimateNode::EstimateNode() : guid_(platform::newGuid()), timeStamp_(serverNow()) {}

// Leaves the time stamp at 0 and asks for no clock reading; read supplies the stamp, which spares
// a large estimate one reading per line.
EstimateNode::EstimateNode(Unstamped) {}

EstimateNode::EstimateNode(const EstimateNode& other, bool withChildren)
    : guid_(platform::newGuid())
{
    // This brings the other line's time stamp along too, so a copy keeps its age although its GUID
    // is new; copyValues, in contrast, stamps afresh.
    copyFields(other);
    modified_ = true;
    if (withChildren)
        for (const auto& c : other.children_)
            addChild(std::make_unique<EstimateNode>(*c, true));
}

// Every node type starts with the node's name, quantity 1 and a zero total. A type without a case
// below stays an untaxed note, which serves as a title.
EstimateNode::EstimateNode(const DbNodeAttributes& node, int laborRateLetter)
    : id_(node.id()), description_(node.name()), quantity_("1"), total_("$0.00"),
      modified_(true), guid_(platform::newGuid()), timeStamp_(serverNow())
{
    switch (node.type()) {
    case DbNodeAttributes::PartNode:
        takeDescription(node);
        manufacturer_ = node.manufacturer();
        partNumber_ = node.number();
        // The node's price goes into the list price only; the line's own price stays zero until a
        // setter fills it.
        price_ = "0.0";
        listPrice_ = node.price();
        kind_ = PartKind;
        taxClass_ = PartsTaxed;
        break;
    case DbNodeAttributes::LaborNode:
        takeDescription(node);
        hours_ = "0.0000";
        listHours_ = node.regularTime();
        altHours_ = node.warrantyTime();
        // In mode 1 the warranty time takes the place of the regular time, which is dropped. With
        // regular time 1.5 and warranty time 1.2, mode 0 gives list hours 1.5 and alternative
        // hours 1.2, while mode 1 gives 1.2 and 0.0.
        if (getProfileInt(EstimateSetup::kSection, "Use Time Mode", 0) == 1) {
            listHours_ = altHours_;
            altHours_ = "0.0";
        }
        kind_ = LaborKind;
        taxClass_ = LaborTaxed;
        rateLetter_ = laborRateLetter;
        // Has to follow takeDescription, which may replace the description. Level 'B' turns
        // "Replace pump" into "Replace pump (B)"; a level of 0 adds nothing.
        if (char level = node.skillLevel(); level != 0)
            description_ += std::string(" (") + level + ")";
        break;
    case DbNodeAttributes::AftermarketPartNode:
        // The description comes from the unit text instead of takeDescription, and both price
        // texts stay empty.
        description_ = node.uom();
        if (description_.empty())
            description_ = "Aftermarket";
        partNumber_ = "Aftermarket";
        kind_ = PartKind;
        taxClass_ = PartsTaxed;
        break;
    default:
        break;
    }
}

EstimateNode::~EstimateNode() = default;

void EstimateNode::takeDescription(const DbNodeAttributes& node)
{
    // A part or labor operation is named by its parent. A table-of-contents entry names it; an
    // information type would give every line of its section the section's name, so there the
    // node's own description names the line (and is not printed under it again).
    std::unique_ptr<DbNodeAttributes> parent = node.parent();
    std::string description = node.description();
    // The constructor has already put the node's name into description_. In the first case that
    // name stays and the node's own description goes beneath it; in the second it replaces the
    // name and dbDescription_ stays empty.
    if (!parent || parent->type() == DbNodeAttributes::TocEntryNode || description.empty())
        dbDescription_ = std::move(description);
    else
        description_ = std::move(description);
}

// Leaves out the GUID, the modified mark, the parent and the children, which each caller settles
// itself. A new stored field has to be added here as well as in read and write, or copies will
// lose it.
void EstimateNode::copyFields(const EstimateNode& other)
{
    id_ = other.id_;
    sourceId_ = other.sourceId_;
    altSourceId_ = other.altSourceId_;
    catalogItem_ = other.catalogItem_;
    description_ = other.description_;
    displayText_ = other.displayText_;
    dbDescription_ = other.dbDescription_;
    quantity_ = other.quantity_;
    manufacturer_ = other.manufacturer_;
    partNumber_ = other.partNumber_;
    price_ = other.price_;
    listPrice_ = other.listPrice_;
    hours_ = other.hours_;
    altHours_ = other.altHours_;
    listHours_ = other.listHours_;
    percent_ = other.percent_;
    maximum_ = other.maximum_;
    minimum_ = other.minimum_;
    total_ = other.total_;
    catalogCode_ = other.catalogCode_;
    rateLetter_ = other.rateLetter_;
    kind_ = other.kind_;
    taxClass_ = other.taxClass_;
    heading_ = other.heading_;
    keepPrice_ = other.keepPrice_;
    indent_ = other.indent_;
    lookupKey_ = other.lookupKey_;
    timeStamp_ = other.timeStamp_;
}

// Tree -----------------------------------------------------------------------------------------

void EstimateNode::addChild(std::unique_ptr<EstimateNode> child)
{
    // The back link must be set before the move, after which child is empty. The pointer must not
    // be null.
    child->parent_ = this;
    children_.push_back(std::move(child));
}

std::unique_ptr<EstimateNode> EstimateNode::insertChild(std::unique_ptr<EstimateNode> child,
                                                        int index)
{
    // An index equal to childCount() is refused too, so this cannot append, and a line without
    // children takes no insertion; addChild does that. A refused line goes back to the caller with
    // its parent unchanged.
    if (index < 0 || index >= childCount())
        return child;
    child->parent_ = this;
    children_.insert(children_.begin() + index, std::move(child));
    return nullptr;
}

std::unique_ptr<EstimateNode> EstimateNode::removeChild(EstimateNode* child)
{
    // Compares addresses among the direct children only; a line deeper in the tree is not found.
    auto at = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (at == children_.end())
        return nullptr;
    // Ownership is moved out before the erase, which would otherwise destroy the line together
    // with its subtree.
    std::unique_ptr<EstimateNode> removed = std::move(*at);
    children_.erase(at);
    removed->parent_ = nullptr;
    return removed;
}

std::unique_ptr<EstimateNode> EstimateNode::detach()
{
    // A line without a parent gives null, as nobody here owns it. The caller must keep the result:
    // dropping it destroys this line.
    return parent_ ? parent_->removeChild(this) : nullptr;
}

// Frees the whole subtree below this line, so pointers got earlier from child or the find methods
// to those lines become invalid.
void EstimateNode::deleteChildren() { children_.clear(); }

EstimateNode* EstimateNode::child(int index) const
{
    return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)].get()
                                              : nullptr;
}

EstimateNode* EstimateNode::findLine(std::int32_t value, SearchMode mode)
{
    // Any mode other than ById compares lookup keys. A line without a key holds 0, so searching
    // for key 0 finds the first line that has none.
    return findFirst(*this, [&](const EstimateNode& line) {
        return (mode == ById ? line.id_ : line.lookupKey_) == value;
    });
}

EstimateNode* EstimateNode::findByCatalogItem(std::int32_t item)
{
    return findFirst(*this, [&](const EstimateNode& line) { return line.catalogItem_ == item; });
}

EstimateNode* EstimateNode::findBySource(std::int32_t source)
{
    return findFirst(*this, [&](const EstimateNode& line) {
        // Either source id is enough. Both are 0 in a line that was given none, so a search for 0
        // matches such a line.
        return line.sourceId_ == source || line.altSourceId_ == source;
    });
}

EstimateNode* EstimateNode::findByCode(const std::string& code, const std::string& number)
{
    return findFirst(*this, [&](const EstimateNode& line) {
        // Code and number must both be equal, with exact case.
        return line.catalogCode_ == code && line.partNumber_ == number;
    });
}

void EstimateNode::copyValues(const EstimateNode& other)
{
    // Must come before the new time stamp, since it overwrites timeStamp_ with the other line's.
    // The id is copied as well, so both lines answer to the same id in findLine.
    copyFields(other);
    guid_ = platform::newGuid();
    timeStamp_ = serverNow();
    modified_ = true;
}

void EstimateNode::renewIdentity()
{
    // Read once before the walk, so all lines of the subtree carry the same time.
    std::time_t now = serverNow();
    forEachLine([&](EstimateNode& line) {
        line.guid_ = platform::newGuid();
        line.timeStamp_ = now;
    });
}

// Setters --------------------------------------------------------------------------------------

bool EstimateNode::isValidNumberText(const std::string& text, int places)
{
    std::string_view t = trimmed(text);
    size_t point = t.find('.');
    if (point != std::string_view::npos) {
        // Trailing zeros after the point do not count as places: " 12.500 " is trimmed to "12.500"
        // and then to "12.5", which has one place. The loop stops at the point at the latest, so t
        // never runs empty.
        while (t.back() == '0')
            t.remove_suffix(1);
        // For "1.257" and 2 places this is 5 - 1 - 1 = 3, and the text is refused.
        if (t.size() - point - 1 > static_cast<size_t>(places))
            return false;
    }
    bool minusSeen = false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9')
            continue;
        // Only the first point is passed over; a second one is refused below, as are a plus sign,
        // a comma and a currency sign. Without a point, npos equals no index.
        if (i == point)
            continue;
        if (c == '-' && !minusSeen) {
            minusSeen = true;
            continue;
        }
        return false;
    }
    return true;
}

void EstimateNode::setDescription(const std::string& text)
{
    std::string_view t = text;
    // Only trailing space is cut; leading spaces stay, because they count towards the indent
    // below.
    while (!t.empty() && isSpace(t.back()))
        t.remove_suffix(1);
    description_ = std::string(t);
    if (displayText_.empty()) {
        displayText_ = description_;
    } else {
        // Spaces already in front of the description count towards the indent. With indent 4 and "
        // Bolt", two are added to make four; a description that already has more than the indent
        // gets none. An empty display text takes the description without any indent.
        int leading = static_cast<int>(std::find_if(description_.begin(), description_.end(),
                                                    [](char c) { return c != ' '; }) -
                                       description_.begin());
        displayText_ = std::string(static_cast<size_t>(std::max(0, indent_ - leading)), ' ') +
                       description_;
    }
    modified_ = true;
}

bool EstimateNode::storeNumber(std::string& field, const std::string& text, Places places)
{
    const int count = static_cast<int>(places);
    // Since the check refuses surplus places, the formatting below only pads and never has to
    // round: "1.5" is kept with 2 or 8 places.
    if (!isValidNumberText(text, count))
        return false;
    // Money and hours are stored with 2 places, exact hours with 8; other counts only check.
    if (places == Places::Hundredths || places == Places::Exact)
        field = Decimal::parse(text).fixedText(count);
    return true;
}

// Hands the result of the store through to the caller, so a refused text reports false and cannot
// mark the line.
bool EstimateNode::markIf(bool taken, Marking marking)
{
    if (taken && marking == Marking::MarkModified)
        modified_ = true;
    return taken;
}

bool EstimateNode::setQuantity(const std::string& text)
{
    if (!isValidNumberText(text, 2))
        return false;
    // Unlike prices and hours, a quantity is not padded to a fixed number of places.
    quantity_ = Decimal::parse(text).compactText();
    modified_ = true;
    return true;
}

bool EstimateNode::setPercent(const std::string& text)
{
    if (!isValidNumberText(text, kAnyPlaces))
        return false;
    // Kept exactly as typed, with any number of places; percentValue shifts it by two places when
    // it is used in a calculation.
    percent_ = text;
    modified_ = true;
    return true;
}

bool EstimateNode::setMaximum(const std::string& text)
{
    return markIf(storeNumber(maximum_, text, Places::Hundredths), Marking::MarkModified);
}

bool EstimateNode::setMinimum(const std::string& text)
{
    return markIf(storeNumber(minimum_, text, Places::Hundredths), Marking::MarkModified);
}

bool EstimateNode::setListPrice(const std::string& text)
{
    // A price change on a labor line is stored but does not mark the line modified; setPrice
    // follows the same rule and overrides the caller's marking.
    return markIf(storeNumber(listPrice_, text, Places::Hundredths),
                  kind_ != LaborKind ? Marking::MarkModified : Marking::Quiet);
}

bool EstimateNode::setPrice(const std::string& text, Marking marking)
{
    return markIf(storeNumber(price_, text, Places::Hundredths),
                  kind_ != LaborKind ? marking : Marking::Quiet);
}

bool EstimateNode::setHours(const std::string& text, Marking marking, Places places)
{
    return markIf(storeNumber(hours_, text, places), marking);
}

bool EstimateNode::setListHours(const std::string& text, Places places)
{
    return markIf(storeNumber(listHours_, text, places), Marking::MarkModified);
}

bool EstimateNode::setAltHours(const std::string& text, Places places)
{
    return markIf(storeNumber(altHours_, text, places), Marking::MarkModified);
}

bool EstimateNode::setTypedPrice(const std::string& text)
{
    // Checked first with the same limit the two setters use, so neither can refuse afterwards and
    // the keep mark is never set for a text that was not taken.
    if (!isValidNumberText(text, 2))
        return false;
    setKeepPrice();
    setListPrice(text);
    setPrice(text, Marking::MarkModified);
    return true;
}

bool EstimateNode::setTypedHours(const std::string& text, Places places)
{
    // The same early check as for a typed price, here with the caller's precision, so list hours
    // and hours always change together.
    if (!isValidNumberText(text, static_cast<int>(places)))
        return false;
    setKeepPrice();
    setListHours(text, places);
    setHours(text, Marking::MarkModified, places);
    return true;
}

void EstimateNode::setDbDescription(const std::string& text)
{
    dbDescription_ = text;
    modified_ = true;
}

void EstimateNode::setManufacturer(const std::string& text)
{
    manufacturer_ = text;
    modified_ = true;
}

void EstimateNode::setPartNumber(const std::string& text)
{
    partNumber_ = text;
    modified_ = true;
}

void EstimateNode::setCatalogCode(const std::string& text)
{
    catalogCode_ = text;
    modified_ = true;
}

Decimal EstimateNode::setTotal(const Decimal& amount)
{
    // The rounded amount is returned so that a caller adding up lines can use the figure that is
    // shown. The modified mark is left alone: a recalculated total does not count as an edit.
    Decimal cents = amount.roundedToCents();
    total_ = cents.fixedText(2);
    return cents;
}

void EstimateNode::setKind(int kind)
{
    // Setting the value the line already has does not mark it modified; setTaxClass works alike,
    // while setId and setRateLetterCode always mark.
    if (kind_ != kind) {
        kind_ = kind;
        modified_ = true;
    }
}

void EstimateNode::setTaxClass(int taxClass)
{
    if (taxClass_ != taxClass) {
        taxClass_ = taxClass;
        modified_ = true;
    }
}

void EstimateNode::setId(std::int32_t id)
{
    id_ = id;
    modified_ = true;
}

void EstimateNode::setRateLetterCode(int code)
{
    // Stored without a check or conversion; rateText treats any code other than 'B' and 'C' as
    // rate 1.
    rateLetter_ = code;
    modified_ = true;
}

bool EstimateNode::setRateLetter(char letter)
{
    // '2' becomes 'A' + 1, which is 'B'. Digits and small letters are both turned into capitals
    // before the range check, so the field receives only 'A' to 'C' from here.
    if (letter >= '1' && letter <= '3')
        letter = static_cast<char>('A' + (letter - '1'));
    if (letter >= 'a' && letter <= 'c')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'C')
        return false;
    rateLetter_ = letter;
    modified_ = true;
    return true;
}

bool EstimateNode::setRateLetterText(const std::string& text)
{
    // The length is tested first, so an empty text is refused without looking at a character.
    return text.size() == 1 && setRateLetter(text[0]);
}

std::string EstimateNode::rateText() const
{
    int rate = rateLetter_ == 'B' ? 2 : (rateLetter_ == 'C' ? 3 : 1);
    return "Labor Rate " + std::to_string(rate);
}

// Record 32001 ---------------------------------------------------------------------------------

void EstimateNode::read(std::istream& in)
{
    ReadContext context{in, std::nullopt};
    // The root starts at depth 1. Its missing time stamp is filled from the context, so it matches
    // the children that lacked one too.
    if (!read(context, 1))
        timeStamp_ = context.serverTime();
    if (platform::isNullGuid(guid_))
        guid_ = platform::newGuid();
}

bool EstimateNode::read(ReadContext& context, int depth)
{
    RecordReader reader(context.in, depth);
    std::int32_t version = 0;
    bool stamped = false;
    while (reader.next()) {
        // A nested record of the same id is a child line. It reads from the same stream and must
        // use up its record before this loop asks for the next value.
        if (reader.isBeginOf(kRecordId)) {
            auto line = std::unique_ptr<EstimateNode>(new EstimateNode(Unstamped{}));
            if (!line->read(context, reader.nestedDepth()))
                line->timeStamp_ = context.serverTime();
            // Added only once it is complete; if reading throws, the unique_ptr frees the
            // unfinished child.
            addChild(std::move(line));
            continue;
        }
        switch (reader.id()) {
        case VersionValue: version = reader.intValue(); break;
        case IdValue: id_ = reader.intValue(); break;
        case CatalogItemValue: catalogItem_ = reader.intValue(); break;
        case SourceIdValue: sourceId_ = reader.intValue(); break;
        case AltSourceIdValue: altSourceId_ = reader.intValue(); break;
        case DescriptionValue: description_ = reader.textValue(); break;
        case DisplayTextValue: displayText_ = reader.textValue(); break;
        case DbDescriptionValue: dbDescription_ = reader.textValue(); break;
        case QuantityValue: quantity_ = reader.textValue(); break;
        case ManufacturerValue: manufacturer_ = reader.textValue(); break;
        case PartNumberValue: partNumber_ = reader.textValue(); break;
        case PriceValue: price_ = reader.textValue(); break;
        case HoursValue: hours_ = reader.textValue(); break;
        case PercentValue: percent_ = reader.textValue(); break;
        case MaximumValue: maximum_ = reader.textValue(); break;
        case MinimumValue: minimum_ = reader.textValue(); break;
        case TotalValue: total_ = reader.textValue(); break;
        case RateLetterValue: rateLetter_ = reader.intValue(); break;
        case KindValue: kind_ = reader.intValue(); break;
        case TaxClassValue: taxClass_ = reader.intValue(); break;
        case HeadingValue: heading_ = reader.intValue(); break;
        case ListPriceValue: listPrice_ = reader.textValue(); break;
        case ListHoursValue: listHours_ = reader.textValue(); break;
        case KeepPriceValue: keepPrice_ = reader.shortValue(); break;
        case LookupKeyValue: lookupKey_ = reader.intValue(); break;
        case CatalogCodeValue: catalogCode_ = reader.textValue(); break;
        // A text that is no GUID becomes the null GUID, which is replaced by a new one after the
        // loop.
        case GuidValue: guid_ = platform::parseGuid(reader.textValue()).value_or(GUID{}); break;
        case TimeStampValue: {
            std::string text = reader.textValue();
            if (text.empty()) {
                // An empty stamp takes the local clock and still counts as stamped, so the
                // folder's time does not replace it.
                timeStamp_ = platform::Clock::now();
            } else {
                // A stamp that has text but cannot be parsed ends the reading of the whole tree
                // with an exception.
                auto time = parseTimeStampText(text);
                if (!time)
                    throw DataStreamException(MessageCode::WrongType, static_cast<int>(DataStreamValue::String),
                                              reader.value().type());
                timeStamp_ = *time;
            }
            stamped = true;
            break;
        }
        default: break;
        }
    }
    // These adjustments wait until the loop is over because the values are taken in whatever order
    // they arrive. A version 1 line gets its list price and list hours from its price and hours.
    if (version == 1) {
        listPrice_ = price_;
        listHours_ = hours_;
    }
    // This includes records without a version value, where version is still 0.
    if (version <= 2)
        keepPrice_ = 0;
    if (platform::isNullGuid(guid_))
        guid_ = platform::newGuid();
    // Must follow the version 1 step, which may have filled the list price: such a line with item
    // 0 and price "5.00" keeps item 0, while one without any price falls back to -1, the value of
    // a new line.
    if (catalogItem_ == 0 && listPrice_.empty())
        catalogItem_ = -1;
    return stamped;
}

void EstimateNode::write(std::ostream& out) const
{
    RecordWriter writer(out);
    writer.begin(kRecordId);
    // Always the current version, whatever version the line was read from, because read has
    // already adjusted its fields. Raise it when read needs to tell a new layout from this one.
    writer.putInt(VersionValue, kRecordVersion);
    writer.putInt(IdValue, id_);
    writer.putInt(CatalogItemValue, catalogItem_);
    writer.putInt(SourceIdValue, sourceId_);
    writer.putInt(AltSourceIdValue, altSourceId_);
    writer.putText(DescriptionValue, description_);
    writer.putText(DisplayTextValue, displayText_);
    writer.putText(DbDescriptionValue, dbDescription_);
    writer.putText(QuantityValue, quantity_);
    writer.putText(ManufacturerValue, manufacturer_);
    writer.putText(PartNumberValue, partNumber_);
    writer.putText(PriceValue, price_);
    writer.putText(HoursValue, hours_);
    writer.putText(PercentValue, percent_);
    writer.putText(MaximumValue, maximum_);
    writer.putText(MinimumValue, minimum_);
    writer.putText(TotalValue, total_);
    writer.putInt(RateLetterValue, rateLetter_);
    writer.putInt(KindValue, kind_);
    writer.putInt(TaxClassValue, taxClass_);
    writer.putInt(HeadingValue, heading_);
    writer.putText(ListPriceValue, listPrice_);
    // The alternative hours and the indent have no value id, so they are not stored and come back
    // empty and 0 after reading.
    writer.putText(ListHoursValue, listHours_);
    writer.putShort(KeepPriceValue, keepPrice_);
    writer.putInt(LookupKeyValue, lookupKey_);
    writer.putText(GuidValue, platform::guidText(guid_));
    writer.putText(TimeStampValue, timeStampText(timeStamp_));
    writer.putText(CatalogCodeValue, catalogCode_);
    // Children go before the end marker, which is how read recognizes them as belonging to this
    // line; their order in the record is their order in the tree.
    for (const auto& c : children_)
        c->write(out);
    writer.end(kRecordId);
}

}  // namespace kez
