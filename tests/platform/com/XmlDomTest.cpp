#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Variant.h"
#include "platform/com/XmlDom.h"
#include "tests/platform/com/ComTestSupport.h"

using namespace platform::com;
using kez::test::describeVariant;

namespace {

const char kDiscList[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- the discs -->
<SUBSETLIST>
  <DISCLIST>
    <DISC Name="Varnholt" Label="Disc &amp; one" IDFile="\V.ID"/>
    <DISC Name="QSParts" Label="Parts &#xE9;"/>
  </DISCLIST>
  <COMPONENTLIST><COMPONENT><SOURCEDISC Ref="QSParts"/>text<![CDATA[<raw>]]></COMPONENT></COMPONENTLIST>
</SUBSETLIST>
)";

class XmlDom : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }

    // Created as the disc list's reader does: by CLSID in any context, run, then asked for the
    // document interface.
    static ComPtr<IXMLDOMDocument> create(REFCLSID clsid = CLSID_XmlDomDocument4)
    {
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.outVoid()),
                  S_OK);
        EXPECT_EQ(OleRun(object.get()), S_OK);
        ComPtr<IXMLDOMDocument> document = object.as<IXMLDOMDocument>();
        EXPECT_TRUE(document);
        document->put_async(VARIANT_FALSE);
        document->put_validateOnParse(VARIANT_FALSE);
        document->put_resolveExternals(VARIANT_FALSE);
        return document;
    }

    static std::string name(IXMLDOMNode* node)
    {
        Bstr text;
        EXPECT_EQ(node->get_nodeName(text.out()), S_OK);
        return text.utf8();
    }

    static std::string attribute(IXMLDOMElement* element, const char16_t* attributeName)
    {
        Variant value;
        element->getAttribute(Bstr(attributeName), &value);
        return value.vt == VT_BSTR ? Bstr::copyOf(value.bstrVal).utf8() : describeVariant(value);
    }

    // "name" for every child: elements by name, other nodes by name and value.
    static std::vector<std::string> children(IXMLDOMNode* node)
    {
        std::vector<std::string> out;
        ComPtr<IXMLDOMNodeList> list;
        EXPECT_EQ(node->get_childNodes(list.out()), S_OK);
        for (ComPtr<IXMLDOMNode> child; list->nextNode(child.out()) == S_OK;) {
            Variant value;
            child->get_nodeValue(&value);
            DOMNodeType type;
            child->get_nodeType(&type);
            out.push_back(std::to_string(type) + " " + name(child.get()) +
                          (value.vt == VT_BSTR ? " '" + Bstr::copyOf(value.bstrVal).utf8() + "'"
                                               : ""));
        }
        return out;
    }

    kez::test::TempDir dir_;
};

}  // namespace

TEST_F(XmlDom, ReadsElementsAttributesAndChildrenInDocumentOrder)
{
    dir_.write("SubsetListP4.xml", kDiscList);
    char saved[4096];
    ASSERT_TRUE(::getcwd(saved, sizeof saved));
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    ComPtr<IXMLDOMDocument> document = create();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    HRESULT hr = document->load(Variant(u"file:SubsetListP4.xml"), &loaded);
    ASSERT_EQ(::chdir(saved), 0);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(loaded, VARIANT_TRUE);

    EXPECT_EQ(children(document.get()),
              (std::vector<std::string>{"8 #comment ' the discs '", "1 SUBSETLIST"}));
    ComPtr<IXMLDOMNodeList> lists;
    ASSERT_EQ(document->getElementsByTagName(Bstr(u"DISCLIST"), lists.out()), S_OK);
    ComPtr<IXMLDOMNode> discList;
    ASSERT_EQ(lists->get_item(0, discList.out()), S_OK);
    EXPECT_EQ(lists->get_item(1, discList.out()), S_FALSE);
    ASSERT_EQ(lists->get_item(0, discList.out()), S_OK);
    EXPECT_EQ(children(discList.get()),
              (std::vector<std::string>{"3 #text '\n    '", "1 DISC", "3 #text '\n    '", "1 DISC",
                                        "3 #text '\n  '"}));

    ComPtr<IXMLDOMNode> blank, node;
    ASSERT_EQ(discList->get_firstChild(blank.out()), S_OK);
    ASSERT_EQ(blank->get_nextSibling(node.out()), S_OK);
    ComPtr<IXMLDOMElement> disc = node.as<IXMLDOMElement>();
    ASSERT_TRUE(disc);
    EXPECT_EQ(attribute(disc.get(), u"Name"), "Varnholt");
    EXPECT_EQ(attribute(disc.get(), u"Label"), "Disc & one");
    EXPECT_EQ(attribute(disc.get(), u"IDFile"), "\\V.ID");
    EXPECT_EQ(attribute(disc.get(), u"name"), "NULL");  // names keep their case
    Variant missing;
    EXPECT_EQ(disc->getAttribute(Bstr(u"Size"), &missing), S_FALSE);

    ComPtr<IXMLDOMNodeList> discs;
    ASSERT_EQ(disc->getElementsByTagName(Bstr(u"*"), discs.out()), S_OK);
    LONG length = -1;
    discs->get_length(&length);
    EXPECT_EQ(length, 0);
    ASSERT_EQ(document->getElementsByTagName(Bstr(u"DISC"), discs.out()), S_OK);
    ComPtr<IXMLDOMNode> second;
    ASSERT_EQ(discs->get_item(1, second.out()), S_OK);
    EXPECT_EQ(attribute(second.as<IXMLDOMElement>().get(), u"Label"), "Parts \xC3\xA9");

    ComPtr<IXMLDOMNodeList> components;
    ASSERT_EQ(document->getElementsByTagName(Bstr(u"COMPONENT"), components.out()), S_OK);
    ComPtr<IXMLDOMNode> component;
    ASSERT_EQ(components->get_item(0, component.out()), S_OK);
    EXPECT_EQ(children(component.get()),
              (std::vector<std::string>{"1 SOURCEDISC", "3 #text 'text'",
                                        "4 #cdata-section '<raw>'"}));
    Bstr text;
    ASSERT_EQ(component->get_text(text.out()), S_OK);
    EXPECT_EQ(text.utf8(), "text<raw>");

    ComPtr<IXMLDOMNode> parent;
    ASSERT_EQ(disc->get_parentNode(parent.out()), S_OK);
    EXPECT_EQ(name(parent.get()), "DISCLIST");
    ComPtr<IXMLDOMDocument> owner;
    ASSERT_EQ(disc->get_ownerDocument(owner.out()), S_OK);
    EXPECT_TRUE(sameObject(owner.get(), document.get()));
    EXPECT_EQ(document->get_ownerDocument(owner.out()), S_FALSE);
    EXPECT_EQ(document->get_parentNode(parent.out()), S_FALSE);
    EXPECT_EQ(name(document.get()), "#document");
}

