#pragma once
// Where a page of a type is shown, and whether the page already there is kept.

namespace kez {

class Feature;
class Page;

// How a page of the type stands among the panes: 0 alone in the single view, 1 in a split
// layout, 2 in the three-pane layout, 3 alone unless the estimate feature shows it.
int pageReuseClass(int pageType);

// Shows a page of the type for the feature (the current feature owns what is kept): the page
// already in the pane when it has that type and owner (reset), otherwise a new one.
Page* placePage(Feature& feature, int pageType);

}  // namespace kez
