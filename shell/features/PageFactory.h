#pragma once
// The page factory: makes a page from its type code. The page classes of the other parts of the
// program register their makers here; a type whose page nobody registered yet gives no page,
// like a type the factory does not make.

#include <functional>
#include <map>

namespace kez {

class Feature;
class FeatureCommands;
class GuiView;
class Page;

class PageFactory {
public:
    // The maker of a page: owner (may be null), the view, the owner's navigation (data-base
    // pages only; null otherwise) and the page type.
    using Maker = std::function<Page*(Feature*, GuiView*, FeatureCommands*, int pageType)>;

    static PageFactory& instance();

    // Pages of plain features: types 1, 11, 18, 21 and 22.
    Page* createPage(Feature* feature, GuiView* view, int pageType);
    // Pages of data-base features: types 2 to 10, 15, 16, 17 and 19, each given the owner's
    // navigation.
    Page* createDbPage(Feature* feature, GuiView* view, int pageType);
    // The aftermarket-parts feature's page: type 20.
    Page* createAftermarketPage(Feature* feature, GuiView* view, int pageType);

    void registerPage(int pageType, Maker maker) { makers_[pageType] = std::move(maker); }
    void unregisterPage(int pageType) { makers_.erase(pageType); }

private:
    Page* make(Feature* feature, GuiView* view, FeatureCommands* navigation, int pageType);

    std::map<int, Maker> makers_;
};

}  // namespace kez
