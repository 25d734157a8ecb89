#pragma once
// Reads every member of a BRiShop object as a client sees it, through the interfaces its class
// lists in KIVLib and their descriptions: each member that takes nothing but a position is
// called (in vtable order, each name once) and answered as "MEMBER RESULT VALUE", for example
// "get_NoPriceValue S_OK -9875.9946": every property get that takes a position at most and
// every method that takes nothing but out-arguments (the cursor moves among them). Members that
// change the object otherwise (property puts, Add, Remove) are not called. Works on the objects
// themselves and on proxies.

#include <string>
#include <vector>

#include "platform/com/ComTypes.h"

namespace kez::shop {

struct MemberAnswer {
    std::string member;  // get_Count, MoveFirst, ...
    HRESULT result = S_OK;
    std::string value;   // "-" after a failure, "null" for no text or object

    // "MEMBER RESULT VALUE".
    std::string line() const;
};

enum class CursorMoves { Called, Skipped };

// The answers of the object's members; `position` is passed to members that take one. Empty
// when KIVLib has no class of that identifier.
std::vector<MemberAnswer> readMembers(IUnknown* object, REFCLSID clsid, LONG position = 1,
                                      CursorMoves moves = CursorMoves::Called);

// S_OK, E_NOTIMPL, ... by name; others as 0x%08X.
std::string resultName(HRESULT hr);

}  // namespace kez::shop
