#pragma once
// Parts and labor under the components of the data base. None of these nodes has a name or a
// child list of its own; their display name is their parent's qualified name.

#include <cstdint>
#include <string>

#include "data/RealNode.h"

namespace kez {

// Block type 8: the spot (the part's position or use; above "1.6" only) and the offset of a part
// block (type 21: an unused int32, manufacturer, number, price, description). When the
// application holds a manufacturer archive, the archive's number and price replace the part
// block's. Only Kez lends one (archiveSource); in BRiShop and the parts-data library the part
// nodes keep the part block's number and price.
class PartNode : public RealNode {
public:
    // KezDbException 2010 when the part block has another type.
    PartNode(KezDb& db, ByteReader& record, std::int32_t offset);

    std::string displayName(bool qualified) override;
    std::string number() override { return number_; }
    std::string description() override { return description_; }
    std::string manufacturer() override { return manufacturer_; }
    std::string price() override { return price_; }
    std::string spot() override { return spot_; }

private:
    // Takes the archive's number and price when it has the part; keeps the texts otherwise.
    void lookUpArchive();

    std::string manufacturer_;
    std::string number_;
    std::string price_;
    std::string description_;
    std::string spot_;
};

// Block type 9: labor type (byte), regular time, warranty time, skill level (byte),
// description.
class LaborNode : public RealNode {
public:
    LaborNode(KezDb& db, ByteReader& record, std::int32_t offset);

    std::string displayName(bool qualified) override;
    std::uint8_t laborType() override { return laborType_; }
    std::uint8_t skillLevel() override { return skillLevel_; }
    std::string regularTime() override { return regularTime_; }
    std::string warrantyTime() override { return warrantyTime_; }
    std::string description() override { return description_; }

private:
    std::uint8_t laborType_ = 0;
    std::uint8_t skillLevel_ = 0;
    std::string regularTime_;
    std::string warrantyTime_;
    std::string description_;
};

// Block type 23: ambiguous flag (byte), high price, low price, unit of measure.
class AMPartNode : public RealNode {
public:
    AMPartNode(KezDb& db, ByteReader& record, std::int32_t offset);

    std::string displayName(bool qualified) override;
    std::string loPrice() override { return loPrice_; }
    std::string hiPrice() override { return hiPrice_; }
    std::string uom() override { return uom_; }
    std::uint8_t ambiguous() override { return ambiguous_; }

private:
    std::string loPrice_;
    std::string hiPrice_;
    std::string uom_;
    std::uint8_t ambiguous_ = 0;
};

}  // namespace kez
