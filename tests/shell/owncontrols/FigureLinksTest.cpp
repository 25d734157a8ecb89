// The piece buttons of an image figure in the order of the image's turn, and the walks over a
// window's jump links.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shell/owncontrols/ImgInfo.h"
#include "shell/owncontrols/JumpStore.h"

namespace kez {
namespace {

// Buttons b0.. with ids 430.. (the figure map keeps the figure for each id).
ImgInfo figureOf(int rows, int columns, int rotation, ImageFigure& figure)
{
    // The struct cannot be copied, because the vector owns its buttons, so it leaves this function
    // by move. The figure is held by address alone, which is why each test declares it before the
    // info and so lets it live longer.
    ImgInfo info;
    info.rows = rows;
    info.columns = columns;
    info.pieces = rows * columns;
    info.rotation = rotation;
    info.figure = &figure;
    for (int i = 0; i < rows * columns; ++i)
        info.buttons.push_back(std::make_unique<AButton>(RECT{0, 0, 40, 20}, "b" + std::to_string(i),
                                                         430 + i, &figure, AButton::kPushButton));
    return info;
}

// One grid with its turn, the grid expected afterwards, and the captions expected from the first
// position to the last.
struct OrderCase {
    int rows, columns, rotation;
    int rowsAfter, columnsAfter;
    std::vector<std::string> order;
};

TEST(ImgInfoTest, OrdersAndRenumbersButtonsForTheTurn)
{
    // Take 2x3 as rows b0 b1 b2 and b3 b4 b5. Turn 0 reads it column by column: b0 b3, b1 b4, b2
    // b5. Turn 3 makes it 3x2 and puts the lower row first. Rows and columns change places for
    // turns 1 and 3.
    const OrderCase cases[] = {
        {1, 1, 1, 1, 1, {"b0"}},
        {2, 3, 0, 2, 3, {"b0", "b3", "b1", "b4", "b2", "b5"}},
        {1, 3, 1, 3, 1, {"b2", "b1", "b0"}},
        {2, 2, 2, 2, 2, {"b2", "b3", "b0", "b1"}},
        {1, 3, 3, 3, 1, {"b0", "b1", "b2"}},
        {2, 3, 3, 3, 2, {"b3", "b4", "b5", "b0", "b1", "b2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns << " turn " << c.rotation);
        ImageFigure figure;
        ImgInfo info = figureOf(c.rows, c.columns, c.rotation, figure);
        info.orderButtons();
        EXPECT_EQ(info.rows, c.rowsAfter);
        EXPECT_EQ(info.columns, c.columnsAfter);
        // Stops the test on a wrong size, since the loop below indexes the buttons by the expected
        // count.
        ASSERT_EQ(info.buttons.size(), c.order.size());
        for (size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(info.buttons[i]->caption(), c.order[i]);
            // The id belongs to the position and not to the button: after turn 1 of 1x3, b2 was
            // made with 432 but now has 430.
            EXPECT_EQ(info.buttons[i]->controlId(), 430 + static_cast<int>(i));
        }
    }
}

// Figure buttons past the 70th leave the command range 430 to 499 for ids no command takes; a
// figure whose buttons straddle the two keeps its ids in order after turning.
TEST(ImgInfoTest, ButtonsPastTheSeventiethTakeIdsOfTheirOwn)
{
    // Indices 0 to 69 give 430 + index; from 70 on the id is 8000 + (index - 70), so 4069 gives
    // 11999. Indices outside 0 to 4069 give -1.
    const struct {
        int index, id;
    } cases[] = {{-1, -1}, {0, 430}, {69, 499}, {70, 8000}, {4069, 11999}, {4070, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(figureButtonId(c.index), c.id) << c.index;
        // -1 marks a bad index at either end, so it has no single index to map back to.
        if (c.id >= 0) {
            EXPECT_EQ(figureButtonIndex(c.id), c.index) << c.id;
        }
    }
    for (int id : {429, 500, 7999, 12000})
        EXPECT_EQ(figureButtonIndex(id), -1) << id;

    ImageFigure figure;
    ImgInfo info = figureOf(1, 3, 1, figure);
    // Indices 68, 69 and 70 give 498, 499 and 8000. Counting up from the first id would give the
    // third button 500, which belongs to no button.
    for (int i = 0; i < 3; ++i)
        info.buttons[static_cast<size_t>(i)]->setControlId(figureButtonId(68 + i));
    info.orderButtons();
    const std::vector<std::string> order{"b2", "b1", "b0"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.buttons[i]->caption(), order[i]);
        EXPECT_EQ(info.buttons[i]->controlId(), figureButtonId(68 + static_cast<int>(i)));
    }
}

TEST(ImgInfoTest, AGridThatDoesNotHoldTheButtonsKeepsTheirOrder)
{
    ImageFigure figure;
    ImgInfo info = figureOf(1, 3, 0, figure);
    // The grid now asks for 1 x 5 = 5 buttons while the vector holds 3, so ordering by grid
    // position would reach past its end.
    info.columns = 5;
    info.orderButtons();
    EXPECT_EQ(info.buttons[0]->caption(), "b0");
    EXPECT_EQ(info.buttons[2]->caption(), "b2");
}

TEST(JumpStoreIteratorTest, WalksForwardsAndBackwardsAndStopsAtTheEnds)
{
    JumpStore store;
    JumpStoreIterator empty(store);
    EXPECT_EQ(empty.first(), nullptr);
    EXPECT_EQ(empty.last(), nullptr);

    // The tops 0, 0 and 5 already rise, so the order of adding and the order from top to bottom
    // agree here.
    store.add(std::make_unique<AHyperlink>(RECT{0, 0, 10, 10}, nullptr));
    store.add(std::make_unique<AMetalink>(RECT{0, 0, 10, 10}, nullptr));
    store.add(std::make_unique<AAnnotationlink>(RECT{5, 5, 20, 20}, 7));

    std::vector<int> forwards;
    JumpStoreIterator walk(store);
    // first() both starts the walk and returns a link; null ends it, and asking once more still
    // gives null.
    for (AJumplink* link = walk.first(); link; link = walk.next())
        forwards.push_back(link->kind);
    EXPECT_EQ(forwards, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(walk.next(), nullptr);

    std::vector<int> backwards;
    // The same iterator is used again: last() starts afresh from the end even though the forward
    // walk has run out.
    for (AJumplink* link = walk.last(); link; link = walk.previous())
        backwards.push_back(link->kind);
    EXPECT_EQ(backwards, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(walk.previous(), nullptr);

    // Walking back finds the area added last where areas overlap; the store's own test the first.
    JumpStoreIterator back(store);
    AJumplink* hit = nullptr;
    // The point 8,8 lies in all three areas. Left and top edges count as inside, right and bottom
    // edges do not.
    for (AJumplink* link = back.last(); link && !hit; link = back.previous())
        if (8 >= link->rect.left && 8 < link->rect.right && 8 >= link->rect.top && 8 < link->rect.bottom)
            hit = link;
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->kind, kAnnotationArea);
    EXPECT_EQ(hit->key, 7);
    EXPECT_EQ(store.hitTest(POINT{8, 8})->kind, kHyperlinkArea);
}

}  // namespace
}  // namespace kez
