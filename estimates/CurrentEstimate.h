#pragma once
// The one estimate the program edits at a time. Every page that adds lines, the worksheet, the
// printout and the estimate service reach it here, and every action that replaces it (another
// vehicle, a load, closing the main window, a hand-over to a shop-management program) first asks
// it to close the estimate, which offers to save unsaved data.

#include <memory>

#include "estimates/Estimate.h"
#include "resources/estimates/EstimatesResources.h"

namespace kez {

class CurrentEstimate {
public:
    static constexpr int kMessageUnnamedUnsaved = IDS_ESTIMATE_UNNAMED_UNSAVED;
    static constexpr unsigned kSavePromptHelpId = IDH_ESTIMATE_UNNAMED_UNSAVED;

    // The held estimate; with `create`, a new one is made and held first when there is none.
    Estimate* estimate(bool create);
    // True when nothing is held, or the held estimate was new and empty and is dropped.
    bool dropIfEmpty();
    // Drops the held estimate without asking (ID_ESTIMATE_CHANGED).
    void discard();
    // Closes the held estimate, asking to save unsaved data; false when the user cancels or the
    // save does not complete (a failure is shown), and the estimate stays held then. The first
    // prompt after the estimate service opened a hand-over offers instead to keep an estimate
    // with lines for the hand-over (the estimate stays held), to discard it or to save it first.
    bool confirmSave();
    // The load dialog, then the chosen estimate replaces the held one; null when nothing was
    // chosen, the held estimate stays, or the chosen one is locked (a new estimate is held
    // then). An error raised while loading leaves nothing held and reaches the caller.
    Estimate* load();
    // True while load() reads the chosen estimate (the held one is being replaced).
    bool isLoading() const { return loading_; }

private:
    bool confirmHandOverSave();

    std::unique_ptr<Estimate> estimate_;
    bool loading_ = false;
};

// The program's current estimate.
CurrentEstimate& currentEstimate();

// The one check of every editor before it changes an estimate's lines or header (worksheet
// cells and buttons, rates, shop jobs, the rows and items of the pages): true when the estimate
// takes the change. A read-only estimate takes none: the refusal is reported and the answer is
// false.
bool takesChanges(const Estimate& estimate);
// How a refused change is reported (message 33009, set by the windows); nothing by default.
void setReadOnlyEstimateReport(void (*report)());
void reportReadOnlyEstimate();

}  // namespace kez
