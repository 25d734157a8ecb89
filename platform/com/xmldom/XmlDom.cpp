/*
 * Shows the tree of the xml parser to COM clients as document, element, node, list and parse error
 * objects. A client creates the document through the object map, fills it with load or loadXML and
 * walks on from there. Steps to other nodes make a new object each time, so one node reached twice
 * gives two objects. Node and list objects hold on to the document object, and a step back to the
 * document node returns that same object. A load that cannot read its source answers S_FALSE, with
 * the details kept for parseError until the next load.
 */
#include "platform/com/XmlDom.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/HandOut.h"
#include "platform/com/Variant.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/os/Text.h"
#include "platform/xml/XmlDocument.h"

using namespace platform::com;
namespace xml = platform::xml;

// Built on the first call and kept, so that the element and document descriptions can point to it
// as their base. Ids 1 to 10 are taken here; the element's own start at 20 and the document's at
// 30, so no id stands for two members of one object.
const InterfaceDesc& IXMLDOMNode::description()
{
    static const InterfaceDesc d(
        "IXMLDOMNode", IXMLDOMNode::iid, &dispatchDescription(),
        {
            propget<&IXMLDOMNode::get_nodeName>(1, "nodeName", {"name"}),
            propget<&IXMLDOMNode::get_nodeValue>(2, "nodeValue", {"value"}),
            propget<&IXMLDOMNode::get_nodeType>(3, "nodeType", {"type"}),
            propget<&IXMLDOMNode::get_parentNode>(4, "parentNode", {"parent"}),
            propget<&IXMLDOMNode::get_childNodes>(5, "childNodes", {"children"}),
            propget<&IXMLDOMNode::get_firstChild>(6, "firstChild", {"child"}),
            propget<&IXMLDOMNode::get_nextSibling>(7, "nextSibling", {"sibling"}),
            method<&IXMLDOMNode::hasChildNodes>(8, "hasChildNodes", {"has"}),
            propget<&IXMLDOMNode::get_ownerDocument>(9, "ownerDocument", {"document"}),
            propget<&IXMLDOMNode::get_text>(10, "text", {"text"}),
        });
    return d;
}

// DISPID_VALUE makes item the default member, so a script's list(0) means list.item(0).
// DISPID_NEWENUM is the id a For Each loop asks for.
const InterfaceDesc& IXMLDOMNodeList::description()
{
    static const InterfaceDesc d(
        "IXMLDOMNodeList", IXMLDOMNodeList::iid, &dispatchDescription(),
        {
            propget<&IXMLDOMNodeList::get_item>(DISPID_VALUE, "item", {"index", "node"}),
            propget<&IXMLDOMNodeList::get_length>(1, "length", {"length"}),
            method<&IXMLDOMNodeList::nextNode>(2, "nextNode", {"node"}),
            method<&IXMLDOMNodeList::reset>(3, "reset"),
            propget<&IXMLDOMNodeList::get__newEnum>(DISPID_NEWENUM, "_newEnum", {"enumerator"}),
        });
    return d;
}

// Names the node description as its base, so only the members an element adds are listed.
const InterfaceDesc& IXMLDOMElement::description()
{
    static const InterfaceDesc d(
        "IXMLDOMElement", IXMLDOMElement::iid, &IXMLDOMNode::description(),
        {
            propget<&IXMLDOMElement::get_tagName>(20, "tagName", {"name"}),
            method<&IXMLDOMElement::getAttribute>(21, "getAttribute", {"name", "value"}),
            method<&IXMLDOMElement::getElementsByTagName>(22, "getElementsByTagName",
                                                          {"name", "elements"}),
        });
    return d;
}

// With errorCode as the default member, a script that reads the error object as a plain value gets
// the code, which is 0 after a good load.
const InterfaceDesc& IXMLDOMParseError::description()
{
    static const InterfaceDesc d(
        "IXMLDOMParseError", IXMLDOMParseError::iid, &dispatchDescription(),
        {
            propget<&IXMLDOMParseError::get_errorCode>(DISPID_VALUE, "errorCode", {"code"}),
            propget<&IXMLDOMParseError::get_url>(1, "url", {"url"}),
            propget<&IXMLDOMParseError::get_reason>(2, "reason", {"reason"}),
            propget<&IXMLDOMParseError::get_line>(3, "line", {"line"}),
            propget<&IXMLDOMParseError::get_linepos>(4, "linepos", {"position"}),
        });
    return d;
}

