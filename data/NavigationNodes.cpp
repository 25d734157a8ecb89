#include "data/NavigationNodes.h"

#include "data/BlockType.h"
#include "data/ChildList.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"

namespace kez {

TOCNode::TOCNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, TableOfContentsBlock, record, offset)
{
    record.readString(name_).readInt(childListOffset_);
}

ITNode::ITNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, InformationTypeBlock, record, offset)
{
    if (db.compareVersion("1.7") < 0)
        record.readString(name_);
    record.readInt(itId_).readInt(childListOffset_);
    if (itId_ == kSharedItId)
        id_ = kSharedNodeId;
}

std::string ITNode::displayName(bool)
{
    return name_.empty() ? db().itName(itId_, nullptr) : name_;
}

ComponentNode::ComponentNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, ComponentBlock, record, offset)
{
    std::int32_t unused = 0;
    record.readString(name_).readInt(childListOffset_).readInt(unused).readInt(mfgLink_);
    if (db.compareVersion("1.4") > 0) {
        std::uint8_t componentClass = 0;
        record.readByte(componentClass);
        componentClass_ = componentClass;
    }
    compId_ = id_;
    if (db.compareVersion("2.0") > 0)
        record.readInt(compId_);
}

std::string ComponentNode::displayName(bool qualified)
{
    if (!qualified || mfgLink_ == 0)
        return name_;
    if (mfgName_)
        return *mfgName_;
    ChildList names(db(), mfgLink_);
    if (names.count() != 1)
        return name_;
    int type = db().compareVersion("1.8") < 0 ? BitMaskBlock : MfgCrossReferenceBlock;
    ByteReader block = db().readerOfType(names.first(), type);
    std::string name;
    block.readString(name);
    mfgName_ = name;
    return name;
}

std::string ComponentNode::qualifiedName()
{
    std::string qualified = displayName(true);
    if (componentClass_ == kQualifiedByParentClass)
        if (auto up = parent())
            return up->qualifiedName() + ", " + name_;
    return qualified;
}

bool ComponentNode::hasMfgName() { return displayName(true) != name_; }

TSBNode::TSBNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, BulletinBlock, record, offset)
{
    record.readString(name_).readInt(childListOffset_);
    if (db.compareVersion("1.7") > 0)
        record.readUInt(maskLow_);
    if (db.compareVersion("1.9") > 0)
        record.readUInt(maskHigh_);
    record.readString(number_).readString(date_).readString(synopsis_);
    if (db.compareVersion("1.7") > 0) {
        std::uint8_t interest = 0;
        record.readByte(interest);
        customerInterest_ = static_cast<std::int8_t>(interest);
    }
}

bool TSBNode::hasChildren()
{
    return maskLow_ != 0 || maskHigh_ != 0 || RealNode::hasChildren();
}

bool TSBNode::hasChildOfType(int type)
{
    if (maskLow_ == 0 && maskHigh_ == 0)
        return RealNode::hasChildOfType(type);
    return ChildList::maskHasType(maskLow_, maskHigh_, type);
}

namespace {

// Each bulletin of a PROM record is two texts of at least their terminator.
constexpr size_t kSmallestBulletin = 2;

const std::vector<ComponentClassRow> kRepairTable = {
    {"DTC", kItDtc},         {"TSB", kItTsb},           {"SPEC", kItSpec},
    {"LOC", kItLoc},         {"DIAG", kItDiag},         {"PREC", kItPrec},
    {"APPS", kItApps},       {"DESC", kItDesc},         {"TEST", kItTest},
    {"ADJ", kItAdj},         {"SERV", kItServ},         {"TOOL", kItTool},
    {"FIELD", kItField},     {"EMERGENCY", kItEmergency}, {"RETROFITTING", kItRetrofitting},
    {"FNDMNTL", kItFndmntl}, {"SUPNEWS", kItSupNews},   {"SUPPROM", kItSupProm},
    {"SRVINTR", kItSrvIntr},
};
const std::vector<ComponentClassRow> kEstimateTable = {
    {"PARTS", kItParts},
    {"EXPLODED_DIAGRAMS", kItExplodedDiagrams},
};
const std::vector<ComponentClassRow> kMaintenanceTable = {
    {"TSB", kItTsb},         {"PREC", kItPrec},         {"APPS", kItApps},
    {"DESC", kItDesc},       {"TEST", kItTest},         {"LOC", kItLoc},
    {"DIAG", kItDiag},       {"SPEC", kItSpec},         {"ADJ", kItAdj},
    {"SERV", kItServ},       {"PARTS", kItParts},       {"TOOL", kItTool},
    {"FIELD", kItField},     {"DTC", kItDtc},           {"EMERGENCY", kItEmergency},
    {"RETROFITTING", kItRetrofitting}, {"SUPNEWS", kItSupNews}, {"SUPPROM", kItSupProm},
    {"SRVINTR", kItSrvIntr},
};

// IT ids that stand for parts.
constexpr std::int32_t kPartsAliases[] = {kItPartsInformation, kItLabor};

}  // namespace

PROMNode::PROMNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, PromBlock, record, offset)
{
    record.readString(scanId_).readString(extId_).readString(bcc_).readString(number_);
    record.readString(note_).readString(superPartNum_).readString(superScanId_);
    std::int16_t count = 0;
    record.readShort(count);
    if (count < 0 || static_cast<size_t>(count) * kSmallestBulletin > record.remaining())
        throw KezDbException(MessageCode::BadData);
    bulletins_.resize(static_cast<size_t>(count));
    for (auto& bulletin : bulletins_)
        record.readString(bulletin.make).readString(bulletin.number);
}

const PROMBulletin& PROMNode::bulletin(std::int16_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= bulletins_.size())
        throw KezDbException(MessageCode::BadData);
    return bulletins_[static_cast<size_t>(index)];
}

ServiceIntervalNode::ServiceIntervalNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, ServiceIntervalBlock, record, offset)
{
    record.readInt(mileage_).readInt(itId_).readInt(compId_).readString(compName_);
    record.readByte(severe_).readByte(warranty_);
    record.readString(qualifier_).readString(lubeNote_).readString(notes_);
}

const std::vector<ComponentClassRow>& componentClassTable(int featureType)
{
    static const std::vector<ComponentClassRow> none;
    switch (featureType) {
    case kDescriptionsFeature: return kRepairTable;
    case kEstimateFeature: return kEstimateTable;
    case kMaintenanceFeature: return kMaintenanceTable;
    default: return none;
    }
}

bool isFeatureInformationType(int featureType, std::int32_t itId)
{
    for (std::int32_t alias : kPartsAliases)
        if (itId == alias)
            itId = kItParts;
    for (const ComponentClassRow& row : componentClassTable(featureType))
        if (row.itId == itId)
            return true;
    return false;
}

}  // namespace kez
