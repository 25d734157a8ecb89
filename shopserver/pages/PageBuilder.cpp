#include "shopserver/pages/PageBuilder.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "data/BlockType.h"
#include "data/DataFolders.h"
#include "data/DbNode.h"
#include "data/ImageNode.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/NodePath.h"
#include "platform/os/Registry.h"
#include "shopserver/convert/Convert.h"
#include "shopserver/pages/TemplateFile.h"

namespace kez {

namespace {

constexpr char kTsbHeader[] = "<tr><th>Date</th><th>Number</th><th>Title</th></tr>";
constexpr char kPromHeader[] =
    "<tr align=\"Left\"><th>Scan</th><th>Prom</th><th>Prom</th><th>Prom</th>"
    "<th colspan=\"2\">Superseding</th><th>TSB</th></tr>"
    "<tr align=\"Left\"><th>ID</th><th>Code</th><th>Bcc</th><th>Part #</th><th>ID</th>"
    "<th>Part #</th><th>Reference</th></tr>";
constexpr char kControl = '\x9B';
constexpr int kUnscaledHeightKind = 18;
constexpr char kLinkError[] = "Error reading link information";

std::string tagOf(const std::string& name) { return "<" + name + " />"; }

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
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value < INT32_MIN || value > INT32_MAX ? -1 : static_cast<std::int32_t>(value);
}

// The installation folder, read from the registry once and again only when the hive file
// changes (pages are built many times a second; the hive changes rarely).
std::string currentInstallationFolder()
{
    struct HiveStamp {
        std::string path;
        bool exists = false;
        long long modified = 0;
        long long size = 0;
        unsigned long long inode = 0;
        bool operator==(const HiveStamp&) const = default;
    };
    static std::mutex lock;
    static HiveStamp known;
    static std::string folder;
    static bool read = false;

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

DbNode nodeAtOffset(KezDb& db, std::int32_t offset)
{
    std::shared_ptr<RealNode> real = db.nodeAt(offset);
    if (!real)
        throw KezDbException(MessageCode::NoNodeClass, -1, offset);
    return DbNode(DbPath::make(std::move(real), nullptr));
}

}  // namespace

PageBuilder::PageBuilder(MarkupPageInterface* markupPage)
    : markupPage_(markupPage), installFolder_(currentInstallationFolder())
{
}

PageBuilder::~PageBuilder() = default;

std::string PageBuilder::renderGroups(const PageGroup& group, bool isFirst)
{
    if (group.name().empty())
        return {};
    std::string fileName = installFolder_ + "/html/" + group.name() + "_template.html";
    TemplateFile page;
    if (!page.load(fileName))
        return "Unable to open html template file: " + fileName;

    page.substituteString("<groupDescription />", group.attribute("GroupDescription"));
    page.substituteString("<groupName />", group.attribute("GroupName"));
    page.substituteString("<groupNumber />", group.attribute("GroupNumber"));
    page.substituteString("<groupOwner />", group.attribute("GroupOwner"));
    page.substituteString("<name />", group.name());
    page.substituteString("<text />", group.text());
    if (group.name() == "TSB")
        page.substitute("<TSB_HEADER />", isFirst ? kTsbHeader : "");
    else if (group.name() == "PROM")
        page.substitute("<PROM_HEADER />", isFirst ? kPromHeader : "");

    for (const auto& [name, value] : group.attributes()) {
        const std::string tag = tagOf(name);
        // A node's content is read only for a template that shows it.
        if (tag == "<DisplayNode />")
            page.substituteString(tag, page.holds(tag) ? nodeContent(offsetOf(
                                                             group.attribute("DbNode")))
                                                       : std::string());
        else
            page.substituteString(tag, value);
    }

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
    urlPrefix_ = urlPrefix;
    dataBase_ = dataBase;
    std::string page = renderGroups(root_, false);
    if (!vehicleDescription.empty())
        replaceAll(page, "<VehicleString />",
                   "Information specifically for a " + vehicleDescription);
    for (const char* chain : {"<Image />", "<TOC />", "<TSB />"})
        replaceAll(page, chain, "");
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
    const DbNode node = nodeAtOffset(*dataBase_, offset);
    if (node.type() == ImageRecordBlock)
        return {};
    const std::string text = node.text();
    std::string marked;
    marked.reserve(text.size());
    size_t at = 0;
    for (;;) {
        const size_t control = text.find(kControl, at);
        if (control == std::string::npos) {
            marked.append(text, at, std::string::npos);
            break;
        }
        marked.append(text, at, control - at);
        size_t end = control + 1;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) ||
                                     std::isspace(static_cast<unsigned char>(text[end]))))
            ++end;
        if (end >= text.size()) {
            // Cut short by the end of the text: passed on as it stands.
            marked.append(text, control, std::string::npos);
            break;
        }
        const char final = text[end];
        if (final == '<' || final == '>' || final == '@')
            marked += linkHtml(std::strtol(text.substr(control + 1, end - control - 1).c_str(),
                                           nullptr, 10),
                               final, node);
        else
            marked.append(text, control, end + 1 - control);
        at = end + 1;
    }
    return convertArticle(marked, Convert::Article).text;
}

std::string PageBuilder::linkHtml(long value, char final, const DbNode& node)
{
    const std::int32_t offset =
        value < INT32_MIN || value > INT32_MAX ? -1 : static_cast<std::int32_t>(value);
    try {
        if (final == '@') {
            if (!dataBase_)
                return kLinkError;
            const DbNode image = nodeAtOffset(*dataBase_, offset);
            auto* pictures = dynamic_cast<ImageNode*>(image.getReal().get());
            if (!pictures)
                return kLinkError;
            const auto piece = pictures->piece(0);
            int width = piece->width / 2;
            int height = piece->compression == kUnscaledHeightKind ? piece->height
                                                                    : piece->height / 2;
            if (piece->orientation & 1)
                std::swap(width, height);
            return "<IMG SRC=\"" + nodeURL(image.offset()) + "\" WIDTH=\"" +
                   std::to_string(width) + "\" HEIGHT=\"" + std::to_string(height) + "\">";
        }
        if (offset == 0) {
            if (!openLink_)
                return {};
            openLink_.reset();
            return "</a>";
        }
        std::unique_ptr<NodePath> target =
            node.findNodePath(offset, DbNode::PathMatch::BestOrAny);
        if (!target) {
            openLink_.reset();
            return {};
        }
        std::string html = "<A HREF=\"" + nodeURL(target->toDbNode().offset()) + "\">";
        if (final == '>')
            html += "See: " + target->text() + "</a>";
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
    if (ImageNode::saveAsGif(gif, node.getReal(), size, 0, true, 2) <= 0)
        gif.clear();
    return gif;
}

}  // namespace kez
