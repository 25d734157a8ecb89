#pragma once
// The identities of the test in-process server library (TestServer.cpp), which the runtime's
// tests register with kezregsvr and create by ProgID and CLSID.

#include "platform/com/ComTypes.h"

namespace kez::test {

// A TestShop that may be aggregated; registered in the usual form with the ProgIDs
// "KezTest.Shop.1" and "KezTest.Shop".
inline constexpr CLSID CLSID_ServerShop = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C10");
// A TestShop that refuses aggregation; registered by a script of its own as "KezTest.Sealed".
inline constexpr CLSID CLSID_ServerSealedShop = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C11");
inline constexpr GUID LIBID_TestServer = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C20");
inline constexpr GUID APPID_TestServer = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C21");

}  // namespace kez::test
