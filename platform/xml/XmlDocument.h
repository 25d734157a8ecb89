#pragma once
// A read-only XML document object model over libxml2, for documents that come from outside the
// program (data discs, installation files). A `Document` loads a file or a text once; its `Node`
// handles walk the tree: elements with their attributes, and the text, CDATA, comment and
// processing-instruction nodes between them, all in document order.
//
// Loading is safe on hostile input: it never reads the network or any file but the one named,
// and never expands entities. A document is refused when it declares an entity (general or
// parameter) or names an external DTD, when it is larger than the byte limit, or when it nests
// deeper than libxml2's limit (256 levels). The five predefined entities and character
// references are read as the characters they stand for.
//
// Names, values and texts are UTF-8, as the document's encoding declaration decoded them.
// Node handles share ownership of the tree, so a node stays valid after its document is gone;
// nodes are read-only and may be read from several threads.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct _xmlNode;

namespace platform::xml {

// Node types, numbered as the DOM numbers them.
enum class NodeType {
    Element = 1,
    Text = 3,
    CData = 4,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
};

// Why a load failed.
struct ParseError {
    enum class Code {
        None,            // loaded
        CannotOpen,      // the file is missing or cannot be read
        TooLarge,        // more bytes than the document's limit
        NotWellFormed,   // a syntax error, or nested too deep
        EntityDeclared,  // the DTD declares an entity
        ExternalDtd,     // the document type names an external DTD
    };
    Code code = Code::None;
    std::string reason;  // one line, without a line end
    int line = 0;        // 1-based place of a syntax error in the text, 0 when there is none
    int column = 0;
};

class Tree;

class Node {
public:
    Node() = default;  // the null node: every query answers empty

    explicit operator bool() const { return node_ != nullptr; }
    // True for two handles on the same node.
    bool operator==(const Node& other) const { return node_ == other.node_; }

    NodeType type() const;
    // An element's name (with its prefix, as written); for the other types the DOM's names:
    // "#text", "#cdata-section", "#comment", "#document", a processing instruction's target,
    // the document type's root name.
    std::string name() const;
    // The text of a text, CDATA, comment or processing-instruction node; empty for the others.
    std::string value() const;
    // The text of the node and of all its descendants, in document order.
    std::string text() const;

    // An element's attribute by exact name, nullopt when it has none (and for other nodes).
    std::optional<std::string> attribute(std::string_view name) const;
    // An element's attributes in document order.
    std::vector<std::pair<std::string, std::string>> attributes() const;

    Node parent() const;  // null for the document node
    Node firstChild() const;
    Node nextSibling() const;
    std::vector<Node> children() const;
    // Child elements named `name` (exact, "*" for every name), in document order.
    std::vector<Node> childElements(std::string_view name = "*") const;
    Node firstChildElement(std::string_view name = "*") const;
    // Descendant elements named `name` ("*" for all), in document order, the node itself not
    // included.
    std::vector<Node> elementsByTagName(std::string_view name) const;

private:
    friend class Document;
    Node(std::shared_ptr<const Tree> tree, _xmlNode* node);

    std::shared_ptr<const Tree> tree_;
    _xmlNode* node_ = nullptr;
};

class Document {
public:
    static constexpr std::size_t kDefaultMaxBytes = 64u << 20;

    // An empty document: no document element, no error.
    Document();

    // Loads the file at a Windows-style or host path, replacing what was loaded before. False
    // with `parseError` set when the file cannot be read or is refused; the document is then
    // empty.
    bool load(std::string_view path);
    // The same for a text held in memory.
    bool loadXml(std::string_view text);

    const ParseError& parseError() const { return error_; }

    // The document node, null while nothing is loaded.
    Node node() const;
    // The root element, null while nothing is loaded.
    Node documentElement() const;

    // Files and texts longer than this are refused before parsing.
    void setMaxBytes(std::size_t bytes) { maxBytes_ = bytes; }
    std::size_t maxBytes() const { return maxBytes_; }

private:
    bool fail(ParseError error);

    std::shared_ptr<const Tree> tree_;
    ParseError error_;
    std::size_t maxBytes_ = kDefaultMaxBytes;
};

}  // namespace platform::xml
