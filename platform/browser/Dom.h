#pragma once
// The document tree of the browser: elements, texts and comments under a document node, with
// the operations pages use through the control's HTML interfaces (elements by id, the "all"
// collection, attributes, innerHTML, tables and inputs live in their own files). Text is UTF-8.
//
// Nodes are shared: an interface pointer may keep an element alive after it left the tree.
// What was read from a page keeps its source text (start tag, attribute, end tag and text as
// written) until the tree changes it, so serialising gives back what the author wrote. Every
// change is reported to the owning document, whose layout then rebuilds the changed part.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::browser {

class Document;
class Element;

enum class NodeType { Document, Element, Text, Comment };

class Node : public std::enable_shared_from_this<Node> {
public:
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeType type() const { return type_; }
    bool isElement() const { return type_ == NodeType::Element; }
    Node* parent() const { return parent_; }
    Element* parentElement() const;
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    // The document this node belongs to while it is in a document's tree.
    Document* document() const;
    int depth() const;
    // Position among the parent's children; -1 without a parent.
    int indexInParent() const;

    void appendChild(std::shared_ptr<Node> child);
    // For the parser: appends a node that has no parent without reporting a change.
    void adoptParsedChild(std::shared_ptr<Node> child);
    // Before `reference` (a child of this node), or at the end when it is null.
    void insertBefore(std::shared_ptr<Node> child, const Node* reference);
    std::shared_ptr<Node> removeChild(const Node* child);
    void replaceChildren(std::vector<std::shared_ptr<Node>> children);

    // The text of the node and its descendants (innerText without layout rules).
    std::string textContent() const;

    // Calls f(element) for every element below this node in document order; f returns false
    // to stop the walk.
    bool forEachElement(const std::function<bool(Element&)>& f) const;

    // The layout's object for this node, owned by the layout (expired when it has none).
    const std::weak_ptr<void>& layoutObject() const { return layout_; }
    void setLayoutObject(std::weak_ptr<void> object) { layout_ = std::move(object); }

protected:
    explicit Node(NodeType type) : type_(type) {}
    // Tells the document that this node's children changed.
    void childrenChanged();

private:
    NodeType type_;
    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    std::weak_ptr<void> layout_;
};

class Text final : public Node {
public:
    explicit Text(std::string text, std::string source = {});
    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The text as written in the page (entities not decoded); empty once changed.
    const std::string& source() const { return source_; }

private:
    std::string text_;
    std::string source_;
};

class Comment final : public Node {
public:
    explicit Comment(std::string text) : Node(NodeType::Comment), text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

struct Attribute {
    std::string name;    // as written
    std::string value;   // entities decoded
    std::string source;  // the attribute as written (name, '=' and quoted value); empty once changed
    bool boolean = false;  // set by a program as a truth value ("true" or "false")
};

// Matching of attribute names: the control's getAttribute and setAttribute take flag 1 for a
// match with regard to case.
enum class NameMatch { IgnoreCase, ExactCase };

class Element final : public Node {
public:
    // `tag` in any case; it is kept in lower case.
    explicit Element(std::string_view tag);

    const std::string& tagName() const { return tag_; }
    bool is(std::string_view tag) const { return tag_ == tag; }

    const std::vector<Attribute>& attributes() const { return attributes_; }
    const Attribute* findAttribute(std::string_view name,
                                   NameMatch match = NameMatch::IgnoreCase) const;
    std::optional<std::string> attribute(std::string_view name,
                                         NameMatch match = NameMatch::IgnoreCase) const;
    bool hasAttribute(std::string_view name) const { return findAttribute(name) != nullptr; }
    // Replaces the value of the matching attribute, or adds the attribute under `name`.
    void setAttribute(std::string_view name, std::string value,
                      NameMatch match = NameMatch::IgnoreCase, bool boolean = false);
    bool removeAttribute(std::string_view name, NameMatch match = NameMatch::IgnoreCase);
    std::string id() const { return attribute("id").value_or(std::string()); }

    // The state of a form field, apart from the attributes that gave its first value.
    const std::optional<std::string>& currentValue() const { return value_; }
    void setCurrentValue(std::string value);
    const std::optional<bool>& currentChecked() const { return checked_; }
    void setCurrentChecked(bool checked);

    // Source of the start and end tags as written; empty for created elements, for tags the
    // parser implied and once the attributes changed (start tag).
    const std::string& sourceStartTag() const { return sourceStart_; }
    const std::string& sourceEndTag() const { return sourceEnd_; }
    bool startTagImplied() const { return implied_; }
    // Read from a page (rather than created by a program).
    bool parsed() const { return parsed_; }

    // Used by the parser.
    void addParsedAttribute(Attribute attribute) { attributes_.push_back(std::move(attribute)); }
    void setSource(std::string startTag, std::string endTag, bool implied);

private:
    void attributesChanged();

    std::string tag_;
    std::vector<Attribute> attributes_;
    std::string sourceStart_;
    std::string sourceEnd_;
    bool implied_ = false;
    bool parsed_ = false;
    std::optional<std::string> value_;
    std::optional<bool> checked_;
};

// What a change did to the tree, for whoever lays the document out.
struct DomChange {
    enum class Kind { Children, Attributes, FormState };
    Kind kind;
    std::shared_ptr<Node> node;  // whose children, or the element whose attributes or state, changed
};

class Document final : public Node {
public:
    Document();
    ~Document() override;

    // The structural elements; created by the parser, so never null after parsing.
    Element* documentElement() const;
    Element* head() const;
    Element* body() const;
    std::string title() const;

    // The first element in document order with the id (compared with regard to case).
    Element* getElementById(std::string_view id) const;
    // Every element of the subtree in document order (the "all" collection).
    std::vector<Element*> all(const Node* root = nullptr) const;
    std::vector<Element*> getElementsByTagName(std::string_view tag) const;

    // The DOCTYPE line as written, empty when the page had none.
    const std::string& doctype() const { return doctype_; }
    void setDoctype(std::string doctype) { doctype_ = std::move(doctype); }

    // The element that has the keyboard focus; the body when none has.
    Element* activeElement() const;
    void setFocusedElement(Element* element);
    Element* focusedElement() const { return focused_.get(); }

    // Tree changes, in the order they happened, until the layout takes them.
    std::vector<DomChange> takeChanges();
    bool hasChanges() const { return !changes_.empty(); }
    void noteChange(DomChange::Kind kind, Node& node);

private:
    std::string doctype_;
    std::vector<DomChange> changes_;
    std::shared_ptr<Element> focused_;
};

// A new element or text node.
std::shared_ptr<Element> makeElement(std::string_view tag);
std::shared_ptr<Text> makeText(std::string text);

}  // namespace platform::browser
