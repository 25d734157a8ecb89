#pragma once
// Small helpers over node handles that the features share.

#include <vector>

#include "data/DbNode.h"

namespace kez {

class KezException;

// The node's children in order (the walk moves the parent's child position).
std::vector<DbNode> childrenOf(const DbNode& node);
// Two handles name the same node when both are present and their ids are equal.
bool sameNode(const DbNode& a, const DbNode& b);
// The application's data-base failure handling (nothing without the application).
void reportDbError(const KezException* error);

}  // namespace kez
