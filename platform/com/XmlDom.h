#pragma once
// The XML DOM document class: a COM face over platform/xml, which programs create by CLSID
// (CoCreateInstance with either class identifier below; no registry entry is needed) and read
// documents through IXMLDOMDocument and the node interfaces. The class is served by the runtime's
// module kez_xmldom.so (xmldom/), which CoGetClassObject loads from beside the program on the
// first creation (Activation.h), so that a program maps libxml2 only once it makes a document.
// The interface descriptions (description()) are the module's: callers use the interfaces.
//
// Loading never reads the network and never expands entities: `load` takes a file path or a
// "file:" URL (relative ones against the current folder) and refuses any other URL; a document
// that declares an entity or names an external DTD is refused like a malformed one. A failed
// load answers S_FALSE with VARIANT_FALSE and leaves the document empty; parseError then says
// why (errorCode: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a file that cannot be read,
// E_ACCESSDENIED for a refused URL or document, E_OUTOFMEMORY for one larger than 64 MiB,
// E_FAIL for one that is not well-formed; line and linepos of a syntax error). The settings
// async, validateOnParse and resolveExternals are kept and answered; loading is always
// synchronous, never validates and never resolves anything outside the document.
//
// Nodes are read-only. A node's COM object is made when it is asked for, so two askings give two
// objects for the same node; names, values and texts are the document's characters. Element and
// attribute names compare exactly (with case).

#include "platform/com/Dispatch.h"

struct IXMLDOMNodeList;
struct IXMLDOMDocument;
struct IXMLDOMElement;

enum DOMNodeType : LONG {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

struct IXMLDOMNode : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("2933BF80-7B36-11D2-B20E-00C04F983E60");
    static const platform::com::InterfaceDesc& description();

    // An element's name, or "#text", "#comment", "#cdata-section", "#document", a processing
    // instruction's target.
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    // VT_BSTR for text, CDATA, comments and processing instructions; VT_NULL for the others.
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
    // Null (S_FALSE) for the document.
    virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    // Null (S_FALSE) when there is none.
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
    // Null (S_FALSE) for the document itself.
    virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
    // The text of the node and all its descendants.
    virtual HRESULT get_text(BSTR* text) = 0;
};

struct IXMLDOMNodeList : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("2933BF82-7B36-11D2-B20E-00C04F983E60");
    static const platform::com::InterfaceDesc& description();

    // From 0; null (S_FALSE) outside the list.
    virtual HRESULT get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT get_length(LONG* length) = 0;
    // The list's own cursor: the next node, null (S_FALSE) past the end.
    virtual HRESULT nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT reset() = 0;
    virtual HRESULT get__newEnum(IUnknown** enumerator) = 0;
};

struct IXMLDOMElement : IXMLDOMNode {
    using Base = IXMLDOMNode;
    static constexpr IID iid = guid("2933BF86-7B36-11D2-B20E-00C04F983E60");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT get_tagName(BSTR* name) = 0;
    // VT_BSTR; VT_NULL and S_FALSE when the element has no such attribute.
    virtual HRESULT getAttribute(BSTR name, VARIANT* value) = 0;
    // Descendant elements of that name ("*" for all), in document order.
    virtual HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) = 0;
};

struct IXMLDOMParseError : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("3EFAA426-272F-11D2-836F-0000F87A7782");
    static const platform::com::InterfaceDesc& description();

    // 0 after a successful load.
    virtual HRESULT get_errorCode(LONG* code) = 0;
    virtual HRESULT get_url(BSTR* url) = 0;
    virtual HRESULT get_reason(BSTR* reason) = 0;
    virtual HRESULT get_line(LONG* line) = 0;
    virtual HRESULT get_linepos(LONG* position) = 0;
};

struct IXMLDOMDocument : IXMLDOMNode {
    using Base = IXMLDOMNode;
    static constexpr IID iid = guid("2933BF81-7B36-11D2-B20E-00C04F983E60");
    static const platform::com::InterfaceDesc& description();

    // Null (S_FALSE) while nothing is loaded.
    virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) = 0;
    // source: a VT_BSTR path or "file:" URL.
    virtual HRESULT load(VARIANT source, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
    virtual HRESULT get_async(VARIANT_BOOL* async) = 0;
    virtual HRESULT put_async(VARIANT_BOOL async) = 0;
    virtual HRESULT get_validateOnParse(VARIANT_BOOL* validate) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL validate) = 0;
    virtual HRESULT get_resolveExternals(VARIANT_BOOL* resolve) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL resolve) = 0;
};

// The document classes the system asks for, first the one of version 4, then that of version 6.
inline constexpr CLSID CLSID_XmlDomDocument4 = guid("88D969C0-F192-11D4-A65F-0040963251E5");
inline constexpr CLSID CLSID_XmlDomDocument6 = guid("88D96A05-F192-11D4-A65F-0040963251E5");

// The module that serves both.
inline constexpr char kXmlDomModuleFile[] = "kez_xmldom.so";
