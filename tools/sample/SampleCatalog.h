#pragma once
// The parts catalog of the sample installation: the supplier stand-in's catalog file
// ("catalog/supplier.txt") with a small vehicle tree, part categories, groups, part types,
// questions and part lines, and the registration of PennicorCatalog and kezsupplier (at their
// build paths) in the installation's hive.

#include <string>

#include "tools/sample/SampleInstallation.h"
#include "tools/kezsupplier/SupplierCatalog.h"

namespace kez::sample {

inline constexpr const char* kSupplierCatalogFile = "catalog/supplier.txt";

// The supplier's answers, as kezsupplier reads them.
supplier::SupplierCatalog sampleSupplierCatalog();

// Writes the catalog file and registers the two servers; called after the hive is written.
void installPartsCatalog(const SampleInstallation& installation);

}  // namespace kez::sample
