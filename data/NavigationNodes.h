#pragma once
// The nodes a technician walks the repair data by: table-of-contents entries, components,
// information types, technical service bulletins, PROM records and maintenance service
// intervals. Each reads its record, after the id, in a fixed order that depends on the data
// base's version.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/RealNode.h"

namespace kez {

// Block type 1: name, child-list offset.
class TOCNode : public RealNode {
public:
    TOCNode(KezDb& db, ByteReader& record, std::int32_t offset);
};

// Block type 2: name (only below "1.7"), IT id, child-list offset.
class ITNode : public RealNode {
public:
    // Information types with this IT id all share one node id.
    static constexpr std::int32_t kSharedItId = 335;
    static constexpr std::int32_t kSharedNodeId = -2999999;

    ITNode(KezDb& db, ByteReader& record, std::int32_t offset);

    // The record's name, else the name from the data base's IT table.
    std::string displayName(bool qualified) override;
    std::int32_t IT_ID() override { return itId_; }

private:
    std::int32_t itId_ = 0;
};

// Block type 0: name, child-list offset, an unused int32, the manufacturer link (a Ranges block
// whose child for the vehicle holds the manufacturer's name for the component), the component
// class (above "1.4"; else 'C') and the component id (above "2.0"; else the node id).
class ComponentNode : public RealNode {
public:
    static constexpr std::int32_t kDefaultClass = 'C';
    // A component of this class is qualified by its parent's qualified name.
    static constexpr std::int32_t kQualifiedByParentClass = 'Q';

    ComponentNode(KezDb& db, ByteReader& record, std::int32_t offset);

    // Qualified: the manufacturer's name for the vehicle when the link selects exactly one.
    std::string displayName(bool qualified) override;
    std::string qualifiedName() override;
    bool hasMfgName() override;
    std::int32_t componentClass() override { return componentClass_; }
    std::int32_t compId() override { return compId_; }

private:
    std::int32_t mfgLink_ = 0;
    std::int32_t componentClass_ = kDefaultClass;
    std::optional<std::string> mfgName_;
    std::int32_t compId_ = 0;
};

// Block type 3: name, child-list offset, the mask of the child types (low word above "1.7", high
// word above "1.9"; else 0), number, date, synopsis, customer interest (a signed byte above
// "1.7"; else 0). A mask that is not zero answers the child questions without the child list.
class TSBNode : public RealNode {
public:
    TSBNode(KezDb& db, ByteReader& record, std::int32_t offset);

    bool hasChildOfType(int type) override;
    bool hasChildren() override;
    std::string number() override { return number_; }
    std::string date() override { return date_; }
    std::string synopsis() override { return synopsis_; }
    std::int32_t customerInterest() override { return customerInterest_; }

private:
    std::string number_;
    std::string date_;
    std::string synopsis_;
    std::uint32_t maskLow_ = 0;
    std::uint32_t maskHigh_ = 0;
    std::int32_t customerInterest_ = 0;
};

struct PROMBulletin {
    std::string make;
    std::string number;
};

// Block type 6: scan id, ext id, bcc, number, note, superseding part number, superseding scan
// id, the int16 bulletin count and per bulletin its make and number (texts each).
class PROMNode : public RealNode {
public:
    // KezDbException 2005 when the bulletin count is negative or more than the record can hold.
    PROMNode(KezDb& db, ByteReader& record, std::int32_t offset);

    std::string number() override { return number_; }
    std::string scanId() override { return scanId_; }
    std::string extId() override { return extId_; }
    std::string bcc() override { return bcc_; }
    std::string note() override { return note_; }
    std::string superPartNum() override { return superPartNum_; }
    std::string superScanId() override { return superScanId_; }
    std::int16_t nTSB() override { return static_cast<std::int16_t>(bulletins_.size()); }
    // Bulletin i, 0 to nTSB() - 1; KezDbException 2005 for any other index.
    std::string PROMtsbMake(std::int16_t index) override { return bulletin(index).make; }
    std::string PROMtsbNumber(std::int16_t index) override { return bulletin(index).number; }

private:
    const PROMBulletin& bulletin(std::int16_t index) const;

    std::string number_;
    std::string scanId_;
    std::string extId_;
    std::string bcc_;
    std::string note_;
    std::string superPartNum_;
    std::string superScanId_;
    std::vector<PROMBulletin> bulletins_;
};

// Block type 32: mileage, IT id, component id, component name, severe flag, warranty flag,
// qualifier, lube note, notes. No name and no child list.
class ServiceIntervalNode : public RealNode {
public:
    ServiceIntervalNode(KezDb& db, ByteReader& record, std::int32_t offset);

    std::int32_t getMileage() override { return mileage_; }
    std::int32_t getItId() override { return itId_; }
    std::int32_t getCompId() override { return compId_; }
    std::string getCompName() override { return compName_; }
    std::uint8_t getSevere() override { return severe_; }
    std::uint8_t getWarranty() override { return warranty_; }
    std::string getQualifier() override { return qualifier_; }
    std::string getLubeNote() override { return lubeNote_; }
    std::string getNotes() override { return notes_; }

private:
    std::int32_t mileage_ = 0;
    std::int32_t itId_ = 0;
    std::int32_t compId_ = 0;
    std::string compName_;
    std::uint8_t severe_ = 0;
    std::uint8_t warranty_ = 0;
    std::string qualifier_;
    std::string lubeNote_;
    std::string notes_;
};

// The bulletin page's two lists of its bulletins: those gathered and those related. The page
// owns the items; the related list is let go of before the gathered one.
struct TsbItem;
struct TsbList {
    std::vector<TsbItem*> gathered;
    std::vector<TsbItem*> related;
};

// A row of a feature's component-class table: the bitmap name of the component page's button
// for the information type, and the type's IT id. The row gives the button's place.
struct ComponentClassRow {
    const char* name;
    std::int32_t itId;
};

// The component-class table of a feature (2 descriptions and repair, 4 estimate, 5 maintenance);
// empty for the others.
const std::vector<ComponentClassRow>& componentClassTable(int featureType);

// Whether the information type belongs to the feature (2 descriptions and repair, 4 estimate,
// 5 maintenance); IT ids 90 and 38 count as parts (12).
bool isFeatureInformationType(int featureType, std::int32_t itId);

}  // namespace kez
