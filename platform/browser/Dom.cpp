/*
 * Keeps a document as a tree in which a parent owns its children through shared pointers and a
 * child points back with a plain pointer. Edits to children, text, attributes and form state climb
 * to the top of the tree and, if a Document is there, leave a record in its change list, which
 * takeChanges hands over and empties. In a detached subtree the same edits leave no record. Nodes
 * must be held by shared pointers before they are edited within a document, since a record takes
 * shared ownership of its node.
 */
#include "platform/browser/Dom.h"

#include <algorithm>
#include <utility>

#include "platform/os/Text.h"

namespace platform::browser {

Node::~Node()
{
    // Children can outlive this node when others hold them, so their plain back pointers are
    // cleared before they dangle.
    for (auto& child : children_)
        child->parent_ = nullptr;
}

Element* Node::parentElement() const
{
    return parent_ && parent_->isElement() ? static_cast<Element*>(parent_) : nullptr;
}

Document* Node::document() const
{
    // Climbs to the topmost node at a cost that grows with depth; a Document gets itself, a
    // detached subtree null.
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n->type_ == NodeType::Document ? const_cast<Document*>(static_cast<const Document*>(n))
                                          : nullptr;
}

int Node::depth() const
{
    int d = 0;
    for (const Node* n = parent_; n; n = n->parent_)
        ++d;
    return d;
}

int Node::indexInParent() const
{
    if (!parent_)
        return -1;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void Node::appendChild(std::shared_ptr<Node> child)
{
    insertBefore(std::move(child), nullptr);
}

// Skips what insertBefore does: no detaching from an earlier parent, no null check and no change
// record. The child must therefore be non-null and have no parent yet.
void Node::adoptParsedChild(std::shared_ptr<Node> child)
{
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void Node::insertBefore(std::shared_ptr<Node> child, const Node* reference)
{
    if (!child || child.get() == this)
        return;
    // Detaching comes before the search for the position, because moving within the same parent
    // erases from children_ and would invalidate an iterator taken earlier.
    if (child->parent_)
        child->parent_->removeChild(child.get());
    auto at = children_.end();
    // A reference that isn't among the children leaves the position at the end, so the child is
    // appended.
    if (reference)
        at = std::find_if(children_.begin(), children_.end(),
                          [&](const auto& c) { return c.get() == reference; });
    // Has to precede the insertion, which moves from the pointer and leaves it null.
    child->parent_ = this;
    children_.insert(at, std::move(child));
    childrenChanged();
}

std::shared_ptr<Node> Node::removeChild(const Node* child)
{
    auto at = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (at == children_.end())
        return nullptr;
    // The pointer is taken out before the erase so that the node survives, and the caller gets
    // this share of its ownership.
    std::shared_ptr<Node> removed = std::move(*at);
    children_.erase(at);
    removed->parent_ = nullptr;
    childrenChanged();
    return removed;
}

void Node::replaceChildren(std::vector<std::shared_ptr<Node>> children)
{
    for (auto& old : children_)
        old->parent_ = nullptr;
    children_.clear();
    for (auto& child : children) {
        if (!child || child.get() == this)
            continue;
        // A node listed twice keeps its last place: for a, b, a the second a is first removed from
        // this node, giving b, then added again, giving b, a.
        if (child->parent_)
            child->parent_->removeChild(child.get());
        child->parent_ = this;
        children_.push_back(std::move(child));
    }
    childrenChanged();
}

std::string Node::textContent() const
{
    if (type_ == NodeType::Text)
        return static_cast<const Text*>(this)->text();
    std::string text;
    for (const auto& child : children_)
        if (child->type_ != NodeType::Comment)
            text += child->textContent();
    return text;
}

// Visits the elements below this node in document order, parents before their children. A false
// from the callback ends the whole walk, as it is passed up through every level. The callback must
// not change the child lists being walked, whose iterators are in use.
bool Node::forEachElement(const std::function<bool(Element&)>& f) const
{
    for (const auto& child : children_) {
        if (!child->isElement())
            continue;
        if (!f(static_cast<Element&>(*child)))
            return false;
        if (!child->forEachElement(f))
            return false;
    }
    return true;
}

void Node::childrenChanged()
{
    if (Document* doc = document())
        doc->noteChange(DomChange::Kind::Children, *this);
}

Text::Text(std::string text, std::string source)
    : Node(NodeType::Text), text_(std::move(text)), source_(std::move(source))
{
}

void Text::setText(std::string text)
{
    text_ = std::move(text);
    source_.clear();
    // The change is recorded against the parent, as a change of its content, and not against the
    // text node.
    if (Node* p = parent(); p)
        if (Document* doc = document())
            doc->noteChange(DomChange::Kind::Children, *p);
}

Element::Element(std::string_view tag) : Node(NodeType::Element), tag_(toLower(tag)) {}

// The first match wins. The pointer leads into the attribute vector, so adding or removing an
// attribute can invalidate it.
const Attribute* Element::findAttribute(std::string_view name, NameMatch match) const
{
    for (const auto& a : attributes_)
        if (match == NameMatch::ExactCase ? a.name == name : equalsIgnoreCase(a.name, name))
            return &a;
    return nullptr;
}

std::optional<std::string> Element::attribute(std::string_view name, NameMatch match) const
{
    if (const Attribute* a = findAttribute(name, match))
        return a->value;
    return std::nullopt;
}

void Element::setAttribute(std::string_view name, std::string value, NameMatch match,
                           bool boolean)
{
    if (auto* a = const_cast<Attribute*>(findAttribute(name, match))) {
        // Setting the same value and flag again leaves the source text in place and records no
        // change.
        if (a->value == value && a->boolean == boolean)
            return;
        a->value = std::move(value);
        a->source.clear();
        a->boolean = boolean;
    } else {
        attributes_.push_back({std::string(name), std::move(value), {}, boolean});
    }
    attributesChanged();
}

bool Element::removeAttribute(std::string_view name, NameMatch match)
{
    const Attribute* a = findAttribute(name, match);
    if (!a)
        return false;
    // The pointer's distance from the start of the vector is the index to erase.
    attributes_.erase(attributes_.begin() + (a - attributes_.data()));
    attributesChanged();
    return true;
}

void Element::setCurrentValue(std::string value)
{
    // The attributes and the kept source stay as they are, and a record is made even when the
    // value is the same.
    value_ = std::move(value);
    if (Document* doc = document())
        doc->noteChange(DomChange::Kind::FormState, *this);
}

void Element::setCurrentChecked(bool checked)
{
    checked_ = checked;
    if (Document* doc = document())
        doc->noteChange(DomChange::Kind::FormState, *this);
}

void Element::setSource(std::string startTag, std::string endTag, bool implied)
{
    sourceStart_ = std::move(startTag);
    sourceEnd_ = std::move(endTag);
    implied_ = implied;
    parsed_ = true;
}

void Element::attributesChanged()
{
    // The kept start tag no longer matches the attributes; the end tag doesn't depend on them and
    // stays.
    sourceStart_.clear();
    if (Document* doc = document())
        doc->noteChange(DomChange::Kind::Attributes, *this);
}

Document::Document() : Node(NodeType::Document) {}

Document::~Document() = default;

Element* Document::documentElement() const
{
    for (const auto& child : children())
        if (child->isElement())
            return static_cast<Element*>(child.get());
    return nullptr;
}

namespace {

Element* childNamed(const Element* parent, std::string_view tag)
{
    if (!parent)
        return nullptr;
    for (const auto& child : parent->children())
        if (child->isElement() && static_cast<Element*>(child.get())->is(tag))
            return static_cast<Element*>(child.get());
    return nullptr;
}

}  // namespace

Element* Document::head() const
{
    return childNamed(documentElement(), "head");
}

Element* Document::body() const
{
    Element* html = documentElement();
    // Looks at direct children of the root element, and a body is preferred even if a frameset
    // comes before it.
    if (Element* body = childNamed(html, "body"))
        return body;
    return childNamed(html, "frameset");
}

std::string Document::title() const
{
    Element* title = nullptr;
    forEachElement([&](Element& e) {
        if (!e.is("title"))
            return true;
        title = &e;
        return false;
    });
    if (!title)
        return {};
    // Blanks collapsed, as the title bar shows it.
    std::string text;
    for (char c : title->textContent()) {
        bool blank = isBlank(c);
        // Drops blanks at the start and after another blank, so two spaces, A, two spaces, B and a
        // space become "A B " here; the loop below removes the last space.
        if (blank && (text.empty() || text.back() == ' '))
            continue;
        text += blank ? ' ' : c;
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

Element* Document::getElementById(std::string_view id) const
{
    // An empty id finds nothing, even if an element has an empty id attribute. Among duplicates
    // the first in document order is returned.
    if (id.empty())
        return nullptr;
    Element* found = nullptr;
    forEachElement([&](Element& e) {
        const Attribute* a = e.findAttribute("id");
        if (!a || a->value != id)
            return true;
        found = &e;
        return false;
    });
    return found;
}

std::vector<Element*> Document::all(const Node* root) const
{
    std::vector<Element*> elements;
    (root ? root : this)->forEachElement([&](Element& e) {
        elements.push_back(&e);
        return true;
    });
    return elements;
}

std::vector<Element*> Document::getElementsByTagName(std::string_view tag) const
{
    std::vector<Element*> elements;
    // Element names are stored in lower case, so the wanted name is lowered once before the walk.
    std::string lower = toLower(tag);
    forEachElement([&](Element& e) {
        if (lower == "*" || e.is(lower))
            elements.push_back(&e);
        return true;
    });
    return elements;
}

Element* Document::activeElement() const
{
    // The focused element is kept alive even after it leaves the tree, so its document is checked
    // at each call; once detached, the body is returned instead.
    if (focused_ && focused_->document() == this)
        return focused_.get();
    return body();
}

void Document::setFocusedElement(Element* element)
{
    focused_ = element ? std::static_pointer_cast<Element>(element->shared_from_this()) : nullptr;
}

std::vector<DomChange> Document::takeChanges()
{
    return std::exchange(changes_, {});
}

void Document::noteChange(DomChange::Kind kind, Node& node)
{
    // Merges only with the latest record: changes to a, a, b, a of one kind leave a, b, a. Typing
    // into one field therefore doesn't grow the list, and the order of changes is kept.
    if (!changes_.empty() && changes_.back().kind == kind && changes_.back().node.get() == &node)
        return;
    changes_.push_back({kind, node.shared_from_this()});
}

std::shared_ptr<Element> makeElement(std::string_view tag)
{
    return std::make_shared<Element>(tag);
}

std::shared_ptr<Text> makeText(std::string text)
{
    return std::make_shared<Text>(std::move(text));
}

}  // namespace platform::browser