TEST_F(XmlDom, EveryOutArgumentLeftNullIsRefused)
{
    ComPtr<IXMLDOMDocument> document = create();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->loadXML(Bstr(u"<A><B/>t</A>"), &loaded), S_OK);
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(document->get_documentElement(root.out()), S_OK);
    ComPtr<IXMLDOMNode> b, text;
    ASSERT_EQ(root->get_firstChild(b.out()), S_OK);
    ComPtr<IXMLDOMNodeList> list;
    ASSERT_EQ(root->get_childNodes(list.out()), S_OK);
    // Members with an object and without one to hand out, on the document, an element, a
    // node and a list.
    const std::vector<std::pair<const char*, HRESULT>> calls = {
        {"document parentNode", document->get_parentNode(nullptr)},
        {"document firstChild", document->get_firstChild(nullptr)},
        {"document ownerDocument", document->get_ownerDocument(nullptr)},
        {"document documentElement", document->get_documentElement(nullptr)},
        {"document childNodes", document->get_childNodes(nullptr)},
        {"document elements", document->getElementsByTagName(Bstr(u"B"), nullptr)},
        {"document parseError", document->get_parseError(nullptr)},
        {"document name", document->get_nodeName(nullptr)},
        {"element parentNode", root->get_parentNode(nullptr)},
        {"element nextSibling", root->get_nextSibling(nullptr)},
        {"element ownerDocument", root->get_ownerDocument(nullptr)},
        {"element hasChildNodes", root->hasChildNodes(nullptr)},
        {"element tagName", root->get_tagName(nullptr)},
        {"element text", root->get_text(nullptr)},
        {"element attribute", root->getAttribute(Bstr(u"x"), nullptr)},
        {"node nextSibling", b->get_nextSibling(nullptr)},
        {"node hasChildNodes", b->hasChildNodes(nullptr)},
        {"list item", list->get_item(0, nullptr)},
        {"list item past the end", list->get_item(5, nullptr)},
        {"list length", list->get_length(nullptr)},
        {"list nextNode", list->nextNode(nullptr)},
    };
    for (const auto& [call, result] : calls)
        EXPECT_EQ(result, E_POINTER) << call;
    // The refused nextNode left the cursor on the first node.
    ComPtr<IXMLDOMNode> first;
    ASSERT_EQ(list->nextNode(first.out()), S_OK);
    EXPECT_EQ(name(first.get()), "B");
}

