#pragma once
// Dialogs whose controls grow with the window. Each listed control is anchored to the dialog's
// edges by a pair of fractions per direction: the near fraction is the share of the size change
// by which its left (top) edge moves, the far fraction the share by which its right (bottom)
// edge moves. FlexDialog does it all itself; ResizeHandler and MinMaxHandler add the same to a
// dialog with another base class by hooking its window.

#include <memory>
#include <vector>

#include "platform/framework/Dialog.h"
#include "reusable/windows/Subclasser.h"

namespace BRReusable::MFCHelpers {

// The library's private request to record the current window size as the minimum size.
inline constexpr UINT kRecordMinSizeMessage = 14423;
// The Apply button of a FlexDialog.
inline constexpr int kApplyCommand = 12321;

class HorzConstraint {
public:
    constexpr HorzConstraint(double nearShare, double farShare) : near_(nearShare), far_(farShare) {}
    virtual ~HorzConstraint() = default;
    virtual std::unique_ptr<HorzConstraint> clone() const
    {
        return std::make_unique<HorzConstraint>(*this);
    }
    double nearShare() const { return near_; }
    double farShare() const { return far_; }

private:
    double near_;
    double far_;
};

class VertConstraint {
public:
    constexpr VertConstraint(double nearShare, double farShare) : near_(nearShare), far_(farShare) {}
    virtual ~VertConstraint() = default;
    virtual std::unique_ptr<VertConstraint> clone() const
    {
        return std::make_unique<VertConstraint>(*this);
    }
    double nearShare() const { return near_; }
    double farShare() const { return far_; }

private:
    double near_;
    double far_;
};

// The predefined anchorings of each direction.
namespace Horz {
inline const HorzConstraint Stay{0, 0}, Move{1, 1}, Stretch{0, 1}, Center{0.5, 0.5},
    HalfStretch{0, 0.5}, HalfMoveHalfStretch{0.5, 1};
}
namespace Vert {
inline const VertConstraint Stay{0, 0}, Move{1, 1}, Stretch{0, 1}, Center{0.5, 0.5},
    HalfStretch{0, 0.5}, HalfMoveHalfStretch{0.5, 1};
}

struct ControlConstraint {
    int id = 0;
    RECT measured{};
    std::unique_ptr<HorzConstraint> horz;
    std::unique_ptr<VertConstraint> vert;

    // Takes the control's rectangle in the dialog's client coordinates; false when the
    // control is missing.
    bool measure(HWND dialog);
};

class ConstraintList {
public:
    explicit ConstraintList(HWND dialog = nullptr) : dialog_(dialog) {}
    void setDialog(HWND dialog) { dialog_ = dialog; }
    void add(int id, const HorzConstraint& horz, const VertConstraint& vert);
    void setBaseSize(int width, int height);
    // Measures every entry in order, stopping at the first failure; the result is kept.
    bool measure();
    // Lays the controls out for a client size; a size below the base size counts as the base.
    void apply(int width, int height, int scrollX = 0, int scrollY = 0);
    bool measured() const { return measured_; }
    bool empty() const { return entries_.empty(); }

private:
    HWND dialog_;
    int baseWidth_ = 0;
    int baseHeight_ = 0;
    bool measured_ = false;
    std::vector<ControlConstraint> entries_;
};

class FlexDialog : public CDialog {
public:
    FlexDialog(UINT templateId, CWnd* parent, int validateArgument = 0);

    void addConstraint(int id, const HorzConstraint& horz, const VertConstraint& vert);
    // True to accept the dialog's data; the base always accepts.
    virtual bool validate(int argument);
    virtual void setValidateArgument(int argument) { validateArgument_ = argument; }

    SIZE minimumTrackSize() const { return minTrack_; }
    bool applyEnabled() const { return applyEnabled_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Exchanges and validates; true when both pass.
    bool saveAndValidate();
    void setApplyEnabled(bool enabled);

private:
    RECT gripRect() const;

    ConstraintList constraints_;
    SIZE minTrack_{};
    bool applyEnabled_ = false;
    int validateArgument_;
    bool sizingFrame_ = false;
};

class ResizeHandler : public Subclasser {
public:
    explicit ResizeHandler(CWnd* dialog);
    void addConstraint(int id, const HorzConstraint& horz, const VertConstraint& vert);
    // Hooks the dialog at its current client size and asks it (else its parent) to record its
    // size as the minimum; call from the dialog's initialisation, after MinMaxHandler::attach.
    void attach();

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWnd* dialog_;
    ConstraintList constraints_;
};

class MinMaxHandler : public Subclasser {
public:
    explicit MinMaxHandler(CWnd* window) : window_(window) {}
    void attach();
    SIZE minimumTrackSize() const { return minTrack_; }

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWnd* window_;
    SIZE minTrack_{};
};

}  // namespace BRReusable::MFCHelpers