// The getter and setter of a property share one id, such as 35 for async; the flags of the call
// tell them apart. A new member needs an id that is free both here and in the node description.
const InterfaceDesc& IXMLDOMDocument::description()
{
    static const InterfaceDesc d(
        "IXMLDOMDocument", IXMLDOMDocument::iid, &IXMLDOMNode::description(),
        {
            propget<&IXMLDOMDocument::get_documentElement>(30, "documentElement", {"element"}),
            method<&IXMLDOMDocument::getElementsByTagName>(31, "getElementsByTagName",
                                                           {"name", "elements"}),
            method<&IXMLDOMDocument::load>(32, "load", {"source", "loaded"}),
            method<&IXMLDOMDocument::loadXML>(33, "loadXML", {"text", "loaded"}),
            propget<&IXMLDOMDocument::get_parseError>(34, "parseError", {"error"}),
            propget<&IXMLDOMDocument::get_async>(35, "async", {"async"}),
            propput<&IXMLDOMDocument::put_async>(35, "async", {"async"}),
            propget<&IXMLDOMDocument::get_validateOnParse>(36, "validateOnParse", {"validate"}),
            propput<&IXMLDOMDocument::put_validateOnParse>(36, "validateOnParse", {"validate"}),
            propget<&IXMLDOMDocument::get_resolveExternals>(37, "resolveExternals", {"resolve"}),
            propput<&IXMLDOMDocument::put_resolveExternals>(37, "resolveExternals", {"resolve"}),
        });
    return d;
}

namespace platform::com {

namespace {

// Every object is a ComObject, which locks the module, so that it is not freed under a live
// node.

HRESULT nodeObject(const xml::Node& node, IXMLDOMDocument* owner, IXMLDOMNode** out);

// No object: null with S_FALSE.
template <class I>
HRESULT nullResult(I** out)
{
    // A failure to hand out wins over S_FALSE. S_FALSE itself passes SUCCEEDED, so callers must
    // test the pointer or the exact code before using the object.
    const HRESULT hr = handOutObject<I>(nullptr, out);
    return FAILED(hr) ? hr : S_FALSE;
}

// The IXMLDOMNode members over one node of a tree.
template <class I>
class NodeImpl : public DispatchImpl<I> {
public:
    // Reads through the virtual node(), as the other members that look at the tree do, so that the
    // document object answers from its current tree.
    HRESULT get_nodeName(BSTR* name) override
    {
        return handOutUtf8(node().name(), name);
    }
    // Four kinds of node give a string. For the rest, such as the element of <a>hi</a>, the value
    // is VT_NULL and the result still S_OK, so a caller has to look at vt.
    HRESULT get_nodeValue(VARIANT* value) override
    {
        if (!value)
            return E_POINTER;
        // The argument may be uninitialized memory, so it is set up without freeing what it seems
        // to hold.
        VariantInit(value);
        switch (node().type()) {
        case xml::NodeType::Text:
        case xml::NodeType::CData:
        case xml::NodeType::Comment:
        case xml::NodeType::ProcessingInstruction:
            value->vt = VT_BSTR;
            value->bstrVal = bstrFromUtf8(node().value());
            break;
        default:
            value->vt = VT_NULL;
            break;
        }
        return S_OK;
    }
    // The cast relies on xml::NodeType using the same numbers as DOMNodeType. An empty node is
    // reported as a document.
    HRESULT get_nodeType(DOMNodeType* type) override
    {
        return handOutValue(node() ? static_cast<DOMNodeType>(node().type()) : NODE_DOCUMENT,
                            type);
    }
    HRESULT get_parentNode(IXMLDOMNode** parent) override
    {
        xml::Node p = node().parent();
        return p ? nodeObject(p, ownerOrSelf(), parent) : nullResult(parent);
    }
    HRESULT get_childNodes(IXMLDOMNodeList** children) override;
    HRESULT get_firstChild(IXMLDOMNode** child) override
    {
        xml::Node c = node().firstChild();
        return c ? nodeObject(c, ownerOrSelf(), child) : nullResult(child);
    }
    HRESULT get_nextSibling(IXMLDOMNode** sibling) override
    {
        xml::Node s = node().nextSibling();
        return s ? nodeObject(s, ownerOrSelf(), sibling) : nullResult(sibling);
    }
    HRESULT hasChildNodes(VARIANT_BOOL* has) override
    {
        const bool any = static_cast<bool>(node().firstChild());
        const HRESULT hr = handOutValue<VARIANT_BOOL>(any ? VARIANT_TRUE : VARIANT_FALSE, has);
        // The answer is given twice: "no children" is VARIANT_FALSE and also S_FALSE, which is not
        // a failure code.
        return FAILED(hr) ? hr : any ? S_OK : S_FALSE;
    }
    // Uses owner_ and not ownerOrSelf(), because a document belongs to no other document: asked of
    // itself, it gives null with S_FALSE.
    HRESULT get_ownerDocument(IXMLDOMDocument** document) override
    {
        return owner_ ? handOutObject(owner_, document) : nullResult(document);
    }
    HRESULT get_text(BSTR* text) override
    {
        return handOutUtf8(node().text(), text);
    }

protected:
    NodeImpl(xml::Node node, IXMLDOMDocument* owner) : node_(std::move(node)), owner_(owner) {}

