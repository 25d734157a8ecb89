/*
 * Sets both malloc limits to one size, cut to INT_MAX because mallopt takes an int.
 */
#include "shopserver/objects/ServerHeap.h"

#include <malloc.h>

#include <climits>

namespace kez::shop {

void keepFreedHeap(std::size_t bytes)
{
    const int limit = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
    ::mallopt(M_TRIM_THRESHOLD, limit);
    ::mallopt(M_MMAP_THRESHOLD, limit);
}

}  // namespace kez::shop
