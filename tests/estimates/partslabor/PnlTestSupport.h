#pragma once
// The parts-and-labor page in the tests that show it inside Kez: the feature it is shown for,
// and its rows found by block type.

#include "data/DbNode.h"
#include "estimates/partslabor/PnlNode.h"
#include "shell/features/Feature.h"

namespace kez::test {

class PnlTestFeature : public Feature {
public:
    PnlTestFeature() : Feature(4, 354) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
};

// The first node of the type below the tree's node, the node included, depth first.
inline DbNode firstOfType(const PnlNode& tree, int type)
{
    if (tree.node().type() == type)
        return tree.node();
    for (int i = 0; i < tree.childCount(); ++i)
        if (DbNode found = firstOfType(*tree.child(i), type); !found.empty())
            return found;
    return {};
}

}  // namespace kez::test
