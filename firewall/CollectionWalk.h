#pragma once
// Walking a firewall collection: its enumerator's items, fetched in batches of 64.

#include <functional>

#include "platform/com/Interfaces.h"

namespace gatemoor {

inline constexpr ULONG kWalkBatch = 64;

// Calls `visit` with every item that is an interface, in the enumerator's order, until it
// answers true. Every item fetched is released, also when `visit` or a fetch throws: the
// exception then goes on to the caller. ComError for a failing fetch, E_POINTER for no
// enumerator.
void forEachItem(IUnknown* enumerator, const std::function<bool(IDispatch*)>& visit);

}  // namespace gatemoor
