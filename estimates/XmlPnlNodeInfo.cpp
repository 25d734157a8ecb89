/*
 * Turns an XML element into a part or labor item and keeps the item's line in the current
 * estimate. The element is read into texts and a parents_ chain, and an item that fails to read is
 * dropped whole. Adding then asks estimateFor() whether a line may go in, builds it, and lets
 * place() hang it in the tree. Reading has to succeed before adding, because the line takes its
 * name from the first parent. The key stored as the line's source id is what later finds it for
 * removal or a new quantity.
 */
#include "estimates/XmlPnlNodeInfo.h"

#include <cctype>
#include <cstdlib>

#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateSetup.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

namespace kez {

namespace {

using platform::com::ComPtr;

std::string upper(std::string text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented ANSI letters have where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An element's name, upper-cased; empty for a node without one.
std::string nameOf(IXMLDOMNode* node)
{
    // The string returned belongs to the caller, so it is copied to ANSI and then freed.
    BSTR name = nullptr;
    if (FAILED(node->get_nodeName(&name)) || !name)
        return {};
    std::string text = platform::com::bstrToAnsi(name);
    SysFreeString(name);
    return upper(text);
}

std::string textOf(IXMLDOMNode* node)
{
    BSTR text = nullptr;
    if (FAILED(node->get_text(&text)) || !text)
        return {};
    std::string out = platform::com::bstrToAnsi(text);
    SysFreeString(text);
    return out;
}

bool isElement(IXMLDOMNode* node)
{
    DOMNodeType type = NODE_INVALID;
    return SUCCEEDED(node->get_nodeType(&type)) && type == NODE_ELEMENT;
}

// Calls `visit` with each child element and its upper-cased name until it answers false.
template <class Visit>
bool eachChildElement(IXMLDOMNode* element, Visit visit)
{
    // True means that every child was walked. A failing DOM call answers false just as a refusing
    // visitor does, so a half-read element is never taken as complete. Text and comment nodes are
    // passed over, and an element without children gives true.
    ComPtr<IXMLDOMNode> child;
    if (FAILED(element->get_firstChild(child.out())))
        return false;
    while (child) {
        if (isElement(child.get())) {
            std::string name = nameOf(child.get());
            if (!name.empty() && !visit(child.get(), name))
                return false;
        }
        ComPtr<IXMLDOMNode> next;
        if (FAILED(child->get_nextSibling(next.out())))
            return false;
        child = std::move(next);
    }
    return true;
}

// A present value must not be empty.
bool take(IXMLDOMNode* node, std::string& into)
{
    // Callers use this only for elements that are present; an absent one leaves its field empty
    // without failing the read.
    into = textOf(node);
    return !into.empty();
}

// Two places after the point.
std::string hundredths(const std::string& time)
{
    return Decimal::parse(time).fixedText(2);
}

// The item reaches `out` only after it has been read in full, so a failure or exception leaves
// `out` null and frees the partial item.
template <class Item>
bool makeItem(IXMLDOMNode* element, std::int32_t key, std::unique_ptr<XmlPnlNodeInfo>& out)
{
    out.reset();
    try {
        auto item = std::make_unique<Item>(key);
        item->setXmlNode(element);
        if (!item->read(element))
            return false;
        out = std::move(item);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void XmlPnlNodeInfo::setXmlNode(IXMLDOMNode* element) { element_ = element; }

bool XmlPnlNodeInfo::readParent(IXMLDOMNode* element)
{
    // The entry is added after its children are walked, so the outermost ancestor goes in first
    // and the direct parent ends at the front. With A holding B holding C, the pushes are C, B, A
    // and parents_ reads A, B, C, wherever the nested element stands among its siblings.
    ParentEntry entry;
    bool ok = eachChildElement(element, [&](IXMLDOMNode* child, const std::string& name) {
        if (name == "NAME")
            return take(child, entry.name);
        if (name == "ID") {
            std::string id;
            if (!take(child, id))
                return false;
            // The fixed base 10 keeps a leading zero from meaning octal: "010" is 10.
            entry.id = static_cast<std::int32_t>(std::strtol(id.c_str(), nullptr, 10));
            return true;
        }
        if (name == "PARENT")
            return readParent(child);
        // Other elements are ignored inside a parent, whereas the item's own read() refuses those
        // it doesn't know.
        return true;
    });
    if (ok)
        parents_.push_front(entry);
    return ok;
}

bool XmlPartNodeInfo::read(IXMLDOMNode* element)
{
    bool ok = eachChildElement(element, [&](IXMLDOMNode* child, const std::string& name) {
        if (name == "NUMBER")
            return take(child, number_);
        if (name == "PRICE")
            return take(child, price_);
        if (name == "DESCRIPTION") {
            // Unlike the number and the price, a description may be present and empty.
            description_ = textOf(child);
            return true;
        }
        if (name == "PARENT")
            return readParent(child);
        // An unknown element makes the whole item invalid.
        return false;
    });
    // An item without a parent has no place in the estimate.
    return ok && !parents_.empty();
}

bool XmlLaborNodeInfo::read(IXMLDOMNode* element)
{
    // The two times must have text when present, while skill and description may be empty. As with
    // parts, an unknown element or a missing parent fails the item.
    bool ok = eachChildElement(element, [&](IXMLDOMNode* child, const std::string& name) {
        if (name == "STANDARD")
            return take(child, standard_);
        if (name == "WARRANTY")
            return take(child, warranty_);
        if (name == "SKILL") {
            skill_ = textOf(child);
            return true;
        }
        if (name == "DESCRIPTION") {
            description_ = textOf(child);
            return true;
        }
        if (name == "PARENT")
            return readParent(child);
        return false;
    });
    return ok && !parents_.empty();
}

Estimate* XmlPnlNodeInfo::estimateFor(bool create, bool& done) const
{
    // When null is returned, `done` is what addToEstimate() hands back. The search for an existing
    // line comes before takesChanges(), so an item already in a read-only estimate still counts as
    // done.
    done = true;
    Estimate* estimate = currentEstimate().estimate(create);
    if (!estimate || estimate->findNodeBySource(key_))
        return nullptr;
    if (!takesChanges(*estimate)) {
        done = false;
        return nullptr;
    }
    return estimate;
}

bool XmlPnlNodeInfo::place(Estimate& estimate, std::unique_ptr<EstimateNode> line,
                           EstimateNode* parentLine)
{
    // Callers look up the direct parent themselves, parts by catalog item and labor by source id,
    // and pass the line they found or null.
    if (parentLine) {
        parentLine->addChild(std::move(line));
        return true;
    }
    // The search starts at 1 because the new line already carries the direct parent's name and id.
    // With parents A, B, C and only C in the estimate, the line goes into a new title B, and B
    // goes under C. With neither B nor C there, C wraps B and becomes a top-level line.
    for (size_t i = 1; i < parents_.size(); ++i) {
        const ParentEntry& entry = parents_[i];
        if (EstimateNode* found = estimate.findNodeBySource(entry.id)) {
            found->addChild(std::move(line));
            return true;
        }
        auto title = std::make_unique<EstimateNode>();
        title->setDescription(entry.name);
        // The source id lets a later item with the same ancestor find this title and join it
        // instead of making another.
        title->setSourceId(entry.id);
        title->addChild(std::move(line));
        // From here `line` is the title with everything below it, so the next turn places or wraps
        // the whole branch.
        line = std::move(title);
    }
    return estimate.addNode(std::move(line));
}

bool XmlPartNodeInfo::addToEstimate(bool create)
{
    try {
        bool done = true;
        Estimate* estimate = estimateFor(create, done);
        if (!estimate)
            return done;
        // Relies on read() having succeeded, which guarantees at least one parent.
        const ParentEntry& parent = parents_.front();
        auto line = std::make_unique<EstimateNode>();
        line->setDescription(parent.name);
        line->setDbDescription(description_);
        line->setSourceId(key_);
        line->setAltSourceId(parent.id);
        line->setKind(EstimateNode::PartKind);
        line->setTaxClass(EstimateNode::PartsTaxed);
        line->setQuantity("1");
        line->setPartNumber(partNumber());
        // Drops one leading dollar sign, so "$12.50" is stored as "12.50"; the emptiness test
        // guards the look at the first character.
        line->setListPrice(!price_.empty() && price_[0] == '$' ? price_.substr(1) : price_);
        return place(*estimate, std::move(line), estimate->findNodeByCatalogItem(parent.id));
    } catch (const KezException&) {
        return false;
    }
}

bool XmlLaborNodeInfo::addToEstimate(bool create)
{
    using Places = EstimateNode::Places;
    try {
        bool done = true;
        Estimate* estimate = estimateFor(create, done);
        if (!estimate)
            return done;
        const ParentEntry& parent = parents_.front();
        auto line = std::make_unique<EstimateNode>();
        // A parent "Brakes" with skill "B" gives "Brakes (B)".
        line->setDescription(skill_.empty() ? parent.name : parent.name + " (" + skill_ + ")");
        line->setSourceId(key_);
        line->setAltSourceId(parent.id);
        line->setDbDescription(description_);
        line->setKind(EstimateNode::LaborKind);
        line->setTaxClass(EstimateNode::LaborTaxed);
        line->setRateLetterCode(estimate->info().rateLetter());
        // The line's own hours start at zero; the page's times go into the list and alternate
        // hours below.
        line->setHours("0.0000", EstimateNode::Marking::Quiet, Places::Hundredths);
        bool warrantyTime = EstimateSetup().useTimeMode() == 1;
        // With standard 1.5 and warranty 1.2, mode 1 gives list hours 1.20 and alternate 0.0;
        // another mode gives 1.50 and 1.20.
        line->setListHours(hundredths(warrantyTime ? warranty_ : standard_), Places::Hundredths);
        line->setAltHours(warrantyTime ? "0.0" : hundredths(warranty_), Places::Hundredths);
        line->setQuantity("1");
        return place(*estimate, std::move(line), estimate->findNodeBySource(parent.id));
    } catch (const KezException&) {
        return false;
    }
}

void XmlPnlNodeInfo::removeFromEstimate()
{
    // Passing false keeps a removal from creating an estimate. Without an estimate, a matching
    // line or leave to change it, nothing happens.
    Estimate* estimate = currentEstimate().estimate(false);
    EstimateNode* line = estimate ? estimate->findNodeBySource(key_) : nullptr;
    if (line && takesChanges(*estimate))
        estimate->removeNode(line);
}

void XmlPnlNodeInfo::setQuantity(const std::string& text)
{
    Estimate* estimate = currentEstimate().estimate(false);
    EstimateNode* line = estimate ? estimate->findNodeBySource(key_) : nullptr;
    // The text goes to the line as it came; this method doesn't check it.
    if (line && takesChanges(*estimate))
        line->setQuantity(text);
}

bool makeXmlPartItem(IXMLDOMNode* element, std::int32_t key, std::unique_ptr<XmlPnlNodeInfo>& item)
{
    return makeItem<XmlPartNodeInfo>(element, key, item);
}

bool makeXmlLaborItem(IXMLDOMNode* element, std::int32_t key,
                      std::unique_ptr<XmlPnlNodeInfo>& item)
{
    return makeItem<XmlLaborNodeInfo>(element, key, item);
}

bool collectPageItemsForEstimate(IDispatch* element, std::int32_t key,
                                 std::unique_ptr<XmlPnlNodeInfo>& item)
{
    item.reset();
    if (!element)
        return false;
    try {
        auto name = platform::com::Bstr::fromAnsi("XMLDocument");
        // GetIDsOfNames wants an array of writable name pointers; `name` owns the buffer and so
        // has to outlive the call.
        LPOLESTR names[] = {name.get()};
        DISPID id = 0;
        if (FAILED(element->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id)))
            return false;
        DISPPARAMS none{};
        platform::com::Variant result;
        if (FAILED(element->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET,
                                   &none, &result, nullptr, nullptr)) ||
            result.vt != VT_DISPATCH || !result.pdispVal)
            return false;
        ComPtr<IXMLDOMNode> document;
        // `result` still holds the document's dispatch pointer here, so it must stay in scope
        // until the DOM interface has been obtained.
        if (FAILED(result.pdispVal->QueryInterface(IXMLDOMNode::iid, document.outVoid())) ||
            !document)
            return false;
        ComPtr<IXMLDOMNode> first;
        if (FAILED(document->get_firstChild(first.out())) || !first)
            return false;
        // Only the very first node counts, so an XML declaration or comment ahead of the element
        // means no item.
        std::string kind = nameOf(first.get());
        if (kind == "PART")
            return makeXmlPartItem(first.get(), key, item);
        if (kind == "LABOR")
            return makeXmlLaborItem(first.get(), key, item);
        return false;
    } catch (const std::exception&) {
        item.reset();
        return false;
    }
}

}  // namespace kez
