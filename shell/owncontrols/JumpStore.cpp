/*
 * Finds links by point or number and walks them by a 0-based index, relying on linkAt for the
 * range check, so an empty store simply gives null.
 */
#include "shell/owncontrols/JumpStore.h"

namespace kez {

AJumplink* JumpStore::hitTest(POINT point) const
{
    for (const auto& link : links_) {
        const RECT& r = link->rect;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return link.get();
    }
    return nullptr;
}

AJumplink* JumpStore::linkAt(int n) const
{
    if (n < 1 || n > count())
        return nullptr;
    return links_[static_cast<size_t>(n - 1)].get();
}

AJumplink* JumpStoreIterator::at(int index)
{
    index_ = index;
    return store_.linkAt(index + 1);
}

AJumplink* JumpStoreIterator::first()
{
    return at(0);
}

AJumplink* JumpStoreIterator::next()
{
    // Before first or last the index is -1, and past the end it equals the count; both keep giving
    // null.
    return index_ < 0 || index_ >= store_.count() ? nullptr : at(index_ + 1);
}

AJumplink* JumpStoreIterator::last()
{
    return at(store_.count() - 1);
}

AJumplink* JumpStoreIterator::previous()
{
    return index_ <= 0 ? (index_ = -1, nullptr) : at(index_ - 1);
}

}  // namespace kez
