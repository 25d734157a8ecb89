#pragma once
// What a page benchmarked on its own stands on: a descriptions-and-repair feature that does
// nothing when activated, and feature commands that go nowhere.

#include "data/Vocabulary.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"

namespace kez::bench {

class PlainFeature : public Feature {
public:
    PlainFeature() : Feature(kDescriptionsFeature, 354) {}
    FeatureEntry activate() override { return FeatureEntry::Shown; }
};

class NoNavigation : public FeatureCommands {
public:
    void followLink(const DbNode&) override {}
    void jumpTo(const DbNode&) override {}
    void showImage(const DbNode&) override {}
    void goTo(const DbNode&) override {}
};

}  // namespace kez::bench
