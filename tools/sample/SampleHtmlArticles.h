#pragma once
// HTML articles of the sample beside "Disc Brakes": a figure cut into 6 pieces in 2 rows, an
// article of 75 figures, and a hostile article (markup characters in captions and headings, a
// style sheet naming a path, a figure reference that is no image, a link without a target).

#include <vector>

#include "tools/sample/AdbWriter.h"

namespace kez::sample {

// The style sheet the sample's HTML articles name ("br:style_sheet=kez_article").
inline constexpr const char* kSampleStyleSheet = "kez_article";

// The articles, in the order they follow "Disc Brakes"; `notAnImage` is any block that is no
// image record (the hostile article refers to it as a figure).
std::vector<BlockRef> addSampleHtmlArticles(AdbWriter& w, BlockRef notAnImage);

}  // namespace kez::sample
