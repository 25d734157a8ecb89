#pragma once
// BRiShop builds a fresh answer for each request (a parts list of thousands of items, a page)
// and drops it when the client lets go. By default the C library hands freed memory at the top of
// the heap back to the system and serves large blocks by mapping new pages, so every request
// touches new pages again; a page's first touch is the dearest part of building a large answer.
// The server keeps its freed memory instead.

#include <cstddef>

namespace kez::shop {

inline constexpr std::size_t kServerHeapReserve = 64u << 20;

// Keeps up to `bytes` of freed heap for the next request and serves blocks below that size from
// the heap. Call once at start-up, before threads start.
void keepFreedHeap(std::size_t bytes = kServerHeapReserve);

}  // namespace kez::shop
