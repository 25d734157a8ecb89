/*
 * Turns a tree of page groups into HTML by filling template files depth first, and turns data-base
 * nodes into HTML whose references point back at the server. finishPage stores the URL prefix and
 * the data base and then starts renderGroups, which calls itself for children and nodeContent for
 * a "DisplayNode" attribute. nodeContent picks markupContent or htmlArticleContent, and both reach
 * linkHtml for their references. The prefix, the data base and the open link are members shared
 * along this path, so the first two must be set before anything is rendered.
 */
#include "shopserver/pages/PageBuilder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/DataFolders.h"
#include "data/DbNode.h"
#include "data/ImageNode.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/NodePath.h"
#include "platform/os/Registry.h"
#include "shopserver/convert/Convert.h"
#include "shopserver/convert/HtmlTags.h"
#include "shopserver/convert/IsoArticleReader.h"
#include "shopserver/pages/TemplateFile.h"

namespace kez {

namespace {

constexpr char kTsbHeader[] = "<tr><th>Date</th><th>Number</th><th>Title</th></tr>";
constexpr char kPromHeader[] =
    "<tr align=\"Left\"><th>Scan</th><th>Prom</th><th>Prom</th><th>Prom</th>"
    "<th colspan=\"2\">Superseding</th><th>TSB</th></tr>"
    "<tr align=\"Left\"><th>ID</th><th>Code</th><th>Bcc</th><th>Part #</th><th>ID</th>"
    "<th>Part #</th><th>Reference</th></tr>";
// Starts a reference in markup text: this byte, then digits or blanks, then one final character
// that says what kind of reference it is.
constexpr char kControl = '\x9B';
// A picture piece whose compression has this value keeps its full height in linkHtml; the height
// of others is halved.
constexpr int kUnscaledHeightKind = 18;
constexpr char kLinkError[] = "Error reading link information";

std::string tagOf(const std::string& name) { return "<" + name + " />"; }

// The search goes on behind the inserted value, so a value that contains the tag itself is not
// replaced again and the loop ends.
void replaceAll(std::string& text, const std::string& tag, const std::string& value)
{
    for (size_t at = text.find(tag); at != std::string::npos;
         at = text.find(tag, at + value.size()))
        text.replace(at, tag.size(), value);
}

// A number read the way atol reads it, kept inside the range of data-base offsets (anything
// beyond names no block).
std::int32_t offsetOf(const std::string& text)
{
    // Text that starts with no number gives 0. Where long has 64 bits, "3000000000" lies above
    // INT32_MAX and gives -1.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value < INT32_MIN || value > INT32_MAX ? -1 : static_cast<std::int32_t>(value);
}

// The installation folder, read from the registry once and again only when the hive file
// changes (pages are built many times a second; the hive changes rarely).
std::string currentInstallationFolder()
{
    // What tells one state of the hive file from another. The inode notices a file that was
    // replaced by another one even if time and size agree; a file that cannot be read by stat
    // keeps the defaults.
    struct HiveStamp {
        std::string path;
        bool exists = false;
        long long modified = 0;
        long long size = 0;
        unsigned long long inode = 0;
        bool operator==(const HiveStamp&) const = default;
    };
    // Shared by all builders of the process, hence the mutex around each use.
    static std::mutex lock;
    static HiveStamp known;
    static std::string folder;
    static bool read = false;

    // The stamp is taken before the folder is read. If the file changes in between, the stored
    // stamp is already out of date and the next call reads again; taken afterwards, it could hide
    // that change.
    HiveStamp now;
    now.path = platform::Registry::hivePath();
    struct stat status {};
    if (::stat(now.path.c_str(), &status) == 0)
        now = {now.path, true,
               static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec,
               static_cast<long long>(status.st_size),
               static_cast<unsigned long long>(status.st_ino)};
    std::lock_guard<std::mutex> hold(lock);
    if (!read || !(now == known)) {
        folder = installationFolder().value_or("");
        known = now;
        read = true;
    }
    return folder;
}

// Gives the position counted from the start of the text, not from `from`. A start beyond the end
// is pulled back to the end, so the iterator stays in range.
size_t findNoCase(const std::string& text, std::string_view part, size_t from)
{
    auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                             text.end(), part.begin(), part.end(), [](char a, char b) {
                                 // The casts matter for bytes above 0x7F: as a signed char they
                                 // would be negative, for which tolower is undefined.
                                 return std::tolower(static_cast<unsigned char>(a)) ==
                                        std::tolower(static_cast<unsigned char>(b));
                             });
    return found == text.end() ? std::string::npos : static_cast<size_t>(found - text.begin());
}

bool startsWithNoCase(const std::string& text, std::string_view start)
{
    // Cutting the text to the length of the start first keeps the search from running through the
    // rest of a long text.
    return text.size() >= start.size() && findNoCase(text.substr(0, start.size()), start, 0) == 0;
}

// What follows "br:" in an element's href or src ("<a href="br:123.image.offset">"); empty when
// the element names no "br:" reference.
std::string brReference(const std::string& element)
{
    for (std::string_view attribute : {"href=\"br:", "src=\"br:"}) {
        const size_t at = findNoCase(element, attribute, 0);
        if (at == std::string::npos)
            continue;
        // The example above gives "123.image.offset". Without a closing quote the rest of the
        // element is taken.
        const size_t begin = at + attribute.size();
        const size_t end = element.find('"', begin);
        return element.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    }
    return {};
}

// The text of a link's inside without its elements.
std::string textOnly(const std::string& html)
{
    // "<b>Front</b> axle" gives "Front axle". Entities are copied unchanged, so the result is
    // still HTML and must not be escaped again. Mere blanks give the empty text, which
    // htmlArticleLink takes as having no label.
    std::string text;
    bool inElement = false;
    for (char c : html) {
        if (c == '<')
            inElement = true;
        else if (c == '>')
            inElement = false;
        else if (!inElement)
            text += c;
    }
    return text.find_first_not_of(" \t\r\n") == std::string::npos ? std::string() : text;
}

// A label meant for conversion stays unescaped here because convertArticle later handles it with
// the text around it; escaping it twice would show the reader "&amp;" in place of "&".
std::string labelText(const std::string& label, PageBuilder::LinkLabels labels)
{
    return labels == PageBuilder::LinkLabels::Escaped ? escapeHtmlText(label)
                                                      : plainArticleText(label);
}

// Throws for an offset without a node, so callers need no null check. linkHtml turns the exception
// into its error text, while nodeContent lets it through.
DbNode nodeAtOffset(KezDb& db, std::int32_t offset)
{
    std::shared_ptr<RealNode> real = db.nodeAt(offset);
    if (!real)
        throw KezDbException(MessageCode::NoNodeClass, -1, offset);
    return DbNode(DbPath::make(std::move(real), nullptr));
}

}  // namespace

