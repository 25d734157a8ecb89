#pragma once
// A page: what a feature shows in one pane. A page lives in a GuiView, which owns it; it sees
// the commands of its view, and offers each one to its feature before its own handlers.
//
// This is the part of the page base that the views and the command route use; the page classes
// themselves derive from it.

#include <memory>

#include "platform/framework/CmdTarget.h"
#include "shell/features/ControlFocusList.h"

namespace kez {

class Feature;
class GuiView;

// The page type of the image page, which moves between the two- and three-pane layouts.
inline constexpr int kImagePageType = 10;

class Page : public CCmdTarget {
public:
    // Attaches itself to the view, which then owns it.
    Page(GuiView* view, Feature* feature, int pageType);
    ~Page() override;

    int type() const { return type_; }
    Feature* feature() const { return feature_; }
    GuiView* view() const { return view_; }
    // The view is going: the page no longer touches it.
    void forgetView() { view_ = nullptr; }
    // Moves into another view, which then owns the page.
    void moveTo(GuiView* view);
    // Builds what the page shows again in its view (after it moved to another pane).
    virtual void refresh() {}
    // Hands a key of the pane to the focus list; whether it was taken.
    virtual bool handleKey(UINT virtualKey) { return focusList_->handleKey(virtualKey); }
    ControlFocusList* focusList() const { return focusList_.get(); }

    // The feature first, then the page's own handlers.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

private:
    GuiView* view_;
    Feature* feature_;
    int type_;
    std::unique_ptr<ControlFocusList> focusList_ = std::make_unique<ControlFocusList>();
};

}  // namespace kez
