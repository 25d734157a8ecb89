#include "platform/xml/XmlDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <sys/stat.h>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include "platform/os/Paths.h"

namespace platform::xml {

// The parsed tree, freed with the last node handle that refers to it.
class Tree {
public:
    explicit Tree(xmlDocPtr doc) : doc_(doc) {}
    ~Tree() { xmlFreeDoc(doc_); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    xmlDocPtr doc() const { return doc_; }

private:
    xmlDocPtr doc_;
};

namespace {

// What the guarding SAX handlers saw; the parser context's private pointer points here.
struct Guard {
    internalSubsetSAXFunc internalSubset = nullptr;
    entityDeclSAXFunc entityDecl = nullptr;
    ParseError::Code refused = ParseError::Code::None;
    std::string reason;
};

Guard* guardOf(void* context)
{
    return static_cast<Guard*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void refuse(void* context, ParseError::Code code, std::string reason)
{
    Guard* guard = guardOf(context);
    if (guard->refused == ParseError::Code::None) {
        guard->refused = code;
        guard->reason = std::move(reason);
    }
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void onInternalSubset(void* context, const xmlChar* name, const xmlChar* externalId,
                      const xmlChar* systemId)
{
    if (externalId || systemId) {
        refuse(context, ParseError::Code::ExternalDtd, "The document type names an external DTD");
        return;
    }
    guardOf(context)->internalSubset(context, name, externalId, systemId);
}

void onEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                  const xmlChar* systemId, xmlChar* content)
{
    refuse(context, ParseError::Code::EntityDeclared,
           std::string("The DTD declares the entity ") + reinterpret_cast<const char*>(name));
}

std::string fromXml(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::string takeXml(xmlChar* text)
{
    std::string out = fromXml(text);
    xmlFree(text);
    return out;
}

// An element's qualified name as it was written.
std::string qualifiedName(const xmlNode* node)
{
    std::string name = fromXml(node->name);
    if (node->ns && node->ns->prefix)
        name = fromXml(node->ns->prefix) + ":" + name;
    return name;
}

std::string attributeName(const xmlAttr* attr)
{
    std::string name = fromXml(attr->name);
    if (attr->ns && attr->ns->prefix)
        name = fromXml(attr->ns->prefix) + ":" + name;
    return name;
}

bool isElementNamed(const xmlNode* node, std::string_view name)
{
    return node->type == XML_ELEMENT_NODE && (name == "*" || qualifiedName(node) == name);
}

// The node types a Node shows; declarations inside the DTD are left out.
bool isShown(const xmlNode* node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
    case XML_DTD_NODE:
        return true;
    default:
        return false;
    }
}

xmlNode* shownFrom(xmlNode* node)
{
    while (node && !isShown(node))
        node = node->next;
    return node;
}

// The children a node shows: none below the document type.
xmlNode* firstShownChild(const xmlNode* node)
{
    return node && node->type != XML_DTD_NODE ? shownFrom(node->children) : nullptr;
}

// libxml2's message as one line: its lines joined by blanks.
std::string oneLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

}  // namespace

Node::Node(std::shared_ptr<const Tree> tree, _xmlNode* node)
    : tree_(node ? std::move(tree) : nullptr), node_(node)
{
}

NodeType Node::type() const
{
    switch (node_ ? node_->type : XML_ELEMENT_NODE) {
    case XML_TEXT_NODE:
        return NodeType::Text;
    case XML_CDATA_SECTION_NODE:
        return NodeType::CData;
    case XML_PI_NODE:
        return NodeType::ProcessingInstruction;
    case XML_COMMENT_NODE:
        return NodeType::Comment;
    case XML_DOCUMENT_NODE:
        return NodeType::Document;
    case XML_DTD_NODE:
        return NodeType::DocumentType;
    default:
        return NodeType::Element;
    }
}

std::string Node::name() const
{
    if (!node_)
        return {};
    switch (node_->type) {
    case XML_ELEMENT_NODE:
        return qualifiedName(node_);
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_DOCUMENT_NODE:
        return "#document";
    default:
        return fromXml(node_->name);
    }
}

std::string Node::value() const
{
    if (!node_)
        return {};
    switch (node_->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return fromXml(node_->content);
    default:
        return {};
    }
}

std::string Node::text() const
{
    if (!node_)
        return {};
    if (node_->type == XML_DOCUMENT_NODE) {
        xmlNode* root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node_));
        return root ? takeXml(xmlNodeGetContent(root)) : std::string();
    }
    return takeXml(xmlNodeGetContent(node_));
}

std::optional<std::string> Node::attribute(std::string_view name) const
{
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return std::nullopt;
    for (xmlAttr* a = node_->properties; a; a = a->next)
        if (attributeName(a) == name)
            return takeXml(xmlNodeListGetString(node_->doc, a->children, 1));
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Node::attributes() const
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!node_ || node_->type != XML_ELEMENT_NODE)
        return out;
    for (xmlAttr* a = node_->properties; a; a = a->next)
        out.emplace_back(attributeName(a), takeXml(xmlNodeListGetString(node_->doc, a->children, 1)));
    return out;
}

