/*
 * Holds the two CSS texts that style elements before a page's own rules do. DefaultStyles in
 * DocumentLayout.cpp parses them separately: it merges the first into one style per element name
 * and leaves most of the second to be matched in context. A rule in the first sheet with a parent
 * selector, an attribute, a media query or a var() makes it give up the merge and let litehtml
 * match everything.
 */
#include "platform/browser/DefaultStyle.h"

namespace platform::browser {

// Text alignment starts afresh at a table, so a CENTER around it does not centre the text in its
// cells, while a cell inherits the alignment of its row.
const char* const kDefaultStyleSheet = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3,
h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, listing, xmp, plaintext {
    display: block;
}
head, script, style, title, meta, link, base, noembed, param, option, optgroup, map, area,
datalist, template { display: none; }
html { color: black; }
body { margin: 8px; line-height: normal; }
li { display: list-item; }
table { display: table; border-spacing: 2px; border-collapse: separate; text-indent: 0;
    text-align: left; }
caption { display: table-caption; text-align: center; }
tr { display: table-row; vertical-align: inherit; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
td { text-align: inherit; }

h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: .83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: .67em; margin: 2.33em 0; font-weight: bold; }
p, blockquote, ul, ol, dl, dir, menu { margin: 1em 0; }
blockquote { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
ol, ul, dir, menu { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
center { text-align: center; }

b, strong { font-weight: bold; }
i, cite, em, var, address, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
pre, tt, code, kbd, samp, listing, xmp, plaintext { font-family: monospace; }
pre, listing, xmp, plaintext { white-space: pre; margin: 1em 0; }
nobr { white-space: nowrap; }

hr { border: 1px inset #808080; margin: .5em auto; height: 0; }
img { display: inline-block; }
input, select, textarea, button { display: inline-block; font-family: Arial; font-size: 13px;
    vertical-align: baseline; }
iframe { display: inline-block; border: 2px inset #808080; }
fieldset { margin: 0 2px; padding: .35em .625em .75em; border: 2px groove #c0c0c0; }
)css";

// Two type names outweigh the single one of the first sheet, and three outweigh two: a list at the
// third level of UL gets squares, not circles. The link rules are recognised by their exact form,
// one condition on "a", and merged.
const char* const kDefaultContextStyleSheet = R"css(
ol ul, ul ol, ul ul, ol ol { margin-top: 0; margin-bottom: 0; }
ul ul { list-style-type: circle; }
ul ul ul { list-style-type: square; }

a:link { color: #0000ff; text-decoration: underline; cursor: pointer; }
a:visited { color: #800080; text-decoration: underline; cursor: pointer; }
a[href] { color: #0000ff; text-decoration: underline; cursor: pointer; }
)css";

}  // namespace platform::browser