    // The node; the document object keeps its own, which a load replaces.
    virtual const xml::Node& node() const { return node_; }
    // The document the node objects made here belong to.
    IXMLDOMDocument* ownerOrSelf();

    // Left empty in the document object, which overrides node(). XmlElement may read it directly,
    // since it keeps the base's node().
    xml::Node node_;
    // Keeps the document object alive as long as a node object lives. A document that held itself
    // this way would never reach a count of zero.
    ComPtr<IXMLDOMDocument> owner_;  // null for the document itself
};

// Serves the node kinds that nodeObject does not treat specially, such as text and comments.
class XmlNode : public NodeImpl<IXMLDOMNode> {
public:
    using Interfaces = InterfaceList<IXMLDOMNode>;
    XmlNode(xml::Node node, IXMLDOMDocument* owner) : NodeImpl(std::move(node), owner) {}
};

// Declared ahead because XmlElement calls it, while its body needs XmlNodeList, which comes later.
HRESULT elementsByTagName(const xml::Node& node, BSTR name, IXMLDOMDocument* owner,
                          IXMLDOMNodeList** elements);

class XmlElement : public NodeImpl<IXMLDOMElement> {
public:
    using Interfaces = InterfaceList<IXMLDOMElement>;
    XmlElement(xml::Node node, IXMLDOMDocument* owner) : NodeImpl(std::move(node), owner) {}

    HRESULT get_tagName(BSTR* name) override { return get_nodeName(name); }
    // A missing attribute gives VT_NULL with S_FALSE; one that is present but empty gives a
    // VT_BSTR with S_OK, so the two can be told apart.
    HRESULT getAttribute(BSTR name, VARIANT* value) override
    {
        if (!value)
            return E_POINTER;
        VariantInit(value);
        auto found = node_.attribute(bstrToUtf8(name));
        if (!found) {
            value->vt = VT_NULL;
            return S_FALSE;
        }
        value->vt = VT_BSTR;
        value->bstrVal = bstrFromUtf8(*found);
        return S_OK;
    }
    HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) override
    {
        return elementsByTagName(node_, name, owner_.get(), elements);
    }
};

// The nodes are gathered when the list is made, but their COM objects only when asked for. A later
// load on the document does not refill the list or change its length.
class XmlNodeList : public DispatchImpl<IXMLDOMNodeList> {
public:
    using Interfaces = InterfaceList<IXMLDOMNodeList>;
    XmlNodeList(std::vector<xml::Node> nodes, IXMLDOMDocument* owner)
        : nodes_(std::move(nodes)), owner_(owner)
    {
    }

