#pragma once
// A boxed label of a dialog: a title band over rows of label and value, the values lined up
// past the widest label.

#include <string>
#include <vector>

#include "platform/framework/Controls.h"

namespace kez {

class CVRMLabel : public CStatic {
public:
    static constexpr COLORREF kTitleBandColor = RGB(255, 255, 112);
    // Labels start this far from the left; values this far past the widest label.
    static constexpr int kLabelIndent = 5;
    static constexpr int kValueGap = 10;

    CVRMLabel() = default;

    void setTitle(const std::string& text);
    // The owner sizes the rows (setRowCount); a row outside them is ignored.
    void setRowCount(int rows);
    void setLabel(int row, const std::string& text);
    void setValue(int row, const std::string& text);
    int rowCount() const { return static_cast<int>(labels_.size()); }

protected:
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    void setRowText(std::vector<std::string>& texts, int row, const std::string& text);

    std::string title_;
    std::vector<std::string> labels_;
    std::vector<std::string> values_;
    COLORREF titleText_ = RGB(0, 0, 0);
    COLORREF titleBand_ = kTitleBandColor;
    COLORREF rowText_ = RGB(0, 0, 0);
    COLORREF body_ = RGB(255, 255, 255);
};

}  // namespace kez
