#pragma once
// A test local server (kez_brishop_filled) that serves BRiShop's data classes already filled,
// under class identifiers of its own, so that a client in another process reads filled objects:
// the parts-and-labor list (KEZ_FILLED_ITEMS items, 3 when unset: a part, a labor item and a
// text line, repeated), the buyers guide (3 rows, the third without a price) and the
// specification (one row).

#include "platform/com/ComTypes.h"
#include "platform/os/Guid.h"

namespace kez::test {

inline constexpr CLSID CLSID_FilledItemList = ::guid("8F2B6C31-5D4E-4A7B-9C1D-2E3F4A5B6C71");
inline constexpr CLSID CLSID_FilledBuyersGuide = ::guid("8F2B6C31-5D4E-4A7B-9C1D-2E3F4A5B6C72");
inline constexpr CLSID CLSID_FilledSpecification = ::guid("8F2B6C31-5D4E-4A7B-9C1D-2E3F4A5B6C73");
// The list's ProgID, for programs that do not include this header (the benchmark).
inline constexpr const char* kFilledItemListProgId = "KezTest.FilledItemList";

}  // namespace kez::test
