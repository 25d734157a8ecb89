/*
 * Makes a page object from a type number through a table of registered makers. Each public creator
 * accepts its own group of types, answers null for the others, and passes the rest to one shared
 * lookup.
 */
#include "shell/features/PageFactory.h"

#include "shell/features/DbFeature.h"

namespace kez {

PageFactory& PageFactory::instance()
{
    static PageFactory factory;
    return factory;
}

Page* PageFactory::make(Feature* feature, GuiView* view, FeatureCommands* navigation,
                        int pageType)
{
    auto it = makers_.find(pageType);
    // An entry holding an empty function counts as no maker, because calling it would throw.
    if (it == makers_.end() || !it->second)
        return nullptr;
    return it->second(feature, view, navigation, pageType);
}

Page* PageFactory::createPage(Feature* feature, GuiView* view, int pageType)
{
    switch (pageType) {
    case 1: case 11: case 18: case 21: case 22:
        return make(feature, view, nullptr, pageType);
    default:
        return nullptr;
    }
}

Page* PageFactory::createDbPage(Feature* feature, GuiView* view, int pageType)
{
    bool made = (pageType >= 2 && pageType <= 10) || pageType == 15 || pageType == 16 ||
                pageType == 17 || pageType == 19;
    if (!made)
        return nullptr;
    auto* dbFeature = dynamic_cast<DbFeature*>(feature);
    // A null owner or one that is no DbFeature gives null navigation, and the maker is still
    // called.
    FeatureCommands* navigation = dbFeature ? static_cast<FeatureCommands*>(dbFeature) : nullptr;
    return make(feature, view, navigation, pageType);
}

Page* PageFactory::createAftermarketPage(Feature* feature, GuiView* view, int pageType)
{
    return pageType == 20 ? make(feature, view, nullptr, pageType) : nullptr;
}

}  // namespace kez
