/*
 * Turns an article's stored text into HTML with local picture files, figure buttons and resolved
 * links, and assembles the printout of a whole tree of nodes. The rewrites change the string in
 * place through one shared helper, which hands each regular-expression match to a callback; a
 * callback that appends nothing drops its match. Offsets captured from "br:" addresses are looked
 * up in the article's data base, and data-base exceptions from a lookup are caught, so a bad link
 * or figure costs only itself. Tree printing cuts out each article's body, runs the rewrites on it
 * and gathers the figures in the caller's map.
 */
#include "html/article/ArticleHtml.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <boost/regex.hpp>

#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/KezException.h"
#include "data/NodePath.h"
#include "images/dbimage/DbImage.h"
#include "platform/browser/Serializer.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/KezResources.h"
#include "shell/services/ProgramSession.h"
#include "shopserver/convert/Convert.h"

namespace kez {

namespace {

using platform::browser::escapeText;

const boost::regex kStyleSheet(R"re("br:style_sheet=([^"]+)")re", boost::regex::icase);
const boost::regex kImagePlaceholder(
    R"re(<a href="br:(\d+).image.offset"><img src="br:image_pushbutton"></a>)re",
    boost::regex::icase);
// The closing tag is a group of its own so that the rewrite can copy the match up to it and insert
// the link text in front of it.
const boost::regex kHyperlink(R"re(<a href="br:(\d+).hyper.offset">(</a>))re",
                              boost::regex::icase);
const boost::regex kMetalink(R"re(<a href="br:(\d+).meta.offset">([^<]*)(</a>))re",
                             boost::regex::icase);
const boost::regex kParagraphMark(R"(<br:para=(\d+)/>)", boost::regex::icase);
const boost::regex kBodyStart("<body>", boost::regex::icase);
// Boost's dot also matches line breaks, so a body of many lines is found; the lazy repeat ends at
// the first closing tag.
const boost::regex kBody("<body>(.*?)</body>", boost::regex::icase);

// Copies the text between matches unchanged and lets write append each match's replacement.
void rewriteEach(std::string& html, const boost::regex& expression,
                 const std::function<void(const boost::smatch&, std::string&)>& write,
                 size_t from = 0)
{
    // What lies before from is copied unsearched, so positions up to from still hold in the new
    // string.
    std::string out(html, 0, from);
    auto last = html.cbegin() + static_cast<std::ptrdiff_t>(from);
    for (boost::sregex_iterator it(last, html.cend(), expression), end; it != end; ++it) {
        const boost::smatch& match = *it;
        out.append(last, match[0].first);
        write(match, out);
        last = match[0].second;
    }
    // The iterator and last point into html, so the result grows in a separate string and replaces
    // html only after the final copy.
    out.append(last, html.cend());
    html = std::move(out);
}

// A decimal capture as an offset; none when it does not fit.
bool offsetOf(const boost::ssub_match& digits, std::int32_t& offset)
{
    const std::string text = digits.str();
    // Ten digits cannot overflow a long long, so stoll does not throw. 2147483647 passes the check
    // below and 2147483648 is refused.
    if (text.empty() || text.size() > 10)
        return false;
    long long value = std::stoll(text);
    if (value > INT32_MAX)
        return false;
    offset = static_cast<std::int32_t>(value);
    return true;
}

// A style-sheet name the picture folder holds: no folder part and not "." or "..".
bool plainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// The image record at the offset; none when the offset holds no image.
std::shared_ptr<ImageNode> imageAt(const DbNode& article, std::int32_t offset)
{
    // Both kinds of exception become a null image, so an offset without a figure loses its
    // placeholder while the rest of the article is still built.
    try {
        return DbImage::imageNodeAt(article.kezDb(), offset);
    } catch (const ImageException&) {
        return nullptr;
    } catch (const KezDbException&) {
        return nullptr;
    }
}

// The address carries both numbers: piece counts within one figure, ID runs on through the
// article. A pressedId that no button has, such as -1, draws them all unpressed.
void writeButton(std::string& out, const std::string& offsetText, int piece, int id,
                 int pressedId)
{
    out += "<a href=\"br:" + offsetText + ".image.offset%piece=" + std::to_string(piece) +
           "%ID=" + std::to_string(id) + "\"><img border=\"0\" src=\"file://" +
           imageButtonPicture(id == pressedId) + "\"></a>";
}

// In placing mode a second picture follows with the same anchor, so a click on either picture asks
// for the same key.
void writeMark(std::string& out, int key, bool has, bool placing)
{
    // The pictures are local files, named as addresses like the figure buttons' pictures.
    const std::string anchor =
        "<a href=\"br:show_anno(" + std::to_string(key) + ")\"><img src=\"file://";
    out += anchor + annotationPicture(has, placing) + "\" border=\"0\"></a>";
    if (placing)
        out += anchor + placingPicture(has) + "\" border=\"0\"></a>";
}

// The inside of the first body of a text; the whole text when it has none.
std::string bodyOf(const std::string& html)
{
    boost::smatch match;
    if (boost::regex_search(html, match, kBody))
        return match[1].str();
    return html;
}

// An article's HTML: a markup article converted.
std::string articleHtml(const DbNode& node)
{
    // A node that does not resolve to an article gives empty text, which callers treat like an
    // article without content.
    auto article = std::dynamic_pointer_cast<ArticleNode>(node.getReal());
    if (!article)
        return {};
    std::string text = article->text();
    if (article->isHtml())
        return text;
    ConversionContext context;
    // The conversion's diagnostics are swallowed here; only the converted text is used.
    context.diagnostics = [](DiagnosticStream, std::string_view) {};
    return convertArticle(text, Convert::Article, context).text;
}

}  // namespace

DbNode linkTarget(const DbNode& article, std::int32_t offset, LinkKind kind)
{
    try {
        auto path = article.findNodePath(offset, kind == LinkKind::Hyperlink
                                                     ? DbNode::PathMatch::BestOrAny
                                                     : DbNode::PathMatch::MatchingOnly);
        return path ? path->toDbNode() : DbNode();
    } catch (const KezDbException&) {
        return DbNode();
    }
}

void rewriteStyleSheets(std::string& html)
{
    rewriteEach(html, kStyleSheet, [](const boost::smatch& match, std::string& out) {
        const std::string name = match[1].str();
        // The match includes the surrounding quotes, so both results write their own pair. A name
        // "main" becomes the quoted address of main.css in the picture folder.
        out += plainFileName(name) ? "\"file://" + styleSheetPath(name) + "\"" : "\"\"";
    });
}

int buildImageTables(std::string& html, const DbNode& article, int pressedId,
                     ArticleImageMap& imageMap)
{
    // Ids run on across figures: a figure of one piece takes 430, a following one of four pieces
    // takes 431 to 434, and the function returns 5. A dropped placeholder uses up no id.
    int nextId = kFirstImageButtonId;
    rewriteEach(html, kImagePlaceholder, [&](const boost::smatch& match, std::string& out) {
        std::int32_t offset = 0;
        std::shared_ptr<ImageNode> image;
        if (offsetOf(match[1], offset))
            image = imageAt(article, offset);
        if (!image)
            return;
        const std::string offsetText = match[1].str();
        const std::string caption = escapeText(image->caption());
        const int pieces = image->splitPieces();
        if (pieces < 2) {
            out += "<table cellspacing=\"10\"><tr><td>";
            writeButton(out, offsetText, 0, nextId++, pressedId);
            out += "</td><td><b>" + caption + "</b></td></tr></table><br>";
        } else {
            // A row count of zero would divide by zero, hence the minimum of one. Six pieces in
            // two rows give three columns: pieces 0 to 2, then 3 to 5.
            const int rows = std::max<int>(image->splitRows(), 1);
            const int columns = pieces / rows;
            // The buttons stand in a cell: a parser moves what a row holds outside its cells
            // out of the table, which would part them from their caption and their printout.
            out += "<table cellspacing=\"10\"><thead><tr><td><b>" + caption +
                   "</b></td></tr></thead><tbody><tr><td>";
            int piece = 0;
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column)
                    writeButton(out, offsetText, piece++, nextId++, pressedId);
                out += "<br>";
            }
            out += "</td></tr></tbody></table><br>";
        }
        // A figure placed twice in the article gets buttons at both places but a single map entry,
        // the first one staying. This comes last because it may move image away.
        imageMap.try_emplace(offset, std::move(image));
    });
    return nextId - kFirstImageButtonId;
}

void rewriteHyperlinks(std::string& html, const DbNode& article)
{
    rewriteEach(html, kHyperlink, [&](const boost::smatch& match, std::string& out) {
        std::int32_t offset = 0;
        DbNode target;
        if (offsetOf(match[1], offset))
            target = linkTarget(article, offset, LinkKind::Hyperlink);
        if (target.empty())
            return;
        // Copies the opening tag without the closing one, so the heading lands inside the link.
        // The heading is escaped because it is plain text going into HTML.
        out.append(match[0].first, match[2].first);
        out += "SEE: " + escapeText(target.heading()) + "</a>";
    });
}

void rewriteMetalinks(std::string& html, const DbNode& article)
{
    rewriteEach(html, kMetalink, [&](const boost::smatch& match, std::string& out) {
        std::int32_t offset = 0;
        // An offset that does not fit counts as no target, so the link text stays readable without
        // an anchor.
        bool found = offsetOf(match[1], offset) &&
                     !linkTarget(article, offset, LinkKind::Metalink).empty();
        if (found)
            out += match[0].str();
        else
            out += match[2].str();
    });
}

void addAnnotationButtons(std::string& html, const ArticleAnnotationMap& annotations,
                          bool placing)
{
    boost::smatch body;
    size_t bodyEnd = 0;
    // The position just behind the opening body tag, or 0 when there is none, in which case the
    // marks go to the very start of the text.
    if (boost::regex_search(html, body, kBodyStart))
        bodyEnd = static_cast<size_t>(body[0].second - html.cbegin());
    std::string marks;
    int unplaced = 0;
    for (const auto& [key, annotation] : annotations)
        if (key < 0)
            ++unplaced;
    // The map would list -2 before -1, so the keys are counted first and then walked downwards.
    // With keys -2, -1 and 3, unplaced is 2 and the marks come out as -1, then -2.
    for (int key = -1; key >= -unplaced; --key) {
        writeMark(marks, key, annotations.count(key) != 0, placing);
        if (placing)
            marks += "<br>";
    }
    if (unplaced > 0)
        marks += "<br>";
    // The paragraph marks are replaced before the top marks go in. This rewrite leaves everything
    // before bodyEnd alone, so the position is still right for the insertion below.
    rewriteEach(
        html, kParagraphMark,
        [&](const boost::smatch& match, std::string& out) {
            std::int32_t paragraph = 0;
            if (!offsetOf(match[1], paragraph))
                return;
            writeMark(out, paragraph, annotations.count(paragraph) != 0, placing);
        },
        bodyEnd);
    html.insert(bodyEnd, marks);
}

std::string buildTreeHtml(const DbNode& node, int depth, ArticleImageMap& imageMap,
                          bool headings)
{
    static const char* const kLevels[] = {"h1", "h2", "h3"};
    std::string out;
    std::set<std::int32_t> seen;
    // A stack held in a vector instead of recursion, so a deep tree does not use up the call
    // stack. Each entry carries the heading level its node would get.
    std::vector<std::pair<DbNode, int>> pending{{node, depth}};  // the next node last
    std::vector<DbNode> children;
    while (!pending.empty()) {
        // The pair is moved into an object of its own, so it survives the pop and the later growth
        // of the vector.
        auto [current, level] = std::move(pending.back());
        pending.pop_back();
        // Besides printing a shared node once, this ends the walk when links between nodes form a
        // loop.
        if (!seen.insert(current.id()).second)
            continue;
        const int type = current.type();
        // A bulletin of several articles prints them all, under no heading of its own.
        if (type == TableOfContentsBlock || type == InformationTypeBlock ||
            type == BulletinBlock) {
            if (headings && type != BulletinBlock) {
                // Clamps the level to the table: below 0 gives h1, 2 and above give h3. The level
                // rises only when a heading was written, so children of a bulletin stay at its
                // level.
                const char* tag = kLevels[std::min(std::max(level, 0), 2)];
                out += std::string("<") + tag + ">" + escapeText(current.heading()) + "</" + tag +
                       "><br>";
                ++level;
            }
            children.clear();
            for (DbNode child = current.firstChild(); !child.empty(); child = child.sibling(0))
                children.push_back(child);
            // Pushed in reverse because the last entry is taken first; the children are then
            // printed in their own order, each with its whole subtree before the next sibling.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.emplace_back(*it, level);
        } else if (type == ArticleBlock) {
            std::string body = bodyOf(articleHtml(current));
            // No button has the id -1, so none is drawn pressed. Ids start again at the first one
            // for each article, while the image map is shared by the whole tree.
            buildImageTables(body, current, -1, imageMap);
            rewriteHyperlinks(body, current);
            rewriteMetalinks(body, current);
            rewriteStyleSheets(body);
            out += body;
        }
    }
    return out;
}

std::string articleTreeHtml(const DbNode& node, ArticleImageMap& imageMap)
{
    DbNode first = node;
    // Follows first children down to a leaf. If that leaf is no article its text is empty, and the
    // result is the tree's HTML without head or tail.
    for (DbNode child = first.firstChild(); !child.empty(); child = child.firstChild())
        first = child;
    const std::string text = articleHtml(first);
    std::string head, tail;
    boost::smatch match;
    if (boost::regex_search(text, match, kBody)) {
        // The head ends just after the opening body tag and the tail begins with the closing one,
        // so the tree's HTML stands inside a single body.
        head.assign(text.cbegin(), match[1].first);
        tail.assign(match[1].second, text.cend());
    }
    return head + buildTreeHtml(node, 0, imageMap, true) + tail;
}

std::string pictureFolder()
{
    // The installation folder as the registry holds it may lack its closing separator.
    std::string folder = installPath();
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    // Callers append file names directly, so the resource string has to bring its own closing
    // separator.
    return folder + fw::loadResourceString(IDS_PICTURE_FOLDER);
}

std::string styleSheetPath(const std::string& name) { return pictureFolder() + name + ".css"; }

std::string imageButtonPicture(bool pressed)
{
    return pictureFolder() + (pressed ? "image_btn_dn.gif" : "image_btn.gif");
}

std::string annotationPicture(bool hasAnnotation, bool placing)
{
    // An existing note decides first; the bold picture appears only for a missing note in placing
    // mode.
    const char* name = hasAnnotation ? "anno.gif" : placing ? "no_anno_bold.gif" : "no_anno.gif";
    return pictureFolder() + name;
}

std::string placingPicture(bool hasAnnotation)
{
    return pictureFolder() + (hasAnnotation ? "click_to_edit.gif" : "click_to_add.gif");
}

}  // namespace kez
