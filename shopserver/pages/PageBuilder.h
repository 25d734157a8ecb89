#pragma once
// Renders page groups through the HTML templates of the installation: a group is rendered with
// the template named after it ("html/<name>_template.html" in the installation folder), whose tags
// receive the group's standard values, its attributes ("<" name " />") and its rendered children
// ("<" child name " />"). A child's text goes in after the group's own tags are filled, so
// several children of one name follow each other when each child's template ends with its own
// tag (the chain tag left at the end renders as nothing in a browser).

#include <string>

#include "shopserver/pages/PageGroup.h"

namespace kez {

class PageBuilder {
public:
    // The installation folder from the registry ("." when the key holds no folder; empty when
    // there is no key, so that templates are looked for from the root).
    PageBuilder();
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    PageGroup& root() { return root_; }
    const std::string& installFolder() const { return installFolder_; }

    // The HTML of the group and its descendants; isFirst tells a group that it is its parent's
    // first child (a "TSB" or "PROM" group then carries its table's header row).
    std::string renderGroups(const PageGroup& group, bool isFirst);

private:
    PageGroup root_;
    std::string installFolder_;
};

}  // namespace kez