    // An index out of range is not an error: in a list of three, both -1 and 3 give null with
    // S_FALSE. The cursor of nextNode is not touched.
    HRESULT get_item(LONG index, IXMLDOMNode** node) override
    {
        if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size())
            return nullResult(node);
        return nodeObject(nodes_[static_cast<std::size_t>(index)], owner_.get(), node);
    }
    HRESULT get_length(LONG* length) override
    {
        return handOutValue(static_cast<LONG>(nodes_.size()), length);
    }
    HRESULT nextNode(IXMLDOMNode** node) override
    {
        // The cursor stays where it is for a null out-argument.
        if (!node || cursor_ >= nodes_.size())
            return nullResult(node);
        // Moves the cursor past the node handed out. A list of two gives the first node, the
        // second, then null with S_FALSE until reset is called.
        return nodeObject(nodes_[cursor_++], owner_.get(), node);
    }
    HRESULT reset() override
    {
        cursor_ = 0;
        return S_OK;
    }
    // Makes the objects of all nodes up front and leaves cursor_ alone, so starting a For Each
    // loop does not disturb a walk with nextNode.
    HRESULT get__newEnum(IUnknown** enumerator) override
    {
        if (!enumerator)
            return E_POINTER;
        std::vector<Variant> items;
        for (const auto& n : nodes_) {
            ComPtr<IXMLDOMNode> object;
            // One node that fails ends the whole call; the objects made so far are released as
            // items goes out of scope.
            if (HRESULT hr = nodeObject(n, owner_.get(), object.out()); FAILED(hr))
                return hr;
            items.push_back(interfaceVariant(object.get()));
        }
        *enumerator = createEnumVariant(std::move(items), this).detach();
        return *enumerator ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::vector<xml::Node> nodes_;
    ComPtr<IXMLDOMDocument> owner_;
    std::size_t cursor_ = 0;
};

// Holds its own copy of the error as it was when parseError was read, so a later load does not
// change an object the client already has.
class XmlParseError : public DispatchImpl<IXMLDOMParseError> {
public:
    using Interfaces = InterfaceList<IXMLDOMParseError>;
    XmlParseError(LONG code, std::string url, std::string reason, LONG line, LONG position)
        : code_(code), url_(std::move(url)), reason_(std::move(reason)), line_(line),
          position_(position)
    {
    }

    HRESULT get_errorCode(LONG* code) override { return handOutValue(code_, code); }
    HRESULT get_url(BSTR* url) override { return handOutUtf8(url_, url); }
    HRESULT get_reason(BSTR* reason) override { return handOutUtf8(reason_, reason); }
    HRESULT get_line(LONG* line) override { return handOutValue(line_, line); }
    HRESULT get_linepos(LONG* position) override { return handOutValue(position_, position); }

private:
    LONG code_;
    std::string url_;
    std::string reason_;
    LONG line_;
    LONG position_;
};

// What `load` reads: the path of a file, or nothing for a URL it refuses.
std::optional<std::string> pathOfSource(std::string_view source)
{
    auto percentDecoded = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A % without two hex digits after it is kept as it stands: "100%" and "%zz" come out
            // unchanged. The casts are needed because isxdigit is undefined for negative char
            // values.
            if (text[i] == '%' && i + 2 < text.size() &&
                std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                // "%41" takes the digits "41", which are 65 in base 16, the letter A. The index
                // then skips the two digits, and the loop's own step skips the %.
                out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    };
    // After "file:", the rest "///tmp/a%20b.xml" loses two slashes and is decoded to "/tmp/a
    // b.xml". Without a double slash, as in "file:a.xml", the rest is taken as the path directly.
    if (startsWithIgnoreCase(source, "file:")) {
        source.remove_prefix(5);
        if (source.starts_with("//")) {
            source.remove_prefix(2);
            // Takes off the nine letters of the host but not the slash after them, so the path
            // stays absolute.
            if (startsWithIgnoreCase(source, "localhost/"))
                source.remove_prefix(9);
            else if (!source.starts_with("/"))
                return std::nullopt;  // a file on another host
        }
        return percentDecoded(source);
    }
    // Any other scheme (two letters or more, so "C:\..." stays a path).
    std::size_t colon = source.find(':');
    // "C:" has its colon at index 1 and is passed over; "http:" has it at index 4 and is looked at
    // further.
    if (colon != std::string_view::npos && colon >= 2) {
        // A scheme is a letter followed by letters, digits, "+", "-" or ".". In "dir/a:b.xml" the
        // slash breaks that rule, so the text stays a path.
        bool scheme = std::isalpha(static_cast<unsigned char>(source[0]));
        for (std::size_t i = 1; i < colon && scheme; ++i)
            scheme = std::isalnum(static_cast<unsigned char>(source[i])) || source[i] == '+' ||
                     source[i] == '-' || source[i] == '.';
        if (scheme)
            return std::nullopt;
    }
    // A plain path is not percent-decoded, so a file whose name really contains "%20" can be
    // opened.
    return std::string(source);
}

// The document is a node itself: it inherits the node members and supplies its tree through
// node(). Its null owner makes ownerOrSelf() return the object itself.
class XmlDocumentObject : public NodeImpl<IXMLDOMDocument> {
public:
    using Interfaces = InterfaceList<IXMLDOMDocument>;
    static constexpr bool aggregatable = false;
    XmlDocumentObject() : NodeImpl(xml::Node(), nullptr) {}

