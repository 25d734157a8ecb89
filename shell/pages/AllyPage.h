#pragma once
// The partner page (page type 18): a picture button and a description for the maker's online
// service and each alliance partner, one below the other. Showing it marks the partner page
// as seen, which the contents' partner row shows. The buttons send 42000 to 42004, which no
// part of the program answers.

#include <string>

#include "shell/features/Page.h"

namespace kez {

class TocText;

class AllyPage : public Page {
public:
    AllyPage(GuiView* view, Feature* feature) : Page(view, feature, kAllyPageType) {}

    void fill() override;
    void reset() override;
    int helpId() const override;

    // One row: the picture button at the row position, the description to its right.
    void addPartnerRow(TocText* text, const std::string& bitmapName, int commandId);
    // Where the next row goes.
    int nextTop() const { return y_; }

private:
    int x_ = 0;
    int y_ = 0;
};

// Makes the factory build partner pages.
void registerAllyPage();

}  // namespace kez