// The folder is copied when the builder is made; a later change of the registry reaches only
// builders made after it.
PageBuilder::PageBuilder(MarkupPageInterface* markupPage)
    : markupPage_(markupPage), installFolder_(currentInstallationFolder())
{
}

PageBuilder::~PageBuilder() = default;

std::string PageBuilder::renderGroups(const PageGroup& group, bool isFirst)
{
    // A group without a name has no template, so its children are not rendered either.
    if (group.name().empty())
        return {};
    std::string fileName = installFolder_ + "/html/" + group.name() + "_template.html";
    TemplateFile page;
    // The message takes the place of the group in its parent's page, and the rest of the page is
    // still built.
    if (!page.load(fileName))
        return "Unable to open html template file: " + fileName;

    page.substituteString("<groupDescription />", group.attributeHtml("GroupDescription"));
    page.substituteString("<groupName />", group.attributeHtml("GroupName"));
    page.substituteString("<groupNumber />", group.attributeHtml("GroupNumber"));
    page.substituteString("<groupOwner />", group.attributeHtml("GroupOwner"));
    page.substituteString("<name />", escapeHtmlText(group.name()));
    page.substituteString("<text />", escapeHtmlText(group.text()));
    // The header row appears once, above the first entry of the table. Later siblings fill the tag
    // with nothing, as an unfilled tag would stay in the page.
    if (group.name() == "TSB")
        page.substitute("<TSB_HEADER />", isFirst ? kTsbHeader : "");
    else if (group.name() == "PROM")
        page.substitute("<PROM_HEADER />", isFirst ? kPromHeader : "");

    const auto& attributes = group.attributes();
    // Values are taken by index because names may repeat; a lookup by name would give the first
    // value each time. "DisplayNode" only marks the place: its own value is ignored and the offset
    // comes from the "DbNode" attribute.
    for (size_t i = 0; i < attributes.size(); ++i) {
        const std::string tag = tagOf(attributes[i].first);
        if (tag == "<DisplayNode />")
            page.substituteString(tag, nodeContent(offsetOf(group.attribute("DbNode"))));
        else
            page.substituteString(tag, group.attributeHtml(i));
    }

    // Counts children of any name, so a "TSB" child that follows a child of another name gets no
    // header row.
    bool first = true;
    for (const auto& child : group.children()) {
        std::string childText = renderGroups(child, first);
        first = false;
        page.substituteString(tagOf(child.name()), childText);
        page.text();
    }
    return page.text();
}

