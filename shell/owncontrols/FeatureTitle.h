#pragma once
// The title of a feature's button on the Home page.

#include <string>

namespace kez {

class GuiControl;

// A feature's title: a clickable, word-wrapped TocText in Verdana bold italic, 20 pixels high
// on screens narrower than 1024 pixels, else 32, in the "Home" colour on white; its control id
// is the feature's name id.
GuiControl* makeFeatureTitle(const std::string& text, int controlId);

}  // namespace kez
