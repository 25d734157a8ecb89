#pragma once
// The figure of an image inside a page's text: one button per piece of the image, laid out in
// the image's rows and columns and ordered for the turn of its first piece.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pages/CommandStringElements.h"
#include "resources/kez/PageViewResources.h"
#include "shell/owncontrols/AButton.h"

namespace kez {

class CommandStringFigure;

// The control id of a page's figure button by its place among the page's buttons (from 0): 430
// to 499 for the first 70, then ids that no command of the program takes; -1 past the last.
int figureButtonId(int index);
// The place of a figure button's id; -1 for an id that is no figure button's.
int figureButtonIndex(int id);

struct ImgInfo {
    // Puts the buttons in the order they are shown in for the rotation: a quarter or three
    // quarters turn swaps rows and columns; the buttons take their ids again in the new order.
    void orderButtons();

    std::vector<std::unique_ptr<AButton>> buttons;  // one per piece, in piece order until ordered
    std::string caption;
    // The caption as a window wraps it into the room beside or above the buttons; empty: the
    // caption on one line.
    std::vector<std::string> captionLines;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t pieces = 0;  // 1 for a table figure
    std::int32_t buttonHeight = 0;
    std::int32_t buttonWidth = 0;
    CommandStringFigure* figure = nullptr;
    std::int32_t rotation = 0;  // quarter turns of the first piece, 0 to 3
};

// The figure element of an image in a command string.
class ImageFigure : public CommandStringFigure {
public:
    std::unique_ptr<ImgInfo> info;
};

}  // namespace kez
