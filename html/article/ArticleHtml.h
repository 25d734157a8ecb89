#pragma once
// The rewriting of an HTML article's text into HTML the browser control shows. The articles
// refer to the data base and the program through "br:" links; the rewrites turn style sheets
// into files of the picture folder, figure placeholders into tables of figure buttons, empty
// hyperlinks into "SEE: " and the target's heading, metalinks without a target into their
// text, and paragraph marks into note marks. Each rewrite searches its expression match after
// match and copies the text between matches unchanged.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "data/DbNode.h"
#include "data/ImageNode.h"
#include "resources/kez/PageViewResources.h"

namespace kez {

// The two links of an article's text. A hyperlink leads to the best of its paths even when none
// shares a beginning with the article's own (a link to the component the article stands in); a
// metalink only to a path that does.
enum class LinkKind { Hyperlink, Metalink };

// The node a link list at the offset leads to for the vehicle; empty when there is none or the
// offset holds no link list.
DbNode linkTarget(const DbNode& article, std::int32_t offset, LinkKind kind);

// The figures an article's buttons show, by the data-base offset of their image records.
using ArticleImageMap = std::map<std::int32_t, std::shared_ptr<ImageNode>>;
// The notes of an article by paragraph number, each the note's index among the node's notes
// (AppCommandSeams); notes without a paragraph are -1, -2, ... in the order they are listed.
using ArticleAnnotationMap = std::map<int, int>;

// The first figure button's id; the article window handles ids up to kLastImageButtonId.
inline constexpr int kFirstImageButtonId = ID_FIGURE_BUTTON_FIRST;
inline constexpr int kLastImageButtonId = ID_FIGURE_BUTTON_LAST;

// "br:style_sheet=NAME" (with its quotes) becomes "file://" and the style sheet's path. A name
// that is not a plain file name (a folder separator, "." or "..") becomes an empty reference.
void rewriteStyleSheets(std::string& html);

// Each figure placeholder becomes a table of one button per piece (ids from 430, the pressed
// one drawn pressed) under or beside the caption; the map gains each figure. A placeholder
// whose offset holds no image is dropped. Answers the number of buttons made.
int buildImageTables(std::string& html, const DbNode& article, int pressedId,
                     ArticleImageMap& imageMap);

// An empty hyperlink gains "SEE: " and its target's heading; one whose list holds no path for
// the vehicle is dropped.
void rewriteHyperlinks(std::string& html, const DbNode& article);

// A metalink without a target for the vehicle is reduced to its text.
void rewriteMetalinks(std::string& html, const DbNode& article);

// The note marks: one per note without a paragraph at the top of the body, one per paragraph
// mark, and in placing mode a second mark after each that adds or edits the note.
void addAnnotationButtons(std::string& html, const ArticleAnnotationMap& annotations,
                          bool placing);

// The HTML of a node and every node below it: a heading per table of contents or information
// type (h1, h2, then h3 for every deeper level) when headings is set, and the body of each
// article (a bulletin's articles too, under no heading), rewritten for printing with every
// button unpressed. A node reached twice counts once; the walk keeps its own stack.
std::string buildTreeHtml(const DbNode& node, int depth, ArticleImageMap& imageMap,
                          bool headings);

// The document printed for a node: the head of its first article (its style sheet and title),
// the tree's HTML, and that article's tail.
std::string articleTreeHtml(const DbNode& node, ArticleImageMap& imageMap);

// The picture folder (the installation folder and the folder name of the resources) and its
// files, joined as plain text.
std::string pictureFolder();
std::string styleSheetPath(const std::string& name);
std::string imageButtonPicture(bool pressed);
std::string annotationPicture(bool hasAnnotation, bool placing);
std::string placingPicture(bool hasAnnotation);

}  // namespace kez
