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

}  // namespace kez
