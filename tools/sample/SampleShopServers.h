#pragma once
// The shop-system servers a shop-management client finds under the AAIA key: the maker's parts
// and repair servers first, the parent firm's second.

namespace kez::sample {

struct SampleInstallation;

void addSampleShopServers(SampleInstallation& installation);

}  // namespace kez::sample