Node Node::parent() const
{
    return node_ ? Node(tree_, node_->parent) : Node();
}

Node Node::firstChild() const
{
    return Node(tree_, firstShownChild(node_));
}

Node Node::nextSibling() const
{
    return node_ && node_->type != XML_DOCUMENT_NODE ? Node(tree_, shownFrom(node_->next))
                                                     : Node();
}

std::vector<Node> Node::children() const
{
    std::vector<Node> out;
    for (xmlNode* child = firstShownChild(node_); child; child = shownFrom(child->next))
        out.push_back(Node(tree_, child));
    return out;
}

std::vector<Node> Node::childElements(std::string_view name) const
{
    std::vector<Node> out;
    for (xmlNode* child = firstShownChild(node_); child; child = child->next)
        if (isElementNamed(child, name))
            out.push_back(Node(tree_, child));
    return out;
}

Node Node::firstChildElement(std::string_view name) const
{
    for (xmlNode* child = firstShownChild(node_); child; child = child->next)
        if (isElementNamed(child, name))
            return Node(tree_, child);
    return Node();
}

std::vector<Node> Node::elementsByTagName(std::string_view name) const
{
    std::vector<Node> out;
    if (!node_)
        return out;
    // Preorder walk without recursion: down to the first child, else to the next sibling of the
    // nearest ancestor that has one, stopping at this node.
    xmlNode* at = node_->children;
    while (at) {
        if (isElementNamed(at, name))
            out.push_back(Node(tree_, at));
        if (at->children && at->type == XML_ELEMENT_NODE) {
            at = at->children;
            continue;
        }
        while (at && at != node_ && !at->next)
            at = at->parent;
        at = (at && at != node_) ? at->next : nullptr;
    }
    return out;
}

Document::Document() = default;

Node Document::node() const
{
    return tree_ ? Node(tree_, reinterpret_cast<xmlNode*>(tree_->doc())) : Node();
}

Node Document::documentElement() const
{
    return tree_ ? Node(tree_, xmlDocGetRootElement(tree_->doc())) : Node();
}

bool Document::fail(ParseError error)
{
    tree_.reset();
    error_ = std::move(error);
    return false;
}

bool Document::load(std::string_view path)
{
    auto host = hostPath(path);
    std::FILE* file = host ? std::fopen(host->c_str(), "rb") : nullptr;
    if (!file)
        return fail({ParseError::Code::CannotOpen, "Cannot open " + std::string(path)});
    struct stat status {};
    std::string bytes;
    bool readable = ::fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    bool tooLarge = readable && static_cast<unsigned long long>(status.st_size) > maxBytes_;
    if (readable && !tooLarge) {
        bytes.resize(static_cast<size_t>(status.st_size));
        readable = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // A file that grew since it was measured is refused rather than read in part.
        tooLarge = readable && std::fgetc(file) != EOF;
    }
    std::fclose(file);
    if (tooLarge)
        return fail({ParseError::Code::TooLarge, std::string(path) + " is larger than " +
                                                     std::to_string(maxBytes_) + " bytes"});
    if (!readable)
        return fail({ParseError::Code::CannotOpen, "Cannot read " + std::string(path)});
    return loadXml(bytes);
}

bool Document::loadXml(std::string_view text)
{
    if (text.size() > maxBytes_)
        return fail({ParseError::Code::TooLarge,
                     "The document is larger than " + std::to_string(maxBytes_) + " bytes"});
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return fail({ParseError::Code::TooLarge, "The document is too large"});

    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context)
        return fail({ParseError::Code::NotWellFormed, "Out of memory"});
    Guard guard;
    context->_private = &guard;
    guard.internalSubset = context->sax->internalSubset;
    guard.entityDecl = context->sax->entityDecl;
    context->sax->internalSubset = onInternalSubset;
    context->sax->entityDecl = onEntityDecl;

    // No entity substitution, no DTD loading, no network, and no messages on standard error.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()),
                                      nullptr, nullptr, options);
    ParseError error;
    if (guard.refused != ParseError::Code::None) {
        error = {guard.refused, guard.reason};
    } else if (!doc || !context->wellFormed || !xmlDocGetRootElement(doc)) {
        const xmlError& last = context->lastError;
        error.code = ParseError::Code::NotWellFormed;
        error.reason = last.message ? oneLine(last.message) : "The document has no root element";
        error.line = last.line;
        error.column = last.int2;
    }
    xmlFreeParserCtxt(context);
    if (error.code != ParseError::Code::None) {
        xmlFreeDoc(doc);
        return fail(std::move(error));
    }
    tree_ = std::make_shared<const Tree>(doc);
    error_ = {};
    return true;
}

}  // namespace platform::xml
