/*
 * Treats two ranges of control ids as one run of button indexes, and sorts a figure's buttons for
 * its rotation. The sort moves the buttons into a new list, deals the old sequence of ids out
 * again in that order, and then replaces the old list.
 */
#include "shell/owncontrols/ImgInfo.h"

namespace kez {

namespace {

constexpr int kCommandRangeButtons = ID_FIGURE_BUTTON_LAST - ID_FIGURE_BUTTON_FIRST + 1;
constexpr int kMoreButtons = ID_FIGURE_BUTTON_MORE_LAST - ID_FIGURE_BUTTON_MORE_FIRST + 1;

}  // namespace

int figureButtonId(int index)
{
    if (index < 0 || index >= kCommandRangeButtons + kMoreButtons)
        return -1;
    if (index < kCommandRangeButtons)
        return ID_FIGURE_BUTTON_FIRST + index;
    // Index 70, the first past the 70 ids of the first range, gives ID_FIGURE_BUTTON_MORE_FIRST.
    return ID_FIGURE_BUTTON_MORE_FIRST + index - kCommandRangeButtons;
}

int figureButtonIndex(int id)
{
    if (id >= ID_FIGURE_BUTTON_FIRST && id <= ID_FIGURE_BUTTON_LAST)
        return id - ID_FIGURE_BUTTON_FIRST;
    if (id >= ID_FIGURE_BUTTON_MORE_FIRST && id <= ID_FIGURE_BUTTON_MORE_LAST)
        return kCommandRangeButtons + id - ID_FIGURE_BUTTON_MORE_FIRST;
    return -1;
}

void ImgInfo::orderButtons()
{
    const int n = static_cast<int>(buttons.size());
    if (n <= 1)
        return;
    // The swap precedes the grid check, so rows and columns stay swapped even when the order is
    // kept.
    if (rotation == 1 || rotation == 3)
        std::swap(rows, columns);
    const int r = rows;
    const int k = columns;
    // A grid that does not hold the buttons exactly keeps their order.
    if (r <= 0 || k <= 0 || r * k != n)
        return;
    // The ids in the order the buttons were made, whichever range they lie in.
    std::vector<int> ids;
    for (const auto& button : buttons)
        ids.push_back(button->controlId());
    std::vector<std::unique_ptr<AButton>> ordered(static_cast<size_t>(r * k));
    auto take = [&](int from) { return std::move(buttons[static_cast<size_t>(from)]); };
    if (rotation == 0) {
        // Reads the grid column by column: 2 rows of 3 give pieces 0, 3, 1, 4, 2, 5.
        for (int j = 0; j < r; ++j)
            for (int c = 0; c < k; ++c)
                ordered[static_cast<size_t>(c * r + j)] = take(j * k + c);
    } else if (rotation == 1) {
        for (int i = 0; i < r * k; ++i)
            ordered[static_cast<size_t>(i)] = take(n - 1 - i);
    } else {
        // With r = 2 and k = 3 the pieces come out as 4, 5, 2, 3, 0, 1.
        size_t next = 0;
        for (int column = k - 1; column >= 0; --column)
            for (int c = 0; c < r; ++c)
                ordered[next++] = take(column * r + c);
    }
    for (int i = 0; i < r * k; ++i)
        ordered[static_cast<size_t>(i)]->setControlId(ids[static_cast<size_t>(i)]);
    buttons = std::move(ordered);
}

}  // namespace kez
