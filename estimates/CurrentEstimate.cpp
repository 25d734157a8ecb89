#include "estimates/CurrentEstimate.h"

#include <mutex>

#include "data/KezException.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateService.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"

namespace kez {

namespace {

void (*g_readOnlyReport)() = nullptr;

// The resource text until the resource library provides it.
void registerEstimateTexts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!platform::StringTable::contains(CurrentEstimate::kMessageUnnamedUnsaved))
            platform::StringTable::add(CurrentEstimate::kMessageUnnamedUnsaved,
                                       "The current estimate contains information that has not "
                                       "been saved.\rWould you like to save this estimate?");
    });
}

}  // namespace

Estimate* CurrentEstimate::estimate(bool create)
{
    if (!estimate_ && create)
        estimate_ = std::make_unique<Estimate>();
    return estimate_.get();
}

bool CurrentEstimate::dropIfEmpty()
{
    if (!estimate_)
        return true;
    if (!estimate_->isNewAndEmpty())
        return false;
    estimate_.reset();
    return true;
}

void CurrentEstimate::discard()
{
    estimate_.reset();
    estimateHost().broadcast(EstimateChangedCommand);
}

bool CurrentEstimate::confirmSave()
{
    if (estimateServiceState().handOverPending)
        return confirmHandOverSave();
    if (!estimate_)
        return true;
    if (estimate_->hasUnsavedData()) {
        std::string name = estimate_->info().estimateName();
        std::string text;
        if (name.empty()) {
            registerEstimateTexts();
            text = platform::StringTable::text(kMessageUnnamedUnsaved);
        } else {
            text = "The current estimate \"" + name +
                   "\"\rcontains information that has not been saved.\rWould you like to save "
                   "this estimate? (WARNING #2010)";
        }
        int answer = platform::showMessageBox(nullptr, text, "",
                                              MB_YESNOCANCEL | MB_ICONWARNING | MB_HELP,
                                              kSavePromptHelpId);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            try {
                if (!estimate_->save())
                    return false;
            } catch (const KezException& e) {
                e.report();
                return false;
            }
        }
    }
    discard();
    return true;
}

bool CurrentEstimate::confirmHandOverSave()
{
    EstimateServiceState& service = estimateServiceState();
    service.handOverPending = false;
    if (estimate_ && estimate_->root().childCount() > 0) {
        switch (estimateDialogs().askHandOverSave()) {
        case EstimateDialogs::HandOverSave::Cancelled: return false;
        case EstimateDialogs::HandOverSave::KeepCurrent:
            service.keepCurrentEstimate = true;
            return true;
        case EstimateDialogs::HandOverSave::SaveFirst:
            try {
                if (!estimate_->save())
                    return false;
            } catch (const KezException& e) {
                e.report();
                return false;
            }
            break;
        case EstimateDialogs::HandOverSave::Discard: break;
        }
    }
    discard();
    return true;
}

Estimate* CurrentEstimate::load()
{
    std::string fileName = estimateDialogs().chooseEstimateFile();
    if (fileName.empty() || !confirmSave())
        return nullptr;
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loading_);
    auto loaded = std::make_unique<Estimate>(fileName);
    if (loaded->lockFailed()) {
        loaded.reset();
        estimate_ = std::make_unique<Estimate>();
        return nullptr;
    }
    estimate_ = std::move(loaded);
    estimateHost().broadcast(EstimateChangedCommand);
    return estimate_.get();
}

CurrentEstimate& currentEstimate()
{
    static CurrentEstimate current;
    return current;
}

bool takesChanges(const Estimate& estimate)
{
    if (!estimate.info().isReadOnly())
        return true;
    reportReadOnlyEstimate();
    return false;
}

void setReadOnlyEstimateReport(void (*report)()) { g_readOnlyReport = report; }

void reportReadOnlyEstimate()
{
    if (g_readOnlyReport)
        g_readOnlyReport();
}

}  // namespace kez