    // The name is fixed and does not depend on the tree, so it is the same before and after a
    // load.
    HRESULT get_nodeName(BSTR* name) override
    {
        return handOutAnsi("#document", name);
    }
    HRESULT get_documentElement(IXMLDOMElement** element) override
    {
        xml::Node root = document_.documentElement();
        // Passing this as the owner lets the element keep the document object alive after the
        // client has released it.
        return root ? handOutNew<XmlElement>(element, root, this) : nullResult(element);
    }
    HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) override
    {
        return elementsByTagName(document_.node(), name, this, elements);
    }
    // A source that cannot be read is an ordinary answer: S_FALSE, *loaded set to VARIANT_FALSE
    // and the reason in parseError. Only a source that does not convert to a string fails with
    // E_INVALIDARG, and then the earlier tree and error stay as they were.
    HRESULT load(VARIANT source, VARIANT_BOOL* loaded) override
    {
        Variant text;
        // Converts into a separate variant, so the caller's source is left unchanged.
        if (FAILED(VariantChangeType(&text, &source, 0, VT_BSTR)))
            return E_INVALIDARG;
        std::string url = bstrToUtf8(text.bstrVal);
        auto path = pathOfSource(url);
        bool ok = false;
        if (!path) {
            // Drops the earlier tree, so that a refused source does not leave old content beside
            // the new error.
            document_ = xml::Document();
            setError(E_ACCESSDENIED, url, "Only files are read; " + url + " is not a file", 0, 0);
        } else {
            ok = document_.load(*path);
            setError(ok, url);
        }
        return answer(ok, loaded);
    }
    HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) override
    {
        bool ok = document_.loadXml(bstrToUtf8(text));
        // Text has no source of its own, so the url in parseError is empty, for a good load as
        // well as a bad one.
        setError(ok, "");
        return answer(ok, loaded);
    }
    // Hands out an object even when nothing went wrong; its code is then 0 and its reason empty.
    HRESULT get_parseError(IXMLDOMParseError** error) override
    {
        return handOutNew<XmlParseError>(error, error_.code, error_.url, error_.reason, error_.line,
                                      error_.position);
    }
    HRESULT get_async(VARIANT_BOOL* value) override { return get(async_, value); }
    HRESULT put_async(VARIANT_BOOL value) override { return put(async_, value); }
    HRESULT get_validateOnParse(VARIANT_BOOL* value) override { return get(validate_, value); }
    HRESULT put_validateOnParse(VARIANT_BOOL value) override { return put(validate_, value); }
    HRESULT get_resolveExternals(VARIANT_BOOL* value) override { return get(resolve_, value); }
    HRESULT put_resolveExternals(VARIANT_BOOL value) override { return put(resolve_, value); }

protected:
    const xml::Node& node() const override
    {
        // Fetched anew on each call, because a load replaces the tree. The caller gets a reference
        // to current_, which the next call overwrites, so a node that must last has to be copied.
        current_ = document_.node();
        return current_;
    }

