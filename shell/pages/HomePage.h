#pragma once
// The Home page: a picture button and a title for every feature of the main list but Home, one
// below the other, and the logo in the lower right.

#include "shell/features/Page.h"
#include "resources/kez/HelpTopics.h"

#include <string>

namespace kez {

class GuiControl;

class HomePage : public Page {
public:
    HomePage(GuiView* view, Feature* feature) : Page(view, feature, kHomePageType) {}

    void fill() override;
    void reset() override;
    int helpId() const override { return IDH_HOME_PAGE; }

    // Where the next button goes.
    int nextTop() const { return y_; }

private:
    void addFeatureButton(GuiControl* title, const std::string& pictureName, UINT nameId);

    int x_ = 0;
    int y_ = 0;
};

// Makes the factory build Home pages.
void registerHomePage();

}  // namespace kez
