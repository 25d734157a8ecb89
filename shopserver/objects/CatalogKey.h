#pragma once
// The parent firm's catalog keeps its settings under one key of the machine registry; BRiShop
// reads them there too (the catalog's data folder, the stores and the chosen one, the trace
// level). The key under HKEY_LOCAL_MACHINE, and as a whole path.

namespace kez::shop {

inline constexpr const char* kCatalogKeyPath = "Software\\QSCommercial\\QSCatalog";
inline constexpr const char* kCatalogKey = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\QSCatalog";

}  // namespace kez::shop
