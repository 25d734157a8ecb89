#pragma once
// For the tests that drive the worksheet inside Kez: Kez's estimate host without an update agent,
// and what a user does there: typing into the estimate's grid, a new shop job made in the shop
// job dialog.

#include <memory>
#include <string>

#include "estimates/EstimateNode.h"
#include "estimates/worksheet/CustomItemDlg.h"
#include "estimates/worksheet/EstimateTable.h"
#include "estimates/worksheet/KezEstimateHost.h"
#include "platform/framework/Wnd.h"
#include "platform/gui/Robot.h"

namespace kez::test {

// Kez's estimate host with the update agent's events dropped (a test runs no agent, and Kez
// without one ends).
class QuietEstimateHost : public KezEstimateHost {
public:
    void reportToUpdateAgent(int, const std::string&) override {}
};

// The text typed into the cell, then Tab, which commits it.
inline void typeCell(EstimateTable& grid, int column, int row, const std::string& text)
{
    grid.SetFocus();
    grid.setCurrentCell(0, column, row);
    platform::Robot::type(text);
    platform::Robot::key(VK_TAB);
    platform::Robot::pump();
}

// The line type of the row chosen from the second column's list (F2 opens it), then Tab.
inline void chooseItem(EstimateTable& grid, int row, int item)
{
    grid.SetFocus();
    grid.setCurrentCell(0, EstimateTable::kType, row);
    platform::Robot::key(VK_F2);
    CHGrid* list = grid.cellControl(EstimateTable::kType);
    for (int guard = 0; list->message1234() < item && guard < 20; ++guard)
        platform::Robot::key(VK_DOWN);
    platform::Robot::key(VK_TAB);
    platform::Robot::pump();
}

// Answers the modal windows of a new shop job: the shop job dialog gets one line, two wiper
// blades at 12.50, and OK; any other box OK.
inline void answerNewShopJob(HWND box)
{
    if (auto* dialog = dynamic_cast<CustomItemDlg*>(CWnd::FromHandlePermanent(box))) {
        auto part = std::make_unique<EstimateNode>();
        part->setKind(EstimateNode::PartKind);
        part->setTaxClass(EstimateNode::PartsTaxed);
        part->setDescription("Wiper blades");
        part->setQuantity("2");
        part->setTypedPrice("12.50");
        dialog->job()->addChild(std::move(part));
        dialog->grid().reload();
    }
    platform::Robot::click(box, IDOK);
}

}  // namespace kez::test