std::string PageBuilder::finishPage(const std::string& urlPrefix,
                                    const std::string& vehicleDescription, KezDb* dataBase)
{
    // Both are set before rendering because nodeContent and nodeURL read them from the members.
    urlPrefix_ = urlPrefix;
    dataBase_ = dataBase;
    std::string page = renderGroups(root_, false);
    if (!vehicleDescription.empty())
        replaceAll(page, "<VehicleString />",
                   "Information specifically for a " + escapeHtmlText(vehicleDescription));
    // The places the last of a run of these groups leaves for a next sibling; any other tag
    // still unfilled stays, as the templates have it.
    for (const char* chain : {"<Image />", "<TOC />", "<TSB />"})
        replaceAll(page, chain, "");
    // Comes last and covers the whole page, so tabs from templates and from node texts are treated
    // alike.
    replaceAll(page, "\t", "&nbsp;&nbsp;&nbsp;&nbsp;");
    return page;
}

std::string PageBuilder::nodeURL(std::int32_t offset) const
{
    return urlPrefix_ + ".DbNode." + std::to_string(offset);
}

std::string PageBuilder::nodeContent(std::int32_t offset)
{
    if (!dataBase_)
        return {};
    // Stands outside any try block: a bad offset in the group ends the page with an exception
    // instead of an error text.
    const DbNode node = nodeAtOffset(*dataBase_, offset);
    if (node.type() == ImageRecordBlock)
        return {};
    // The cast gives null for nodes that are no articles; these go through the markup conversion
    // together with articles that are not HTML.
    if (auto* article = dynamic_cast<ArticleNode*>(node.getReal().get()); article && article->isHtml())
        return htmlArticleContent(node);
    return markupContent(node);
}

