#pragma once
// Renders page groups through the HTML templates of the installation: a group is rendered with
// the template named after it ("html/<name>_template.html" in the installation folder), whose tags
// receive the group's standard values, its attributes ("<" name " />") and its rendered children
// ("<" child name " />"). A child's text goes in after the group's own tags are filled, so
// several children of one name follow each other when each child's template ends with its own
// tag, and a tag left in a child's text can take a later sibling of that name. Texts are
// escaped, markup attributes written as they stand (PageGroup). When the page is finished the
// places that runs of "Image", "TOC" and "TSB" groups leave are removed; any other tag still
// unfilled stays in the page (so a template should hold only the tags its group fills).
//
// A group with the attribute "DisplayNode" shows a data-base node: the node's text with its
// links, "See:" references and figures turned into HTML that points back at the server object's
// URLs ("<prefix>.DbNode.<offset>"), then converted like an article.
//
// The operations that fill the root from BRiShop's COM objects (addNavCollection,
// addPartsLaborData, addServiceIntervals) and the finishing for a server object are defined
// with the server objects (shopserver/objects/PageElements.cpp), which own those interfaces.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shopserver/pages/PageGroup.h"

namespace kez {

class DbNode;
class KezDb;
class NodePath;
class TemplateFile;

namespace shop {
struct IiSHOPNavSet;
struct IiSHOPNavItem;
struct IiSHOPPartsLaborDataItemList;
struct IiSHOPMaintenanceData;
class rUVIRServerImpl;
}  // namespace shop

// What a server flavour adds to a navigation page: its own elements of the root, and the group
// of each navigation entry.
class MarkupPageInterface {
public:
    virtual void addPageElements(PageGroup& root) = 0;
    // The group of entry `index` (from 1); a null entry is the entry of a collection that did
    // not offer the navigation-entry interface.
    virtual void navItemGroup(PageGroup& result, shop::IiSHOPNavItem* entry, long index) = 0;

protected:
    ~MarkupPageInterface() = default;
};

class PageBuilder {
public:
    // The installation folder from the registry ("." when the key holds no folder; empty when
    // there is no key, so that templates are looked for from the root).
    explicit PageBuilder(MarkupPageInterface* markupPage = nullptr);
    ~PageBuilder();
    PageBuilder(const PageBuilder&) = delete;
    PageBuilder& operator=(const PageBuilder&) = delete;

    PageGroup& root() { return root_; }
    const std::string& installFolder() const { return installFolder_; }

    // The HTML of the group and its descendants; isFirst tells a group that it is its parent's
    // first child (a "TSB" or "PROM" group then carries its table's header row).
    std::string renderGroups(const PageGroup& group, bool isFirst);

    // The root as the page of the collection: its description, name, owner and number, the
    // flavour's elements, then one group per entry. Null leaves the root as it is (after
    // clearing it when asked).
    void addNavCollection(shop::IiSHOPNavSet* collection, const std::string& rootName,
                          bool clear);
    // The root "PLData": one "Line" per item of the list.
    void addPartsLaborData(shop::IiSHOPPartsLaborDataItemList* list, const std::string& name,
                           bool clear);
    // The root "ServiceIntervals": one "ServiceIntervalElement" per entry; a count that cannot
    // be read counts as none.
    void addServiceIntervals(shop::IiSHOPMaintenanceData* data, bool clear);

    // The finished page for a server object: the root rendered with node links under the
    // object's URL, "<VehicleString />" filled from its vehicle description, the chain tags
    // removed and tabs made visible. The root's "GroupName" goes to the outside log.
    std::string finishPage(shop::rUVIRServerImpl& server, KezDb* dataBase);
    // The same for a page with the URL prefix and vehicle description given; without a
    // description "<VehicleString />" stays in the page.
    std::string finishPage(const std::string& urlPrefix, const std::string& vehicleDescription,
                           KezDb* dataBase);

    // The node at the offset of the data base as HTML; empty for an image node and without a
    // data base. An article of markup text is converted with its references turned into links
    // and figures; an HTML article gives its body, its "br:" references turned into the
    // server's addresses. A link the text leaves open is closed at the end of its line. The data base's
    // exceptions for the node itself go to the caller.
    std::string nodeContent(std::int32_t offset);
    // Where the labels a reference writes (a "See:" link's, a figure's that is no picture) go:
    // into markup text, which the article converter escapes, or straight into the page.
    enum class LinkLabels { ForConversion, Escaped };
    // The HTML of one reference of a node's text: final '<' opens a link (0 closes the open
    // one; a link still open is closed first, so links never nest), '>' writes a whole "See:"
    // link, '@' a figure (a link to the page of a figure that is no picture, such as a
    // table). "Error reading link information" when the data base cannot answer.
    std::string linkHtml(long value, char final, const DbNode& node,
                         LinkLabels labels = LinkLabels::ForConversion);
    // The GIF of the image node's first piece, turned as stored and reduced by 2; empty when
    // it cannot be written.
    static std::vector<std::uint8_t> imageGif(const DbNode& node);
    // "<prefix>.DbNode.<offset>".
    std::string nodeURL(std::int32_t offset) const;

private:
    std::string markupContent(const DbNode& node);
    // "</a>" when a link is open (which it then no longer is); empty otherwise.
    std::string closeOpenLink();
    std::string htmlArticleContent(const DbNode& node);
    // One "br:" link of an HTML article with its inside: a figure, a link to the target of a
    // link list ("See: " and the target's path when it has no text), or its text alone.
    std::string htmlArticleLink(const std::string& reference, const std::string& inner,
                                const DbNode& node);

    PageGroup root_;
    MarkupPageInterface* markupPage_ = nullptr;
    KezDb* dataBase_ = nullptr;
    std::string urlPrefix_;
    std::unique_ptr<NodePath> openLink_;
    std::string installFolder_;
};

}  // namespace kez
