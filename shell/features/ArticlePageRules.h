#pragma once
// The rules the article pages share, whether the article is markup text or HTML: the panes and
// title line when an article is shown, the help topic by the feature, the figure or table a
// figure button opens in the other pane, and the image beside the article when a note is made.

#include <cstdint>

#include "data/DbNode.h"

namespace kez {

class Feature;

// An article without figures gets the whole frame; the left title line names the article
// unless the caption already does.
void showArticleTitle(const DbNode& article);

// The help topic of an article page of the feature: by information type in descriptions and
// repair, by feature type otherwise.
int articleHelpId(Feature* feature);

// Shows the figure at the data-base offset and piece in the feature's image page, or for a piece
// below 0 the table at the offset in its table page, each for the article. Data-base errors are
// reported through the application.
void showArticleFigure(Feature* feature, const DbNode& article, std::int32_t offset, int piece);

// The id of the image node the image page of the second pane shows; 0 when it shows none.
int imageIdInOtherPane();

// The main frame's tool bar, off while notes are being placed.
void enableToolBarForPlacing(bool placing);

}  // namespace kez