// Copies the text piece by piece and replaces each reference by the HTML from linkHtml. With R for
// the control byte, "see R120<pump R0<now" becomes "see ", an opened link around "pump ", its
// "</a>", and "now", provided that 120 has a target.
std::string PageBuilder::markupContent(const DbNode& node)
{
    const std::string text = node.text();
    std::string marked;
    marked.reserve(text.size());
    // A link ends with its line at the latest: a line becomes a paragraph or a list item, which
    // a link may not leave.
    auto appendText = [&](size_t from, size_t length) {
        const std::string_view part = std::string_view(text).substr(from, length);
        const size_t lineEnd = part.find('\n');
        if (!openLink_ || lineEnd == std::string_view::npos) {
            marked += part;
            return;
        }
        marked += part.substr(0, lineEnd);
        marked += closeOpenLink();
        marked += part.substr(lineEnd);
    };
    size_t at = 0;
    for (;;) {
        const size_t control = text.find(kControl, at);
        if (control == std::string::npos) {
            appendText(at, std::string::npos);
            break;
        }
        appendText(at, control - at);
        size_t end = control + 1;
        // No sign is accepted, so the number is never negative. Without digits strtol gives 0,
        // which for '<' closes the open link.
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                     std::isspace(static_cast<unsigned char>(text[end]))))
            ++end;
        if (end >= text.size()) {
            // Cut short by the end of the text: passed on as it stands.
            marked.append(text, control, std::string::npos);
            break;
        }
        // An unknown final character leaves the whole sequence in the text, control byte included.
        const char final = text[end];
        if (final == '<' || final == '>' || final == '@')
            marked += linkHtml(std::strtol(text.substr(control + 1, end - control - 1).c_str(),
                                           nullptr, 10),
                               final, node);
        else
            marked.append(text, control, end + 1 - control);
        at = end + 1;
    }
    // A link the text leaves open ends with the text.
    marked += closeOpenLink();
    // Conversion comes after the links are in, which is why linkHtml is called above with its
    // default, labels for conversion.
    return convertArticle(marked, Convert::Article).text;
}

std::string PageBuilder::htmlArticleContent(const DbNode& node)
{
    const std::string text = node.text();
    // The body alone: the page around it is the template's.
    size_t begin = 0, end = text.size();
    // Without a "<body" the whole text counts as the body. A body element that never ends leaves
    // nothing to show.
    if (size_t body = findNoCase(text, "<body", 0); body != std::string::npos) {
        const size_t close = text.find('>', body);
        begin = close == std::string::npos ? text.size() : close + 1;
        const size_t bodyEnd = findNoCase(text, "</body", begin);
        end = bodyEnd == std::string::npos ? text.size() : bodyEnd;
    }
    const std::string body = text.substr(begin, end - begin);

    // The article's "br:" references become the server's addresses; what no browser can follow
    // is dropped.
    std::string html;
    size_t at = 0;
    while (at < body.size()) {
        const size_t tag = body.find('<', at);
        if (tag == std::string::npos) {
            html.append(body, at, std::string::npos);
            break;
        }
        html.append(body, at, tag - at);
        const size_t tagEnd = body.find('>', tag);
        // An element cut off by the end of the text is passed on unchanged.
        if (tagEnd == std::string::npos) {
            html.append(body, tag, std::string::npos);
            break;
        }
        const std::string element = body.substr(tag, tagEnd + 1 - tag);
        at = tagEnd + 1;
        // The colon is part of the test, so an ordinary "<br>" is kept.
        if (startsWithNoCase(element, "<br:")) {
            // A paragraph mark, where Kez places its notes.
            continue;
        }
        const std::string reference = brReference(element);
        if (reference.empty()) {
            html += element;
            continue;
        }
        if (!startsWithNoCase(element, "<a")) {
            // A picture of the program ("br:image_pushbutton"): nothing to show on the web.
            continue;
        }
        // The link's text, up to its end.
        const size_t close = findNoCase(body, "</a>", at);
        // Without an end the link takes the whole rest of the body as its inside, and the loop
        // stops after it.
        const size_t textEnd = close == std::string::npos ? body.size() : close;
        std::string inner = body.substr(at, textEnd - at);
        at = close == std::string::npos ? body.size() : close + 4;
        html += htmlArticleLink(reference, inner, node);
    }
    return html;
}

