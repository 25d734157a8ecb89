#pragma once
// The pages of the repair information: registered with the page factory at start-up.

namespace kez {

void registerRepairPages();

}  // namespace kez