TEST_F(XmlDom, IsReachedByLateBinding)
{
    ComPtr<IXMLDOMDocument> document = create(CLSID_XmlDomDocument6);
    Variant loaded;
    ASSERT_EQ(invokeByName(document.get(), u"LOADXML", DISPATCH_METHOD,
                           {Variant(u"<PART><NUMBER>12-34</NUMBER></PART>")}, &loaded),
              S_OK);
    EXPECT_EQ(describeVariant(loaded), "BOOL:-1");
    Variant first;
    ASSERT_EQ(invokeByName(document.get(), u"firstChild", DISPATCH_PROPERTYGET, {}, &first), S_OK);
    ASSERT_EQ(first.vt, VT_DISPATCH);
    Variant children;
    ASSERT_EQ(invokeByName(first.pdispVal, u"childNodes", DISPATCH_PROPERTYGET, {}, &children),
              S_OK);
    Variant number;
    ASSERT_EQ(invokeByName(children.pdispVal, u"item", DISPATCH_PROPERTYGET, {Variant(0)}, &number),
              S_OK);
    Variant text;
    ASSERT_EQ(invokeByName(number.pdispVal, u"text", DISPATCH_PROPERTYGET, {}, &text), S_OK);
    EXPECT_EQ(describeVariant(text), "BSTR:'12-34'");

    Variant enumerator;
    ASSERT_EQ(invokeByName(children.pdispVal, u"_newEnum", DISPATCH_PROPERTYGET, {}, &enumerator),
              S_OK);
    ComPtr<IEnumVARIANT> items = ComPtr<IUnknown>(enumerator.punkVal).as<IEnumVARIANT>();
    ASSERT_TRUE(items);
    Variant item;
    EXPECT_EQ(items->Next(1, &item, nullptr), S_OK);
    EXPECT_EQ(item.vt, VT_DISPATCH);
    EXPECT_EQ(items->Next(1, &item, nullptr), S_FALSE);

    kez::test::CountedObject outer;
    void* aggregated = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_XmlDomDocument4, &outer, CLSCTX_ALL, IID_IUnknown,
                               &aggregated),
              CLASS_E_NOAGGREGATION);
}

TEST_F(XmlDom, MalformedAndHostileDocumentsAreRefusedWithTheirReason)
{
    dir_.write("secret.txt", "secret");
    const std::string secret = dir_.file("secret.txt");
    struct Case {
        const char* what;
        std::string source;  // loadXML text, or a load source after "load "
        LONG errorCode;
        LONG line;
    };
    const Case cases[] = {
        {"not well-formed", "<a>\n<b></a>", E_FAIL, 2},
        {"empty", "", E_FAIL, 1},
        {"entity expansion",
         "<!DOCTYPE l [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><l>&b;</l>",
         E_ACCESSDENIED, 0},
        {"external entity",
         "<!DOCTYPE f [<!ENTITY x SYSTEM \"file://" + secret + "\">]><f>&x;</f>", E_ACCESSDENIED,
         0},
        {"parameter entity",
         "<!DOCTYPE f [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><f/>", E_ACCESSDENIED,
         0},
        {"external DTD", "<!DOCTYPE f SYSTEM \"http://127.0.0.1:9/f.dtd\"><f/>", E_ACCESSDENIED,
         0},
        {"network URL", "load http://127.0.0.1:9/list.xml", E_ACCESSDENIED, 0},
        {"another host's file", "load file://server/share/list.xml", E_ACCESSDENIED, 0},
        {"missing file", "load file://" + dir_.file("none.xml"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IXMLDOMDocument> document = create();
        VARIANT_BOOL loaded = VARIANT_TRUE;
        ASSERT_EQ(document->loadXML(Bstr(u"<old/>"), &loaded), S_OK);
        HRESULT hr = c.source.starts_with("load ")
                         ? document->load(Variant::fromUtf8(c.source.substr(5)), &loaded)
                         : document->loadXML(Bstr::fromUtf8(c.source), &loaded);
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_EQ(loaded, VARIANT_FALSE);
        ComPtr<IXMLDOMParseError> error;
        ASSERT_EQ(document->get_parseError(error.out()), S_OK);
        LONG code = 0, line = -1;
        error->get_errorCode(&code);
        error->get_line(&line);
        EXPECT_EQ(code, c.errorCode);
        EXPECT_EQ(line, c.line);
        Bstr reason;
        error->get_reason(reason.out());
        EXPECT_FALSE(reason.utf8().empty());
        EXPECT_EQ(reason.utf8().find("secret\n"), std::string::npos);
        ComPtr<IXMLDOMElement> root;
        EXPECT_EQ(document->get_documentElement(root.out()), S_FALSE);  // the old one is gone
        Bstr text;
        document->get_text(text.out());
        EXPECT_EQ(text.utf8(), "");
    }

    ComPtr<IXMLDOMDocument> document = create();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->loadXML(Bstr(u"<a x='&lt;&#65;'>&amp;&#x42;</a>"), &loaded), S_OK);
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(document->get_documentElement(root.out()), S_OK);
    EXPECT_EQ(attribute(root.get(), u"x"), "<A");  // predefined entities and characters do read
    ComPtr<IXMLDOMParseError> error;
    document->get_parseError(error.out());
    LONG code = -1;
    error->get_errorCode(&code);
    EXPECT_EQ(code, 0);
}