std::string PageBuilder::htmlArticleLink(const std::string& reference, const std::string& inner,
                                         const DbNode& node)
{
    // "<offset>.image.offset", "<offset>.hyper.offset", "<offset>.meta.offset".
    char* after = nullptr;
    // "123.image.offset" gives the value 123 and the kind ".image.offset". No digits, zero or a
    // value beyond 32 bits cannot name a target, so only the text remains.
    const long value = std::strtol(reference.c_str(), &after, 10);
    const std::string kind = after ? std::string(after) : std::string();
    if (after == reference.c_str() || value <= 0 || value > INT32_MAX)
        return textOnly(inner);
    // The figure replaces the link's own text. Its label must be escaped because this HTML goes
    // into the page without convertArticle.
    if (startsWithNoCase(kind, ".image.offset"))
        return linkHtml(value, '@', node, LinkLabels::Escaped);
    if (startsWithNoCase(kind, ".hyper.offset") || startsWithNoCase(kind, ".meta.offset")) {
        try {
            std::unique_ptr<NodePath> target =
                node.findNodePath(static_cast<std::int32_t>(value), DbNode::PathMatch::BestOrAny);
            if (!target)
                return textOnly(inner);
            // An inside with visible text is kept with its elements, such as bold type; textOnly
            // serves only to test it.
            const std::string label = textOnly(inner).empty()
                                          ? "See: " + escapeHtmlText(target->text())
                                          : inner;
            return "<A HREF=\"" + nodeURL(target->toDbNode().offset()) + "\">" + label + "</a>";
        } catch (const KezDbException&) {
            return textOnly(inner);
        }
    }
    return textOnly(inner);
}

std::string PageBuilder::closeOpenLink()
{
    if (!openLink_)
        return {};
    openLink_.reset();
    return "</a>";
}

std::string PageBuilder::linkHtml(long value, char final, const DbNode& node, LinkLabels labels)
{
    const std::int32_t offset =
        value < INT32_MIN || value > INT32_MAX ? -1 : static_cast<std::int32_t>(value);
    try {
        if (final == '@') {
            if (!dataBase_)
                return kLinkError;
            // A picture may stand inside an open link, so that link is left open; a figure shown
            // as a link closes it first.
            const DbNode figure = nodeAtOffset(*dataBase_, offset);
            auto* pictures = dynamic_cast<ImageNode*>(figure.getReal().get());
            if (!pictures) {
                // A figure that is a table (or any other node) is shown on its own page.
                std::string label = figure.name(true);
                if (label.find_first_not_of(" \t") == std::string::npos)
                    label = figure.typeName();
                return closeOpenLink() + "<A HREF=\"" + nodeURL(figure.offset()) + "\">" +
                       labelText(label, labels) + "</a>";
            }
            const auto piece = pictures->piece(0);
            // Half size matches imageGif, which also takes the first piece and reduces it by 2. A
            // piece of 600 by 400 gives 300 by 200, and with the lowest orientation bit set 200 by
            // 300.
            int width = piece->width / 2;
            int height = piece->compression == kUnscaledHeightKind ? piece->height
                                                                    : piece->height / 2;
            if (piece->orientation & 1)
                std::swap(width, height);
            return "<IMG SRC=\"" + nodeURL(figure.offset()) + "\" WIDTH=\"" +
                   std::to_string(width) + "\" HEIGHT=\"" + std::to_string(height) + "\">";
        }
        // A link still open ends where the next begins, so that links never nest.
        std::string html = closeOpenLink();
        if (offset == 0)
            return html;
        std::unique_ptr<NodePath> target =
            node.findNodePath(offset, DbNode::PathMatch::BestOrAny);
        // With no target the link before it is still closed, and the text that follows stays
        // plain.
        if (!target)
            return html;
        html += "<A HREF=\"" + nodeURL(target->toDbNode().offset()) + "\">";
        if (final == '>')
            return html + "See: " + labelText(target->text(), labels) + "</a>";
        // Only the '<' form leaves a link open. While this is set, markupContent watches for the
        // end of the line and closeOpenLink has an "</a>" to give.
        openLink_ = std::move(target);
        return html;
    } catch (const KezDbException&) {
        return kLinkError;
    }
}

std::vector<std::uint8_t> PageBuilder::imageGif(const DbNode& node)
{
    std::vector<std::uint8_t> gif;
    int size[2] = {};
    // A result of zero or less means failure; clearing drops whatever was written by then, so
    // callers only need to test for empty.
    if (ImageNode::saveAsGif(gif, node.getReal(), size, 0, true, 2) <= 0)
        gif.clear();
    return gif;
}

}  // namespace kez