private:
    // The start values mean "no error", which is what parseError shows before the first load.
    struct Error {
        LONG code = 0;
        std::string url;
        std::string reason;
        LONG line = 0;
        LONG position = 0;
    };

    void setError(LONG code, std::string url, std::string reason, LONG line, LONG position)
    {
        error_ = {code, std::move(url), std::move(reason), line, position};
    }
    // Must run after the load it reports on, since it takes the reason and position from
    // document_.parseError().
    void setError(bool loaded, std::string url)
    {
        if (loaded) {
            setError(0, std::move(url), "", 0, 0);
            return;
        }
        const xml::ParseError& e = document_.parseError();
        LONG code = E_FAIL;
        // Translates the parser's codes into HRESULTs a COM client knows. Codes not listed keep
        // E_FAIL, and the reason text then tells them apart.
        switch (e.code) {
        case xml::ParseError::Code::CannotOpen: code = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); break;
        case xml::ParseError::Code::TooLarge: code = E_OUTOFMEMORY; break;
        case xml::ParseError::Code::EntityDeclared:
        case xml::ParseError::Code::ExternalDtd: code = E_ACCESSDENIED; break;
        default: break;
        }
        setError(code, std::move(url), e.reason, e.line, e.column);
    }
    static HRESULT answer(bool ok, VARIANT_BOOL* loaded)
    {
        // The out-argument may be null; the result code carries the same answer.
        if (loaded)
            *loaded = ok ? VARIANT_TRUE : VARIANT_FALSE;
        return ok ? S_OK : S_FALSE;
    }
    static HRESULT get(VARIANT_BOOL setting, VARIANT_BOOL* out)
    {
        return handOutValue(setting, out);
    }
    static HRESULT put(VARIANT_BOOL& setting, VARIANT_BOOL value)
    {
        // Any non-zero value counts as true: a client that puts 1 reads back VARIANT_TRUE, which
        // is -1, so comparing with VARIANT_TRUE works.
        setting = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    xml::Document document_;
    // Mutable because node() is const and still has to store the node it returns a reference to.
    mutable xml::Node current_;
    Error error_;
    VARIANT_BOOL async_ = VARIANT_TRUE;
    VARIANT_BOOL validate_ = VARIANT_TRUE;
    VARIANT_BOOL resolve_ = VARIANT_FALSE;
};

// A node passes on the document it came from, and the document passes itself, so objects reached
// by any number of steps share one owner.
template <class I>
IXMLDOMDocument* NodeImpl<I>::ownerOrSelf()
{
    if (owner_)
        return owner_.get();
    // Has to be decided at compile time: in the other instantiations this does not convert to
    // IXMLDOMDocument*, and a plain if would not compile.
    if constexpr (std::is_same_v<I, IXMLDOMDocument>)
        return this;
    return nullptr;
}

// Defined down here because it names XmlNodeList, which is declared after NodeImpl.
template <class I>
HRESULT NodeImpl<I>::get_childNodes(IXMLDOMNodeList** children)
{
    return handOutNew<XmlNodeList>(children, node().children(), ownerOrSelf());
}

HRESULT elementsByTagName(const xml::Node& node, BSTR name, IXMLDOMDocument* owner,
                          IXMLDOMNodeList** elements)
{
    return handOutNew<XmlNodeList>(elements, node.elementsByTagName(bstrToUtf8(name)), owner);
}

// Chooses the class by node type. An element is handed out through its IXMLDOMNode part, and a
// client gets to getAttribute by asking that object for IXMLDOMElement.
HRESULT nodeObject(const xml::Node& node, IXMLDOMDocument* owner, IXMLDOMNode** out)
{
    switch (node.type()) {
    case xml::NodeType::Document:
        // The document is not wrapped anew, so a client that climbs to the top gets the object it
        // loaded, with its settings and parseError.
        return owner ? handOutObject<IXMLDOMNode>(owner, out) : nullResult(out);
    case xml::NodeType::Element:
        return handOutNew<XmlElement>(out, node, owner);
    default:
        return handOutNew<XmlNode>(out, node, owner);
    }
}

}  // namespace

}  // namespace platform::com

// Both document classes make the same document; nothing is registered (the runtime finds this
// module by the classes' identifiers, see Activation.h).
const platform::com::ObjectMap& platform::com::serverObjectMap()
{
    // Built on the first call and shared by the entry points after that. With empty scripts and no
    // type library, registerServer and unregisterServer have nothing to run and return S_OK.
    static const ObjectMap map({
        {CLSID_XmlDomDocument4, &createClassObject<XmlDocumentObject>, {}},
        {CLSID_XmlDomDocument6, &createClassObject<XmlDocumentObject>, {}},
    });
    return map;
}
