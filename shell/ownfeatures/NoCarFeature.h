#pragma once
// A data-base feature over a data base of its own kind that needs no vehicle, and its two users:
// what's new and the technician's help.

#include "resources/kez/MainMenuCommands.h"
#include "shell/features/DbFeature.h"

namespace kez {

class NoCarFeature : public DbFeature {
public:
    NoCarFeature(int type = kNoCarFeatureType, UINT nameId = 0, int dbKind = 0)
        : DbFeature(type, nameId, 0), dbKind_(dbKind)
    {
    }

    void deactivate() override;
    void vehicleChanged() override;
    DbNode backNode() override { return state_->pop(); }
    int checkVehicle() override { return rootLoaded_ ? 0 : loadRoot(); }
    int loadRoot() override;

    bool rootLoaded() const { return rootLoaded_; }

private:
    bool rootLoaded_ = false;
    int dbKind_;
};

class WhatFeature : public NoCarFeature {
public:
    WhatFeature() : NoCarFeature(kWhatsNewFeature, ID_SHOP_OPERATIONS_HELP, 2) {}
};

class TMSFeature : public NoCarFeature {
public:
    TMSFeature() : NoCarFeature(kTechHelpFeature, ID_TECHNICIAN_HELP, 1) {}
};

}  // namespace kez
