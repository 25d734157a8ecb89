#pragma once
// What a typed cell of an estimate-line grid does to its line: a new row's line made, the
// description, the item type with its defaults, quantities, prices, labor times and
// percentages checked and stored; a refused value is shown in its message and the cell gets
// the stored value back. The worksheet's estimate grid and the shop job dialog share it.

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/Wnd.h"

namespace kez {

class EstimateNode;
class EstimateRateValues;
class EstimateTable;

class LineCellEditor {
public:
    struct Hooks {
        // Takes the line of a new row into the estimate or job; false refuses it.
        std::function<bool(std::unique_ptr<EstimateNode>)> addLine;
        // The rates that turn a labor price typed into hours (null: none).
        std::function<const EstimateRateValues*()> rates;
        // Told after every change the grid shows (the totals repaint).
        std::function<void()> changed;
        // Told of a description taken for a row.
        std::function<void(int row, const std::string& text)> described;
    };

    LineCellEditor(EstimateTable& grid, CWnd& owner, Hooks hooks)
        : grid_(grid), owner_(owner), hooks_(std::move(hooks))
    {
    }

    // The text typed into the cell: true when it was taken (or changed nothing), false when it
    // was refused.
    bool commit(int column, int row, const std::string& text);

private:
    void changed()
    {
        if (hooks_.changed)
            hooks_.changed();
    }
    // A refused value: the message, the cell shows `shown` again.
    void refuse(int code, unsigned helpId, const char* text, int column, int row,
                const std::string& shown);
    bool commitNewLine(int column, int row, const std::string& text);
    bool commitType(EstimateNode& line, int row, const std::string& text);
    bool commitNumber(EstimateNode& line, int column, int row, std::string text);

    EstimateTable& grid_;
    CWnd& owner_;
    Hooks hooks_;
};

}  // namespace kez
