#include "data/PartNodes.h"

#include "data/ArchFile.h"
#include "data/BlockType.h"
#include "data/KezDb.h"

namespace kez {

PartNode::PartNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, PartBlock, record, offset)
{
    if (db.compareVersion("1.6") > 0)
        record.readString(spot_);
    std::int32_t partOffset = 0;
    record.readInt(partOffset);
    ByteReader part = db.readerOfType(partOffset, PartDataBlock);
    part.skip(4);
    part.readString(manufacturer_).readString(number_).readString(price_).readString(description_);
    lookUpArchive();
}

void PartNode::lookUpArchive()
{
    ArchiveSource* source = archiveSource();
    ArchFile* archive = source ? source->archive() : nullptr;
    if (!archive)
        return;
    try {
        std::int32_t code = archive->manufacturerCode(db().carId());
        if (code < 1)
            return;
        std::int32_t entry = archive->find(code, number_);
        if (entry < 1)
            return;
        archive->seek(entry);
        std::string price = archive->unscrambled(archive->readText());
        std::string number = archive->unscrambled(archive->readText());
        price_ = std::move(price);
        number_ = std::move(number);
    } catch (const ArchFileErr&) {
        // Reported by the archive; the data base's texts stay.
    }
}

std::string PartNode::displayName(bool) { return parentQualifiedName(); }

LaborNode::LaborNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, LaborBlock, record, offset)
{
    record.readByte(laborType_).readString(regularTime_).readString(warrantyTime_);
    record.readByte(skillLevel_).readString(description_);
}

std::string LaborNode::displayName(bool) { return parentQualifiedName(); }

AMPartNode::AMPartNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, AmPartBlock, record, offset)
{
    record.readByte(ambiguous_).readString(hiPrice_).readString(loPrice_).readString(uom_);
}

std::string AMPartNode::displayName(bool) { return parentQualifiedName(); }

}  // namespace kez
