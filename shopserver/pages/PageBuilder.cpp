#include "shopserver/pages/PageBuilder.h"

#include "data/DataFolders.h"
#include "shopserver/pages/TemplateFile.h"

namespace kez {

namespace {

constexpr char kTsbHeader[] = "<tr><th>Date</th><th>Number</th><th>Title</th></tr>";
constexpr char kPromHeader[] =
    "<tr align=\"Left\"><th>Scan</th><th>Prom</th><th>Prom</th><th>Prom</th>"
    "<th colspan=\"2\">Superseding</th><th>TSB</th></tr>"
    "<tr align=\"Left\"><th>ID</th><th>Code</th><th>Bcc</th><th>Part #</th><th>ID</th>"
    "<th>Part #</th><th>Reference</th></tr>";

std::string tagOf(const std::string& name) { return "<" + name + " />"; }

}  // namespace

PageBuilder::PageBuilder() : installFolder_(installationFolder().value_or("")) {}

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

    for (const auto& [name, value] : group.attributes())
        page.substituteString(tagOf(name), value);

    bool first = true;
    for (const auto& child : group.children()) {
        std::string childText = renderGroups(child, first);
        first = false;
        page.substituteString(tagOf(child.name()), childText);
        page.text();
    }
    return page.text();
}

}  // namespace kez
