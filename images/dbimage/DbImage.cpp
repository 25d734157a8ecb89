#include "images/dbimage/DbImage.h"

#include "data/BlockType.h"
#include "data/KezDb.h"
#include "data/KezException.h"

namespace kez {

namespace {


std::shared_ptr<ImageNode> requireImageNode(std::shared_ptr<RealNode> node)
{
    auto image = std::dynamic_pointer_cast<ImageNode>(std::move(node));
    if (!image)
        throw ImageException(MessageCode::HyperlinkTargetMissing);
    return image;
}

}  // namespace

DbImagePiece::DbImagePiece(std::shared_ptr<const ImagePiece> descriptor)
    : decoder_(Decompression::make(std::move(descriptor)))
{
}

DbImage::DbImage(const DbNode& owner, std::int32_t offset)
    : referencedNode_(imageNodeAt(owner.kezDb(), offset)), handle_(owner),
      caption_(referencedNode_->caption())
{
}

DbImage::DbImage(const DbNode& handle)
    : ownNode_(requireImageNode(handle.empty() ? nullptr : handle.getReal())), handle_(handle),
      caption_(ownNode_->caption())
{
}

DbImage::DbImage(std::shared_ptr<ImageNode> node)
    : referencedNode_(requireImageNode(std::move(node))), caption_(referencedNode_->caption())
{
}

DbImage::~DbImage() = default;

std::shared_ptr<ImageNode> DbImage::imageNodeAt(KezDb& db, std::int32_t offset)
{
    // The node factory makes an image node of an image block reached directly too; only an
    // image record is an image of its own.
    auto block = db.readBlock(offset);
    if (!block)
        throw ImageException(MessageCode::HyperlinkTargetMissing);
    if (block->type == ImageBlock)
        throw ImageException(MessageCode::WrongTypeAtOffset, ImageRecordBlock, block->type, offset);
    if (block->type != ImageRecordBlock)
        throw ImageException(MessageCode::HyperlinkTargetMissing);
    return requireImageNode(db.nodeAt(offset));
}

DbImagePiece& DbImage::piece(int n)
{
    const int count = pieceCount();
    if (n < 0 || n >= count)
        throw KezDbException(MessageCode::BadData);
    if (pieces_.empty())
        pieces_.resize(static_cast<size_t>(count));
    auto& slot = pieces_[static_cast<size_t>(n)];
    if (!slot)
        slot = std::make_unique<DbImagePiece>(node()->piece(static_cast<std::int16_t>(n)));
    return *slot;
}

void DbImage::releasePiece(const DbImagePiece* piece)
{
    for (auto& slot : pieces_)
        if (slot && slot.get() == piece)
            slot.reset();
}

}  // namespace kez
